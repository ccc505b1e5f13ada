// The Camera page by every road a person takes to it (the Windows menu, a click on the camera
// in the Object List with the window on another page or on the Camera page, a window locked to
// its type), on cubes of 0.002 and 20,000 units: the same page with the same sliders, one
// groove click a modest step that keeps the cube in view, Reset (with every option off as
// well) bringing a hidden scene back; and after a Reset the camera can zoom out as after a
// focus, while a move that leaves every object outside the planes says so and how to undo it.
#include "WindowFixture.h"

#include "foundation/math/AABB.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/CameraProperties.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

namespace {

using General::Vector;

const QString kHidden = QStringLiteral("Nothing is shown: every object lies outside the view's depth");

// The depths the scene's shown objects take ahead of the camera, nearest and farthest.
std::pair<float, float> SceneDepths(Camera &camera, const Scene &scene)
{
    float closest = std::numeric_limits<float>::infinity(), farthest = -closest;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        const AABB box = object->GetWorldAABB(false);
        for (int corner = 0; corner < 8; ++corner) {
            const float depth = -camera.GetInverseWorldMatrix().Transform(box.GetCorner(corner), 1.0f).z;
            closest = std::min(closest, depth);
            farthest = std::max(farthest, depth);
        }
    }
    return {closest, farthest};
}

// An Alt+right drag of `pixels` to the left over the view, as a person zooms out: Alt is
// pressed before and let go after, so that no later event of the process carries it.
void ZoomOut(QWidget &view, int pixels)
{
    const QPoint from(view.width() / 2 + pixels / 2, view.height() / 2), to = from - QPoint(pixels, 0);
    QTest::keyPress(&view, Qt::Key_Alt, Qt::AltModifier);
    QMouseEvent hover(QEvent::MouseMove, from, view.mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::AltModifier);
    QApplication::sendEvent(&view, &hover);
    QTest::mousePress(&view, Qt::RightButton, Qt::AltModifier, from);
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::RightButton,
                         Qt::AltModifier);
        QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::RightButton, Qt::AltModifier, to);
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

// An Alt+right drag of `pixels` to the right, as a person zooms in.
void ZoomIn(QWidget &view, int pixels) { ZoomOut(view, -pixels); }

class CameraPageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL())
            Build();
    }
    Scene &TheScene() { return *m_window->GetScene(); }
    Camera &ActiveCamera() { return *TheScene().m_pActiveCamera; }
    QString Said() const { return m_window->GetStatusMessage(); }

    // A click on the Object List's row of that type, as a person gives it (a row already
    // selected is let go first, as a click elsewhere would).
    void ClickRow(const QString &type)
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
        ASSERT_NE(list, nullptr);
        QTreeWidget *tree = list->GetTree();
        QTreeWidgetItem *found = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !found; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == type)
                found = *it;
        ASSERT_NE(found, nullptr) << qPrintable(type);
        tree->clearSelection();
        tree->scrollToItem(found);
        QApplication::processEvents();
        const QRect rect = tree->visualItemRect(found);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
        ASSERT_TRUE(found->isSelected());
    }
    // A cube of that side imported into an empty scene, and the Camera page from the menu.
    GUI::CameraProperties *CubeOnThePage(float side)
    {
        WriteCube(File(QStringLiteral("cube.obj")), side);
        if (!ImportFirst(File(QStringLiteral("cube.obj"))))
            return nullptr;
        Settle();
        return PropertiesPage<GUI::CameraProperties>("Camera");
    }
    // Every Properties window takes no lock.
    static void Unlock()
    {
        for (auto *window = GUI::PropertiesDialog::First(); window;
             window = static_cast<GUI::PropertiesDialog *>(window->GetNext()))
            window->OnSetLock(GUI::PropertiesDialog::kLockNone);
    }
    // The page the first Properties window shows, when it is the Camera page of the active
    // camera and no window shows the camera's attribute rows.
    GUI::CameraProperties *ShownPage()
    {
        for (auto *window = GUI::PropertiesDialog::First(); window;
             window = static_cast<GUI::PropertiesDialog *>(window->GetNext()))
            if (window->GetNode() == &ActiveCamera() && window->GetAttributePage())
                return nullptr;
        GUI::PropertiesDialog *first = GUI::PropertiesDialog::First();
        auto *page = first ? dynamic_cast<GUI::CameraProperties *>(first->GetPanel()) : nullptr;
        return page && page->GetCamera() == &ActiveCamera() && page->isVisible() ? page : nullptr;
    }

    struct Road {
        const char *name;
        std::function<void(CameraPageTest &)> go;
    };
    static std::vector<Road> Roads()
    {
        const auto menu = [](CameraPageTest &t, const char *page) {
            t.RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QLatin1String(page)});
        };
        return {
            {"the Windows menu", [menu](CameraPageTest &t) { menu(t, "Camera"); }},
            {"the Object List, the window on the Light page",
             [menu](CameraPageTest &t) {
                 menu(t, "Light");
                 t.ClickRow(QStringLiteral("Camera"));
             }},
            {"the Object List, the window on the Camera page",
             [menu](CameraPageTest &t) {
                 menu(t, "Camera");
                 t.ClickRow(QStringLiteral("Camera"));
             }},
            {"the Object List, the window locked to its type",
             [menu](CameraPageTest &t) {
                 menu(t, "Camera");
                 QComboBox *lock = GUI::PropertiesDialog::First()->GetLockCombo();
                 lock->setCurrentIndex(GUI::PropertiesDialog::kLockType);
                 emit lock->activated(GUI::PropertiesDialog::kLockType);
                 t.ClickRow(QStringLiteral("Camera"));
             }},
        };
    }
};

}  // namespace

