/*
 * Edits an object's transformation node from a drag in the view. The press refreshes the axes,
 * stores the node's values and, if no handle is held yet, picks one by screen distance. Each move
 * turns the pointer into a new centre, factor or angle, writes it to the node, shifts the node so
 * that its pivot sits on the wanted centre, and refreshes the axes again. The release compares the
 * node with the stored values to decide what to record. Pointer work is done in view units from -1
 * to 1, and world positions pass through the active camera.
 */
#include "interaction/tools/Manipulator.h"

#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "operations/TransformationOperation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/Transformation.h"
#include "scene/camera/Camera.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.1415f;
// In view units, which span 2 across the view: 0.04 is 20 pixels in a view 1000 pixels wide, and
// the 0.03 for rings is 15.
constexpr float kPickDistance = 0.04f;
constexpr float kRingPickDistance = 0.03f;

Camera *ActiveCamera()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pActiveCamera : nullptr;
}

General::Vector Screen(const General::Vector &world)
{
    const Camera *camera = ActiveCamera();
    return camera ? camera->WorldToScreen(world, false) : General::Vector(0, 0, 0);
}

General::Vector Unproject(float px, float py, float depth)
{
    const Camera *camera = ActiveCamera();
    return camera ? camera->ScreenToWorld(General::Vector(px, py, depth), false) : General::Vector(0, 0, 0);
}

// Null when the object's transformation is of another type; the press, the moves and UpdateAxes
// then return at once.
Transformation *NodeOf(Object &object) { return dynamic_cast<Transformation *>(object.GetTransformation()); }
}  // namespace

// The axis needs a length. The reference can never be parallel to it: either x is below 0.6, or it
// is at least 0.6 and y is then at most 0.8. Since v is n cross u, the vectors u, v and n form a
// right-handed frame.
void GetPerpendicularFrame(const General::Vector &axis, General::Vector &u, General::Vector &v)
{
    General::Vector n = axis.Normalized();
    // The reference is the scene axis least aligned with the normal.
    const General::Vector reference =
        std::fabs(n.x) < 0.6f ? General::Vector(1, 0, 0) : General::Vector(0, 1, 0);
    u = n.Cross(reference).Normalized();
    v = n.Cross(u).Normalized();
}

bool IntersectLinePlane(const General::Vector &a, const General::Vector &b, const General::Vector &n, float d,
                        General::Vector &hit)
{
    const float along = (b - a).Dot(n);
    // Written as a negated comparison so that a NaN is refused as well as a line parallel to the
    // plane.
    if (!(std::fabs(along) > 1e-12f))
        return false;
    // The whole line counts, not just the part between the points: from a = (0, 0, 2) and b = (0,
    // 0, 1) to the plane z = 0, along is -1 and u is 2, which gives the origin.
    const float u = (d - a.Dot(n)) / along;
    hit = a + (b - a) * u;
    return hit.IsFinite();
}

Manipulator::Manipulator(Object &object, int mode, float size, int presetHandle, std::unique_ptr<Manipulator> next)
    : m_pObject(&object), m_pNode(NodeOf(object)), m_iMode(mode), m_iHandle(presetHandle), m_iPreset(presetHandle),
      m_pNext(std::move(next))
{
    m_fNormaliser = ScaleNormaliser();
    m_fSize = size;
    m_fHandleLength = size / m_fNormaliser;
    UpdateAxes();
    // A gizmo with a preset handle skips PickHandle, so a free drag needs its depth from here.
    m_fDepth = Screen(m_vCentre).z;
    if (Interface *controller = Interface::Get())
        controller->m_bBrushCursor = false;
}

// When unique_ptr swaps in another gizmo it stores the new pointer before it deletes the old one,
// so the old gizmo finds a current manipulator and leaves the ring alone.
Manipulator::~Manipulator()
{
    Interface *controller = Interface::Get();
    // The next gizmo of a preset drag keeps the ring hidden while it lasts.
    if (controller && !m_pNext && controller->GetManipulator() == nullptr)
        controller->m_bBrushCursor = !(controller->m_pCurrentTool && controller->m_pCurrentTool->m_iType == 5);
}

float Manipulator::ScaleNormaliser() const
{
    if (!m_pNode)
        return 1.0f;
    const float third = 1.0f / std::sqrt(3.0f);
    const float length = m_pNode->m_mFull.Transform(General::Vector(third, third, third), 0.0f).Length();
    return length > 1e-12f && std::isfinite(length) ? length : 1.0f;
}

