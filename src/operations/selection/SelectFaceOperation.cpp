/*
 * Turns the selection bit of faces over, either at once under a stroke or flood, or later from a
 * list of wanted states. Strokes go through IsFaceAffected, ProcessFace and ChangeFace, which
 * record each former state as they change the face; commands call AddTarget and AddFace, which
 * only record, and need Execute to apply the list. Both use the target mesh's m_aSelectedFaces, so
 * a target has to be made, which empties that store, before anything is recorded for it. The
 * mesh's selected count and the owning object's selection are updated along the way.
 */
#include "operations/selection/SelectFaceOperation.h"

#include "foundation/Diagnostics.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/MeshHost.h"
#include "scene/Scene.h"

#include <utility>

namespace Operations {

namespace {

// The triangles of the polygon that the triangle belongs to: a run whose first member
// does not continue the one before it.
template <class Fn>
void ForPolygon(const Mesh &mesh, unsigned triangle, Fn &&fn)
{
    // Bit 31 of the third index marks a triangle that continues the previous one. With bits 0, 1,
    // 1, 0, starting at triangle 2 steps back to 0 and then visits 0, 1 and 2. Triangle 0 starts a
    // run whatever its bit.
    const auto continues = [&](unsigned t) { return (mesh.m_pTriangles[t].m_iIndices[2] & MeshFlags::kBit31) != 0; };
    unsigned first = triangle;
    while (first > 0 && continues(first))
        --first;
    fn(first);
    for (unsigned t = first + 1; t < mesh.m_iFaceCount && continues(t); ++t)
        fn(t);
}

}  // namespace

SelectFaceOperation::SelectFaceOperation(Brush *tool, StrokeSegment *segment, int mode)
    : FaceBrushOperation(tool, segment, mode)
{
    m_bObjectLockCheck = false;
}

void SelectFaceOperation::AddTarget(Mesh *mesh)
{
    AppendTarget(mesh, nullptr);
    m_aIntegers.resize(m_aTargets.size() - 1, 0);
    // Only keeps the list as long as the targets: Execute adjusts the selected count face by face
    // and does not read this entry.
    m_aIntegers.push_back(0);
    mesh->m_aSelectedFaces.Clear();
    ClearMarks(*mesh);
}

// Does nothing without a target, and an index past the end means the last one. A face must be
// listed once per target: an unselected face listed twice as selected leaves records 0 and 1 after
// Execute, and the undo then clears the face with the first and selects it again with the second.
void SelectFaceOperation::AddFace(unsigned face, bool selected, int target)
{
    if (m_aTargets.empty())
        return;
    if (target < 0 || size_t(target) >= m_aTargets.size())
        target = int(m_aTargets.size()) - 1;
    m_aTargets[size_t(target)]->m_pMesh->m_aSelectedFaces.Add(SelectedFaceInfo{face, uint32_t(selected)});
}

int SelectFaceOperation::GetTargetIndex(Mesh *mesh)
{
    const int index = FindTarget(mesh);
    if (index >= 0)
        return index;
    // Reached only for a mesh that is no target yet, because AddTarget would empty the records of
    // one that is.
    AddTarget(mesh);
    return int(m_aTargets.size()) - 1;
}

void SelectFaceOperation::GrowSelection(Mesh *mesh)
{
    // The neighbour word divided by the corner count gives the face: with 3 corners, word 17 means
    // face 5. Faces found here are recorded but not yet selected, so they don't count as selected
    // neighbours and the selection grows by one ring.
    AddFacesWithEdge(mesh, [mesh](int32_t word) {
        const unsigned neighbour = unsigned(word) / mesh->Corners();
        return word >= 0 && neighbour < mesh->m_iFaceCount && mesh->IsFaceSelected(neighbour);
    });
}

void SelectFaceOperation::SelectBorderEdge(Mesh *mesh)
{
    AddFacesWithEdge(mesh, [](int32_t word) { return word < 0; });
}

void SelectFaceOperation::AddFacesWithEdge(Mesh *mesh, const std::function<bool(int32_t)> &edge)
{
    AddTarget(mesh);
    const unsigned n = mesh->Corners();
    mesh->WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < mesh->m_iFaceCount; ++f) {
            if (mesh->IsFaceSelected(f) || !mesh->IsFaceVisible(f))
                continue;
            for (unsigned s = 0; s < n; ++s) {
                if (edge(faces[f].m_iAdjacent[s])) {
                    AddFace(f, true);
                    // One matching edge is enough; going on could list the face twice.
                    break;
                }
            }
        }
    });
}

