#pragma once
// The viewing node: a transformation with a projection, a 2D pan/zoom/roll of the
// projected picture, navigation, the conversions between world and screen that brushes
// and pickers use, and an image plane. Every matrix is computed here; OpenGL only
// receives them (through the camera host), so all of it runs without a context.

#include "foundation/attributes/AttributeBoolCollection.h"
#include "foundation/attributes/AttributeFloatRange.h"
#include "foundation/math/Rect2D.h"
#include "scene/Transformation.h"
#include "scene/camera/ImagePlane.h"

#include <cstdint>
#include <memory>

class AABB;
class Scene;

class Camera : public Transformation {
public:
    static General::TypeInfo s_typeInfo;
    const General::TypeInfo *GetTypeInfo() const override { return &s_typeInfo; }

    // Indices of the navigation and 2D reset choices.
    enum NavigationReset { kResetRoll = 0, kResetRotate = 1, kResetTrack = 2, kResetDolly = 3 };
    enum PictureReset { kResetPosition = 0, kResetRotation = 1, kResetScale = 2 };

    Camera();
    // Deletes the rest of the chain with it.
    ~Camera() override;

    void AttributeChanged(General::Attribute *attribute, int event) override;
    void HandleEvent(General::EventGate *gate) override;
    // The camera's own name, not the node name.
    QString GetName() const override { return m_sCameraName; }
    // The camera record; a refused load leaves the camera as it was.
    bool Serialize(Stream &stream) override;

    // --- projection ----------------------------------------------------------
    // The projection as OpenGL would build it: the viewport matrix (when asked), the 2D
    // transform, then the frustum or the orthographic box.
    General::Matrix GetProjectionMatrix(bool withViewportMatrix) const;
    // Hands GetProjectionMatrix to OpenGL.
    void ApplyProjection(bool withViewportMatrix) const;
    void GetFrustumHalfSize(float &halfWidth, float &halfHeight) const;
    General::Matrix Get2DTransformMatrix() const;
    // Maps the picture into the lower-left part of a larger off-screen buffer.
    General::Matrix GetViewportMatrix() const;

    // --- values held ---------------------------------------------------------
    // What the camera takes of a value given for its field of view (radians), its planes
    // and its scale, wherever it comes from: an angle a lens can have, a near plane above
    // zero and short of the far one, a far plane beyond the near one and within the depth
    // buffer's reach, and on each axis the scale an object takes. Not-a-number gives the
    // lower end. The planes are held against each other, never against a length of their
    // own: a camera fitted to a mesh of 0.002 units and one fitted to 20,000 keep the same
    // proportions, and a near plane given as 0 comes as close as the far one allows.
    // The field of view's own range: 20 to 168.75 degrees.
    static constexpr float kLeastFOV = 0.34905556f;
    static constexpr float kMostFOV = 2.9451563f;
    // Far stays at least this share of near beyond it, so the projection never collapses.
    static constexpr float kPlaneGapShare = 0.001f;
    // Nor farther than this many near distances: past it the depth buffer cannot tell the
    // surfaces apart.
    static constexpr float kMostDepthRatio = 1e6f;
    // No length: only keeps the projection's products clear of what a float cannot hold,
    // however often near and far are pushed down after each other.
    static constexpr float kLeastNear = 1e-20f;
    // The decimals the planes' fields show, which the planes' note on the status line uses too.
    static constexpr int kNearDecimals = 4;
    static constexpr int kFarDecimals = 0;
    static constexpr float kLeastScale = 0.01f;
    static constexpr float kMostScale = 100.0f;
    static float HeldFOV(float radians);
    static float HeldNear(float nearPlane, float farPlane);
    static float HeldFar(float farPlane, float nearPlane);
    static General::Vector HeldScale(const General::Vector &scale);

    // --- conversions ---------------------------------------------------------
    // Window x and y from the top-left corner and the window depth.
    void Project(const General::Vector &world, float &x, float &y, float *depth = nullptr) const;
    // The inverse of Project; false (world untouched) when the matrices cannot be inverted.
    bool UnProject(float x, float y, float depth, General::Vector &world) const;
    // The row Project and UnProject count for row y of the view (from its top): rows of the
    // off-screen buffer below the picture come first in their count.
    static float BufferRow(float y, int viewHeight, float heightRatio);
    float BufferRow(float y) const { return BufferRow(y, m_aViewport[3], m_fHeightRatio); }
    // The point in the picture's normalised device coordinates, z the projected depth.
    General::Vector WorldToScreen(const General::Vector &world, bool withoutRatios) const;
    General::Vector ScreenToWorld(const General::Vector &screen, bool withoutRatios) const;