void Manipulator::UpdateAxes()
{
    if (!m_pNode)
        return;
    const General::Matrix &local = m_pNode->m_mFull;
    m_fNormaliser = ScaleNormaliser();
    if (const Camera *camera = ActiveCamera()) {
        // Measured from the node's origin, not its pivot. At distance 10 the handles should be 0.5
        // long in the world; with a node scale of 2 the stored length is 0.25, which the matrix
        // doubles again. A zero or non-finite distance keeps the former length.
        const float distance = (local.Transform(General::Vector(0, 0, 0), 1.0f) - camera->GetPosition()).Length();
        if (distance > 0.0f && std::isfinite(distance))
            m_fHandleLength = distance * 0.05f / m_fNormaliser;
    }
    const General::Vector pivot = m_pNode->m_aPivot.GetValue();
    m_vCentre = local.Transform(pivot, 1.0f);
    const float l = m_fHandleLength;
    // Moving works along the world's axes, so only the length is taken through the node's matrix.
    // Scaling and turning use the node's own axes, which follow its rotation and scale.
    if (m_iMode == kTranslate || m_iMode == kPivot) {
        const float world = local.Transform(General::Vector(l, 0, 0), 0.0f).Length();
        m_aEnd[0] = m_vCentre + General::Vector(world, 0, 0);
        m_aEnd[1] = m_vCentre + General::Vector(0, world, 0);
        m_aEnd[2] = m_vCentre + General::Vector(0, 0, world);
    } else {
        m_aEnd[0] = local.Transform(pivot + General::Vector(l, 0, 0), 1.0f);
        m_aEnd[1] = local.Transform(pivot + General::Vector(0, l, 0), 1.0f);
        m_aEnd[2] = local.Transform(pivot + General::Vector(0, 0, l), 1.0f);
    }
}

float Manipulator::RingScreenDistance(const General::Vector &axis, float radius, float px, float py) const
{
    General::Vector u, v;
    GetPerpendicularFrame(axis, u, v);
    float best = 2.0f;
    for (int k = 0; k <= 40; ++k) {
        // Steps of 9 degrees, so k = 10 is a quarter turn and k = 40 closes the ring. The distance
        // is to the nearest sample, by the larger of the x and y differences.
        const float a = float(k) * kPi / 20.0f;
        const General::Vector s = Screen(m_vCentre + (u * std::cos(a) + v * std::sin(a)) * radius);
        best = std::min(best, std::max(std::fabs(s.x - px), std::fabs(s.y - py)));
    }
    return best;
}

// Casts the pointer's ray onto the ring's plane and measures from the reference direction, between
// minus and plus half a turn. PickHandle must have set the axis, offset and reference first.
float Manipulator::GetRingAngle(float px, float py) const
{
    General::Vector hit;
    if (!IntersectLinePlane(Unproject(px, py, 0.0f), Unproject(px, py, 0.5f), m_vRingAxis, m_fRingOffset, hit))
        return m_fLastAngle;  // the ring is seen edge-on: the pointer gives no angle
    const General::Vector v = (hit - m_vCentre).Normalized();
    const General::Vector reference = m_vRingReference.Normalized();
    float angle = std::acos(std::clamp(v.Dot(reference), -1.0f, 1.0f));
    // The angle grows counter-clockwise about the axis: with axis z and reference x, a hit on y
    // gives a cross product of -z, so the quarter turn stays positive.
    if (v.Cross(reference).Dot(m_vRingAxis) >= 0.0f)
        angle = -angle;
    return std::isfinite(angle) ? angle : m_fLastAngle;
}

