/*
 * Gathers face records per level and moves them to and from a stream. Add files each record under
 * the packed mesh id its level has at that moment, and NamedObjects resolves those ids later
 * through the scene then current. One body in Serialize both reads and writes, so its order of
 * fields is the stored layout.
 */
#include "operations/objects/FaceChangeOperation.h"

#include "foundation/Stream.h"
#include "mesh/levels/SubdivLevel.h"
#include "scene/Scene.h"

namespace Operations {

void FaceChangeOperation::Add(SubdivLevel &level, unsigned face, bool wanted, bool ordered)
{
    Scene *scene = Scene::GetCurrent();
    const int id = scene ? scene->GetMeshId(&level) : -1;
    // Only the last group is compared, so one level's calls must come in a row: levels A, B, A
    // give three groups.
    if (m_aMeshes.empty() || m_aMeshes.back().mesh != id)
        m_aMeshes.push_back({id, {}});
    m_aMeshes.back().faces.push_back({face, uint8_t(wanted), uint8_t(ordered)});
}

bool FaceChangeOperation::NamedObjects(std::vector<Object *> &objects) const
{
    Scene *scene = Scene::GetCurrent();
    // An id that finds no level adds nothing, and an object with two recorded levels is listed
    // twice.
    for (const MeshChanges &mesh : m_aMeshes)
        if (SubdivLevel *level = scene ? scene->GetMeshById(mesh.mesh) : nullptr; level && level->m_pObject)
            objects.push_back(level->m_pObject);
    return true;
}

void FaceChangeOperation::Serialize(Stream &stream)
{
    unsigned count = unsigned(m_aMeshes.size());
    // Each mesh takes at least its id and its record count.
    if (!SerializeCount(stream, count, 8)) {
        m_aMeshes.clear();
        return;
    }
    if (!stream.IsStoring())
        m_aMeshes.assign(count, MeshChanges{});
    for (MeshChanges &mesh : m_aMeshes)
        stream.Serialize(mesh.mesh);
    for (MeshChanges &mesh : m_aMeshes) {
        unsigned records = unsigned(mesh.faces.size());
        if (!SerializeCount(stream, records, 12)) {
            m_aMeshes.clear();
            return;
        }
        if (!stream.IsStoring())
            mesh.faces.assign(records, FaceChange{});
        for (FaceChange &change : mesh.faces) {
            uint8_t padding = 0;
            stream.Serialize(change.face);
            stream.Transfer(&change.wanted, 1);
            stream.Transfer(&change.ordered, 1);
            stream.Transfer(&change.selection, 1);
            stream.Transfer(&padding, 1);
            stream.Serialize(change.word);
        }
    }
    // A read that failed midway leaves half-filled groups, which are dropped.
    if (!stream.IsStoring() && stream.HasError())
        m_aMeshes.clear();
}

}  // namespace Operations
