// The transform gizmo: its size on screen, the handle a press takes, drags and what their
// release records.
#include "StrokeFixtures.h"

#include "interaction/tools/Manipulator.h"
#include "mesh/core/MeshRecords.h"
#include "operations/Operation.h"
#include "scene/Transformation.h"

#include <cmath>

using General::Vector;

// Tests work at two levels: Drag calls a gizmo directly, while the tray and stroke tests go
// through the controller and so also cover who holds the gizmo and what is recorded.
class ManipulatorTest : public StrokeTest {
protected:
    Transformation &Node() { return *dynamic_cast<Transformation *>(m_object->GetTransformation()); }
    // A world point as the tools get it: fractions of the view from the top-left.
    void Fractions(const Vector &world, float &x, float &y)
    {
        const Vector s = TheCamera().WorldToScreen(world, false);
        // Screen coordinates run from -1 to 1 with y upward, so (0.5, 0.5) becomes the fractions
        // (0.75, 0.25).
        x = (s.x + 1.0f) * 0.5f;
        y = (1.0f - s.y) * 0.5f;
    }
    float ScreenLength(const Manipulator &m, int axis)
    {
        const Vector c = TheCamera().WorldToScreen(m.GetCentre(), false);
        const Vector e = TheCamera().WorldToScreen(m.GetAxisEnd(axis), false);
        // Measured in screen units, where the view is 2 wide and 2 high whatever its shape; use it
        // to compare lengths, not as pixels.
        return std::hypot(e.x - c.x, e.y - c.y);
    }
    // A drag of the gizmo's own handle from one world point to another, tool calls only.
    void Drag(Manipulator &m, const Vector &from, const Vector &to)
    {
        float x = 0, y = 0;
        Fractions(from, x, y);
        m.OnBegin(x, y);
        for (int step = 1; step <= 4; ++step) {
            // The fourth step lands on the target and OnEnd repeats that position, so the release
            // adds no motion of its own.
            Fractions(from + (to - from) * (float(step) / 4.0f), x, y);
            m.OnMove(x, y);
        }
        m.OnEnd(x, y);
    }
    int UndoActions()
    {
        int actions = 0;
        // Undoes everything while counting, so a test can check the restored values afterwards.
        // The limit of 10 keeps a stack that never empties from hanging the test.
        while (HasUndo() && actions < 10) {
            Interface::UndoRedo(Interface::UndoStack());
            ++actions;
        }
        return actions;
    }

    Brush m_translate{"Translate", Operations::kTranslateTool};
    Brush m_scale{"Scale", Operations::kScaleTool};
};

TEST_F(ManipulatorTest, TheGizmoKeepsItsSizeOnScreenWhenTheCameraDollies)
{
    Manipulator manipulator(*m_object, Manipulator::kTranslate, 8.0f, Manipulator::kNone, nullptr);
    const float near = ScreenLength(manipulator, 0);
    EXPECT_GT(near, 0.01f);
    LookDown(90.0f);
    // Brings the axis ends up to date with the moved camera before they are measured again.
    manipulator.UpdateAxes();
    EXPECT_NEAR(ScreenLength(manipulator, 0), near, near * 0.03f);
}

TEST_F(ManipulatorTest, APressNearTwoAxisEndsTakesTheLaterAxis)
{
    // Seen along (1, 0, -1), the X and Z ends nearly meet on screen.
    Camera &camera = TheCamera();
    camera.SetTranslate(Vector(40.0f, 0.5f, -40.0f));
    camera.m_vTarget = Vector(0, 0, 0);
    camera.LookAt(camera.m_vTarget, Vector(0, 1, 0));
    Frame();
    Manipulator manipulator(*m_object, Manipulator::kTranslate, 8.0f, Manipulator::kNone, nullptr);
    const Vector x = camera.WorldToScreen(manipulator.GetAxisEnd(0), false);
    const Vector z = camera.WorldToScreen(manipulator.GetAxisEnd(2), false);
    const Vector between = (x + z) * 0.5f;
    // Makes sure the two ends really are close on screen; if they were apart, a press between them
    // would prove nothing about which axis wins.
    ASSERT_LT(std::max(std::fabs(x.x - between.x), std::fabs(x.y - between.y)), 0.04f);
    manipulator.OnBegin((between.x + 1.0f) * 0.5f, (1.0f - between.y) * 0.5f);
    EXPECT_EQ(manipulator.GetHandle(), Manipulator::kZ);
}

