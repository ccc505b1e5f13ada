// The object information, mesh, material, camera and light pages of the Properties window.
#include "AttributeFixtures.h"
#include "InteractionFixtures.h"
#include "GuiApplication.h"
#include "foundation/Globals.h"
#include "gui/attributes/AttributeEditors.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/MaterialProperties.h"
#include "gui/properties/ObjectInfo.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/SceneServices.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An object whose levels are said to take 1.5 MiB.
class SizedObject : public Object {
public:
    // 1.5 × 1024 × 1024 bytes, a size whose figure in MiB has a fraction, so the test also sees
    // how the panel writes decimals.
    uint64_t GetMemorySize() const override { return 1572864; }
};

// Scene services that report a linear unit chosen by the test. The object installs itself for as
// long as it lives and leaves no services installed afterwards, so a test declares it before the
// page that reads the unit.
class Units : public SceneServices::Quiet {
public:
    Units() { Install(this); }
    ~Units() override { Install(nullptr); }
    int GetLinearUnit() const override { return unit; }
    int unit = 1;
};

class ScenePanels : public ::testing::Test {
protected:
    // The application must exist before any widget is made, and the attribute editors are
    // installed before a test can build a page that needs them.
    void SetUp() override
    {
        guitest::Application();
        GUI::InstallAttributeEditors();
        m_window = std::make_unique<GUI::PropertiesDialog>(nullptr, "props", true);
        m_window->show();
    }
    // The window goes first, so none of its pages is left to react when the picked node is cleared
    // and the editor factory removed. Those two are shared by the whole process and would
    // otherwise carry over into the next test.
    void TearDown() override
    {
        m_window.reset();
        General::PickedNode().SetValue(nullptr, true);
        General::InstallEditorFactory(nullptr);
    }

