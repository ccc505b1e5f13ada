#include "gui/properties/CameraProperties.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "foundation/attributes/FieldText.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"
#include "gui/layouts/CollapsableContainer.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/PanelRows.h"
#include "gui/editors/FloatSlider.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace GUI {

namespace {

// Angles convert with this value of pi throughout the panels.
constexpr float kPi = 3.1415f;
// The plane sliders' ends as shares of the brush's end on the scene (fifty times its largest
// side; a hundred without a mesh): the near plane's reaches past a mesh framed in the view,
// the far plane's twice as far as an import puts the far plane (5,000 sides).
constexpr float kNearEndOfBrushEnd = 0.1f;
constexpr float kFarEndOfBrushEnd = 200.0f;
// A click on a plane slider's groove moves the plane by this share of it, as a brush step does.
constexpr float kPlaneStepShare = 0.1f;

void Copy(const General::Vector &from, float (&to)[3])
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

General::Vector VectorOf(const float (&from)[3]) { return General::Vector(from[0], from[1], from[2]); }

VectorEditor *AddVectorRow(CollapsableFrame *frame, const QString &caption, const char *name, bool angles)
{
    auto *editor = new VectorEditor(frame, name);
    editor->SetAngles(angles);
    AddCaptionRow(frame, caption, editor);
    return editor;
}

QCheckBox *Check(QWidget *parent, const QString &text, const char *name, bool on)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(on);
    return box;
}

// Two check boxes side by side in one row without caption.
void AddCheckPair(CollapsableFrame *frame, QCheckBox *left, QCheckBox *right)
{
    auto *row = new QWidget(frame);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    left->setParent(row);
    right->setParent(row);
    layout->addWidget(left);
    layout->addWidget(right);
    AddCaptionRow(frame, QString(), row);
}

}  // namespace

float CameraPlanes::Near(float shown, float unitScale, float far) { return Camera::HeldNear(shown / unitScale, far); }

float CameraPlanes::Far(float shown, float unitScale, float near) { return Camera::HeldFar(shown / unitScale, near); }

// --- camera ----------------------------------------------------------------------

