// Settings changed as a person changes them (the Preferences window, the brush page) act in
// the running window: imports follow the linear unit and the autofocus choice, picks the
// back-face choice, focusing the dolly choice, saves the file-size choice, mouse moves the
// selection-follows-mouse switch; open Properties pages follow the view and the
// preferences; the object-selection brush's rectangles.
#include "WindowFixture.h"

#include "app/dialogs/PreferencesDialog.h"
#include "app/settings/Preferences.h"
#include "gui/editors/TextSlider.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/BrushProperties.h"
#include "gui/properties/CameraProperties.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "platform/ZipArchive.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

#include <cmath>
#include <vector>

using General::Vector;

namespace {

// One quad grid of n x n faces in the z = 0 plane around (x0, 0), its faces wound towards
// +z (towards -z with `back`).
void WritePlane(const QString &file, float x0, float side, bool back = false)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    const int n = 4;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "v " << x0 + side * (float(i) / n - 0.5f) << ' ' << side * (float(j) / n - 0.5f) << " 0\n";
    const auto at = [](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (back)
                text << "f " << at(i, j) << ' ' << at(i, j + 1) << ' ' << at(i + 1, j + 1) << ' ' << at(i + 1, j) << '\n';
            else
                text << "f " << at(i, j) << ' ' << at(i + 1, j) << ' ' << at(i + 1, j + 1) << ' ' << at(i, j + 1) << '\n';
        }
}

class PreferenceEffectsTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!apptest::HasGL())
            return;
        Build();
    }
    void TearDown() override
    {
        if (m_window) {
            // The next window starts from the defaults again.
            Preferences &p = *m_window->GetPreferences();
            p.LinearUnit = 1;
            p.ImportFocusEmptyScene = true;
            p.ImportFocusAlways = false;
            p.DollyWithFocus = true;
            p.SculptBothSides = true;
            p.SmallFileSize = false;
            p.SpareFlagE = false;
        }
        MainWindowTest::TearDown();
    }

    Interface &Controller() { return *m_window->GetInterface(); }
    Scene &TheScene() { return *m_window->GetScene(); }
    SceneView &View() { return *m_window->GetView(); }
    Camera &TheCamera() { return *TheScene().m_pActiveCamera; }

    // The Preferences window, opened from the Windows menu.
    GUI::PreferencesDialog &PreferencesWindow()
    {
        if (!GUI::PreferencesDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Preferences")});
        return *GUI::PreferencesDialog::First();
    }
    template <class T> T *Field(const char *name)
    {
        T *field = PreferencesWindow().findChild<T *>(QLatin1String(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    void Choose(const char *combo, int index)
    {
        auto *box = Field<QComboBox>(combo);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Enter(const char *name, const QString &text)
    {
        auto *edit = Field<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
    Object *Import(const QString &file)
    {
        Controller().OpenFile(true, file, 0);
        Object *last = nullptr;
        for (Object *object = TheScene().m_pObjects; object; object = object->m_pNextObject)
            last = object;
        return last;
    }
    QPoint Pixel(const Vector &world)
    {
        const Vector s = TheCamera().WorldToScreen(world, false);
        return QPoint(int(std::lround((s.x + 1.0) * 0.5 * View().width())),
                      int(std::lround((1.0 - s.y) * 0.5 * View().height())));
    }
};

// Preferences > User Interface > Linear Units: an import is read in the chosen unit.
TEST_F(PreferenceEffectsTest, AnImportIsScaledFromTheChosenLinearUnit)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("plane.obj"), 0.0f, 10.0f);
    const struct {
        int unit;  // the combo's entry: 0 mm, 1 cm, 2 m, 3 inch
        float side;
    } cases[] = {{1, 10.0f}, {0, 1.0f}, {2, 1000.0f}, {3, 25.4f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        Choose("LinearUnit", c.unit);
        TheScene().Clear(true);
        Object *object = Import(File("plane.obj"));
        ASSERT_NE(object, nullptr);
        const AABB box = object->GetWorldAABB(true);
        EXPECT_NEAR(box.m_vMax.x - box.m_vMin.x, c.side, c.side * 1e-4f);
    }
}

// The import's autofocus, A (Focus on selection) and F (Focus on mouse) leave an object of
// any size whole between the camera's clipping planes and drawn: cubes of side 0.002, 0.2 (a
// 2-unit cube read in millimetres), 2,000 and 200,000. The import and A frame it whole in the
// view; after each focus a pick at the view's middle meets it, and the import sizes the brush
// to it.
TEST_F(PreferenceEffectsTest, FocusKeepsTinyAndHugeObjectsWholeInTheView)
{
    REQUIRE_WINDOW_GL();
    const struct {
        int unit;  // the combo's entry: 0 mm, 1 cm
        float written, side;
    } cases[] = {{1, 0.002f, 0.002f}, {0, 2.0f, 0.2f}, {1, 2000.0f, 2000.0f}, {1, 200000.0f, 200000.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        Choose("LinearUnit", c.unit);
        TheScene().Clear(true);
        apptest::WriteCube(File("cube.obj"), c.written);
        Object *cube = Import(File("cube.obj"));
        ASSERT_NE(cube, nullptr);
        const AABB box = cube->GetWorldAABB(true);
        ASSERT_NEAR(box.GetMaxSize(), c.side, c.side * 1e-3f);
        const Brush *tool = Controller().m_pCurrentTool;
        ASSERT_NE(tool, nullptr);
        EXPECT_NEAR(tool->GetSize(), c.side * m_window->GetPreferences()->ImportSizeFactor, c.side * 1e-4f);
        const auto whole = [&](const char *when, bool framed) {
            SCOPED_TRACE(when);
            // The cube's own pixels: the frame with it against the frame without it (the
            // frame also leaves the camera's matrices as drawn, for the pixels and the pick).
            cube->m_bVisible = false;
            const QImage hidden = Frame();
            cube->m_bVisible = true;
            const QImage shown = Frame();
            shown.save(QStringLiteral(TEVRIN_SCREENSHOTS "/focus_%1_%2.png").arg(double(c.side)).arg(QLatin1String(when)));
            EXPECT_GT(apptest::DifferingPixels(shown, hidden), View().width() * View().height() / 50);
            const Camera &camera = TheCamera();
            for (int corner = 0; corner < 8; ++corner) {
                const Vector at = box.GetCorner(corner);
                const float depth = (at - camera.GetPosition()).Dot(camera.GetForward());
                EXPECT_GT(depth, camera.m_aNearPlane.GetValue()) << corner;
                EXPECT_LT(depth, camera.m_aFarPlane.GetValue()) << corner;
                if (!framed)
                    continue;
                const QPoint pixel = Pixel(at);
                EXPECT_TRUE(View().rect().contains(pixel)) << corner << " at " << pixel.x() << ", " << pixel.y();
            }
            const QPoint middle = View().rect().center();
            EXPECT_EQ(InteractionHost().Pick(float(middle.x()), float(middle.y())).object, cube);
        };
        whole("import", true);
        // Carried away by a dolly, the cube comes back with A.
        TheCamera().Dolly(-c.side * 3.0f);
        QTest::mouseMove(&View(), View().rect().center());
        QTest::keyClick(m_window.get(), Qt::Key_A);
        whole("A", true);
        // F aims at the point under the pointer, at the brush's scale.
        QTest::mouseMove(&View(), View().rect().center() + QPoint(2, 2));
        QTest::mouseMove(&View(), View().rect().center());
        QTest::keyClick(m_window.get(), Qt::Key_F);
        whole("F", false);
        // Near typed 0 on the camera page comes as close as the far plane lets it, at any size:
        // far stays, both fields show what the camera holds, and the cube stays between them.
        auto *page = PropertiesPage<GUI::CameraProperties>("Camera");
        ASSERT_NE(page, nullptr);
        const auto field = [page](const char *name) {
            return page->findChild<GUI::TextSlider *>(QLatin1String(name));
        };
        const float farBefore = TheCamera().m_aFarPlane.GetValue();
        QLineEdit *nearField = field("NearPlane")->GetEdit();
        nearField->setFocus();
        nearField->selectAll();
        QTest::keyClick(nearField, Qt::Key_Backspace);
        QTest::keyClicks(nearField, QStringLiteral("0"));
        QTest::keyClick(nearField, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(TheCamera().m_aFarPlane.GetValue(), farBefore);
        EXPECT_NEAR(TheCamera().m_aNearPlane.GetValue(), farBefore / Camera::kMostDepthRatio, farBefore * 1e-9f);
        const float unit = Scene::LinearUnitScale();
        EXPECT_NEAR(field("NearPlane")->GetValue(), TheCamera().m_aNearPlane.GetValue() * unit,
                    TheCamera().m_aNearPlane.GetValue() * unit * 1e-3f);
        EXPECT_NEAR(field("FarPlane")->GetValue(), farBefore * unit, farBefore * unit * 1e-3f);
        whole("near 0", false);
    }
}

// Preferences > Navigation > Import Autofocus: the camera frames the first import, every
// import, or none.
TEST_F(PreferenceEffectsTest, ImportAutofocusFramesTheImportsItNames)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("near.obj"), 0.0f, 10.0f);
    WritePlane(File("far.obj"), 300.0f, 40.0f);
    const struct {
        int choice;  // 0 "Empty Scene Only", 1 "Always", 2 "Never"
        bool first, second;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        Choose("ImportAutoFocus", c.choice);
        TheScene().Clear(true);
        TheCamera().SetTranslate(Vector(0, 200, 500));
        Vector before = TheCamera().GetPosition();
        Import(File("near.obj"));
        EXPECT_EQ(!(TheCamera().GetPosition() == before), c.first);
        before = TheCamera().GetPosition();
        Import(File("far.obj"));
        EXPECT_EQ(!(TheCamera().GetPosition() == before), c.second);
    }
}

// Preferences > Backface > Sculpt Both Sides: a plane turned away from the camera is hit
// only with it on.
TEST_F(PreferenceEffectsTest, SculptBothSidesDecidesWhetherABackFaceIsHit)
{
    REQUIRE_WINDOW_GL();
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both);
        Field<QCheckBox>("SculptBothSides")->setChecked(both);
        int hits = 0;
        for (const bool back : {false, true}) {
            WritePlane(File("plane.obj"), 0.0f, 10.0f, back);
            TheScene().Clear(true);
            Import(File("plane.obj"));
            TheCamera().FocusOn(Vector(0, 0, 0), 10.0f);
            Interface::Redraw();
            const QPoint centre = Pixel(Vector(0.5f, 0.5f, 0));
            const PickHit hit = InteractionHost().Pick(float(centre.x()), float(centre.y()));
            hits += hit.object != nullptr;
        }
        EXPECT_EQ(hits, both ? 2 : 1);
    }
}

// Preferences > Navigation > Dolly With Focus: off, focusing moves the camera to the
// selection at the distance it had.
TEST_F(PreferenceEffectsTest, DollyWithFocusOffKeepsTheCamerasDistance)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("plane.obj"), 0.0f, 10.0f);
    Import(File("plane.obj"));
    for (const bool dolly : {true, false}) {
        SCOPED_TRACE(dolly);
        Field<QCheckBox>("DollyWithFocus")->setChecked(dolly);
        TheCamera().FocusOn(Vector(50, 0, 0), 0.0f);
        TheCamera().Dolly(-300.0f);
        const float distance = TheCamera().GetDistanceToTarget();
        Controller().RunCommand("Focus on selection");
        EXPECT_NEAR(TheCamera().m_vTarget.x, 0.0f, 1e-3f);
        if (dolly)
            EXPECT_LT(TheCamera().GetDistanceToTarget(), distance * 0.5f);
        else
            EXPECT_NEAR(TheCamera().GetDistanceToTarget(), distance, distance * 1e-3f);
    }
}

