/*
 * Carries texture coordinates from one object to another by matching base faces. The constructor
 * does the matching: it fills two arrays, one entry per target face, with the partner face and the
 * corner turn, or leaves a sentence saying why nothing matched. Both ways of matching end in Pair,
 * which has the last word on a face. Apply then reads those arrays, so neither object's faces may
 * change between the two calls.
 */
#include "mesh/object/UVImport.h"

#include "foundation/Progress.h"
#include "mesh/core/CornerGrid.h"
#include "mesh/object/Object.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("Object", text); }

// The smaller of the level's counter and its store's size, so that a loop up to this count stays
// inside the store.
unsigned FaceCount(const SubdivLevel &level)
{
    return level.WithFaces([&](const auto &faces) { return std::min(level.m_iFaceCount, faces.GetItemCount()); });
}

unsigned TCCount(const SubdivLevel &level) { return std::min(level.m_iTCCount, level.m_pTCs.GetItemCount()); }

// A face's vertex ids as an OBJ file numbers them.
QString VertexIds(const SubdivLevel &level, unsigned face)
{
    // Indices count from 0 here and the ids from 1: vertices 0, 4 and 5 read "1 5 6".
    QStringList ids;
    for (unsigned c = 0; c < level.Corners(); ++c)
        ids << QString::number(level.FaceVertexIndex(face, c) + 1);
    return ids.join(QLatin1Char(' '));
}

}  // namespace

UVImport::UVImport(Object &target, Object &source, int mode, float tolerance)
    : m_rTarget(target), m_rSource(source), m_iFaces(FaceCount(target))
{
    m_aPartner.assign(m_iFaces, kNone);
    m_aTurn.assign(m_iFaces, 0);
    if (!TCCount(source)) {
        m_sRefusal = Tr("It holds no texture coordinates.");
        return;
    }
    if (mode == kByVertexId)
        PairByVertexId(target, source);
    else if (mode == kByPosition)
        PairByPosition(target, source, tolerance);
    // By position a sentence already stands when nothing paired. By vertex id none does if the
    // faces matched but Pair turned each away for lack of coordinates.
    if (!m_iPaired && m_sRefusal.isEmpty())
        m_sRefusal = Tr("None of its faces has texture coordinates.");
}

// The cast to unsigned makes one comparison do for both ends: an index of -1 becomes 4294967295
// and fails like one past the last coordinate.
bool UVImport::HasTCs(unsigned face) const
{
    const unsigned count = TCCount(m_rSource);
    return m_rSource.WithFaces([&](const auto &faces) {
        for (unsigned c = 0; c < m_rSource.Corners(); ++c)
            if (uint32_t(faces[face].m_iTCI[c]) >= count)
                return false;
        return true;
    });
}

// The first partner stands, so m_iPaired counts distinct faces; Apply relies on this when it takes
// m_iPaired == m_iFaces to mean that no face keeps its old coordinates.
void UVImport::Pair(unsigned face, unsigned partner, unsigned turn)
{
    if (m_aPartner[face] != kNone || !HasTCs(partner))
        return;
    m_aPartner[face] = partner;
    m_aTurn[face] = uint8_t(turn);
    ++m_iPaired;
}

// The two counts are compared first because the loop over corners reads both levels with the same
// face and corner numbers.
void UVImport::PairByVertexId(SubdivLevel &to, SubdivLevel &from)
{
    const QString rule = Tr("By vertex id it must hold the same faces as %1, each with the same vertex ids in the "
                            "same order, but ")
                             .arg(m_rTarget.GetObjectName());
    const unsigned theirs = FaceCount(from);
    if (theirs != m_iFaces) {
        m_sRefusal = rule + Tr("it holds %1 faces and %2 %3.").arg(theirs).arg(m_rTarget.GetObjectName()).arg(m_iFaces);
        return;
    }
    if (to.Corners() != from.Corners()) {
        m_sRefusal = rule + Tr("its faces have %1 corners and those of %2 %3.")
                                .arg(from.Corners())
                                .arg(m_rTarget.GetObjectName())
                                .arg(to.Corners());
        return;
    }
    // All or nothing: a copy with other faces would put its coordinates where they do not belong.
    for (unsigned f = 0; f < m_iFaces; ++f)
        for (unsigned c = 0; c < to.Corners(); ++c)
            if (to.FaceVertexIndex(f, c) != from.FaceVertexIndex(f, c)) {
                m_sRefusal = rule + Tr("its face %1 has the vertices %2 and that of %3 %4.")
                                        .arg(f + 1)
                                        .arg(VertexIds(from, f), m_rTarget.GetObjectName(), VertexIds(to, f));
                return;
            }
    // Equal corner order has just been established, hence the turn of 0.
    for (unsigned f = 0; f < m_iFaces; ++f)
        Pair(f, f, 0);
}