CameraProperties::CameraProperties(PropertiesDialog *owner) : PropertyList(owner)
{
    QVBoxLayout *layout = MakePanelLayout(this);
    CollapsableFrame *transform = AddGroup(this, layout, tr("Transform"));
    TV_CHECK(connect(AddVectorRow(transform, tr("Translate"), "Translate", false), &VectorEditor::valueChanged, this,
                     &CameraProperties::OnChangeTrans));
    TV_CHECK(connect(AddVectorRow(transform, tr("Rotate"), "Rotate", true), &VectorEditor::valueChanged, this,
                     &CameraProperties::OnChangeRotate));
    TV_CHECK(connect(AddVectorRow(transform, tr("Scale"), "Scale", false), &VectorEditor::valueChanged, this,
                     &CameraProperties::OnChangeScale));
    for (const auto &[text, name] : {std::pair{"Lock Pan", "LockPan"}, std::pair{"Lock Rotate", "LockRotate"},
                                     std::pair{"Lock Zoom", "LockZoom"}}) {
        QCheckBox *box = Check(transform, tr(text), name, false);
        AddCaptionRow(transform, QString(), box);
        TV_CHECK(connect(box, &QCheckBox::toggled, this, &CameraProperties::Update));
    }

    CollapsableFrame *projection = AddGroup(this, layout, QString());
    QCheckBox *orthographic = Check(projection, tr("Orthographic"), "Orthographic", false);
    AddCaptionRow(projection, QString(), orthographic);
    TV_CHECK(connect(orthographic, &QCheckBox::toggled, this, &CameraProperties::Update));
    m_pFOV = new TextSlider(1, projection, "FOV");
    m_pFOV->SetRange(20.0f, 120.0f);
    m_pFOV->SetLimits(Camera::kLeastFOV * 180.0f / kPi, Camera::kMostFOV * 180.0f / kPi);
    m_pFOVLabel = AddCaptionRow(projection, tr("FOV"), m_pFOV);
    TV_CHECK(connect(m_pFOV, &TextSlider::valueChanged, this, &CameraProperties::FOVChange));

    CollapsableFrame *planes = AddGroup(this, layout, QString());
    m_pNear = new TextSlider(Camera::kNearDecimals, planes, "NearPlane");
    AddCaptionRow(planes, tr("Near Plane"), m_pNear);
    TV_CHECK(connect(m_pNear, &TextSlider::valueChanged, this, &CameraProperties::NearChange));
    m_pFar = new TextSlider(Camera::kFarDecimals, planes, "FarPlane");
    AddCaptionRow(planes, tr("Far Plane"), m_pFar);
    // A plane's useful values span decades (a view of a mesh of 0.002 units or of 20,000): a
    // groove click steps by a share of the plane, never by a share of the slider.
    for (TextSlider *plane : {m_pNear, m_pFar}) {
        FloatSlider *slider = plane->GetSlider();
        slider->SetSpansDecades([slider](float value, bool up) {
            return BrushBounds::Step(value, kPlaneStepShare, slider->GetMaximum(), up);
        });
        TV_CHECK(connect(plane, &TextSlider::placeChanged, this, &CameraProperties::LogSliders));
        const int which = plane == m_pNear ? 0 : 1;
        TV_CHECK(connect(plane, &TextSlider::doubleClicked, this,
                         [this, which, slider] { SetNarrowedEnd(which, slider->GetMaximum()); }));
        TV_CHECK(connect(slider, &FloatSlider::widened, this, [this, which] { SetNarrowedEnd(which, 0.0f); }));
        TV_CHECK(connect(plane, &TextSlider::valueHeld, this, [this, which](float asked) { SayHeld(which, asked); }));
    }
    TV_CHECK(connect(m_pFar, &TextSlider::valueChanged, this, &CameraProperties::FarChange));

    CollapsableFrame *reset = AddGroup(this, layout, QString());
    AddCheckPair(reset, Check(reset, tr("Dolly"), "ResetDolly", false), Check(reset, tr("Track"), "ResetTrack", false));
    AddCheckPair(reset, Check(reset, tr("Rotate"), "ResetRotate", false), Check(reset, tr("Roll"), "ResetRoll", true));
    auto *button = new QPushButton(tr("Reset"), reset);
    button->setObjectName(QStringLiteral("Reset"));
    button->setFixedWidth(60);
    button->setAutoDefault(false);
    AddCaptionRow(reset, QString(), button);
    TV_CHECK(connect(button, &QPushButton::clicked, this, &CameraProperties::OnReset));
    m_pLayout = layout;

    Refresh();
    if (owner)
        owner->SetWhatsThis(this);
}

Camera *CameraProperties::GetCamera() const
{
    General::Node *node = GetShownNode();
    return node && General::TypeInfo::IsKindOf(node->GetTypeInfo(), &Camera::s_typeInfo) ? static_cast<Camera *>(node)
                                                                                          : nullptr;
}

void CameraProperties::EnableFOV(bool orthographic)
{
    m_pFOV->setEnabled(!orthographic);
    if (m_pFOVLabel)
        m_pFOVLabel->setEnabled(!orthographic);
}

void CameraProperties::Refresh()
{
    Camera *camera = GetCamera();
    if (!camera)
        return;
    m_bUpdating = true;
    Copy(camera->m_aTranslate.GetValue(), m_aTranslate);
    Copy(camera->m_vRotation, m_aRotate);
    Copy(camera->m_aScale.GetValue(), m_aScale);
    findChild<VectorEditor *>(QStringLiteral("Translate"))->SetValue(m_aTranslate);
    findChild<VectorEditor *>(QStringLiteral("Rotate"))->SetValue(m_aRotate);
    findChild<VectorEditor *>(QStringLiteral("Scale"))->SetValue(m_aScale);
    const float unit = Scene::LinearUnitScale();
    m_pFOV->setValue(camera->m_aFOV.GetValue() * 180.0f / kPi);
    FitPlaneSliders(*camera);
    LimitPlanes(*camera);
    m_pNear->setValue(camera->m_aNearPlane.GetValue() * unit);
    m_pFar->setValue(camera->m_aFarPlane.GetValue() * unit);
    findChild<QCheckBox *>(QStringLiteral("Orthographic"))->setChecked(camera->m_aOrthographic.GetValue());
    findChild<QCheckBox *>(QStringLiteral("LockPan"))->setChecked(camera->m_aLockPan.GetValue());
    findChild<QCheckBox *>(QStringLiteral("LockRotate"))->setChecked(camera->m_aLockRotate.GetValue());
    findChild<QCheckBox *>(QStringLiteral("LockZoom"))->setChecked(camera->m_aLockZoom.GetValue());
    EnableFOV(camera->m_aOrthographic.GetValue());
    ShowPictureRows(camera);
    m_bUpdating = false;
    LogSliders();
}

