// Sculpting in the running window: an imported and twice subdivided mesh, one stroke of
// the "Soft" brush through the view's own mouse events, undo and redo from the keyboard,
// the stroke mirrored, and a locked layer.
#include "WindowFixture.h"

#include "app/services/AppInteractionServices.h"
#include "app/settings/Preferences.h"
#include "foundation/OperationBuffer.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/properties/BrushProperties.h"
#include "interaction/Interface.h"
#include "interaction/tools/Manipulator.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/Transformation.h"
#include "scene/camera/Camera.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>

using General::Vector;

namespace {

// Each vertex's position, normal, freeze and mask bytes.
std::vector<char> VertexBytes(const Mesh &mesh)
{
    std::vector<char> bytes;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
        const Vertex &vertex = mesh.m_pVertices[v];
        const char *p = reinterpret_cast<const char *>(&vertex.m_vPosition);
        bytes.insert(bytes.end(), p, p + sizeof(vertex.m_vPosition));
        p = reinterpret_cast<const char *>(vertex.m_aNormal);
        bytes.insert(bytes.end(), p, p + sizeof(vertex.m_aNormal));
        bytes.push_back(char(vertex.m_cFreeze));
        bytes.push_back(char(vertex.m_cMask));
    }
    return bytes;
}

std::vector<unsigned> Moved(const Mesh &mesh, const std::vector<Vector> &before)
{
    std::vector<unsigned> moved;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        if (!(mesh.m_pVertices[v].m_vPosition == before[v]))
            moved.push_back(v);
    return moved;
}

using apptest::DistanceToSegment;
using apptest::Positions;

class SculptTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!apptest::HasGL())
            return;
        Build();
        apptest::WriteTorus(File("torus.obj"), 24, 16);
        Interface &controller = *m_window->GetInterface();
        controller.OpenFile(true, File("torus.obj"), 0);
        Scene &scene = *m_window->GetScene();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        m_object = scene.m_pObjects;
        ASSERT_TRUE(m_object->Subdivide());
        ASSERT_TRUE(m_object->Subdivide());
        m_level = m_object->m_pActiveLevel;
        ASSERT_NE(m_level, nullptr);
        ASSERT_EQ(m_level->m_iFaceCount, 24u * 16u * 16u);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        ASSERT_NE(soft, nullptr);
        controller.ApplyTrayItem(soft, false);
        soft->SetSize(2.0f);
        Interface::Redraw();
        Settle();
        FindStroke();
    }
    void TearDown() override
    {
        if (Preferences *preferences = Preferences::Get())
            preferences->MirrorCount = 0;
        MainWindowTest::TearDown();
    }

    SceneView &View() { return *m_window->GetView(); }
    // A new layer on the object and the layer list's Show Mask box ticked; null without them.
    QCheckBox *ShowMaskOnANewLayer()
    {
        GUI::LayerList *layers = GUI::LayerList::First();
        if (!layers)
            return nullptr;
        GUI::QTvLayerList *tree = layers->GetTree();
        tree->setCurrentItem(tree->topLevelItem(0));
        layers->RunMenuCommand(GUI::LayerList::kNewLayer);
        auto *show = layers->findChild<QCheckBox *>(QStringLiteral("ShowMask"));
        if (show)
            show->setChecked(true);
        return show;
    }
    Interface &Controller() { return *m_window->GetInterface(); }
    // The hit under a view pixel on the active level; false off it.
    bool HitAt(QPoint at, Vector &hit)
    {
        if (Controller().m_cHit.object != nullptr)
            Controller().m_cHit = PickHit();
        const PickHit picked = InteractionHost().Pick(float(at.x()), float(at.y()));
        const PickInfo *first = Controller().m_cPicker.GetFirstPick();
        if (!picked.object || !first || first->m_pMesh != m_level)
            return false;
        hit = first->m_vPosition;
        return true;
    }
    // A short horizontal stroke across the mesh, left of the view's middle, both ends on
    // the active level.
    void FindStroke()
    {
        const QRect view = View().rect();
        for (int x = view.center().x() - 20; x > view.left() + 40; x -= 4) {
            for (int y = view.center().y() - 60; y < view.center().y() + 60; y += 6) {
                m_start = QPoint(x, y);
                m_end = QPoint(x - 16, y);
                if (HitAt(m_start, m_startHit) && HitAt(m_end, m_endHit) && m_startHit.x < -1.0f &&
                    m_endHit.x < -1.0f)
                    return;
            }
        }
        FAIL() << "no stroke found over the mesh";
    }
    // Leftwards from the stroke's start, the first pixel off the tube's outer edge and four
    // more, with room left of it for a stroke wholly beside the tube.
    QPoint Beside()
    {
        Vector hit(0, 0, 0);
        QPoint beside = m_start;
        while (beside.x() > 4 && HitAt(beside, hit))
            beside.rx() -= 1;
        EXPECT_GT(beside.x(), 24) << "the tube's edge is not in the view";
        beside.rx() -= 4;
        EXPECT_FALSE(HitAt(beside, hit));
        return beside;
    }
    // `pen`, when given, sends a pen's tablet event ahead of each mouse event, as a pen does.
    void Stroke(const std::function<void(QPoint at)> &pen = {})
    {
        QTest::mouseMove(&View(), m_start);
        apptest::Drag(
            View(), m_start, m_end,
            [this](int step) {
                if (step == 2) {
                    // The sample marked the part of the view it touched for the next paint.
                    const Camera &camera = *m_window->GetScene()->m_pActiveCamera;
                    m_regionSet = camera.m_bRegionSet;
                    m_region = camera.m_rViewRegion;
                }
            },
            pen);
    }

    // The brush page, which shows the current tool.
    GUI::BrushProperties *BrushPage() { return PropertiesPage<GUI::BrushProperties>("Brush"); }
    // Picks an entry of a combo of the brush page as a click on it does.
    void ChooseOnBrushPage(const char *combo, int index)
    {
        auto *box = BrushPage()->findChild<QComboBox *>(QLatin1String(combo));
        ASSERT_NE(box, nullptr) << combo;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void UseBrush(const char *name)
    {
        Brush *tool = Brush::Find(QLatin1String(name));
        ASSERT_NE(tool, nullptr) << name;
        Controller().ApplyTrayItem(tool, true);
        ASSERT_NE(BrushPage(), nullptr);
    }
    // Vertices moved on both sides of the x = 0 plane.
    void ExpectBothSidesMoved(const std::vector<Vector> &before) const
    {
        int left = 0, right = 0;
        for (unsigned v : Moved(*m_level, before))
            (before[v].x < 0.0f ? left : right)++;
        EXPECT_GT(left, 3);
        EXPECT_GT(right, 3);
    }
    // How far the active level's vertices moved in all.
    float Travel(const std::vector<Vector> &before) const
    {
        float sum = 0.0f;
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
            sum += (m_level->m_pVertices[v].m_vPosition - before[v]).Length();
        return sum;
    }

    Object *m_object = nullptr;
    SubdivLevel *m_level = nullptr;
    QPoint m_start, m_end;
    Vector m_startHit{0, 0, 0}, m_endHit{0, 0, 0};
    bool m_regionSet = false;
    General::Rect2D m_region;
};

}  // namespace

TEST_F(SculptTest, OneStrokeMovesOnlyTheBrushsVerticesAndUndoRedoAreBitExact)
{
    REQUIRE_WINDOW_GL();
    const std::vector<Vector> before = Positions(*m_level);
    const std::vector<char> beforeBytes = VertexBytes(*m_level);
    const std::vector<char> coarse = VertexBytes(*m_object);
    const float size = Controller().m_pCurrentTool->GetSize();
    Stroke();
    // The coarser levels, hidden under the finest, take no part.
    EXPECT_EQ(VertexBytes(*m_object), coarse);
    for (int i = 0; i < Controller().m_cPicker.GetPickCount(); ++i)
        EXPECT_EQ(Controller().m_cPicker.GetPick(i)->m_pMesh, m_level) << i;
    const std::vector<unsigned> moved = Moved(*m_level, before);
    ASSERT_GT(moved.size(), 3u);
    for (unsigned v : moved)
        EXPECT_LE(DistanceToSegment(before[v], m_startHit, m_endHit), size * 1.05f) << v;
    EXPECT_TRUE(m_regionSet);
    EXPECT_LT(m_region.x1 - m_region.x0, 0.5f);
    EXPECT_LT(m_region.y1 - m_region.y0, 0.5f);
    const std::vector<char> afterBytes = VertexBytes(*m_level);

    // Positions and normals both, bit for bit, twice over.
    for (int cycle = 0; cycle < 2; ++cycle) {
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(VertexBytes(*m_level) == beforeBytes) << cycle;
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_TRUE(VertexBytes(*m_level) == afterBytes) << cycle;
    }
    View().grabFramebuffer().save(QStringLiteral(TEVRIN_SCREENSHOTS "/sculpt_stroke.png"));
}

