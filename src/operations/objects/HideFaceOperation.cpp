#include "operations/objects/HideFaceOperation.h"

#include "mesh/core/MeshRecords.h"
#include "mesh/core/Octree.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <algorithm>

namespace Operations {

namespace {

using FaceChange = FaceChangeOperation::FaceChange;

// The selection to take: the one the records hold, else none while a face stays hidden (no
// edit reaches a face the user cannot see), else the one before. The records keep the one
// before for the next Execute, a record added for each selected face no record names; so an
// undo and a redo give it back exactly, the undo of a Show All too, which hides faces again.
template <class Visible>
std::vector<bool> SwapSelection(std::vector<FaceChange> &changes, const std::vector<bool> &before, bool anyHidden,
                                Visible visible)
{
    const bool held = std::any_of(changes.begin(), changes.end(),
                                  [](const FaceChange &c) { return c.selection & FaceChangeOperation::kHeld; });
    std::vector<bool> take(before.size());
    if (held) {
        for (const FaceChange &change : changes)
            if (change.face < take.size() && (change.selection & FaceChangeOperation::kSelected))
                take[change.face] = true;
    } else if (!anyHidden) {
        take = before;
    }
    constexpr uint8_t kHeldSelected = FaceChangeOperation::kHeld | FaceChangeOperation::kSelected;
    std::vector<bool> named(before.size());
    for (FaceChange &change : changes) {
        const bool selected = change.face < before.size() && before[change.face];
        change.selection = selected ? kHeldSelected : uint8_t(FaceChangeOperation::kHeld);
        if (change.face < named.size())
            named[change.face] = true;
    }
    for (unsigned f = 0; f < before.size(); ++f)
        if (before[f] && !named[f])
            changes.push_back({f, uint8_t(visible(f)), 0, kHeldSelected});
    return take;
}

// Swaps the records' visibility with the faces' and takes the newly hidden faces out of
// their octree cubes. The selected bit marks the faces to unlink, as the cubes expect, so
// the selection is kept aside meanwhile, then set as SwapSelection says. The faces shown
// again go back into the octree: picks and brushes find faces only there. Fills `turned`
// with the faces shown or hidden; true when the selection is as it was.
bool ApplyRecords(SubdivLevel &level, std::vector<FaceChange> &changes, std::vector<unsigned> &turned)
{
    std::vector<unsigned> shown;
    bool selectionKept = true;
    level.WithFaces([&](auto &records) {
        const unsigned count = std::min(level.m_iFaceCount, records.GetItemCount());
        std::vector<bool> selected(count);
        for (unsigned f = 0; f < count; ++f) {
            selected[f] = records[f].m_iIndices[1] & MeshFlags::kBit31;
            records[f].m_iIndices[1] &= ~MeshFlags::kBit31;
        }
        for (auto &change : changes) {
            if (change.face >= count)
                continue;
            uint32_t &visibleWord = records[change.face].m_iIndices[0];
            const bool visible = visibleWord & MeshFlags::kBit31;
            if (visible && !change.wanted) {
                visibleWord &= ~MeshFlags::kBit31;
                records[change.face].m_iIndices[1] |= MeshFlags::kBit31;
                turned.push_back(change.face);
            } else if (!visible && change.wanted) {
                visibleWord |= MeshFlags::kBit31;
                shown.push_back(change.face);
                turned.push_back(change.face);
            }
            change.wanted = uint8_t(visible);
        }
        for (const auto &change : changes) {
            if (change.face >= count || !level.m_pOctree ||
                records[change.face].m_iOctree >= OctreeLink::kUnlinked)
                continue;
            if (Octree::OctreeCube *cube = level.m_pOctree->GetCube(level.FaceCube(change.face)))
                cube->UnlinkMarkedFaces(0);
        }
        // Faces whose cube could not be found keep no mark. The faces a finer level covers
        // are hidden too, but not from the person: only those Show All would show count.
        bool anyHidden = false;
        for (unsigned f = 0; f < count && !anyHidden; ++f)
            anyHidden = !LevelBits::IsVisible(records[f]) && LevelBits::IsActive(records[f]) &&
                        LevelBits::IsMapped(records[f]);
        const std::vector<bool> take = SwapSelection(changes, selected, anyHidden, [&](unsigned f) {
            return (records[f].m_iIndices[0] & MeshFlags::kBit31) != 0;
        });
        uint32_t selectedCount = 0;
        for (unsigned f = 0; f < count; ++f) {
            records[f].m_iIndices[1] &= ~MeshFlags::kBit31;
            if (take[f]) {
                records[f].m_iIndices[1] |= MeshFlags::kBit31;
                ++selectedCount;
            }
        }
        level.m_iSelectedFaces = selectedCount;
        selectionKept = take == selected;
    });
    // A face taken out of its cube names no cube any more: it goes in again from the root.
    if (level.m_pOctree)
        for (unsigned face : shown)
            level.m_pOctree->UpdateFace(face);
    return selectionKept;
}

}  // namespace

bool HideFaceOperation::Execute()
{
    Scene *scene = Scene::GetCurrent();
    m_bToldUnsaved = scene != nullptr;
    for (MeshChanges &mesh : m_aMeshes) {
        SubdivLevel *level = scene ? scene->GetMeshById(mesh.mesh) : nullptr;
        if (!level)
            continue;
        level->m_bRecreateBuffers = true;
        std::vector<unsigned> turned;
        const bool selectionKept = ApplyRecords(*level, mesh.faces, turned);
        m_bToldUnsaved = scene->Unsaved().FacesShownOrHidden(mesh.mesh, turned) && selectionKept && m_bToldUnsaved;
        level->RebuildVisibleFaces();
        if (!level->m_iHiddenFaces) {
            level->m_aFaceIndexTable.Clear();
            if (Object *object = level->GetObject())
                object->m_bVisible = true;
        }
    }
    MeshHost::Get().Redraw();
    return true;
}

}  // namespace Operations
