// Parking a level's covered faces on the hard drive and bringing them back as they were.
#include "mesh/levels/ParkedFaces.h"

#include "foundation/Diagnostics.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace LevelBits;

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("ParkedFaces", text); }

constexpr uint32_t kShown = 1, kSelected = 2, kWorked = 4, kMapped = 8;

template <class Face>
uint32_t StateOf(const Face &face)
{
    return (IsVisible(face) ? kShown : 0) | (IsSelected(face) ? kSelected : 0) | (IsActive(face) ? kWorked : 0) |
           (IsMapped(face) ? kMapped : 0);
}

template <class Face>
void SetState(Face &face, uint32_t bits)
{
    SetVisible(face, bits & kShown);
    SetSelected(face, bits & kSelected);
    SetActive(face, bits & kWorked);
    SetMapped(face, bits & kMapped);
}

// Faces of polygons are split by their corner counts: the swap files do not hold them.
bool Parkable(const SubdivLevel &level)
{
    return !level.m_aGenericFaces.HasItems() && !(level.m_pPrev && level.m_pPrev->m_aGenericFaces.HasItems()) &&
           !(level.m_iPolygonCount && level.m_iPolygonCount != level.m_iTotalFaceCount);
}

// The state of each face the level holds, in order.
std::vector<uint32_t> States(SubdivLevel &level)
{
    std::vector<uint32_t> states;
    level.WithFaces([&](auto &faces) {
        const unsigned count = std::min(level.m_iFaceCount, faces.GetItemCount());
        states.reserve(count);
        for (unsigned f = 0; f < count; ++f)
            states.push_back(StateOf(faces[f]));
    });
    return states;
}

// Gives the first faces of the level the listed states, and the counts that follow from them.
void SetStates(SubdivLevel &level, const std::vector<uint32_t> &states, unsigned selected)
{
    level.WithFaces([&](auto &faces) {
        const unsigned count = std::min({level.m_iFaceCount, faces.GetItemCount(), unsigned(states.size())});
        for (unsigned f = 0; f < count; ++f)
            SetState(faces[f], states[f]);
    });
    level.m_iSelectedFaces = selected;
    level.RebuildVisibleFaces();
}

// The global vertex of each local vertex of the level, in local order; empty when the level
// holds vertices that its map does not name.
bool VertexOrder(SubdivLevel &level, General::Store<unsigned int> &order)
{
    order.Clear();
    const unsigned count = level.m_iVertexCount;
    if (level.m_aVertexMap.GetItemCount() != count || !order.SetItemCount(count, false))
        return false;
    level.m_aVertexMap.Sort(General::Map::kByFirst);
    for (unsigned v = 0; v < count; ++v) {
        const General::IntPair &pair = level.m_aVertexMap[v];
        if (unsigned(pair.first) != v) {
            order.Clear();
            return false;
        }
        order[v] = unsigned(pair.second);
    }
    return true;
}

// Numbers the level's vertices in the listed order of global vertices, with their positions,
// Catmull-Clark positions and the corners naming them. Nothing changes unless the level
// holds exactly the listed vertices.
void Renumber(SubdivLevel &level, const General::Store<unsigned int> &order)
{
    General::Store<unsigned int> now("parked faces vertex order now");
    if (!order.HasItems() || !VertexOrder(level, now) || now.GetItemCount() != order.GetItemCount() ||
        !level.ReloadVertices())
        return;
    const unsigned count = order.GetItemCount();
    const bool withCC = level.m_aCCPositions.GetItemCount() >= count;
    if (level.m_pVertices.GetItemCount() < count)
        return;
    // The new local index of each vertex held, through a table by global index: both lists
    // must name the same vertices, each once.
    unsigned bound = 0;
    for (unsigned v = 0; v < count; ++v)
        bound = std::max({bound, order[v] + 1, now[v] + 1});
    constexpr unsigned kNone = ~0u;
    std::vector<unsigned> wanted(bound, kNone), to(count, kNone);
    for (unsigned v = 0; v < count; ++v) {
        if (wanted[order[v]] != kNone)
            return;
        wanted[order[v]] = v;
    }
    for (unsigned v = 0; v < count; ++v) {
        unsigned &slot = wanted[now[v]];
        if (slot == kNone)
            return;
        to[v] = slot;
        slot = kNone;  // a vertex held twice finds its slot taken
    }
    General::Store<Vertex> vertices("parked faces vertices");
    General::Store<General::Vector> cc("parked faces ccpositions");
    if (!vertices.SetItemCount(count, false) || (withCC && !cc.SetItemCount(count, false)))
        return;
    for (unsigned v = 0; v < count; ++v) {
        vertices[to[v]] = level.m_pVertices[v];
        if (withCC)
            cc[to[v]] = level.m_aCCPositions[v];
    }
    level.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            for (unsigned c = 0; c < level.Corners(); ++c)
                if (const unsigned v = CornerVertex(faces[f], c); v < count)
                    SetCornerVertex(faces[f], c, to[v]);
    });
    level.m_pVertices.Take(vertices);
    if (withCC)
        level.m_aCCPositions.Take(cc);
    for (unsigned v = 0; v < count; ++v)
        level.m_aVertexMap[v] = {int(v), int(order[v])};
    level.m_aVertexMap.MarkUnsorted();
    level.m_bRecreateBuffers = true;
}

}  // namespace

