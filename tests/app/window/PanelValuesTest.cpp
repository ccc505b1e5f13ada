// The property pages of the running window as a person types into them and chooses files:
// a value outside a control's range takes effect held within it and its field shows what
// is in effect; the image plane reads every kind of picture its file dialog offers (TIFF
// through the program's own reader), and one it cannot read is told, naming the file and
// the reason, while the plane keeps the picture it had.
#include "WindowFixture.h"

#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/ImagePlaneProperties.h"
#include "gui/properties/MaterialProperties.h"
#include "gui/properties/StencilProperties.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace apptest {

namespace {

// The file dialog answers with the file named here.
class ChosenFile : public GUI::ModalDialogs {
public:
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString file;
};

// Types into a field and presses Return, as a person does.
void Type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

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
        m_chooser.file = file;
        QTest::mouseClick(Child<QPushButton>(&page, "ImportButton"), Qt::LeftButton);
        QApplication::processEvents();
    }
    static QImage Preview(QWidget &page) { return Child<QLabel>(&page, "Image")->pixmap().toImage(); }

    ChosenFile m_chooser;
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
        Type(field, QLatin1String(c.typed));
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

}  // namespace apptest