TEST_F(ManipulatorTest, ScalingAnAxisThroughTheCentreGoesToZeroThenNegative)
{
    Manipulator manipulator(*m_object, Manipulator::kScale, 8.0f, Manipulator::kNone, nullptr);
    const Vector centre = manipulator.GetCentre(), end = manipulator.GetAxisEnd(0);
    Drag(manipulator, end, centre);
    // The factor follows the handle's distance from the centre as a share of its distance at the
    // press: at the centre that share is 0.
    EXPECT_NEAR(Node().m_aScale.GetValue().x, 0.0f, 1e-3f);
    EXPECT_EQ(Node().m_aScale.GetValue().y, 1.0f);
    // Nothing divided by the flattened axis: the gizmo still has finite axes.
    manipulator.UpdateAxes();
    EXPECT_TRUE(manipulator.GetAxisEnd(1).IsFinite());
    // From the full size again, past the centre: half as large, mirrored.
    Node().SetScale(Vector(1, 1, 1));
    // The first drag left the X axis flat, so the axes are rebuilt at full size. The centre and
    // end saved at the start then fit the gizmo again.
    manipulator.UpdateAxes();
    Drag(manipulator, end, centre - (end - centre) * 0.5f);
    EXPECT_NEAR(Node().m_aScale.GetValue().x, -0.5f, 1e-3f);
    EXPECT_TRUE(Node().m_mFull.Transform(Vector(1, 1, 1), 1.0f).IsFinite());
}

TEST_F(ManipulatorTest, ScalingEveryAxisToNothingDividesByNoZero)
{
    // The scale is zeroed before the gizmo is built, so its first calculation of the axes already
    // meets the zeros.
    Node().SetScale(Vector(0, 0, 0));
    Manipulator manipulator(*m_object, Manipulator::kScale, 8.0f, Manipulator::kNone, nullptr);
    EXPECT_TRUE(std::isfinite(manipulator.GetHandleLength()));
    EXPECT_TRUE(manipulator.GetAxisEnd(0).IsFinite());
}

TEST_F(ManipulatorTest, ChoosingTranslateTwiceRemovesTheGizmo)
{
    m_interface->ApplyTrayItem(&m_translate, false);
    ASSERT_NE(m_interface->GetManipulator(), nullptr);
    EXPECT_EQ(m_interface->GetManipulator()->GetMode(), Manipulator::kTranslate);
    EXPECT_FALSE(m_interface->m_bBrushCursor);
    // Chosen again from the tray: the gizmo goes; a third time brings it back.
    m_interface->ApplyTrayItem(&m_translate, false);
    EXPECT_EQ(m_interface->GetManipulator(), nullptr);
    EXPECT_TRUE(m_interface->m_bBrushCursor);
    // The tool stays chosen although its gizmo is gone. The next choice must therefore go by
    // whether a gizmo exists, not by whether the tool changed.
    EXPECT_EQ(m_interface->m_pCurrentTool, &m_translate);
    m_interface->ApplyTrayItem(&m_translate, false);
    ASSERT_NE(m_interface->GetManipulator(), nullptr);
    m_interface->ApplyTrayItem(&m_translate, false);
    EXPECT_EQ(m_interface->GetManipulator(), nullptr);
    // Another transform tool replaces it; a brush removes it.
    m_interface->ApplyTrayItem(&m_scale, false);
    ASSERT_NE(m_interface->GetManipulator(), nullptr);
    EXPECT_EQ(m_interface->GetManipulator()->GetMode(), Manipulator::kScale);
    m_interface->ApplyTrayItem(&m_tool, false);
    EXPECT_EQ(m_interface->GetManipulator(), nullptr);
}

