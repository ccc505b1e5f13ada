// Curves in the running window: a curve drawn with the mouse and each shipped curve from
// Create > Curves are stroked with the current brush through Stroke On Curve; the stamps
// change the mesh along the curve and one undo takes them all back. A shipped curve lies
// on the surface of each shipped mesh and becomes the current curve while the brush keeps
// the mouse; the Object List and the Properties window follow the curves, a click within
// Drag Box Size of a point grabs it, and a stroke that cannot stroke says why.
#include "LevelCommandsTest.h"
#include "WindowFixture.h"

#include "app/settings/Preferences.h"
#include "foundation/ShellServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayItem.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "mesh/core/PickInfo.h"
#include "scene/picking/Picker.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>

using General::NURBSCurve;
using General::Vector;

namespace {

// "Draw On Curve" answered with a number of stamps and OK.
class StampingModals : public GUI::ModalDialogs {
public:
    bool Run(QDialog &dialog) override
    {
        titles << dialog.windowTitle();
        if (auto *count = dialog.findChild<QLineEdit *>())
            count->setText(QString::number(stamps));
        dialog.findChild<QPushButton *>(QStringLiteral("OK"))->click();
        return dialog.result() == QDialog::Accepted;
    }
    int stamps = 24;
    QStringList titles;
};

// "Draw On Curve" answered as a person does: the number typed into its field and Return.
// A refusal keeps the dialog open; the person then cancels it.
class TypingModals : public GUI::ModalDialogs {
public:
    bool Run(QDialog &dialog) override
    {
        auto *count = dialog.findChild<QLineEdit *>(QStringLiteral("NumberOfStamps"));
        label = dialog.findChild<QLabel *>(QStringLiteral("NumberOfStamps_label"))->text();
        dialog.show();
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, typed);
        shown = count->text();
        QTest::keyClick(count, Qt::Key_Return);
        if (dialog.result() != QDialog::Accepted)
            dialog.findChild<QPushButton *>(QStringLiteral("Cancel"))->click();
        dialog.hide();
        return dialog.result() == QDialog::Accepted;
    }
    QString typed, shown, label;
};

