#include "mesh/object/CarriedLevels.h"

#include "foundation/Diagnostics.h"
#include "foundation/Stream.h"
#include "mesh/core/Octree.h"
#include "mesh/object/Object.h"

#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint32_t kNoNumber = 0xFFFFFFFFu;

unsigned HeldVertices(const SubdivLevel &level) { return std::min(level.m_iVertexCount, level.m_pVertices.GetItemCount()); }

unsigned HeldFaces(const SubdivLevel &level)
{
    return level.WithFaces([&](const auto &faces) { return std::min(level.m_iFaceCount, faces.GetItemCount()); });
}

CarriedLevels::FaceEntry FaceOf(unsigned index, const auto &face)
{
    CarriedLevels::FaceEntry entry{index, {face.m_aNormal[0], face.m_aNormal[1], face.m_aNormal[2]}, face.m_iFreeze};
    return entry;
}

bool SameFace(const CarriedLevels::FaceEntry &a, const CarriedLevels::FaceEntry &b)
{
    return std::memcmp(a.m_aNormal, b.m_aNormal, sizeof a.m_aNormal) == 0 && a.m_iFreeze == b.m_iFreeze;
}

void MarksOf(const SubdivLevel &level, CarriedLevels::Level &marks)
{
    marks.m_iPropagationStamp = level.m_iPropagationStamp;
    marks.m_iPropagatedCount = level.m_iPropagatedCount;
    marks.m_iFrozenFaces = level.m_iFrozenFaces;
}

// The numbers of a level's vertices or faces in the whole level. A whole level holds every
// item at its own place; a level held in part pairs its local numbers with global ones in a map,
// and an item the map does not name has no global number.
class Numbering {
public:
    Numbering(const SubdivLevel &level, const General::Map &map, unsigned count) : m_bWhole(level.m_bFull), m_iCount(count)
    {
        if (m_bWhole)
            return;
        m_aGlobals.assign(count, kNoNumber);
        for (const General::IntPair &pair : map)
            if (pair.first >= 0 && unsigned(pair.first) < count) {
                m_aGlobals[unsigned(pair.first)] = uint32_t(pair.second);
                m_aLocals.emplace(uint32_t(pair.second), uint32_t(pair.first));
            }
    }
    uint32_t Global(unsigned local) const
    {
        if (local >= m_iCount)
            return kNoNumber;
        return m_bWhole ? local : m_aGlobals[local];
    }
    uint32_t Local(uint32_t global) const
    {
        if (m_bWhole)
            return global < m_iCount ? global : kNoNumber;
        const auto it = m_aLocals.find(global);
        return it == m_aLocals.end() ? kNoNumber : it->second;
    }

private:
    bool m_bWhole;
    unsigned m_iCount;
    std::vector<uint32_t> m_aGlobals;
    std::unordered_map<uint32_t, uint32_t> m_aLocals;
};

