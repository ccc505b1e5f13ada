// The property pages of the running window as a person types into them and chooses files:
// a value outside a control's range takes effect held within it and its field shows what
// is in effect (the brush, camera and material pages as well: a stroke stays by the
// pointer, the view shows the change at once, a material's two pages show what it holds,
// the slider ends reach what the fit gives at any scale); the image plane reads every kind
// of picture its file dialog offers (TIFF through the program's own reader), and one it
// cannot read is told, naming the file and the reason, while the plane keeps the picture it had.
#include "WindowFixture.h"

#include "foundation/attributes/AttributeFloatRange.h"
#include "gui/attributes/AttributeTextRows.h"
#include "gui/attributes/AttributeValueRows.h"
#include "gui/attributes/AttributeWidget.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/BrushProperties.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/ImagePlaneProperties.h"
#include "gui/properties/MaterialProperties.h"
#include "gui/properties/StencilProperties.h"
#include "foundation/math/AABB.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"
#include "scene/ToolFit.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"
#include "support/FileAnswers.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace apptest {

namespace {

template <class T>
T *Child(QWidget *page, const char *name)
{
    return page ? page->findChild<T *>(QLatin1String(name)) : nullptr;
}

class PanelValuesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!HasGL())
            return;
        UseModals(m_chooser);
        Build();
    }
    Camera &ActiveCamera() { return *m_window->GetScene()->m_pActiveCamera; }
    // Chooses `file` with the image plane page's Import button.
    void ImportPlane(GUI::ImagePlaneProperties &page, const QString &file)
    {
        m_chooser.open = file;
        QTest::mouseClick(Child<QPushButton>(&page, "ImportButton"), Qt::LeftButton);
        QApplication::processEvents();
    }
    static QImage Preview(QWidget &page) { return Child<QLabel>(&page, "Image")->pixmap().toImage(); }

    testsupport::FileAnswers m_chooser;
};

using General::Vector;

class TypedBoundsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL())
            Build();
    }
    Interface &Controller() { return *m_window->GetInterface(); }
    Scene &TheScene() { return *m_window->GetScene(); }
    static QString Shipped(const char *name)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/") + QLatin1String(name) +
               QStringLiteral(".obj");
    }
    // The Object List's row of that type, selected as a click does: the first Properties
    // window shows what the row stands for.
    void PickRow(const QString &type)
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem *found = nullptr;
        for (QTreeWidgetItemIterator it(list->GetTree()); *it && !found; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == type)
                found = *it;
        ASSERT_NE(found, nullptr) << qPrintable(type);
        list->GetTree()->clearSelection();
        list->GetTree()->setCurrentItem(found);
        found->setSelected(true);
        QApplication::processEvents();
    }
    // The row of the shown attribute page that edits `attribute`.
    template <class Row>
    static Row *RowOf(const General::Attribute &attribute)
    {
        GUI::PropertiesDialog *first = GUI::PropertiesDialog::First();
        if (!first)
            return nullptr;
        for (GUI::AttributeWidget *row : first->findChildren<GUI::AttributeWidget *>())
            if (row->GetAttribute() == &attribute)
                return dynamic_cast<Row *>(row);
        return nullptr;
    }
    // What the view shows now, without asking it for a new frame.
    QImage Shown()
    {
        QApplication::processEvents();
        return m_window->GetView()->grabFramebuffer();
    }
};

// A case of the table: a field, what is typed into it, where the value takes effect and the
// value expected there; the field then shows that value (a factor converts it to the
// field's unit) and keeps its width.
struct Case {
    std::string what;
    std::function<QLineEdit *()> field;
    const char *typed;
    std::function<float()> inEffect;
    float expected;
    float shownFactor;
};

}  // namespace

