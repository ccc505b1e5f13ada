// With the levels on the hard drive: what is shown is worked on without reading the levels
// back, a command that needs them reads them once, a quick drag keeps its samples, and after
// every command the screen shows the scene as it stands, as with the levels in memory.
#include "LevelsOnDiskTest.h"

#include "foundation/Memory.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/status/ElidedLabel.h"
#include "scene/camera/Camera.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>

namespace apptest {

namespace {

class LevelsOnDiskGateTest : public LevelsOnDiskTest {
public:
    using LevelCommandsTest::Controller;
    using LevelCommandsTest::Key;
    using LevelCommandsTest::Menu;
    using LevelCommandsTest::MoveTo;
    using LevelCommandsTest::Stroke;
    // A grid of 256 quads, selected whole, subdivided twice (4,096 faces at level 2), the
    // selection dropped and a stroke over it; with `onDisk` its levels then go to the drive.
    Object &ThreeLevels(bool onDisk)
    {
        m_window.reset();
        BuildGrids(1);
        Key(Qt::Key_V);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_1);
        Stroke(At(0.2f, 0.3f), At(0.8f, 0.35f));
        Key(Qt::Key_V);
        Object &grid = *Scene::GetCurrent()->m_pObjects;
        EXPECT_EQ(grid.LevelCount(), 3);
        if (onDisk) {
            MoveLevelsData();
            EXPECT_TRUE(grid.m_bLevelsOnDisk);
            EXPECT_TRUE(grid.LevelsParked()) << "nothing went to the drive";
        }
        return grid;
    }

    // Whether every level below the shown one keeps on the drive the faces finer levels
    // cover (each level of the stroked grid is subdivided whole, so each has some); the
    // levels above the shown one stay in memory after a step down.
    static bool BelowShownParked(const Object &object)
    {
        const SubdivLevel *shown = object.m_pActiveLevel ? object.m_pActiveLevel : &object;
        for (const SubdivLevel *level = &object; level != shown; level = level->m_pNext)
            if (level->m_cParked.IsEmpty())
                return false;
        return true;
    }

    // How many times levels were read back from the drive while `run` ran.
    static int ReadBacks(const std::function<void()> &run)
    {
        const qint64 mark = LogLength();
        run();
        return int(LogSince(mark).count(QLatin1String("read back from the hard drive")));
    }

    // The objects whose levels were read back while `run` ran, once per read-back, in order.
    static QStringList ReadBackObjects(const std::function<void()> &run)
    {
        const qint64 mark = LogLength();
        run();
        static const QRegularExpression line(QStringLiteral("Levels of (\\S+) read back from the hard drive"));
        QStringList objects;
        for (auto it = line.globalMatch(LogSince(mark)); it.hasNext();)
            objects << it.next().captured(1);
        return objects;
    }

    // Two grids side by side, each subdivided twice whole and stroked, their levels on the drive.
    void TwoGridsOnDisk()
    {
        m_window.reset();
        BuildGrids(2);
        Key(Qt::Key_V);
        for (int step = 0; step < 2; ++step) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
        }
        // Inverted twice, no face keeps a selection, the covered ones neither.
        Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        Key(Qt::Key_1);
        Stroke(At(0.2f, 0.3f), At(0.8f, 0.35f));
        Key(Qt::Key_V);
        // Mesh > Move Levels Data asks once for each object.
        Key(Qt::Key_A, Qt::ControlModifier);
        Recorder().answers = {0, 0};
        Menu("Mesh", "Move Levels Data");
        Recorder().answers.clear();
        Key(Qt::Key_D, Qt::ControlModifier);
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject) {
            ASSERT_EQ(object->LevelCount(), 3);
            ASSERT_TRUE(object->m_bLevelsOnDisk && BelowShownParked(*object)) << "nothing went to the drive";
        }
    }

    // A left-button drag whose press, moves and release all wait in the event queue, as
    // when a person drags while the program is still busy with the press.
    void QueuedDrag(QPoint from, QPoint to, int moves)
    {
        SceneView &view = View();
        QMouseEvent hover(QEvent::MouseMove, from, view.mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &hover);
        const auto post = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QApplication::postEvent(
                &view, new QMouseEvent(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier));
        };
        post(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= moves; ++step)
            post(QEvent::MouseMove, from + (to - from) * step / moves, Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A key pressed and let go at once, both waiting in the event queue as a quick press
    // does while the program works on the press.
    void QueuedKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, key, modifiers));
        QApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyRelease, key, modifiers));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // What the screen says of the scene: the faces the view drew, the status bar's count of
    // faces and what the command said there, and every row of the object list with its
    // polygons (its other columns tell what the levels hold in memory, which is less with
    // the levels on the drive).
    QStringList Screen()
    {
        // What the window paints of itself: no paint forced here.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        QStringList screen;
        screen << QStringLiteral("drawn %1").arg(View().m_iVisiblePolys) << m_window->GetInfoLabel()->text()
               << QStringLiteral("said \"%1\" (%2)").arg(StatusLine()).arg(m_window->GetStatusState());
        if (GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First()) {
            QTreeWidget *tree = list->GetTree();
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                screen << (*it)->text(0) + QLatin1Char(' ') + (*it)->text(1);
        }
        return screen;
    }
};

