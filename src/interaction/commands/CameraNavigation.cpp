/*
 * Turns mouse positions and deltas, given as shares of the window, into camera moves: orbit with
 * an optional roll near the edge, pan, roll and zoom. The functions keep no state of their own.
 * What must last between moves lives in the camera (pivot, target, rotation backup) or in the
 * caller's gate. The rotation backup links them: the turntable orbit starts from it, so Orbit and
 * Roll both store the new rotation there.
 */
#include "interaction/commands/CameraNavigation.h"

#include "foundation/math/MathFunctions.h"
#include "scene/camera/Camera.h"

#include <algorithm>
#include <cmath>

using General::Vector;

namespace CameraNavigation {

Vector LightDirection(float x, float y)
{
    const float lx = 2.0f * x - 1.0f;
    const float ly = 1.0f - 2.0f * y;
    // Window centre (0.5, 0.5) gives (0, 0, 1.41) and a corner gives z = 0, so inside the window
    // the length stays at the root of 2. Outside it the sum passes 2, and max keeps the root from
    // becoming NaN.
    return Vector(lx, ly, std::sqrt(std::max(0.0f, 2.0f - lx * lx - ly * ly)));
}

// Brings an angle into a quarter turn either side of zero by whole half turns. A pointer crossing
// the atan2 seam from 3.1 to -3.1 gives -6.2, which folds to about 0.08, the small step really
// made.
float FoldRoll(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // Whole half turns at once, so a huge step cannot loop for long.
    if (std::fabs(angle) > 8.0f * kPi)
        angle -= kPi * std::trunc(angle / kPi);
    while (angle > kHalfPi)
        angle -= kPi;
    while (angle < -kHalfPi)
        angle += kPi;
    return angle;
}

float RollShare(float x, float y, float rollArea, float &gate)
{
    if (!(rollArea > 0.0f))
        return 0.0f;
    // With a rollArea of 0.4 the roll begins 0.3 from the centre and is full at 0.5; at 0.4 the
    // share is 0.5.
    const float inner = (1.0f - rollArea) * 0.5f;
    const float length = std::hypot(x - 0.5f, y - 0.5f);
    float share = std::clamp(2.0f * (length - inner) / rollArea, 0.0f, 1.0f);
    // The gate can fall but not rise: a drag that has once reached a share of 0.5 keeps at most
    // that when it returns to the edge.
    if (share > gate)
        share = gate;
    else
        gate = share;
    return share;
}

float Orbit(Camera &camera, float x, float y, float dx, float dy, const OrbitOptions &options, float &gate)
{
    const float rs = camera.m_fRotateSensitivity;
    float share = 0.0f;
    if (options.trackball) {
        share = RollShare(x, y, options.rollArea, gate);
        if (share > 0.0f) {
            const float a0 = std::atan2(x - 0.5f, y - 0.5f);
            const float a1 = std::atan2(x + dx - 0.5f, y + dy - 0.5f);
            camera.Rotate(Vector(0.0f, 0.0f, FoldRoll(a1 - a0) * share * 0.03f));
        }
    }
    const float w = 1.0f - share;
    if (!options.localFocus)
        camera.m_vPivot = camera.m_vTarget;
    const Vector centre = camera.m_vPivot;
    const float distance = (camera.GetPosition() - centre).Length();
    const General::Matrix &inverse = camera.GetInverseLocalMatrix();
    // Both points are taken into camera space before the turn, since the lines after it put them
    // back at the same place in the view.
    const Vector localCentre = inverse.Transform(centre);
    const Vector localTarget = inverse.Transform(camera.m_vTarget);

    const float angle = General::WrapValue(camera.m_vRotationBackup.x, 0.0f, 2.0f * kPi);
    // With the pitch between 90 and 270 degrees the camera is upside down, so the sideways turn is
    // reversed.
    const float side = angle > kHalfPi && angle < 3.0f * kHalfPi ? -1.0f : 1.0f;
    if (options.trackball) {
        camera.RotateAround(Vector(0, 1, 0), rs * w * kPi * dx);
        camera.RotateAround(Vector(1, 0, 0), rs * w * kPi * dy);
        camera.Rotate(Vector(0, 0, 0));
    } else {
        camera.SetRotation(camera.m_vRotationBackup + Vector(rs * kPi * dy * w, side * rs * kPi * dx * w, 0.0f));
    }
    camera.m_vRotationBackup = camera.m_vRotation;

    // First back off from the centre along the view axis by the old distance, then shift so the
    // centre returns to its old local place. The target follows last, as it needs the final
    // position.
    camera.SetTranslate(centre - camera.LocalToWorld(Vector(0, 0, -1), 0.0f) * distance);
    camera.AddTranslate(centre - camera.LocalToWorld(localCentre, 1.0f));
    camera.m_vTarget = camera.LocalToWorld(localTarget, 1.0f);
    return share;
}

void Pan(Camera &camera, float dx, float dy)
{
    // The height seen at the target's distance, so the scene keeps pace with the pointer: distance
    // 10 and a field of view of 90 degrees give 20, and a dy of 0.1 at sensitivity 1 tracks by 2.
    const float height = 2.0f * camera.GetDistanceToTarget() * std::tan(camera.m_aFOV.GetValue() * 0.5f);
    const float ts = camera.m_fTrackSensitivity;
    camera.TrackHorizontal(-height * camera.m_fAspect * ts * dx);
    camera.TrackVertical(height * ts * dy);
}

void Roll(Camera &camera, float dx, float dy)
{
    camera.Rotate(Vector(0.0f, 0.0f, (dx + dy) * camera.m_fRotateSensitivity * kDegree * kPi));
    camera.m_vRotationBackup = camera.m_vRotation;
}

bool Zoom(Camera &camera, float dx, float dy)
{
    const float distance = camera.GetDistanceToTarget();
    const float nearest = std::max(camera.m_aNearPlane.GetValue(), 0.0f);
    // Scaled by at least the near-plane distance, so a camera close to its target still moves.
    float amount = (dy + dx) * camera.m_fDollySensitivity * std::max(distance, nearest);
    if (!std::isfinite(amount) || amount == 0.0f)
        return false;
    // An orthographic view draws what lies behind the camera too: its near plane cuts nothing.
    const bool perspective = !camera.m_aOrthographic.GetValue();
    // In perspective the near plane comes in ahead of the camera, as far as the depth buffer
    // lets it; short of that the camera stops, the target still well beyond the plane.
    const float closest = perspective ? camera.ClosestApproach() : nearest;
    // Tested before the amount is cut. At distance 10 with closest 2, an amount of 9 moves 8 and
    // reports a stop; a camera already nearer than closest stays put. Zooming out has no limit
    // here.
    const bool stopped = amount > 0.0f && amount > distance - closest;
    if (amount > 0.0f)
        amount = std::min(amount, std::max(0.0f, distance - closest));
    if (amount != 0.0f)
        camera.Dolly(amount);
    // Done after the dolly, because the near plane is set from the new distance.
    if (perspective)
        camera.LowerNearPlane(camera.GetDistanceToTarget() * Camera::kNearShareOfDistance);
    return stopped;
}

}  // namespace CameraNavigation
