#include "scene/camera/Camera.h"

#include "foundation/OutlineStream.h"
#include "foundation/math/AABB.h"
#include "foundation/math/MathFunctions.h"
#include "foundation/Diagnostics.h"
#include "foundation/Globals.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "foundation/attributes/FieldText.h"
#include "foundation/images/ImageLimits.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "scene/camera/CameraHost.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

using General::Matrix;
using General::Vector;

namespace {

QString Label(const char *text) { return QCoreApplication::translate("Camera", text); }

// Angles convert with pi taken as 3.1415, as everywhere in the program.
constexpr float kDisplayDegrees = 57.29747f;
// The nearest a focused object may lie beyond the near plane, in near-plane distances: past
// that the depth buffer resolves it coarsely.
constexpr float kNearSpan = 1000.0f;
Vector ToRadians(const Vector &degrees) { return degrees * 3.1414999961853027f * 0.0055555556900799274f; }
Vector ToDegrees(const Vector &radians) { return radians * 0.31831926107406616f * 180.0f; }

CameraHost &Host() { return CameraHost::Get(); }

// A 4×4 of doubles in OpenGL element order, for the window conversions.
struct WideMatrix {
    double m[16];

    explicit WideMatrix(const Matrix &source)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = source.m[i];
    }
    explicit WideMatrix(const double (&source)[16]) { std::copy(std::begin(source), std::end(source), std::begin(m)); }
    // this × other (row vectors: this applies first).
    WideMatrix Multiply(const WideMatrix &o) const
    {
        WideMatrix r(*this);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * i + k] * o.m[4 * k + j];
                r.m[4 * i + j] = sum;
            }
        return r;
    }
    // (v, 1) × this, all four components.
    void Transform(const double v[3], double out[4]) const
    {
        for (int j = 0; j < 4; ++j)
            out[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
    }
    // Gauss-Jordan with partial pivoting; false for a singular (or not finite) matrix.
    bool Invert()
    {
        double a[4][8];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 8; ++j)
                a[i][j] = j < 4 ? m[4 * i + j] : (j - 4 == i ? 1.0 : 0.0);
        for (int column = 0; column < 4; ++column) {
            int pivot = column;
            for (int row = column + 1; row < 4; ++row)
                if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                    pivot = row;
            if (!(std::fabs(a[pivot][column]) > 0.0) || !std::isfinite(a[pivot][column]))
                return false;
            if (pivot != column)
                for (int j = 0; j < 8; ++j)
                    std::swap(a[pivot][j], a[column][j]);
            const double scale = 1.0 / a[column][column];
            for (int j = 0; j < 8; ++j)
                a[column][j] *= scale;
            for (int row = 0; row < 4; ++row)
                if (row != column && a[row][column] != 0.0) {
                    const double factor = a[row][column];
                    for (int j = 0; j < 8; ++j)
                        a[row][j] -= factor * a[column][j];
                }
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[4 * i + j] = a[i][j + 4];
        return true;
    }
};

// glFrustum and glOrtho as element arrays.
Matrix Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix f;
    f.m[0] = 2.0f * nearPlane / (right - left);
    f.m[5] = 2.0f * nearPlane / (top - bottom);
    f.m[8] = (right + left) / (right - left);
    f.m[9] = (top + bottom) / (top - bottom);
    f.m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    f.m[11] = -1.0f;
    f.m[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    f.m[15] = 0.0f;
    return f;
}

Matrix Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix o;
    o.m[0] = 2.0f / (right - left);
    o.m[5] = 2.0f / (top - bottom);
    o.m[10] = -2.0f / (farPlane - nearPlane);
    o.m[12] = -(right + left) / (right - left);
    o.m[13] = -(top + bottom) / (top - bottom);
    o.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return o;
}

// Everything the record carries, so a refused load can put the camera back.
struct CameraState {
    General::Rect2D region;
    float fov, nearPlane, farPlane, aspect;
    Vector rotation, target, pivot, backup;
    float sensitivity[3];
    Matrix modelView, projection;
    int32_t viewport[4];
    bool orthographic, locks[3];
    QString name;
    bool flags[5];
    Matrix matrices[8];
    Vector translate, scale, rotate, pivotAttribute;
    General::ImagePlacement placement;
    float depth, opacity;
    bool active;
};

}  // namespace

constinit General::TypeInfo Camera::s_typeInfo{&Transformation::s_typeInfo, "Camera", &General::CreateNodes<Camera>};