// By each road, on cubes of 0.002 and 20,000 units: the page is the one the menu gives, its
// sliders with the same ends and its fields showing the planes with their digits; one click
// on the groove right or left of a handle moves the plane by at most a tenth of itself, the
// way the click asks, while the planes still bracket the cube; a near plane typed beyond the
// cube, or a far one short of it, hides it and says how to get it back, and Reset (with only
// Roll ticked, or nothing ticked) puts the planes around the cube again without moving the
// camera. A cube a million
// times larger imported beside the small one while the page is open fits the sliders to it.
TEST_F(CameraPageTest, EveryRoadGivesTheOnePageItsStepsAndItsReset)
{
    REQUIRE_WINDOW_GL();
    std::string table = "side      road plane  click   before -> after\n";
    for (const float side : {0.002f, 20000.0f}) {
        WriteCube(File(QStringLiteral("cube.obj")), side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("cube.obj"))), nullptr);
        Settle();
        Camera &camera = ActiveCamera();
        const float nearPlane = camera.m_aNearPlane.GetValue(), farPlane = camera.m_aFarPlane.GetValue();
        const auto [closest, farthest] = SceneDepths(camera, TheScene());
        ASSERT_GT(closest, nearPlane) << side;
        ASSERT_LT(farthest, farPlane) << side;
        const float unit = Scene::LinearUnitScale();
        const QImage shown = Frame();
        float ends[2][2] = {};
        const std::vector<Road> roads = Roads();
        for (size_t r = 0; r < roads.size(); ++r) {
            const Road &road = roads[r];
            SCOPED_TRACE(testing::Message() << "side " << side << ", by " << road.name);
            Unlock();
            road.go(*this);
            GUI::CameraProperties *page = ShownPage();
            ASSERT_NE(page, nullptr) << "not the Camera page";
            const char *names[] = {"NearPlane", "FarPlane"};
            for (int i = 0; i < 2; ++i) {
                GUI::TextSlider *field = page->findChild<GUI::TextSlider *>(QLatin1String(names[i]));
                const float held = (i == 0 ? camera.m_aNearPlane : camera.m_aFarPlane).GetValue() * unit;
                bool number = false;
                EXPECT_NEAR(field->GetEdit()->text().toFloat(&number), held, held * 0.05f)
                    << qPrintable(field->GetEdit()->text());
                EXPECT_TRUE(number);
                const float end[2] = {field->GetSlider()->GetMinimum(), field->GetSlider()->GetMaximum()};
                if (r == 0) {
                    ends[i][0] = end[0];
                    ends[i][1] = end[1];
                }
                EXPECT_EQ(end[0], ends[i][0]) << names[i] << " another slider than the menu's page";
                EXPECT_EQ(end[1], ends[i][1]) << names[i] << " another slider than the menu's page";
            }
            for (const char *name : names) {
                for (const bool up : {true, false}) {
                    SCOPED_TRACE(testing::Message() << name << (up ? ", right" : ", left"));
                    camera.m_aNearPlane.SetValue(nearPlane);
                    camera.m_aFarPlane.SetValue(farPlane);
                    GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
                    Tevrin::SetStatusMessage(0, QString());
                    GUI::FloatSlider *slider = page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetSlider();
                    ASSERT_TRUE(slider->isVisible());
                    const QRect handle = slider->HandleRect();
                    EXPECT_GT(handle.left(), slider->width() / 50) << "the handle in the groove's first fiftieth";
                    EXPECT_LT(handle.right(), slider->width() - 4);
                    const bool near = name[0] == 'N';
                    const float before = near ? nearPlane : farPlane;
                    QTest::mouseClick(slider, Qt::LeftButton, {},
                                      QPoint(up ? slider->width() - 2 : 1, slider->height() / 2));
                    QApplication::processEvents();
                    const float after = (near ? camera.m_aNearPlane : camera.m_aFarPlane).GetValue();
                    table += QStringLiteral("%1 %2 %3 %4 %5 -> %6\n")
                                 .arg(double(side), -9, 'g', 4)
                                 .arg(r, 4)
                                 .arg(QLatin1String(near ? "near" : "far"), -6)
                                 .arg(QLatin1String(up ? "right" : "left"), -7)
                                 .arg(double(before), 10, 'g', 4)
                                 .arg(double(after), -10, 'g', 4)
                                 .toStdString();
                    EXPECT_EQ(after > before, up) << before << " -> " << after;
                    EXPECT_LE(std::abs(after - before), before * 0.1001f) << before << " -> " << after;
                    EXPECT_NEAR(slider->GetValue(), after * unit, after * unit * 1e-5f);
                    EXPECT_LT(camera.m_aNearPlane.GetValue(), closest);
                    EXPECT_GT(camera.m_aFarPlane.GetValue(), farthest);
                    EXPECT_FALSE(Said().startsWith(kHidden)) << qPrintable(Said());
                }
            }
            camera.m_aNearPlane.SetValue(nearPlane);
            camera.m_aFarPlane.SetValue(farPlane);
            GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));

            // Hidden by a near plane typed far beyond the cube and past its slider's end (the
            // first road) or a far plane typed short of it (the others), and back by Reset: with
            // the default choice (Roll) by the first road, with nothing ticked by the others.
            const Vector position = camera.GetPosition();
            TypeInto(page->findChild<GUI::TextSlider *>(QLatin1String(r == 0 ? "NearPlane" : "FarPlane"))->GetEdit(),
                     QString::number(double((r == 0 ? side * 50.0f : closest * 0.5f) * unit), 'g', 9));
            ASSERT_TRUE(camera.PlanesHideEveryObject(TheScene()));
            EXPECT_TRUE(Said().startsWith(kHidden)) << qPrintable(Said());
            EXPECT_TRUE(Said().contains(QStringLiteral("Reset on the Camera page"))) << qPrintable(Said());
            const int hidden = DifferingPixels(Frame(), shown);
            EXPECT_GT(hidden, 100) << "the view still shows the cube";
            for (const char *name : {"ResetDolly", "ResetTrack", "ResetRotate", "ResetRoll"}) {
                QCheckBox *box = page->findChild<QCheckBox *>(QLatin1String(name));
                const bool wanted = r == 0 && name == std::string("ResetRoll");
                if (box->isChecked() != wanted)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
                ASSERT_EQ(box->isChecked(), wanted) << name;
            }
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
            Settle();
            EXPECT_LT(camera.m_aNearPlane.GetValue(), closest);
            EXPECT_GT(camera.m_aFarPlane.GetValue(), farthest);
            EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()));
            EXPECT_EQ(Said(), QString());
            EXPECT_EQ((camera.GetPosition() - position).Length(), 0.0f);
            EXPECT_LE(DifferingPixels(Frame(), shown), hidden / 100) << "the cube is not shown as it was";
            EXPECT_NEAR(page->findChild<GUI::TextSlider *>(QStringLiteral("NearPlane"))->GetValue(),
                        camera.m_aNearPlane.GetValue() * unit, camera.m_aNearPlane.GetValue() * unit * 1e-5f);
            EXPECT_NEAR(page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetValue(),
                        camera.m_aFarPlane.GetValue() * unit, camera.m_aFarPlane.GetValue() * unit * 1e-5f);
            // The sliders span the scene again, with room to click either side of each handle.
            for (const char *name : names) {
                GUI::FloatSlider *slider = page->findChild<GUI::TextSlider *>(QLatin1String(name))->GetSlider();
                EXPECT_GT(slider->HandleRect().left(), slider->width() / 50) << name << " after Reset";
                EXPECT_LT(slider->HandleRect().right(), slider->width() - 4) << name << " after Reset";
            }
            camera.m_aNearPlane.SetValue(nearPlane);
            camera.m_aFarPlane.SetValue(farPlane);
            GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
        }
        Unlock();
        if (side > 1.0f)
            continue;
        auto *page = PropertiesPage<GUI::CameraProperties>("Camera");
        ASSERT_NE(page, nullptr);
        QPointer<GUI::CameraProperties> open(page);
        const float farEnd = page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetSlider()->GetMaximum();
        WriteCube(File(QStringLiteral("large.obj")), side * 1e6f);
        m_window->GetInterface()->OpenFile(true, File(QStringLiteral("large.obj")), 0);
        Settle();
        ASSERT_EQ(TheScene().GetObjectCount(), 2);
        ASSERT_TRUE(open);
        EXPECT_NEAR(page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetSlider()->GetMaximum(),
                    farEnd * 1e6f, farEnd * 1e3f);
    }
    std::printf("%s", table.c_str());
}