TEST_F(SculptTest, WithSymmetryTheMirroredVerticesMoveToo)
{
    REQUIRE_WINDOW_GL();
    Preferences &preferences = *Preferences::Get();
    preferences.MirrorCount = 1;
    preferences.MirrorNormals[0] = Vector(1, 0, 0);
    preferences.MirrorOffsets[0] = Vector(0, 0, 0);
    const std::vector<Vector> before = Positions(*m_level);
    Stroke();
    ExpectBothSidesMoved(before);
}

TEST_F(SculptTest, ALockedLayerShowsTheRedMessageAndChangesNothing)
{
    REQUIRE_WINDOW_GL();
    Layer3D *layer = m_object->CreateLayer(nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    m_object->SetActiveLayer(layer);
    layer->SetLocked(true);
    const std::vector<char> before = VertexBytes(*m_level);
    Stroke();
    EXPECT_EQ(VertexBytes(*m_level), before);
    EXPECT_EQ(m_window->GetStatusMessage(), "Could not edit locked layer!");
    EXPECT_EQ(m_window->GetStatusState(), 2);
    // Unlocked, the same stroke sculpts the layer on the active level.
    layer->SetLocked(false);
    Stroke();
    EXPECT_NE(VertexBytes(*m_level), before);
    EXPECT_EQ(layer->m_pLockedMesh, m_level);
}

// A stroke or a flood on an object locked by its key changes nothing and says why in red,
// naming the object and the way to unlock it; unlocked, the same road sculpts and says
// nothing of a lock.
TEST_F(SculptTest, AStrokeOrFloodOnALockedObjectSaysTheObjectIsLockedAndChangesNothing)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *road, *what;
        std::function<void()> run;
    } roads[] = {
        {"stroke", "Could not edit", [this] { Stroke(); }},
        {"flood", "Nothing flooded",
         [this] {
             auto *flood = BrushPage() ? BrushPage()->findChild<QPushButton *>(QStringLiteral("Flood")) : nullptr;
             ASSERT_NE(flood, nullptr);
             QTest::mouseClick(flood, Qt::LeftButton);
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ShiftModifier);
        ASSERT_TRUE(m_object->m_bLocked);
        const std::vector<char> before = VertexBytes(*m_level);
        road.run();
        EXPECT_EQ(VertexBytes(*m_level), before);
        EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
                  QStringLiteral("%1: %2 is locked (Edit > Unlock All unlocks it).")
                      .arg(QLatin1String(road.what), m_object->GetObjectName())
                      .toStdString());
        EXPECT_EQ(m_window->GetStatusState(), 2);

        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_FALSE(m_object->m_bLocked);
        road.run();
        EXPECT_NE(VertexBytes(*m_level), before);
        EXPECT_FALSE(m_window->GetStatusMessage().contains(QLatin1String("locked")))
            << m_window->GetStatusMessage().toStdString();
    }
}