// In rotate mode every press gets a handle, since a miss of all rings means free tumbling. In the
// other modes a miss leaves kNone, and the drag does nothing.
void Manipulator::PickHandle(float px, float py)
{
    if (m_iMode == kRotate) {
        const General::Vector axis[3] = {m_aEnd[0] - m_vCentre, m_aEnd[1] - m_vCentre, m_aEnd[2] - m_vCentre};
        const Camera *camera = ActiveCamera();
        const General::Vector forward = camera ? camera->GetForward() : General::Vector(0, 0, -1);
        const General::Vector right = camera ? camera->GetRight() : General::Vector(1, 0, 0);
        const float ex = RingScreenDistance(axis[0], axis[0].Length(), px, py);
        const float ey = RingScreenDistance(axis[1], axis[1].Length(), px, py);
        const float ez = RingScreenDistance(axis[2], axis[2].Length(), px, py);
        const float ev = RingScreenDistance(forward, 1.2f * axis[0].Length(), px, py);
        // The nearest ring wins. Each later test may leave out the rings before it, because a ring
        // that was nearer but failed had itself been matched or beaten by a later one. On a tie
        // the later ring is taken.
        if (ex < kRingPickDistance && ex < ey && ex < ez && ex < ev) {
            m_iHandle = kX, m_vRingAxis = axis[0], m_vRingReference = axis[1];
        } else if (ey < kRingPickDistance && ey < ez && ey < ev) {
            m_iHandle = kY, m_vRingAxis = axis[1], m_vRingReference = axis[2];
        } else if (ez < kRingPickDistance && ez < ev) {
            m_iHandle = kZ, m_vRingAxis = axis[2], m_vRingReference = axis[0];
        } else if (ev < kRingPickDistance) {
            m_iHandle = kView, m_vRingAxis = forward, m_vRingReference = right;
        } else {
            m_iHandle = kFree;
        }
        // The axes arrive with the handles' length. The offset below and the ray test must use the
        // same vector, so it is normalised first.
        m_vRingAxis = m_vRingAxis.Normalized();
        m_fRingOffset = m_vCentre.Dot(m_vRingAxis);
        m_fLastAngle = GetRingAngle(px, py);
        return;
    }
    const General::Vector c = Screen(m_vCentre);
    m_iHandle = kNone;
    if (std::fabs(px - c.x) < kPickDistance && std::fabs(py - c.y) < kPickDistance) {
        m_iHandle = kFree;
        m_fDepth = c.z;
    }
    // There is no early exit: an axis end overrides the centre, and where ends overlap on screen
    // the last one wins, Z before Y before X.
    for (int axis = 0; axis < 3; ++axis) {
        const General::Vector e = Screen(m_aEnd[axis]);
        if (std::fabs(px - e.x) < kPickDistance && std::fabs(py - e.y) < kPickDistance) {
            m_iHandle = kX + axis;
            m_fAxisX = e.x - c.x;
            m_fAxisY = e.y - c.y;
            // Projections of the centre and the axis end onto the screen axis; OnMove places the
            // pointer between them, with 0 at the centre and 1 at the end.
            m_fAxisStart = m_fAxisX * c.x + m_fAxisY * c.y;
            m_fAxisEnd = m_fAxisX * e.x + m_fAxisY * e.y;
        }
    }
}

void Manipulator::OnBegin(float x, float y)
{
    if (!m_pNode)
        return;
    // The camera or node may have changed since the last refresh, and the offsets and picking
    // below depend on the current centre.
    UpdateAxes();
    // Maps 0 to 1 from the top-left to -1 to 1 with y up: (0.75, 0.25) becomes (0.5, 0.5).
    const float px = 2.0f * x - 1.0f, py = 1.0f - 2.0f * y;
    const General::Vector c = Screen(m_vCentre);
    // Keeps the distance between pointer and centre, so that a free drag does not make the centre
    // jump to the pointer.
    m_fOffsetX = c.x - px;
    m_fOffsetY = c.y - py;
    m_vStartTranslate = m_pNode->m_aTranslate.GetValue();
    m_vStartScale = m_pNode->m_aScale.GetValue();
    m_vStartRotate = m_pNode->m_aRotate.GetValue();
    m_vStartPivot = m_pNode->m_aPivot.GetValue();
    if (m_iHandle == kNone)
        PickHandle(px, py);
    m_vStartCentre = m_vCentre;
    for (int axis = 0; axis < 3; ++axis)
        m_aStartEnd[axis] = m_aEnd[axis];
}

// Scaling and turning pass the centre from the press, which keeps the pivot still while the node
// changes around it. The node must already hold the move's edit, because its matrix is read here.
void Manipulator::SyncTranslation(const General::Vector &centre)
{
    const General::Vector placed = m_pNode->m_mFull.Transform(m_pNode->m_aPivot.GetValue(), 1.0f);
    const General::Vector offset = centre - placed;
    if (offset.IsFinite() && offset != General::Vector(0, 0, 0))
        m_pNode->AddTranslate(offset);
}

