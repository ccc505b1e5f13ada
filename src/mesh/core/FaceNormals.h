#pragma once
// The geometric normal of one face from its corner positions, as every road that shades or
// sculpts takes it (the whole mesh's normals, the update after a brush sample).

#include "foundation/math/Vector.h"

#include <algorithm>

namespace FaceNormals {

// A triangle is flat when its doubled area is below this share of its longest edge's
// square: its height over that edge is below a hundred-thousandth of the edge. Measured
// against the triangle's own size, so a scan in metres and the same scan in millimetres
// get the same normals.
inline constexpr float kFlatShare = 1e-5f;

// Whether the triangle whose cross product (p0 - p1) × (p0 - p2) is `cross` is flat.
inline bool IsFlat(const General::Vector &cross, const General::Vector &p0, const General::Vector &p1,
                   const General::Vector &p2)
{
    const General::Vector a = p0 - p1, b = p0 - p2, c = p1 - p2;
    const float longest = std::max({a.Dot(a), b.Dot(b), c.Dot(c)});
    // Written so that a triangle of three equal points (0 against 0) is flat too.
    return !(cross.Length() > kFlatShare * longest);
}

// (p0 - p1) × (p0 - p2), normalised; the zero vector for a flat triangle.
inline General::Vector Triangle(const General::Vector &p0, const General::Vector &p1, const General::Vector &p2)
{
    const General::Vector n = (p0 - p1).Cross(p0 - p2);
    if (IsFlat(n, p0, p1, p2))
        return General::Vector(0, 0, 0);
    return n * (1.0f / n.Length());
}

// (p0 - p2) × (p1 - p3), the cross product of the diagonals, normalised; a zero vector
// stays zero.
inline General::Vector Quad(const General::Vector &p0, const General::Vector &p1, const General::Vector &p2,
                            const General::Vector &p3)
{
    const General::Vector n = (p0 - p2).Cross(p1 - p3);
    const float length = n.Length();
    return length > 0.0f ? n * (1.0f / length) : General::Vector(0, 0, 0);
}

}  // namespace FaceNormals
