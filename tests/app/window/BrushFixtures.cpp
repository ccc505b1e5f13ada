/*
 * Prepares meshes and brush settings for tests and measures what a mesh has become. The two
 * writers produce text files with "v" and "f" lines, and a file from the first can be passed to
 * the second to get the same shape at another size. The measuring functions work on a mesh in
 * memory, one of them against vertex positions the caller saved earlier. The last function changes
 * brush state that is shared by the whole program.
 */
#include "BrushFixtures.h"

#include "mesh/core/Mesh.h"
#include "scene/Brush.h"
#include "scene/ToolFit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace apptest {

using General::Vector;

// Vertices are written as north pole, inner rings from north to south, then south pole, and the
// faces rely on that order. With 4 rings and 8 segments this makes 2 + 3 * 8 = 26 vertices and 48
// triangles. At least two rings are needed.
void WriteTriangleBall(const QString &file, float side, int rings, int segments, float roughness)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const double r = 0.5 * double(side), pi = 3.14159265358979323846;
    // A fixed sequence, so that every scale and every run gets the same bumps.
    unsigned state = 12345u;
    // The upper 24 bits of the state become a number from -1 up to 1, so a roughness of 0.1 gives
    // factors between 0.9 and 1.1. The unsigned product wraps, which is well defined.
    const auto bump = [&] {
        state = state * 1664525u + 1013904223u;
        return 1.0 + double(roughness) * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0);
    };
    // The poles stay on the sphere: its largest side stays `side`.
    out.write(QStringLiteral("v 0 %1 0\n").arg(r, 0, 'g', 9).toLatin1());
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The cap at 1 lets bumps go inward only, so no vertex leaves the sphere.
            const double theta = pi * i / rings, phi = 2.0 * pi * j / segments, k = r * std::min(1.0, bump());
            out.write(QStringLiteral("v %1 %2 %3\n")
                          .arg(k * std::sin(theta) * std::cos(phi), 0, 'g', 9)
                          .arg(k * std::cos(theta), 0, 'g', 9)
                          .arg(k * std::sin(theta) * std::sin(phi), 0, 'g', 9)
                          .toLatin1());
        }
    out.write(QStringLiteral("v 0 %1 0\n").arg(-r, 0, 'g', 9).toLatin1());
    // Numbers in the file start at 1, so the north pole is 1 and the first ring begins at 2. With
    // 4 rings and 8 segments the south pole is 26.
    const int south = 2 + (rings - 1) * segments;
    // The remainder joins the last segment to the first: with 8 segments, at(1, 8) is at(1, 0).
    const auto at = [&](int ring, int j) { return 2 + (ring - 1) * segments + (j % segments); };
    const auto face = [&](int a, int b, int c) {
        out.write(QStringLiteral("f %1 %2 %3\n").arg(a).arg(b).arg(c).toLatin1());
    };
    // Each segment has a triangle at either pole and two for every band between neighbouring
    // rings. The corner order differs between the poles so that all normals point outward.
    for (int j = 0; j < segments; ++j) {
        face(1, at(1, j + 1), at(1, j));
        for (int i = 1; i + 1 < rings; ++i) {
            face(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            face(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
        face(south, at(rings - 1, j), at(rings - 1, j + 1));
    }
}

// Works in two passes, first the bounding box, then the output. Points are scaled about the origin
// and not centred. Line order is kept, so the face numbers stay valid.
void WriteScaled(const QString &from, const QString &to, float side)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = in.readAll().split('\n');
    Vector low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    // The space in "v " matters: it leaves lines such as "vn" or "vt" out of the box and unscaled.
    for (const QByteArray &line : lines)
        if (line.startsWith("v ")) {
            const QList<QByteArray> p = line.simplified().split(' ');
            ASSERT_GE(p.size(), 4);
            const Vector v(p[1].toFloat(), p[2].toFloat(), p[3].toFloat());
            low = Vector(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
            high = Vector(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
        }
    // A shape whose largest side is 2, asked for at 50, is multiplied by 25 on all axes and keeps
    // its proportions.
    const float scale = side / std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    for (const QByteArray &line : lines) {
        if (!line.startsWith("v ")) {
            out.write(line + '\n');
            continue;
        }
        const QList<QByteArray> p = line.simplified().split(' ');
        out.write(QStringLiteral("v %1 %2 %3\n")
                      .arg(double(p[1].toFloat() * scale), 0, 'g', 9)
                      .arg(double(p[2].toFloat() * scale), 0, 'g', 9)
                      .arg(double(p[3].toFloat() * scale), 0, 'g', 9)
                      .toLatin1());
    }
}

float LargestSide(const Mesh &mesh)
{
    // The box starts from vertex 0, so the mesh must have at least one vertex.
    Vector low = mesh.m_pVertices[0].m_vPosition, high = low;
    for (unsigned v = 1; v < mesh.m_iVertexCount; ++v) {
        const Vector &p = mesh.m_pVertices[v].m_vPosition;
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

// The saved positions are looked up by vertex number, so there must be one for every vertex, in
// the mesh's order.
int FoldedFaces(const Mesh &mesh, const std::vector<Vector> &before)
{
    const unsigned n = mesh.Corners();
    const auto normal = [&](unsigned face, auto at) {
        const Vector p0 = at(mesh.FaceVertexIndex(face, 0)), p1 = at(mesh.FaceVertexIndex(face, 1)),
                     p2 = at(mesh.FaceVertexIndex(face, 2));
        if (n == 3)
            return (p1 - p0).Cross(p2 - p0);
        // For a face of four corners the cross product of the diagonals is used, which takes all
        // corners into account even when they are not in one plane.
        return (p2 - p0).Cross(at(mesh.FaceVertexIndex(face, 3)) - p1);
    };
    int folded = 0;
    for (unsigned f = 0; f < mesh.m_iFaceCount; ++f) {
        const Vector was = normal(f, [&](unsigned v) { return before[v]; });
        const Vector now = normal(f, [&](unsigned v) { return mesh.m_pVertices[v].m_vPosition; });
        // A negative product means the normal turned by more than 90 degrees. A face that shrank
        // to nothing gives 0 and is not counted.
        folded += was.Dot(now) < 0.0f;
    }
    return folded;
}

void ToolsAsTheTableMakesThem()
{
    constexpr float kTableSize = 25.0f, kTableMaximum = 100.0f;
    for (const std::unique_ptr<Brush> &tool : Brush::Tools()) {
        tool->m_fSizeMaximum = tool->m_fStrengthMaximum = kTableMaximum;
        tool->m_bSharedSize = true;
        // Strength follows from size: 0.5 per size would give 12.5 at size 25. A tool without a
        // positive default keeps the pairs it has.
        if (const float perSize = DefaultStrengthPerSize(tool->m_sName); perSize > 0.0f)
            for (Brush::Pair &pair : tool->m_aPairs)
                pair = Brush::Pair{kTableSize, perSize * kTableSize};
    }
    std::fill(std::begin(Brush::s_fSharedSize), std::end(Brush::s_fSharedSize), kTableSize);
    ToolFit::Forget();
}

}  // namespace apptest
