// Parking a level's covered faces on the hard drive and bringing them back as they were.
#include "mesh/levels/ParkedFaces.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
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
           !level.HoldsFans();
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

// Puts back the order of the vertices a whole level had when it went to the drive: the read-back
// lists them by global index. Its stores are made before the faces come back, so that nothing
// is refused once they are: a level back whole but numbered otherwise would not fit the level
// below, and memory to send the faces back again would be short too.
class Renumbering {
public:
    // False when the memory is refused.
    bool Prepare(const General::Store<unsigned int> &order)
    {
        const unsigned count = order.GetItemCount();
        unsigned bound = 0;
        for (unsigned v = 0; v < count; ++v)
            bound = std::max(bound, order[v] + 1);
        return !count || (m_aNow.SetItemCount(count, false) && m_aTo.SetItemCount(count, false) &&
                          m_aWanted.SetItemCount(bound, false));
    }

    // Numbers the level's vertices in the listed order of global vertices, with their
    // positions, Catmull-Clark positions and the corners naming them. False, with nothing
    // changed, unless the level holds exactly the listed vertices, each once.
    bool Apply(SubdivLevel &level, const General::Store<unsigned int> &order)
    {
        const unsigned count = order.GetItemCount();
        if (!count)
            return true;
        if (m_aNow.GetItemCount() != count || level.m_iVertexCount != count ||
            level.m_aVertexMap.GetItemCount() != count || level.m_pVertices.GetItemCount() < count)
            return false;
        const bool withCC = level.m_aCCPositions.GetItemCount() >= count;
        level.m_aVertexMap.Sort(General::Map::kByFirst);
        for (unsigned v = 0; v < count; ++v) {
            const General::IntPair &pair = level.m_aVertexMap[v];
            if (unsigned(pair.first) != v || unsigned(pair.second) >= m_aWanted.GetItemCount())
                return false;
            m_aNow[v] = unsigned(pair.second);
        }
        // The new local index of each vertex held, through a table by global index.
        m_aWanted.Fill(kNone);
        for (unsigned v = 0; v < count; ++v) {
            if (m_aWanted[order[v]] != kNone)
                return false;
            m_aWanted[order[v]] = v;
        }
        for (unsigned v = 0; v < count; ++v) {
            unsigned &slot = m_aWanted[m_aNow[v]];
            if (slot == kNone)
                return false;
            m_aTo[v] = slot;
            slot = kNone;  // a vertex held twice finds its slot taken
        }
        level.WithFaces([&](auto &faces) {
            for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
                for (unsigned c = 0; c < level.Corners(); ++c)
                    if (const unsigned v = CornerVertex(faces[f], c); v < count)
                        SetCornerVertex(faces[f], c, m_aTo[v]);
        });
        // In place, cycle by cycle: a second vertex store would double the level's memory.
        for (unsigned start = 0; start < count; ++start) {
            if (m_aTo[start] == kNone)
                continue;
            Vertex vertex = level.m_pVertices[start];
            General::Vector cc = withCC ? level.m_aCCPositions[start] : General::Vector(0, 0, 0);
            for (unsigned v = start;;) {
                const unsigned to = std::exchange(m_aTo[v], kNone);
                if (to == start) {
                    level.m_pVertices[start] = vertex;
                    if (withCC)
                        level.m_aCCPositions[start] = cc;
                    break;
                }
                std::swap(vertex, level.m_pVertices[to]);
                if (withCC)
                    std::swap(cc, level.m_aCCPositions[to]);
                v = to;
            }
        }
        for (unsigned v = 0; v < count; ++v)
            level.m_aVertexMap[v] = {int(v), int(order[v])};
        level.m_aVertexMap.MarkUnsorted();
        level.m_bRecreateBuffers = true;
        level.TopologyChanged();
        return true;
    }

private:
    static constexpr unsigned kNone = ~0u;
    General::Store<unsigned int> m_aNow{"parked faces vertex order now"};
    General::Store<unsigned int> m_aWanted{"parked faces vertex slots"};
    General::Store<unsigned int> m_aTo{"parked faces vertex moves"};
};