bool ParkedFaces::Park(SubdivLevel &level)
{
    if (!IsEmpty() || !level.m_iFaceCount || !Parkable(level))
        return true;
    const std::vector<uint32_t> states = States(level);
    // Worked faces that the finer level covers: hidden, not mapped. Hidden faces the person
    // hid stay mapped, and stay in memory with everything shown.
    General::Store<unsigned int> list("parked faces list");
    std::vector<uint32_t> kept;
    General::Store<Face> parked("parked faces");
    for (unsigned f = 0; f < states.size(); ++f) {
        const uint32_t bits = states[f];
        if ((bits & kWorked) && !(bits & (kMapped | kShown))) {
            if (list.Add(f) < 0 || parked.Add({f, bits}) < 0)
                return false;
        } else {
            kept.push_back(bits);
        }
    }
    if (!list.HasItems())
        return true;
    General::Store<unsigned int> globals("parked faces globals");
    for (const Face &face : parked)
        if (globals.Add(face.global) < 0)
            return false;
    level.MapFaceListToGlobal(globals);
    for (unsigned i = 0; i < parked.GetItemCount(); ++i)
        parked[i].global = globals[i];
    const unsigned selected = level.m_iSelectedFaces;
    const bool removedBefore = level.m_bFacesRemoved;
    const LevelSwapFiles::Lengths lengths = LevelSwapFiles::LengthsOf(level.m_sSwapBase);
    General::Store<unsigned int> order("parked vertex order");
    if (level.m_bFull && kept.empty() && !VertexOrder(level, order))
        order.Clear();
    if (!level.RemoveFaces(list, true))
        return false;
    m_bRemovedBefore = removedBefore;
    m_aLengths = lengths;
    m_aVertexOrder.Take(order);
    // The removal marks and unselects every face it touches: the faces kept get back their state.
    TV_ASSERT(level.m_iFaceCount == kept.size());
    SetStates(level, kept, selected);
    std::sort(parked.begin(), parked.end(), [](const Face &a, const Face &b) { return a.global < b.global; });
    m_aFaces.Take(parked);
    return true;
}

bool ParkedFaces::FilesPresent(const SubdivLevel &level, QString &reason) const
{
    if (IsEmpty())
        return true;
    const QString &base = level.m_sSwapBase;
    for (LevelSwapFiles::Kind kind : LevelSwapFiles::kStored) {
        const QString path = LevelSwapFiles::Path(base, kind);
        if (base.isEmpty() || !QFileInfo(path).isFile()) {
            reason = Tr("level %1 has %2 faces on the hard drive, and its file %3 is missing")
                         .arg(level.GetLevelIndex())
                         .arg(Count())
                         .arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}

bool ParkedFaces::Unpark(SubdivLevel &level, QString &reason)
{
    if (IsEmpty())
        return true;
    if (!FilesPresent(level, reason))
        return false;
    const int index = level.GetLevelIndex();
    const QString base = level.m_sSwapBase;
    std::vector<uint32_t> states = States(level);
    const unsigned held = unsigned(states.size()), selected = level.m_iSelectedFaces;
    General::Store<unsigned int> list("parked faces restore");
    if (!list.Reserve(Count(), false)) {
        reason = Tr("there is not enough memory to read back level %1").arg(index);
        return false;
    }
    for (const Face &face : m_aFaces)
        list.Add(face.global);
    const bool read = level.RestoreFaces(list, true, false, nullptr, false);
    const unsigned restored = level.m_iFaceCount - held;
    if (read && restored == Count()) {
        for (const Face &face : m_aFaces)
            states.push_back(face.bits);
        SetStates(level, states, selected);
        level.m_bFacesRemoved = m_bRemovedBefore;
        if (level.m_bFull)
            Renumber(level, m_aVertexOrder);
        m_aVertexOrder.Clear();
        m_aFaces.Clear();
        LevelSwapFiles::CutBack(base, m_aLengths);
        return true;
    }
    // Faces that came back go to the drive again: the level stays as it was, all of it parked.
    if (restored) {
        General::Store<unsigned int> back("parked faces back");
        for (unsigned f = held; f < level.m_iFaceCount; ++f)
            back.Add(f);
        level.RemoveFaces(back, true);
    }
    SetStates(level, states, selected);
    reason = read ? Tr("%1 of the %2 faces that level %3 has on the hard drive are not in its files in %4")
                        .arg(Count() - restored)
                        .arg(Count())
                        .arg(index)
                        .arg(QDir::toNativeSeparators(QFileInfo(base).absolutePath()))
                  : Tr("the faces of level %1 could not be read back from its files in %2")
                        .arg(index)
                        .arg(QDir::toNativeSeparators(QFileInfo(base).absolutePath()));
    return false;
}
