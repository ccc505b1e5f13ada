#pragma once
// What the history's records number by place: each object's levels, their faces and vertices,
// which level is active and where the levels live. A level command that leaves it as it was
// changed nothing the records name, and keeps the history.

#include <cstdint>
#include <utility>
#include <vector>

class Object;
class Scene;

namespace Commands {

using LevelShape = std::vector<uint64_t>;

LevelShape ShapeOfLevels(const Scene &scene);

// Each object's part of the shape, to tell which objects a command changed.
using ObjectShapes = std::vector<std::pair<Object *, LevelShape>>;
ObjectShapes ShapesOfObjects(const Scene &scene);
// The objects of `before` still in the scene whose part of the shape is no longer as it was.
std::vector<Object *> ChangedObjects(const Scene &scene, const ObjectShapes &before);

// Empties the undo and redo histories when the levels or faces changed since `before`.
void ClearHistoryIfChanged(const Scene &scene, const LevelShape &before);

}  // namespace Commands
