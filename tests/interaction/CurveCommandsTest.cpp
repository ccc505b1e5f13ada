/*
 * Runs the curve commands by name through the controller and checks what they leave in the scene,
 * in the undo history and with the host. ScriptedCurveHost plays the interface: it keeps the
 * scene's current curve and that curve's edited flag in step and counts calls made to it.
 * CurveCommands installs this host and adds one quad grid, whose face selection makes the work of
 * undo and redo visible. A drawing is therefore judged by the faces its stroke selects, not by the
 * shape of the curve.
 */
#include "ViewCommandsFixture.h"

#include "foundation/curves/NURBSCurve.h"
#include "UndoableEdits.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "operations/CurveOperationHost.h"
#include "operations/selection/SelectFaceOperation.h"
#include "operations/selection/SelectionHost.h"
#include "scene/SceneServices.h"

#include <QDir>

#include <set>

namespace {

using General::Vector;

// Curve editing as the interface keeps it, and a drawing whose stroke grows the face
// selection of the grid as one new user action.
class ScriptedCurveHost : public Operations::CurveOperationHost::Quiet {
public:
    // The flag is cleared before the pointer is dropped, because the curve is reached through that
    // pointer. Without a scene or a current curve the call still counts in ends.
    void EndCurveEditing() override
    {
        if (Scene *scene = Scene::GetCurrent(); scene && scene->m_pCurrentCurve) {
            scene->m_pCurrentCurve->SetBeingEdited(false);
            scene->m_pCurrentCurve = nullptr;
        }
        ++ends;
    }
    // Needs a current scene. The flag of a curve edited before is left as it is, so
    // EndCurveEditing has to come first when the current curve changes.
    void StartCurveEditing(General::NURBSCurve *curve) override
    {
        Scene::GetCurrent()->m_pCurrentCurve = curve;
        curve->SetBeingEdited(true);
    }
    void RefreshSceneInformation() override { ++listRefreshes; }
    void ShowCurveProperties() override { ++propertyPages; }
    bool RunDrawOnCurveDialog(DrawOptions &options) override
    {
        // Three is the number of stamps the drawing test expects to be counted.
        options.stamps = 3;
        return true;
    }
    void Stamp(General::NURBSCurve &, const Vector &, float) override { ++stamps; }
    // The stroke goes through the undo stack as an operation of its own, so the drawing has an
    // effect that can be undone and that replaces whatever could be redone.
    bool FinishCurveStroke() override
    {
        Operations::SelectFaceOperation grow;
        grow.GrowSelection(stroked);
        Interface::ExecuteOperation(&grow, Interface::UndoStack(), true, 0, true);
        return true;
    }

    Mesh *stroked = nullptr;
    int ends = 0, listRefreshes = 0, propertyPages = 0, stamps = 0;
};

class CurveCommands : public ViewCommandTest {
protected:
    void SetUp() override
    {
        ViewCommandTest::SetUp();
        RegisterObjectOperations();
        InstallUndoableEdits();
        Operations::CurveOperationHost::Install(&m_curves);
        m_grid = MakeQuadGrid().release();
        m_scene->AddObject(m_grid);
        // The scene, m_grid and the host now refer to the same object, so a stroke changes the
        // very faces that Selected() reads.
        m_curves.stroked = m_grid;
    }
    void TearDown() override
    {
        // The current curve is dropped and the hosts are taken out before the base class tears
        // down, so the rest of the tear-down does not reach m_curves through an installed pointer.
        m_scene->m_pCurrentCurve = nullptr;
        Operations::CurveOperationHost::Install(nullptr);
        Operations::SelectionHost::Install(nullptr);
        SceneServices::Install(nullptr);
        MeshEdits::Install(nullptr);
        ViewCommandTest::TearDown();
    }
    // A curve of three points in the scene, being edited.
    General::NURBSCurve *AddCurve()
    {
        auto *curve = new General::NURBSCurve(2, true);
        curve->InsertControlPoint(Vector(0, 0, 0), 0);
        curve->InsertControlPoint(Vector(1, 1, 0), 1);
        curve->InsertControlPoint(Vector(2, 0, 0), 2);
        // Unequal offsets other than zero let the duplicate test tell a shift by ten from an
        // offset simply set to ten.
        curve->SetOffset(3.0f, -4.0f);
        m_scene->AddCurve(curve);
        m_curves.StartCurveEditing(curve);
        return curve;
    }
    // Reads the flag of each face, not the counter m_iSelectedFaces, so a wrong counter does not
    // hide a wrong selection.
    std::set<unsigned> Selected() const
    {
        std::set<unsigned> faces;
        for (unsigned f = 0; f < m_grid->m_iFaceCount; ++f)
            if (m_grid->IsFaceSelected(f))
                faces.insert(f);
        return faces;
    }
    void SelectCentre()
    {
        // The flag is written straight into the face record, not through an operation, so this
        // leaves nothing to undo. The counter is set by hand to match.
        m_grid->WithFaces([](auto &records) { LevelBits::SetSelected(records[4], true); });
        m_grid->m_iSelectedFaces = 1;
    }
    static void Undo() { Interface::UndoRedo(Interface::UndoStack()); }
    static void Redo() { Interface::UndoRedo(Interface::RedoStack()); }