    void SetViewRegion(const General::Rect2D &region, bool flag);
    void ResetViewRegion(bool flag);
    // The box's screen bounds in 0..1 of the view, kept as the view region.
    General::Rect2D GetScreenBounds(const AABB &box, bool flag);

    // --- navigation ----------------------------------------------------------
    void SetRotation(const General::Vector &radians);
    // Turns by Euler angles in radians, then reloads the stored angles from "Rotate".
    void Rotate(const General::Vector &radians);
    void SetRotationFromAxes(General::Vector back, General::Vector up, General::Vector right);
    void LookAt(const General::Vector &target, const General::Vector &up);
    void ResetUpVector() { LookAt(m_vTarget, General::Vector(0, 1, 0)); }
    // The navigation resets that are asked for, in the order rotate, track (the default
    // position of the camera's name), dolly (aim at the origin), roll (straighten the up
    // vector); the rotation is then kept as the second rotation vector.
    void ResetNavigation(bool rotate, bool track, bool dolly, bool roll);
    void Dolly(float amount);
    void TrackVertical(float amount);
    void TrackHorizontal(float amount);
    // Aims at the point, framing a sphere of the radius when focusing dollies, with the clipping
    // planes fitted to the sphere whatever its size.
    void FocusOn(const General::Vector &point, float radius);
    // Keeps the planes when they hold a sphere `distance` ahead of the camera, else puts them
    // in proportion to its radius (FocusPlanes).
    void FitPlanes(float distance, float radius);
    // The planes a focus gives an object of that radius: the near one close enough for the
    // camera to come near it, the far one far enough for the camera to zoom well away.
    struct Planes {
        float nearPlane, farPlane;
    };
    static Planes FocusPlanes(float radius);
    // A zoom brings the near plane to at most this share of the distance to the point it
    // approaches: the surface about that point stays whole however close the camera comes.
    static constexpr float kNearShareOfDistance = 0.25f;
    // Brings the near plane in to `nearPlane` when it stands farther out, as near as the far
    // plane lets it (within the depth buffer's reach); a move of the view, as a fit is.
    void LowerNearPlane(float nearPlane);
    // The least distance to a point at which the near plane can still stand that share before it.
    float ClosestApproach() const;
    // Whether the planes leave every shown object of the scene outside the view's depth (false
    // for a scene that shows none).
    bool PlanesHideEveryObject(const Scene &scene);
    // Says on the status line when the planes just given leave every object of the current
    // scene outside the view's depth, and how to bring it back; a later plane that shows one
    // again takes the words away.
    void SayWhetherPlanesHideScene();
    // Puts the planes around the depth the scene's shown objects take ahead of the camera,
    // which stays where it is, with the room a focus leaves for zooming in and out; false
    // (nothing changed) when none lies ahead of it.
    bool FitPlanesToScene(const Scene &scene);
    // The planes FitPlanesToScene puts around the scene's shown objects; false for none ahead.
    bool ScenePlanes(const Scene &scene, Planes &planes);
    // The Camera page's Reset, whichever page asks: the navigation resets that are ticked, then
    // planes that differ from the scene's fit (FitPlanesToScene) put around the current scene
    // again: a hidden scene comes back (the way the hidden-scene note names), a near plane
    // brought in close or typed far out takes the scene's size. With nothing ticked it still
    // fits them. True when the planes changed.
    bool ResetView(bool rotate, bool track, bool dolly, bool roll);
    // Under the test switch, logs where the camera stands after `what` (a focus, a drag, a
    // Reset): its distance to the target, its planes and whether they are the scene's fit.
    void LogUnderTest(const char *what);
    // The position the "Track" reset puts a camera of this name at.
    static General::Vector DefaultPosition(const QString &cameraName);

    // --- what a person set --------------------------------------------------
    // The rows of the placement a page sets (Rotate in degrees, as "Rotate" holds it).
    enum PlacementRow { kTranslateRow, kRotateRow, kScaleRow, kPivotRow, kPlacementRows };
    General::Vector PlacementNow(PlacementRow row) const;
    // A person set `row` from a page: the camera takes it, and the components that differ
    // from the placement as it stood are noted as set (the scene's outline holds them).
    void SetPlacementByPerson(PlacementRow row, const General::Vector &value);
    // The placement and field of view as the file holds them, for a page that rounds what it
    // shows: a value typed as the page shows the file's is the file's.
    General::Vector PlacementInFile(PlacementRow row) const { return m_aPlacementInFile[row]; }
    float FOVInFile() const { return m_fFOVInFile; }
    // The scene matches its file: what the camera holds now is what the file holds.
    void MatchesFile();