// One table over the pages: each value typed takes effect held within the control's range,
// and the field shows the value in effect.
TEST_F(PanelValuesTest, AValueOutsideAControlsRangeIsHeldWithinItAndShownAsInEffect)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = *m_window->GetInterface();
    Scene &scene = *m_window->GetScene();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_NE(scene.m_pObjects, nullptr);
    if (controller.m_lSelection.isEmpty())
        controller.m_lSelection.append(scene.m_pObjects);
    Surface::Material *material = scene.m_pObjects->GetMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(scene.m_pCurrentLight, nullptr);
    Light &light = *scene.m_pCurrentLight;
    // The stencil and the image plane show their transform and visibility while on.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(File("grey.png")));
    ASSERT_TRUE(controller.SetStencil(File("grey.png")));

    QWidget *lightPage = PropertiesPage<GUI::LightProperties>("Light");
    QWidget *materialPage = PropertiesPage<GUI::MaterialProperties>("Material");
    QWidget *stencilPage = PropertiesPage<GUI::StencilProperties>("Stencil");
    auto *planePage = PropertiesPage<GUI::ImagePlaneProperties>("ImagePlane");
    ASSERT_TRUE(lightPage && materialPage && stencilPage && planePage);
    ImportPlane(*planePage, File("grey.png"));
    ASSERT_TRUE(ActiveCamera().m_cImagePlane.m_bActive);

    const auto slider = [](QWidget *page, const char *name) { return Child<GUI::TextSlider>(page, name)->GetEdit(); };
    const struct {
        const char *what;
        std::function<QLineEdit *()> field;
        const char *typed;
        std::function<float()> inEffect;
        float expected;
        const char *shown;
    } cases[] = {
        {"Light Intensity", [&] { return slider(lightPage, "Intensity"); }, "-50", [&] { return light.m_fIntensity; },
         0.0f, "0"},
        {"Light Intensity", [&] { return slider(lightPage, "Intensity"); }, "1e9", [&] { return light.m_fIntensity; },
         1.0f, "100"},
        {"Material Opacity", [&] { return slider(materialPage, "Opacity"); }, "500",
         [&] { return material->m_aTransparency.GetValue(); }, 1.0f, "100.00"},
        {"Material Glossiness", [&] { return slider(materialPage, "Glossiness"); }, "-3",
         [&] { return material->m_aGlossiness.GetValue(); }, 0.0f, "0.00"},
        {"Stencil Scale", [&] { return Child<QLineEdit>(stencilPage, "Scale"); }, "0",
         [&] { return controller.m_cStencil.m_cPlacement.m_fScale; }, 0.01f, "0.010"},
        {"Stencil Scale", [&] { return Child<QLineEdit>(stencilPage, "Scale"); }, "-1",
         [&] { return controller.m_cStencil.m_cPlacement.m_fScale; }, 0.01f, "0.010"},
        {"Stencil Scale", [&] { return Child<QLineEdit>(stencilPage, "Scale"); }, "1e30",
         [&] { return controller.m_cStencil.m_cPlacement.m_fScale; }, 100.0f, "100.000"},
        {"Image Plane Visibility", [&] { return slider(planePage, "Visibility"); }, "-5",
         [&] { return ActiveCamera().m_cImagePlane.m_fOpacity; }, 0.0f, "0"},
        {"Image Plane Visibility", [&] { return slider(planePage, "Visibility"); }, "250",
         [&] { return ActiveCamera().m_cImagePlane.m_fOpacity; }, 1.0f, "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.typed);
        QLineEdit *field = c.field();
        ASSERT_NE(field, nullptr);
        TypeInto(field, QLatin1String(c.typed));
        EXPECT_FLOAT_EQ(c.inEffect(), c.expected);
        EXPECT_EQ(c.field()->text().toStdString(), c.shown);
    }
    // The slider sits where its field says.
    EXPECT_EQ(Child<GUI::TextSlider>(planePage, "Visibility")->GetSlider()->value(), 100);
}

