#include "mesh/object/LayerLevel.h"

#include "foundation/Diagnostics.h"
#include "foundation/Stream.h"
#include "mesh/core/Octree.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/MeshHost.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Calls fn(local vertex, global id) for every vertex of the level in ascending global id.
// A level without a vertex map numbers its vertices globally as it does locally.
template <class Fn>
void ForEachVertexByGlobalId(SubdivLevel &level, Fn &&fn)
{
    General::Map &map = level.m_aVertexMap;
    if (!map.HasItems()) {
        for (unsigned i = 0; i < level.m_iVertexCount; ++i)
            fn(i, int(i));
        return;
    }
    // The map keeps the order its lookups want (FindVertex reads it by local index): the
    // walk goes through a sorted copy unless the map is in global order already.
    const bool inOrder = map.GetSortMode() == General::Map::kBySecond ||
                         std::is_sorted(map.begin(), map.end(), [](const General::IntPair &a, const General::IntPair &b) {
                             return a.second < b.second;
                         });
    General::Store<General::IntPair> copy("layer vertex order");
    if (!inOrder && copy.SetItemCount(map.GetItemCount(), false)) {
        std::copy(map.begin(), map.end(), copy.begin());
        std::sort(copy.begin(), copy.end(),
                  [](const General::IntPair &a, const General::IntPair &b) { return a.second < b.second; });
        for (const General::IntPair &pair : copy)
            fn(unsigned(pair.first), pair.second);
        return;
    }
    if (!inOrder)
        map.Sort(General::Map::kBySecond);  // no room for a copy
    for (const General::IntPair &pair : map)
        fn(unsigned(pair.first), pair.second);
}

bool ByGlobalIndex(const LayerLevel::VertexData &a, const LayerLevel::VertexData &b)
{
    return a.m_iGlobalVertexIndex < b.m_iGlobalVertexIndex;
}

// Folds each run of sorted records that name one vertex into its first: the offsets add up
// (each moved the vertex) and the last weight stays (it is the one the mesh shows). Returns
// how many records remain, in ascending order, each vertex once.
unsigned FoldRepeats(LayerLevel::VertexData *records, unsigned count)
{
    unsigned out = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (out && records[out - 1].m_iGlobalVertexIndex == records[i].m_iGlobalVertexIndex) {
            records[out - 1].m_vOffset += records[i].m_vOffset;
            records[out - 1].m_fWeight = records[i].m_fWeight;
        } else {
            records[out++] = records[i];
        }
    }
    return out;
}

}  // namespace

LayerLevel::LayerLevel(SubdivLevel *level, Layer3D *layer, float strength)
    : m_pLevel(level), m_pLayer(layer), m_fStrength(strength)
{
}

LayerLevel::VertexData *LayerLevel::GetVertexData(int index)
{
    if (index >= 0) {
        if (!TV_CHECK(unsigned(index) < m_iVertexCount && unsigned(index) < m_aData.GetItemCount()))
            return nullptr;
        return &m_aData[unsigned(index)];
    }
    const unsigned newIndex = ~unsigned(index);
    if (!TV_CHECK(newIndex < m_aNewData.GetItemCount()))
        return nullptr;
    return &m_aNewData[newIndex];
}

int LayerLevel::FindVertex(unsigned vertex, bool add)
{
    General::Map &map = m_pLevel->m_aVertexMap;
    int global = int(vertex);
    if (map.HasItems()) {
        map.Sort(General::Map::kByFirst);
        if (!TV_CHECK(vertex < map.GetItemCount()))
            return -1;
        global = map[vertex].second;
    }
    unsigned lo = 0, hi = std::min(m_iVertexCount, m_aData.GetItemCount());
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        TV_ASSERT(lo <= mid && mid < hi);
        const int id = m_aData[mid].m_iGlobalVertexIndex;
        if (id == global)
            return int(mid);
        if (id < global)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (!add)
        return -1;
    const int added = m_aNewData.Add(VertexData{General::Vector(0, 0, 0), 1.0f, global});
    if (added < 0)
        return -1;
    return -int(m_aNewData.GetItemCount());
}