void SelectFaceOperation::FollowObject(Mesh *mesh)
{
    if (Object *object = OwnerOf(mesh))
        MeshHost::Get().SelectObject(object, mesh->IsAllSelected());
}

bool SelectFaceOperation::AddPoint(PickInfo *pick, float size, float strength, const General::Vector &offset)
{
    // Face selection ignores the mirrored side of a stroke.
    if (pick && pick->m_iTag == -1)
        return false;
    if (!pick) {
        // A stroke that began off every mesh may reach one yet (a drag from beside it).
        m_bMissed = m_bMissed || !m_iTestedCorners;
        // Accepted only once a face has been tested, so a sample off the mesh does not fail a
        // stroke that has already reached one.
        return m_iTestedCorners != 0;
    }
    if (!TV_CHECK(pick->m_pMesh))
        return false;
    // Making the target clears the store and the marks, so it has to come before a face is
    // changed. Later points on the same mesh find the target and keep both.
    GetTargetIndex(pick->m_pMesh);
    if (!FaceOperation::AddPoint(pick, size, strength, offset))
        return false;
    DirtyBoxToWorld(pick->m_pMesh);
    FollowObject(pick->m_pMesh);
    return true;
}

bool SelectFaceOperation::Flood(Mesh *mesh, bool fromCamera)
{
    if (!BrushOperation::Flood(mesh, fromCamera))
        return false;
    // The base made the mesh the only target; its store and marks are this operation's now.
    m_aIntegers.assign(1, int32_t(mesh->m_iSelectedFaces));
    mesh->m_aSelectedFaces.Clear();
    ClearMarks(*mesh);
    m_cDirty.Reset();
    mesh->CollectFaces(0, *this, false);
    return true;
}

bool SelectFaceOperation::IsFaceAffected(Mesh &mesh, unsigned face)
{
    // Set even when the face turns out unaffected: a value other than 0 tells AddPoint and Execute
    // that the stroke has reached a mesh.
    m_iTestedCorners = mesh.Corners();
    if (m_bFlood)
        return mesh.IsFaceVisible(face);
    return FalloffAtFace(mesh, face) > 0.0f;
}

bool SelectFaceOperation::WantedState(bool old, bool marked) const
{
    switch (m_iMode) {
    case 0:
        return true;
    case 2:
        return false;
    default:
        return marked ? old : !old;  // a toggle stroke flips a face once
    }
}

bool SelectFaceOperation::ChangeFace(Mesh &mesh, unsigned face, bool wanted)
{
    const bool old = mesh.IsFaceSelected(face);
    if (!mesh.IsFaceVisible(face) || old == wanted)
        return false;
    mesh.m_aSelectedFaces.Add(SelectedFaceInfo{face, uint32_t(old)});
    // Flipping the bit gives the wanted state only because equal states have returned above.
    mesh.WithFaces([&](auto &faces) { faces[face].m_iIndices[1] ^= MeshFlags::kBit31; });
    SetMark(mesh, face);
    if (wanted)
        ++mesh.m_iSelectedFaces;
    else if (mesh.m_iSelectedFaces)
        --mesh.m_iSelectedFaces;
    return true;
}