void CameraProperties::ShowPictureRows(Camera *camera)
{
    if (camera == m_pPictureOf)
        return;
    delete std::exchange(m_pPicture, nullptr);
    m_pPictureOf = camera;
    m_pPicture = new CollapsableContainer(this, true);
    m_pPicture->setObjectName(QStringLiteral("Picture"));
    m_pPicture->AddCategory(camera, QStringLiteral("+2D Transform"));
    m_pLayout->addWidget(m_pPicture, 0);
}

void CameraProperties::showEvent(QShowEvent *event)
{
    PropertyList::showEvent(event);
    // Once laid out, where the sliders stand on the screen.
    LogSliders();
}

void CameraProperties::resizeEvent(QResizeEvent *event)
{
    PropertyList::resizeEvent(event);
    // A window fitting itself to the page moves the sliders again.
    LogSliders();
}

void CameraProperties::LogSliders()
{
    // Told once the layout has settled: a field taking more digits moves the slider beside it.
    if (InteractionHost().TestSwitch())
        QTimer::singleShot(50, this, [this] { LogSlidersNow(); });
}

void CameraProperties::LogSlidersNow() const
{
    Camera *camera = GetCamera();
    const Scene *scene = Scene::GetCurrent();
    if (!InteractionHost().TestSwitch() || !camera || !scene)
        return;
    // Only what shows on the screen: a docked page may hold its Reset below its scroll area.
    const auto place = [](const QString &name, const QWidget *widget) {
        if (!widget || !widget->isVisible() || widget->visibleRegion().boundingRect() != widget->rect())
            return QString();
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        return QStringLiteral(" %1 at %2 %3 %4 %5;").arg(name).arg(at.x()).arg(at.y()).arg(widget->width()).arg(
            widget->height());
    };
    const QString line = QStringLiteral("Camera page:") + m_pNear->TestDescription(QStringLiteral("Near")) +
                         m_pFar->TestDescription(QStringLiteral("Far")) +
                         place(QStringLiteral("NearField"), m_pNear->GetEdit()) +
                         place(QStringLiteral("Reset"), findChild<QPushButton *>(QStringLiteral("Reset"))) +
                         (camera->PlanesHideEveryObject(*scene) ? QStringLiteral(" the scene is hidden")
                                                                : QStringLiteral(" the scene is shown"));
    Log("%s\n", line.toLocal8Bit().constData());
}

void CameraProperties::FitPlaneSliders(Camera &camera)
{
    // A value past an end widens the slider to it; the ends come back once the value is within
    // them again, as a page opened then would show them. Set here with the value in view: the
    // refresh may come from within the slider's own change, which sets no value again.
    const float side = BrushBounds::SceneSide(), unit = Scene::LinearUnitScale();
    Camera::PlaneSliderEnds &narrowed = camera.m_cPlaneSliderEnds;
    if (narrowed.side != side || narrowed.unit != unit)
        narrowed = Camera::PlaneSliderEnds{};
    const float end = BrushBounds::EndFor(side) * unit;
    const float fitted[2] = {end * kNearEndOfBrushEnd, end * kFarEndOfBrushEnd};
    const float values[2] = {camera.m_aNearPlane.GetValue() * unit, camera.m_aFarPlane.GetValue() * unit};
    TextSlider *const sliders[2] = {m_pNear, m_pFar};
    for (int i = 0; i < 2; ++i) {
        // A value taken past a narrowed end ends the narrowing, as on any slider.
        if (values[i] > narrowed.end[i])
            narrowed.end[i] = 0.0f;
        if (sliders[i]->GetSlider()->isSliderDown())
            continue;
        sliders[i]->SetRange(0.0f, std::max(narrowed.end[i] > 0.0f ? narrowed.end[i] : fitted[i], values[i]));
    }
}