QAction *ActionNamed(QWidget *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

using apptest::DistanceToSegment;
using apptest::Positions;

class CurveStrokeTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!apptest::HasGL())
            return;
        UseModals(m_modals);
        Build();
        m_window->resize(1000, 760);
        Settle();
        QMenu *create = Menu("Create");
        m_window->OnCreate(ActionNamed(ActionNamed(create, QStringLiteral("Mesh"))->menu(), QLatin1String(m_mesh)));
        Scene &scene = *m_window->GetScene();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        m_object = scene.m_pObjects;
        // Twice at least, and fine enough for the brush to meet several vertices per stamp.
        for (int levels = 0; levels < 2 || m_object->m_pActiveLevel->m_iFaceCount < 1000; ++levels)
            ASSERT_TRUE(m_object->Subdivide());
        m_level = m_object->m_pActiveLevel;
        ASSERT_NE(m_level, nullptr);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        ASSERT_NE(soft, nullptr);
        Controller().ApplyTrayItem(soft, false);
        Interface::Redraw();
        Settle();
    }

    QMenu *Menu(const char *title)
    {
        for (QAction *action : m_window->menuBar()->actions())
            if (action->menu() && action->text() == QLatin1String(title))
                return action->menu();
        return nullptr;
    }
    SceneView &View() { return *m_window->GetView(); }
    Interface &Controller() { return *m_window->GetInterface(); }
    NURBSCurve *Current() { return m_window->GetScene()->m_pCurrentCurve; }
    int CurveCount()
    {
        int count = 0;
        for (NURBSCurve *curve = m_window->GetScene()->m_pCurves; curve; curve = curve->GetNext())
            ++count;
        return count;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window.get(), key, modifiers);
        QApplication::processEvents();
    }
    // The curve as the view draws it, in view pixels.
    static std::vector<QPointF> OnScreen(const NURBSCurve &curve)
    {
        General::Store<Vector> points;
        curve.Tessellate(curve.GetTransform(), points);
        std::vector<QPointF> line;
        for (unsigned i = 0; i < points.GetItemCount(); ++i)
            line.emplace_back(points[i].x, points[i].y);
        return line;
    }
    // Stroke On Curve with Shift+C: the mesh changes along the whole curve and nowhere far
    // from it; one Ctrl+Z takes every stamp back and leaves the curve.
    void ExpectStrokeAlong(const NURBSCurve &curve, const char *what)
    {
        SCOPED_TRACE(what);
        const std::vector<QPointF> line = OnScreen(curve);
        ASSERT_GE(line.size(), 2u);
        QRectF box;
        for (const QPointF &p : line)
            box |= QRectF(p, QSizeF(1, 1));
        const float extent = float(std::max(box.width(), box.height()));
        ASSERT_GT(extent, 48.0f) << "the curve is too small to see";
        ASSERT_TRUE(QRectF(View().rect()).contains(box)) << "the curve is not inside the view";

        // Where the curve lies on the mesh: the surface under each tenth of it.
        std::vector<Vector> under;
        for (int part = 0; part <= 10; ++part) {
            const QPointF at = line[size_t(part) * (line.size() - 1) / 10];
            Picker picker;
            InteractionHost().PickInto(picker, float(at.x()), float(at.y()));
            const PickInfo *hit = picker.GetFirstPick();
            if (hit && hit->m_pMesh == m_level)
                under.push_back(hit->m_vPosition);
        }
        ASSERT_GE(under.size(), 8u) << "the curve does not lie over the mesh";

        const float size = Controller().m_pCurrentTool->GetSize();
        const std::vector<Vector> before = Positions(*m_level);
        m_modals.titles.clear();
        Key(Qt::Key_C, Qt::ShiftModifier);
        ASSERT_EQ(m_modals.titles, QStringList({QStringLiteral("Draw On Curve")}));
        std::vector<Vector> moved;
        float farthest = 0.0f;
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v) {
            if (m_level->m_pVertices[v].m_vPosition == before[v])
                continue;
            moved.push_back(before[v]);
            float nearest = 1e30f;
            for (size_t i = 1; i < under.size(); ++i)
                nearest = std::min(nearest, DistanceToSegment(before[v], under[i - 1], under[i]));
            farthest = std::max(farthest, nearest);
        }
        ASSERT_GT(moved.size(), 20u) << "the stamps changed nothing";
        EXPECT_LT(farthest, 2.5f * size) << "a stamp changed the mesh away from the curve";
        // Along the curve: the surface under every tenth of it changed, but at its ends, where
        // the curve's intensity profile may taper the stamps away.
        for (size_t i = 1; i + 1 < under.size(); ++i) {
            const Vector &at = under[i];
            float nearest = 1e30f;
            for (const Vector &p : moved)
                nearest = std::min(nearest, (p - at).Length());
            EXPECT_LT(nearest, size) << at.x << ' ' << at.y << ' ' << at.z;
        }
        Settle();
        View().grabFramebuffer().save(QStringLiteral(TEVRIN_SCREENSHOTS "/curve_stroked_%1.png").arg(QLatin1String(what)));
        const int curves = CurveCount();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Positions(*m_level) == before) << "one undo did not take back every stamp";
        EXPECT_EQ(CurveCount(), curves);
    }

    // The shipped mesh the window opens with.
    const char *m_mesh = "Sphere";
    StampingModals m_modals;
    Object *m_object = nullptr;
    SubdivLevel *m_level = nullptr;
};

}  // namespace

