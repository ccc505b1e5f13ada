#pragma once
// What the history's records number by place: each object's levels, their faces and vertices,
// which level is active and where the levels live. A level command that leaves it as it was
// changed nothing the records name, and keeps the history.

#include <cstdint>
#include <vector>

class Scene;

namespace Commands {

using LevelShape = std::vector<uint64_t>;

LevelShape ShapeOfLevels(const Scene &scene);

// Empties the undo and redo histories when the levels or faces changed since `before`.
void ClearHistoryIfChanged(const Scene &scene, const LevelShape &before);

}  // namespace Commands