    ScriptedCurveHost m_curves;
    Object *m_grid = nullptr;
};

TEST_F(CurveCommands, WithoutACurrentCurveOnlyFinishRepaints)
{
    for (const char *name : {"Finish curve", "Draw on curve", "Close curve", "Duplicate curve"})
        m_interface->RunCommand(name);
    EXPECT_EQ(m_scene->m_iCurveCount, 0);
    // One repaint after four commands: the others must return before they touch the view or the
    // host.
    EXPECT_EQ(m_host.repaints, 1);
    EXPECT_EQ(m_curves.stamps, 0);
}

TEST_F(CurveCommands, CreateAddsAnEditedCurveAsOneUndoStep)
{
    m_interface->RunCommand("Create NURBS curve");
    ASSERT_EQ(m_scene->m_iCurveCount, 1);
    ASSERT_NE(m_scene->m_pCurrentCurve, nullptr);
    EXPECT_TRUE(m_scene->m_pCurrentCurve->IsBeingEdited());
    // Finishing must not add a step of its own: the single Undo below has to take away the curve
    // itself.
    m_interface->RunCommand("Finish curve");
    EXPECT_FALSE(m_scene->m_pCurves->IsBeingEdited());
    Undo();
    EXPECT_EQ(m_scene->m_iCurveCount, 0);
    Redo();
    EXPECT_EQ(m_scene->m_iCurveCount, 1);
}

// Each copy is made from the current curve, which is the copy before it. From (3, -4) the first
// lies at (13, 6) and the second at (23, 16); copying the original twice would give (13, 6) again.
TEST_F(CurveCommands, DuplicatesLieTenFurtherEachAndTheLastIsEdited)
{
    General::NURBSCurve *original = AddCurve();
    m_interface->RunCommand("Duplicate curve");
    General::NURBSCurve *first = m_scene->m_pCurrentCurve;
    ASSERT_NE(first, original);
    m_interface->RunCommand("Duplicate curve");
    General::NURBSCurve *second = m_scene->m_pCurrentCurve;
    ASSERT_NE(second, first);

    EXPECT_EQ(m_scene->m_iCurveCount, 3);
    EXPECT_FLOAT_EQ(first->GetOffsetX(), 13.0f);
    EXPECT_FLOAT_EQ(first->GetOffsetY(), 6.0f);
    EXPECT_FLOAT_EQ(second->GetOffsetX(), 23.0f);
    EXPECT_FLOAT_EQ(second->GetOffsetY(), 16.0f);
    EXPECT_EQ(second->GetControlPointCount(), 3);
    EXPECT_TRUE(second->IsBeingEdited());
    EXPECT_FALSE(first->IsBeingEdited());
    EXPECT_FALSE(original->IsBeingEdited());
    EXPECT_EQ(m_curves.listRefreshes, 2);
    EXPECT_EQ(m_curves.propertyPages, 2);
    // The copies went through temporary files, which are gone.
    EXPECT_TRUE(QDir(m_temp.path()).entryList({QStringLiteral("tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Growing from face 4 selects 1, 3, 4, 5 and 7. The first growth is undone so that a redo is
// waiting; the drawing then grows the same ring, and the Redo after it must change nothing. One
// Undo has to lead back to face 4 alone.
TEST_F(CurveCommands, DrawOnCurveIsUndoneWithItsStrokeAndLeavesNothingToRedo)
{
    AddCurve();
    SelectCentre();
    // Something to redo before the drawing.
    m_interface->RunCommand("Grow selection");
    Undo();
    ASSERT_EQ(Selected(), (std::set<unsigned>{4}));

    m_interface->RunCommand("Draw on curve");
    EXPECT_EQ(m_curves.stamps, 3);
    const std::set<unsigned> ring{1, 3, 4, 5, 7};
    EXPECT_EQ(Selected(), ring);
    Redo();  // the drawing's stroke emptied the redo history
    EXPECT_EQ(Selected(), ring);
    Undo();  // one step takes the stroke and the drawing's own record
    EXPECT_EQ(Selected(), (std::set<unsigned>{4})) << Recorder().log.toStdString();
    EXPECT_EQ(m_curves.stamps, 3);  // the drawing's record is a marker: undoing it draws nothing
}

TEST_F(CurveCommands, CloseActsOnceEmptiesTheHistoryAndMarksTheScene)
{
    General::NURBSCurve *curve = AddCurve();
    SelectCentre();
    m_interface->RunCommand("Grow selection");
    // Clears the modified mark, so the mark found after the command can only come from closing the
    // curve.
    m_scene->MatchesFile();
    Send(eventActivate, "Close curve");
    EXPECT_TRUE(curve->IsClosed());
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    Undo();  // nothing left to undo
    EXPECT_EQ(Selected().size(), 5u);

    // The release does not act again: an action recorded meanwhile stays undoable.
    m_interface->RunCommand("Grow selection");
    // If the release closed the curve again, it would empty the history once more, and the Undo
    // below could not bring the selection back to five faces.
    Send(eventDeactivate, "Close curve");
    Undo();
    EXPECT_EQ(Selected().size(), 5u);
}

}  // namespace