TEST_F(CurveStrokeTest, ACurveDrawnWithTheMouseIsStrokedAndOneUndoTakesTheStampsBack)
{
    REQUIRE_WINDOW_GL();
    Key(Qt::Key_C, Qt::ControlModifier);
    NURBSCurve *curve = Current();
    ASSERT_NE(curve, nullptr);
    const QRect view = View().rect();
    for (int i = 0; i < 5; ++i) {
        const QPoint at(view.center().x() - 120 + 60 * i, view.center().y() + (i % 2 ? 40 : -40));
        QTest::mouseMove(&View(), at);
        QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    ASSERT_EQ(curve->GetControlPointCount(), 5);
    Key(Qt::Key_Return);
    EXPECT_FALSE(curve->IsBeingEdited());
    ExpectStrokeAlong(*curve, "drawn");
}

// Every shipped curve over every shipped mesh: its stamps meet the surface.
class ShippedCurveOverMeshTest : public CurveStrokeTest, public testing::WithParamInterface<const char *> {
protected:
    ShippedCurveOverMeshTest() { m_mesh = GetParam(); }
};

TEST_P(ShippedCurveOverMeshTest, EachShippedCurveLiesOverTheMeshBecomesCurrentAndIsStroked)
{
    REQUIRE_WINDOW_GL();
    ActionNamed(Menu("Windows"), QStringLiteral("Object List"))->trigger();
    GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
    ASSERT_NE(list, nullptr);
    QMenu *shipped = ActionNamed(Menu("Create"), QStringLiteral("Curves"))->menu();
    ASSERT_EQ(shipped->actions().size(), 4);
    for (QAction *action : shipped->actions()) {
        const std::string name = action->text().toStdString();
        const int before = CurveCount();
        m_window->OnCreate(action);
        ASSERT_EQ(CurveCount(), before + 1) << name;
        NURBSCurve *curve = Current();
        ASSERT_NE(curve, nullptr) << name;
        EXPECT_EQ(curve->GetNext(), nullptr) << name << ": the new curve is not the current one";
        EXPECT_FALSE(curve->IsBeingEdited()) << name << ": the new curve takes the mouse from the brush";
        // The Object List lists it.
        const QList<QTreeWidgetItem *> rows =
            list->GetTree()->findItems(QStringLiteral("Curve"), Qt::MatchStartsWith | Qt::MatchRecursive);
        EXPECT_EQ(rows.size(), before + 1) << name;
        ExpectStrokeAlong(*curve, (std::string(GetParam()) + '_' + name).c_str());
    }
    list->close();
}

INSTANTIATE_TEST_SUITE_P(ShippedMeshes, ShippedCurveOverMeshTest,
                         testing::Values("Sphere", "Cube", "Cylinder", "Plane", "Torus"));

// Create > Curves leaves the mouse to the brush: a drag sculpts and the curve keeps its
// points. Picking the curve in the Object List edits it, as a drawn curve is edited.
TEST_F(CurveStrokeTest, AfterAShippedCurveABrushDragSculptsAndAPickEditsTheCurve)
{
    REQUIRE_WINDOW_GL();
    QMenu *shipped = ActionNamed(Menu("Create"), QStringLiteral("Curves"))->menu();
    for (const char *brush : {"Soft", "Smear"}) {
        Controller().ApplyTrayItem(Brush::Find(QLatin1String(brush)), false);
        for (QAction *action : shipped->actions()) {
            const std::string what = brush + (' ' + action->text().toStdString());
            m_window->OnCreate(action);
            NURBSCurve *curve = Current();
            ASSERT_NE(curve, nullptr) << what;
            std::vector<Vector> points;
            for (int i = 0; i < curve->GetControlPointCount(); ++i)
                points.push_back(curve->GetControlPoint(i));
            QPoint start, end;
            ASSERT_TRUE(FindStroke(m_level, start, end)) << what;
            const std::vector<Vector> before = Positions(*m_level);
            apptest::Drag(View(), start, end);
            EXPECT_FALSE(Positions(*m_level) == before) << what << ": the drag did not sculpt";
            ASSERT_EQ(curve->GetControlPointCount(), int(points.size())) << what;
            for (int i = 0; i < curve->GetControlPointCount(); ++i)
                EXPECT_TRUE(curve->GetControlPoint(i) == points[size_t(i)]) << what << ": the drag moved point " << i;
            EXPECT_EQ(Current(), curve) << what;
        }
    }

    ActionNamed(Menu("Windows"), QStringLiteral("Object List"))->trigger();
    GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
    ASSERT_NE(list, nullptr);
    const QList<QTreeWidgetItem *> rows =
        list->GetTree()->findItems(QStringLiteral("Curve"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTreeWidget &tree = *list->GetTree();
    tree.scrollToItem(rows.back());
    // On the row's name: the row reaches past a narrow list.
    const QRect row = tree.visualItemRect(rows.back());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 12, row.center().y()));
    QApplication::processEvents();
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->IsBeingEdited()) << "picking the curve in the Object List does not edit it";
    list->close();
}