// The file dialog offers TIFF: an 8-bit grey and an RGB file come onto the plane with their
// pixels, in the view's picture and in the page's preview.
TEST_F(PanelValuesTest, TheImagePlaneShowsTiffFilesThroughTheProgramsOwnReader)
{
    REQUIRE_WINDOW_GL();
    auto *page = PropertiesPage<GUI::ImagePlaneProperties>("ImagePlane");
    ASSERT_NE(page, nullptr);
    const QString folder = QStringLiteral(TEVRIN_TEST_DATA "/tiff/");
    const struct {
        const char *file;
        QSize size;
        QRgb topLeft, topRight, bottomLeft;
    } cases[] = {
        {"grey8.tif", QSize(4, 2), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(10, 10, 10)},
        {"rgb8.tif", QSize(3, 2), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(128, 64, 32)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Recorder().Clear();
        ImportPlane(*page, folder + QLatin1String(c.file));
        EXPECT_TRUE(Recorder().messages.isEmpty()) << qPrintable(Recorder().messages.join('\n'));
        const ImagePlane &plane = ActiveCamera().m_cImagePlane;
        EXPECT_EQ(plane.m_sFileName, folder + QLatin1String(c.file));
        EXPECT_TRUE(plane.m_bActive);
        EXPECT_EQ(QSize(int(plane.m_iImageWidth), int(plane.m_iImageHeight)), c.size);
        EXPECT_EQ(Child<QLineEdit>(page, "ImageName")->text(), QLatin1String(c.file));
        const QImage preview = Preview(*page);
        ASSERT_EQ(preview.size(), QSize(130, 130));
        EXPECT_EQ(preview.pixel(0, 0) | 0xFF000000u, c.topLeft);
        EXPECT_EQ(preview.pixel(129, 0) | 0xFF000000u, c.topRight);
        EXPECT_EQ(preview.pixel(0, 129) | 0xFF000000u, c.bottomLeft);
    }
}

// A picture that cannot be read (a PNG cut short, a damaged TIFF, an 8-bit TIFF that lost
// its last strips, no file at all) is told with its name and the reason; the plane, its
// field and its preview keep the picture before.
TEST_F(PanelValuesTest, APictureThePlaneCannotReadIsToldAndTheOldPictureStays)
{
    REQUIRE_WINDOW_GL();
    auto *page = PropertiesPage<GUI::ImagePlaneProperties>("ImagePlane");
    ASSERT_NE(page, nullptr);
    QImage picture(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 2, 50));
    ASSERT_TRUE(picture.save(File("good.png")));
    ASSERT_TRUE(picture.save(File("cut.png")));
    QFile cut(File("cut.png"));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    QFile broken(File("broken.tif"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("II*\0", 4) + QByteArray(60, '\x7f'));
    broken.close();
    // 8-bit grey and RGB files of four strips, cut to half: their header and first strips
    // read, the rest is gone.
    for (const char *name : {"strips_grey8.tif", "strips_rgb8.tif"}) {
        const QString copy = File(QStringLiteral("cut_") + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/tiff/") + QLatin1String(name), copy));
        QFile file(copy);
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::WriteOwner));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }

    ImportPlane(*page, File("good.png"));
    const ImagePlane &plane = ActiveCamera().m_cImagePlane;
    ASSERT_TRUE(plane.HasImage());
    const QImage preview = Preview(*page);
    for (const char *name : {"cut.png", "broken.tif", "cut_strips_grey8.tif", "cut_strips_rgb8.tif", "missing.png"}) {
        SCOPED_TRACE(name);
        Recorder().Clear();
        ImportPlane(*page, File(QLatin1String(name)));
        ASSERT_EQ(Recorder().messages.size(), 1);
        EXPECT_TRUE(Recorder().messages[0].startsWith(
            QStringLiteral("The picture %1 cannot be read: ").arg(File(QLatin1String(name)))))
            << qPrintable(Recorder().messages[0]);
        EXPECT_EQ(plane.m_sFileName, File("good.png"));
        EXPECT_TRUE(plane.m_bActive);
        EXPECT_EQ(QSize(int(plane.m_iImageWidth), int(plane.m_iImageHeight)), QSize(96, 96));
        EXPECT_EQ(Child<QLineEdit>(page, "ImageName")->text(), QStringLiteral("good.png"));
        EXPECT_EQ(Preview(*page), preview);
    }
}