QString Folder(const QString &base) { return QDir::toNativeSeparators(QFileInfo(base).absolutePath()); }

// Why the parked faces of a level cannot come back; `what` names the file and what is wrong.
QString LostReason(const SubdivLevel &level, unsigned count, const QString &what)
{
    return Tr("level %1 has %2 faces on the hard drive, and its file %3").arg(level.GetLevelIndex()).arg(count).arg(what);
}

}  // namespace

bool ParkedFaces::Park(SubdivLevel &level, QString &why)
{
    if (!IsEmpty() || !level.m_iFaceCount || !Parkable(level))
        return true;
    const QString noMemory =
        Tr("there is not enough memory to move level %1 to the hard drive").arg(level.GetLevelIndex());
    const std::vector<uint32_t> states = States(level);
    // Worked faces that the finer level covers: hidden, not mapped. Hidden faces the person
    // hid stay mapped, and stay in memory with everything shown.
    General::Store<unsigned int> list("parked faces list");
    std::vector<uint32_t> kept;
    General::Store<Face> parked("parked faces");
    for (unsigned f = 0; f < states.size(); ++f) {
        const uint32_t bits = states[f];
        if ((bits & kWorked) && !(bits & (kMapped | kShown))) {
            if (list.Add(f) < 0 || parked.Add({f, bits}) < 0) {
                why = noMemory;
                return false;
            }
        } else {
            kept.push_back(bits);
        }
    }
    if (!list.HasItems())
        return true;
    General::Store<unsigned int> globals("parked faces globals");
    for (const Face &face : parked)
        if (globals.Add(face.global) < 0) {
            why = noMemory;
            return false;
        }
    level.MapFaceListToGlobal(globals);
    for (unsigned i = 0; i < parked.GetItemCount(); ++i)
        parked[i].global = globals[i];
    AABB box;
    level.WithFaces([&](auto &faces) {
        for (const unsigned f : list)
            for (unsigned c = 0; c < level.Corners(); ++c)
                if (const unsigned v = CornerVertex(faces[f], c); v < level.m_pVertices.GetItemCount())
                    box.Extend(level.m_pVertices[v].m_vPosition);
    });
    const unsigned selected = level.m_iSelectedFaces;
    const bool removedBefore = level.m_bFacesRemoved;
    const LevelSwapFiles::Lengths lengths = LevelSwapFiles::LengthsOf(level.m_sSwapBase);
    General::Store<unsigned int> order("parked vertex order");
    if (level.m_bFull && kept.empty() && !VertexOrder(level, order))
        order.Clear();
    LevelSwapFiles::TakeWriteFailure();  // what failed before is not this move's reason
    if (!level.RemoveFaces(list, true)) {
        why = LevelSwapFiles::TakeWriteFailure();
        if (why.isEmpty())
            why = Tr("level %1 could not be written to its files in %2")
                      .arg(level.GetLevelIndex())
                      .arg(Folder(level.m_sSwapBase));
        return false;
    }
    m_bRemovedBefore = removedBefore;
    m_aLengths = lengths;
    m_aVertexOrder.Take(order);
    m_cBox = box;
    // The removal marks and unselects every face it touches: the faces kept get back their state.
    TV_ASSERT(level.m_iFaceCount == kept.size());
    SetStates(level, kept, selected);
    std::sort(parked.begin(), parked.end(), [](const Face &a, const Face &b) { return a.global < b.global; });
    // Growth left room beyond the faces: a store of exactly them stays.
    parked.Reserve(parked.GetItemCount(), true);
    m_aFaces.Take(parked);
    m_sLost.clear();
    // What the drive gives back is checked against what it was given; a file that cannot even
    // be read now brings the faces back at once.
    if (!m_cChecks.Take(level.m_sSwapBase, why)) {
        QString back;
        if (!Restore(level, back))
            why += QStringLiteral("; ") + back;
        return false;
    }
    return true;
}

bool ParkedFaces::AnySelected() const
{
    return std::any_of(m_aFaces.begin(), m_aFaces.end(), [](const Face &face) { return face.bits & kSelected; });
}