void CameraProperties::SetNarrowedEnd(int which, float end)
{
    Camera *camera = GetCamera();
    if (!camera)
        return;
    Camera::PlaneSliderEnds &narrowed = camera->m_cPlaneSliderEnds;
    const float side = BrushBounds::SceneSide(), unit = Scene::LinearUnitScale();
    if (narrowed.side != side || narrowed.unit != unit)
        narrowed = Camera::PlaneSliderEnds{side, unit, {0.0f, 0.0f}};
    narrowed.end[which] = end;
    PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
}

void CameraProperties::LimitPlanes(const Camera &camera)
{
    const float unit = Scene::LinearUnitScale();
    const float nearPlane = camera.m_aNearPlane.GetValue(), farPlane = camera.m_aFarPlane.GetValue();
    m_pNear->SetLimits(Camera::HeldNear(0.0f, farPlane) * unit, Camera::HeldNear(std::numeric_limits<float>::max(), farPlane) * unit);
    m_pFar->SetLimits(Camera::HeldFar(0.0f, nearPlane) * unit,
                      Camera::HeldFar(std::numeric_limits<float>::max(), nearPlane) * unit);
}

void CameraProperties::Update()
{
    Camera *camera = GetCamera();
    if (m_bUpdating || !camera)
        return;
    camera->m_aOrthographic.SetValue(findChild<QCheckBox *>(QStringLiteral("Orthographic"))->isChecked(), true);
    camera->m_aLockPan.SetValue(findChild<QCheckBox *>(QStringLiteral("LockPan"))->isChecked(), true);
    camera->m_aLockRotate.SetValue(findChild<QCheckBox *>(QStringLiteral("LockRotate"))->isChecked(), true);
    camera->m_aLockZoom.SetValue(findChild<QCheckBox *>(QStringLiteral("LockZoom"))->isChecked(), true);
    EnableFOV(camera->m_aOrthographic.GetValue());
    Interface::Redraw();
}

void CameraProperties::FOVChange(float value)
{
    Camera *camera = GetCamera();
    if (m_bUpdating || !camera)
        return;
    // Typed as the page shows the file's value, the file's value: set back is no change.
    const float file = camera->FOVInFile();
    const bool back = m_pFOV->Format(value) == m_pFOV->Format(file * 180.0f / kPi);
    camera->m_aFOV.SetValue(back ? file : Camera::HeldFOV(value * kPi / 180.0f), true);
    Interface::Redraw();
}

void CameraProperties::NearChange(float value)
{
    Camera *camera = GetCamera();
    if (m_bUpdating || !camera)
        return;
    camera->m_aNearPlane.SetValue(CameraPlanes::Near(value, Scene::LinearUnitScale(), camera->m_aFarPlane.GetValue()),
                                  true);
    LimitPlanes(*camera);
    ForgetHeldNote();
    camera->SayWhetherPlanesHideScene();
    Interface::Redraw();
    LogSliders();
}

void CameraProperties::FarChange(float value)
{
    Camera *camera = GetCamera();
    if (m_bUpdating || !camera)
        return;
    camera->m_aFarPlane.SetValue(CameraPlanes::Far(value, Scene::LinearUnitScale(), camera->m_aNearPlane.GetValue()),
                                 true);
    LimitPlanes(*camera);
    ForgetHeldNote();
    camera->SayWhetherPlanesHideScene();
    Interface::Redraw();
    LogSliders();
}

void CameraProperties::ForgetHeldNote()
{
    // A plane taken as asked, or Reset, ends what an earlier held value said.
    int state = 0;
    const QString said = General::Shell().GetStatusMessage(state);
    if (said.startsWith(tr("The near plane stops at")) || said.startsWith(tr("The far plane stops at")))
        General::Shell().SetStatusMessage(QString(), 0);
}