Camera::Camera()
    : m_aOrthographic(Label("Orthographic")),
      m_aFOV(Label("FOV"), 0.34905556f, 2.9451563f, kDisplayDegrees),
      m_aNearPlane(Label("Near Plane"), 1.0f, 1000.0f),
      m_aFarPlane(Label("Far Plane"), 10.0f, 10000.0f),
      m_a2DScale(Label("2D Scale"), 0.5f, 2.0f),
      m_a2DAngle(Label("2D Angle"), 0.0f, 6.283f, kDisplayDegrees),
      m_a2DXPos(Label("2D X Pos"), -1.0f, 1.0f),
      m_a2DYPos(Label("2D Y Pos"), -1.0f, 1.0f),
      m_aPictureResetChoices(QString()),
      m_aPictureReset(Label("Reset")),
      m_aLockPan(Label("Lock Pan")),
      m_aLockRotate(Label("Lock Rotate")),
      m_aLockZoom(Label("Lock Zoom")),
      m_aNavigationResetChoices(QString()),
      m_aNavigationReset(Label("Reset")),
      m_sCameraName(QStringLiteral("defaultCam")),
      m_aEventGate(QStringLiteral("eventgate"))
{
    m_aOrthographic.SetValue(false, true);
    m_aFOV.SetValue(0.488f, true);
    m_aNearPlane.SetValue(1.0f, true);
    m_aFarPlane.SetValue(10000.0f, true);
    m_a2DScale.SetValue(1.0f, true);
    m_a2DAngle.SetValue(0.0f, true);
    m_a2DXPos.SetValue(0.0f, true);
    m_a2DYPos.SetValue(0.0f, true);
    for (const char *name : {"Position", "Rotation", "Scale"})
        m_aPictureResetChoices.AddBool(Label(name), false);
    for (const char *name : {"Roll", "Rotate", "Track", "Dolly"})
        m_aNavigationResetChoices.AddBool(Label(name), false);

    const QString transform = QStringLiteral("-Transform");
    for (General::Attribute *a : std::initializer_list<General::Attribute *>{
             &m_aTranslate, &m_aRotate, &m_aScale, &m_aLockPan, &m_aLockRotate, &m_aLockZoom,
             &m_aNavigationResetChoices, &m_aNavigationReset})
        a->SetGroup(transform);
    for (General::Attribute *a : std::initializer_list<General::Attribute *>{&m_aOrthographic, &m_aNearPlane,
                                                                            &m_aFarPlane, &m_aFOV})
        a->SetGroup(QStringLiteral("#bottom"));
    for (General::Attribute *a : std::initializer_list<General::Attribute *>{
             &m_a2DScale, &m_a2DAngle, &m_a2DXPos, &m_a2DYPos, &m_aPictureResetChoices, &m_aPictureReset})
        a->SetGroup(QStringLiteral("+2D Transform"));
    for (General::Attribute *a : std::initializer_list<General::Attribute *>{
             &m_aTranslate, &m_aRotate, &m_aScale, &m_aFOV, &m_aNearPlane, &m_aFarPlane, &m_a2DScale, &m_a2DAngle,
             &m_a2DXPos, &m_a2DYPos})
        a->SetProportion(0.3f);
    m_aPictureResetChoices.SetProportion(0.0f);
    m_aNavigationResetChoices.SetProportion(0.0f);

    General::CameraGate().Connect(&m_aEventGate);
    m_sName = QStringLiteral("Camera");
    ReadViewState();
    MatchesFile();
}

Camera::~Camera()
{
    General::Shell().ReleaseNode(this);
    // Iteratively, so a long chain does not recurse once per camera.
    std::unique_ptr<Camera> next = std::move(m_pNext);
    while (next) {
        std::unique_ptr<Camera> after = std::move(next->m_pNext);
        next.reset();
        next = std::move(after);
    }
}

// --- projection ---------------------------------------------------------------

void Camera::GetFrustumHalfSize(float &halfWidth, float &halfHeight) const
{
    if (m_aOrthographic.GetValue()) {
        const float d = GetDistanceToTarget() * 0.0005f;
        halfWidth = d * float(m_aViewport[2]);
        halfHeight = d * float(m_aViewport[3]);
        return;
    }
    halfHeight = std::tan(m_aFOV.GetValue() * 0.5f) * m_aNearPlane.GetValue();
    halfWidth = halfHeight * m_fAspect;
}

Matrix Camera::Get2DTransformMatrix() const
{
    const int width = Host().ViewWidth();
    const int height = Host().ViewHeight();
    // Without a view the stored aspect stands in, so the picture is not squashed to nothing.
    const float aspect = width > 0 && height > 0 ? float(width) / float(height) : m_fAspect;
    Matrix stretch;
    stretch.m[0] = aspect;
    Matrix roll;
    roll.SetRotation(0.0f, 0.0f, m_a2DAngle.GetValue());
    Matrix zoom;
    zoom.m[0] = zoom.m[5] = m_a2DScale.GetValue();
    Matrix pan;
    pan.m[12] = m_a2DXPos.GetValue();
    pan.m[13] = m_a2DYPos.GetValue();
    Matrix unstretch;
    unstretch.m[0] = 1.0f / aspect;
    return stretch.Multiply(roll).Multiply(zoom).Multiply(pan).Multiply(unstretch);
}

Matrix Camera::GetViewportMatrix() const
{
    Matrix v;
    v.m[0] = m_fWidthRatio;
    v.m[5] = m_fHeightRatio;
    v.m[12] = m_fWidthRatio - 1.0f;
    v.m[13] = m_fHeightRatio - 1.0f;
    return v;
}

Matrix Camera::GetProjectionMatrix(bool withViewportMatrix) const
{
    float w = 0.0f;
    float h = 0.0f;
    GetFrustumHalfSize(w, h);
    const float farPlane = m_aFarPlane.GetValue();
    const Matrix volume = m_aOrthographic.GetValue() ? Ortho(-w, w, -h, h, -farPlane, farPlane)
                                                     : Frustum(-w, w, -h, h, m_aNearPlane.GetValue(), farPlane);
    // OpenGL multiplies onto the right of the current matrix; with row vectors the
    // volume applies first, then the 2D transform, then the viewport matrix.
    Matrix result = volume.Multiply(Get2DTransformMatrix());
    if (withViewportMatrix)
        result = result.Multiply(GetViewportMatrix());
    return result;
}

void Camera::ApplyProjection(bool withViewportMatrix) const { Host().LoadProjection(GetProjectionMatrix(withViewportMatrix)); }

// --- values held ---------------------------------------------------------------

float Camera::HeldFOV(float radians) { return General::HeldWithin(radians, kLeastFOV, kMostFOV); }

float Camera::HeldNear(float nearPlane, float farPlane)
{
    // A far plane that leaves no room (none a camera holds) sets no bounds but the float's.
    if (!(farPlane > kLeastNear * (1.0f + kPlaneGapShare)) || !std::isfinite(farPlane))
        return General::HeldWithin(nearPlane, kLeastNear, std::numeric_limits<float>::max());
    const float lowest = std::max(kLeastNear, farPlane / kMostDepthRatio);
    return General::HeldWithin(nearPlane, lowest, std::max(lowest, farPlane / (1.0f + kPlaneGapShare)));
}

float Camera::HeldFar(float farPlane, float nearPlane)
{
    const float least = std::isfinite(nearPlane) ? std::max(nearPlane, kLeastNear) : kLeastNear;
    const float lowest = least * (1.0f + kPlaneGapShare);
    return General::HeldWithin(farPlane, lowest, std::max(lowest, least * kMostDepthRatio));
}