// A hidden scene brought back by Reset leaves the camera room to zoom out as a focus does: on
// cubes of 0.2, 0.002 and 20,000 units, a near plane typed at five times the side hides the
// cube, Reset brings it back, and three zoom-outs (Alt+right drags of 150 pixels) each leave
// the cube drawn. The camera's own Reset choices, as its attribute rows fire them with nothing
// ticked, bring a hidden scene back too.
TEST_F(CameraPageTest, AfterResetThreeZoomOutsStillShowTheMesh)
{
    REQUIRE_WINDOW_GL();
    std::string table = "side      near      far       zoom  distance  cube pixels\n";
    for (const float side : {0.2f, 0.002f, 20000.0f}) {
        SCOPED_TRACE(side);
        GUI::CameraProperties *page = CubeOnThePage(side);
        ASSERT_NE(page, nullptr);
        Camera &camera = ActiveCamera();
        const float unit = Scene::LinearUnitScale();
        QLineEdit *nearField = page->findChild<GUI::TextSlider *>(QStringLiteral("NearPlane"))->GetEdit();
        const auto hide = [&] {
            TypeInto(nearField, QString::number(double(side * 5.0f * unit), 'g', 9));
            ASSERT_TRUE(camera.PlanesHideEveryObject(TheScene()));
            ASSERT_TRUE(Said().startsWith(kHidden)) << qPrintable(Said());
        };
        hide();
        const QImage blank = Frame();

        // The camera's attribute rows' Reset with every choice off.
        camera.m_aNavigationResetChoices.SetValue(0, true);
        camera.m_aNavigationReset.SetValue(1);
        QApplication::processEvents();
        EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()));
        EXPECT_EQ(Said(), QString());
        EXPECT_NEAR(page->findChild<GUI::TextSlider *>(QStringLiteral("NearPlane"))->GetValue(),
                    camera.m_aNearPlane.GetValue() * unit, camera.m_aNearPlane.GetValue() * unit * 1e-5f);
        hide();

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
        Settle();
        ASSERT_FALSE(camera.PlanesHideEveryObject(TheScene()));
        float distance = camera.GetDistanceToTarget();
        for (int zoom = 0; zoom <= 3; ++zoom) {
            if (zoom > 0) {
                ZoomOut(*m_window->GetView(), 150);
                EXPECT_GT(camera.GetDistanceToTarget(), distance * 1.05f) << "the drag did not zoom out";
                distance = camera.GetDistanceToTarget();
            }
            const int drawn = DifferingPixels(Frame(), blank);
            table += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                         .arg(double(side), -9, 'g', 4)
                         .arg(double(camera.m_aNearPlane.GetValue()), -9, 'g', 3)
                         .arg(double(camera.m_aFarPlane.GetValue()), -9, 'g', 3)
                         .arg(zoom, 4)
                         .arg(double(distance), -9, 'g', 3)
                         .arg(drawn)
                         .toStdString();
            EXPECT_GT(drawn, 0) << "zoom-out " << zoom << " hid the cube";
            EXPECT_FALSE(Said().startsWith(kHidden)) << qPrintable(Said());
        }
    }
    std::printf("%s", table.c_str());
}

