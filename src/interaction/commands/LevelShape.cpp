#include "interaction/commands/LevelShape.h"

#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

namespace Commands {

LevelShape ShapeOfLevels(const Scene &scene)
{
    LevelShape shape;
    for (const Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        shape.insert(shape.end(), {uint64_t(uintptr_t(object)), uint64_t(uintptr_t(object->m_pActiveLevel)),
                                   uint64_t(object->m_bLevelsOnDisk)});
        for (const SubdivLevel *level = object; level; level = level->m_pNext)
            shape.insert(shape.end(), {uint64_t(uintptr_t(level)), level->m_iFaceCount, level->m_iVertexCount,
                                       level->m_iHiddenFaces, uint64_t(level->m_bFull)});
    }
    return shape;
}

void ClearHistoryIfChanged(const Scene &scene, const LevelShape &before)
{
    if (ShapeOfLevels(scene) != before)
        Interface::ClearHistory();
}

}  // namespace Commands