Vector Camera::HeldScale(const Vector &scale)
{
    const auto held = [](float v) { return General::HeldWithin(v, kLeastScale, kMostScale); };
    return Vector(held(scale.x), held(scale.y), held(scale.z));
}

void Camera::HoldGivenValue(General::Attribute *attribute)
{
    if (m_bFittingPlanes)
        return;
    if (attribute == &m_aScale) {
        const Vector held = HeldScale(m_aScale.GetValue());
        if (!(held == m_aScale.GetValue()))
            m_aScale.SetValue(held);
        return;
    }
    General::AttributeFloatRange *range = nullptr;
    float lowest = 0.0f, highest = 0.0f, held = 0.0f;
    if (attribute == &m_aFOV) {
        range = &m_aFOV;
        lowest = kLeastFOV;
        highest = kMostFOV;
        held = HeldFOV(m_aFOV.GetValue());
    } else if (attribute == &m_aNearPlane) {
        range = &m_aNearPlane;
        lowest = HeldNear(0.0f, m_aFarPlane.GetValue());
        highest = HeldNear(std::numeric_limits<float>::max(), m_aFarPlane.GetValue());
        held = HeldNear(m_aNearPlane.GetValue(), m_aFarPlane.GetValue());
    } else if (attribute == &m_aFarPlane) {
        range = &m_aFarPlane;
        lowest = HeldFar(0.0f, m_aNearPlane.GetValue());
        highest = HeldFar(std::numeric_limits<float>::max(), m_aNearPlane.GetValue());
        held = HeldFar(m_aFarPlane.GetValue(), m_aNearPlane.GetValue());
    } else {
        return;
    }
    // The value given has widened the slider's bounds to it: they come back within what
    // the camera holds, so the row keeps its slider (and its width) after a wild value.
    const float lower = General::HeldWithin(range->GetLower(), lowest, highest);
    const float upper = General::HeldWithin(range->GetUpper(), lowest, highest);
    const bool bounds = lower != range->GetLower() || upper != range->GetUpper();
    range->SetBounds(lower, upper);
    if (bounds || held != range->GetValue())
        range->SetValue(held);
}

void Camera::RedrawWhole()
{
    // The view shows its last frame again unless a region is asked for: all of it is.
    ResetViewRegion(false);
    Host().Redraw();
}

// --- conversions --------------------------------------------------------------

namespace {

// The viewport as the window conversions see it: each value divided by its ratio.
void DividedViewport(const int32_t viewport[4], float widthRatio, float heightRatio, double out[4])
{
    out[0] = std::trunc(viewport[0] / widthRatio);
    out[1] = std::trunc(viewport[1] / heightRatio);
    out[2] = std::trunc(viewport[2] / widthRatio);
    out[3] = std::trunc(viewport[3] / heightRatio);
}

}  // namespace

void Camera::Project(const Vector &world, float &x, float &y, float *depth) const
{
    const WideMatrix full = WideMatrix(m_mModelView).Multiply(WideMatrix(m_mProjection));
    const double in[3] = {world.x, world.y, world.z};
    double clip[4];
    full.Transform(in, clip);
    double viewport[4];
    DividedViewport(m_aViewport, m_fWidthRatio, m_fHeightRatio, viewport);
    if (clip[3] == 0.0) {
        x = y = 0.0f;
        if (depth)
            *depth = 0.0f;
        return;
    }
    const double windowX = viewport[0] + viewport[2] * (clip[0] / clip[3] * 0.5 + 0.5);
    const double windowY = viewport[1] + viewport[3] * (clip[1] / clip[3] * 0.5 + 0.5);
    x = float(windowX);
    // Flipped within the same viewport the point was projected into, so that the top
    // row is 0 whatever the off-screen ratios are.
    y = float(viewport[3] - windowY);
    if (depth)
        *depth = float(clip[2] / clip[3] * 0.5 + 0.5);
}

bool Camera::UnProject(float x, float y, float depth, Vector &world) const
{
    UnProjectInverse &kept = m_cUnProjectInverse;
    if (!kept.taken || std::memcmp(kept.modelView.m, m_mModelView.m, sizeof(m_mModelView.m)) != 0 ||
        std::memcmp(kept.projection.m, m_mProjection.m, sizeof(m_mProjection.m)) != 0) {
        WideMatrix full = WideMatrix(m_mModelView).Multiply(WideMatrix(m_mProjection));
        kept.invertible = full.Invert();
        std::copy(std::begin(full.m), std::end(full.m), std::begin(kept.inverse));
        kept.modelView = m_mModelView;
        kept.projection = m_mProjection;
        kept.taken = true;
    }
    if (!kept.invertible)
        return false;
    WideMatrix inverse(kept.inverse);
    double viewport[4];
    DividedViewport(m_aViewport, m_fWidthRatio, m_fHeightRatio, viewport);
    if (viewport[2] == 0.0 || viewport[3] == 0.0)
        return false;
    const double windowY = viewport[3] - y;
    const double ndc[3] = {(x - viewport[0]) / viewport[2] * 2.0 - 1.0, (windowY - viewport[1]) / viewport[3] * 2.0 - 1.0,
                           depth * 2.0 - 1.0};
    double out[4];
    inverse.Transform(ndc, out);
    if (out[3] == 0.0)
        return false;
    world = Vector(float(out[0] / out[3]), float(out[1] / out[3]), float(out[2] / out[3]));
    return true;
}

float Camera::BufferRow(float y, int viewHeight, float heightRatio)
{
    if (!(heightRatio > 0.0f) || viewHeight <= 0)
        return y;
    // The viewport is divided by the ratio, truncating, as Project and UnProject divide it.
    const float bufferRows = std::trunc(float(viewHeight) / heightRatio);
    return y + (bufferRows - float(viewHeight));
}

