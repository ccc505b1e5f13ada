/*
 * Runs named commands through the interface and checks what they leave behind in the scene, the
 * camera, the undo and redo stacks and the host's counters. Tests usually build cubes or grids,
 * set face selection straight in the mesh records, run a command, then read the recorded log,
 * status text and status state. Symmetry tests check when a pair of selected faces yields a
 * per-face map and when it is turned down. The fixture installs the edit operations before a test
 * and clears the static hosts after it.
 */
#include "ViewCommandsFixture.h"

#include "foundation/OperationBuffer.h"
#include "interaction/commands/TopologicalSymmetry.h"
#include "UndoableEdits.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "operations/selection/SelectionHost.h"
#include "scene/Brush.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"
#include "scene/camera/Camera.h"
#include "support/MeshFixtures.h"

#include <cmath>
#include <set>

namespace {

using General::Vector;

// Compares component by component with a tolerance of 1e-4, because camera targets come out of
// float arithmetic; tests that expect no movement use exact equality instead.
void ExpectVectorNear(const Vector &a, const Vector &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Compared in full with the last status message, so rewording the command's text breaks the tests
// that use it.
const QString kNotFound = QStringLiteral(
    "Symmetry not found. Select two adjacent faces which are on opposite sides of the topological axis and try again.");
const QString kRefused = QStringLiteral("This tool can be used only on full level 0 or 1 objects.");

// Objects made of quads (a cube subdivided twice, a 3 x 3 grid) or of triangles, the
// history as the program keeps it.
class SymmetryCommands : public ViewCommandTest {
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
        // Null is installed before the base fixture is torn down, so these static hosts don't
        // carry over into the next test.
        Operations::SelectionHost::Install(nullptr);
        SceneServices::Install(nullptr);
        MeshEdits::Install(nullptr);
        ViewCommandTest::TearDown();
    }
    Object *AddCube(int levels)
    {
        Object *object = m_scene->Import(QStringLiteral(TEVRIN_TEST_DATA "/obj/assimp_cube.obj"), true, false, true);
        EXPECT_NE(object, nullptr);
        // EXPECT_NE doesn't end the function, so the loop tests the pointer itself and a failed
        // import returns null to the caller. With levels = 2 the object has levels 0, 1 and 2.
        for (int i = 0; object && i < levels; ++i)
            EXPECT_TRUE(object->Subdivide());
        return object;
    }
    Object *AddGrid()
    {
        Object *object = MakeQuadGrid().release();
        m_scene->AddObject(object);
        return object;
    }
    static void Select(SubdivLevel &level, std::initializer_list<unsigned> faces)
    {
        for (unsigned f : faces) {
            // A face listed twice would raise the counter twice for one bit, so it fails here.
            // ASSERT leaves only this helper; the calling test goes on.
            ASSERT_FALSE(level.IsFaceSelected(f));
            // The generic lambda accepts whichever record type the level stores. Writing the bit
            // directly bypasses the commands, so the selected-face counter has to be raised by
            // hand to agree with it.
            level.WithFaces([f](auto &records) { LevelBits::SetSelected(records[f], true); });
            ++level.m_iSelectedFaces;
        }
    }
    static std::set<unsigned> Selected(const Mesh &level)
    {
        // Reads the bits and not the counter, and the ordered set lets tests compare against a
        // literal list.
        std::set<unsigned> faces;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            if (level.IsFaceSelected(f))
                faces.insert(f);
        return faces;
    }
    static void Undo() { Interface::UndoRedo(Interface::UndoStack()); }
    static void Redo() { Interface::UndoRedo(Interface::RedoStack()); }
    QString LastStatus() const { return Recorder().statusMessages.isEmpty() ? QString() : Recorder().statusMessages.last(); }
    // With nothing recorded this gives -1, as LastStatus gives an empty string, so a missing
    // message fails a comparison instead of reading past an empty list.
    int LastState() const { return Recorder().statusStates.empty() ? -1 : Recorder().statusStates.back(); }
};

TEST_F(SymmetryCommands, MirrorCommandsSetModeAndPlaneAndRefreshTheBrushPage)
{
    const struct {
        const char *name;
        int mode;
        Vector normal;
    } cases[] = {{"Mirror X", 1, Vector(1, 0, 0)},
                 {"Mirror Y", 1, Vector(0, 1, 0)},
                 {"Mirror Z", 1, Vector(0, 0, 1)},
                 {"Mirror tangent", -1, Vector(0, 0, 0)},
                 {"Mirror off", 0, Vector(0, 0, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on through the cases, so each case compares with its own starting
        // value: the deactivate event must add nothing and the command exactly one refresh.
        const int pages = m_host.brushPageRefreshes;
        Send(eventDeactivate, c.name);
        EXPECT_EQ(m_host.brushPageRefreshes, pages);
        m_interface->RunCommand(c.name);
        EXPECT_EQ(m_view.mirrorMode, c.mode);
        EXPECT_EQ(m_view.mirrorNormal, c.normal);
        EXPECT_EQ(m_host.brushPageRefreshes, pages + 1);
    }
}

TEST_F(SymmetryCommands, TwoAdjacentFacesOnLevelZeroMakeTheMap)
{
    Object *cube = AddCube(0);
    // An adjacency value divided by 4 is the neighbouring quad, so 9 means face 2. A negative
    // value cast to unsigned would become a huge face index, hence the check first.
    ASSERT_GE(cube->m_pQuads[0].m_iAdjacent[0], 0);
    Select(*cube, {0, unsigned(cube->m_pQuads[0].m_iAdjacent[0]) / 4});
    Recorder().log.clear();
    m_interface->RunCommand("Set symmetry");
    EXPECT_TRUE(Recorder().log.startsWith(QStringLiteral("Set symmetry\n")));
    EXPECT_EQ(LastStatus(), QStringLiteral("Symmetry initialized."));
    EXPECT_EQ(LastState(), 0);
    EXPECT_EQ(cube->m_aObjectSymmetry.GetItemCount(), cube->m_iFaceCount);
}

TEST_F(SymmetryCommands, AxesAreCountedOverEveryObjectWithTwoSelectedFaces)
{
    EXPECT_EQ(CountTopologicalAxes(*m_scene), 0);
    Object *first = AddCube(0);
    Object *second = AddCube(0);
    Object *third = AddCube(0);
    for (Object *cube : {first, second})
        Select(*cube, {0, unsigned(cube->m_pQuads[0].m_iAdjacent[0]) / 4});
    // Three selected faces: not a pair, left alone.
    Select(*third, {0, 1, 2});
    // The call does more than count: it also fills the symmetry map of each object it accepts, one
    // entry per face, as the next line checks.
    EXPECT_EQ(CountTopologicalAxes(*m_scene), 2);
    EXPECT_EQ(first->m_aObjectSymmetry.GetItemCount(), first->m_iFaceCount);
    EXPECT_EQ(third->m_aObjectSymmetry.GetItemCount(), 0u);
}

TEST_F(SymmetryCommands, ThreeSelectedFacesFindNoSymmetryAndRedraw)
{
    Object *cube = AddCube(0);
    Select(*cube, {0, 1, 2});
    m_interface->RunCommand("Set symmetry");
    EXPECT_EQ(LastStatus(), kNotFound);
    EXPECT_EQ(LastState(), 2);
    // A failed search still repaints once, while the refusal of a level 2 pair repaints nothing.
    EXPECT_EQ(m_host.repaints, 1);
    EXPECT_EQ(cube->m_aObjectSymmetry.GetItemCount(), 0u);
}

TEST_F(SymmetryCommands, APairOnLevelTwoIsRefusedBeforeALaterObjectIsTried)
{
    Object *high = AddCube(2);
    Object *low = AddCube(0);
    SubdivLevel *level2 = high->GetLevel(2);
    high->m_pActiveLevel = level2;
    Select(*level2, {0, unsigned(level2->m_pQuads[0].m_iAdjacent[0]) / 4});
    // This pair would make a map if the object stood alone, so its empty map shows that the
    // command stopped at the earlier object.
    Select(*low, {0, unsigned(low->m_pQuads[0].m_iAdjacent[0]) / 4});
    m_interface->RunCommand("Set symmetry");
    EXPECT_EQ(LastStatus(), kRefused);
    EXPECT_EQ(LastState(), 2);
    EXPECT_EQ(low->m_aObjectSymmetry.GetItemCount(), 0u);
    EXPECT_EQ(m_host.repaints, 0);
}

TEST_F(SymmetryCommands, ASplitPolygonCountsOnceHoweverManyTrianglesItHas)
{
    // Two quads side by side, each stored as a fan of two triangles (one polygon each).
    std::vector<Vector> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    Object *object =
        fixtures::MakeTriangles<Object>(points, {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}).release();
    // The flag shares the word with the vertex index, so it is OR-ed in and the index 3 stays in
    // the low bits. Flagging the second triangle of each fan goes with the polygon count of 2 for
    // 4 triangles.
    object->m_pTriangles[1].m_iIndices[2] |= MeshFlags::kBit31;
    object->m_pTriangles[3].m_iIndices[2] |= MeshFlags::kBit31;
    object->m_iPolygonCount = 2;
    // The two triangles of the first polygon share their diagonal.
    object->m_pTriangles[0].m_iAdjacent[1] = 1 * 3 + 2;
    // Entries are triangle times 3 plus slot, and a slot faces the corner of the same number.
    // Diagonal 0-4 lies opposite corner 1 of triangle 0 and corner 2 of triangle 1, giving 5 and
    // 1; the links must point at each other.
    object->m_pTriangles[1].m_iAdjacent[2] = 0 * 3 + 1;
    m_scene->AddObject(object);
    Select(*object, {0, 1});
    // The raw count is 2, so a check on triangles alone would take this for a pair; both belong to
    // one polygon.
    ASSERT_EQ(object->m_iSelectedFaces, 2u);
    m_interface->RunCommand("Set symmetry");
    EXPECT_EQ(LastStatus(), kNotFound);
    EXPECT_EQ(object->m_aObjectSymmetry.GetItemCount(), 0u);
}

TEST_F(SymmetryCommands, GrowTwiceIsTwoUndoSteps)
{
    Object *grid = AddGrid();
    Select(*grid, {4});
    m_interface->RunCommand("Grow selection");
    m_interface->RunCommand("Grow selection");
    // From the centre face 4, the first step adds the edge neighbours 1, 3, 5 and 7, and the
    // second reaches the corners, making 9.
    EXPECT_EQ(Selected(*grid).size(), 9u);
    Undo();
    EXPECT_EQ(Selected(*grid), (std::set<unsigned>{1, 3, 4, 5, 7}));
    Undo();
    EXPECT_EQ(Selected(*grid), (std::set<unsigned>{4}));
}

// Recreating a level's lost texture coordinates empties both histories and leaves the scene
// unsaved; a level with none to recreate (a level 0, a level below without any) keeps the
// histories and the scene's state, and says so.
TEST_F(SymmetryCommands, RecreatingUVsEmptiesBothHistoriesOnlyWhenALevelTookThem)
{
    const struct {
        const char *scene;
        bool recreates;
    } cases[] = {{"a level 1 whose coordinates are gone", true}, {"a grid of one level", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scene);
        // Both cases share one fixture, so the scene is emptied to keep the first case's cube out
        // of the second.
        m_scene->Clear(true);
        Object *grid = AddGrid();
        if (c.recreates) {
            Object *cube = AddCube(1);
            ASSERT_NE(cube, nullptr);
            SubdivLevel *level = cube->GetLevel(1);
            // The array and its count are reset together, so the level consistently reads as
            // having no coordinates.
            level->m_pTCs.Clear();
            level->m_iTCCount = 0;
        }
        Select(*grid, {4});
        m_interface->RunCommand("Grow selection");
        m_interface->RunCommand("Grow selection");
        Undo();  // one step to undo, one to redo
        // Growing and undoing may already have marked the scene as changed; resetting here means
        // any mark found later comes from the command under test.
        m_scene->MatchesFile();
        Recorder().Clear();
        m_interface->RunCommand("Recreate UVs");
        EXPECT_EQ(m_scene->Unsaved().Marked(), c.recreates);
        EXPECT_EQ(m_scene->Unsaved().HasUnrecordedChange(), c.recreates);
        EXPECT_EQ(Interface::CanUndo(), !c.recreates);
        EXPECT_EQ(Interface::CanRedo(), !c.recreates);
        if (c.recreates) {
            // The grid was added first, so the cube is the second object in the list.
            EXPECT_GT(m_scene->m_pObjects->m_pNextObject->GetLevel(1)->m_iTCCount, 0u);
        } else {
            EXPECT_EQ(LastState(), 1);
            EXPECT_TRUE(LastStatus().startsWith(QLatin1String("Recreate Level UVs: no level"))) << qPrintable(LastStatus());
        }
    }
}

TEST_F(SymmetryCommands, FocusOnSelectionFramesTheSelectedObjectsAndNotAnEmptyScene)
{
    Camera &camera = *m_scene->m_pActiveCamera;
    // Copies, not references, so they keep the camera's values from before the command.
    const Vector position = camera.GetPosition(), target = camera.m_vTarget;
    m_interface->RunCommand("Focus on selection");
    EXPECT_EQ(Recorder().log, QStringLiteral("Camera focus on selection\n"));
    EXPECT_EQ(camera.GetPosition(), position);
    EXPECT_EQ(camera.m_vTarget, target);
    EXPECT_FALSE(LastStatus().isEmpty());
    EXPECT_EQ(m_host.repaints, 0);

    Object *grid = AddGrid();
    AddCube(0);  // not selected: it would pull the centre off the grid's plane
    Select(*grid, {4});
    m_interface->RunCommand("Focus on selection");
    // Face 4 is the middle of the grid, so its centre and the grid's centre are the same point.
    ExpectVectorNear(camera.m_vTarget, Vector(1.5f, 1.5f, 0.0f));
    EXPECT_GT(m_host.repaints, 0);
}

TEST_F(SymmetryCommands, FocusOnMouseAimsAtTheHitAndSurvivesADollyAmountOfZero)
{
    Camera &camera = *m_scene->m_pActiveCamera;
    const Vector target = camera.m_vTarget;
    m_interface->RunCommand("Focus on mouse");
    EXPECT_EQ(Recorder().log, QStringLiteral("Camera focus on mouse\n"));
    EXPECT_EQ(camera.m_vTarget, target);

    Object *grid = AddGrid();
    Brush tool(QStringLiteral("Standard"), 1);
    // The tool is a local object, so the interface's pointer to it is cleared at the end of the
    // test, before it goes out of scope.
    m_interface->m_pCurrentTool = &tool;
    // The hover pick after the move finds the same point again.
    m_host.nextHit = m_interface->m_cHit = PickHit{grid, grid, 4, Vector(1.5f, 1.5f, 0.0f)};
    for (float dolly : {0.0f, -3.0f, 25.0f}) {
        SCOPED_TRACE(dolly);
        m_view.dolly = dolly;
        // Without this reset, the second and third amounts would pass on the target left by the
        // first.
        camera.m_vTarget = target;
        m_interface->RunCommand("Focus on mouse");
        ExpectVectorNear(camera.m_vTarget, Vector(1.5f, 1.5f, 0.0f));
        // A zero amount that ended up in a division could make the position infinite or NaN, which
        // the target check alone would miss.
        EXPECT_TRUE(std::isfinite(camera.GetPosition().x));
    }
    m_interface->m_pCurrentTool = nullptr;
}

}  // namespace
