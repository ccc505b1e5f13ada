// Levels moved to the hard drive in the running window: saved and opened again, in the same
// run and in a fresh window; deleted from, subdivided and moved back; and deletes on a mesh
// of polygons followed by a subdivision.
#include "LevelCommandsTest.h"

#include "app/window/Tevrin.h"
#include "foundation/Diagnostics.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"
#include "support/RecordingShell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace apptest {

namespace {

using Shapes = std::vector<std::vector<General::Vector>>;

// Each level's positions, base first.
Shapes LevelPositions(const Object &object)
{
    Shapes shapes;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        shapes.push_back(Positions(*level));
    return shapes;
}

// How far apart two sets of shapes lie, level by level, or a huge distance when their sizes
// differ. A level that went to the hard drive and back may hold its vertices in another
// order, so each position is matched with the nearest one of the other level, both ways.
float Farthest(const Shapes &a, const Shapes &b)
{
    if (a.size() != b.size())
        return 1e30f;
    const auto oneWay = [](const std::vector<General::Vector> &from, const std::vector<General::Vector> &to) {
        float farthest = 0;
        for (const General::Vector &p : from) {
            float nearest = 1e30f;
            for (const General::Vector &q : to)
                nearest = std::min(nearest, (p - q).Length());
            farthest = std::max(farthest, nearest);
        }
        return farthest;
    };
    float farthest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return 1e30f;
        farthest = std::max({farthest, oneWay(a[i], b[i]), oneWay(b[i], a[i])});
    }
    return farthest;
}

// A flat grid of n x n cells facing the start-up camera, each a quad but the first, which is
// two triangles: the mesh is read as triangles, its quads as polygons of two.
void WritePolygonGrid(const QString &file, int n)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "v " << float(i) / float(n) * 2.0f - 1.0f << ' ' << float(j) / float(n) * 2.0f - 1.0f << " 0\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            if (i == 0 && j == 0)
                text << "f " << a << ' ' << a + 1 << ' ' << a + n + 2 << "\nf " << a << ' ' << a + n + 2 << ' '
                     << a + n + 1 << '\n';
            else
                text << "f " << a << ' ' << a + 1 << ' ' << a + n + 2 << ' ' << a + n + 1 << '\n';
        }
}

// The corners of every face of a level, face by face.
std::vector<General::Vector> CornerPositions(const SubdivLevel &level)
{
    std::vector<General::Vector> corners;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        for (unsigned c = 0; c < level.Corners(); ++c)
            corners.push_back(level.CornerPosition(f, c));
    return corners;
}

class LevelsOnDiskTest : public LevelCommandsTest {
public:
    // Mesh > Move Levels Data, answered with OK.
    void MoveLevelsData()
    {
        Recorder().answers = {0};
        Menu("Mesh", "Move Levels Data");
        Recorder().answers.clear();
    }

    // Ctrl+S under the scene's name `file`.
    void Save(const QString &file)
    {
        Scene::GetCurrent()->m_sFileName = file;
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFileInfo::exists(file));
    }

    // The scene file opened in place of the scene; its first object.
    Object *Open(const QString &file)
    {
        ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
        Interface::Redraw();
        return Scene::GetCurrent()->m_pObjects;
    }

    // Each level of the first object with its levels in memory (moved back when on disk).
    Shapes ShapesInMemory()
    {
        Object &object = *Scene::GetCurrent()->m_pObjects;
        if (object.m_bLevelsOnDisk)
            MoveLevelsData();
        EXPECT_FALSE(object.m_bLevelsOnDisk);
        return LevelPositions(object);
    }

    QPoint At(float x, float y) const
    {
        return QPoint(m_grid.left() + int(x * float(m_grid.width())), m_grid.top() + int(y * float(m_grid.height())));
    }
    // A rectangle selection over fractions of the grid's box.
    void Rect(float ax, float ay, float bx, float by)
    {
        Rectangle(At(ax, ay), At(bx, by));
        MoveTo(At((ax + bx) / 2, (ay + by) / 2));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Key(key, modifiers); }
    QString StatusLine() const { return m_window->GetStatusMessage(); }
    // What the program logged since its window was built.
    static QString Logged() { return LogSince(0); }
};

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

class CommandsOnDiskTest : public LevelsOnDiskTest, public testing::WithParamInterface<DiskSequence> {};

// Deletes, subdivisions, steps and undo with the levels on the hard drive: each reads the
// levels back whole or refuses, so every level file reads back, no check fails and the
// sculpt stays.
TEST_P(CommandsOnDiskTest, EveryLevelReadsBackAndTheSculptStays)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_1);
    Stroke(At(0.55f, 0.8f), At(0.85f, 0.75f));
    Key(Qt::Key_V);
    Rectangle(At(-0.1f, -0.1f), At(0.5f, 0.5f));
    MoveTo(At(0.1f, 0.1f));
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.m_iFaceCount, 192u);
    const Shapes sculpt{CornerPositions(grid)};
    MoveLevelsData();
    ASSERT_TRUE(grid.m_bLevelsOnDisk);

    Recorder().Clear();
    GetParam().run(*this);
    ASSERT_TRUE(grid.m_bLevelsOnDisk);
    const QString logged = Logged();
    for (const char *fault : {"Assertion failed", "Cannot read", "could not be read back", "failed in"})
        EXPECT_FALSE(logged.contains(QLatin1String(fault))) << fault << "\n" << logged.toStdString();
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_EQ(StaleReferences(), QString());

    MoveLevelsData();
    ASSERT_FALSE(grid.m_bLevelsOnDisk);
    // The base keeps its faces and its sculpt: the stroke before, and no corner moved since.
    EXPECT_LT(Farthest({CornerPositions(grid)}, sculpt), 1e-5f);
    EXPECT_FALSE(Logged().contains(QLatin1String("Assertion failed")));
}

// A delete with the levels on the drive is refused before anything changes; the
// subdivision after it takes the levels whole.
void DeleteThenSubdivide(LevelsOnDiskTest &t)
{
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    t.Rect(0.6f, 0.6f, 0.75f, 0.75f);
    ASSERT_GT(grid.m_iSelectedFaces, 0u);
    t.Press(Qt::Key_Delete);
    EXPECT_EQ(grid.m_iFaceCount, 192u);
    EXPECT_TRUE(t.StatusLine().contains(QLatin1String("on disk"))) << t.StatusLine().toStdString();
    t.Rect(-0.1f, -0.1f, 1.1f, 0.9f);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    EXPECT_GT(grid.m_pNext->m_iFaceCount, 0u);
}

void SubdivideDeleteUndoStep(LevelsOnDiskTest &t)
{
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    t.Rect(0.4f, -0.1f, 1.1f, 1.1f);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    t.Rect(1.1f, 0.55f, 0.75f, 0.8f);
    ASSERT_GT(grid.m_pNext->m_iSelectedFaces, 0u);
    t.Press(Qt::Key_Delete);
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    t.Press(Qt::Key_PageDown);
    t.Press(Qt::Key_PageUp);
    t.Press(Qt::Key_A, Qt::ControlModifier);
    t.Press(Qt::Key_D, Qt::ShiftModifier);
}

void DeleteUndoRedoSubdivide(LevelsOnDiskTest &t)
{
    t.Rect(0.6f, 0.6f, 0.75f, 0.75f);
    t.Press(Qt::Key_Delete);
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    t.Press(Qt::Key_Z, Qt::ShiftModifier);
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
        WritePolygonGrid(file, 16);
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