// Each command, its levels in memory and on the drive: what it reads back from the drive.
struct Reading {
    const char *name;
    int readBacks;  // with the levels on the drive, per object
    std::function<void(LevelsOnDiskGateTest &)> run;
};

TEST_F(LevelsOnDiskGateTest, WhatIsShownIsWorkedOnWithoutReadingTheLevelsBack)
{
    REQUIRE_WINDOW_GL();
    const Reading readings[] = {
        {"Ctrl+A select all", 0, [](LevelsOnDiskGateTest &t) { t.Key(Qt::Key_A, Qt::ControlModifier); }},
        {"a rectangle selection", 0, [](LevelsOnDiskGateTest &t) { t.Rect(-0.1f, -0.1f, 0.5f, 0.5f); }},
        {"U show all", 0, [](LevelsOnDiskGateTest &t) { t.Key(Qt::Key_U); }},
        {"a stroke", 0,
         [](LevelsOnDiskGateTest &t) {
             t.Key(Qt::Key_1);
             t.Stroke(t.At(0.2f, 0.6f), t.At(0.8f, 0.65f));
             t.Key(Qt::Key_V);
         }},
        {"a quick drag", 0,
         [](LevelsOnDiskGateTest &t) {
             t.Key(Qt::Key_1);
             t.QueuedDrag(t.At(0.2f, 0.5f), t.At(0.8f, 0.5f), 8);
             t.Key(Qt::Key_V);
         }},
        // The level commands read back the object they change, once from press to release.
        {"PgDn a level down", 1, [](LevelsOnDiskGateTest &t) { t.Key(Qt::Key_PageDown); }},
        {"PgUp a level up", 1, [](LevelsOnDiskGateTest &t) { t.Key(Qt::Key_PageUp); }},
        // The steps emptied the history: an undo has no records to number the levels whole.
        {"Ctrl+Z undo", 0, [](LevelsOnDiskGateTest &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }},
    };
    ThreeLevels(true);
    for (const Reading &reading : readings) {
        SCOPED_TRACE(reading.name);
        EXPECT_EQ(ReadBacks([&] { reading.run(*this); }), reading.readBacks);
        EXPECT_TRUE(BelowShownParked(*Scene::GetCurrent()->m_pObjects)) << "the levels stayed in memory";
    }
}

