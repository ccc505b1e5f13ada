// Levels moved to the hard drive in the running window: saved and opened again, in the same
// run and in a fresh window; deleted from, subdivided and moved back; and deletes on a mesh
// of polygons followed by a subdivision.
#include "LevelsOnDiskTest.h"

#include "app/window/Tevrin.h"
#include "foundation/Diagnostics.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"
#include "support/RecordingShell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace apptest {

namespace {

struct SavedLevels {
    const char *name;
    float selectedWidth;  // the part of the grid subdivided, from its left edge
    int subdivisions;
};

class SaveWithLevelsOnDiskTest : public LevelsOnDiskTest, public testing::WithParamInterface<SavedLevels> {};

// A scene saved while its levels are on the hard drive opens again, in the same run and in a
// fresh window, with every level where the person left it, and still on the hard drive.
TEST_P(SaveWithLevelsOnDiskTest, TheSceneOpensAgainWithEveryLevelAsSaved)
{
    REQUIRE_WINDOW_GL();
    const SavedLevels &saved = GetParam();
    BuildGrids(1);
    Key(Qt::Key_V);
    for (int i = 0; i < saved.subdivisions; ++i) {
        Rectangle(At(-0.1f, -0.1f), At(saved.selectedWidth, 1.1f));
        Key(Qt::Key_D, Qt::ShiftModifier);
    }
    Object *grid = Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(grid->LevelCount(), saved.subdivisions + 1);
    const Shapes unsculpted = LevelPositions(*grid);
    Key(Qt::Key_1);
    Stroke(At(0.1f, 0.3f), At(0.4f, 0.35f));
    Stroke(At(0.15f, 0.7f), At(0.35f, 0.6f));
    const Shapes shapes = LevelPositions(*grid);
    ASSERT_GT(Farthest(shapes, unsculpted), 1e-3f) << "the strokes moved nothing";
    MoveLevelsData();
    ASSERT_TRUE(grid->m_bLevelsOnDisk);

    const QString file = File(QStringLiteral("on disk.tev"));
    Recorder().Clear();
    Save(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_TRUE(grid->m_bLevelsOnDisk) << "the save moved the levels";

    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a fresh window" : "the same window");
        if (fresh) {
            m_window.reset();
            Build();
        }
        Recorder().Clear();
        Object *opened = Open(file);
        ASSERT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->LevelCount(), saved.subdivisions + 1);
        EXPECT_TRUE(opened->m_bLevelsOnDisk);
        EXPECT_LT(Farthest(ShapesInMemory(), shapes), 1e-5f);
    }
    Interface::Redraw();
    Repaint();
    View().grabFramebuffer().save(QStringLiteral(TEVRIN_SCREENSHOTS "/reopened_levels_on_disk_%1.png").arg(saved.name));
}

INSTANTIATE_TEST_SUITE_P(Levels, SaveWithLevelsOnDiskTest,
                         testing::Values(SavedLevels{"WholeLevel", 1.1f, 1}, SavedLevels{"HalfLevel", 0.5f, 1},
                                         SavedLevels{"TwoLevels", 1.1f, 2}),
                         [](const testing::TestParamInfo<SavedLevels> &info) { return info.param.name; });

struct DiskSequence {
    const char *name;
    std::function<void(LevelsOnDiskTest &)> run;
};

