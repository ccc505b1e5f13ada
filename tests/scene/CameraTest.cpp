/*
 * Checks the camera's geometry: placing and navigating it, focusing, projecting to the screen and
 * back, the 2D picture transform and the region to redraw. Place positions a camera, and SetUpView
 * then copies its matrices and viewport into the fields that the screen conversions work from, so
 * it has to run again after each move. Most expected values are worked out by hand, many from the
 * default field of view of 0.488 radians, whose half is the 0.244 seen below. The host is declared
 * before the camera and answers for the view.
 */
#include "CameraFixtures.h"

#include "foundation/math/AABB.h"
#include "foundation/Diagnostics.h"
#include "foundation/Globals.h"
#include "foundation/Stream.h"
#include "scene/SceneGlobals.h"
#include "scene/camera/Camera.h"
#include "support/StreamAtVersion.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using General::Matrix;
using General::Vector;

namespace {

// Compares axis by axis, so a failure names the component. The tolerance is an absolute distance,
// so results that pass through a projection and back need a wider one.
void ExpectNear(const Vector &a, const Vector &b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// What the frame drawing does before each frame: viewport, aspect and both matrices.
void SetUpView(Camera &camera, int width, int height)
{
    camera.m_aViewport[0] = camera.m_aViewport[1] = 0;
    camera.m_aViewport[2] = width;
    camera.m_aViewport[3] = height;
    // The aspect has to be set before the projection below is computed, because the projection's
    // width depends on it.
    camera.m_fAspect = float(width) / float(height);
    // The camera's local matrix leads from the camera to the world; its inverse brings world
    // points in front of the camera.
    camera.m_mModelView = camera.GetInverseLocalMatrix();
    camera.m_mProjection = camera.GetProjectionMatrix(false);
}

// A camera at `position` looking at `target`.
void Place(Camera &camera, const Vector &position, const Vector &target)
{
    // The position goes first, since LookAt turns the camera from where it stands.
    camera.SetTranslate(position);
    camera.m_vTarget = target;
    camera.LookAt(target, Vector(0, 1, 0));
}

// Little-endian record bytes, written field by field.
struct Bytes {
    QByteArray data;
    Bytes &I32(int32_t v) { data.append(reinterpret_cast<const char *>(&v), 4); return *this; }
    Bytes &F(float v) { data.append(reinterpret_cast<const char *>(&v), 4); return *this; }
    Bytes &D(double v) { data.append(reinterpret_cast<const char *>(&v), 8); return *this; }
    Bytes &B(uint8_t v) { data.append(char(v)); return *this; }
    Bytes &Fs(std::initializer_list<float> values) { for (float v : values) F(v); return *this; }
};

}  // namespace

TEST(Rect2D, ExtendGrowsToEachPointAndAnEmptyRectangleBecomesThePoint)
{
    // A right edge left of the left edge, here -1 against 0, marks the rectangle as empty.
    General::Rect2D r(0, 0, -1, -1);
    EXPECT_TRUE(r.IsEmpty());
    // The first point replaces the empty rectangle. Taking the minimum and maximum with its
    // corners would give (0, 0, 5, 7) and wrongly include the origin.
    r.Extend(5, 7);
    EXPECT_EQ(r, General::Rect2D(5, 7, 5, 7));
    // Each edge moves by itself: the left goes from 5 to 2 and the bottom value from 7 to 9, while
    // 7 and 5 stay.
    r.Extend(2, 9);
    EXPECT_EQ(r, General::Rect2D(2, 7, 5, 9));
    r.Extend(3, 8);  // inside
    EXPECT_EQ(r, General::Rect2D(2, 7, 5, 9));
    EXPECT_TRUE(General::Rect2D(1, 1, 0, 0).IsEmpty());
    EXPECT_TRUE(General::Rect2D().IsEmpty());
}

TEST(Camera, DefaultsAndRegistry)
{
    InitializeSceneGlobals();
    const General::TypeInfo *record = General::TypeInfo::Find(QStringLiteral("Camera"));
    ASSERT_EQ(record, &Camera::s_typeInfo);
    EXPECT_EQ(record->GetParent(), &Transformation::s_typeInfo);
    // Create hands back a base class pointer, and the cast below proves that the record builds a
    // real Camera.
    std::unique_ptr<General::Node> node(record->Create(1));
    auto *camera = dynamic_cast<Camera *>(node.get());
    ASSERT_NE(camera, nullptr);
    // The angle is held in radians and shown in degrees: 0.488 * 57.2958 = 27.96.
    EXPECT_EQ(camera->m_aFOV.AsString(), QStringLiteral("27.96"));
    EXPECT_FLOAT_EQ(camera->m_aFOV.GetValue(), 0.488f);
    EXPECT_FLOAT_EQ(camera->m_aNearPlane.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(camera->m_aFarPlane.GetValue(), 10000.0f);
    EXPECT_FLOAT_EQ(camera->m_a2DScale.GetValue(), 1.0f);
    EXPECT_FALSE(camera->m_aLockPan.GetValue() || camera->m_aLockRotate.GetValue() || camera->m_aLockZoom.GetValue());
    EXPECT_FALSE(camera->m_aOrthographic.GetValue());
    EXPECT_EQ(camera->GetName(), QStringLiteral("defaultCam"));
    // The camera overrides GetName with its own camera name, so the base class's name takes a
    // qualified call.
    EXPECT_EQ(camera->General::Node::GetName(), QStringLiteral("Camera"));
    EXPECT_EQ(camera->m_rViewRegion, General::Rect2D(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera->m_fRotateSensitivity, 2.0f);
    // A new camera's gate is already connected to the shared CameraGate, through which events
    // reach it.
    EXPECT_EQ(camera->m_aEventGate.GetSource(), &General::CameraGate());
}

TEST(Camera, NavigationResetTrackPutsTheCameraWhereItsNameSays)
{
    RecordingCameraHost host;
    // The top view stands 0.01 off the axis, because looking straight down would make the view
    // direction parallel to the up vector and leave no defined right side. A name other than the
    // known views, such as defaultCam, gets the perspective position.
    const struct {
        const char *name;
        Vector position;
    } cases[] = {{"Top", {0.01f, 500, 0}}, {"Side", {500, 0, 0}}, {"Front", {0, 0, 500}}, {"Perspective", {0, 200, 500}},
                 {"defaultCam", {0, 200, 500}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.m_sCameraName = QString::fromLatin1(c.name);
        camera.SetTranslate(Vector(3, 4, 5));
        // The choices select what a reset touches; nothing moves until m_aNavigationReset is given
        // a new value.
        camera.m_aNavigationResetChoices.SetBool(Camera::kResetTrack, true, true);
        // Setting the position may already have asked for a redraw, so the count is taken just
        // before the reset.
        const int before = host.redraws;
        camera.m_aNavigationReset.SetValue(1);
        EXPECT_EQ(camera.GetPosition(), c.position);
        EXPECT_GT(host.redraws, before);
    }
}

TEST(Camera, NavigationResetDollyAndRollLookAtTheTargetUpright)
{
    RecordingCameraHost host;
    Camera camera;
    camera.SetTranslate(Vector(100, 50, 100));
    camera.m_vTarget = Vector(10, 10, 10);
    camera.SetRotation(Vector(0.3f, 0.2f, 0.1f));
    camera.m_aNavigationResetChoices.SetBool(Camera::kResetDolly, true, true);
    camera.m_aNavigationReset.SetValue(1);
    // The dolly reset moves the target from (10, 10, 10) back to the origin and turns the camera
    // towards it from where it stands.
    EXPECT_EQ(camera.m_vTarget, Vector(0, 0, 0));
    ExpectNear(camera.GetForward(), (Vector(0, 0, 0) - camera.GetPosition()).Normalized());
    // A right vector without a vertical part means that the horizon is level.
    EXPECT_NEAR(camera.GetRight().y, 0.0f, 1e-3f);  // no roll left
    EXPECT_EQ(camera.m_vRotationBackup, camera.m_vRotation);

    // The choices are emptied first; otherwise the dolly reset would run again beside the rotation
    // reset.
    camera.m_aNavigationResetChoices.SetValue(0, true);
    camera.m_aNavigationResetChoices.SetBool(Camera::kResetRotate, true, true);
    // The attribute still holds 1 from the first reset, so 2 makes this a change of value.
    camera.m_aNavigationReset.SetValue(2);
    EXPECT_EQ(camera.m_vRotation, Vector(0, 0, 0));
    ExpectNear(camera.GetForward(), Vector(0, 0, -1));
}

TEST(Camera, LookAtPointsTheCameraAtTheTarget)
{
    RecordingCameraHost host;
    // Covers both directions along x and z, a slanted view and one from almost straight above,
    // where the right vector is hardest to determine.
    const Vector positions[] = {{0, 0, 10}, {10, 0, 0}, {-10, 0, 0}, {0, 0, -10}, {3, 7, -2}, {0.01f, 500, 0}};
    for (const Vector &p : positions) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        Camera camera;
        // The product is the zero vector, so the camera looks at the origin, as the expected
        // direction below assumes.
        Place(camera, p, Vector(1, 2, 3) * 0.0f);
        ExpectNear(camera.GetForward(), (Vector(0, 0, 0) - p).Normalized());
        EXPECT_NEAR(camera.GetRight().y, 0.0f, 1e-3f);
        // Seen from (0.01, 500, 0) the up vector lies almost flat, with a y of about 0.00002, so
        // the check allows a little below zero while still catching an upside-down camera.
        EXPECT_GT(camera.GetUp().y, -1e-3f);
    }
}

TEST(Camera, RotateTurnsByRadiansAndKeepsTheStoredAngles)
{
    RecordingCameraHost host;
    Camera camera;
    camera.Rotate(Vector(0.01f, 0, 0));
    // The default rotate sensitivity is 2, yet 0.01 is stored as 0.01: Rotate takes the angle as
    // given.
    EXPECT_NEAR(camera.m_vRotation.x, 0.01f, 1e-4f);
    // Forward (0, 0, -1) turned by 0.01 radians about x.
    const Vector forward = camera.GetForward();
    // The absolute value leaves open whether the view tips up or down.
    EXPECT_NEAR(std::fabs(forward.y), std::sin(0.01f), 1e-4f);
    EXPECT_NEAR(forward.z, -std::cos(0.01f), 1e-4f);
}

TEST(Camera, DollyAndTrack)
{
    RecordingCameraHost host;
    Camera camera;
    Place(camera, Vector(0, 0, 100), Vector(0, 0, 0));
    // A positive amount moves towards the target, from 100 to 70, and leaves the target in place.
    camera.Dolly(30);
    ExpectNear(camera.GetPosition(), Vector(0, 0, 70));
    EXPECT_EQ(camera.m_vTarget, Vector(0, 0, 0));
    camera.TrackHorizontal(5);
    camera.TrackVertical(-2);
    // Tracking shifts camera and target by the same amount, so the distance of 70 and the view
    // direction remain.
    ExpectNear(camera.GetPosition(), Vector(5, -2, 70));
    ExpectNear(camera.m_vTarget, Vector(5, -2, 0));
}

TEST(Camera, FocusOnKeepsTheDistanceOrFramesTheSphereBetweenTheClippingPlanes)
{
    RecordingCameraHost host;
    const float nan = std::nanf("");
    const struct {
        bool dolly;
        float radius;
        float distance;  // expected distance to the point; 0 means "unchanged, 100"
        float nearPlane;  // the planes after the focus: kept at 1 and 10,000 where they held the sphere
                          // with the near one no farther out than half its radius
    } cases[] = {{true, 0.0f, 0, 1.0f},
                 {true, nan, 0, 1.0f},
                 {false, 10.0f, 0, 1.0f},
                 {true, 10.0f, 10.0f / std::tan(0.244f), 1.0f},
                 // Planes that cannot hold the sphere, or hold it too far beyond the near one
                 // for the depth buffer, follow its radius: near at half of it, far 10,000
                 // times beyond.
                 {true, 0.001f, 0.001f / std::tan(0.244f), 0.0005f},
                 {true, 0.2f, 0.2f / std::tan(0.244f), 0.1f},
                 // Planes that hold it with the near one beyond the fit: it would cut the
                 // surface as the camera comes close.
                 {true, 1.0f, 1.0f / std::tan(0.244f), 0.5f},
                 {false, 1.0f, 0, 0.5f},
                 {true, 2000.0f, 2000.0f / std::tan(0.244f), 1000.0f},
                 {true, 200000.0f, 200000.0f / std::tan(0.244f), 100000.0f},
                 // A camera that keeps its distance steps back out of a sphere it stood in.
                 {false, 200.0f, 300.0f, 100.0f},
                 {false, 9950.0f, 14925.0f, 4975.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dolly << " " << c.radius);
        // The host's switch decides whether focusing moves the camera to fit the sphere or keeps
        // its distance. Fitting divides the radius by the tangent of half the field of view: 10 /
        // tan(0.244) is about 40.2.
        host.dollyWithFocus = c.dolly;
        Camera camera;
        Place(camera, Vector(0, 0, 100), Vector(0, 0, 0));
        // The point lies off the old line of sight, so the camera has to shift sideways to keep
        // looking along -z.
        const Vector point(20, 5, -3);
        camera.FocusOn(point, c.radius);
        EXPECT_EQ(camera.m_vTarget, point);
        EXPECT_EQ(camera.m_vPivot, point);
        const float distance = (camera.GetPosition() - point).Length();
        EXPECT_NEAR(distance, c.distance ? c.distance : 100.0f, (c.distance ? c.distance : 100.0f) * 1e-4f);
        ExpectNear(camera.GetForward(), Vector(0, 0, -1));  // the direction stays
        // Radius 2000 shows why the planes must follow: the camera stands about 8033 away, the
        // sphere ends at 10,033, and a far plane at 10,000 would cut it. Near becomes 1000, half
        // the radius, and far 10,000,000.
        EXPECT_NEAR(camera.m_aNearPlane.GetValue(), c.nearPlane, c.nearPlane * 1e-5f);
        EXPECT_NEAR(camera.m_aFarPlane.GetValue(), c.nearPlane * 10000.0f, c.nearPlane * 1e-1f);
        // NaN compares false with everything, so both the zero radius and the NaN one skip these
        // checks. For radius 200 at distance 300, near may be at most 300 - 200 = 100, which is
        // just where it lies.
        if (c.radius > 0.0f) {
            EXPECT_LE(camera.m_aNearPlane.GetValue(), distance - c.radius);
            EXPECT_GE(camera.m_aFarPlane.GetValue(), distance + c.radius);
        }
    }
}

TEST(Camera, OrthographicSpanFollowsTheDistanceAndTheViewport)
{
    RecordingCameraHost host;
    Camera camera;
    camera.m_aOrthographic.SetValue(true);
    Place(camera, Vector(0, 0, 1000), Vector(0, 0, 0));
    SetUpView(camera, 800, 600);
    float w = 0, h = 0;
    camera.GetFrustumHalfSize(w, h);
    // At a distance of 1000 one world unit covers one pixel, so half of the 800 by 600 viewport
    // spans 400 by 300 units.
    EXPECT_FLOAT_EQ(w, 400.0f);
    EXPECT_FLOAT_EQ(h, 300.0f);
    // The depth is taken from another point of the same plane, z = 0, so the comparison is about x
    // and y alone.
    ExpectNear(camera.WorldToScreen(Vector(400, 300, 0), true), Vector(1, 1, camera.WorldToScreen(Vector(0, 0, 0), true).z));
    ExpectNear(camera.WorldToScreen(Vector(-400, 0, 0), true), Vector(-1, 0, camera.WorldToScreen(Vector(0, 0, 0), true).z));
}

TEST(Camera, PerspectiveProjectionMapsTheFrustumCornersToTheUnitCube)
{
    RecordingCameraHost host;
    Camera camera;
    camera.m_aNearPlane.SetValue(2.0f);
    camera.m_aFarPlane.SetValue(500.0f);
    camera.m_fAspect = 4.0f / 3.0f;
    // Half the height of the near plane: the tangent of half the field of view times the near
    // distance 2.
    const float h = std::tan(0.244f) * 2.0f;
    const float w = h * 4.0f / 3.0f;
    const Matrix p = camera.GetProjectionMatrix(false);
    ExpectNear(p.ProjectPoint(Vector(w, h, -2)), Vector(1, 1, -1));
    ExpectNear(p.ProjectPoint(Vector(-w, -h, -2)), Vector(-1, -1, -1));
    // The far plane is 500 / 2 = 250 times as far as the near one, so the same line of sight is
    // 250 times as far from the axis there. Depth runs from -1 at the near plane to 1 at the far
    // one.
    ExpectNear(p.ProjectPoint(Vector(w * 250, -h * 250, -500)), Vector(1, -1, 1), 2e-3f);

    // The flag is passed on, so the host must receive the very matrix that GetProjectionMatrix
    // gives for it.
    camera.ApplyProjection(true);
    ASSERT_EQ(host.loaded.size(), 1u);
    EXPECT_EQ(host.loaded[0], camera.GetProjectionMatrix(true));
}

TEST(Camera, TwoDTransformPansZoomsAndRollsThePicture)
{
    RecordingCameraHost host;  // 800 × 600
    Camera camera;
    camera.m_fAspect = 800.0f / 600.0f;
    const Vector eye(0.3f, -0.2f, -5.0f);
    // The point without any 2D change is the reference for each step below.
    const Vector plain = camera.GetProjectionMatrix(false).ProjectPoint(eye);

    camera.m_a2DXPos.SetValue(0.5f);
    camera.m_a2DYPos.SetValue(-0.25f);
    // The pan works in square units: horizontally it is divided by the view's aspect.
    ExpectNear(camera.GetProjectionMatrix(false).ProjectPoint(eye), plain + Vector(0.5f * 0.75f, -0.25f, 0));

    // Each step returns the previous one to neutral, so the effects are checked one at a time.
    camera.m_a2DXPos.SetValue(0.0f);
    camera.m_a2DYPos.SetValue(0.0f);
    camera.m_a2DScale.SetValue(2.0f);
    ExpectNear(camera.GetProjectionMatrix(false).ProjectPoint(eye), Vector(plain.x * 2, plain.y * 2, plain.z));

    // A quarter turn keeps the picture square in pixels: x pixels become y pixels.
    camera.m_a2DScale.SetValue(1.0f);
    camera.m_a2DAngle.SetValue(1.5707964f);
    const Vector turned = camera.GetProjectionMatrix(false).ProjectPoint(eye);
    // Measured in pixels, the old horizontal offset is now the vertical one. Comparing the raw
    // coordinates would fail, since x spans 800 pixels and y 600. The absolute values leave the
    // sense of the turn open.
    EXPECT_NEAR(std::fabs(turned.y * 600), std::fabs(plain.x * 800), 1e-2f);
    EXPECT_NEAR(std::fabs(turned.x * 800), std::fabs(plain.y * 600), 1e-2f);

    // The 2D reset puts the chosen parts back.
    camera.m_aPictureResetChoices.SetBool(Camera::kResetRotation, true, true);
    camera.m_aPictureResetChoices.SetBool(Camera::kResetScale, true, true);
    // The pan is moved but not among the chosen parts, so it has to survive the reset.
    camera.m_a2DXPos.SetValue(0.7f);
    camera.m_aPictureReset.SetValue(1);
    EXPECT_EQ(camera.m_a2DAngle.GetValue(), 0.0f);
    EXPECT_EQ(camera.m_a2DScale.GetValue(), 1.0f);
    EXPECT_EQ(camera.m_a2DXPos.GetValue(), 0.7f);
}

TEST(Camera, ProjectThenUnProjectReturnsThePointAndTheTopRowIsZero)
{
    RecordingCameraHost host;
    const struct {
        float widthRatio, heightRatio;
        bool orthographic;
        Vector position;
    } cases[] = {{1, 1, false, Vector(30, 40, 200)},
                 {0.5f, 0.75f, false, Vector(-60, 10, 150)},
                 {1, 1, true, Vector(30, 40, 200)},
                 {0.8f, 0.5f, true, Vector(5, -80, 120)}};
    // One camera moved from case to case: what it unprojects follows its matrices of the moment.
    Camera camera;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthRatio << " " << c.heightRatio << " " << c.orthographic);
        camera.m_aOrthographic.SetValue(c.orthographic);
        Place(camera, c.position, Vector(0, 0, 0));
        camera.m_fWidthRatio = c.widthRatio;
        camera.m_fHeightRatio = c.heightRatio;
        // Runs after the move and the new ratios; the matrices of the previous case would
        // otherwise still be in use.
        SetUpView(camera, 800, 600);
        for (const Vector &p : {Vector(0, 0, 0), Vector(10, -5, 20), Vector(-25, 12, -30)}) {
            float x = 0, y = 0, depth = 0;
            camera.Project(p, x, y, &depth);
            Vector back;
            // Takes the x, y and depth that Project wrote, unchanged, so the two have to agree on
            // the viewport, the ratios and the range of depth.
            ASSERT_TRUE(camera.UnProject(x, y, depth, back));
            ExpectNear(back, p, 2e-2f);
        }
        // A point on the top edge of the picture is on row 0 of the viewport it was projected into.
        const Vector top = camera.ScreenToWorld(Vector(0, 1, 0.5f), true);
        // y starts at 1, so the 0 expected below has to be written by Project. The depth pointer
        // is optional and left out here.
        float x = 0, y = 1;
        camera.Project(top, x, y);
        EXPECT_NEAR(y, 0.0f, 1e-2f);
        // Dividing by the width ratio enlarges the viewport: 800 / 0.8 = 1000, and the middle of
        // the picture lies at 500. The width is cut to whole pixels before it is halved.
        EXPECT_NEAR(x, std::trunc(800 / c.widthRatio) / 2, 1e-2f);
    }
}

TEST(Camera, WorldToScreenAndBackWithAndWithoutRatios)
{
    RecordingCameraHost host;
    Camera camera;
    Place(camera, Vector(0, 0, 50), Vector(0, 0, 0));
    camera.m_fWidthRatio = 0.5f;
    camera.m_fHeightRatio = 0.8f;
    SetUpView(camera, 640, 480);
    const Vector p(3, -4, 5);
    const Vector plain = camera.WorldToScreen(p, true);
    const Vector shrunk = camera.WorldToScreen(p, false);
    // The coordinate moves from -1..1 to 0..1, is divided by the ratio and moves back. With a
    // width ratio of 0.5 the centre 0 becomes 0.5, then 1, then 1 again: the right edge.
    EXPECT_NEAR(shrunk.x, (plain.x * 0.5f + 0.5f) / 0.5f * 2 - 1, 1e-4f);
    EXPECT_NEAR(shrunk.y, (plain.y * 0.5f + 0.5f) / 0.8f * 2 - 1, 1e-4f);
    // The way back needs the same flag as the way there, or the ratios would be applied on one
    // side and not the other.
    ExpectNear(camera.ScreenToWorld(plain, true), p, 1e-2f);
    ExpectNear(camera.ScreenToWorld(shrunk, false), p, 1e-2f);
}

TEST(Camera, ScreenBoundsOfABoxBecomeTheViewRegion)
{
    RecordingCameraHost host;
    Camera camera;
    Place(camera, Vector(0, 0, 100), Vector(0, 0, 0));
    SetUpView(camera, 800, 600);
    // With true as the second argument the bounds are also stored as the region to redraw, in
    // fractions of the view from 0 to 1.
    const General::Rect2D bounds = camera.GetScreenBounds(AABB(Vector(-1, -1, -1), Vector(1, 1, 1)), true);
    EXPECT_TRUE(camera.m_bRegionSet);
    EXPECT_TRUE(camera.m_bRegionFlag);
    EXPECT_EQ(camera.m_rViewRegion, bounds);
    EXPECT_NEAR(bounds.x0 + bounds.x1, 1.0f, 1e-4f);  // centred
    EXPECT_NEAR(bounds.y0 + bounds.y1, 1.0f, 1e-4f);
    EXPECT_LT(bounds.x0, bounds.x1);
    // The front of the box is 2 wide at a distance of 99, where the view is about 66 wide, so the
    // bounds span some 0.03.
    EXPECT_LT(bounds.x1 - bounds.x0, 0.1f);

    // Going back to the whole view clears m_bRegionFlag and has the host refresh the Camera page.
    camera.ResetViewRegion(false);
    EXPECT_EQ(camera.m_rViewRegion, General::Rect2D(0, 0, 1, 1));
    EXPECT_FALSE(camera.m_bRegionFlag);
    EXPECT_TRUE(host.refreshed.contains(QStringLiteral("Camera")));

    // A full redraw still pending is not narrowed to a box that comes after it.
    camera.GetScreenBounds(AABB(Vector(-1, -1, -1), Vector(1, 1, 1)), true);
    EXPECT_EQ(camera.m_rViewRegion, General::Rect2D(0, 0, 1, 1));
    EXPECT_FALSE(camera.m_bRegionFlag);
    // Two boxes before a frame: the frame covers both.
    camera.m_bRegionSet = false;
    // With m_bRegionSet cleared, the first box starts a new region, and the second one is joined
    // to it.
    const General::Rect2D left = camera.GetScreenBounds(AABB(Vector(-3, -1, -1), Vector(-2, 1, 1)), true);
    const General::Rect2D right = camera.GetScreenBounds(AABB(Vector(2, -1, -1), Vector(3, 1, 1)), true);
    // The boxes mirror each other about the centre and are equally tall, so the top may come from
    // one and the bottom from the other.
    EXPECT_EQ(camera.m_rViewRegion, General::Rect2D(left.x0, left.y0, right.x1, right.y1));
    EXPECT_TRUE(camera.m_bRegionFlag);
}

TEST(Camera, EventGateLogsOnlyWithTheTestLogSwitch)
{
    RecordingCameraHost host;
    Camera camera;
    // The log file is global, so the old one is kept and put back before the temporary one is
    // closed.
    std::FILE *previous = General::GetLogFile();
    std::FILE *log = std::tmpfile();
    General::SetLogFile(log);
    // Adding 1 makes it a real change of value. The test log is still off, so this event must
    // leave no line.
    General::CameraGate().SetValue(General::CameraGate().GetValue() + 1);
    host.testLog = true;
    General::CameraGate().SetValue(General::CameraGate().GetValue() + 1);
    General::SetLogFile(previous);
    // A stream just written to has to be repositioned before it can be read.
    std::rewind(log);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof(text) - 1, log);
    std::fclose(log);
    // Two events were sent and one line is expected, so the switch is asked at each event and not
    // once for good.
    EXPECT_EQ(QByteArray(text, int(length)).count("Test event: shutdown\n"), 1);
}

TEST(Camera, DeletingTheHeadDeletesTheChain)
{
    RecordingCameraHost host;
    auto *head = new Camera;
    Camera *second = new Camera;
    head->m_pNext.reset(second);
    second->m_pNext.reset(new Camera);
    // Kept as an address to look up; the object behind it is gone once the head is deleted.
    const General::Node *third = second->m_pNext.get();
    // Each camera owns the next through m_pNext, so deleting the head reaches the third by way of
    // the second.
    delete head;
    EXPECT_FALSE(General::Node::IsLive(second));
    EXPECT_FALSE(General::Node::IsLive(third));
}
