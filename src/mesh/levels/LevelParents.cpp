#include "mesh/levels/LevelParents.h"

#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/subdivision/LevelTotals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <vector>

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;

// The global number of each of `held` items, through a (local, global) map; without one an
// item's number is its own.
std::vector<unsigned> Globals(const General::Map &map, unsigned held)
{
    std::vector<unsigned> globals(held);
    for (unsigned i = 0; i < held; ++i)
        globals[i] = i;
    for (const General::IntPair &pair : map)
        if (pair.first >= 0 && unsigned(pair.first) < held)
            globals[unsigned(pair.first)] = unsigned(pair.second);
    return globals;
}

// The global faces the level's swap files keep, sorted unless `sorted` is false.
std::vector<unsigned> SwappedFaces(const SubdivLevel &level, bool sorted = true)
{
    std::vector<unsigned> faces;
    if (!level.m_bFacesRemoved || level.m_sSwapBase.isEmpty())
        return faces;
    const qint64 bytes = QFileInfo(LevelSwapFiles::Path(level.m_sSwapBase, LevelSwapFiles::kFaces)).size();
    const qint64 record = level.Corners() == 4 ? qint64(sizeof(Quad)) : qint64(sizeof(Triangle));
    General::Map index(0, "level parents swapped");
    if (!LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(level.m_sSwapBase, LevelSwapFiles::kFaceIndex),
                                   unsigned(std::min<qint64>(bytes / record, kNone)), index, sorted))
        return faces;
    faces.reserve(index.GetItemCount());
    for (const General::IntPair &pair : index)
        faces.push_back(unsigned(pair.first));
    return faces;
}

// Faces by global number.
using FaceSet = std::unordered_set<unsigned>;

// The faces of the level above `below`, by global number, whose parent is shown or lies itself
// under a shown face (`covered`: that set for `below`).
FaceSet UnderShown(const SubdivLevel &below, const FaceSet &covered)
{
    FaceSet under;
    const std::vector<unsigned> belowGlobals = Globals(below.m_aFaceMap, below.m_iFaceCount);
    unsigned first = 0;
    for (unsigned f = 0; f < below.m_iFaceCount; ++f) {
        const unsigned sides = below.m_aGenericFaces.HasItems() && f < below.m_aGenericFaces.GetItemCount()
                                   ? below.m_aGenericFaces[f].m_aVertices.GetItemCount()
                                   : below.Corners();
        const unsigned start = below.m_aGenericFaces.HasItems() ? first : belowGlobals[f] * sides;
        first += sides;
        if (below.IsFaceVisible(f) || covered.count(belowGlobals[f]))
            for (unsigned c = 0; c < sides; ++c)
                under.insert(start + c);
    }
    return under;
}

}  // namespace