class CommandsOnDiskTest : public LevelsOnDiskTest, public testing::WithParamInterface<DiskSequence> {
public:
    // A sculpted grid that lost its upper-left quarter, with its right half subdivided: level 0
    // holds faces that level 1 covers, which go to the drive with the levels. Then the
    // sequence, with the levels moved to the drive first when `onDisk`.
    ShownLevels Play(bool onDisk)
    {
        m_window.reset();
        BuildGrids(1);
        Object &grid = *Scene::GetCurrent()->m_pObjects;
        Key(Qt::Key_1);
        Stroke(At(0.55f, 0.8f), At(0.85f, 0.75f));
        Key(Qt::Key_V);
        Rectangle(At(-0.1f, -0.1f), At(0.5f, 0.5f));
        MoveTo(At(0.1f, 0.1f));
        Key(Qt::Key_Delete);
        EXPECT_EQ(grid.m_iFaceCount, 192u);
        Rect(0.5f, -0.1f, 1.1f, 1.1f);
        Key(Qt::Key_D, Qt::ShiftModifier);
        EXPECT_EQ(grid.LevelCount(), 2);
        const unsigned held = grid.m_iFaceCount;
        if (onDisk) {
            MoveLevelsData();
            EXPECT_TRUE(grid.m_bLevelsOnDisk);
            EXPECT_LT(grid.m_iFaceCount, held) << "no face went to the drive";
        }
        Recorder().Clear();
        GetParam().run(*this);
        // Every sequence deletes, and a delete keeps the levels in memory, where it can be undone.
        EXPECT_FALSE(grid.m_bLevelsOnDisk);
        EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
        EXPECT_EQ(StaleReferences(), QString());
        return ShownOf(grid);
    }
};

// Deletes, subdivisions, steps, undo and redo with the levels on the hard drive give what they
// give with the levels in memory: every level file reads back and no check fails.
TEST_P(CommandsOnDiskTest, EachSequenceGivesWhatItGivesInMemory)
{
    REQUIRE_WINDOW_GL();
    const ShownLevels memory = Play(false);
    const ShownLevels disk = Play(true);
    ExpectSame(disk, memory);
    const QString logged = Logged();
    for (const char *fault : {"Assertion failed", "Cannot read", "could not be read back", "failed in"})
        EXPECT_FALSE(logged.contains(QLatin1String(fault))) << fault << "\n" << logged.toStdString();
    // Moved to the drive and back, the levels are those the same commands left in memory.
    MoveLevelsData();
    EXPECT_TRUE(Scene::GetCurrent()->m_pObjects->m_bLevelsOnDisk);
    MoveLevelsData();
    EXPECT_FALSE(Scene::GetCurrent()->m_pObjects->m_bLevelsOnDisk);
    ExpectSame(ShownOf(*Scene::GetCurrent()->m_pObjects), memory);
}

// A delete on level 1, then a subdivision of most of the grid.
void DeleteThenSubdivide(LevelsOnDiskTest &t)
{
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    t.Rect(0.6f, 0.3f, 0.75f, 0.45f);
    ASSERT_GT(grid.m_pNext->m_iSelectedFaces, 0u);
    const unsigned faces = grid.m_pNext->m_iFaceCount;
    t.Press(Qt::Key_Delete);
    EXPECT_LT(grid.m_pNext->m_iFaceCount, faces) << t.StatusLine().toStdString();
    t.Rect(-0.1f, -0.1f, 1.1f, 0.9f);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
}

// A delete on level 1, undone; steps down and up; a subdivision of everything shown.
void SubdivideDeleteUndoStep(LevelsOnDiskTest &t)
{
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    t.Rect(1.1f, 0.55f, 0.75f, 0.8f);
    ASSERT_GT(grid.m_pNext->m_iSelectedFaces, 0u);
    const unsigned faces = grid.m_pNext->m_iFaceCount;
    t.Press(Qt::Key_Delete);
    EXPECT_LT(grid.m_pNext->m_iFaceCount, faces);
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.m_pNext->m_iFaceCount, faces) << "the undo did not bring the faces back";
    t.Press(Qt::Key_PageDown);
    t.Press(Qt::Key_PageUp);
    t.Press(Qt::Key_A, Qt::ControlModifier);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
}

