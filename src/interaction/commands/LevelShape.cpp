/*
 * Boils objects and their levels down to flat lists of numbers, so a command can tell afterwards
 * what it changed. The caller takes a shape before acting; later calls build a fresh one and
 * compare. Only addresses, counts and flags go in, so an edit that keeps them equal passes as no
 * change.
 */
#include "interaction/commands/LevelShape.h"

#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

namespace Commands {

namespace {
// Appends three numbers for the object and five per level, so two levels add 13.
void AddShape(LevelShape &shape, const Object &object)
{
    shape.insert(shape.end(), {uint64_t(uintptr_t(&object)), uint64_t(uintptr_t(object.m_pActiveLevel)),
                               uint64_t(object.m_bLevelsOnDisk)});
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        shape.insert(shape.end(), {uint64_t(uintptr_t(level)), level->m_iFaceCount, level->m_iVertexCount,
                                   level->m_iHiddenFaces, uint64_t(level->m_bFull)});
}
}  // namespace

LevelShape ShapeOfLevels(const Scene &scene)
{
    LevelShape shape;
    for (const Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        AddShape(shape, *object);
    return shape;
}

ObjectShapes ShapesOfObjects(const Scene &scene)
{
    ObjectShapes shapes;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        AddShape(shapes.emplace_back(object, LevelShape()).second, *object);
    return shapes;
}

std::vector<Object *> ChangedObjects(const Scene &scene, const ObjectShapes &before)
{
    std::vector<Object *> changed;
    // A saved pointer is only compared until the scene's list proves the object still there; one
    // that left is skipped unread.
    for (const auto &[object, shape] : before)
        for (const Object *now = scene.m_pObjects; now; now = now->m_pNextObject)
            if (now == object) {
                LevelShape after;
                AddShape(after, *object);
                if (after != shape)
                    changed.push_back(object);
            }
    return changed;
}

void ClearHistoryIfChanged(const Scene &scene, const LevelShape &before)
{
    // Objects added, dropped or reordered also differ here.
    if (ShapeOfLevels(scene) != before)
        Interface::ClearHistory();
}

}  // namespace Commands