bool ParkedFaces::FilesIntact(const SubdivLevel &level, QString &reason) const
{
    if (IsEmpty())
        return true;
    // Checked again each time, also once found lost: a person who put the file back in its
    // place has the faces back, and the checks still refuse anything but what was written.
    QString why = Tr("has no name");
    if (!level.m_sSwapBase.isEmpty() && m_cChecks.Match(level.m_sSwapBase, why)) {
        m_sLost.clear();
        return true;
    }
    m_sLost = LostReason(level, Count(), why);
    reason = m_sLost;
    return false;
}

void ParkedFaces::Rewritten(const SubdivLevel &level)
{
    if (IsEmpty() || !m_sLost.isEmpty())
        return;
    if (QString why; !m_cChecks.Take(level.m_sSwapBase, why))
        m_sLost = LostReason(level, Count(), why);
}

bool ParkedFaces::Unpark(SubdivLevel &level, QString &reason)
{
    if (IsEmpty())
        return true;
    return FilesIntact(level, reason) && Restore(level, reason);
}

bool ParkedFaces::Restore(SubdivLevel &level, QString &reason)
{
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
    Renumbering renumbering;
    if (!renumbering.Prepare(m_aVertexOrder)) {
        reason = Tr("there is not enough memory to read back level %1").arg(index);
        return false;
    }
    // A whole level's vertices come back all: those no face names (a delete leaves them) too.
    const bool read = level.RestoreFaces(list, true, false, nullptr, false, &m_aVertexOrder);
    const unsigned restored = level.m_iFaceCount - held;
    if (read && restored == Count()) {
        for (const Face &face : m_aFaces)
            states.push_back(face.bits);
        SetStates(level, states, selected);
        // A whole level numbers its vertices as it did before it went: the level below shares them so.
        if (!level.m_bFull || (level.ReloadVertices() && renumbering.Apply(level, m_aVertexOrder))) {
            level.m_bFacesRemoved = m_bRemovedBefore;
            m_aVertexOrder.Clear();
            m_aFaces.Clear();
            m_cChecks.Clear();
            m_cBox.Reset();
            // The level is whole; records left over only cost room on the drive and in saves.
            if (QString why; !LevelSwapFiles::CutBack(base, m_aLengths, why)) {
                const QString text =
                    Tr("Level %1 was read back, but its files keep what it held: %2.").arg(index).arg(why);
                Log("%s\n", text.toUtf8().constData());
                General::Shell().SetStatusMessage(text, 1);
            }
            return true;
        }
        states.resize(held);
        reason = Tr("the vertices of level %1 read back are not those it held").arg(index);
    } else {
        reason = read ? Tr("%1 of the %2 faces that level %3 has on the hard drive are not in its files in %4")
                            .arg(Count() - restored)
                            .arg(Count())
                            .arg(index)
                            .arg(Folder(base))
                      : Tr("the faces of level %1 could not be read back from its files in %2")
                            .arg(index)
                            .arg(Folder(base));
    }
    // Faces that came back go to the drive again: the level stays as it was, all of it parked.
    if (restored) {
        General::Store<unsigned int> back("parked faces back");
        bool listed = back.Reserve(level.m_iFaceCount - held, false);
        for (unsigned f = held; listed && f < level.m_iFaceCount; ++f)
            listed = back.Add(f) >= 0;
        if (!listed || !level.RemoveFaces(back, true)) {
            // They stay in memory, as read: the level is whole, and its files no longer wait.
            const QString failure = LevelSwapFiles::TakeWriteFailure();
            if (restored == Count()) {
                for (const Face &face : m_aFaces)
                    states.push_back(face.bits);
                if (level.m_bFull && level.ReloadVertices())
                    renumbering.Apply(level, m_aVertexOrder);
            }
            SetStates(level, states, selected);
            level.m_bFacesRemoved = m_bRemovedBefore;
            m_aVertexOrder.Clear();
            m_aFaces.Clear();
            m_cChecks.Clear();
            reason += Tr("; the faces read back could not go to the hard drive again and stay in memory");
            if (!failure.isEmpty())
                reason += QStringLiteral(" (") + failure + QLatin1Char(')');
            return false;
        }
    }
    SetStates(level, states, selected);
    return false;
}