void CameraProperties::SayHeld(int which, float asked)
{
    Camera *found = GetCamera();
    if (m_bUpdating || !found)
        return;
    Camera &camera = *found;
    // A plane asked for beyond what the camera holds against the other stops short of it: the
    // field shows where, and the status line says why, after the note of a hidden scene.
    const float unit = Scene::LinearUnitScale();
    const float held = (which == 0 ? camera.m_aNearPlane : camera.m_aFarPlane).GetValue() * unit;
    if (!std::isfinite(asked) || std::abs(held - asked) <= std::abs(asked) * 1e-4f)
        return;
    const QString nearText = General::FieldText(camera.m_aNearPlane.GetValue() * unit, Camera::kNearDecimals, true);
    const QString farText = General::FieldText(camera.m_aFarPlane.GetValue() * unit, Camera::kFarDecimals, true);
    QString why;
    if (which == 0)
        why = asked > held ? tr("The near plane stops at %1, just short of the far plane (%2).").arg(nearText, farText)
                           : tr("The near plane stops at %1: the far plane (%2) is at most a million times as far.")
                                 .arg(nearText, farText);
    else
        why = asked < held ? tr("The far plane stops at %1, just beyond the near plane (%2).").arg(farText, nearText)
                           : tr("The far plane stops at %1: at most a million times as far as the near plane (%2).")
                                 .arg(farText, nearText);
    // The note of a hidden scene made anew, not read back: a held value asked for again would
    // find this note behind it.
    camera.SayWhetherPlanesHideScene();
    int state = 0;
    const Scene *scene = Scene::GetCurrent();
    const bool hidden = scene && camera.PlanesHideEveryObject(*scene);
    const QString note = hidden ? General::Shell().GetStatusMessage(state) : QString();
    General::Shell().SetStatusMessage(hidden ? note + QLatin1Char(' ') + why : why, 1);
}

void CameraProperties::OnReset()
{
    Camera *camera = GetCamera();
    if (!camera)
        return;
    const auto on = [this](const char *name) { return findChild<QCheckBox *>(QLatin1String(name))->isChecked(); };
    camera->ResetView(on("ResetRotate"), on("ResetTrack"), on("ResetDolly"), on("ResetRoll"));
    // The sliders span the scene again: a value typed far beyond it widened them, and the
    // planes Reset gives would stand at the groove's very end, with no room to click beside.
    // The handles take the new planes first, so that the narrower ends need not widen to the
    // old ones.
    const float unit = Scene::LinearUnitScale();
    m_bUpdating = true;
    m_pNear->setValue(camera->m_aNearPlane.GetValue() * unit);
    m_pFar->setValue(camera->m_aFarPlane.GetValue() * unit);
    m_bUpdating = false;
    camera->m_cPlaneSliderEnds = Camera::PlaneSliderEnds{};
    ForgetHeldNote();
    camera->SayWhetherPlanesHideScene();
    PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
    Interface::Redraw();
}

void CameraProperties::SetRowTyped(Camera &camera, int row, const float (&shown)[3])
{
    const auto which = Camera::PlacementRow(row);
    const bool angles = which == Camera::kRotateRow;
    // The editor holds radians for Rotate; the camera's row holds degrees, as the fields show.
    const General::Vector before = angles ? camera.m_vRotation : camera.PlacementNow(which);
    const General::Vector file = camera.PlacementInFile(which);
    General::Vector value = camera.PlacementNow(which);
    float General::Vector::*components[3] = {&General::Vector::x, &General::Vector::y, &General::Vector::z};
    for (int i = 0; i < 3; ++i) {
        float General::Vector::*c = components[i];
        if (shown[i] == before.*c)
            continue;
        value.*c = angles ? shown[i] * 180.0f / kPi : shown[i];
        if (General::FieldText(value.*c, 3) == General::FieldText(file.*c, 3))
            value.*c = file.*c;
    }
    if (which == Camera::kScaleRow)
        value = Camera::HeldScale(value);
    camera.SetPlacementByPerson(which, value);
}

void CameraProperties::OnChangeTrans()
{
    if (Camera *camera = GetCamera()) {
        SetRowTyped(*camera, Camera::kTranslateRow, m_aTranslate);
        camera->SayWhetherPlanesHideScene();
    }
    Interface::Redraw();
}