General::Vector LayerLevel::SetOffset(unsigned meshVertex, int index, const General::Vector &offset)
{
    VertexData *record = GetVertexData(index);
    if (!record)
        return General::Vector(0, 0, 0);
    const General::Vector old = record->m_vOffset;
    record->m_vOffset = offset;
    if (TV_CHECK(meshVertex < m_pLevel->m_iVertexCount)) {
        const General::Vector position = m_pLevel->m_pVertices[meshVertex].m_vPosition;
        m_pLevel->SetVertexPosition(meshVertex, position + (offset - old) * (record->m_fWeight * m_fStrength));
    }
    return old;
}

void LayerLevel::SetVertex(unsigned index, int globalIndex, float weight)
{
    if (!TV_CHECK(index < m_aData.GetItemCount()))
        return;
    TV_ASSERT(index == 0 || m_aData[index - 1].m_iGlobalVertexIndex < globalIndex);
    TV_ASSERT(index + 1 >= m_aData.GetItemCount() || m_aData[index + 1].m_iGlobalVertexIndex == -1 ||
              m_aData[index + 1].m_iGlobalVertexIndex > globalIndex);
    m_aData[index] = VertexData{General::Vector(0, 0, 0), weight, globalIndex};
}

bool LayerLevel::SetVertexCount(unsigned count)
{
    if (!m_aData.SetItemCount(count, false)) {
        m_iVertexCount = 0;
        return false;
    }
    m_aData.Fill(VertexData{General::Vector(0, 0, 0), 1.0f, -1});
    m_iVertexCount = count;
    return true;
}

bool LayerLevel::Extend()
{
    if (!m_aNewData.HasItems())
        return true;
    const unsigned oldCount = std::min(m_iVertexCount, m_aData.GetItemCount());
    const unsigned newCount = m_aNewData.GetItemCount();
    General::Store<VertexData> merged("layerlevel extend tmp");
    if (uint64_t(oldCount) + newCount > 0xFFFFFFFFu || !merged.SetItemCount(oldCount + newCount, false))
        return false;
    // Stable, so that of two new records of one vertex the later stays later.
    std::stable_sort(m_aNewData.begin(), m_aNewData.end(), ByGlobalIndex);
    unsigned i0 = 0, i1 = 0, out = 0;
    while (i0 < oldCount || i1 < newCount) {
        if (i1 < newCount &&
            (i0 == oldCount || m_aData[i0].m_iGlobalVertexIndex > m_aNewData[i1].m_iGlobalVertexIndex))
            merged[out++] = m_aNewData[i1++];
        else
            merged[out++] = m_aData[i0++];
    }
    // A vertex given a new record while it had one already would be stored twice, which the
    // reader refuses and lookups would halve: the records fold into one.
    const unsigned kept = FoldRepeats(merged.begin(), out);
    if (!TV_CHECK(kept == out))
        Log("Layer data of level %d: %u records of vertices that had one were folded\n", m_pLevel->GetLevelIndex(),
            out - kept);
    merged.SetItemCount(kept, true);
    m_aData.Take(merged);
    m_iVertexCount = kept;
    m_aNewData.SetItemCount(0, true);
    MeshHost::Get().RefreshObjectInfo();
    Log("Layer extended, vertex count: %d\n", int(m_iVertexCount));
    return true;
}

bool LayerLevel::MapVertices(General::Store<General::IntPair> &table)
{
    const unsigned vertices = m_pLevel->m_aVertexMap.HasItems() ? m_pLevel->m_aVertexMap.GetItemCount()
                                                                 : m_pLevel->m_iVertexCount;
    if (!table.SetItemCount(vertices, false))
        return false;
    const unsigned records = std::min(m_iVertexCount, m_aData.GetItemCount());
    unsigned r = 0, out = 0;
    ForEachVertexByGlobalId(*m_pLevel, [&](unsigned local, int global) {
        while (r < records && m_aData[r].m_iGlobalVertexIndex < global)
            ++r;
        const bool found = r < records && m_aData[r].m_iGlobalVertexIndex == global;
        table[out++] = General::IntPair{int(local), found ? int(r) : -1};
    });
    return true;
}