// Flood with a tool that lays no brush (the Translate tool, its page's Flood button still
// there) changes nothing and says so on yellow; with a brush it sculpts on the plain background.
TEST_F(SculptTest, FloodWithAToolThatDoesNotFloodSaysSoOnYellow)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *tool;
        QString said;
        int state;
        bool moves;
    } kCases[] = {
        {"Translate", QStringLiteral("Nothing flooded: the current tool does not flood."), 1, false},
        {"Soft", QStringLiteral("done."), 0, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.tool);
        ASSERT_NO_FATAL_FAILURE(UseBrush(c.tool));
        auto *flood = BrushPage()->findChild<QPushButton *>(QStringLiteral("Flood"));
        ASSERT_NE(flood, nullptr);
        ASSERT_TRUE(flood->isEnabled());
        const std::vector<char> before = VertexBytes(*m_level);
        QTest::mouseClick(flood, Qt::LeftButton);
        EXPECT_EQ(VertexBytes(*m_level) != before, c.moves);
        EXPECT_EQ(m_window->GetStatusMessage(), c.said);
        EXPECT_EQ(m_window->GetStatusState(), c.state);
    }
}

// The Layers tab of the East dock follows the imported object: a layer made from its menu
// takes the stroke, the history takes both back, and a cleared scene leaves the tab empty.
TEST_F(SculptTest, TheLayersDockMakesTheLayerTheStrokeGoesTo)
{
    REQUIRE_WINDOW_GL();
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetObject(), m_object);
    GUI::QTvLayerList *tree = layers->GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    Layer3D *layer = m_object->GetActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), layer->GetName());
    Stroke();
    EXPECT_EQ(layer->m_pLockedMesh, m_level);
    EXPECT_EQ(tree->topLevelItem(0)->text(GUI::QTvLayerList::kLevel), QStringLiteral("2"));
    Interface::UndoRedo(Interface::UndoStack());
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_EQ(m_object->LayerCount(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 1);

    m_window->GetScene()->Clear(true);
    EXPECT_EQ(layers->GetObject(), nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(SculptTest, TheTranslateGizmoIsDrawnAndADragOnItsAxisMovesTheObject)
{
    REQUIRE_WINDOW_GL();
    Brush *translate = Brush::Find(QStringLiteral("Translate"));
    ASSERT_NE(translate, nullptr);
    Controller().ApplyTrayItem(translate, false);
    Manipulator *manipulator = Controller().GetManipulator();
    ASSERT_NE(manipulator, nullptr);
    Interface::Redraw();
    const QImage frame = View().grabFramebuffer();
    frame.save(QStringLiteral(TEVRIN_SCREENSHOTS "/translate_gizmo.png"));
    // The cones in the axis colours.
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
            green += c.green() > 150 && c.red() < 60 && c.blue() < 60;
            blue += c.blue() > 150 && c.red() < 60 && c.green() < 60;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(green, 10);
    EXPECT_GT(blue, 10);

    // A drag of the X cone's tip along its axis, through the view's mouse events.
    const Camera &camera = *m_window->GetScene()->m_pActiveCamera;
    const auto pixel = [&](const Vector &world) {
        const Vector s = camera.WorldToScreen(world, false);
        return QPoint(int(std::lround((s.x + 1.0) * 0.5 * View().width())),
                      int(std::lround((1.0 - s.y) * 0.5 * View().height())));
    };
    const Vector centre = manipulator->GetCentre(), end = manipulator->GetAxisEnd(0);
    m_start = pixel(end);
    m_end = pixel(end + (end - centre));
    Stroke();
    Transformation &node = *dynamic_cast<Transformation *>(m_object->GetTransformation());
    EXPECT_GT(node.m_aTranslate.GetValue().x, 0.0f);
    EXPECT_EQ(node.m_aTranslate.GetValue().y, 0.0f);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(node.m_aTranslate.GetValue(), Vector(0, 0, 0));
}
TEST_F(SculptTest, TheStrokeShowsInTheNextFrameWithoutAFullRedraw)
{
    REQUIRE_WINDOW_GL();
    Interface::Redraw();
    QApplication::processEvents();
    const QImage before = View().grabFramebuffer();
    Stroke();
    QApplication::processEvents();
    // The region the samples redrew is where the stroke went, in the view's own terms.
    ASSERT_TRUE(m_regionSet);
    const float x = float(m_start.x()) / float(View().width()), y = float(m_start.y()) / float(View().height());
    EXPECT_TRUE(m_region.x0 <= x && x <= m_region.x1 && m_region.y0 <= y && y <= m_region.y1)
        << m_region.x0 << " " << m_region.y0 << " " << m_region.x1 << " " << m_region.y1 << " at " << x << " " << y;
    EXPECT_GT(apptest::DifferingPixels(before, View().grabFramebuffer()), 100);
}

namespace {

TEST_F(SculptTest, AClickThatActivatesTheWindowStillStrokesThroughToItsEnd)
{
    REQUIRE_WINDOW_GL();
    // The window is activated by the very click that starts the stroke (a floating panel had
    // the focus): the held button must survive the activation.
    QTest::mouseMove(&View(), m_start);
    QTest::mousePress(&View(), Qt::LeftButton, {}, m_start);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_window.get(), &activate);
    EXPECT_TRUE(Controller().m_bLeft);
    const QPoint at = (m_start + m_end) / 2;
    QMouseEvent move(QEvent::MouseMove, at, View().mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&View(), &move);
    EXPECT_NE(Controller().m_cEventHandler.m_pActiveHandler, nullptr);  // the stroke goes on
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, m_end);

    // A button let go while another window had the focus is let go here too.
    QApplication::sendEvent(m_window.get(), &activate);
    EXPECT_FALSE(Controller().m_bLeft);
}

}  // namespace