TEST_F(CurveStrokeTest, DragBoxSizeWidensTheGrabOfACurvePoint)
{
    REQUIRE_WINDOW_GL();
    Key(Qt::Key_C, Qt::ControlModifier);
    NURBSCurve *curve = Current();
    ASSERT_NE(curve, nullptr);
    const QPoint first = View().rect().center();
    QTest::mouseClick(&View(), Qt::LeftButton, {}, first);
    ASSERT_EQ(curve->GetControlPointCount(), 1);
    Preferences &preferences = *Preferences::Get();
    const int kept = preferences.DragBoxSize;
    // A click 40 pixels off the first point: a new point with a small box, the first point
    // grabbed (and the click adds none) with a large one.
    struct Case {
        int box;
        QPoint at;
        bool adds;
    };
    for (const Case &c : {Case{10, first + QPoint(40, 0), true}, Case{60, first + QPoint(0, 40), false}}) {
        preferences.DragBoxSize = c.box;
        const int count = curve->GetControlPointCount();
        QTest::mouseClick(&View(), Qt::LeftButton, {}, c.at);
        QApplication::processEvents();
        EXPECT_EQ(curve->GetControlPointCount(), c.adds ? count + 1 : count) << c.box;
    }
    preferences.DragBoxSize = kept;
}

TEST_F(CurveStrokeTest, ANewCurveTurnsThePropertiesWindowToTheCurvePage)
{
    REQUIRE_WINDOW_GL();
    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    ActionNamed(properties, QStringLiteral("Camera"))->trigger();
    GUI::PropertiesDialog *page = GUI::PropertiesDialog::First();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetTypeName(), QStringLiteral("Camera"));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(page->GetTypeName(), QStringLiteral("Curve"));
    page->close();
}

// A curve drawn from a grid across the sphere in front of it: the stamps act on the object
// under each of them, whichever brush strokes. On a coarse grid the first stamps meet no
// vertex: the brush has made nothing of its own there when it reaches the sphere.
class StrokeAcrossTwoObjectsTest : public CurveStrokeTest, public testing::WithParamInterface<int> {};

