#pragma once
// What the last fit of the tools to a scene's meshes set on each tool (Scene::FitToolsTo), so
// that the next fit tells a value the program chose from one the person set since.

class Brush;

namespace ToolFit {

// Where the size and strength steps stop shrinking toward zero: a value at most this fraction
// of its slider's end steps up to twice it. The ends scale with the mesh the tools were fitted
// to, so the floor does too (0.01 on the end of 100 a mesh 2 units across gives).
inline constexpr float kStepFloorOfEnd = 1e-4f;

// Notes the size and strength the fit gave `tool`.
void Note(const Brush &tool);
// Whether the person set `tool`'s size (or strength) since the last fit noted it; a tool the
// fit never reached holds the program's values.
bool PersonSetSize(const Brush &tool);
bool PersonSetStrength(const Brush &tool);
// Forgets every fit, as fresh settings do.
void Forget();

}  // namespace ToolFit