TEST_F(SculptTest, TheMoveBrushCarriesTheGrabbedPointWithThePointer)
{
    // The view draws through an off-screen buffer taller than itself: the pointer's row must
    // be counted as the pick counted it, or the grabbed point runs off upward.
    REQUIRE_WINDOW_GL();
    Brush *move = Brush::Find(QStringLiteral("Move"));
    ASSERT_NE(move, nullptr);
    Controller().ApplyTrayItem(move, false);
    const Camera &camera = *m_window->GetScene()->m_pActiveCamera;
    const std::vector<Vector> before = Positions(*m_level);
    for (const QPoint drag : {QPoint(0, 30), QPoint(30, 0), QPoint(0, -30)}) {
        SCOPED_TRACE(drag.x() * 1000 + drag.y());
        const QPoint end = m_start + drag;
        QMouseEvent hover(QEvent::MouseMove, m_start, View().mapToGlobal(m_start), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&View(), &hover);
        QTest::mousePress(&View(), Qt::LeftButton, {}, m_start);
        View().repaint();
        for (int step = 1; step <= 3; ++step) {
            const QPoint at = m_start + drag * step / 3;
            QMouseEvent moved(QEvent::MouseMove, at, View().mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&View(), &moved);
        }
        QTest::mouseRelease(&View(), Qt::LeftButton, {}, end);
        QApplication::processEvents();
        // The vertex that moved most went with the pointer: the same way, no farther.
        unsigned most = 0;
        float longest = 0.0f;
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
            if (const float d = (m_level->m_pVertices[v].m_vPosition - before[v]).Length(); d > longest) {
                longest = d;
                most = v;
            }
        ASSERT_GT(longest, 0.0f);
        float xb = 0, yb = 0, xa = 0, ya = 0;
        camera.Project(before[most], xb, yb);
        camera.Project(m_level->m_pVertices[most].m_vPosition, xa, ya);
        EXPECT_NEAR(xa - xb, float(drag.x()), 8.0f);
        EXPECT_NEAR(ya - yb, float(drag.y()), 8.0f);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Positions(*m_level) == before);
    }
}

TEST_F(SculptTest, AMaskStrokeOnTheDefaultSettingsPaintsTheMaskAndShowMaskShowsIt)
{
    REQUIRE_WINDOW_GL();
    QCheckBox *show = ShowMaskOnANewLayer();
    ASSERT_NE(show, nullptr);
    ASSERT_NE(m_object->GetActiveLayer(), nullptr);
    Brush *mask = Brush::Find(QStringLiteral("Mask"));
    ASSERT_NE(mask, nullptr);
    Controller().ApplyTrayItem(mask, false);
    Interface::Redraw();
    Settle();
    const QImage before = View().grabFramebuffer();

    Stroke();
    unsigned painted = 0;
    for (unsigned v = 0; v < m_level->m_iVertexCount; ++v)
        painted += m_level->m_pVertices[v].m_cMask < 255;
    EXPECT_GT(painted, 3u);
    Interface::Redraw();
    Settle();
    EXPECT_GT(apptest::DifferingPixels(before, View().grabFramebuffer()), 20);
    show->setChecked(false);
}