// Two pages of one camera (the menu's window and a copy of it) show each plane at one place
// whatever was typed before: a near plane typed past its slider's end widens both sliders
// while it stands there, and typed back both take the ends a page opened now would have. A
// double-click on one page's slider narrows it on both, while the camera moves, until Reset.
TEST_F(CameraPageTest, TwoPagesShowOnePlaneAtOnePlaceWhateverWasTypedBefore)
{
    REQUIRE_WINDOW_GL();
    GUI::CameraProperties *page = CubeOnThePage(0.2f);
    ASSERT_NE(page, nullptr);
    Camera &camera = ActiveCamera();
    const float unit = Scene::LinearUnitScale();
    const float nearPlane = camera.m_aNearPlane.GetValue();
    GUI::PropertiesDialog *first = GUI::PropertiesDialog::First();
    ASSERT_NE(first, nullptr);
    QPointer<GUI::PropertiesDialog> copy(first->Duplicate());
    Settle();
    auto *other = dynamic_cast<GUI::CameraProperties *>(copy->GetPanel());
    ASSERT_NE(other, nullptr);
    const auto slider = [](GUI::CameraProperties *on, const char *name) {
        return on->findChild<GUI::TextSlider *>(QLatin1String(name));
    };
    const float fitted[2] = {slider(page, "NearPlane")->GetSlider()->GetMaximum(),
                             slider(page, "FarPlane")->GetSlider()->GetMaximum()};
    const auto samePlaces = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const char *name : {"NearPlane", "FarPlane"}) {
            GUI::FloatSlider *a = slider(page, name)->GetSlider(), *b = slider(other, name)->GetSlider();
            EXPECT_EQ(a->GetMaximum(), b->GetMaximum()) << name;
            EXPECT_EQ(a->sliderPosition() - a->minimum(), b->sliderPosition() - b->minimum()) << name;
        }
    };
    samePlaces("opened");

    TypeInto(slider(page, "NearPlane")->GetEdit(), QString::number(double(fitted[0] * 3.0f), 'g', 9));
    Settle();
    EXPECT_GE(slider(page, "NearPlane")->GetSlider()->GetMaximum(), fitted[0] * 3.0f);
    samePlaces("past the end");

    TypeInto(slider(page, "NearPlane")->GetEdit(), QString::number(double(nearPlane * unit), 'g', 9));
    Settle();
    EXPECT_EQ(slider(page, "NearPlane")->GetSlider()->GetMaximum(), fitted[0]) << "the widened end stayed";
    EXPECT_EQ(slider(other, "NearPlane")->GetSlider()->GetMaximum(), fitted[0]) << "the widened end stayed";
    samePlaces("typed back");

    GUI::FloatSlider *narrowed = slider(page, "FarPlane")->GetSlider();
    QTest::mouseDClick(narrowed, Qt::LeftButton, {}, narrowed->HandleRect().center());
    Settle();
    const float end = narrowed->GetMaximum();
    ASSERT_LT(end, fitted[1]);
    ZoomOut(*m_window->GetView(), 40);
    GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
    EXPECT_EQ(narrowed->GetMaximum(), end) << "the camera's move undid the double-click";
    samePlaces("narrowed");
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
    Settle();
    EXPECT_EQ(narrowed->GetMaximum(), fitted[1]);
    samePlaces("after Reset");
    if (copy)
        copy->close();
}