// A delete undone and redone, then Select All and a subdivision undone.
void DeleteUndoRedoSubdivide(LevelsOnDiskTest &t)
{
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    t.Rect(0.6f, 0.6f, 0.75f, 0.75f);
    const unsigned faces = grid.m_pNext->m_iFaceCount;
    t.Press(Qt::Key_Delete);
    const unsigned deleted = grid.m_pNext->m_iFaceCount;
    EXPECT_LT(deleted, faces);
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.m_pNext->m_iFaceCount, faces);
    t.Press(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(grid.m_pNext->m_iFaceCount, deleted);
    t.Press(Qt::Key_A, Qt::ControlModifier);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
    t.Press(Qt::Key_Z, Qt::ControlModifier);
}

INSTANTIATE_TEST_SUITE_P(Sequences, CommandsOnDiskTest,
                         testing::Values(DiskSequence{"DeleteThenSubdivide", DeleteThenSubdivide},
                                         DiskSequence{"SubdivideDeleteUndoStep", SubdivideDeleteUndoStep},
                                         DiskSequence{"DeleteUndoRedoSubdivide", DeleteUndoRedoSubdivide}),
                         [](const testing::TestParamInfo<DiskSequence> &info) { return info.param.name; });

// A scene saved and opened again takes a subdivision, and its levels go to the hard drive and
// back without a failed check and without moving.
TEST_F(LevelsOnDiskTest, AReopenedSceneMovesItsLevelsToDiskAndBack)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString file = File(QStringLiteral("plain.tev"));
    Save(file);
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a fresh window" : "the same window");
        if (fresh) {
            m_window.reset();
            Build();
        }
        Object *grid = Open(file);
        ASSERT_NE(grid, nullptr);
        Key(Qt::Key_V);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        ASSERT_EQ(grid->LevelCount(), 2);
        const Shapes shapes = LevelPositions(*grid);
        MoveLevelsData();
        EXPECT_TRUE(grid->m_bLevelsOnDisk);
        MoveLevelsData();
        EXPECT_FALSE(grid->m_bLevelsOnDisk);
        EXPECT_LT(Farthest(LevelPositions(*grid), shapes), 1e-5f);
        EXPECT_FALSE(Logged().contains(QLatin1String("Assertion failed"))) << Logged().toStdString();
    }
}

// A scene saved with its levels in memory or on the hard drive, opened into an empty window as
// at a first start: the brush is sized to the grid alike on both roads, though on the drive the
// base gave its faces to the level files, and a stroke moves the grid by a few hundredths of
// its side where it passes, not the whole grid.
TEST_F(LevelsOnDiskTest, ASceneOpenedIntoAnEmptyWindowSizesTheBrushToItsLevels)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    const QString inMemory = File(QStringLiteral("in memory.tev")), onDisk = File(QStringLiteral("on disk.tev"));
    Save(inMemory);
    MoveLevelsData();
    ASSERT_TRUE(Scene::GetCurrent()->m_pObjects->m_bLevelsOnDisk);
    Save(onDisk);
    std::vector<float> sizes;
    for (const QString &file : {inMemory, onDisk}) {
        SCOPED_TRACE(file.toStdString());
        m_window.reset();
        Build();
        Key(Qt::Key_1);
        Brush *soft = Controller().m_pCurrentTool;
        ASSERT_NE(soft, nullptr);
        // The size the tool table gives a fresh start, far from the grid's.
        soft->SetSize(25.0f);
        soft->SetStrength(15.0f);
        Object *grid = Open(file);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->LevelCount(), 3);
        EXPECT_EQ(grid->m_bLevelsOnDisk, file == onDisk);
        sizes.push_back(soft->GetSize());
        EXPECT_GT(soft->GetSize(), 0.0f);
        EXPECT_GT(soft->GetStrength(), 0.0f);
        FindFirstObject();
        const Mesh &shown = *grid->m_pActiveLevel;
        const std::vector<General::Vector> before = Positions(shown);
        Stroke(At(0.3f, 0.5f), At(0.5f, 0.5f));
        float largest = 0.0f;
        unsigned moved = 0;
        for (unsigned v = 0; v < shown.m_iVertexCount; ++v) {
            const float by = (shown.m_pVertices[v].m_vPosition - before[v]).Length();
            largest = std::max(largest, by);
            moved += by > 0.0f;
        }
        constexpr float kSide = 2.0f;
        EXPECT_GT(largest, 0.0f) << "the stroke moved nothing";
        EXPECT_LE(largest, 0.05f * kSide);
        EXPECT_LT(moved, shown.m_iVertexCount / 2) << "the stroke moved most of the grid";
    }
    EXPECT_EQ(sizes[1], sizes[0]);
}