// With two objects' levels on the drive, each key and the objects whose levels it read back.
// The view, the window, the tools, the mirror, locks and strokes, and the selection commands
// while no face on the drive keeps a selection read back nothing, and so does a stroke's undo;
// a delete reads back every object and keeps its own levels in memory, where its undo and
// redo find them.
TEST_F(LevelsOnDiskGateTest, EachKeyReadsBackOnlyTheObjectsItReaches)
{
    REQUIRE_WINDOW_GL();
    TwoGridsOnDisk();
    Object &first = *Scene::GetCurrent()->m_pObjects;
    Object &second = *first.m_pNextObject;
    const QString one = first.GetObjectName(), two = second.GetObjectName();
    using T = LevelsOnDiskGateTest;
    const struct {
        const char *name;
        std::function<void(T &)> run;
        QStringList readBack;
        bool firstInMemory = false;  // a delete keeps its object's levels in memory for its undo
    } keys[] = {
        {"Ctrl+D, nothing selected", [](T &t) { t.Key(Qt::Key_D, Qt::ControlModifier); }, {}},
        {"T twice",
         [](T &t) {
             t.Key(Qt::Key_T);
             t.Key(Qt::Key_T);
         },
         {}},
        {"Ctrl+T twice",
         [](T &t) {
             t.Key(Qt::Key_T, Qt::ControlModifier);
             t.Key(Qt::Key_T, Qt::ControlModifier);
         },
         {}},
        {"Shift+X, Shift+O",
         [](T &t) {
             t.Key(Qt::Key_X, Qt::ShiftModifier);
             t.Key(Qt::Key_O, Qt::ShiftModifier);
         },
         {}},
        {"Ctrl+H", [](T &t) { t.Key(Qt::Key_H, Qt::ControlModifier); }, {}},
        {"Shift+F over the first grid, Ctrl+Shift+F",
         [](T &t) {
             t.MoveTo(t.At(0.4f, 0.6f));
             t.Key(Qt::Key_F, Qt::ShiftModifier);
             t.Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
         },
         {}},
        {"Edit > Invert Locked twice",
         [](T &t) {
             t.Menu("Edit", "Invert Locked");
             t.Menu("Edit", "Invert Locked");
         },
         {}},
        {"Utilities > Texture Baking Window", [](T &t) { t.Menu("Utilities", "Texture Baking Window"); }, {}},
        {"the displacement window", [](T &t) { t.Controller().RunCommand("Mesh displace"); }, {}},
        {"a stroke",
         [](T &t) {
             t.Key(Qt::Key_1);
             t.Stroke(t.At(0.2f, 0.6f), t.At(0.8f, 0.65f));
             t.Key(Qt::Key_V);
         },
         {}},
        {"Ctrl+Z of the stroke", [](T &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }, {}},
        {"Shift+Z of the stroke", [](T &t) { t.Key(Qt::Key_Z, Qt::ShiftModifier); }, {}},
        {"Ctrl+Shift+I", [](T &t) { t.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); }, {}},
        {"Ctrl+Z of the inversion", [](T &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }, {}},
        // The delete reads back every object; the first grid keeps its levels in memory after
        // it, where its undo finds the faces it took, and nothing after reads back.
        {"Delete on the first grid",
         [](T &t) {
             t.Rect(-0.1f, -0.1f, 0.5f, 0.5f);
             t.Key(Qt::Key_Delete);
         },
         {one, two},
         true},
        {"Ctrl+Z of the delete", [](T &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }, {}, true},
        {"Shift+Z of the delete", [](T &t) { t.Key(Qt::Key_Z, Qt::ShiftModifier); }, {}, true},
        {"Ctrl+Z of the delete again", [](T &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }, {}, true},
        {"a rectangle on the first grid, PgDn",
         [](T &t) {
             t.Key(Qt::Key_D, Qt::ControlModifier);
             t.Rect(0.55f, 0.55f, 1.1f, 1.1f);
             t.Key(Qt::Key_PageDown);
         },
         {},
         true},
        {"Ctrl+Z after the step (nothing left to undo)", [](T &t) { t.Key(Qt::Key_Z, Qt::ControlModifier); }, {},
         true},
        {"a rectangle on the first grid, PgUp",
         [](T &t) {
             t.Key(Qt::Key_D, Qt::ControlModifier);
             t.Rect(0.55f, 0.55f, 1.1f, 1.1f);
             t.Key(Qt::Key_PageUp);
         },
         {},
         true},
        // Last: they move the camera away from where the rows above point.
        {"F over the first grid",
         [](T &t) {
             t.MoveTo(t.At(0.4f, 0.6f));
             t.Key(Qt::Key_F);
         },
         {},
         true},
        {"A", [](T &t) { t.Key(Qt::Key_A); }, {}, true},
    };
    for (const auto &key : keys) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(ReadBackObjects([&] { key.run(*this); }).join(QLatin1Char(' ')).toStdString(),
                  key.readBack.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(first.m_bLevelsOnDisk, !key.firstInMemory);
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            if (object != &first || !key.firstInMemory)
                EXPECT_TRUE(BelowShownParked(*object)) << object->GetObjectName().toStdString() << " stayed in memory";
    }
    EXPECT_EQ(StaleReferences(), QString());
}