// One table of the Brush page's Size and Strength (the Soft brush) and the camera's field of
// view, planes and scale on its page by two roads (the menu and the Object List), each given
// 0, -5, 1e9, 1e30 and letters. The value in effect is held within what the quantity can be;
// after a brush value a stroke moves only what lies within the brush of the pointer's path,
// and after a camera value the view shows at once what a whole new frame shows.
TEST_F(TypedBoundsTest, BrushAndCameraValuesAreHeldWithinWhatTheyCanBe)
{
    REQUIRE_WINDOW_GL();
    Object *sphere = ImportFirst(Shipped("Sphere"));
    ASSERT_NE(sphere, nullptr);
    ASSERT_TRUE(sphere->Subdivide());
    Brush *soft = Brush::Find(QStringLiteral("Soft"));
    ASSERT_NE(soft, nullptr);
    Controller().ApplyTrayItem(soft, false);
    // The farthest a length goes on this scene: no stroke on it uses more, and less than a
    // ten-thousandth of it covers nothing.
    const float end = BrushBounds::EndFor(BrushBounds::SceneSide());
    ASSERT_GT(end, 0.0f);
    const float unit = Scene::LinearUnitScale();
    const float size = soft->GetSize(), strength = soft->GetStrength();
    Camera &camera = *TheScene().m_pActiveCamera;
    const float fov = camera.m_aFOV.GetValue(), nearPlane = camera.m_aNearPlane.GetValue(),
                farPlane = camera.m_aFarPlane.GetValue();
    const Vector scale = camera.m_aScale.GetValue();
    const auto restore = [&] {
        soft->SetSize(size);
        soft->SetStrength(strength);
        camera.m_aFOV.SetValue(fov);
        camera.m_aNearPlane.SetValue(nearPlane);
        camera.m_aFarPlane.SetValue(farPlane);
        camera.SetScale(scale);
        camera.m_aScale.SetValue(scale);
        GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Brush"));
        GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
    };
    constexpr float kDegrees = 57.29747f;  // the program's radians to degrees
    const float lens[2] = {0.34905556f, 2.9451563f};
    const char *typed[] = {"0", "-5", "1e9", "1e30", "abc"};
    // The expected value for each typed text, in the order above: letters change nothing.
    const auto held = [&](float low, float high, float before) {
        return std::vector<float>{low, low, high, high, before};
    };

    std::vector<Case> cases;
    const auto add = [&](const std::string &what, std::function<QLineEdit *()> field, std::function<float()> inEffect,
                         const std::vector<float> &expected, float shownFactor) {
        for (int i = 0; i < 5; ++i)
            cases.push_back({what, field, typed[i], inEffect, expected[i], shownFactor});
    };
    const auto slider = [this](const char *name) {
        return [this, name] {
            auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
            return page ? page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetEdit() : nullptr;
        };
    };
    add("Brush Size", slider("Size"), [&] { return soft->GetSize(); }, held(end * ToolFit::kStepFloorOfEnd, end, size), unit);
    add("Brush Strength", slider("Strength"), [&] { return soft->GetStrength(); }, held(end * ToolFit::kStepFloorOfEnd, end, strength),
        unit);
    const auto panel = [this](const char *name) {
        return [this, name] {
            auto *page = PropertiesPage<GUI::CameraProperties>("Camera");
            return page ? page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetEdit() : nullptr;
        };
    };
    const auto fovNow = [&] { return camera.m_aFOV.GetValue(); };
    const auto nearNow = [&] { return camera.m_aNearPlane.GetValue(); };
    const auto farNow = [&] { return camera.m_aFarPlane.GetValue(); };
    const auto scaleNow = [&] { return camera.m_aScale.GetValue().x; };
    add("Camera page FOV", panel("FOV"), fovNow, held(lens[0], lens[1], fov), 180.0f / 3.1415f);
    add("Camera page Near Plane", panel("NearPlane"), nearNow, held(farPlane / 1e6f, farPlane / 1.001f, nearPlane), unit);
    const std::vector<float> farHeld = {nearPlane * 1.001f, nearPlane * 1.001f, nearPlane * 1e6f, nearPlane * 1e6f,
                                        farPlane};
    add("Camera page Far Plane", panel("FarPlane"), farNow, farHeld, unit);
    add("Camera page Scale", [this] {
            auto *page = PropertiesPage<GUI::CameraProperties>("Camera");
            return page ? page->findChild<GUI::VectorEditor *>(QStringLiteral("Scale"))->GetField(0) : nullptr;
        }, scaleNow, held(0.01f, 100.0f, scale.x), 1.0f);
    // The camera's row in the Object List shows the same page, with the same fields.
    const auto row = [this](const char *name) {
        return [this, name]() -> QLineEdit * {
            PickRow(QStringLiteral("Camera"));
            GUI::PropertiesDialog *first = GUI::PropertiesDialog::First();
            auto *page = first ? dynamic_cast<GUI::CameraProperties *>(first->GetPanel()) : nullptr;
            if (!page)
                return nullptr;
            if (auto *vector = page->findChild<GUI::VectorEditor *>(QLatin1String(name)))
                return vector->GetField(0);
            return page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetEdit();
        };
    };
    add("Camera row FOV", row("FOV"), fovNow, held(lens[0], lens[1], fov), kDegrees);
    add("Camera row Near Plane", row("NearPlane"), nearNow, held(farPlane / 1e6f, farPlane / 1.001f, nearPlane), unit);
    add("Camera row Far Plane", row("FarPlane"), farNow, farHeld, unit);
    add("Camera row Scale", row("Scale"), scaleNow, held(0.01f, 100.0f, scale.x), 1.0f);

    Mesh &mesh = *sphere->m_pActiveLevel;
    int width = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what + " " + c.typed);
        restore();
        QLineEdit *field = c.field();
        ASSERT_NE(field, nullptr);
        if (c.typed == std::string("0"))
            width = field->width();
        const QImage before = Frame();
        TypeInto(field, QLatin1String(c.typed));
        const float inEffect = c.inEffect();
        EXPECT_NEAR(inEffect, c.expected, std::abs(c.expected) * 1e-4f + 1e-6f);
        bool number = false;
        const float shown = c.field()->text().toFloat(&number);
        EXPECT_TRUE(number) << qPrintable(c.field()->text());
        // To the field's last digit (the field of view shows one decimal).
        EXPECT_NEAR(shown, c.expected * c.shownFactor, std::abs(c.expected * c.shownFactor) * 1e-3f + 0.051f)
            << qPrintable(c.field()->text());
        // The field keeps its width: it shows the value in effect, never a wild one.
        EXPECT_LE(c.field()->width(), std::max(width, 80));

        if (c.what.rfind("Brush", 0) == 0) {
            // A number held within the bounds is named with the value it was set to, on yellow.
            const std::string typed = c.typed;
            if (typed != "abc") {
                const QString name = QString::fromStdString(c.what.substr(6));
                const QString words = typed == "0" || typed == "-5" ? QStringLiteral("%1 %2 is below the least, %3; set to %3.")
                                                                   : QStringLiteral("%1 %2 is above the most, %3; set to %3.");
                EXPECT_EQ(m_window->GetStatusMessage(), words.arg(name, QLatin1String(c.typed), c.field()->text()));
                EXPECT_EQ(m_window->GetStatusState(), 1);
            }
            // A stroke moves only what lies within the brush of the pointer's path.
            QPoint start, stop;
            ASSERT_TRUE(FindStroke(&mesh, start, stop, 24));
            Vector from, to;
            ASSERT_TRUE(HitAt(start, &mesh, from));
            ASSERT_TRUE(HitAt(stop, &mesh, to));
            const std::vector<Vector> positions = Positions(mesh);
            Stroke(start, stop);
            const float reach = soft->GetSize() * 1.01f + end * 1e-3f;
            int far = 0;
            for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
                const Vector now = mesh.m_pVertices[v].m_vPosition;
                ASSERT_TRUE(std::isfinite(now.x) && std::isfinite(now.y) && std::isfinite(now.z));
                far += (now - positions[v]).Length() > 0.0f && DistanceToSegment(positions[v], from, to) > reach;
            }
            EXPECT_EQ(far, 0) << "vertices moved beyond the brush";
            Interface::UndoRedo(Interface::UndoStack());
        } else if (inEffect != c.expected || std::string(c.typed) != "abc") {
            // The view shows the change without waiting for the next navigation.
            const QImage shownNow = Shown();
            EXPECT_EQ(shownNow, Frame()) << "the view still shows the frame before the change";
            (void)before;
        }
    }
    restore();
}