    // --- image plane ---------------------------------------------------------
    void SetImagePlane(const QString &fileName);
    // False when the file gave no image: a new file is refused with a message and the plane
    // keeps its picture; its own file (named by a scene) leaves it without one.
    bool LoadImagePlane(ImagePlane &plane, const QString &fileName, float opacity, bool activate);
    void UpdateImagePlane(ImagePlane &plane);
    General::Matrix GetImagePlaneMatrix(const ImagePlane &plane) const;

    float GetDistanceToTarget() const { return (m_vTarget - GetPosition()).Length(); }

    ImagePlane m_cImagePlane;
    General::Rect2D m_rViewRegion{0, 0, 1, 1};
    bool m_bRegionSet = false;
    bool m_bRegionFlag = false;
    General::AttributeInstance<bool> m_aOrthographic;
    float m_fAspect = 1.0f;
    General::AttributeFloatRange m_aFOV;
    General::AttributeFloatRange m_aNearPlane;
    General::AttributeFloatRange m_aFarPlane;
    General::Vector m_vRotation{0, 0, 0};  // radians
    General::Vector m_vTarget{0, 0, 0};
    General::Vector m_vPivot{0, 0, 0};
    General::Vector m_vRotationBackup{0, 0, 0};
    float m_fDollySensitivity = 2.0f;
    float m_fTrackSensitivity = 2.0f;
    float m_fRotateSensitivity = 2.0f;
    General::Matrix m_mModelView;
    General::Matrix m_mProjection;
    int32_t m_aViewport[4] = {0, 0, 0, 0};
    float m_fWidthRatio = 1.0f;
    float m_fHeightRatio = 1.0f;
    General::AttributeFloatRange m_a2DScale;
    General::AttributeFloatRange m_a2DAngle;
    General::AttributeFloatRange m_a2DXPos;
    General::AttributeFloatRange m_a2DYPos;
    General::AttributeBoolCollection m_aPictureResetChoices;
    General::EventGate m_aPictureReset;
    General::AttributeInstance<bool> m_aLockPan;
    General::AttributeInstance<bool> m_aLockRotate;
    General::AttributeInstance<bool> m_aLockZoom;
    General::AttributeBoolCollection m_aNavigationResetChoices;
    General::EventGate m_aNavigationReset;
    QString m_sCameraName;
    // The ends a double-click on a Camera page gave its plane sliders (near, far; 0 for none),
    // for the scene size and unit they were given at: every page of the camera shows them.
    // Not saved.
    struct PlaneSliderEnds {
        float side = -1.0f, unit = -1.0f;
        float end[2] = {0.0f, 0.0f};
    } m_cPlaneSliderEnds;
    std::unique_ptr<Camera> m_pNext;
    General::EventGate m_aEventGate;

private:
    void ReadViewState();
    // Puts a field of view, plane or scale given through its attribute (a row of the
    // camera's page, a connection) back within what the camera holds, together with the
    // bounds its slider spans; the attribute tells every row the value held.
    void HoldGivenValue(General::Attribute *attribute);
    // The whole view is drawn again through this camera, and its pages show it.
    void RedrawWhole();

    // Takes planes of the camera's own fitting (not held as values given to it), noting those
    // they replace for the scene's outline.
    void SetFittedPlanes(float nearPlane, float farPlane);

    bool m_bFittingPlanes = false;
    // The placement a person set, over what the file holds: the outline takes it in place of
    // the placement, which moving the view changes.
    General::Vector m_aPlacementSet[kPlacementRows];
    General::Vector m_aPlacementInFile[kPlacementRows];
    float m_fFOVInFile = 0.0f;
    // The planes a focus fitted and those it replaced: a fit is part of moving the view, so
    // the scene's outline keeps the replaced ones while the fitted ones stand.
    struct PlanesFit {
        bool fitted = false;
        float before[2] = {0.0f, 0.0f};
        float after[2] = {0.0f, 0.0f};
    } m_cPlanesFit;
    // A pick unprojects two points per ray and a drag casts many rays through one view: the
    // inverse is kept for as long as the matrices it was taken from stay as they are.
    struct UnProjectInverse {
        General::Matrix modelView;
        General::Matrix projection;
        double inverse[16] = {};
        bool taken = false;
        bool invertible = false;
    };
    mutable UnProjectInverse m_cUnProjectInverse;
};