// Dropping, inverting or locking away the selection reaches the covered faces, whose own
// selection the drive keeps: the object whose faces there keep one is read back for it, and
// each level's selection is then what it is with the levels in memory.
TEST_F(LevelsOnDiskGateTest, TheSelectionCommandsReachTheCoveredFacesOnTheDrive)
{
    REQUIRE_WINDOW_GL();
    using T = LevelsOnDiskGateTest;
    const struct {
        const char *name;
        std::function<void(T &)> run;
        int readBacks;  // with the levels on the drive
    } commands[] = {
        // The covered faces keep their mark but count as no selection: as in memory, the
        // drop passes over their levels.
        {"Ctrl+D", [](T &t) { t.Key(Qt::Key_D, Qt::ControlModifier); }, 0},
        {"Ctrl+Shift+I", [](T &t) { t.Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); }, 1},
        {"Shift+F, Ctrl+Shift+F",
         [](T &t) {
             t.MoveTo(t.At(0.4f, 0.6f));
             t.Key(Qt::Key_F, Qt::ShiftModifier);
             t.Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
         },
         0},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        std::vector<std::vector<unsigned>> selected[2];
        for (const bool onDisk : {false, true}) {
            // Subdivided twice with every face selected: the covered faces keep their selection.
            m_window.reset();
            BuildGrids(1);
            Key(Qt::Key_V);
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
            Object &grid = *Scene::GetCurrent()->m_pObjects;
            if (onDisk) {
                MoveLevelsData();
                bool kept = false;
                for (const SubdivLevel *level = &grid; level; level = level->m_pNext)
                    kept = kept || level->m_cParked.AnySelected();
                ASSERT_TRUE(kept) << "no covered face on the drive keeps a selection";
            }
            const int readBacks = ReadBacks([&] { command.run(*this); });
            if (onDisk) {
                EXPECT_EQ(readBacks, command.readBacks);
                EXPECT_TRUE(BelowShownParked(grid));
                MoveLevelsData();
                ASSERT_FALSE(grid.m_bLevelsOnDisk);
            }
            for (const SubdivLevel *level = &grid; level; level = level->m_pNext) {
                unsigned faces = 0;
                for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                    faces += level->IsFaceSelected(f);
                selected[onDisk].push_back({level->m_iFaceCount, faces, level->m_iSelectedFaces});
            }
        }
        EXPECT_EQ(selected[1], selected[0]) << "per level: faces, selected faces, the selection count";
    }
}

// F and A frame the same with the levels on the drive as in memory, reading nothing back:
// an object's box takes in its base's faces on the drive.
TEST_F(LevelsOnDiskGateTest, TheFocusKeysFrameTheSameOnTheDrive)
{
    REQUIRE_WINDOW_GL();
    std::vector<General::Vector> framed[2];
    for (const bool onDisk : {false, true}) {
        ThreeLevels(onDisk);
        const Camera &camera = *Scene::GetCurrent()->m_pActiveCamera;
        EXPECT_EQ(ReadBacks([&] { Key(Qt::Key_A); }), 0);
        framed[onDisk].push_back(camera.GetPosition());
        framed[onDisk].push_back(camera.m_vTarget);
        MoveTo(At(0.4f, 0.6f));
        EXPECT_EQ(ReadBacks([&] { Key(Qt::Key_F); }), 0);
        framed[onDisk].push_back(camera.GetPosition());
        framed[onDisk].push_back(camera.m_vTarget);
    }
    ASSERT_EQ(framed[1].size(), framed[0].size());
    for (size_t i = 0; i < framed[0].size(); ++i)
        EXPECT_LT((framed[1][i] - framed[0][i]).Length(), 1e-4f) << "camera point " << i;
}