void Manipulator::OnMove(float x, float y)
{
    Interface *controller = Interface::Get();
    const Camera *camera = ActiveCamera();
    if (!m_pNode || m_iHandle == kNone || !controller || !camera)
        return;
    const float px = 2.0f * x - 1.0f, py = 1.0f - 2.0f * y;
    // With the centre at x = 0 and the end at 0.5, the projections are 0 and 0.25. A pointer at
    // 0.75 gives t = 0.375 / 0.25 = 1.5: a move by half a handle length, or a scale of 1.5 times
    // the start.
    const float span = m_fAxisEnd - m_fAxisStart;
    // An axis seen end-on has no screen length: the drag keeps it where it was.
    const float t = std::fabs(span) > 1e-12f ? (m_fAxisX * px + m_fAxisY * py - m_fAxisStart) / span : 1.0f;
    const float dx = controller->m_fDeltaX, dy = controller->m_fDeltaY;
    General::Vector centre = m_vStartCentre;
    const int axis = m_iHandle - kX;
    switch (m_iMode) {
    case kTranslate:
    case kPivot:
        if (m_iHandle == kFree)
            centre = Unproject(px + m_fOffsetX, py + m_fOffsetY, m_fDepth);
        else
            centre = m_vStartCentre + (m_aStartEnd[axis] - m_vStartCentre) * (t - 1.0f);
        // The pivot is set before SyncTranslation, which reads it to find how far the node is
        // still off the centre.
        if (m_iMode == kPivot)
            m_pNode->m_aPivot.SetValue(m_pNode->GetInverseLocalMatrix().Transform(centre, 1.0f), true);
        break;
    case kScale:
        // The free factor multiplies the current scale by this move's delta, so moves add up: dx =
        // 0.1 and dy = -0.05 give 1.15. An axis drag instead starts from the scale at the press
        // each time.
        if (m_iHandle == kFree) {
            // A drag down-left never turns the object inside out: the factor stays positive.
            const float factor = std::max(1.0f + dx - dy, 0.01f);
            m_pNode->SetScale(m_pNode->m_aScale.GetValue() * factor);
        } else {
            General::Vector scale = m_vStartScale;
            (&scale.x)[axis] = (&m_vStartScale.x)[axis] * t;
            m_pNode->SetScale(scale);
        }
        break;
    case kRotate:
        if (m_iHandle == kFree) {
            const General::Matrix &toNode = m_pNode->GetInverseLocalMatrix();
            m_pNode->RotateAround(toNode.Transform(camera->GetUp(), 0.0f), -5.0f * dx);
            // The inverse matrix is fetched again because the first turn has just changed the
            // node.
            m_pNode->RotateAround(m_pNode->GetInverseLocalMatrix().Transform(camera->GetRight(), 0.0f), -5.0f * dy);
        } else {
            const float a = GetRingAngle(px, py);
            // Only the step since the last move is applied, so the angle is stored afterwards. An
            // edge-on ring returns the last angle, which makes the step zero.
            const float turn = m_fLastAngle - a;
            if (m_iHandle == kView) {
                m_pNode->RotateAround(m_pNode->GetInverseLocalMatrix().Transform(camera->GetForward(), 0.0f), turn);
            } else {
                General::Vector euler(0, 0, 0);
                (&euler.x)[axis] = turn;
                m_pNode->RotateBy(euler);
            }
            m_fLastAngle = a;
        }
        break;
    default:
        break;
    }
    SyncTranslation(centre);
    UpdateAxes();
    Interface::Redraw();
}

void Manipulator::OnEnd(float, float)
{
    Interface *controller = Interface::Get();
    if (m_pNode && m_iHandle != kNone) {
        m_fNormaliser = ScaleNormaliser();
        const General::Vector scale = m_pNode->m_aScale.GetValue();
        // Done once, from the scale at the press to the one at the release.
        TransformationOperation::RescaleNormals(*m_pObject, m_vStartScale, scale);
        Interface::Redraw();
        // Compared by value, so a press and release that change nothing leave no undo step.
        const bool moved = m_pNode->m_aTranslate.GetValue() != m_vStartTranslate ||
                           m_pNode->m_aRotate.GetValue() != m_vStartRotate || scale != m_vStartScale;
        if (moved) {
            TransformationOperation operation(*m_pNode, m_vStartTranslate, m_vStartRotate, m_vStartScale);
            Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, false);
        } else if (m_pNode->m_aPivot.GetValue() != m_vStartPivot) {
            // The pivot is not part of the undo record, but the scene did change.
            Interface::MarkUnrecordedChange();
        }
    }
    m_iHandle = kNone;
    // Last: this ends the preset gizmo's life.
    if (m_iPreset != kNone && controller && controller->GetManipulator() == this)
        controller->EndPresetManipulator();
}