// A plane typed beyond what the camera holds against the other stops short of it: the field
// shows where and the status line says why (after the note of the hidden scene, when the
// held planes hide it), until a plane is taken as typed or Reset; a plane taken as typed says
// nothing of the kind.
TEST_F(CameraPageTest, APlaneHeldShortOfWhatWasTypedSaysWhereAndWhy)
{
    REQUIRE_WINDOW_GL();
    GUI::CameraProperties *page = CubeOnThePage(0.2f);
    ASSERT_NE(page, nullptr);
    Camera &camera = ActiveCamera();
    const float unit = Scene::LinearUnitScale();
    const float nearPlane = camera.m_aNearPlane.GetValue(), farPlane = camera.m_aFarPlane.GetValue();
    const struct {
        const char *field;
        float typed;  // as a share of the far plane
        const char *said;
        bool hidden;
    } kCases[] = {
        {"NearPlane", 10.0f, "The near plane stops at", true},
        {"NearPlane", 0.0f, "The near plane stops at", false},
        {"FarPlane", 1e-9f, "The far plane stops at", true},
        {"FarPlane", 1e5f, "The far plane stops at", false},
        {"FarPlane", 2.0f, nullptr, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.field << " at " << c.typed << " of the far plane");
        camera.m_aNearPlane.SetValue(nearPlane);
        camera.m_aFarPlane.SetValue(farPlane);
        GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
        Tevrin::SetStatusMessage(0, QString());
        GUI::TextSlider *field = page->findChild<GUI::TextSlider *>(QLatin1String(c.field));
        TypeInto(field->GetEdit(), QString::number(double(c.typed * farPlane * unit), 'g', 9));
        const float held = (c.field[0] == 'N' ? camera.m_aNearPlane : camera.m_aFarPlane).GetValue() * unit;
        EXPECT_EQ(field->GetEdit()->text(), field->Format(held));
        if (!c.said) {
            EXPECT_EQ(Said(), QString());
            continue;
        }
        EXPECT_TRUE(Said().startsWith(c.hidden ? kHidden : QLatin1String(c.said))) << qPrintable(Said());
        EXPECT_TRUE(Said().contains(QLatin1String(c.said) + QLatin1Char(' ') + field->Format(held))) << qPrintable(Said());
    }
    // A value taken as typed ends what a held one said; and Reset brings back in one press a
    // scene hidden by a far plane held just beyond a near one held at its lowest.
    camera.m_aNearPlane.SetValue(nearPlane);
    camera.m_aFarPlane.SetValue(farPlane);
    GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
    QLineEdit *nearField = page->findChild<GUI::TextSlider *>(QStringLiteral("NearPlane"))->GetEdit();
    QLineEdit *farField = page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetEdit();
    TypeInto(nearField, QStringLiteral("0"));
    ASSERT_TRUE(Said().startsWith(QLatin1String("The near plane stops at"))) << qPrintable(Said());
    TypeInto(nearField, QString::number(double(nearPlane * unit), 'g', 9));
    EXPECT_EQ(Said(), QString());
    TypeInto(farField, QString::number(double(nearPlane * unit * 1e-3f), 'g', 9));
    TypeInto(nearField, QStringLiteral("0"));
    ASSERT_TRUE(camera.PlanesHideEveryObject(TheScene()));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()))
        << camera.m_aNearPlane.GetValue() << " to " << camera.m_aFarPlane.GetValue();
    EXPECT_EQ(Said(), QString());
}

