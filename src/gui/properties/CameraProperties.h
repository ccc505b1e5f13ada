#pragma once
// The "Camera" and "Light" pages, whichever road opens them (a menu, the Object List, a
// window following the pick). The camera page edits the transformation, the
// projection (orthographic, field of view, near and far planes in the user's length
// unit, on sliders spanning the scene's size), the navigation locks and the 2D picture
// transform, and resets the view in the ways that are ticked, with planes that hid the whole
// scene put around it again; the
// light page edits the light's direction, intensity and colours. The node is read from
// the owning window every time; each edit writes it at once and redraws the view.

#include "gui/dialogs/PropertyList.h"

class Camera;
class Light;
class QLabel;
class QVBoxLayout;

namespace GUI {

class CollapsableContainer;
class TextSlider;

// The stored planes for a shown value, as the camera holds them: near above zero and short
// of far, far beyond near.
struct CameraPlanes {
    static float Near(float shown, float unitScale, float far);
    static float Far(float shown, float unitScale, float near);
};

class CameraProperties : public PropertyList {
    Q_OBJECT

public:
    explicit CameraProperties(PropertiesDialog *owner);

    void Refresh() override;
    Camera *GetCamera() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public slots:
    // Writes the four check boxes to the camera.
    void Update();
    void FOVChange(float value);
    void NearChange(float value);
    void FarChange(float value);
    void OnReset();
    void OnChangeTrans();
    void OnChangeRotate();
    void OnChangeScale();

private:
    // Gives the camera the row a person typed into (the editor's three floats, radians for
    // Rotate): the component typed, or the file's value where it was typed as the page shows it.
    void SetRowTyped(Camera &camera, int row, const float (&shown)[3]);
    void EnableFOV(bool orthographic);
    // The plane sliders span the scene's size, as the brush sliders do, or end where a
    // double-click on any page of the camera put the end, for as long as the scene keeps its
    // size and unit; set again on each refresh, so that every page of the camera shows one
    // value at one place. One held under the pointer keeps its range until let go.
    void FitPlaneSliders(Camera &camera);
    // A double-click made plane `which`'s value its slider's end (`end` 0: a push past that end
    // took it back): every page of the camera takes it.
    void SetNarrowedEnd(int which, float end);
    // Plane `which` (0 near, 1 far), asked for at `asked` as shown, was held short of it.
    void SayHeld(int which, float asked);
    // Clears the status line when it still tells of a plane held short.
    static void ForgetHeldNote();
    // The plane fields take what the camera can hold of each plane against the other.
    void LimitPlanes(const Camera &camera);
    // Under the test switch, the plane sliders' values, ends and places, and whether the
    // planes leave the scene out of the view: scripts driving real input read them.
    void LogSliders();
    void LogSlidersNow() const;
    // The rows of the camera's 2D picture transform and its reset, as the attribute rows
    // show them: built again for another camera.
    void ShowPictureRows(Camera *camera);

    bool m_bUpdating = false;
    TextSlider *m_pFOV;
    TextSlider *m_pNear;
    TextSlider *m_pFar;
    QLabel *m_pFOVLabel;
    QVBoxLayout *m_pLayout = nullptr;
    CollapsableContainer *m_pPicture = nullptr;
    const Camera *m_pPictureOf = nullptr;
    // What the vector editors edit; the node takes them on each change.
    float m_aTranslate[3] = {0, 0, 0};
    float m_aRotate[3] = {0, 0, 0};
    float m_aScale[3] = {1, 1, 1};
};

class LightProperties : public PropertyList {
    Q_OBJECT

public:
    explicit LightProperties(PropertiesDialog *owner);

    void Refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    Light *GetLight() const;

public slots:
    // Intensity from the slider (percent).
    void Update();
    void OnChangeTrans();

private:
    bool m_bUpdating = false;
    float m_aTranslate[3] = {0, 0, 0};
};

}  // namespace GUI