// A vertex record compared as the bytes a save writes: a float that compares equal to another
// (0 and -0) is still a change.
bool SameVertex(const Vertex &a, const Vertex &b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SamePoint(const General::Vector &a, const General::Vector &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool CarriedLevels::Before(const Object &object)
{
    m_aLevels.clear();
    m_aCopies.clear();
    try {
        m_aCopies.resize(size_t(object.LevelCount()));
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel *level = object.GetLevel(i);
        Copy &copy = m_aCopies[size_t(i)];
        if (!level)
            continue;
        const unsigned vertices = HeldVertices(*level), faces = HeldFaces(*level);
        const unsigned cc = level->m_aCCPositions.GetItemCount();
        bool ok = copy.vertices.SetItemCount(vertices, false) && copy.cc.SetItemCount(cc, false) &&
                  copy.faces.SetItemCount(faces, false);
        if (!ok) {
            m_aCopies.clear();
            return false;
        }
        if (vertices)
            std::memcpy(copy.vertices.GetBuffer(), level->m_pVertices.GetBuffer(), sizeof(Vertex) * vertices);
        if (cc)
            std::memcpy(copy.cc.GetBuffer(), level->m_aCCPositions.GetBuffer(), sizeof(General::Vector) * cc);
        level->WithFaces([&](const auto &store) {
            for (unsigned f = 0; f < faces; ++f)
                copy.faces[f] = FaceOf(f, store[f]);
        });
        copy.marks.m_iLevel = i;
        MarksOf(*level, copy.marks);
    }
    return true;
}

bool CarriedLevels::After(const Object &object)
{
    std::vector<Copy> copies = std::move(m_aCopies);
    m_aCopies.clear();
    m_aLevels.clear();
    if (int(copies.size()) != object.LevelCount())
        return false;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel *level = object.GetLevel(i);
        Copy &copy = copies[size_t(i)];
        if (!level)
            continue;
        if (HeldVertices(*level) != copy.vertices.GetItemCount() || HeldFaces(*level) != copy.faces.GetItemCount() ||
            level->m_aCCPositions.GetItemCount() != copy.cc.GetItemCount())
            return false;
        // The kept entries name vertices and faces by their places in the whole level, which
        // the levels keep whether or not the faces a finer level covers wait on the drive.
        const Numbering vertexNumbers(*level, level->m_aVertexMap, copy.vertices.GetItemCount());
        const Numbering faceNumbers(*level, level->m_aFaceMap, copy.faces.GetItemCount());
        Level changed;
        changed.m_iLevel = i;
        // The kept values are the ones before: the first Swap, an undo, puts them back.
        changed.m_iPropagationStamp = copy.marks.m_iPropagationStamp;
        changed.m_iPropagatedCount = copy.marks.m_iPropagatedCount;
        changed.m_iFrozenFaces = copy.marks.m_iFrozenFaces;
        bool ok = true;
        const Vertex *now = level->m_pVertices.GetBuffer();
        // A vertex sculpted and not yet carried before is carried after, by the level's mark
        // alone: it is kept too, so that a redo leaves it carried whatever stamp an undo and
        // a redo before gave it.
        const auto sculpted = [&](const Vertex &vertex) {
            const uint32_t stamp = uint32_t(vertex.m_iStrokeID);
            return level->m_pPrev && stamp >= copy.marks.m_iPropagationStamp && stamp < level->m_iStamp;
        };
        for (unsigned v = 0; ok && v < copy.vertices.GetItemCount(); ++v)
            if (!SameVertex(now[v], copy.vertices[v]) || sculpted(copy.vertices[v])) {
                const uint32_t global = vertexNumbers.Global(v);
                ok = global != kNoNumber && changed.m_aVertices.Add(VertexEntry{global, copy.vertices[v]}) >= 0;
            }
        const General::Vector *cc = level->m_aCCPositions.GetBuffer();
        for (unsigned v = 0; ok && v < copy.cc.GetItemCount(); ++v)
            if (!SamePoint(cc[v], copy.cc[v])) {
                const uint32_t global = vertexNumbers.Global(v);
                ok = global != kNoNumber && changed.m_aCCPositions.Add(PointEntry{global, copy.cc[v]}) >= 0;
            }
        level->WithFaces([&](const auto &store) {
            for (unsigned f = 0; ok && f < copy.faces.GetItemCount(); ++f)
                if (!SameFace(FaceOf(f, store[f]), copy.faces[f])) {
                    FaceEntry entry = copy.faces[f];
                    entry.m_iIndex = faceNumbers.Global(f);
                    ok = entry.m_iIndex != kNoNumber && changed.m_aFaces.Add(entry) >= 0;
                }
        });
        if (!ok)
            return false;
        Level marks;
        MarksOf(*level, marks);
        const bool marked = marks.m_iPropagationStamp != changed.m_iPropagationStamp ||
                            marks.m_iPropagatedCount != changed.m_iPropagatedCount ||
                            marks.m_iFrozenFaces != changed.m_iFrozenFaces;
        if (marked || changed.m_aVertices.HasItems() || changed.m_aCCPositions.HasItems() ||
            changed.m_aFaces.HasItems()) {
            try {
                m_aLevels.push_back(std::move(changed));
            } catch (const std::bad_alloc &) {
                return false;
            }
        }
    }
    return true;
}

bool CarriedLevels::Swap(Object &object)
{
    // Every name is found before anything changes: the entries name global numbers, turned
    // into the levels' own here.
    struct Found {
        std::vector<uint32_t> vertices, points, faces;
    };
    std::vector<Found> found(m_aLevels.size());
    for (size_t k = 0; k < m_aLevels.size(); ++k) {
        const Level &kept = m_aLevels[k];
        const SubdivLevel *level = object.GetLevel(kept.m_iLevel);
        if (!level)
            return false;
        const unsigned vertices = HeldVertices(*level), faces = HeldFaces(*level);
        const Numbering vertexNumbers(*level, level->m_aVertexMap, vertices);
        const Numbering faceNumbers(*level, level->m_aFaceMap, faces);
        auto local = [](const Numbering &numbers, uint32_t global, unsigned bound, std::vector<uint32_t> &out) {
            const uint32_t at = numbers.Local(global);
            if (at == kNoNumber || at >= bound)
                return false;
            out.push_back(at);
            return true;
        };
        for (const VertexEntry &entry : kept.m_aVertices)
            if (!local(vertexNumbers, entry.m_iIndex, vertices, found[k].vertices))
                return false;
        for (const PointEntry &entry : kept.m_aCCPositions)
            if (!local(vertexNumbers, entry.m_iIndex, level->m_aCCPositions.GetItemCount(), found[k].points))
                return false;
        for (const FaceEntry &entry : kept.m_aFaces)
            if (!local(faceNumbers, entry.m_iIndex, faces, found[k].faces))
                return false;
    }
    for (size_t k = 0; k < m_aLevels.size(); ++k) {
        Level &kept = m_aLevels[k];
        SubdivLevel &level = *object.GetLevel(kept.m_iLevel);
        std::swap(level.m_iPropagationStamp, kept.m_iPropagationStamp);
        std::swap(level.m_iPropagatedCount, kept.m_iPropagatedCount);
        std::swap(level.m_iFrozenFaces, kept.m_iFrozenFaces);
        for (unsigned i = 0; i < kept.m_aVertices.GetItemCount(); ++i) {
            const uint32_t v = found[k].vertices[i];
            std::swap(level.m_pVertices[v], kept.m_aVertices[i].m_cVertex);
            level.MarkVertexBuffer(v);
        }
        for (unsigned i = 0; i < kept.m_aCCPositions.GetItemCount(); ++i)
            std::swap(level.m_aCCPositions[found[k].points[i]], kept.m_aCCPositions[i].m_vPoint);
        level.WithFaces([&](auto &store) {
            for (unsigned i = 0; i < kept.m_aFaces.GetItemCount(); ++i) {
                FaceEntry &entry = kept.m_aFaces[i];
                auto &face = store[found[k].faces[i]];
                const FaceEntry was = FaceOf(entry.m_iIndex, face);
                std::memcpy(face.m_aNormal, entry.m_aNormal, sizeof face.m_aNormal);
                face.m_iFreeze = entry.m_iFreeze;
                entry = was;
            }
        });
        // Picks test copies of the faces' corners: those of moved vertices are stale.
        if (kept.m_aVertices.HasItems() && level.m_pOctree)
            level.m_pOctree->InvalidateFaceCopies();
    }
    return true;
}

bool CarriedLevels::Write(Stream &stream) const
{
    uint32_t count = uint32_t(m_aLevels.size());
    stream.Serialize(count);
    for (const Level &level : m_aLevels) {
        int32_t index = level.m_iLevel;
        uint32_t stamp = level.m_iPropagationStamp, propagated = level.m_iPropagatedCount,
                 frozen = level.m_iFrozenFaces;
        stream.Serialize(index).Serialize(stamp).Serialize(propagated).Serialize(frozen);
        if (!stream.WriteArray(level.m_aVertices) || !stream.WriteArray(level.m_aCCPositions) ||
            !stream.WriteArray(level.m_aFaces))
            return false;
    }
    return !stream.HasError();
}

bool CarriedLevels::Read(Stream &stream)
{
    m_aLevels.clear();
    uint32_t count = 0;
    stream.Serialize(count);
    // Each level takes at least its four marks and three counts.
    if (stream.HasError() || !stream.Expect(uint64_t(count) * 28))
        return false;
    std::vector<Level> levels(count);
    for (Level &level : levels) {
        stream.Serialize(level.m_iLevel)
            .Serialize(level.m_iPropagationStamp)
            .Serialize(level.m_iPropagatedCount)
            .Serialize(level.m_iFrozenFaces);
        if (stream.HasError() || level.m_iLevel < 0 || !stream.ReadArray(level.m_aVertices) ||
            !stream.ReadArray(level.m_aCCPositions) || !stream.ReadArray(level.m_aFaces))
            return false;
    }
    m_aLevels = std::move(levels);
    return true;
}