TEST_F(ManipulatorTest, ADragThroughDrawRecordsOneUndoActionAndAMissRecordsNone)
{
    m_interface->ApplyTrayItem(&m_translate, false);
    Manipulator &manipulator = *m_interface->GetManipulator();
    const Vector end = manipulator.GetAxisEnd(0);
    const Vector step = end - manipulator.GetCentre();
    Stroke({end, end + step * 0.3f, end + step * 0.6f, end + step});
    const Vector moved = Node().m_aTranslate.GetValue();
    EXPECT_GT(moved.x, 0.0f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    // Still the current gizmo after its drag.
    EXPECT_EQ(m_interface->GetManipulator(), &manipulator);
    // Three moves and a release make one action, and undoing it takes the object back to its
    // start.
    EXPECT_EQ(UndoActions(), 1);
    EXPECT_EQ(Node().m_aTranslate.GetValue(), Vector(0, 0, 0));

    // A press on no handle changes nothing and records nothing.
    m_scene->MatchesFile();
    // This point lies away from the handles. The scene is marked as matching its file just before,
    // so a change recorded by mistake would show in the unsaved mark.
    Stroke({Vector(7.5f, 7.5f, 0), Vector(7.0f, 7.0f, 0)});
    EXPECT_FALSE(HasUndo());
    EXPECT_FALSE(m_scene->Unsaved().Marked());
    EXPECT_EQ(Node().m_aTranslate.GetValue(), Vector(0, 0, 0));
}

TEST_F(ManipulatorTest, APresetRotationTurnsFreelyAndGivesTheTranslateGizmoBack)
{
    m_interface->ApplyTrayItem(&m_translate, false);
    Manipulator *translate = m_interface->GetManipulator();
    Function *tool = m_interface->m_cEventHandler.OnUserEvent(eventActivate, "Manipulate rotation");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(m_interface->GetManipulator()->GetMode(), Manipulator::kRotate);
    tool->OnBegin(0.5f, 0.5f);
    // A free drag reads the controller's mouse deltas rather than the positions passed to OnMove.
    // Calling the tool directly leaves them unset, so the test fills them in.
    m_interface->m_fDeltaX = 0.05f;
    m_interface->m_fDeltaY = 0.0f;
    tool->OnMove(0.55f, 0.5f);
    tool->OnEnd(0.55f, 0.5f);
    // The release of a preset puts back the very gizmo it displaced, not a new one of the same
    // mode.
    EXPECT_EQ(m_interface->GetManipulator(), translate);
    EXPECT_NE(Node().m_aRotate.GetValue(), Vector(0, 0, 0));
    EXPECT_EQ(UndoActions(), 1);
    EXPECT_EQ(Node().m_aRotate.GetValue(), Vector(0, 0, 0));
}

TEST_F(ManipulatorTest, ARingSeenEdgeOnTurnsNothingRatherThanDividingByZero)
{
    Camera &camera = TheCamera();
    camera.m_aOrthographic.SetValue(true);
    camera.SetTranslate(Vector(0, 0, 30));
    camera.m_vTarget = Vector(0, 0, 0);
    camera.LookAt(camera.m_vTarget, Vector(0, 1, 0));
    Frame();
    Manipulator manipulator(*m_object, Manipulator::kRotate, 8.0f, Manipulator::kNone, nullptr);
    // The Y ring lies in the plane y = 0, which holds the viewing direction: a line on screen.
    const Vector onRing = manipulator.GetCentre() + (manipulator.GetAxisEnd(0) - manipulator.GetCentre()) * 0.6f +
                          (manipulator.GetAxisEnd(2) - manipulator.GetCentre()) * 0.8f;
    // The point is on the circle because 0.6 and 0.8 are the cosine and sine of one angle: 0.36 +
    // 0.64 = 1.
    float x = 0, y = 0;
    Fractions(onRing, x, y);
    manipulator.OnBegin(x, y);
    // Without this check a press that missed the ring would also leave the rotation at zero, and
    // the test would pass for the wrong reason.
    ASSERT_EQ(manipulator.GetHandle(), Manipulator::kY);
    manipulator.OnMove(x + 0.05f, y);
    manipulator.OnEnd(x + 0.05f, y);
    EXPECT_TRUE(Node().m_aRotate.GetValue().IsFinite());
    EXPECT_EQ(Node().m_aRotate.GetValue(), Vector(0, 0, 0));
    EXPECT_FALSE(HasUndo());
}

TEST_F(ManipulatorTest, TheNormalsOfANonUniformScaleComeBackWithItsUndo)
{
    // Tilts the normals around one vertex. A normal straight along z stays the same when X is
    // stretched, so a flat mesh would show no difference.
    m_object->m_pVertices[V(4, 4)].m_vPosition.z = 1.5f;
    m_object->CalculateNormals(false);
    // Takes copies, since scaling and undo rewrite the vertices in place.
    const auto normals = [this] {
        std::vector<Vector> n;
        for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
            n.push_back(UnpackNormal(m_object->m_pVertices[v].m_aNormal));
        return n;
    };
    const std::vector<Vector> before = normals();
    Manipulator manipulator(*m_object, Manipulator::kScale, 8.0f, Manipulator::kNone, nullptr);
    const Vector centre = manipulator.GetCentre(), end = manipulator.GetAxisEnd(0);
    // Pulls the X end to twice its distance from the centre, which gives a factor of 2.
    Drag(manipulator, end, end + (end - centre));
    EXPECT_NEAR(Node().m_aScale.GetValue().x, 2.0f, 1e-2f);
    const std::vector<Vector> scaled = normals();
    // Shows that the scale did change the normals; otherwise their return after undo would mean
    // nothing.
    EXPECT_NE(scaled, before);
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_EQ(Node().m_aScale.GetValue(), Vector(1, 1, 1));
    const std::vector<Vector> back = normals();
    for (size_t v = 0; v < back.size(); ++v)
        EXPECT_NEAR((back[v] - before[v]).Length(), 0.0f, 2e-4f) << v;
}

TEST_F(ManipulatorTest, AFreeScaleDragDownLeftShrinksButNeverTurnsTheObjectInsideOut)
{
    Manipulator manipulator(*m_object, Manipulator::kScale, 8.0f, Manipulator::kFree, nullptr);
    manipulator.OnBegin(0.5f, 0.5f);
    // 1 + dx - dy would be -2: the factor stays above 0.
    m_interface->m_fDeltaX = -1.5f;
    m_interface->m_fDeltaY = 1.5f;
    manipulator.OnMove(0.0f, 1.0f);
    const Vector scale = Node().m_aScale.GetValue();
    EXPECT_GT(scale.x, 0.0f);
    EXPECT_LT(scale.x, 0.1f);
    // A free scale uses one factor for the axes, so the object keeps its proportions.
    EXPECT_EQ(scale.x, scale.z);
    manipulator.UpdateAxes();
    EXPECT_TRUE(manipulator.GetAxisEnd(0).IsFinite());
}

TEST_F(ManipulatorTest, AGizmoWhoseObjectGoesDuringADragLastsUntilTheRelease)
{
    m_interface->ApplyTrayItem(&m_translate, false);
    Manipulator *manipulator = m_interface->GetManipulator();
    const Vector end = manipulator->GetAxisEnd(0);
    Press(end);
    // The event handler holds the gizmo as its current tool during the drag, so removing it now
    // would leave the later move and release calling a tool that is gone.
    ASSERT_EQ(m_interface->m_cEventHandler.GetCurrentTool(), manipulator);
    // Asked to go while the drag holds it (as a draw that finds its object gone would).
    m_interface->DropManipulator();
    EXPECT_EQ(m_interface->GetManipulator(), manipulator);
    MoveTo(end + Vector(0.5f, 0, 0));
    // The release ends the drag and carries out the removal asked for earlier, which also brings
    // the brush cursor back.
    Release();
    EXPECT_EQ(m_interface->GetManipulator(), nullptr);
    EXPECT_TRUE(m_interface->m_bBrushCursor);
}