    // Builds the page for `type` in the shared window and returns it as `Panel`. The result is
    // null if the window made no page or one of another class, which is why tests that use the
    // pointer assert it first.
    template <class Panel>
    Panel *Show(const char *type, General::Node *node)
    {
        m_window->BuildPanel(QLatin1String(type), node);
        return dynamic_cast<Panel *>(m_window->GetPanel());
    }
    // Finds a widget at any depth of the current page by its Qt object name. Both the name and the
    // class must match, or the result is null; Text and Enter use it without checking, so they
    // need a page that has the widget.
    template <class W>
    W *Child(const char *name) const
    {
        return m_window->GetPanel()->findChild<W *>(QLatin1String(name));
    }
    QString Text(const char *name) const { return Child<QLabel>(name)->text(); }
    // Types a value into a slider's field as a person does.
    void Enter(const char *slider, const QString &text)
    {
        QLineEdit *edit = Child<GUI::TextSlider>(slider)->GetEdit();
        // Selecting the old text makes the typed keys replace it rather than add to it: "70" typed
        // over "35" must not become "3570". Return then commits the entry.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<GUI::PropertiesDialog> m_window;
};

TEST_F(ScenePanels, ObjectInfoShowsFiguresOfVisibleFacesAndMemory)
{
    // A panel on its own, without the window and without an object: the figures show dashes, the
    // levels show 0 and the active level is greyed.
    GUI::ObjectInfo none(nullptr, "info", true);
    auto label = [&none](const char *name) { return none.findChild<QLabel *>(QLatin1String(name)); };
    EXPECT_EQ(label("FaceCount")->text(), QStringLiteral("-"));
    EXPECT_EQ(label("MemoryUsage")->text(), QStringLiteral("-"));
    EXPECT_EQ(label("HighestLevel")->text(), QStringLiteral("0"));
    EXPECT_EQ(label("ActiveLevel")->text(), QStringLiteral("0"));
    EXPECT_FALSE(label("ActiveLevel")->isEnabled());
    EXPECT_FALSE(label("ActiveLevel_label")->isEnabled());
    EXPECT_EQ(label("FaceCount_label")->text(), QStringLiteral("Face Count"));

    // Two of nine faces hidden; the object's levels take 1,572,864 bytes.
    std::unique_ptr<SizedObject> object = MakeQuadGrid<SizedObject>();
    // Clearing this flag in a face's first index hides the face. The change counts only once
    // RebuildVisibleFaces has run, which gives 2 hidden faces and 9 - 2 = 7 in the Face Count
    // field.
    for (unsigned face : {0u, 1u})
        object->m_pQuads[face].m_iIndices[0] &= ~MeshFlags::kBit31;
    ASSERT_TRUE(object->RebuildVisibleFaces());
    ASSERT_EQ(object->m_iHiddenFaces, 2u);
    none.SetObject(object.get());
    EXPECT_EQ(label("FaceCount")->text(), QStringLiteral("7"));
    EXPECT_EQ(label("MemoryUsage")->text(), QStringLiteral("1.50"));
    EXPECT_EQ(label("HighestLevel")->text(), QStringLiteral("0"));
    EXPECT_EQ(label("ActiveLevel")->text(), QStringLiteral("0"));
    // Both levels read 0 with and without an object here, so the enabled state is what tells the
    // two cases apart.
    EXPECT_TRUE(label("ActiveLevel")->isEnabled());
    // `object` is declared after `none` and so is destroyed before it. The panel has to let go of
    // it first, or it would be left holding a dead pointer.
    none.SetObject(nullptr);
}

TEST_F(ScenePanels, TheGeometryPageShowsTheWindowsObjectAndLetsGoOfIt)
{
    std::unique_ptr<Object> object = MakeQuadGrid();
    auto *panel = Show<GUI::MeshProperties>("Geometry", object.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetInfo()->GetObject(), object.get());
    EXPECT_EQ(Text("FaceCount"), QStringLiteral("9"));
    // Releasing the node also takes the page down, so no page is showing the object when it is
    // destroyed at the end of the test.
    m_window->ReleaseNode();
    EXPECT_EQ(m_window->GetPanel(), nullptr);
}

TEST_F(ScenePanels, MaterialPanelShowsAndWritesOpacityAndGlossiness)
{
    Surface::Material material(3);
    material.m_aTransparency.SetValue(0.35f);
    material.m_aGlossiness.SetValue(40.0f);
    material.m_aAmbient.SetValue(General::Color(0.5f, 0.25f, 1.0f, 0.3f));
    // Connected to the opacity value to notice a write made while the page opens. Its value is
    // read after Connect, so whatever connecting itself does to it is not counted as a change.
    General::AttributeInstance<float> follower(QStringLiteral("follower"), false);
    material.m_aTransparency.Connect(&follower);
    const float before = follower.GetValue();

    auto *panel = Show<GUI::MaterialProperties>("Material", &material);
    ASSERT_TRUE(panel);
    // Opening the panel writes nothing.
    EXPECT_FLOAT_EQ(material.m_aTransparency.GetValue(), 0.35f);
    EXPECT_FLOAT_EQ(follower.GetValue(), before);
    // The slider shows the stored fraction as a percentage, 0.35 as 35. It is not inverted,
    // although the attribute is called transparency: entering an opacity of 70 stores 0.7.
    // Glossiness is shown as it is stored.
    EXPECT_NEAR(Child<GUI::TextSlider>("Opacity")->GetValue(), 35.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Glossiness")->GetValue(), 40.0f);
    const QColor ambient = Child<QFrame>("Ambient")->palette().color(QPalette::Window);
    // Channels are cut down, not rounded: 0.5 × 255 = 127.5 gives 127 and 0.25 × 255 = 63.75 gives
    // 63. The swatch is opaque although the colour's own alpha is 0.3.
    EXPECT_EQ(ambient, QColor(127, 63, 255, 255));
    EXPECT_EQ(Child<QLabel>("Ambient_label")->text(), QStringLiteral("Ambient"));
    EXPECT_EQ(Child<QPushButton>("Assign")->text(), QStringLiteral("Assign To Selected"));

    Enter("Opacity", QStringLiteral("70"));
    EXPECT_NEAR(material.m_aTransparency.GetValue(), 0.7f, 1e-6f);
    Enter("Glossiness", QStringLiteral("100"));
    EXPECT_FLOAT_EQ(material.m_aGlossiness.GetValue(), 100.0f);
}

// As in the program: every change of a material shows it again in the material pages.
class ShowingMeshHost : public MeshHost::Quiet {
public:
    ShowingMeshHost() { Install(this); }
    ~ShowingMeshHost() override { Install(nullptr); }
    bool HasScene() const override { return true; }
    // Can be reached from inside a page's own write, so the page may be asked to show the material
    // before its edit is finished. With no properties window open there is nothing to refresh.
    void ShowMaterialProperties() override
    {
        if (GUI::PropertiesDialog *first = GUI::PropertiesDialog::First())
            first->ShowNode(QStringLiteral("Material"), nullptr);
    }
};

TEST_F(ScenePanels, AMaterialPageFollowsChangesFromElsewhereAndKeepsItsOwnEdits)
{
    // Installed before the page is built, so that the edits below already run with the refresh in
    // place.
    ShowingMeshHost host;
    Surface::Material material(5);
    material.m_aTransparency.SetValue(0.2f);
    Show<GUI::MaterialProperties>("Material", &material);
    // The page shows the material again while it writes it: neither value is lost.
    Enter("Opacity", QStringLiteral("70"));
    EXPECT_NEAR(material.m_aTransparency.GetValue(), 0.7f, 1e-6f);
    Enter("Glossiness", QStringLiteral("90"));
    EXPECT_FLOAT_EQ(material.m_aGlossiness.GetValue(), 90.0f);
    // The second edit must not write back an older opacity that the page still held.
    EXPECT_NEAR(material.m_aTransparency.GetValue(), 0.7f, 1e-6f);
    // Set directly, not through the page. No events are processed before the check, so the slider
    // has to follow within this call.
    material.m_aGlossiness.SetValue(12.0f);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Glossiness")->GetValue(), 12.0f);
}

// A double-click on the Opacity slider at 50 makes 50 its top; 80 typed afterwards is taken
// and the slider widens to it, up to the material's own range.
TEST_F(ScenePanels, AfterADoubleClickTheMaterialPageTakesALargerValue)
{
    Surface::Material material(6);
    material.m_aTransparency.SetValue(0.5f);
    Show<GUI::MaterialProperties>("Material", &material);
    GUI::TextSlider *opacity = Child<GUI::TextSlider>("Opacity");
    QTest::mouseDClick(opacity->GetSlider(), Qt::LeftButton);
    // Asserted because the rest depends on it: with the top still at 100, a typed 80 would fit
    // anyway and prove nothing about widening.
    ASSERT_FLOAT_EQ(opacity->GetSlider()->GetMaximum(), 50.0f);
    // The rows build on each other. 80 is stored as 0.8 and lifts the top from 50 to 80; 500 then
    // starts from that top, is held at the material's limit of 1.0 and lifts it to 100.
    for (const auto &[typed, held] : {std::pair{"80", 0.8f}, std::pair{"500", 1.0f}}) {
        Enter("Opacity", QLatin1String(typed));
        EXPECT_FLOAT_EQ(material.m_aTransparency.GetValue(), held) << typed;
        EXPECT_FLOAT_EQ(opacity->GetSlider()->GetMaximum(), held * 100.0f) << typed;
    }
}

TEST_F(ScenePanels, ASwatchTakesAChosenColourAndACancelChangesNothing)
{
    Surface::Material material(4);
    material.m_aSpecular.SetValue(General::Color(0.2f, 0.2f, 0.2f, 0.5f));
    Show<GUI::MaterialProperties>("Material", &material);
    // Supplies the answer of the colour dialog while it is alive, so a click on a swatch does not
    // wait for a person.
    guitest::AttributeModals modals;
    QFrame *specular = Child<QFrame>("Specular");

    // A default QColor is invalid, which is how Qt's colour dialog reports a cancel. Its channels
    // read as opaque black, so writing it by mistake would turn r to 0 and alpha to 1.
    modals.color = QColor();  // cancelled
    QTest::mouseClick(specular, Qt::LeftButton);
    EXPECT_EQ(material.m_aSpecular.GetValue().r, 0.2f);
    EXPECT_EQ(material.m_aSpecular.GetValue().a, 0.5f);

    modals.color = QColor(255, 0, 51);
    QTest::mouseClick(specular, Qt::LeftButton);
    const General::Color chosen = material.m_aSpecular.GetValue();
    EXPECT_FLOAT_EQ(chosen.r, 1.0f);
    EXPECT_FLOAT_EQ(chosen.g, 0.0f);
    EXPECT_FLOAT_EQ(chosen.b, 0.2f);
    // The choice replaces the whole colour, alpha included: the 0.5 set above becomes 1 because
    // the chosen colour is opaque. Blue is 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(chosen.a, 1.0f);
    EXPECT_EQ(specular->palette().color(QPalette::Window), QColor(255, 0, 51));

    modals.color = QColor(0, 255, 0);
    QTest::mouseClick(Child<QFrame>("Diffuse"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(material.m_aDiffuse.GetValue().g, 1.0f);
}

TEST_F(ScenePanels, CameraPlanesFollowTheUnitAndKeepFarBeyondNear)
{
    Units units;
    units.unit = 0;  // millimetre: 10 shown per stored centimetre
    Camera camera;
    camera.m_sCameraName = QStringLiteral("Persp");
    camera.m_aNearPlane.SetValue(1.0f, true);
    camera.m_aFarPlane.SetValue(100.0f, true);
    Show<GUI::CameraProperties>("Camera", &camera);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("NearPlane")->GetValue(), 10.0f);

    // Typed values are in the shown unit and divided by 10 before they are stored: 20 becomes 2.
    Enter("NearPlane", QStringLiteral("20"));
    EXPECT_FLOAT_EQ(camera.m_aNearPlane.GetValue(), 2.0f);
    // A near plane of 0 comes as close as the far plane lets it, and the field shows it.
    Enter("NearPlane", QStringLiteral("0"));
    // The lowest near plane is a millionth of the far one: 100 × 1e-6 = 1e-4 stored, shown as
    // 1e-3.
    EXPECT_FLOAT_EQ(camera.m_aNearPlane.GetValue(), 1e-4f);
    EXPECT_FLOAT_EQ(camera.m_aFarPlane.GetValue(), 100.0f);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("NearPlane")->GetValue(), 1e-3f);

    // A far plane at or below the near one is refused: far stays beyond near, and shows so.
    Enter("NearPlane", QStringLiteral("50"));
    ASSERT_FLOAT_EQ(camera.m_aNearPlane.GetValue(), 5.0f);
    // 30 shown is 3 stored, below the near plane at 5. The checks ask only that far ends up beyond
    // near and that the field agrees with it to within 0.5.
    Enter("FarPlane", QStringLiteral("30"));
    QCoreApplication::processEvents();
    EXPECT_GT(camera.m_aFarPlane.GetValue(), camera.m_aNearPlane.GetValue());
    EXPECT_NEAR(Child<GUI::TextSlider>("FarPlane")->GetValue(), camera.m_aFarPlane.GetValue() * 10.0f, 0.5f);
    Enter("FarPlane", QStringLiteral("2000"));
    EXPECT_FLOAT_EQ(camera.m_aFarPlane.GetValue(), 200.0f);
    // Nor can near reach far.
    Enter("NearPlane", QStringLiteral("5000"));
    EXPECT_LT(camera.m_aNearPlane.GetValue(), camera.m_aFarPlane.GetValue());
}

TEST_F(ScenePanels, CameraPlaneRulesAsATable)
{
    // `other` is the far plane for Near and the near plane for Far.
    const struct {
        float shown, unit, other, nearWanted, farWanted;
    } cases[] = {
        // The planes are held against each other: a millionth of far to far less its
        // thousandth share for near, far from near plus its thousandth share to a million nears.
        {0.0f, 1.0f, 100.0f, 1e-4f, 100.1f},         {-5.0f, 1.0f, 100.0f, 1e-4f, 100.1f},
        {20.0f, 10.0f, 100.0f, 2.0f, 100.1f},        {200.0f, 1.0f, 100.0f, 99.9001f, 200.0f},
        {NAN, 1.0f, 100.0f, 1e-4f, 100.1f},          {50.0f, 1.0f, 0.0f, 50.0f, 1e-14f},
        {0.0f, 1.0f, 0.004f, 4e-9f, 0.004004f},      {1e9f, 1.0f, 2e-3f, 1.998e-3f, 2e3f},
        {0.0f, 1.0f, 2e8f, 200.0f, 2.002e8f},        {5e3f, 1.0f, 2e8f, 5e3f, 2.002e8f},
    };
    for (const auto &c : cases) {
        const float nearHeld = GUI::CameraPlanes::Near(c.shown, c.unit, c.other);
        const float farHeld = GUI::CameraPlanes::Far(c.shown, c.unit, c.other);
        // The tolerance is relative because the expected values run from 1e-14 to about 2e8. A
        // ten-thousandth is still fine enough to tell 100.1 from a far plane lying exactly on a
        // near plane of 100.
        EXPECT_NEAR(nearHeld, c.nearWanted, c.nearWanted * 1e-4f) << c.shown << " " << c.other;
        EXPECT_NEAR(farHeld, c.farWanted, c.farWanted * 1e-4f) << c.shown << " " << c.other;
    }
}

TEST_F(ScenePanels, OrthographicGreysTheFieldOfViewAndTheChecksWriteTheCamera)
{
    Camera camera;
    camera.m_aFOV.SetValue(0.5f, true);
    Show<GUI::CameraProperties>("Camera", &camera);
    // The angle is stored in radians and shown in degrees: 0.5 gives about 28.65.
    EXPECT_NEAR(Child<GUI::TextSlider>("FOV")->GetValue(), 0.5f * 180.0f / 3.1415f, 0.05f);
    QCheckBox *orthographic = Child<QCheckBox>("Orthographic");
    orthographic->click();
    EXPECT_TRUE(camera.m_aOrthographic.GetValue());
    EXPECT_FALSE(Child<GUI::TextSlider>("FOV")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("FOV_label")->isEnabled());
    orthographic->click();
    EXPECT_FALSE(camera.m_aOrthographic.GetValue());
    EXPECT_TRUE(Child<GUI::TextSlider>("FOV")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("FOV_label")->isEnabled());
    Child<QCheckBox>("LockZoom")->click();
    EXPECT_TRUE(camera.m_aLockZoom.GetValue());
    // Guards against the lock boxes being wired to each other's attributes.
    EXPECT_FALSE(camera.m_aLockPan.GetValue());
    Enter("FOV", QStringLiteral("90"));
    // The page converts with 3.1415, not with full pi. 90 degrees is stored as 1.57075 instead of
    // 1.570796, a gap this comparison would not let through, so both sides must keep the same
    // constant.
    EXPECT_FLOAT_EQ(camera.m_aFOV.GetValue(), 90.0f * 3.1415f / 180.0f);
}

TEST_F(ScenePanels, ResetWithRollOnlyStraightensAndTrackMovesASideCamera)
{
    Camera camera;
    camera.m_sCameraName = QStringLiteral("Side");
    camera.SetTranslate(General::Vector(10, 20, 30));
    // The slanted up vector (1, 1, 0) rolls the camera, so there is something for the reset to
    // straighten.
    camera.LookAt(General::Vector(0, 0, 0), General::Vector(1, 1, 0));
    Show<GUI::CameraProperties>("Camera", &camera);
    // The default: only "Roll" ticked. The camera stays where it is, its up vector straight.
    EXPECT_TRUE(Child<QCheckBox>("ResetRoll")->isChecked());
    QTest::mouseClick(Child<QPushButton>("Reset"), Qt::LeftButton);
    const General::Vector position = camera.GetPosition();
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(position.y, 20.0f, 1e-3f);
    EXPECT_NEAR(position.z, 30.0f, 1e-3f);
    // A right vector without a y part means that the camera is level again.
    EXPECT_NEAR(camera.GetRight().y, 0.0f, 1e-4f);

    // "Roll" is still ticked, so this reset does both. Track sends a camera named "Side" to (500,
    // 0, 0), whatever position it had.
    Child<QCheckBox>("ResetTrack")->click();
    QTest::mouseClick(Child<QPushButton>("Reset"), Qt::LeftButton);
    const General::Vector moved = camera.m_aTranslate.GetValue();
    EXPECT_FLOAT_EQ(moved.x, 500.0f);
    EXPECT_FLOAT_EQ(moved.y, 0.0f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f);
    // The reset must leave the rotation backup in step with the rotation.
    EXPECT_FLOAT_EQ(camera.m_vRotationBackup.x, camera.m_vRotation.x);
}

TEST_F(ScenePanels, TheTranslateFieldsMoveTheCamera)
{
    Camera camera;
    Show<GUI::CameraProperties>("Camera", &camera);
    // Enter works only on a TextSlider, so the keys are typed into the vector's field here. Field
    // 0 is x.
    QLineEdit *x = Child<GUI::VectorEditor>("Translate")->GetField(0);
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("42"));
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_FLOAT_EQ(camera.m_aTranslate.GetValue().x, 42.0f);
}

TEST_F(ScenePanels, LightPanelWritesIntensityAndColours)
{
    Light light;
    // Intensity and colours are plain members of the light, set before the page is built so that
    // it opens with them. Intensity is shown as a percentage, 0.25 as 25.
    light.m_fIntensity = 0.25f;
    light.m_cDiffuse = General::Color(0.5f, 0.5f, 0.5f, 1.0f);
    Show<GUI::LightProperties>("Light", &light);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Intensity")->GetValue(), 25.0f);
    EXPECT_EQ(Child<QFrame>("Diffuse")->palette().color(QPalette::Window), QColor(127, 127, 127));
    Enter("Intensity", QStringLiteral("50"));
    EXPECT_FLOAT_EQ(light.m_fIntensity, 0.5f);

    guitest::AttributeModals modals;
    modals.color = QColor();
    QTest::mouseClick(Child<QFrame>("Specular"), Qt::LeftButton);
    // The test has not set the specular colour, so this is the white the light starts with, kept
    // through the cancelled choice.
    EXPECT_FLOAT_EQ(light.m_cSpecular.r, 1.0f);
    EXPECT_EQ(Child<QFrame>("Specular")->palette().color(QPalette::Window), QColor(255, 255, 255));
    modals.color = QColor(0, 0, 255);
    QTest::mouseClick(Child<QFrame>("Specular"), Qt::LeftButton);
    // Blue is 1 both before and after the choice, so red falling from 1 to 0 is what proves that
    // the colour was written.
    EXPECT_FLOAT_EQ(light.m_cSpecular.r, 0.0f);
    EXPECT_FLOAT_EQ(light.m_cSpecular.b, 1.0f);
    EXPECT_EQ(Child<QFrame>("Specular")->palette().color(QPalette::Window), QColor(0, 0, 255));
}

}  // namespace