// The Transform rows of a camera placed far out, on a 20,000-unit cube: each value wider than
// its field shows from its first character, sign and leading digits, as a field that just
// takes the text shows it; never the end alone ("89.997" of -89.997, "00.00" of 500.00).
TEST_F(CameraPageTest, ATransformValueWiderThanItsFieldShowsItsSignAndLeadingDigits)
{
    REQUIRE_WINDOW_GL();
    GUI::CameraProperties *page = CubeOnThePage(20000.0f);
    ASSERT_NE(page, nullptr);
    Camera &camera = ActiveCamera();
    camera.SetTranslate(Vector(-12345678.0f, 500.0f, 98765432.0f));
    camera.SetRotate(Vector(-21.802f, 0.0f, -89.997f));
    GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
    Settle();
    int wider = 0;
    for (const char *row : {"Translate", "Rotate"}) {
        auto *editor = page->findChild<GUI::VectorEditor *>(QLatin1String(row));
        ASSERT_NE(editor, nullptr) << row;
        for (int k = 0; k < 3; ++k) {
            QLineEdit *field = editor->GetField(k);
            const QString text = field->text();
            SCOPED_TRACE(testing::Message() << row << " " << k << ": " << qPrintable(text));
            // A field of the same size, font and style given the same text, from its start.
            QLineEdit reference(field->parentWidget());
            reference.setFixedSize(field->size());
            reference.setText(text);
            reference.setCursorPosition(0);
            if (field->fontMetrics().horizontalAdvance(text) + 6 > field->width())
                ++wider;
            // The part that shows the first two characters.
            const int shown = std::min(field->width(), field->fontMetrics().horizontalAdvance(text.left(2)) + 6);
            const QImage drawn = field->grab().toImage().copy(0, 0, shown, field->height());
            EXPECT_EQ(DifferingPixels(drawn, reference.grab().toImage().copy(0, 0, shown, field->height())), 0);
        }
    }
    EXPECT_GE(wider, 3) << "the values fit their fields: the case is not made";
}

// A camera move that leaves every object outside the planes says so on the status line, with
// the way back, as a plane typed on the page does: zoom-outs past a far plane set just beyond
// the cube, and a Translate typed on the page that puts the camera far behind. Reset brings
// the cube back and the words go; a move that shows it again takes them away too.
TEST_F(CameraPageTest, AMoveThatLeavesTheSceneOutsideThePlanesSaysSo)
{
    REQUIRE_WINDOW_GL();
    for (const float side : {0.002f, 20000.0f}) {
        GUI::CameraProperties *page = CubeOnThePage(side);
        ASSERT_NE(page, nullptr);
        Camera &camera = ActiveCamera();
        const float unit = Scene::LinearUnitScale();
        const float nearPlane = camera.m_aNearPlane.GetValue(), farPlane = camera.m_aFarPlane.GetValue();
        const Vector position = camera.GetPosition();
        const Vector rotation = camera.m_aRotate.GetValue();
        const QImage shown = Frame();
        const struct {
            const char *what;
            std::function<void()> move;
        } kMoves[] = {
            {"zoom-outs",
             [&] {
                 const float farthest = SceneDepths(camera, TheScene()).second;
                 TypeInto(page->findChild<GUI::TextSlider *>(QStringLiteral("FarPlane"))->GetEdit(),
                          QString::number(double(farthest * 1.05f * unit), 'g', 9));
                 ASSERT_FALSE(camera.PlanesHideEveryObject(TheScene()));
                 for (int zoom = 0; zoom < 8 && !camera.PlanesHideEveryObject(TheScene()); ++zoom)
                     ZoomOut(*m_window->GetView(), 150);
             }},
            {"a typed Translate",
             [&] {
                 // Along the axis the camera looks down most: the cube goes well past the far plane.
                 const Vector forward = camera.GetForward();
                 const float back[3] = {-forward.x, -forward.y, -forward.z};
                 const Vector at = camera.m_aTranslate.GetValue();
                 const float now[3] = {at.x, at.y, at.z};
                 int axis = 0;
                 for (int k = 1; k < 3; ++k)
                     if (std::abs(back[k]) > std::abs(back[axis]))
                         axis = k;
                 const float to = now[axis] + (back[axis] > 0.0f ? 1.0f : -1.0f) * camera.m_aFarPlane.GetValue() * 4.0f;
                 TypeInto(page->findChild<GUI::VectorEditor *>(QStringLiteral("Translate"))->GetField(axis),
                          QString::number(double(to), 'g', 9));
             }},
        };
        for (const auto &m : kMoves) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", " << m.what);
            camera.SetTranslate(position);
            camera.SetRotate(rotation);
            camera.m_aNearPlane.SetValue(nearPlane);
            camera.m_aFarPlane.SetValue(farPlane);
            GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
            Tevrin::SetStatusMessage(0, QString());
            m.move();
            ASSERT_TRUE(camera.PlanesHideEveryObject(TheScene()));
            EXPECT_TRUE(Said().startsWith(kHidden)) << qPrintable(Said());
            EXPECT_TRUE(Said().contains(QStringLiteral("Reset on the Camera page"))) << qPrintable(Said());
            EXPECT_GT(DifferingPixels(Frame(), shown), 100) << "the view still shows the cube";
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
            Settle();
            EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()));
            EXPECT_EQ(Said(), QString());
        }
        // A move back into the planes takes the words away without a Reset.
        camera.m_aNearPlane.SetValue(nearPlane);
        camera.m_aFarPlane.SetValue(farPlane);
        camera.SetTranslate(position + camera.GetForward() * -(farPlane * 4.0f));
        camera.SayWhetherPlanesHideScene();
        ASSERT_TRUE(Said().startsWith(kHidden));
        GUI::PropertiesDialog::RefreshPageEverywhere(QStringLiteral("Camera"));
        const float back[3] = {position.x, position.y, position.z};
        for (int k = 0; k < 3; ++k)
            TypeInto(page->findChild<GUI::VectorEditor *>(QStringLiteral("Translate"))->GetField(k),
                     QString::number(double(back[k]), 'g', 9));
        EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()));
        EXPECT_EQ(Said(), QString());
    }
}