// Preferences > Files > Small File Size: a saved scene is a zip archive with it on and a
// plain scene file with it off; either opens again.
TEST_F(PreferenceEffectsTest, SmallFileSizeDecidesWhetherASavedSceneIsAnArchive)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("plane.obj"), 0.0f, 10.0f);
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small);
        Field<QCheckBox>("SmallFileSize")->setChecked(small);
        TheScene().Clear(true);
        Import(File("plane.obj"));
        const QString saved = File(small ? "small.tev" : "plain.tev");
        TheScene().m_sFileName = saved;
        ASSERT_TRUE(Controller().SaveScene(false));
        EXPECT_EQ(ZipArchive::LooksLikeZip(saved), small);
        TheScene().Clear(true);
        Controller().OpenFile(false, saved, 0);
        EXPECT_EQ(TheScene().GetObjectCount(), 1);
    }
}

// The selection-follows-mouse switch (kept in the settings file; no dialog sets it): with it
// on, moving the mouse over an object selects it (the Object List shows its row selected)
// and moving off clears the selection; off, a mouse move selects nothing.
TEST_F(PreferenceEffectsTest, SelectionFollowsTheMouseOnlyWithItsSwitchOn)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("plane.obj"), 0.0f, 10.0f);
    Object *plane = Import(File("plane.obj"));
    ASSERT_NE(plane, nullptr);
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
    GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
    ASSERT_NE(list, nullptr);
    TheCamera().FocusOn(Vector(0, 0, 0), 10.0f);
    Interface::Redraw();
    Settle();
    const QPoint over = Pixel(Vector(0.5f, 0.5f, 0)), off(2, 2);
    // Straight to the view: the Object List window may lie over it on the screen.
    const auto hover = [this](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, View().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &move);
    };
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        m_window->GetPreferences()->SpareFlagE = follows;
        hover(off);
        Controller().SelectObject(nullptr, false);
        hover(over);
        EXPECT_EQ(Controller().m_lSelection.contains(plane), follows);
        if (follows) {
            const QList<QTreeWidgetItem *> rows = list->GetTree()->selectedItems();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(static_cast<GUI::OutlinerItem *>(rows.front())->GetObject(), plane);
            list->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/selection_follows_mouse.png"));
        }
        Controller().SelectObject(plane, true);
        hover(off);
        EXPECT_EQ(Controller().m_lSelection.isEmpty(), follows);
    }
}