Vector Camera::WorldToScreen(const Vector &world, bool withoutRatios) const
{
    const Vector projected = m_mProjection.ProjectPoint(m_mModelView.Transform(world, 1.0f), 1.0f);
    float sx = projected.x * 0.5f + 0.5f;
    float sy = projected.y * 0.5f + 0.5f;
    if (!withoutRatios) {
        sx /= m_fWidthRatio;
        sy /= m_fHeightRatio;
    }
    return Vector(sx * 2.0f - 1.0f, sy * 2.0f - 1.0f, projected.z);
}

Vector Camera::ScreenToWorld(const Vector &screen, bool withoutRatios) const
{
    float sx = screen.x * 0.5f + 0.5f;
    float sy = screen.y * 0.5f + 0.5f;
    if (!withoutRatios) {
        sx *= m_fWidthRatio;
        sy *= m_fHeightRatio;
    }
    Matrix inverseProjection = m_mProjection;
    inverseProjection.Invert();
    Matrix inverseModelView = m_mModelView;
    inverseModelView.Invert();
    const Vector eye = inverseProjection.ProjectPoint(Vector(sx * 2.0f - 1.0f, sy * 2.0f - 1.0f, screen.z), 1.0f);
    return inverseModelView.Transform(eye, 1.0f);
}

void Camera::SetViewRegion(const General::Rect2D &region, bool flag)
{
    m_rViewRegion.Copy(region);
    m_bRegionFlag = flag;
    m_bRegionSet = true;
}

void Camera::ResetViewRegion(bool flag)
{
    SetViewRegion(General::Rect2D(0, 0, 1, 1), flag);
    Host().RefreshProperties(QStringLiteral("Camera"));
}

General::Rect2D Camera::GetScreenBounds(const AABB &box, bool flag)
{
    // In the view's own share of the picture, top row 0: with an off-screen buffer larger
    // than the view, pixels counted in the buffer would put the region beside the change.
    General::Rect2D bounds(1, 1, 0, 0);
    for (int corner = 0; corner < 8; ++corner) {
        const Vector screen = WorldToScreen(box.GetCorner(corner), false);
        bounds.Extend((screen.x + 1.0f) * 0.5f, (1.0f - screen.y) * 0.5f);
    }
    // A region still waiting to be drawn (a full redraw asked for just before) is kept:
    // the next frame covers both.
    if (m_bRegionSet) {
        General::Rect2D both = m_rViewRegion;
        both.Extend(bounds.x0, bounds.y0);
        both.Extend(bounds.x1, bounds.y1);
        SetViewRegion(both, flag && m_bRegionFlag);
    } else {
        SetViewRegion(bounds, flag);
    }
    return bounds;
}

// --- navigation ----------------------------------------------------------------

void Camera::SetRotation(const Vector &radians)
{
    m_vRotation = radians;
    SetRotate(ToDegrees(radians));
}

void Camera::Rotate(const Vector &radians)
{
    RotateBy(radians);
    m_vRotation = ToRadians(m_aRotate.GetValue());
}

void Camera::SetRotationFromAxes(Vector back, Vector up, Vector right)
{
    back.Normalize();
    up.Normalize();
    right.Normalize();
    Matrix axes;
    axes.SetRow(0, right);
    axes.SetRow(1, up);
    axes.SetRow(2, back);
    SetRotation(axes.GetRotation());
}

void Camera::LookAt(const Vector &target, const Vector &up)
{
    const Vector back = GetPosition() - target;
    const Vector right = up.Cross(back);
    SetRotationFromAxes(back, back.Cross(right), right);
}

void Camera::Dolly(float amount) { SetTranslate(GetPosition() + GetForward() * amount); }

void Camera::TrackVertical(float amount)
{
    const Vector offset = GetUp() * amount;
    SetTranslate(GetPosition() + offset);
    m_vTarget += GetUp() * amount;
}

void Camera::TrackHorizontal(float amount)
{
    const Vector offset = GetRight() * amount;
    SetTranslate(GetPosition() + offset);
    m_vTarget += GetRight() * amount;
}

void Camera::FocusOn(const Vector &point, float radius)
{
    float distance = GetDistanceToTarget();
    m_vTarget = point;
    m_vPivot = point;
    if (Host().DollyWithFocus() && radius > 0.0f)
        distance = radius / std::tan(m_aFOV.GetValue() * 0.5f);
    const float extent = radius > 0.0f ? radius : 0.0f;
    if (extent > 0.0f)
        FitPlanes(distance, extent);
    // The whole sphere stays between the clipping planes: a camera that keeps its distance
    // could otherwise stand inside the object or beyond the far plane.
    const float nearest = m_aNearPlane.GetValue() + extent;
    const float farthest = m_aFarPlane.GetValue() - extent;
    distance = nearest <= farthest ? std::clamp(distance, nearest, farthest)
                                   : (m_aNearPlane.GetValue() + m_aFarPlane.GetValue()) * 0.5f;
    SetTranslate(point - GetForward() * distance);
}

void Camera::FitPlanes(float distance, float radius)
{
    const float closest = distance - radius;
    const float near = m_aNearPlane.GetValue();
    const float far = m_aFarPlane.GetValue();
    const Planes planes = FocusPlanes(radius);
    // Planes that already hold the sphere, with the near one no farther out than the fit and not
    // so close that the depth buffer has too few steps left across it, stay as they are (also as
    // the user set them). A near plane beyond the fit would cut the surface as the camera comes
    // close to it.
    if (near > 0.0f && near <= std::min(closest, planes.nearPlane) && distance + radius <= far &&
        near * kNearSpan >= closest)
        return;
    // The camera's own planes, fitted to any size of mesh: not held as a value given to it.
    SetFittedPlanes(planes.nearPlane, planes.farPlane);
}