void UVImport::PairByPosition(SubdivLevel &to, SubdivLevel &from, float tolerance)
{
    const QString where = tolerance > 0.0f ? Tr("within %1 of").arg(double(tolerance), 0, 'g', 3)
                                           : Tr("at the same places as");
    // Set before the search and cleared at the end once a face has paired, so an early return
    // leaves it standing.
    m_sRefusal = Tr("By position none of its faces has its corners %1 those of a face of %2.")
                     .arg(where, m_rTarget.GetObjectName());
    if (to.Corners() != from.Corners()) {
        m_sRefusal += QStringLiteral(" ") + Tr("Its faces have %1 corners and those of %2 %3.")
                                             .arg(from.Corners())
                                             .arg(m_rTarget.GetObjectName())
                                             .arg(to.Corners());
        return;
    }
    const unsigned n = to.Corners(), theirs = FaceCount(from);
    // Squared distances are compared, which spares a root: a tolerance of 0.01 gives a limit of
    // 0.0001.
    const float limit = tolerance * tolerance;
    General::ProgressMeter &progress = General::Progress();
    progress.Start(QStringLiteral("importing UV..."), theirs, 100);
    // Each face of the copy pairs with the first face not yet paired whose corners match its own,
    // turned by any number of corners; only the faces whose first corner lies near one of its
    // corners are measured.
    const CornerGrid grid(to, m_iFaces, tolerance);
    std::vector<unsigned> near;
    for (unsigned s = 0; s < theirs; ++s) {
        near.clear();
        // The turn is not known yet, so the target's first corner may lie at any corner of this
        // face.
        for (unsigned r = 0; r < n; ++r)
            grid.Near(from.CornerPosition(s, r), near);
        // A face found near several corners is measured once, and ascending order makes the lowest
        // index win.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const unsigned t : near) {
            if (m_aPartner[t] != kNone)
                continue;
            unsigned r = 0;
            // r is the turn being tried: with n = 4 and r = 1, target corner 3 is measured against
            // the copy's corner 0. Reaching n means that no turn fits.
            for (; r < n; ++r) {
                bool all = true;
                for (unsigned k = 0; k < n && all; ++k) {
                    const General::Vector d = to.CornerPosition(t, k) - from.CornerPosition(s, (k + r) % n);
                    all = d.Dot(d) <= limit;
                }
                if (all)
                    break;
            }
            if (r < n) {
                // The search ends here even if Pair refuses a face without coordinates; t then
                // stays open for a later face of the copy.
                Pair(t, s, r);
                break;
            }
        }
        progress.Advance();
    }
    progress.End();
    if (m_iPaired)
        m_sRefusal.clear();
}

bool UVImport::Apply()
{
    if (!m_iPaired)
        return true;
    // Every face paired: the copy's coordinates replace the object's. Otherwise they follow the
    // object's own, which the faces without a partner keep.
    const unsigned own = m_iPaired == m_iFaces ? 0 : TCCount(m_rTarget), theirs = TCCount(m_rSource);
    // The joined store is filled aside, so running out of memory returns before the target has
    // been touched.
    General::Store<TC> tcs("meh texture coordinates");
    if (!tcs.SetItemCount(own + theirs, false))
        return false;
    std::copy(m_rTarget.m_pTCs.begin(), m_rTarget.m_pTCs.begin() + own, tcs.begin());
    std::copy(m_rSource.m_pTCs.begin(), m_rSource.m_pTCs.begin() + theirs, tcs.begin() + own);
    m_rTarget.m_pTCs.Take(tcs);
    m_rTarget.m_iTCCount = own + theirs;
    const unsigned n = m_rTarget.Corners();
    m_rTarget.WithFaces([&](auto &faces) {
        // With 100 coordinates kept and 80 added, the copy's index 5 becomes 105; with every face
        // paired, own is 0 and it stays 5. The turn is applied as it was measured: corner k reads
        // (k + turn) % n.
        m_rSource.WithFaces([&](const auto &copy) {
            for (unsigned f = 0; f < m_iFaces; ++f)
                if (const uint32_t s = m_aPartner[f]; s != kNone)
                    for (unsigned k = 0; k < n; ++k)
                        faces[f].m_iTCI[k] = int32_t(own + uint32_t(copy[s].m_iTCI[(k + m_aTurn[f]) % n]));
        });
    });
    m_rTarget.CalculateTCBounds();
    m_rTarget.m_bRecreateBuffers = true;
    // Each finer level takes its coordinates anew from the one below (a level that holds
    // coordinates keeps them through RecreateUVs: they go first).
    for (SubdivLevel *level = m_rTarget.m_pNext; level; level = level->m_pNext) {
        // The walk goes upward from the base, so the level below has its new coordinates by the
        // time this one is rebuilt from them.
        level->m_pTCs.Clear();
        level->m_iTCCount = 0;
        level->RecreateUVs(false);
        level->m_bRecreateBuffers = true;
    }
    return true;
}