void LayerLevel::ApplyToMesh(float factor)
{
    const unsigned records = std::min(m_iVertexCount, m_aData.GetItemCount());
    unsigned r = 0;
    ForEachVertexByGlobalId(*m_pLevel, [&](unsigned local, int global) {
        while (r < records && m_aData[r].m_iGlobalVertexIndex < global)
            ++r;
        if (r == records || m_aData[r].m_iGlobalVertexIndex != global || !TV_CHECK(local < m_pLevel->m_iVertexCount))
            return;
        const VertexData &record = m_aData[r];
        Vertex &vertex = m_pLevel->m_pVertices[local];
        // The offsets are the layer's, on its own level: its vertices keep their stroke numbers,
        // so that no step down or export carries them onto the levels below, which Undo of
        // the layer could not give back.
        m_pLevel->SetVertexPosition(local, vertex.m_vPosition + record.m_vOffset * (record.m_fWeight * factor));
    });
}

void LayerLevel::ApplyWeightsToMask()
{
    const unsigned records = std::min(m_iVertexCount, m_aData.GetItemCount());
    unsigned r = 0;
    ForEachVertexByGlobalId(*m_pLevel, [&](unsigned local, int global) {
        if (!TV_CHECK(local < m_pLevel->m_iVertexCount))
            return;
        while (r < records && m_aData[r].m_iGlobalVertexIndex < global)
            ++r;
        const bool found = r < records && m_aData[r].m_iGlobalVertexIndex == global;
        m_pLevel->m_pVertices[local].SetMask(found ? m_aData[r].m_fWeight : 1.0f);
    });
}

bool LayerLevel::InVertexOrder(unsigned count) const
{
    for (unsigned i = 1; i < std::min(count, m_aData.GetItemCount()); ++i)
        if (m_aData[i].m_iGlobalVertexIndex <= m_aData[i - 1].m_iGlobalVertexIndex)
            return false;
    return true;
}

unsigned LayerLevel::SortRecords(unsigned count, QString &why)
{
    count = std::min(count, m_aData.GetItemCount());
    // Global ids run below the largest of the level's counts and of the ids its map names.
    int64_t bound = std::max({m_pLevel->m_iTotalVertexCount, m_pLevel->m_iGlobalVertexBound, m_pLevel->m_iVertexCount});
    for (const General::IntPair &pair : m_pLevel->m_aVertexMap)
        bound = std::max<int64_t>(bound, int64_t(pair.second) + 1);
    for (unsigned i = 0; i < count; ++i)
        if (m_aData[i].m_iGlobalVertexIndex < 0 || m_aData[i].m_iGlobalVertexIndex >= bound) {
            why = QStringLiteral("names vertex %1 of %2 at record %3").arg(m_aData[i].m_iGlobalVertexIndex).arg(bound).arg(i);
            return 0;
        }
    std::stable_sort(m_aData.begin(), m_aData.begin() + count, ByGlobalIndex);
    const unsigned kept = FoldRepeats(m_aData.begin(), count);
    // Records past the counted ones stay behind them.
    std::copy(m_aData.begin() + count, m_aData.end(), m_aData.begin() + kept);
    m_aData.SetItemCount(m_aData.GetItemCount() - (count - kept), true);
    Log("Layer data of level %d mended: its %u records were sorted into ascending vertex order, %u repeated ones "
        "folded\n",
        m_pLevel->GetLevelIndex(), count, count - kept);
    return kept;
}

bool LayerLevel::HoldsOffsets() const
{
    for (uint32_t i = 0; i < m_iVertexCount && i < m_aData.GetItemCount(); ++i)
        if (!DoesNothing(m_aData[i]))
            return true;
    return false;
}