void Camera::SetFittedPlanes(float nearPlane, float farPlane)
{
    const float near = m_aNearPlane.GetValue();
    const float far = m_aFarPlane.GetValue();
    if (!m_cPlanesFit.fitted || near != m_cPlanesFit.after[0] || far != m_cPlanesFit.after[1])
        m_cPlanesFit.before[0] = near, m_cPlanesFit.before[1] = far;
    m_bFittingPlanes = true;
    m_aNearPlane.SetValue(nearPlane);
    m_aFarPlane.SetValue(farPlane);
    m_bFittingPlanes = false;
    m_cPlanesFit = {true, {m_cPlanesFit.before[0], m_cPlanesFit.before[1]},
                    {m_aNearPlane.GetValue(), m_aFarPlane.GetValue()}};
}

float Camera::ClosestApproach() const { return HeldNear(0.0f, m_aFarPlane.GetValue()) / kNearShareOfDistance; }

void Camera::LowerNearPlane(float nearPlane)
{
    // No size (an empty mesh) asks for nothing.
    if (!(nearPlane > 0.0f) || !std::isfinite(nearPlane))
        return;
    const float wanted = HeldNear(nearPlane, m_aFarPlane.GetValue());
    if (wanted < m_aNearPlane.GetValue())
        SetFittedPlanes(wanted, m_aFarPlane.GetValue());
}

Camera::Planes Camera::FocusPlanes(float radius)
{
    // In the proportion of the defaults to a 2-unit object: the near one at half the radius,
    // so that a camera can still come close, and the far one 10,000 times beyond it.
    return {radius * 0.5f, radius * 5000.0f};
}

namespace {

// The nearest and farthest depths of a box's corners ahead of a view (which looks down its -z
// axis).
std::pair<float, float> DepthsOf(const Matrix &view, const AABB &box)
{
    float closest = std::numeric_limits<float>::infinity(), farthest = -closest;
    for (int corner = 0; corner < 8; ++corner) {
        const float depth = -view.Transform(box.GetCorner(corner), 1.0f).z;
        closest = std::min(closest, depth);
        farthest = std::max(farthest, depth);
    }
    return {closest, farthest};
}

}  // namespace

bool Camera::PlanesHideEveryObject(const Scene &scene)
{
    // An orthographic view reaches as far behind as ahead.
    const float farPlane = m_aFarPlane.GetValue();
    const float nearPlane = m_aOrthographic.GetValue() ? -farPlane : m_aNearPlane.GetValue();
    bool shown = false;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        const AABB box = object->m_bVisible ? object->GetWorldAABB(false) : AABB();
        if (box.IsEmpty())
            continue;
        shown = true;
        const auto [closest, farthest] = DepthsOf(GetInverseWorldMatrix(), box);
        if (farthest >= nearPlane && closest <= farPlane)
            return false;
    }
    return shown;
}

bool Camera::ScenePlanes(const Scene &scene, Planes &planes)
{
    AABB box;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        if (object->m_bVisible)
            box.Extend(object->GetWorldAABB(false));
    if (box.IsEmpty())
        return false;
    const auto [closest, farthest] = DepthsOf(GetInverseWorldMatrix(), box);
    if (!(farthest > 0.0f) || !std::isfinite(farthest))
        return false;
    // The near plane halfway to the closest corner (a camera inside the box keeps a share of
    // the depth buffer's reach in front of it, and the target it came close to beyond it), the
    // far plane well beyond the farthest; and each at least as far out as a focus on the scene
    // puts it, so that the camera can zoom in and out as after a focus. The far one first, held
    // against the new near one only (the near one standing, perhaps tiny, would hold it too close
    // to bring the scene back), then the near one held against it.
    const Planes focus = FocusPlanes(box.GetMaxSize());
    const float among = std::min(farthest / kNearSpan, GetDistanceToTarget() * kNearShareOfDistance);
    const float nearPlane = std::min(closest > 0.0f ? closest * 0.5f : among, focus.nearPlane);
    planes.farPlane = HeldFar(std::max(farthest * 2.0f, focus.farPlane), nearPlane);
    planes.nearPlane = HeldNear(nearPlane, planes.farPlane);
    return true;
}

bool Camera::FitPlanesToScene(const Scene &scene)
{
    Planes planes{};
    if (!ScenePlanes(scene, planes))
        return false;
    m_bFittingPlanes = true;
    m_aFarPlane.SetValue(planes.farPlane);
    m_aNearPlane.SetValue(planes.nearPlane);
    m_bFittingPlanes = false;
    SayWhetherPlanesHideScene();
    return true;
}

void Camera::SayWhetherPlanesHideScene()
{
    static const char *const kLead = "Nothing is shown: every object lies outside the view's depth";
    const Scene *scene = Scene::GetCurrent();
    if (!scene || scene->m_pActiveCamera != this)
        return;
    const QString lead = QCoreApplication::translate("Camera", kLead);
    if (PlanesHideEveryObject(*scene)) {
        const float unit = Scene::LinearUnitScale();
        General::Shell().SetStatusMessage(
            QCoreApplication::translate("Camera", "%1, from the near plane (%2) to the far plane (%3). "
                                                  "Reset on the Camera page brings it back.")
                .arg(lead)
                .arg(General::FieldText(m_aNearPlane.GetValue() * unit, kNearDecimals, true),
                     General::FieldText(m_aFarPlane.GetValue() * unit, kFarDecimals, true)),
            1);
        return;
    }
    int state = 0;
    if (General::Shell().GetStatusMessage(state).startsWith(lead))
        General::Shell().SetStatusMessage(QString(), 0);
}

Vector Camera::DefaultPosition(const QString &cameraName)
{
    if (cameraName == QLatin1String("Top"))
        return Vector(0.01f, 500.0f, 0.0f);
    if (cameraName == QLatin1String("Side"))
        return Vector(500.0f, 0.0f, 0.0f);
    if (cameraName == QLatin1String("Front"))
        return Vector(0.0f, 0.0f, 500.0f);
    return Vector(0.0f, 200.0f, 500.0f);
}

