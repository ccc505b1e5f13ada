// A level written as one group of a Wavefront OBJ text file.
#include "foundation/math/Matrix.h"
#include "foundation/Progress.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/levels/ObjText.h"
#include "mesh/core/Placement.h"
#include "mesh/levels/SubdivLevel.h"

#include <QFile>

using namespace LevelBits;

namespace {

// Appends a subdivision level to an OBJ file as one group: positions first, then texture
// coordinates, then faces that refer to both by number. ExportFacesOBJ takes one of two routes:
// the whole level, or just its selected visible faces. Either way vertexNumbers maps a vertex
// index to its place among the lines written, and the face pass reads it, so that pass must come
// last. Text collects in ObjWriter, which writes it out in blocks and remembers a failed write.
// The caller's vertexBase and tcBase carry the numbering from one call to the next, because OBJ
// indices run through the entire file.
constexpr unsigned kNone = 0xFFFFFFFFu;

// Collects the lines and hands them to the file in large writes.
class ObjWriter {
public:
    ObjWriter(std::FILE *file, const General::Matrix &world, float scale) : m_pFile(file), m_world(world), m_fScale(scale) {}
    ~ObjWriter() { Flush(); }

    void Group(const QString &name, int level)
    {
        m_line.append("g ");
        m_line.append(name.toLocal8Bit());
        m_line.append('_');
        ObjText::AppendInt(m_line, level);
        m_line.append('\n');
    }
    // The scale is applied after the world transform, so it also stretches the object's distance
    // from the origin: a world x of 2 with scale 10 is written as 20.
    void Position(const General::Vector &p)
    {
        const General::Vector w = m_world.Transform(p, 1.0f);
        m_line.append('v');
        for (float c : {w.x, w.y, w.z}) {
            m_line.append(' ');
            ObjText::AppendFloat(m_line, c * m_fScale);
        }
        m_line.append('\n');
        Check();
    }
    void TexCoord(const TC &tc)
    {
        m_line.append("vt ");
        ObjText::AppendFloat(m_line, tc.u);
        m_line.append(' ');
        ObjText::AppendFloat(m_line, tc.v);
        m_line.append('\n');
        Check();
    }
    void BeginFace() { m_line.append('f'); }
    // Both numbers must already be one-based file numbers. Without withTC the corner is just the
    // vertex number, and tc is ignored.
    void Corner(long long vertex, long long tc, bool withTC)
    {
        m_line.append(' ');
        ObjText::AppendInt(m_line, vertex);
        if (withTC) {
            m_line.append('/');
            ObjText::AppendInt(m_line, tc);
        }
    }
    void EndFace()
    {
        m_line.append('\n');
        Check();
    }
    // The first failed write sets m_bError for good. Later calls then write nothing and log
    // nothing, but they still empty the buffer so that it can't grow through the rest of the
    // export.
    bool Flush()
    {
        if (!m_line.isEmpty() && !m_bError &&
            std::fwrite(m_line.constData(), 1, size_t(m_line.size()), m_pFile) != size_t(m_line.size())) {
            m_bError = true;
            Log("Could not write the OBJ export. Disk may be full.\n");
        }
        m_line.clear();
        return !m_bError;
    }
    bool HasError() const { return m_bError; }

private:
    // Runs at the end of a line, so a block ends on a complete line. A long polygon can push the
    // buffer well past 65536 bytes before EndFace gets here.
    void Check()
    {
        if (m_line.size() > 0x10000)
            Flush();
    }

    // Borrowed from the caller: the writer never closes it.
    std::FILE *m_pFile;
    General::Matrix m_world;
    float m_fScale;
    QByteArray m_line;
    bool m_bError = false;
};

// The corners of one face with their written numbers.
template <class Face>
bool FaceHasTCs(const Face &face, unsigned tcCount)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both kinds:
    // -1 becomes 4294967295. With a tcCount of 0 no face passes.
    for (unsigned c = 0; c < Face::kCorners; ++c)
        if (uint32_t(face.m_iTCI[c]) >= tcCount)
            return false;
    return true;
}

}  // namespace