// At every scale a person brings a point of a mesh to full screen by F and Alt+right drags
// alone: on cubes of 0.002, 1, 150 and 20,000 units the import fits the near plane to the
// cube, F on the middle of a face does not carry the camera back out, and ten zoom-in drags of
// a third of the view each leave the face drawn whole about the view's middle, the near plane
// coming in ahead of the camera, until the camera stands within a twentieth of the cube's side
// of it; where it stops short it says why on yellow. Reset then gives the planes the scene's
// fit, and a second Reset finds them fitted.
TEST_F(CameraPageTest, FAndTenZoomInsBringAFaceToFullScreenWholeAtEveryScale)
{
    REQUIRE_WINDOW_GL();
    std::string table = "side      zoom  distance  near      far\n";
    for (const float side : {0.002f, 1.0f, 150.0f, 20000.0f}) {
        SCOPED_TRACE(side);
        GUI::CameraProperties *page = CubeOnThePage(side);
        ASSERT_NE(page, nullptr);
        Camera &camera = ActiveCamera();
        EXPECT_LE(camera.m_aNearPlane.GetValue(), side * 0.5f * 1.0001f)
            << "the import kept a near plane beyond the fit";
        Object *cube = TheScene().m_pObjects;
        ASSERT_NE(cube, nullptr);
        cube->m_bVisible = false;
        const QImage blank = Frame();
        cube->m_bVisible = true;
        QWidget &view = *m_window->GetView();
        const QPoint middle = view.rect().center();
        const auto middleDrawn = [&](const QImage &frame) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (frame.pixel(middle + QPoint(dx, dy)) == blank.pixel(middle + QPoint(dx, dy)))
                        return false;
            return true;
        };
        const float before = camera.GetDistanceToTarget();
        for (const QPoint at : {middle + QPoint(2, 2), middle}) {
            QMouseEvent hover(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &hover);
        }
        QTest::keyClick(&view, Qt::Key_F);
        Settle();
        const Vector point = camera.m_vTarget;
        EXPECT_LT((point - camera.GetPosition()).Length(), before)
            << "F carried the camera out; " << qPrintable(Said());
        for (int zoom = 1; zoom <= 10; ++zoom) {
            ZoomIn(view, view.width() / 3);
            const QImage frame = Frame();
            const float distance = (point - camera.GetPosition()).Length();
            table += QStringLiteral("%1 %2 %3 %4 %5\n")
                         .arg(double(side), -9, 'g', 4)
                         .arg(zoom, 4)
                         .arg(double(distance), -9, 'g', 3)
                         .arg(double(camera.m_aNearPlane.GetValue()), -9, 'g', 3)
                         .arg(double(camera.m_aFarPlane.GetValue()), -9, 'g', 3)
                         .toStdString();
            EXPECT_TRUE(middleDrawn(frame)) << "zoom " << zoom << " cut the face open";
            EXPECT_LE(camera.m_aNearPlane.GetValue(), distance * Camera::kNearShareOfDistance * 1.001f) << zoom;
            if (!middleDrawn(frame))
                frame.save(QStringLiteral(TEVRIN_SCREENSHOTS "/zoom_in_%1_%2.png").arg(double(side)).arg(zoom));
        }
        EXPECT_LT((point - camera.GetPosition()).Length(), side / 20.0f);
        // Stopped where the near plane can come no closer, the zoom says so.
        if ((point - camera.GetPosition()).Length() < camera.ClosestApproach() * 1.001f) {
            EXPECT_TRUE(Said().startsWith(QStringLiteral("The zoom stops here"))) << qPrintable(Said());
            EXPECT_EQ(m_window->GetStatusState(), 1);
        }

        Camera::Planes fit{};
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
        Settle();
        ASSERT_TRUE(camera.ScenePlanes(TheScene(), fit));
        EXPECT_EQ(camera.m_aNearPlane.GetValue(), fit.nearPlane) << "Reset kept planes other than the scene's fit";
        EXPECT_EQ(camera.m_aFarPlane.GetValue(), fit.farPlane);
        EXPECT_FALSE(camera.PlanesHideEveryObject(TheScene()));
        const float planes[2] = {camera.m_aNearPlane.GetValue(), camera.m_aFarPlane.GetValue()};
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Reset")), Qt::LeftButton);
        Settle();
        EXPECT_EQ(camera.m_aNearPlane.GetValue(), planes[0]);
        EXPECT_EQ(camera.m_aFarPlane.GetValue(), planes[1]);
    }
    std::printf("%s", table.c_str());
}