void Camera::ResetNavigation(bool rotate, bool track, bool dolly, bool roll)
{
    if (rotate)
        SetRotation(Vector(0, 0, 0));
    if (track)
        SetTranslate(DefaultPosition(m_sCameraName));
    if (dolly) {
        m_vTarget = Vector(0, 0, 0);
        LookAt(m_vTarget, Vector(0, 1, 0));
    }
    if (roll)
        ResetUpVector();
    m_vRotationBackup = m_vRotation;
}

bool Camera::ResetView(bool rotate, bool track, bool dolly, bool roll)
{
    ResetNavigation(rotate, track, dolly, roll);
    const Scene *scene = Scene::GetCurrent();
    // Planes other than the scene's fit (a near plane a zoom brought in, one typed far out, a
    // scene hidden) are put around it again.
    Planes planes{};
    const bool fitted = scene && scene->m_pActiveCamera == this && ScenePlanes(*scene, planes) &&
                        (planes.nearPlane != m_aNearPlane.GetValue() || planes.farPlane != m_aFarPlane.GetValue()) &&
                        FitPlanesToScene(*scene);
    // A reset that moved the camera may have brought the scene into view or out of it.
    SayWhetherPlanesHideScene();
    LogUnderTest("reset");
    return fitted;
}

void Camera::LogUnderTest(const char *what)
{
    if (!Host().TestLog())
        return;
    const Scene *scene = Scene::GetCurrent();
    Planes fit{};
    const float nearPlane = m_aNearPlane.GetValue(), farPlane = m_aFarPlane.GetValue();
    const bool fitted = scene && scene->m_pActiveCamera == this && ScenePlanes(*scene, fit) &&
                        fit.nearPlane == nearPlane && fit.farPlane == farPlane;
    Log("Camera %s: distance %g to the target, near %g, far %g, the planes are %sthe scene's fit\n", what,
        double(GetDistanceToTarget()), double(nearPlane), double(farPlane), fitted ? "" : "not ");
}

// --- events ----------------------------------------------------------------------

void Camera::AttributeChanged(General::Attribute *attribute, int event)
{
    Transformation::AttributeChanged(attribute, event);
    if (event != General::Attribute::kValueChanged)
        return;
    // A placement row given with notice (an attribute row, a connection) is a person's: the
    // view's moves set the placement without it.
    const General::Attribute *rows[kPlacementRows] = {&m_aTranslate, &m_aRotate, &m_aScale, &m_aPivot};
    for (int row = 0; row < kPlacementRows; ++row)
        if (attribute == rows[row])
            m_aPlacementSet[row] = PlacementNow(PlacementRow(row));
    if (attribute == &m_aNavigationReset) {
        ResetView(m_aNavigationResetChoices.GetBool(kResetRotate), m_aNavigationResetChoices.GetBool(kResetTrack),
                  m_aNavigationResetChoices.GetBool(kResetDolly), m_aNavigationResetChoices.GetBool(kResetRoll));
        Host().RefreshProperties(QStringLiteral("Camera"));
        Host().Redraw();
        return;
    }
    if (attribute == &m_aPictureReset) {
        if (m_aPictureResetChoices.GetBool(kResetPosition)) {
            m_a2DYPos.SetValue(0.0f, true);
            m_a2DXPos.SetValue(0.0f, true);
        }
        if (m_aPictureResetChoices.GetBool(kResetRotation))
            m_a2DAngle.SetValue(0.0f, true);
        if (m_aPictureResetChoices.GetBool(kResetScale))
            m_a2DScale.SetValue(1.0f, true);
        Host().Redraw();
        return;
    }
    HoldGivenValue(attribute);
    if ((attribute == &m_aNearPlane || attribute == &m_aFarPlane) && !m_bFittingPlanes)
        SayWhetherPlanesHideScene();
    for (const General::Attribute *redraws : std::initializer_list<const General::Attribute *>{
             &m_aOrthographic, &m_a2DAngle, &m_a2DXPos, &m_a2DYPos, &m_a2DScale, &m_aFOV, &m_aNearPlane, &m_aFarPlane,
             &m_aTranslate, &m_aRotate, &m_aScale})
        if (attribute == redraws) {
            RedrawWhole();
            return;
        }
}

void Camera::HandleEvent(General::EventGate *gate)
{
    if (gate == &m_aEventGate && Host().TestLog())
        Log("Test event: shutdown\n");
}

// --- what a person set ----------------------------------------------------------------

Vector Camera::PlacementNow(PlacementRow row) const
{
    switch (row) {
    case kTranslateRow:
        return m_aTranslate.GetValue();
    case kRotateRow:
        return m_aRotate.GetValue();
    case kScaleRow:
        return m_aScale.GetValue();
    default:
        return m_aPivot.GetValue();
    }
}

void Camera::SetPlacementByPerson(PlacementRow row, const Vector &value)
{
    if (row < 0 || row >= kPlacementRows)
        return;
    const Vector now = PlacementNow(row);
    Vector &set = m_aPlacementSet[row];
    for (float Vector::*component : {&Vector::x, &Vector::y, &Vector::z})
        if (!(value.*component == now.*component))
            set.*component = value.*component;
    switch (row) {
    case kTranslateRow:
        SetTranslate(value);
        break;
    case kRotateRow:
        SetRotate(value);
        m_vRotation = ToRadians(value);
        break;
    case kScaleRow:
        SetScale(value);
        break;
    default:
        m_aPivot.SetValue(value, true);
        break;
    }
}

void Camera::MatchesFile()
{
    for (int row = 0; row < kPlacementRows; ++row)
        m_aPlacementSet[row] = m_aPlacementInFile[row] = PlacementNow(PlacementRow(row));
    m_fFOVInFile = m_aFOV.GetValue();
}

// --- image plane -------------------------------------------------------------------

void Camera::SetImagePlane(const QString &fileName)
{
    Log("Image plane set to %s\n", qPrintable(fileName));
    LoadImagePlane(m_cImagePlane, fileName, 1.0f, true);
    Host().RefreshProperties(QStringLiteral("ImagePlane"));
}