// A scene saved with the mask shown comes back drawn as the ticked box says: the view after
// the reopen matches the view with the box toggled off and on again.
TEST_F(SculptTest, AMaskShownWhenSavedIsDrawnAfterTheSceneIsReopened)
{
    REQUIRE_WINDOW_GL();
    QCheckBox *show = ShowMaskOnANewLayer();
    ASSERT_NE(show, nullptr);
    Brush *mask = Brush::Find(QStringLiteral("Mask"));
    ASSERT_NE(mask, nullptr);
    Controller().ApplyTrayItem(mask, false);
    Stroke();
    m_window->GetScene()->m_sFileName = File(QStringLiteral("masked.tev"));
    ASSERT_TRUE(Controller().SaveScene(false));

    Controller().OpenFile(false, File(QStringLiteral("masked.tev")), 0);
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    show = layers->findChild<QCheckBox *>(QStringLiteral("ShowMask"));
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isChecked());
    Interface::Redraw();
    Settle();
    const QImage reopened = View().grabFramebuffer();
    reopened.save(QStringLiteral(TEVRIN_SCREENSHOTS "/mask_after_reopen.png"));
    show->setChecked(false);
    Interface::Redraw();
    Settle();
    const QImage hidden = View().grabFramebuffer();
    show->setChecked(true);
    Interface::Redraw();
    Settle();
    const QImage shown = View().grabFramebuffer();
    EXPECT_GT(apptest::DifferingPixels(hidden, shown), 20);
    EXPECT_EQ(apptest::DifferingPixels(reopened, shown), 0);
    show->setChecked(false);
}

// The brush page's Mirror reaches every brush: a stroke on the left side of the torus moves
// its right side too, through a mirror plane and through the topological map.
TEST_F(SculptTest, AMirrorChosenOnTheBrushPageMovesBothSides)
{
    REQUIRE_WINDOW_GL();
    // The map "Tangent" walks: level 0's two faces beside the x = 0 seam (rings 5 and 6 of
    // the torus), selected, then Set Topological Axis on level 0.
    ASSERT_TRUE(m_object->ChangeLevel(0, false));
    for (const unsigned face : {5u * 16u, 6u * 16u}) {
        m_object->WithFaces([face](auto &records) { LevelBits::SetSelected(records[face], true); });
        ++m_object->m_iSelectedFaces;
    }
    Controller().RunCommand("Set symmetry");
    ASSERT_EQ(m_window->GetStatusMessage(), QStringLiteral("Symmetry initialized."));
    m_window->GetScene()->ClearSelection();
    ASSERT_TRUE(m_object->ChangeLevel(2, false));
    ASSERT_EQ(m_object->m_pActiveLevel, m_level);

    const struct {
        const char *brush;
        int mirror;  // the Mirror combo's entry: 1 "X", 4 "Local X", 7 "Tangent"
    } cases[] = {{"Soft", 1}, {"Soft", 7}, {"Move", 1}, {"Move", 4}, {"Move", 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.brush) + " " + std::to_string(c.mirror));
        UseBrush(c.brush);
        ChooseOnBrushPage("Mirror", c.mirror);
        const std::vector<Vector> before = Positions(*m_level);
        Stroke();
        ExpectBothSidesMoved(before);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Positions(*m_level) == before);
    }
    ChooseOnBrushPage("Mirror", 0);
}