QString UnknownParents(const SubdivLevel &level)
{
    const SubdivLevel *below = level.m_pPrev;
    // Polygons number their children by corner sums, and a whole level names no parents.
    if (!below || level.m_bFull || !level.m_aFaceMap.HasItems() || below->m_aGenericFaces.HasItems())
        return QString();
    const unsigned k = below->Corners();

    // The held faces below as (global, local), sorted; without a map a face's number is its own.
    std::vector<std::pair<unsigned, unsigned>> held;
    for (const General::IntPair &pair : below->m_aFaceMap)
        held.emplace_back(unsigned(pair.second), unsigned(pair.first));
    std::sort(held.begin(), held.end());
    const auto heldAt = [&](unsigned global) {
        if (!below->m_aFaceMap.HasItems())
            return global < below->m_iFaceCount ? global : kNone;
        const auto found = std::lower_bound(held.begin(), held.end(), std::make_pair(global, 0u));
        return found != held.end() && found->first == global ? found->second : kNone;
    };
    const std::vector<unsigned> swapped = SwappedFaces(*below);
    const std::vector<unsigned> globals = Globals(level.m_aVertexMap, level.m_iVertexCount);
    const std::vector<unsigned> belowGlobals = Globals(below->m_aVertexMap, below->m_iVertexCount);

    unsigned unknown = 0;
    level.WithFaces([&](const auto &faces) {
        below->WithFaces([&](const auto &parents) {
            for (const General::IntPair &pair : level.m_aFaceMap) {
                const unsigned parent = unsigned(pair.second) / k;
                const unsigned local = heldAt(parent);
                if (local == kNone) {
                    unknown += !std::binary_search(swapped.begin(), swapped.end(), parent);
                    continue;
                }
                // A child holds one corner of its parent, by the same global vertex: a face
                // named by a number another face took holds none of the other's.
                if (unsigned(pair.first) >= faces.GetItemCount() || local >= parents.GetItemCount())
                    continue;
                const auto &child = faces[unsigned(pair.first)];
                const auto &face = parents[local];
                bool readable = true, shared = false;
                for (unsigned c = 0; c < std::decay_t<decltype(child)>::kCorners; ++c) {
                    const unsigned v = LevelBits::CornerVertex(child, c);
                    readable = readable && v < globals.size();
                    for (unsigned p = 0; readable && p < k; ++p) {
                        const unsigned w = LevelBits::CornerVertex(face, p);
                        readable = w < belowGlobals.size();
                        shared = shared || (readable && globals[v] == belowGlobals[w]);
                    }
                }
                unknown += readable && !shared;
            }
        });
    });
    if (!unknown)
        return QString();
    return QCoreApplication::translate("SubdivLevel", "%n of its faces name parents that level %1 does not hold", "",
                                       int(unknown))
        .arg(below->GetLevelIndex());
}

void ShowFacesCoveredAbove(SubdivLevel &level)
{
    const std::vector<unsigned> globals = Globals(level.m_aFaceMap, level.m_iFaceCount);
    // The faces of this level, by global number, whose parent below is shown.
    const FaceSet shownBelow = level.m_pPrev ? UnderShown(*level.m_pPrev, {}) : FaceSet{};
    level.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f) {
            auto &face = faces[f];
            if (LevelBits::IsVisible(face) || LevelBits::IsMapped(face) || shownBelow.count(globals[f]))
                continue;
            LevelBits::SetSelected(face, false);
            LevelBits::SetVisible(face, true);
            LevelBits::SetMapped(face, true);
        }
    });
    level.RebuildVisibleFaces();
    level.RecountMarks();
}

unsigned CountWholeLevelAsHeld(SubdivLevel &level)
{
    const SubdivLevel *below = level.m_pPrev;
    if (!below || !below->m_bFull || !level.m_bFull || level.m_bFacesRemoved || level.m_aFaceMap.HasItems() ||
        !level.m_cParked.IsEmpty() || level.m_iTotalFaceCount <= level.m_iFaceCount ||
        LevelTotals::Next(*below).faces != level.m_iFaceCount)
        return 0;
    const unsigned was = level.m_iTotalFaceCount;
    level.m_iTotalFaceCount = level.m_iFaceCount;
    return was;
}

