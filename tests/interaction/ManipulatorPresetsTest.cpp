// The four gizmo presets choose their object by the target rule.
#include "ViewCommandsFixture.h"

#include "interaction/tools/Manipulator.h"
#include "UndoableEdits.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "operations/selection/SelectionHost.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"

namespace {

// Adds the scene globals, the object operations and undoable edits to the view command fixture,
// and takes the installed hosts out again before the base teardown.
class ManipulatorPresets : public ViewCommandTest {
protected:
    void SetUp() override
    {
        ViewCommandTest::SetUp();
        InitializeSceneGlobals();
        RegisterObjectOperations();
        InstallUndoableEdits();
    }
    void TearDown() override
    {
        // The gizmo refers to an object of the scene, so it is let go of before anything else is
        // taken down.
        m_interface->SetManipulator(nullptr);
        Operations::SelectionHost::Install(nullptr);
        SceneServices::Install(nullptr);
        MeshEdits::Install(nullptr);
        ViewCommandTest::TearDown();
    }
    Object *AddCube()
    {
        Object *object = m_scene->Import(QStringLiteral(TEVRIN_TEST_DATA "/obj/assimp_cube.obj"), true, false, true);
        EXPECT_NE(object, nullptr);
        return object;
    }
    static void SelectFace(Object &object, unsigned face)
    {
        object.WithFaces([face](auto &records) { LevelBits::SetSelected(records[face], true); });
        // The count is raised without looking at the old bit, so each face may be selected just
        // once per object.
        ++object.m_iSelectedFaces;
    }
    // Runs the preset as a key press would; the gizmo it made, or null.
    Manipulator *Press(const char *name)
    {
        Function *tool = Send(eventActivate, name);
        // Holds for a refused preset too: both sides are then null, and the cast passes the null
        // on.
        EXPECT_EQ(tool, m_interface->GetManipulator());
        return dynamic_cast<Manipulator *>(tool);
    }
    void Clear()
    {
        // Empties the places a preset could take its target from: the current gizmo, the selected
        // object, the active object and the hit under the mouse. Face selections stay as they are.
        m_interface->SetManipulator(nullptr);
        m_interface->SelectObject(nullptr, false);
        m_interface->SetActiveObject(nullptr);
        m_interface->m_cHit = PickHit{};
    }
};

TEST_F(ManipulatorPresets, EachPresetHasItsModeOnTheFirstObjectWithSelectedFaces)
{
    Object *first = AddCube();
    Object *second = AddCube();
    Clear();
    // The second object has its face selected first and is also the active one, yet the first is
    // expected: neither the order of selecting nor being active decides.
    SelectFace(*second, 1);
    SelectFace(*first, 2);
    m_interface->SetActiveObject(second);
    const struct {
        const char *name;
        int mode;
    } cases[] = {{"Manipulate position", Manipulator::kTranslate},
                 {"Manipulate scale", Manipulator::kScale},
                 {"Manipulate rotation", Manipulator::kRotate},
                 {"Manipulate pivot", Manipulator::kPivot}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Manipulator *gizmo = Press(c.name);
        ASSERT_NE(gizmo, nullptr);
        EXPECT_EQ(gizmo->GetMode(), c.mode);
        EXPECT_EQ(gizmo->GetObject(), first);
        EXPECT_EQ(gizmo->GetPresetHandle(), Manipulator::kFree);
        // Ends this preset so that the next case does not start with its gizmo in place.
        Send(eventDeactivate, c.name);
    }
}

TEST_F(ManipulatorPresets, WithNothingSelectedTheObjectUnderTheMouseBecomesActive)
{
    AddCube();
    Object *second = AddCube();
    Clear();
    // The hit is written by hand, with no pick behind it; no face is selected that could take
    // precedence.
    m_interface->m_cHit = PickHit{second, second, 0, General::Vector(0, 0, 0)};
    Manipulator *gizmo = Press("Manipulate rotation");
    ASSERT_NE(gizmo, nullptr);
    EXPECT_EQ(gizmo->GetObject(), second);
    EXPECT_EQ(m_interface->m_pActiveObject, second);
}

TEST_F(ManipulatorPresets, AnOnlyObjectIsTakenAndWithTwoAndNoTargetNothingIsMade)
{
    Object *only = AddCube();
    Clear();
    Manipulator *gizmo = Press("Manipulate position");
    ASSERT_NE(gizmo, nullptr);
    EXPECT_EQ(gizmo->GetObject(), only);
    Send(eventDeactivate, "Manipulate position");

    // With a second object and every target cleared, nothing tells the two apart, so the preset
    // must refuse rather than guess.
    AddCube();
    Clear();
    EXPECT_EQ(Press("Manipulate position"), nullptr);
    EXPECT_EQ(m_interface->GetManipulator(), nullptr);
}

}  // namespace
