/*
 * Takes a stroke sample through the tests that may refuse it, finds or makes the target of the
 * mesh it hit, and then advances the stroke segment. A flood leaves the segment alone and replaces
 * the targets with a single one. The face brushes let this base decide first and walk the mesh's
 * faces only after it accepts. Targets point at their meshes and lend them a stamp journal, so
 * they have to go before the meshes do.
 */
#include "operations/brushes/BrushOperation.h"

#include "foundation/Diagnostics.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/PickInfo.h"
#include "mesh/core/Placement.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/Object.h"
#include "operations/brushes/BrushServices.h"
#include "operations/brushes/StrokeSegment.h"
#include "scene/Brush.h"
#include "scene/camera/Camera.h"

#include <algorithm>

namespace Operations {

TargetInfo::TargetInfo(Mesh *mesh, LayerLevel *layerLevel)
    : m_pMesh(mesh), m_pLayerLevel(layerLevel), m_iStamp(mesh ? mesh->m_iStamp : 0)
{
}

TargetInfo::~TargetInfo()
{
    // The mesh may carry the journal of an earlier target, which must stay. This target's own has
    // to be detached, or the mesh would be left pointing at a destroyed record.
    if (m_pMesh && m_pMesh->m_pStampJournal == &m_cStamps)
        m_pMesh->m_pStampJournal = nullptr;
}

BrushOperation::BrushOperation(Brush *tool, StrokeSegment *segment, int mode)
    : m_pSegment(segment), m_pTool(tool), m_iMode(mode)
{
}

BrushOperation::~BrushOperation()
{
    for (const auto &target : m_aTargets) {
        if (!target->m_pMesh)
            continue;
        target->m_pMesh->ClearModifiedFaces();
        target->m_pMesh->ClearRestoreBuffer();
    }
}

void BrushOperation::SetStroke(Brush *tool, std::unique_ptr<StrokeSegment> segment)
{
    m_pTool = tool;
    m_pOwnedSegment = std::move(segment);
    m_pSegment = m_pOwnedSegment.get();
}

Object *BrushOperation::OwnerOf(Mesh *mesh)
{
    auto *level = dynamic_cast<SubdivLevel *>(mesh);
    return level ? level->m_pObject : nullptr;
}

bool BrushOperation::NamedObjects(std::vector<Object *> &objects) const
{
    for (const auto &target : m_aTargets)
        if (Object *object = OwnerOf(target->m_pMesh))
            objects.push_back(object);
    return true;
}

LayerLevel *BrushOperation::ActiveLayerLevel(Mesh *mesh)
{
    Object *object = OwnerOf(mesh);
    if (!object || !object->GetActiveLayer())
        return nullptr;
    // OwnerOf found an object, which proves that the mesh is a SubdivLevel and makes the unchecked
    // cast valid.
    return static_cast<SubdivLevel *>(mesh)->m_pActiveLayerData;
}

TargetInfo &BrushOperation::AppendTarget(Mesh *mesh, LayerLevel *layerLevel)
{
    // Each target is allocated on its own, so m_pTarget and the mesh's journal pointer stay valid
    // when the vector grows.
    m_aTargets.push_back(std::make_unique<TargetInfo>(mesh, layerLevel));
    TargetInfo &target = *m_aTargets.back();
    // The stamps the operation writes over are kept for its undo; a second target on the
    // same mesh notes into the first one's record.
    if (mesh && !mesh->m_pStampJournal)
        mesh->m_pStampJournal = &target.m_cStamps;
    return target;
}

void BrushOperation::CopyObjectMatrix(Mesh *mesh)
{
    Placement *placement = OwnerOf(mesh) ? mesh->GetPlacement() : nullptr;
    m_mObject = placement ? placement->GetFullMatrix() : General::Matrix();
}

void BrushOperation::ComputeLocalStrength(Mesh *mesh)
{
    const float strength = m_pTool ? m_pTool->GetStrength() : 0.0f;
    Placement *placement = OwnerOf(mesh) ? mesh->GetPlacement() : nullptr;
    const General::Vector v(strength, 0, 0);
    // Only a length along x is measured: under a uniform object scale of 2, a strength of 1
    // becomes 0.5.
    m_fLocalStrength = placement ? placement->GetInverseLocalMatrix().Transform(v, 0.0f).Length() : strength;
}

bool BrushOperation::AddPoint(PickInfo *pick, float size, float strength, const General::Vector &offset)
{
    m_bFlood = m_bCameraFlood = false;
    if (!pick || !pick->m_pMesh)
        return false;
    Mesh *mesh = pick->m_pMesh;
    Object *object = OwnerOf(mesh);
    if (m_bObjectLockCheck && LockRule::Holds(object))
        return false;
    // A side without a history slot would join the stroke to a sample it never had.
    if (pick->m_iTag < -1 || pick->m_iTag > 1)
        return false;
    if (m_pSegment) {
        const float previous = m_pSegment->m_cCurrent.m_fStrength;
        // With a fraction of 0.75, a sample that follows one of strength 0.8 is refused below 0.2.
        // A rise in strength passes freely.
        if (previous - strength > BrushServices::Get().GetPressureDropFraction() * previous) {
            Log("Pressure change too high! (%f %f)\n", double(previous), double(strength));
            return false;
        }
    }
    // The sample is accepted from here on; the refusals come earlier so that they leave the
    // targets and the segment as they were.
    m_pLayerLevel = ActiveLayerLevel(mesh);
    SetChanged();

    m_pTarget = nullptr;
    for (const auto &target : m_aTargets)
        if (target->m_pMesh == mesh)
            m_pTarget = target.get();
    if (!m_pTarget)
        m_pTarget = &AppendTarget(mesh, m_pLayerLevel);

    // Tags -1 and 0 count as one side here, so a target gets at most two of these records, each
    // with the face first hit.
    const int side = pick->m_iTag < 1 ? 0 : pick->m_iTag;
    bool known = false;
    for (const SegmentInfo &segment : m_pTarget->m_aSegments)
        known = known || segment.m_iSide == side;
    if (!known)
        m_pTarget->m_aSegments.Add(SegmentInfo{side, -1, pick->m_iFace});

    if (m_pTool && !m_pTool->m_bIncremental)
        mesh->m_bRecreateBuffers = true;

    if (m_pSegment) {
        const bool restart = m_pTool && (!m_pTool->m_bConnect || m_pTool->m_bRestart);
        m_pSegment->Update(pick->m_iTag, mesh, unsigned(pick->m_iFace), pick->m_vPosition + offset,
                           SampleDirection(pick, size), size, strength, restart);
        CopyObjectMatrix(mesh);
        StrokeSample &a = m_pSegment->m_cCurrent, &b = m_pSegment->m_cPrevious;
        // When the brush reaches past the previous sample, both ends take the new size and
        // strength: at size 5 and a distance of 2, the previous radius becomes 5.
        if (size > (a.m_vPosition - b.m_vPosition).Length()) {
            b.m_fRadius = size;
            b.m_fStrength = strength;
        }
    }
    return true;
}

bool BrushOperation::Flood(Mesh *mesh, bool fromCamera)
{
    m_bFlood = true;
    m_bCameraFlood = fromCamera;
    if (!mesh)
        return false;
    Object *object = OwnerOf(mesh);
    if (fromCamera) {
        Camera *camera = BrushServices::Get().GetActiveCamera();
        General::Vector eye = camera ? camera->GetPosition() : General::Vector(0, 0, 0);
        Placement *placement = object ? mesh->GetPlacement() : nullptr;
        m_vCamera = placement ? placement->GetInverseLocalMatrix().Transform(eye) : eye;
    }
    if (m_bObjectLockCheck && LockRule::Holds(object))
        return false;
    m_pLayerLevel = ActiveLayerLevel(mesh);
    SetChanged();
    // The old targets must go before the new one is made: their destructors release the mesh's
    // journal, which AppendTarget claims only when it is free.
    m_aTargets.clear();
    m_pTarget = &AppendTarget(mesh, m_pLayerLevel);
    return true;
}

FaceOperation::FaceOperation(Brush *tool, StrokeSegment *segment, int mode) : BrushOperation(tool, segment, mode)
{
    m_bLayerLockCheck = false;
}

bool FaceOperation::AddPoint(PickInfo *pick, float size, float strength, const General::Vector &offset)
{
    if (!BrushOperation::AddPoint(pick, size, strength, offset))
        return false;
    // Reset only after acceptance, so a refused sample keeps the last box. The walk then calls
    // back into this object as a FaceVisitor.
    m_cDirty.Reset();
    pick->m_pMesh->CollectFaces(unsigned(pick->m_iFace), *this, BrushServices::Get().GetFaceWalkSetting() == -1);
    return true;
}

bool FaceOperation::Flood(Mesh *mesh, bool fromCamera)
{
    if (!BrushOperation::Flood(mesh, fromCamera))
        return false;
    m_cDirty.Reset();
    mesh->CollectFaces(0, *this, false);
    return true;
}

float BrushOperation::FalloffSample(float weight) const
{
    const General::Store<float> *samples = m_pTool ? &m_pTool->m_falloff.GetSamples() : nullptr;
    if (!samples || !samples->HasItems())
        return weight;
    // Weight 1 reads the first sample and weight 0 the last, with the index rounded down: among 11
    // samples, weight 0.75 gives 0.25 * 10 = 2.5 and reads index 2.
    const float x = std::clamp(1.0f - weight, 0.0f, 1.0f);
    return (*samples)[unsigned(float(samples->GetItemCount() - 1) * x)];
}

}  // namespace Operations