TEST_P(StrokeAcrossTwoObjectsTest, StrokeOnCurveActsOnEachObjectItMeets)
{
    REQUIRE_WINDOW_GL();
    const int quads = GetParam();
    const QString file = File(QStringLiteral("grid.obj"));
    apptest::WriteGrid(file, quads, 0.0f, 5.0f);
    apptest::ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
    Scene &scene = *m_window->GetScene();
    ASSERT_EQ(scene.GetObjectCount(), 2);
    Object *grid = scene.m_pObjects == m_object ? m_object->m_pNextObject : scene.m_pObjects;
    Interface::Redraw();
    Settle();

    // The sphere's left edge on the view's middle row; the grid shows left of it.
    const QPoint middle = View().rect().center();
    int edge = middle.x();
    while (edge > 0 && Hits(QPoint(edge - 4, middle.y()), m_level))
        edge -= 4;
    ASSERT_GT(edge, 120);
    ASSERT_TRUE(Hits(QPoint(edge - 100, middle.y()), grid));

    Key(Qt::Key_C, Qt::ControlModifier);
    for (const QPoint at : {QPoint(edge - 100, middle.y()), QPoint(edge - 40, middle.y() - 20),
                            QPoint(edge + 40, middle.y() + 20), QPoint(edge + 110, middle.y())}) {
        QTest::mouseMove(&View(), at);
        QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    Key(Qt::Key_Return);
    ASSERT_EQ(Current()->GetControlPointCount(), 4);

    // Flatten and Smooth leave a flat grid as it is; on the sphere every brush shows.
    const struct {
        const char *brush;
        bool changesGrid;
    } cases[] = {{"Soft", quads > 8}, {"Flatten", false}, {"Smooth", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.brush);
        Controller().ApplyTrayItem(Brush::Find(QLatin1String(c.brush)), false);
        const std::vector<Vector> sphereBefore = Positions(*m_level), gridBefore = Positions(*grid);
        const QStringList log = apptest::LogLines([&] { Key(Qt::Key_C, Qt::ShiftModifier); });
        EXPECT_EQ(log.filter(QStringLiteral("Assertion failed")).size(), 0);
        const std::vector<Vector> sphereAfter = Positions(*m_level);
        int moved = 0;
        for (size_t v = 0; v < sphereAfter.size(); ++v)
            moved += !(sphereAfter[v] == sphereBefore[v]);
        EXPECT_GT(moved, 10) << "the stamps over the sphere were not applied";
        if (c.changesGrid)
            EXPECT_FALSE(Positions(*grid) == gridBefore) << "the stamps over the grid were not applied";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Positions(*m_level) == sphereBefore);
        EXPECT_TRUE(Positions(*grid) == gridBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(FineAndCoarseGrids, StrokeAcrossTwoObjectsTest, testing::Values(40, 4));

// Stroke On Curve that cannot stroke says why on the status line and changes nothing.
TEST_F(CurveStrokeTest, StrokeOnCurveThatStrokesNothingSaysWhy)
{
    REQUIRE_WINDOW_GL();
    const QRect view = View().rect();
    const auto draw = [&](std::initializer_list<QPoint> points) {
        Key(Qt::Key_C, Qt::ControlModifier);
        for (const QPoint &at : points) {
            QTest::mouseMove(&View(), at);
            QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
        }
        Key(Qt::Key_Return);
    };
    const struct {
        const char *what;
        std::function<void()> setUp;
        const char *message;
    } cases[] = {
        {"no curve", [] {}, "there is no curve"},
        {"one point", [&] { draw({view.center()}); }, "too few points"},
        {"over nothing",
         [&] { draw({QPoint(20, 20), QPoint(60, 30), QPoint(100, 20), QPoint(140, 30)}); },
         "no stamp along the curve met an object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const std::vector<Vector> before = Positions(*m_level);
        General::Shell().SetStatusMessage(QString(), 0);
        Key(Qt::Key_C, Qt::ShiftModifier);
        EXPECT_TRUE(m_window->GetStatusMessage().contains(QLatin1String(c.message)))
            << qPrintable(m_window->GetStatusMessage());
        EXPECT_TRUE(Positions(*m_level) == before);
    }
}

// The number of stamps a person types reaches the stroke only within the range the dialog
// names: 0, a negative and a number far too large are refused with the range at once, the
// field showing what was typed, and nothing is stamped; 2 strokes.
TEST_F(CurveStrokeTest, DrawOnCurveRefusesANumberOfStampsOutsideItsRange)
{
    REQUIRE_WINDOW_GL();
    TypingModals typing;
    UseModals(typing);
    m_window->OnCreate(ActionNamed(ActionNamed(Menu("Create"), QStringLiteral("Curves"))->menu(), QStringLiteral("Wave")));
    ASSERT_NE(Current(), nullptr);
    const QString refusal = QStringLiteral("The number of stamps must be from 2 to 10000.");
    struct Case {
        const char *typed;
        bool draws;
    };
    for (const Case &c : {Case{"0", false}, Case{"-5", false}, Case{"99999999", false}, Case{"10001", false},
                          Case{"2", true}}) {
        SCOPED_TRACE(c.typed);
        Recorder().Clear();
        const std::vector<Vector> before = Positions(*m_level);
        typing.typed = QLatin1String(c.typed);
        Key(Qt::Key_C, Qt::ShiftModifier);
        ASSERT_EQ(typing.shown, typing.typed) << "the field did not take what was typed";
        EXPECT_EQ(typing.label, QStringLiteral("Number of Stamps (2-10000)"));
        if (c.draws) {
            EXPECT_TRUE(Recorder().messages.isEmpty()) << qPrintable(Recorder().messages.join(QLatin1Char('\n')));
            EXPECT_FALSE(Positions(*m_level) == before) << "nothing was stamped";
        } else {
            ASSERT_EQ(Recorder().messages, QStringList{refusal});
            ASSERT_TRUE(Positions(*m_level) == before) << "a refused number stamped";
        }
    }
}

// The largest number of stamps runs with the progress display and an Escape stops it: the
// status line says how far it came and one undo takes back what was stamped.
TEST_F(CurveStrokeTest, ALongDrawOnCurveStopsAtEscape)
{
    REQUIRE_WINDOW_GL();
    m_window->OnCreate(ActionNamed(ActionNamed(Menu("Create"), QStringLiteral("Curves"))->menu(), QStringLiteral("Wave")));
    ASSERT_NE(Current(), nullptr);
    m_modals.stamps = 10000;
    const std::vector<Vector> before = Positions(*m_level);
    // The Escape waits in the queue from the moment the command starts; the first pass of
    // events of the stamping takes it in, the pass being due when it starts.
    WaitForPassDue();
    bool posted = false;
    Recorder().onBusyCursor = [&](bool busy) {
        if (busy && !posted)
            QCoreApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        posted = true;
    };
    Key(Qt::Key_C, Qt::ShiftModifier);
    Recorder().onBusyCursor = nullptr;
    ASSERT_EQ(m_modals.titles, QStringList({QStringLiteral("Draw On Curve")}));
    const QString status = m_window->GetStatusMessage();
    const QRegularExpressionMatch stopped =
        QRegularExpression(QStringLiteral("^Draw On Curve stopped at Escape: (\\d+) of 10000 stamps drawn\\.$"))
            .match(status);
    ASSERT_TRUE(stopped.hasMatch()) << qPrintable(status);
    EXPECT_LT(stopped.captured(1).toInt(), 10000);
    EXPECT_FALSE(Positions(*m_level) == before) << "the stamps before the Escape were lost";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Positions(*m_level) == before) << "one undo did not take back the stamps drawn";
}

// Move drags what its first sample grabbed, and every stamp of a curve feeds one stroke: the
// vertices under the first stamp would follow the whole curve. Shift+C with Move picked from
// the tray says so before the "Draw On Curve" dialog, and no vertex moves.
TEST_F(CurveStrokeTest, StrokeOnCurveWithTheMoveToolIsRefusedWithAMessage)
{
    REQUIRE_WINDOW_GL();
    const QPoint middle = View().rect().center();
    Key(Qt::Key_C, Qt::ControlModifier);
    for (const QPoint at : {middle - QPoint(120, 20), middle - QPoint(40, -20), middle + QPoint(40, -20),
                            middle + QPoint(120, 20)}) {
        QTest::mouseMove(&View(), at);
        QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    Key(Qt::Key_Return);
    ASSERT_EQ(Current()->GetControlPointCount(), 4);

    GUI::MTray *tray = GUI::FindTray(QStringLiteral("My Tools"));
    ASSERT_NE(tray, nullptr);
    const std::vector<GUI::TrayItem *> items = tray->GetItems();
    const auto move = std::find_if(items.begin(), items.end(),
                                   [](const GUI::TrayItem *item) { return item->GetName() == QLatin1String("Move"); });
    ASSERT_NE(move, items.end());
    tray->GetGrid()->ButtonAt(int(move - items.begin()))->click();
    QApplication::processEvents();
    ASSERT_EQ(Controller().m_pCurrentTool, Brush::Find(QStringLiteral("Move")));

    const std::vector<Vector> before = Positions(*m_level);
    m_modals.titles.clear();
    General::Shell().SetStatusMessage(QString(), 0);
    Key(Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
              "Move cannot follow a curve: pick another tool for Stroke On Curve.");
    EXPECT_TRUE(m_modals.titles.isEmpty()) << "the Draw On Curve dialog opened";
    EXPECT_TRUE(Positions(*m_level) == before) << "a vertex moved";

    // Another tool strokes the same curve.
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    Key(Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(m_modals.titles, QStringList({QStringLiteral("Draw On Curve")}));
    EXPECT_FALSE(Positions(*m_level) == before);
}
