#include "operations/objects/CarryOperation.h"

#include "foundation/Stream.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <utility>

namespace Operations {

CarryOperation::CarryOperation(Object &object, CarriedLevels &&carried)
    : m_pObject(&object), m_cLevels(std::move(carried))
{
}

void CarryOperation::Serialize(Stream &stream)
{
    Scene *scene = Scene::GetCurrent();
    int id = -1;
    if (stream.IsStoring()) {
        id = scene && m_pObject ? scene->GetMeshId(m_pObject) : -1;
        stream.Serialize(id);
        m_cLevels.Write(stream);
        return;
    }
    stream.Serialize(id);
    SubdivLevel *level = scene && !stream.HasError() ? scene->GetMeshById(id) : nullptr;
    m_pObject = level ? level->m_pObject : nullptr;
    if (!m_pObject || !m_cLevels.Read(stream))
        stream.SetError();
}

bool CarryOperation::Execute()
{
    if (Operation::Execute())
        return true;
    if (!m_pObject)
        return false;
    // The kept values lie on every level, also under the faces a finer level covers: with the
    // levels on the drive those come back for the swap, and go back after it.
    const LevelsInMemory whole(m_pObject);
    if (!whole.Whole() || !m_cLevels.Swap(*m_pObject))
        return false;
    MeshHost::Get().Redraw();
    return true;
}

bool CarryOperation::NamedObjects(std::vector<Object *> &) const
{
    // Global numbers name the same vertices and faces whether or not the levels are whole.
    return true;
}

}  // namespace Operations
