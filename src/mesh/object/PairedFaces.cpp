#include "mesh/object/PairedFaces.h"
#include "mesh/core/Mesh.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>
#include <climits>
#include <span>
#include <type_traits>

namespace {

// A mesh's faces as polygons, each turned to start at its smallest corner: a polygon read
// from any corner on, in the same turn, gives one key.
class Polygons {
public:
    // `vertexOf` reads a corner as the vertex it stands for (UINT_MAX for none); with
    // `workedOnly`, a level's faces outside its worked region are left out; with `split`, each
    // triangle of a fan is a polygon of its own.
    template <class VertexOf>
    Polygons(const Mesh &mesh, bool workedOnly, bool split, VertexOf &&vertexOf)
    {
        General::Store<unsigned int> polygonOf("paired faces polygons");
        unsigned polygons = 0;
        if (!mesh.NumberPolygons(polygonOf, polygons))
            return;
        m_bRead = true;
        mesh.WithFaces([&](const auto &records) {
            const unsigned count = polygonOf.GetItemCount();
            // A mesh none of whose faces is marked worked (one read and not yet prepared) works them all.
            bool marked = false;
            for (unsigned f = 0; f < count && workedOnly && !marked; ++f)
                marked = LevelBits::IsActive(records[f]);
            bool taken = false;
            for (unsigned f = 0; f < count; ++f) {
                // The first face of a polygon holds every corner it names; each further
                // triangle of a fan adds its last.
                const bool first = split || f == 0 || polygonOf[f - 1] != polygonOf[f];
                if (first) {
                    Close();
                    taken = !marked || LevelBits::IsActive(records[f]);
                }
                if (taken)
                    for (unsigned c = first ? 0 : records[f].kCorners - 1; c < records[f].kCorners; ++c)
                        m_aCorners.push_back(vertexOf(LevelBits::CornerVertex(records[f], c)));
            }
            Close();
        });
    }
    // False without the memory to read the polygons.
    bool Read() const { return m_bRead; }
    size_t Count() const { return m_aStart.size() - 1; }
    std::span<const unsigned> operator[](size_t i) const
    {
        return {m_aCorners.data() + m_aStart[i], m_aCorners.data() + m_aStart[i + 1]};
    }

private:
    // Ends the polygon whose corners were added last, if any.
    void Close()
    {
        if (m_aCorners.size() == m_aStart.back())
            return;
        const auto begin = m_aCorners.begin() + std::ptrdiff_t(m_aStart.back());
        std::rotate(begin, std::min_element(begin, m_aCorners.end()), m_aCorners.end());
        m_aStart.push_back(m_aCorners.size());
    }

    std::vector<unsigned> m_aCorners;
    std::vector<size_t> m_aStart{0};
    bool m_bRead = false;
};

bool Before(std::span<const unsigned> a, std::span<const unsigned> b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The file's polygons against the level's, each to be met as often as the level holds it.
FaceDifference Compare(const Polygons &faces, const Polygons &read)
{
    FaceDifference result;
    if (!faces.Read() || !read.Read()) {
        result.measured = false;
        return result;
    }
    result.levelFaces = unsigned(faces.Count());
    result.fileFaces = unsigned(read.Count());
    // The level's polygons in key order; equal ones side by side, each to be met once.
    std::vector<unsigned> order(faces.Count());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return Before(faces[a], faces[b]); });
    std::vector<unsigned> met(order.size(), 0);  // at the first of each run of equal keys
    for (unsigned f = 0; f < read.Count(); ++f) {
        const std::span<const unsigned> key = read[f];
        const auto [lo, hi] = std::equal_range(order.begin(), order.end(), key, [&](const auto &a, const auto &b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, unsigned>)
                return Before(faces[a], b);
            else
                return Before(a, faces[b]);
        });
        if (lo == hi || met[size_t(lo - order.begin())] == unsigned(hi - lo)) {
            result.differs = true;
            result.fileFace = int(f);
            break;
        }
        ++met[size_t(lo - order.begin())];
    }
    result.differs = result.differs || result.fileFaces != result.levelFaces;
    return result;
}

// `difference` with the corners of the file's face it names, as the file numbers them.
FaceDifference Named(FaceDifference difference, const Mesh &file)
{
    if (difference.fileFace < 0)
        return difference;
    const Polygons polygons(file, false, false, [](unsigned vertex) { return vertex; });
    if (polygons.Read() && size_t(difference.fileFace) < polygons.Count()) {
        const std::span<const unsigned> corners = polygons[size_t(difference.fileFace)];
        difference.fileCorners.assign(corners.begin(), corners.end());
    }
    return difference;
}

}  // namespace

FaceDifference CompareFaces(const Mesh &level, const Mesh &file, const std::vector<int> &levelVertexOf)
{
    auto own = [](unsigned vertex) { return vertex; };
    auto paired = [&](unsigned vertex) {
        return vertex < levelVertexOf.size() && levelVertexOf[vertex] >= 0 ? unsigned(levelVertexOf[vertex]) : UINT_MAX;
    };
    const FaceDifference whole = Compare(Polygons(level, true, false, own), Polygons(file, false, false, paired));
    if (!whole.measured || !whole.differs)
        return whole;
    if (level.m_eType != Mesh::typeTriangular && file.m_eType != Mesh::typeTriangular)
        return Named(whole, file);
    // A level of mixed polygons keeps each as a fan of triangles, and its files hold each
    // polygon either as one face or as the triangles of that fan.
    const FaceDifference fans = Compare(Polygons(level, true, true, own), Polygons(file, false, true, paired));
    if (fans.measured && !fans.differs)
        return fans;
    // A file of triangles alone is told in triangles, as its lines are.
    const bool fileOfTriangles = fans.measured && whole.levelFaces < fans.levelFaces && whole.fileFaces == fans.fileFaces;
    return Named(fileOfTriangles ? fans : whole, file);
}