bool Camera::LoadImagePlane(ImagePlane &plane, const QString &fileName, float opacity, bool activate)
{
    if (fileName.isEmpty()) {
        plane.m_bActive = false;
        Host().Redraw();
        return true;
    }
    if (fileName == plane.m_sFileName && opacity == plane.m_fTextureOpacity && plane.HasImage()) {
        plane.m_fOpacity = opacity;
        // The picture is there already; asked to, the plane still comes on.
        if (activate && !plane.m_bActive) {
            plane.m_bActive = true;
            UpdateImagePlane(plane);
            Host().Redraw();
        }
        return true;
    }

    // Its declared size is checked before it is decoded, and nothing changes before it is.
    General::BoundedImage read = General::ReadPictureFile(fileName, General::MaxImagePixels());
    const QImage image = std::move(read.image);
    if (image.isNull()) {
        Log("Image plane: %s\n", qPrintable(read.error));
        // A new picture that cannot be read is said, and the plane keeps the one it shows.
        const bool other = fileName != plane.m_sFileName;
        if (other || read.tooLarge)
            General::Shell().CriticalMessage(read.error);
        if (other)
            return false;
        // Its own picture is gone (a scene names it): the name stays, nothing is shown, and
        // the last aspect stays (no aspect to divide by).
        plane.m_fOpacity = opacity;
        plane.m_iImageWidth = plane.m_iImageHeight = 0;
        plane.m_bActive = false;
        Host().Redraw();
        return false;
    }
    plane.m_fOpacity = opacity;
    if (activate)
        plane.m_bActive = true;
    plane.SetFileName(fileName);
    plane.m_fAspect = float(double(image.width()) / double(image.height()));
    plane.m_iImageWidth = uint32_t(image.width());
    plane.m_iImageHeight = uint32_t(image.height());
    plane.m_fTextureOpacity = opacity;
    plane.m_iTexture = Host().UploadTexture(plane.m_iTexture, ImagePlane::MakeTexturePixels(image, opacity));
    UpdateImagePlane(plane);
    Host().Redraw();
    return true;
}

Matrix Camera::GetImagePlaneMatrix(const ImagePlane &plane) const
{
    Matrix base;
    base.m[5] = 1.0f / plane.m_fAspect;
    Matrix roll;
    roll.SetRotation(0.0f, 0.0f, plane.m_fRotation);
    const float r = float(plane.m_iImageWidth) / float(std::max(Host().ViewWidth(), 1));
    Matrix scale;
    scale.m[0] = plane.m_fScale * r;
    scale.m[5] = r * Host().ViewAspect() * plane.m_fScale;
    Matrix offset;
    offset.m[12] = plane.m_fOffsetX;
    offset.m[13] = plane.m_fOffsetY;
    return base.Multiply(roll).Multiply(scale).Multiply(offset);
}

void Camera::UpdateImagePlane(ImagePlane &plane)
{
    if (!plane.m_bActive || !plane.HasImage())
        return;
    const Camera *active = Host().ActiveCamera();
    if (!active)
        active = this;
    const Matrix projection = active->GetProjectionMatrix(false);
    Matrix pixels;
    pixels.m[0] = float(plane.m_iImageWidth / 2);
    pixels.m[12] = float(plane.m_iImageWidth / 2);
    pixels.m[5] = -float(plane.m_iImageHeight / 2);
    pixels.m[13] = float(plane.m_iImageHeight / 2);
    Matrix placement = GetImagePlaneMatrix(plane);
    placement.Invert();
    plane.m_mImage = active->m_mModelView.Multiply(projection).Multiply(placement).Multiply(pixels);
    Host().RefreshProperties(QStringLiteral("ImagePlane"));
}

// --- record --------------------------------------------------------------------------

void Camera::ReadViewState()
{
    // The view's own size, as the view records it in the camera it shows: never what the
    // context's viewport was left at (the off-screen buffer's, or none at all), so that a
    // camera holds the same size whether it was made, read from a file or shown.
    const int viewWidth = Host().ViewWidth(), viewHeight = Host().ViewHeight();
    if (viewWidth > 0 && viewHeight > 0) {
        const int32_t viewport[4] = {0, 0, viewWidth, viewHeight};
        std::copy(viewport, viewport + 4, m_aViewport);
    }
    float width = 1.0f;
    float height = 1.0f;
    if (Host().OffscreenRatios(width, height)) {
        m_fWidthRatio = width;
        m_fHeightRatio = height;
    }
}