// Preferences > Render > Max Texture Size bounds the textures the view uploads: a 1024 x 512
// picture on a box goes up no larger than the size typed in the Preferences window.
TEST_F(PreferenceEffectsTest, MaxTextureSizeBoundsTheUploadedTiles)
{
    REQUIRE_WINDOW_GL();
    QImage big(1024, 512, QImage::Format_RGB32);
    big.fill(Qt::red);
    apptest::WriteTexturedBox(File("box.obj"));
    for (const int size : {256, 2048}) {
        SCOPED_TRACE(size);
        Enter("MaximumTextureSize", QString::number(size));
        // A picture of its own for each size: a texture once uploaded is kept.
        const QString picture = File(QStringLiteral("tile%1.png").arg(size));
        ASSERT_TRUE(big.save(picture));
        TheScene().Clear(true);
        Object *box = Import(File("box.obj"));
        ASSERT_NE(box, nullptr);
        const qint64 mark = apptest::LogLength();
        box->GetMaterial()->m_aDiffuseTexture.SetValue(picture);
        Frame();
        // The line the upload writes: the picture and the size that went to the card.
        const QString uploaded = QStringLiteral("Texture %1 (%2x%3) loaded")
                                     .arg(picture)
                                     .arg(std::min(size, 1024))
                                     .arg(std::min(size, 512));
        const QString logged = apptest::LogSince(mark);
        EXPECT_TRUE(logged.contains(uploaded)) << qPrintable(logged);
    }
}

