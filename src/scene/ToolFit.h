#pragma once
// What the last fit of the tools to a scene's meshes set on each tool (Scene::FitToolsTo), so
// that the next fit tells a value the program chose from one the person set since.

class Brush;

namespace ToolFit {

// Where the size and strength steps stop shrinking toward zero: a value at most this fraction
// of its slider's end steps up to twice it. The ends scale with the mesh the tools were fitted
// to, so the floor does too (0.0001 on the end of 100 a mesh 2 units across gives). The zoom
// comes in until the view is some 1/250 of the mesh's side high: the least size, 1/20,000 of
// the side, strokes well inside it there.
inline constexpr float kStepFloorOfEnd = 1e-6f;

// How far apart two scenes' largest sides may lie and still be of like size: a value the
// person chose for one suits the other only within this factor.
inline constexpr float kLikeSideFactor = 2.0f;

// Notes the size and strength the fit gave `tool` for meshes whose largest side is `side`.
void Note(const Brush &tool, float side);
// Whether the person set `tool`'s size (or strength) since the last fit noted it; a tool the
// fit never reached holds the program's values.
bool PersonSetSize(const Brush &tool);
bool PersonSetStrength(const Brush &tool);
// Whether meshes whose largest side is `side` are of like size to those the last fit of
// `tool` was made for: what the person set since is kept only for them.
bool LikeSide(const Brush &tool, float side);
// Forgets every fit, as fresh settings do.
void Forget();

}  // namespace ToolFit