// A grid of `n` x `n` quads, `side` units across, in the x-y plane about the origin.
void WriteGrid(const QString &file, float side, int n)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QByteArray text;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text += QByteArray("v ") + QByteArray::number(double(side) * (double(i) / n - 0.5), 'g', 9) + ' ' +
                    QByteArray::number(double(side) * (double(j) / n - 0.5), 'g', 9) + " 0\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            text += "f " + QByteArray::number(a) + ' ' + QByteArray::number(a + 1) + ' ' +
                    QByteArray::number(a + n + 2) + ' ' + QByteArray::number(a + n + 1) + '\n';
        }
    ASSERT_EQ(out.write(text), text.size());
}

// A grid of 1 unit, its vertices 1/160 apart, brought as close as the zoom goes: there the view
// is some 1/250 of the grid high. Each tool of the tray at the least size `[` steps it to strokes
// across the view's upper quarter: the view's middle still shows the grid as it did, and Ctrl+Z
// gives back the frame from before the stroke, without a picture of Stamp's cells.
TEST_F(CameraPageTest, AStrokeAtTheLeastSizeFitsTheClosestView)
{
    REQUIRE_WINDOW_GL();
    WriteGrid(File(QStringLiteral("grid.obj")), 1.0f, 160);
    Object *grid = ImportFirst(File(QStringLiteral("grid.obj")));
    ASSERT_NE(grid, nullptr);
    Settle();
    Camera &camera = ActiveCamera();
    QWidget &view = *m_window->GetView();
    const QPoint middle = view.rect().center();
    for (const QPoint at : {middle + QPoint(2, 2), middle}) {
        QMouseEvent hover(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &hover);
    }
    QTest::keyClick(&view, Qt::Key_F);
    Settle();
    for (int zoom = 0; zoom < 100 && camera.GetDistanceToTarget() > camera.ClosestApproach() * 1.001f; ++zoom)
        ZoomIn(view, view.width() / 3);
    ASSERT_LE(camera.GetDistanceToTarget(), camera.ClosestApproach() * 1.001f) << "the zoom never stopped";
    grid->m_bVisible = false;
    const QImage blank = Frame();
    grid->m_bVisible = true;
    // The 7 x 7 pixels about the view's middle: each shows the grid, and as `before` did.
    const auto middleAsBefore = [&](const QImage &frame, const QImage &before) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint at = middle + QPoint(dx, dy);
                if (frame.pixel(at) == blank.pixel(at) || frame.pixel(at) != before.pixel(at))
                    return false;
            }
        return true;
    };
    const QPoint from = middle + QPoint(-view.width() / 8, -view.height() / 4);
    const QPoint to = middle + QPoint(view.width() / 8, -view.height() / 4);
    // The pointer rests where the strokes end, its brush ring drawn there in each frame.
    const auto rest = [&] {
        QTest::mouseMove(&view, to);
        QMouseEvent hover(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &hover);
    };
    int tools = 0;
    for (const auto &tool : Brush::Tools()) {
        if (tool->m_bHidden || !tool->SizeIsALength())
            continue;
        SCOPED_TRACE(tool->m_sName.toStdString());
        ++tools;
        m_window->GetInterface()->ApplyTrayItem(tool.get(), false);
        for (int press = 0; press < 1000; ++press) {
            const float size = tool->GetSize();
            QTest::keyClick(m_window.get(), Qt::Key_BracketLeft);
            if (tool->GetSize() == size)
                break;
        }
        rest();
        const QImage before = Frame();
        ASSERT_TRUE(middleAsBefore(before, before)) << "the grid is not in the view's middle";
        Stroke(from, to);
        const QImage stroked = Frame();
        EXPECT_TRUE(middleAsBefore(stroked, before)) << "size " << tool->GetSize() << ", the view "
                                                     << camera.GetDistanceToTarget() << " away";
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        rest();
        const QImage undone = Frame();
        EXPECT_EQ(DifferingPixels(undone, before), 0) << "Ctrl+Z left what the stroke drew";
        if (!middleAsBefore(stroked, before) || DifferingPixels(undone, before) != 0) {
            stroked.save(QStringLiteral(TEVRIN_SCREENSHOTS "/closest_stroke_%1.png").arg(tool->m_sName));
            undone.save(QStringLiteral(TEVRIN_SCREENSHOTS "/closest_undone_%1.png").arg(tool->m_sName));

        }
    }
    EXPECT_GT(tools, 0);
}

}  // namespace apptest
