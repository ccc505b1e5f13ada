#pragma once
// Meshes and measures the brush tests share: balls and shipped meshes written at any scale,
// a mesh's largest side, the faces a stroke folded over, and the tools as fresh settings
// make them.

#include "foundation/math/Vector.h"

#include <QString>

#include <vector>

class Mesh;

namespace apptest {

// A ball of triangles, `rings` from pole to pole and `segments` around, whose largest side
// is `side`, in an OBJ file (a scan's kind of mesh: triangles only). With `roughness`, each
// vertex lies off the sphere by up to that share of the radius, the same for every scale
// (a scan's noise, seeded).
void WriteTriangleBall(const QString &file, float side, int rings = 24, int segments = 48, float roughness = 0.0f);
// The shipped mesh `from` written to `to` scaled so that its largest side is `side`.
void WriteScaled(const QString &from, const QString &to, float side);
float LargestSide(const Mesh &mesh);
// The faces turned over against `before`: their normal, from the corner positions, now
// points more than a right angle away.
int FoldedFaces(const Mesh &mesh, const std::vector<General::Vector> &before);
// Every tool as the default table makes it, as at a start with fresh settings.
void ToolsAsTheTableMakesThem();

}  // namespace apptest