// Moving the levels to the drive gives back the room their parked faces and vertices held,
// not only their count, and a read-back and re-park (a step down and up) leave the program's
// counted memory where the move left it.
TEST_F(LevelsOnDiskGateTest, ParkedLevelsGiveBackTheirRoom)
{
    REQUIRE_WINDOW_GL();
    Object &grid = ThreeLevels(false);
    // What the faces and vertices of the levels below the shown one hold in memory.
    uint64_t below = 0;
    for (const SubdivLevel *level = &grid; level != grid.m_pActiveLevel; level = level->m_pNext)
        below += uint64_t(level->m_pQuads.GetBlockSize() + level->m_pVertices.GetBlockSize() +
                          level->m_aCCPositions.GetBlockSize());
    ASSERT_GT(below, 0u);
    const uint64_t inMemory = General::GetCountedMemory();
    MoveLevelsData();
    ASSERT_TRUE(grid.LevelsParked());
    const uint64_t moved = General::GetCountedMemory();
    EXPECT_GE(inMemory - std::min(inMemory, moved), below * 9 / 10)
        << "the move gave back " << inMemory - std::min(inMemory, moved) << " of " << below << " bytes";
    for (const SubdivLevel *level = &grid; level != grid.m_pActiveLevel; level = level->m_pNext) {
        EXPECT_EQ(level->m_pVertices.GetCapacity(), level->m_iVertexCount) << "level " << level->GetLevelIndex();
        EXPECT_EQ(level->m_pQuads.GetCapacity(), level->m_iFaceCount) << "level " << level->GetLevelIndex();
    }
    for (int round = 0; round < 2; ++round) {
        Key(Qt::Key_PageDown);
        Key(Qt::Key_PageUp);
        ASSERT_EQ(grid.m_pActiveLevel, grid.GetLevel(2));
        EXPECT_LE(General::GetCountedMemory(), moved + moved / 50)
            << "after round " << round + 1 << ": " << General::GetCountedMemory() << " bytes against " << moved;
    }
}

// A drag whose moves wait while the press is handled keeps every sample: the stroke changes
// the same vertices with the levels on the drive as in memory.
TEST_F(LevelsOnDiskGateTest, AQuickDragKeepsItsSamples)
{
    REQUIRE_WINDOW_GL();
    std::vector<int> moved;
    for (const bool onDisk : {false, true}) {
        Object &grid = ThreeLevels(onDisk);
        SubdivLevel &shown = *grid.GetLevel(2);
        const std::vector<General::Vector> before = Positions(shown);
        Key(Qt::Key_1);
        QueuedDrag(At(0.1f, 0.5f), At(0.9f, 0.55f), 12);
        Key(Qt::Key_V);
        const std::vector<General::Vector> after = Positions(shown);
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (size_t v = 0; v < before.size(); ++v)
            changed += (after[v] - before[v]).Length() > 1e-6f;
        moved.push_back(changed);
    }
    EXPECT_GT(moved[0], 0) << "the drag changed nothing in memory";
    EXPECT_EQ(moved[1], moved[0]) << "vertices the drag moved on the drive and in memory";
}

// After each step, Show All and an undo, pressed as quickly as a person does, the view, the
// status bar (a refusal among what it says) and the object list show the same scene with the
// levels on the drive as in memory, and the levels are back on the drive.
TEST_F(LevelsOnDiskGateTest, TheScreenShowsTheSceneAfterEachCommand)
{
    REQUIRE_WINDOW_GL();
    struct Step {
        const char *name;
        std::function<void(LevelsOnDiskGateTest &)> run;
    };
    const Step steps[] = {
        {"PgDn", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_PageDown); }},
        {"PgDn", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_PageDown); }},
        {"PgUp", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_PageUp); }},
        {"a quarter hidden",
         [](LevelsOnDiskGateTest &t) {
             t.Rect(-0.1f, -0.1f, 0.5f, 0.5f);
             t.QueuedKey(Qt::Key_H);
         }},
        {"PgDn refused, a quarter hidden", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_PageDown); }},
        {"U show all", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_U); }},
        {"Ctrl+Z undo", [](LevelsOnDiskGateTest &t) { t.QueuedKey(Qt::Key_Z, Qt::ControlModifier); }},
    };
    std::vector<std::vector<QStringList>> screens;
    for (const bool onDisk : {false, true}) {
        ThreeLevels(onDisk);
        // Moving the levels to the drive empties the history: both runs start from an empty
        // one, so the status line says alike what the steps empty.
        Interface::ClearHistory();
        Menu("Windows", "Object List");
        screens.emplace_back();
        for (const Step &step : steps) {
            step.run(*this);
            screens.back().push_back(Screen());
            if (onDisk)
                EXPECT_TRUE(BelowShownParked(*Scene::GetCurrent()->m_pObjects))
                    << "the levels stayed in memory after " << step.name;
        }
    }
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(screens[1][i].join(" | ").toStdString(), screens[0][i].join(" | ").toStdString())
            << "after " << steps[i].name << " (step " << i + 1 << ")";
}

}  // namespace

}  // namespace apptest