// The words of a typed value that was held go when the next typed value is taken as it is:
// they no longer tell what the field holds.
TEST_F(TypedBoundsTest, AValueTakenAsTypedTakesBackTheWordsOfOneHeld)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NE(ImportFirst(Shipped("Sphere")), nullptr);
    Brush *soft = Brush::Find(QStringLiteral("Soft"));
    ASSERT_NE(soft, nullptr);
    Controller().ApplyTrayItem(soft, false);
    auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
    ASSERT_NE(page, nullptr);
    QLineEdit *field = page->findChild<GUI::TextSlider *>(QStringLiteral("Size"))->GetEdit();
    const QString within = field->text();
    TypeInto(field, QStringLiteral("0"));
    ASSERT_TRUE(m_window->GetStatusMessage().startsWith(QStringLiteral("Size 0 is below the least")))
        << qPrintable(m_window->GetStatusMessage());
    TypeInto(field, within);
    EXPECT_EQ(field->text(), within);
    EXPECT_EQ(m_window->GetStatusMessage(), QString());
}

// A material picked through its row in the Object List shows its page of rows; the
// Material page shows the same material. A value typed on the rows is held within what the
// material can be and both pages show the value held; a value the material holds from
// elsewhere (a scene file) outside that range stays until the person changes that value.
TEST_F(TypedBoundsTest, AMaterialsRowPageAndTheMaterialPageShowWhatTheMaterialHolds)
{
    REQUIRE_WINDOW_GL();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    Object *object = TheScene().m_pObjects;
    ASSERT_NE(object, nullptr);
    if (Controller().m_lSelection.isEmpty())
        Controller().m_lSelection.append(object);
    Surface::Material *material = object->GetMaterial();
    ASSERT_NE(material, nullptr);
    const auto materialPage = [this](const char *name) -> QLineEdit * {
        auto *page = PropertiesPage<GUI::MaterialProperties>("Material");
        return page ? page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetEdit() : nullptr;
    };
    const auto rowField = [this](const General::Attribute &attribute) -> QLineEdit * {
        if (!RowOf<GUI::AttributeEditbox>(attribute))
            PickRow(QStringLiteral("Material"));
        auto *row = RowOf<GUI::AttributeEditbox>(attribute);
        return row ? row->GetEditbox() : nullptr;
    };
    const struct {
        General::AttributeFloatRange *attribute;
        const char *pageField;
        float pageFactor;
        const char *typed;
        float held;
    } cases[] = {
        {&material->m_aTransparency, "Opacity", 100.0f, "-5", 0.0f},
        {&material->m_aTransparency, "Opacity", 100.0f, "500", 1.0f},
        {&material->m_aTransparency, "Opacity", 100.0f, "1000000000", 1.0f},
        {&material->m_aTransparency, "Opacity", 100.0f, "0.35", 0.35f},
        {&material->m_aTransparency, "Opacity", 100.0f, "abc", 0.35f},
        {&material->m_aGlossiness, "Glossiness", 1.0f, "-5", 0.0f},
        {&material->m_aGlossiness, "Glossiness", 1.0f, "500", 128.0f},
        {&material->m_aGlossiness, "Glossiness", 1.0f, "1000000000", 128.0f},
        {&material->m_aGlossiness, "Glossiness", 1.0f, "60", 60.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageField + std::string(" ") + c.typed);
        QLineEdit *row = rowField(*c.attribute);
        ASSERT_NE(row, nullptr);
        TypeInto(row, QLatin1String(c.typed));
        EXPECT_FLOAT_EQ(c.attribute->GetValue(), c.held);
        EXPECT_EQ(rowField(*c.attribute)->text(), QString::asprintf("%.02f", double(c.held)));
        QLineEdit *field = materialPage(c.pageField);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QString::asprintf("%.02f", double(c.held * c.pageFactor)));
    }

    // A scene file's transparency outside the range shows as it takes effect on both pages,
    // and stays in the material while the person changes the glossiness.
    material->m_aTransparency.SetValue(5.0f);
    material->m_aGlossiness.SetValue(300.0f);
    EXPECT_EQ(rowField(material->m_aTransparency)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(rowField(material->m_aGlossiness)->text(), QStringLiteral("128.00"));
    TypeInto(materialPage("Glossiness"), QStringLiteral("40"));
    EXPECT_FLOAT_EQ(material->m_aGlossiness.GetValue(), 40.0f);
    EXPECT_FLOAT_EQ(material->m_aTransparency.GetValue(), 5.0f);
    EXPECT_EQ(materialPage("Opacity")->text(), QStringLiteral("100.00"));
    material->m_aGlossiness.SetValue(300.0f);
    TypeInto(materialPage("Opacity"), QStringLiteral("50"));
    EXPECT_FLOAT_EQ(material->m_aTransparency.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(material->m_aGlossiness.GetValue(), 300.0f);
}

// The Brush page's Size slider pushed to its end on meshes of 2 and 200,000 units gives the
// end the fit gave the brush, the mesh's side, whatever its size.
TEST_F(TypedBoundsTest, TheSizeSlidersEndIsTheFitsEndAtAnyScale)
{
    REQUIRE_WINDOW_GL();
    for (const float side : {2.0f, 200000.0f}) {
        SCOPED_TRACE(side);
        WriteCube(File(QStringLiteral("cube.obj")), side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("cube.obj"))), nullptr);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        Controller().ApplyTrayItem(soft, false);
        ASSERT_NEAR(soft->m_fSizeMaximum, side, 1e-6f * side);
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        ASSERT_NE(page, nullptr);
        GUI::FloatSlider *slider = page->findChild<GUI::TextSlider *>(QStringLiteral("Size"))->GetSlider();
        slider->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        EXPECT_NEAR(soft->GetSize(), side, 1e-6f * side);
        EXPECT_NEAR(slider->GetValue(), side * Scene::LinearUnitScale(), 1e-6f * side);
    }
}

}  // namespace apptest