void CameraProperties::OnChangeRotate()
{
    if (Camera *camera = GetCamera()) {
        SetRowTyped(*camera, Camera::kRotateRow, m_aRotate);
        camera->SayWhetherPlanesHideScene();
    }
    Interface::Redraw();
}

void CameraProperties::OnChangeScale()
{
    if (Camera *camera = GetCamera()) {
        SetRowTyped(*camera, Camera::kScaleRow, m_aScale);
        // The fields show the scale the camera holds, not a 0 or a negative typed.
        camera->SayWhetherPlanesHideScene();
        Copy(camera->m_aScale.GetValue(), m_aScale);
        findChild<VectorEditor *>(QStringLiteral("Scale"))->SetValue(m_aScale);
    }
    Interface::Redraw();
}

// --- light -----------------------------------------------------------------------

LightProperties::LightProperties(PropertiesDialog *owner) : PropertyList(owner)
{
    QVBoxLayout *layout = MakePanelLayout(this);
    CollapsableFrame *transform = AddGroup(this, layout, tr("Transform"));
    TV_CHECK(connect(AddVectorRow(transform, tr("Translate"), "Translate", false), &VectorEditor::valueChanged, this,
                     &LightProperties::OnChangeTrans));
    CollapsableFrame *colours = AddGroup(this, layout, QString());
    auto *intensity = new TextSlider(0, colours, "Intensity");
    intensity->SetRange(0.0f, 100.0f);
    intensity->SetRangeFollowsValue(false);  // a percentage of the light's colours
    AddCaptionRow(colours, tr("Intensity"), intensity);
    TV_CHECK(connect(intensity, &TextSlider::valueChanged, this, &LightProperties::Update));
    AddCaptionRow(colours, tr("Diffuse"), MakeColorSwatch(colours, QStringLiteral("Diffuse"), this));
    AddCaptionRow(colours, tr("Specular"), MakeColorSwatch(colours, QStringLiteral("Specular"), this));
    Refresh();
    if (owner)
        owner->SetWhatsThis(this);
}

Light *LightProperties::GetLight() const
{
    // Lights have no class record of their own: the window's page type says what it shows.
    General::Node *node = GetShownNode();
    if (!node || !GetOwner() || GetOwner()->GetTypeName() != QLatin1String("Light"))
        return nullptr;
    return dynamic_cast<Light *>(node);
}

void LightProperties::Refresh()
{
    Light *light = GetLight();
    if (!light)
        return;
    m_bUpdating = true;
    Copy(light->m_aTranslate.GetValue(), m_aTranslate);
    findChild<VectorEditor *>(QStringLiteral("Translate"))->SetValue(m_aTranslate);
    findChild<TextSlider *>(QStringLiteral("Intensity"))->setValue(light->m_fIntensity * 100.0f);
    PaintSwatch(findChild<QFrame *>(QStringLiteral("Diffuse")), light->m_cDiffuse);
    PaintSwatch(findChild<QFrame *>(QStringLiteral("Specular")), light->m_cSpecular);
    m_bUpdating = false;
}

void LightProperties::Update()
{
    Light *light = GetLight();
    if (m_bUpdating || !light)
        return;
    light->m_fIntensity = findChild<TextSlider *>(QStringLiteral("Intensity"))->GetValue() / 100.0f;
    SceneInfoDialog::RefreshAll();
    Interface::Redraw();
}

void LightProperties::OnChangeTrans()
{
    if (Light *light = GetLight())
        light->SetTranslate(VectorOf(m_aTranslate));
    Interface::Redraw();
}

bool LightProperties::eventFilter(QObject *watched, QEvent *event)
{
    auto *swatch = qobject_cast<QFrame *>(watched);
    if (event->type() != QEvent::MouseButtonRelease || !swatch)
        return false;
    Light *light = GetLight();
    General::Color picked;
    if (!light || !AskSwatchColor(swatch, this, picked))
        return true;
    if (swatch->objectName() == QLatin1String("Diffuse"))
        light->m_cDiffuse = picked;
    else if (swatch->objectName() == QLatin1String("Specular"))
        light->m_cSpecular = picked;
    Refresh();
    Interface::Redraw();
    return true;
}

}  // namespace GUI