namespace {

// The first `count` records that do something (see LayerLevel::DoesNothing).
uint32_t Doing(const General::Store<LayerLevel::VertexData> &records, uint32_t count)
{
    uint32_t doing = 0;
    for (uint32_t i = 0; i < count; ++i)
        doing += !LayerLevel::DoesNothing(records[i]);
    return doing;
}

// Those records as a stored array: their number, then each run of them that lies together.
bool WriteDoing(Stream &stream, const General::Store<LayerLevel::VertexData> &records, uint32_t count, uint32_t doing)
{
    if (stream.Write(&doing, 4) != 4)
        return false;
    for (uint32_t i = 0; i < count;) {
        if (LayerLevel::DoesNothing(records[i])) {
            ++i;
            continue;
        }
        uint32_t end = i + 1;
        while (end < count && !LayerLevel::DoesNothing(records[end]))
            ++end;
        const uint64_t bytes = uint64_t(end - i) * sizeof(LayerLevel::VertexData);
        if (stream.Write(&records[i], bytes) != bytes)
            return false;
        i = end;
    }
    return true;
}

}  // namespace

bool LayerLevel::Serialize(Stream &stream)
{
    const int v = stream.GetVersion();
    const bool storing = stream.IsStoring();
    if (storing && (m_iVertexCount > m_aData.GetItemCount() || !InVertexOrder(m_iVertexCount))) {
        const QString what = m_iVertexCount > m_aData.GetItemCount()
                                 ? QStringLiteral("counts %1 records but holds %2").arg(m_iVertexCount).arg(m_aData.GetItemCount())
                                 : QStringLiteral("records are not in ascending vertex order");
        const QString why = QStringLiteral("object %1, level %2: layer %3 %4")
                                .arg(m_pLevel->GetObjectName())
                                .arg(m_pLevel->GetLevelIndex())
                                .arg(m_pLayer ? m_pLayer->GetName() : QString(), what);
        Log("Not saved: %s\n", why.toUtf8().constData());
        stream.SetError(why);
        return false;
    }
    // A record that does nothing (left by an undone stroke) is as no record: only the counted
    // records that do something are written, so that a layer whose strokes were all undone
    // writes what it wrote before them.
    uint32_t count = storing ? Doing(m_aData, m_iVertexCount) : m_iVertexCount;
    stream.Serialize(count);
    if (v >= 66)
        stream.Serialize(m_fStrength);
    if (stream.HasError())
        return false;
    if (v >= 102) {
        if (storing ? !WriteDoing(stream, m_aData, m_iVertexCount, count) : !stream.ReadArray(m_aData))
            return false;
    } else if (storing) {
        // The old form has exactly the counted records that do something.
        for (uint32_t i = 0; i < m_iVertexCount; ++i)
            if (!DoesNothing(m_aData[i]))
                stream.Transfer(&m_aData[i], sizeof(VertexData));
    } else {
        if (!stream.Expect(uint64_t(count) * sizeof(VertexData)) || !m_aData.SetItemCount(count, false)) {
            stream.SetError();
            return false;
        }
        if (count && !stream.Transfer(m_aData.begin(), uint64_t(count) * sizeof(VertexData)))
            return false;
    }
    if (!storing) {
        // More valid records than the list holds would be read past its end.
        if (count > m_aData.GetItemCount()) {
            Log("Layer data of a level claims %u records but holds %u\n", count, m_aData.GetItemCount());
            stream.SetError(QStringLiteral("layer data of a level claims %1 records but holds %2").arg(count).arg(m_aData.GetItemCount()));
            return false;
        }
        // Lookups search the records by binary search: out of order or repeated ids would
        // put offsets on the wrong vertices, or none.
        if (!InVertexOrder(count)) {
            QString why;
            count = SortRecords(count, why);
            if (!why.isEmpty()) {
                Log("Layer data of a level cannot be read: %s\n", why.toUtf8().constData());
                stream.SetError(QStringLiteral("layer data of level %1 %2").arg(m_pLevel->GetLevelIndex()).arg(why));
                return false;
            }
            stream.AddNote(QCoreApplication::translate("LayerLevel", "A layer's records on level %1 of %2 were put "
                                                                     "back in vertex order.")
                               .arg(m_pLevel->GetLevelIndex())
                               .arg(m_pLevel->GetObjectName()));
        }
        m_iVertexCount = count;
        m_aNewData.SetItemCount(0, true);
    }
    return !stream.HasError();
}