namespace apptest {

// The camera's planes typed on the Camera page, on cubes of 0.002, 2 and 20,000 units: a plane
// that leaves the cube outside the view's depth (far typed 0, near typed beyond far, near typed
// 1e30) says so on the status line, one that keeps it in view says nothing of it, and a plane
// that brings the cube back takes the words away. Both plane fields show the planes held with
// the digits they need, never a zero the camera cannot hold.
TEST_F(TypedBoundsTest, APlaneThatHidesEveryObjectSaysSoAndTheFieldsShowItsDigits)
{
    REQUIRE_WINDOW_GL();
    const QString hidden = QStringLiteral("Nothing is shown: every object lies outside the view's depth");
    for (const float side : {0.002f, 2.0f, 20000.0f}) {
        SCOPED_TRACE(side);
        WriteCube(File(QStringLiteral("cube.obj")), side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("cube.obj"))), nullptr);
        Camera &camera = *TheScene().m_pActiveCamera;
        const float nearPlane = camera.m_aNearPlane.GetValue(), farPlane = camera.m_aFarPlane.GetValue();
        const float unit = Scene::LinearUnitScale();
        auto *page = PropertiesPage<GUI::CameraProperties>("Camera");
        ASSERT_NE(page, nullptr);
        QLineEdit *nearField = page->findChild<GUI::TextSlider *>(QStringLiteral("NearPlane"))->GetEdit();
        QLineEdit *farField = page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetEdit();
        const QString beyondFar = QString::number(double(farPlane * unit * 2.0f), 'g', 9);
        const struct {
            const char *what;
            QLineEdit *field;
            QString typed;
            bool hides;
        } kCases[] = {
            {"far 0", farField, QStringLiteral("0"), true},
            {"near beyond far", nearField, beyondFar, true},
            {"near 1e30", nearField, QStringLiteral("1e30"), true},
            {"far 1e30", farField, QStringLiteral("1e30"), false},
            {"near 0", nearField, QStringLiteral("0"), false},
        };
        for (const auto &c : kCases) {
            SCOPED_TRACE(c.what);
            camera.m_aNearPlane.SetValue(nearPlane);
            camera.m_aFarPlane.SetValue(farPlane);
            GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
            Tevrin::SetStatusMessage(0, QString());
            TypeInto(c.field, c.typed);
            const QString said = m_window->GetStatusMessage();
            EXPECT_EQ(said.startsWith(hidden), c.hides) << qPrintable(said);
            if (c.hides)
                EXPECT_EQ(m_window->GetStatusState(), 1);
            for (const auto &[field, held] : {std::pair{nearField, camera.m_aNearPlane.GetValue()},
                                              std::pair{farField, camera.m_aFarPlane.GetValue()}}) {
                bool number = false;
                const float shown = field->text().toFloat(&number);
                EXPECT_TRUE(number) << qPrintable(field->text());
                // Two significant digits at least.
                EXPECT_NEAR(shown, held * unit, held * unit * 0.05f) << qPrintable(field->text());
            }
            // The note gives the planes as their fields show them.
            if (c.hides)
                EXPECT_TRUE(said.contains(QStringLiteral("from the near plane (%1) to the far plane (%2).")
                                              .arg(nearField->text(), farField->text())))
                    << qPrintable(said) << " | " << qPrintable(nearField->text()) << " | "
                    << qPrintable(farField->text());
        }
        // The far plane typed back shows the cube again: the words go.
        TypeInto(farField, QStringLiteral("0"));
        ASSERT_TRUE(m_window->GetStatusMessage().startsWith(hidden));
        TypeInto(farField, QString::number(double(farPlane * unit), 'g', 9));
        EXPECT_EQ(m_window->GetStatusMessage(), QString());
        camera.m_aNearPlane.SetValue(nearPlane);
        camera.m_aFarPlane.SetValue(farPlane);
    }
}

}  // namespace apptest