// The open Camera page follows the view, and the Brush page shows sizes in the unit the
// Preferences window chose as soon as it is chosen.
TEST_F(PreferenceEffectsTest, OpenPagesFollowTheViewAndThePreferences)
{
    REQUIRE_WINDOW_GL();
    auto *camera = PropertiesPage<GUI::CameraProperties>("Camera");
    ASSERT_NE(camera, nullptr);
    const auto shown = [camera] {
        QStringList texts;
        for (QLineEdit *edit : camera->findChild<QWidget *>(QStringLiteral("Translate"))->findChildren<QLineEdit *>())
            texts << edit->text();
        return texts;
    };
    const QStringList before = shown();
    TheCamera().Dolly(-120.0f);
    Interface::Redraw();
    EXPECT_NE(shown(), before);

    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
    auto *brush = PropertiesPage<GUI::BrushProperties>("Brush");
    ASSERT_NE(brush, nullptr);
    auto *size = brush->findChild<GUI::TextSlider *>(QStringLiteral("Size"));
    const float centimetres = size->GetValue();
    Choose("LinearUnit", 0);
    EXPECT_NEAR(size->GetValue(), centimetres * 10.0f, centimetres * 0.01f);
    Choose("LinearUnit", 1);
    EXPECT_NEAR(size->GetValue(), centimetres, centimetres * 0.01f);
}

// The texture chooser's folder comes back at the next start.
TEST_F(PreferenceEffectsTest, TheTextureFolderIsRememberedAcrossAStart)
{
    REQUIRE_WINDOW_GL();
    QString *folder = MeshHost::Get().TextureFolder();
    ASSERT_NE(folder, nullptr);
    const QString chosen = File("my textures") + QLatin1Char('/');
    *folder = chosen;
    m_window->close();
    apptest::ConsoleLines([this] { m_window.reset(); });
    Build();
    // Read back from the settings file into the new window's preferences.
    EXPECT_EQ(m_window->GetPreferences()->TextureFolder, chosen);
    EXPECT_EQ(*MeshHost::Get().TextureFolder(), chosen);
    *MeshHost::Get().TextureFolder() = QStringLiteral("textures/");
}

// The object-selection brush's own Selection Mode "Rectangle" (its default): the drag draws a
// rectangle; "Paint" paints.
TEST_F(PreferenceEffectsTest, TheObjectSelectionBrushDrawsARectangleInRectangleMode)
{
    REQUIRE_WINDOW_GL();
    WritePlane(File("plane.obj"), 0.0f, 10.0f);
    Import(File("plane.obj"));
    Brush *tool = Brush::FindByType(5);
    ASSERT_NE(tool, nullptr);
    Controller().ApplyTrayItem(tool, true);
    const struct {
        int mode;
        bool rectangle;
    } cases[] = {{1, true}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        ASSERT_NE(page, nullptr);
        auto *mode = page->findChild<QComboBox *>(QStringLiteral("SelectionMode"));
        ASSERT_NE(mode, nullptr);
        mode->setCurrentIndex(c.mode);
        emit mode->activated(c.mode);
        TheScene().ClearSelection();
        bool rectangle = false;
        apptest::Drag(View(), Pixel(Vector(-8, -8, 0)), Pixel(Vector(8, 8, 0)),
                      [&](int step) { rectangle |= step == 2 && Controller().m_pRectangleSelector != nullptr; });
        EXPECT_EQ(rectangle, c.rectangle);
    }
}

}  // namespace