void SelectFaceOperation::ProcessFace(Mesh &mesh, unsigned face)
{
    const bool wanted = WantedState(mesh.IsFaceSelected(face), IsMarked(mesh, face));
    if (!mesh.IsFaceVisible(face) || wanted == mesh.IsFaceSelected(face))
        return;
    if (mesh.m_eType == Mesh::typeQuadric) {
        ChangeFace(mesh, face, wanted);
    } else {
        // The state is decided once, from the touched triangle, and given to the polygon's visible
        // triangles. In a toggle stroke over an unselected pair, the first triangle selects and
        // marks both, so reaching the second changes nothing.
        ForPolygon(mesh, face, [&](unsigned t) { ChangeFace(mesh, t, wanted); });
    }
    mesh.m_bRecreateBuffers = true;
    if (mesh.m_iSelectedFaces == mesh.m_iFaceCount) {
        m_cDirty.Extend(mesh.GetAABB());
    } else if (mesh.m_eType == Mesh::typeQuadric) {
        mesh.AddFaceToAABB(m_cDirty, face, false);
    } else {
        ForPolygon(mesh, face, [&](unsigned t) { mesh.AddFaceToAABB(m_cDirty, t, false); });
    }
}

void SelectFaceOperation::Serialize(Stream &stream) { SerializeTargets(stream, &Mesh::m_aSelectedFaces); }

// False when there is no current scene or the mesh has no id in it; Execute then leaves
// m_bToldUnsaved false, which SetsNoMark returns.
bool SelectFaceOperation::TellUnsaved(Mesh &mesh, const std::vector<unsigned> &turned)
{
    Scene *scene = Scene::GetCurrent();
    const int id = scene ? scene->GetMeshId(&mesh) : -1;
    return id >= 0 && scene->Unsaved().FacesSelectedOrNot(id, turned);
}

bool SelectFaceOperation::Execute()
{
    // A stroke that met no mesh records nothing (a click of it clears the selection, a step
    // its tool makes).
    if (std::exchange(m_bMissed, false) && !m_iTestedCorners) {
        m_bToldUnsaved = true;
        return false;
    }
    // Right after a stroke the faces it turned over are its records, each once; a stroke
    // that turned none over (Ctrl over unselected faces) is no step.
    if (Operation::Execute()) {
        m_bToldUnsaved = true;
        bool turnedAny = false;
        for (const auto &target : m_aTargets) {
            std::vector<unsigned> turned;
            for (const SelectedFaceInfo &record : target->m_pMesh->m_aSelectedFaces)
                turned.push_back(record.m_iFaceIndex);
            turnedAny = turnedAny || !turned.empty();
            // The call stands first so that an earlier failure does not skip telling the scene
            // about the remaining meshes.
            m_bToldUnsaved = TellUnsaved(*target->m_pMesh, turned) && m_bToldUnsaved;
        }
        return turnedAny;
    }
    m_bToldUnsaved = true;
    for (const auto &target : m_aTargets) {
        Mesh &mesh = *target->m_pMesh;
        General::Store<SelectedFaceInfo> &records = mesh.m_aSelectedFaces;
        std::vector<unsigned> turned;
        for (SelectedFaceInfo &record : records) {
            if (!TV_CHECK(record.m_iFaceIndex < mesh.m_iFaceCount))
                continue;
            const bool old = mesh.IsFaceSelected(record.m_iFaceIndex);
            const bool wanted = record.m_iValue != 0;
            // Stored before the equality test, so a record that changes nothing still holds the
            // true former state. A record of 1 on an unselected face selects it and becomes 0; the
            // next Execute deselects it and puts 1 back.
            record.m_iValue = uint32_t(old);
            if (old == wanted)
                continue;
            turned.push_back(record.m_iFaceIndex);
            mesh.WithFaces([&](auto &faces) { faces[record.m_iFaceIndex].m_iIndices[1] ^= MeshFlags::kBit31; });
            // The count is of the faces shown selected: a hidden face's bit (which the hide
            // sets on faces a finer level covers) turns over uncounted.
            if (!mesh.IsFaceVisible(record.m_iFaceIndex))
                continue;
            if (wanted)
                ++mesh.m_iSelectedFaces;
            else if (mesh.m_iSelectedFaces)
                --mesh.m_iSelectedFaces;
        }
        m_bToldUnsaved = TellUnsaved(mesh, turned) && m_bToldUnsaved;
        if (records.HasItems())
            mesh.m_bRecreateBuffers = true;
        if (Object *object = OwnerOf(&mesh); object && mesh.m_iSelectedFaces)
            MeshHost::Get().SelectObject(object, true);
        FollowObject(&mesh);
    }
    MeshHost::Get().Redraw();
    return true;
}

}  // namespace Operations