bool SubdivLevel::ExportFacesOBJ(std::FILE *file, unsigned &vertexBase, unsigned &tcBase, unsigned &progress,
                                 unsigned total, bool selectedOnly, bool withTCs, float scale)
{
    if (!file)
        return false;
    General::ProgressMeter &meter = General::Progress();
    meter.Start(QStringLiteral("exporting..."), total, 50);
    // The counter belongs to the caller, so progress continues across calls instead of restarting
    // with each level.
    auto item = [&]() { meter.AdvanceTo(++progress); };

    General::Matrix world;
    if (Placement *placement = GetPlacement())
        world = placement->GetFullMatrix();
    ObjWriter out(file, world, scale);
    out.Group(GetObjectName(), GetLevelIndex());

    // The smaller of the recorded count and the stored items bounds every index below, even when
    // the two disagree.
    const unsigned vertexCount = std::min(m_iVertexCount, m_pVertices.GetItemCount());
    const unsigned tcCount = std::min(m_iTCCount, m_pTCs.GetItemCount());
    // A selection that covers every face counts as the whole level only if none is hidden, since
    // the partial route leaves hidden faces out.
    const bool whole = !selectedOnly || (m_iSelectedFaces == m_iFaceCount && !m_iHiddenFaces);
    General::Store<unsigned int> vertexNumbers(whole ? "subdiv export vertices" : "subdiv export indices");
    General::Store<unsigned int> tcNumbers("subdiv export tcs");
    if (!vertexNumbers.SetItemCount(vertexCount, false)) {
        out.Flush();
        meter.End();
        return false;
    }
    unsigned writtenVertices = 0, writtenTCs = 0;
    bool tcsWritten = false;

    if (whole) {
        // Vertices of a partial level go out in increasing global index.
        const bool mapped = m_aVertexMap.GetItemCount() == vertexCount && vertexCount;
        // Pairs hold the local index first and the global one second. With (0,7) and (1,3) the
        // sort puts (1,3) in front, so local vertex 1 is written as number 0 and local vertex 0 as
        // number 1.
        if (mapped)
            m_aVertexMap.Sort(General::Map::kBySecond);
        vertexNumbers.Fill(kNone);
        for (unsigned i = 0; i < vertexCount; ++i) {
            const unsigned k = mapped ? unsigned(m_aVertexMap[i].first) : i;
            // A vertex that the map names twice is written once, at its first place.
            if (!TV_CHECK(k < vertexCount) || vertexNumbers[k] != kNone)
                continue;
            vertexNumbers[k] = writtenVertices++;
            out.Position(m_pVertices[k].m_vPosition);
            item();
        }
        // Coordinates go out unfiltered, so a coordinate's index is also its number and tcNumbers
        // stays empty. If the store holds fewer than the level counts, none are written and the
        // faces omit them.
        if (withTCs && tcCount && tcCount == m_iTCCount) {
            for (unsigned t = 0; t < tcCount; ++t) {
                out.TexCoord(m_pTCs[t]);
                item();
            }
            writtenTCs = tcCount;
            tcsWritten = true;
        }
    } else {
        // Only what the selected faces use, numbered in order of first use.
        vertexNumbers.Fill(kNone);
        // Failing to get this table doesn't end the export: tcsWritten becomes false and the faces
        // carry vertex numbers alone.
        const bool withTCTable = tcCount && tcNumbers.SetItemCount(tcCount, false);
        if (withTCTable)
            tcNumbers.Fill(kNone);
        WithFaces([&](auto &faces) {
            const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
            bool selected = false;
            for (unsigned f = 0; f < count; ++f) {
                const auto &face = faces[f];
                // Bit 31 of the third index marks a triangle that continues the polygon before it.
                // Such a triangle keeps the decision made for the first one, so a polygon is taken
                // or skipped as a unit.
                if (face.kCorners == 4 || !(face.m_iIndices[2] & MeshFlags::kBit31))
                    selected = IsSelected(face) && IsVisible(face);
                if (!selected)
                    continue;
                for (unsigned c = 0; c < face.kCorners; ++c) {
                    const unsigned v = CornerVertex(face, c);
                    if (v < vertexCount && vertexNumbers[v] == kNone) {
                        vertexNumbers[v] = writtenVertices++;
                        out.Position(m_pVertices[v].m_vPosition);
                        item();
                    }
                }
            }
            if (!withTCTable)
                return;
            for (unsigned f = 0; f < count; ++f) {
                const auto &face = faces[f];
                if (face.kCorners == 4 || !(face.m_iIndices[2] & MeshFlags::kBit31))
                    selected = IsSelected(face) && IsVisible(face);
                if (!selected)
                    continue;
                for (unsigned c = 0; c < face.kCorners; ++c) {
                    const uint32_t t = uint32_t(face.m_iTCI[c]);
                    if (t < tcCount && tcNumbers[t] == kNone) {
                        tcNumbers[t] = writtenTCs++;
                        out.TexCoord(m_pTCs[t]);
                        item();
                    }
                }
            }
        });
        tcsWritten = withTCTable;
    }

    // Faces; a triangle fan is one polygon line.
    // A corner without a texture coordinate writes none: its number is never read.
    auto tcNumber = [&](uint32_t t) {
        if (t >= tcCount)
            return 0u;
        return whole ? t : t < tcNumbers.GetItemCount() ? tcNumbers[t] : 0u;
    };
    WithFaces([&](auto &faces) {
        const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
        bool open = false, polygonTCs = false, selected = true;
        for (unsigned f = 0; f < count; ++f) {
            auto &face = faces[f];
            const bool continues = face.kCorners == 3 && (face.m_iIndices[2] & MeshFlags::kBit31) && f > 0;
            // A polygon is selected by its first triangle. A hidden face's selection bit only
            // marks it for the octree: what is shown a level up is written there.
            if (!continues)
                selected = whole || (IsSelected(face) && IsVisible(face));
            if (!selected)
                continue;
            // A continuing triangle adds just its last corner, as the other two are already on the
            // line: (a,b,c) followed by (a,c,d) gives "f a b c d".
            if (continues && open) {
                const unsigned v = CornerVertex(face, 2);
                const uint32_t t = uint32_t(face.m_iTCI[2]);
                // 1ll makes the sum 64-bit and shifts to OBJ's one-based count: number 0 with a
                // base of 100 is written as 101.
                out.Corner(vertexNumbers[v < vertexCount ? v : 0] + 1ll + vertexBase, tcNumber(t) + 1ll + tcBase,
                           polygonTCs && t < tcCount);
            } else {
                // The previous triangle polygon may still be open, even with skipped faces in
                // between.
                if (open)
                    out.EndFace();
                polygonTCs = tcsWritten && FaceHasTCs(face, tcCount);
                out.BeginFace();
                for (unsigned c = 0; c < face.kCorners; ++c) {
                    const unsigned v = CornerVertex(face, c);
                    const uint32_t t = uint32_t(face.m_iTCI[c]);
                    out.Corner(vertexNumbers[v < vertexCount ? v : 0] + 1ll + vertexBase,
                               tcNumber(t) + 1ll + tcBase, polygonTCs);
                }
                // A triangle's line stays open because the next face may extend it; a quad is
                // closed at once.
                open = face.kCorners == 3;
                if (!open)
                    out.EndFace();
            }
            if (!whole)
                face.m_iStamp = 0;
            item();
        }
        // The last triangle polygon has no successor to end its line.
        if (open)
            out.EndFace();
    });

    // Advanced only after the faces have used the old bases. If this call wrote 8 vertices from
    // base 0, the next level's first vertex is number 9.
    vertexBase += writtenVertices;
    tcBase += writtenTCs;
    // Flushed here rather than left to the destructor, which can't report a failure to the caller.
    const bool ok = out.Flush();
    meter.End();
    return ok;
}