// The brush page's Buildup Rate sets how fast the soft brush raises the surface.
TEST_F(SculptTest, BuildupRateOnTheBrushPageChangesHowFarAStrokeRaises)
{
    REQUIRE_WINDOW_GL();
    UseBrush("Soft");
    auto *rate = BrushPage()->findChild<GUI::TextSlider *>(QStringLiteral("BuildupRate"));
    ASSERT_NE(rate, nullptr);
    float travel[2] = {0.0f, 0.0f};
    const float rates[2] = {1.0f, 50.0f};
    for (int i = 0; i < 2; ++i) {
        rate->setValue(rates[i]);
        ASSERT_EQ(Preferences::Get()->BuildupRate, int(rates[i]));
        const std::vector<Vector> before = Positions(*m_level);
        Stroke();
        travel[i] = Travel(before);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_GT(travel[0], 0.0f);
    EXPECT_GT(travel[1], travel[0] * 5.0f) << travel[0] << " " << travel[1];
    rate->setValue(40.0f);
}

// A pen's pressure scales the stroke down to the page's Min Size % and Min Strength %; at
// 100 % both, a light pen strokes as a full one. The pen's tablet events come along the
// stroke, ahead of each mouse event, however long the stroke takes.
TEST_F(SculptTest, PenPressureScalesTheStrokeDownToThePagesMinimums)
{
    REQUIRE_WINDOW_GL();
    UseBrush("Soft");
    const auto stroke = [this](double pressure) {
        const auto pen = [&](QPoint at) {
            QTabletEvent event(QEvent::TabletMove, QPointingDevice::primaryPointingDevice(), QPointF(at),
                               QPointF(View().mapToGlobal(at)), pressure, 0.0f, 0.0f, 0.0f, 0.0, 0.0f, Qt::NoModifier,
                               Qt::NoButton, Qt::NoButton);
            QApplication::sendEvent(&View(), &event);
        };
        const std::vector<Vector> before = Positions(*m_level);
        Stroke(pressure < 1.0 ? std::function<void(QPoint)>(pen) : std::function<void(QPoint)>());
        const float travel = Travel(before);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        return travel;
    };
    const float full = stroke(1.0);
    ASSERT_GT(full, 0.0f);
    const struct {
        float minSize, minStrength;
        bool lighter;
    } cases[] = {{25.0f, 0.0f, true}, {100.0f, 100.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minSize);
        BrushPage()->findChild<GUI::TextSlider *>(QStringLiteral("MinSize"))->setValue(c.minSize);
        BrushPage()->findChild<GUI::TextSlider *>(QStringLiteral("MinStrength"))->setValue(c.minStrength);
        const float light = stroke(0.2);
        if (c.lighter)
            EXPECT_LT(light, full * 0.5f) << light << " " << full;
        else
            EXPECT_NEAR(light, full, full * 0.01f);
    }
    Controller().m_fPressure = 1.0f;
}

// A face-selection stroke that starts off the mesh selects the faces it reaches, as a drag
// from beside the mesh gathers them; a click off the mesh, which reaches none, clears them.
TEST_F(SculptTest, ASelectionStrokeStartedOffTheMeshSelectsWhatItReachesAndAClickThereClears)
{
    REQUIRE_WINDOW_GL();
    Controller().ApplyTrayItem(Brush::FindByType(6), true);
    ASSERT_EQ(Controller().m_pCurrentTool->m_iType, 6);
    const auto selected = [this] { return m_level->m_iSelectedFaces; };
    ASSERT_EQ(selected(), 0u);
    m_end = m_start;
    m_start = QPoint(4, 4);
    Stroke();
    EXPECT_GT(selected(), 0u);
    m_end = m_start;
    Stroke();
    EXPECT_EQ(selected(), 0u);
}

// A stroke begun a few pixels beside the tube and drawn across it sculpts from where it first
// reaches the surface, as one Ctrl+Z takes back; one that never reaches it changes nothing,
// records nothing and says on yellow that a stroke starts where it meets a mesh.
TEST_F(SculptTest, AStrokeBegunBesideTheMeshSculptsFromWhereItReachesIt)
{
    REQUIRE_WINDOW_GL();
    QPoint beside;
    ASSERT_NO_FATAL_FAILURE(beside = Beside());
    const std::vector<Vector> before = Positions(*m_level);
    const std::vector<char> beforeBytes = VertexBytes(*m_level);
    const uint64_t depth = Interface::UndoStack()->Tell();
    Tevrin::SetStatusMessage(0, QString());

    m_end = m_start;
    m_start = beside;
    Stroke();
    const std::vector<unsigned> moved = Moved(*m_level, before);
    EXPECT_GT(moved.size(), 3u) << "the stroke begun beside the tube sculpted nothing";
    EXPECT_GT(Interface::UndoStack()->Tell(), depth) << "the stroke is no step";
    EXPECT_NE(m_window->GetStatusState(), 1) << qPrintable(m_window->GetStatusMessage());
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(VertexBytes(*m_level) == beforeBytes) << "Ctrl+Z left the stroke's change";

    // Wholly beside the tube: a click, then a drag away from it.
    for (const QPoint to : {beside, beside - QPoint(16, 0)}) {
        const uint64_t now = Interface::UndoStack()->Tell();
        Tevrin::SetStatusMessage(0, QString());
        m_start = beside;
        m_end = to;
        Stroke();
        EXPECT_TRUE(VertexBytes(*m_level) == beforeBytes);
        EXPECT_EQ(Interface::UndoStack()->Tell(), now);
        EXPECT_EQ(m_window->GetStatusMessage(),
                  QStringLiteral("Nothing changed: the stroke never reached a mesh. A stroke starts where it meets one."));
        EXPECT_EQ(m_window->GetStatusState(), 1);
    }
}

// Every kind of tool, whether its stroke waits for a hit or not: a stroke wholly beside the
// tube changes nothing, writes no step and says so on yellow; the same stroke drawn onto the
// tube is one step, which Ctrl+Z takes back.
TEST_F(SculptTest, AStrokeOfAnyToolThatNeverMeetsAMeshSaysSoAndWritesNoStep)
{
    REQUIRE_WINDOW_GL();
    QPoint beside;
    ASSERT_NO_FATAL_FAILURE(beside = Beside());
    const QPoint onto = m_start;
    // Soft waits for a hit; Freeze, Move, Faces and Objects act from where they are.
    for (const char *name : {"Soft", "Freeze", "Move", "Faces", "Objects"}) {
        SCOPED_TRACE(name);
        UseBrush(name);
        Controller().m_pCurrentTool->SetSize(2.0f);
        // The selection tools paint, as the others do, rather than draw rectangles.
        if (std::strcmp(name, "Faces") == 0 || std::strcmp(name, "Objects") == 0)
            ChooseOnBrushPage("SelectionMode", 0);
        const std::vector<char> bytes = VertexBytes(*m_level);
        const unsigned selected = m_level->m_iSelectedFaces, frozen = m_level->m_iFrozenFaces;
        const uint64_t depth = Interface::UndoStack()->Tell();
        Tevrin::SetStatusMessage(0, QString());
        m_start = beside;
        m_end = beside - QPoint(16, 0);
        Stroke();
        EXPECT_TRUE(VertexBytes(*m_level) == bytes);
        EXPECT_EQ(m_level->m_iSelectedFaces, selected);
        EXPECT_EQ(m_level->m_iFrozenFaces, frozen);
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "a stroke beside the tube is a step";
        EXPECT_EQ(m_window->GetStatusMessage(),
                  QStringLiteral("Nothing changed: the stroke never reached a mesh. A stroke starts where it meets one."));
        EXPECT_EQ(m_window->GetStatusState(), 1);

        Tevrin::SetStatusMessage(0, QString());
        m_end = onto;
        Stroke();
        EXPECT_FALSE(VertexBytes(*m_level) == bytes && m_level->m_iSelectedFaces == selected &&
                     m_level->m_iFrozenFaces == frozen)
            << "the stroke onto the tube changed nothing";
        EXPECT_NE(m_window->GetStatusState(), 1) << qPrintable(m_window->GetStatusMessage());
        ASSERT_GT(Interface::UndoStack()->Tell(), depth) << "the stroke onto the tube is no step";
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "the stroke took more than one step";
        EXPECT_TRUE(VertexBytes(*m_level) == bytes);
        EXPECT_EQ(m_level->m_iSelectedFaces, selected);
        EXPECT_EQ(m_level->m_iFrozenFaces, frozen);
    }
}