struct DeleteCase {
    const char *name;
    bool polygons;         // the polygon grid, else the shipped Sphere of quads
    const char *commands;  // in turn: L left-half rectangle, S small rectangle, X Delete,
                           // Z undo, R redo, M Move Levels Data
};

class PolygonCountTest : public LevelsOnDiskTest, public testing::WithParamInterface<DeleteCase> {};

// Deletes on a base of quads or of polygons, undone and redone, with the levels then left in
// memory or moved to the hard drive: the next subdivision finds the polygons the base counts.
TEST_P(PolygonCountTest, ASubdivisionAfterDeletesFindsThePolygonsCounted)
{
    REQUIRE_WINDOW_GL();
    const DeleteCase &c = GetParam();
    Build();
    QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/Sphere.obj");
    if (c.polygons) {
        file = File(QStringLiteral("polygons.obj"));
        WriteGrid(file, 16, 0.0f, 2.0f, [](int i, int j) { return i == 0 && j == 0; });
    }
    ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
    FindFirstObject();
    Object &base = *Scene::GetCurrent()->m_pObjects;
    const unsigned faces = base.m_iFaceCount, polygons = base.m_iPolygonCount;
    Key(Qt::Key_V);
    for (const char *command = c.commands; *command; ++command) {
        switch (*command) {
        case 'L': Rect(-0.1f, -0.1f, 0.5f, 1.1f); break;
        case 'S': Rect(0.3f, 0.3f, 0.6f, 0.6f); break;
        case 'X': Press(Qt::Key_Delete); break;
        case 'Z': Press(Qt::Key_Z, Qt::ControlModifier); break;
        case 'R': Press(Qt::Key_Z, Qt::ShiftModifier); break;
        case 'M': MoveLevelsData(); break;
        }
    }
    ASSERT_EQ(Scene::GetCurrent()->m_pObjects, &base);
    ASSERT_LT(base.m_iFaceCount, faces) << "nothing was deleted";
    if (!c.polygons)
        EXPECT_EQ(base.m_iPolygonCount, base.m_iFaceCount);
    EXPECT_LT(base.m_iPolygonCount, polygons);
    Rect(-0.1f, -0.1f, 1.1f, 1.1f);
    Press(Qt::Key_D, Qt::ShiftModifier);
    EXPECT_EQ(base.LevelCount(), 2);
    const QString logged = Logged();
    EXPECT_FALSE(logged.contains(QLatin1String("polygons found"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QLatin1String("Assertion failed"))) << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Deletes, PolygonCountTest,
                         testing::Values(DeleteCase{"SphereHalf", false, "LX"},
                                         DeleteCase{"SphereTwoDeletes", false, "SXLX"},
                                         DeleteCase{"SphereUndoRedo", false, "LXZR"},
                                         DeleteCase{"PolygonsHalf", true, "LX"},
                                         DeleteCase{"PolygonsTwoDeletes", true, "SXLX"},
                                         DeleteCase{"PolygonsUndoRedo", true, "LXZRSX"},
                                         DeleteCase{"PolygonsThenLevelsToDisk", true, "LXM"}),
                         [](const testing::TestParamInfo<DeleteCase> &info) { return info.param.name; });

}  // namespace

}  // namespace apptest