unsigned ShowUncoveredFaces(SubdivLevel &level)
{
    SubdivLevel *above = level.m_pNext;
    if (!above || !above->m_cParked.IsEmpty() || !level.m_cParked.IsEmpty() || level.m_aGenericFaces.HasItems())
        return 0;
    // Children the level above keeps in its files cover their parents too; files that cannot
    // be read leave nothing known.
    std::vector<unsigned> swapped = SwappedFaces(*above);
    if (above->m_bFacesRemoved && swapped.empty())
        return 0;
    std::sort(swapped.begin(), swapped.end());
    const auto childInFiles = [&](unsigned parent, unsigned sides) {
        const auto first = std::lower_bound(swapped.begin(), swapped.end(), parent * sides);
        return first != swapped.end() && *first < (parent + 1) * sides;
    };
    const std::vector<unsigned> globals = Globals(level.m_aFaceMap, level.m_iFaceCount);
    const unsigned sides = level.Corners();
    // A face hidden under a shown face of a coarser level is covered too.
    std::vector<const SubdivLevel *> chain;
    for (const SubdivLevel *below = level.m_pPrev; below; below = below->m_pPrev)
        chain.insert(chain.begin(), below);
    FaceSet covered;
    for (const SubdivLevel *below : chain)
        covered = UnderShown(*below, covered);
    unsigned shown = 0;
    level.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f) {
            auto &face = faces[f];
            // A child held in memory, worked or not, may itself lie under finer faces: only a face
            // with no child at all is a hole.
            if (LevelBits::IsVisible(face) || LevelBits::IsMapped(face) || covered.count(globals[f]) ||
                above->HoldsChildOf(globals[f], sides, false) || childInFiles(globals[f], sides))
                continue;
            LevelBits::SetSelected(face, false);
            LevelBits::SetVisible(face, true);
            LevelBits::SetMapped(face, true);
            ++shown;
        }
    });
    if (shown) {
        level.RebuildVisibleFaces();
        level.RecountMarks();
    }
    return shown;
}

std::optional<unsigned> FacesInFiles(const SubdivLevel &level)
{
    if (!level.m_bFacesRemoved)
        return 0u;
    // Counted at every refresh of the object list and at each step, on the largest meshes: one
    // bit a face number and the index as it lies in the file, with no set or sort to build.
    const std::vector<unsigned> swapped = SwappedFaces(level, false);
    if (swapped.empty())
        return std::nullopt;  // files that cannot be read may hold any face
    std::vector<bool> counted(level.m_iTotalFaceCount, false);
    for (const unsigned global : Globals(level.m_aFaceMap, level.m_iFaceCount))
        if (global < counted.size())
            counted[global] = true;
    unsigned waiting = 0;
    for (const unsigned global : swapped)
        if (global >= counted.size())
            ++waiting;
        else if (!counted[global]) {
            counted[global] = true;  // a face the index names twice waits once
            ++waiting;
        }
    return waiting;
}

bool KeepsFacesInFiles(const SubdivLevel &level)
{
    const std::optional<unsigned> waiting = FacesInFiles(level);
    return level.m_bFacesRemoved && (!waiting || *waiting);
}

unsigned HideUnderFinerShown(SubdivLevel &level, unsigned first)
{
    for (const SubdivLevel *l = &level; l; l = l->m_pNext)
        if (l->m_aGenericFaces.HasItems())
            return 0;  // polygons number their children otherwise
    // The faces of the level above `level`, by global number, shown or over a shown finer face.
    std::vector<const SubdivLevel *> above;
    for (const SubdivLevel *l = level.m_pNext; l; l = l->m_pNext)
        above.insert(above.begin(), l);
    FaceSet showing;
    for (const SubdivLevel *l : above) {
        FaceSet here;
        for (unsigned child : showing)
            here.insert(child / l->Corners());
        const std::vector<unsigned> globals = Globals(l->m_aFaceMap, l->m_iFaceCount);
        for (unsigned f = 0; f < l->m_iFaceCount; ++f)
            if (l->IsFaceVisible(f))
                here.insert(globals[f]);
        showing = std::move(here);
    }
    const unsigned k = level.Corners();
    FaceSet parents;
    for (unsigned child : showing)
        parents.insert(child / k);
    const std::vector<unsigned> globals = Globals(level.m_aFaceMap, level.m_iFaceCount);
    unsigned hidden = 0;
    level.WithFaces([&](auto &faces) {
        for (unsigned f = first; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f) {
            if (!LevelBits::IsVisible(faces[f]) || !parents.count(globals[f]))
                continue;
            LevelBits::SetSelected(faces[f], false);
            LevelBits::SetVisible(faces[f], false);
            LevelBits::SetMapped(faces[f], false);
            ++hidden;
        }
    });
    if (hidden) {
        level.RebuildVisibleFaces();
        level.RecountMarks();
    }
    return hidden;
}