bool Camera::Serialize(Stream &stream)
{
    const bool loading = !stream.IsStoring();
    const int version = stream.GetVersion();
    // The outline takes the placement a person set in place of where the camera stands and
    // looks, the planes a focus replaced in place of those it fitted, and no sensitivities.
    if (OutlineStream::Leaves(stream, OutlineStream::LeftOut::kCameraPlacement) &&
        OutlineStream::Leaves(stream, OutlineStream::LeftOut::kFittedPlanes) &&
        OutlineStream::Leaves(stream, OutlineStream::LeftOut::kSensitivities)) {
        for (Vector &row : m_aPlacementSet)
            stream.Transfer(&row, sizeof row);
        m_aFOV.Serialize(stream);
        const bool fitted = m_cPlanesFit.fitted && m_aNearPlane.GetValue() == m_cPlanesFit.after[0] &&
                            m_aFarPlane.GetValue() == m_cPlanesFit.after[1];
        float planes[2] = {m_aNearPlane.GetValue(), m_aFarPlane.GetValue()};
        if (fitted)
            planes[0] = m_cPlanesFit.before[0], planes[1] = m_cPlanesFit.before[1];
        stream.Transfer(planes, sizeof planes);
        // The sensitivities follow the preferences, not the scene.
        m_aOrthographic.Serialize(stream);
        stream.Serialize(m_sCameraName);
        m_aLockPan.Serialize(stream);
        m_aLockRotate.Serialize(stream);
        m_aLockZoom.Serialize(stream);
        return m_cImagePlane.Serialize(stream) && !stream.HasError();
    }
    CameraState before{m_rViewRegion, m_aFOV.GetValue(), m_aNearPlane.GetValue(), m_aFarPlane.GetValue(), m_fAspect,
                       m_vRotation, m_vTarget, m_vPivot, m_vRotationBackup,
                       {m_fDollySensitivity, m_fTrackSensitivity, m_fRotateSensitivity}, m_mModelView, m_mProjection,
                       {m_aViewport[0], m_aViewport[1], m_aViewport[2], m_aViewport[3]}, m_aOrthographic.GetValue(),
                       {m_aLockPan.GetValue(), m_aLockRotate.GetValue(), m_aLockZoom.GetValue()}, m_sCameraName,
                       {m_bModified, m_bSeen, m_bInverseNodeValid, m_bInverseFullValid, m_bDirectMatrix},
                       {m_mFull, m_mInverseFull, m_mNode, m_mInverseNode, m_mBase, m_mRotation, m_mInverseRotation,
                        m_mDirect},
                       m_aTranslate.GetValue(), m_aScale.GetValue(), m_aRotate.GetValue(), m_aPivot.GetValue(),
                       m_cImagePlane, m_cImagePlane.m_fDepth, m_cImagePlane.m_fOpacity, m_cImagePlane.m_bActive};

    if (loading)
        m_cPlanesFit.fitted = false;
    stream.Transfer(&m_rViewRegion, sizeof(m_rViewRegion));
    if (version < 1 && loading) {
        unsigned char dropped[2];
        stream.Transfer(dropped, 2);
    }
    m_aFOV.Serialize(stream);
    m_aNearPlane.Serialize(stream);
    m_aFarPlane.Serialize(stream);
    stream.Serialize(m_fAspect);
    stream.Transfer(&m_vRotation, 12);
    stream.Transfer(&m_vTarget, 12);
    if (version < 16 && loading) {
        unsigned char dropped[13];
        stream.Transfer(dropped, sizeof(dropped));
    }
    if (version > 23) {
        stream.Serialize(m_fDollySensitivity);
        stream.Serialize(m_fTrackSensitivity);
        stream.Serialize(m_fRotateSensitivity);
    }
    for (Matrix *matrix : {&m_mModelView, &m_mProjection}) {
        if (version > 36) {
            stream.Transfer(matrix->m, sizeof(matrix->m));
        } else {
            double wide[16];
            for (int i = 0; i < 16; ++i)
                wide[i] = matrix->m[i];
            stream.Transfer(wide, sizeof(wide));
            if (loading)
                for (int i = 0; i < 16; ++i)
                    matrix->m[i] = float(wide[i]);
        }
    }
    stream.Transfer(m_aViewport, sizeof(m_aViewport));
    if (version >= 16)
        m_aOrthographic.Serialize(stream);
    if (version >= 68)
        stream.Serialize(m_sCameraName);  // a 4-byte length and Latin-1 bytes, of any length
    Transformation::Serialize(stream);
    if (version >= 106)
        stream.Transfer(&m_vPivot, 12);
    if (version >= 108) {
        m_aLockPan.Serialize(stream);
        m_aLockRotate.Serialize(stream);
        m_aLockZoom.Serialize(stream);
    }
    if (version >= 109) {
        m_cImagePlane.Serialize(stream);
    }

    if (loading && stream.HasError()) {
        const CameraState &s = before;
        m_rViewRegion = s.region;
        m_aFOV.SetValue(s.fov, true);
        m_aNearPlane.SetValue(s.nearPlane, true);
        m_aFarPlane.SetValue(s.farPlane, true);
        m_fAspect = s.aspect;
        m_vRotation = s.rotation;
        m_vTarget = s.target;
        m_vPivot = s.pivot;
        m_vRotationBackup = s.backup;
        m_fDollySensitivity = s.sensitivity[0];
        m_fTrackSensitivity = s.sensitivity[1];
        m_fRotateSensitivity = s.sensitivity[2];
        m_mModelView = s.modelView;
        m_mProjection = s.projection;
        std::copy(s.viewport, s.viewport + 4, m_aViewport);
        m_aOrthographic.SetValue(s.orthographic, true);
        m_aLockPan.SetValue(s.locks[0], true);
        m_aLockRotate.SetValue(s.locks[1], true);
        m_aLockZoom.SetValue(s.locks[2], true);
        m_sCameraName = s.name;
        bool *flags[5] = {&m_bModified, &m_bSeen, &m_bInverseNodeValid, &m_bInverseFullValid, &m_bDirectMatrix};
        for (int i = 0; i < 5; ++i)
            *flags[i] = s.flags[i];
        Matrix *matrices[8] = {&m_mFull, &m_mInverseFull, &m_mNode, &m_mInverseNode,
                               &m_mBase, &m_mRotation, &m_mInverseRotation, &m_mDirect};
        for (int i = 0; i < 8; ++i)
            *matrices[i] = s.matrices[i];
        m_aTranslate.SetValue(s.translate, true);
        m_aScale.SetValue(s.scale, true);
        m_aRotate.SetValue(s.rotate, true);
        m_aPivot.SetValue(s.pivotAttribute, true);
        static_cast<General::ImagePlacement &>(m_cImagePlane) = s.placement;
        m_cImagePlane.m_fDepth = s.depth;
        m_cImagePlane.m_fOpacity = s.opacity;
        m_cImagePlane.m_bActive = s.active;
        return false;
    }
    m_vRotationBackup = m_vRotation;
    if (loading) {
        ReadViewState();
        if (version >= 109) {
            // The opacity just read is what the picture is prepared with; forget it so the
            // load below does not take the plane for already loaded.
            const float opacity = m_cImagePlane.m_fOpacity;
            const QString name = m_cImagePlane.m_sFileName;
            m_cImagePlane.m_iImageWidth = m_cImagePlane.m_iImageHeight = 0;
            LoadImagePlane(m_cImagePlane, name, opacity, false);
        }
    }
    return !stream.HasError();
}
