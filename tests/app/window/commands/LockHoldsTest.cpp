// A lock holds against every command that changes faces or levels: run from the window's keys
// and menus on a locked grid beside an unlocked one, each changes the unlocked grid only and
// names only it; the locked grid writes the very bytes it wrote before. With both grids
// locked, each says in red that they are locked and changes neither. Imports into a locked
// grid are refused before a file is asked for. Its freeze is held as its faces are.
#include "LevelsOnDiskTest.h"

#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <functional>
#include <string>

namespace apptest {

class LockHoldsTest : public LevelsOnDiskTest {
public:
    using LevelsOnDiskTest::Key;
    using LevelsOnDiskTest::Menu;
    using LevelsOnDiskTest::MoveLevelsData;
    // The faces of the shown level of every grid in its upper quarter selected, as a rectangle
    // over both would select them.
    void SelectUpper()
    {
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject) {
            SubdivLevel &level = object->m_pActiveLevel ? *object->m_pActiveLevel : *object;
            level.WithFaces([&](auto &records) {
                for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
                    const General::Vector c = level.CornerPosition(f, 0);
                    LevelBits::SetSelected(records[f], level.IsFaceVisible(f) && c.y > 0.5f);
                }
            });
            level.RecountMarks();
        }
        Interface::Redraw();
    }
    void SelectAll() { Key(Qt::Key_A, Qt::ControlModifier); }
    void Deselect() { Key(Qt::Key_D, Qt::ControlModifier); }
    void Subdivide() { Key(Qt::Key_D, Qt::ShiftModifier); }


protected:
    // Shift+F on the first grid's faces selected, or on every face: it locks the grids they
    // lie on.
    void Lock(bool both)
    {
        Deselect();
        if (both) {
            SelectAll();
        } else {
            Object &first = *Scene::GetCurrent()->m_pObjects;
            SubdivLevel &level = first.m_pActiveLevel ? *first.m_pActiveLevel : first;
            level.WithFaces([&](auto &records) {
                for (unsigned f = 0; f < level.m_iFaceCount; ++f)
                    LevelBits::SetSelected(records[f], level.IsFaceVisible(f));
            });
            level.RecountMarks();
        }
        Key(Qt::Key_F, Qt::ShiftModifier);
    }
};

namespace {

// A command with what comes before it: `before` runs before the lock, `after` once the lock
// is set; `done` is what the command says with one grid locked (%1 the unlocked grid's
// name), `refused` what it says in red with both locked (%1 both names).
struct LockCase {
    const char *name;
    std::function<void(LockHoldsTest &)> before, after, command;
    const char *done, *refused;
};

const LockCase kCases[] = {
    {"RemoveSelected", {}, [](LockHoldsTest &t) { t.SelectUpper(); },
     [](LockHoldsTest &t) { t.Menu("Edit", "Remove Selected"); }, "Removed the selected faces of %1.",
     "Nothing removed: %1 are locked (Edit > Unlock All unlocks them)."},
    {"RemoveHidden", [](LockHoldsTest &t) { t.SelectUpper(); t.Key(Qt::Key_H); }, {},
     [](LockHoldsTest &t) { t.Menu("Edit", "Remove Hidden"); }, "Removed the hidden faces of %1.",
     "Nothing removed: %1 are locked (Edit > Unlock All unlocks them)."},
    {"DeleteSelected", {}, [](LockHoldsTest &t) { t.SelectUpper(); }, [](LockHoldsTest &t) { t.Key(Qt::Key_Delete); },
     "Deleted the selected faces of %1.", "Nothing deleted: %1 are locked (Edit > Unlock All unlocks them)."},
    {"UnremoveAll", [](LockHoldsTest &t) { t.SelectUpper(); t.Menu("Edit", "Remove Selected"); }, {},
     [](LockHoldsTest &t) { t.Menu("Edit", "Unremove All"); }, "Unremoved the removed faces of %1 on its active level.",
     "Nothing unremoved: %1 are locked (Edit > Unlock All unlocks them)."},
    {"Subdivide", {}, [](LockHoldsTest &t) { t.SelectAll(); }, [](LockHoldsTest &t) { t.Subdivide(); },
     "Subdivided %1 to level 1.", "Nothing subdivided: %1 are locked (Edit > Unlock All unlocks them)."},
    {"StepLevelDown", [](LockHoldsTest &t) { t.SelectAll(); t.Subdivide(); t.Deselect(); },
     [](LockHoldsTest &t) { t.SelectAll(); }, [](LockHoldsTest &t) { t.Key(Qt::Key_PageDown); },
     "Stepped %1 down; its active level is 0.", "Cannot step down: %1 are locked (Edit > Unlock All unlocks them)."},
    {"StepLevelUp",
     [](LockHoldsTest &t) { t.SelectAll(); t.Subdivide(); t.Deselect(); t.SelectAll(); t.Key(Qt::Key_PageDown); },
     [](LockHoldsTest &t) { t.SelectAll(); }, [](LockHoldsTest &t) { t.Key(Qt::Key_PageUp); },
     "Stepped %1 up; its active level is 1.", "Cannot step up: %1 are locked (Edit > Unlock All unlocks them)."},
    {"DeleteHighestLevel",
     [](LockHoldsTest &t) { t.SelectAll(); t.Subdivide(); t.Deselect(); t.SelectAll(); t.Key(Qt::Key_PageDown); },
     [](LockHoldsTest &t) { t.SelectAll(); }, [](LockHoldsTest &t) { t.Menu("Mesh", "Delete Highest Level"); },
     "Deleted level 1 of %1.", "No level deleted: %1 are locked (Edit > Unlock All unlocks them)."},
    {"MoveLevelsData", [](LockHoldsTest &t) { t.SelectAll(); t.Subdivide(); t.Deselect(); },
     [](LockHoldsTest &t) { t.SelectAll(); }, [](LockHoldsTest &t) { t.MoveLevelsData(); },
     "Moved the levels of %1 to the hard drive.", "No levels moved: %1 are locked (Edit > Unlock All unlocks them)."},
    // The freeze is a mask the lock holds.
    {"FreezeSelected", {}, [](LockHoldsTest &t) { t.SelectUpper(); },
     [](LockHoldsTest &t) { t.Menu("Edit", "Freeze Selected"); }, "Froze the selected faces of %1.",
     "Nothing frozen: %1 are locked (Edit > Unlock All unlocks them)."},
    {"InvertFreeze", {}, {}, [](LockHoldsTest &t) { t.Menu("Edit", "Invert Freeze"); }, "Inverted the freeze of %1.",
     "No freeze inverted: %1 are locked (Edit > Unlock All unlocks them)."},
    {"UnfreezeAll", [](LockHoldsTest &t) { t.SelectUpper(); t.Menu("Edit", "Freeze Selected"); t.Deselect(); }, {},
     [](LockHoldsTest &t) { t.Menu("Edit", "Unfreeze All"); }, "Unfroze every face of %1.",
     "Nothing unfrozen: %1 are locked (Edit > Unlock All unlocks them)."},
};

void PrintTo(const LockCase &c, std::ostream *out) { *out << c.name; }

}  // namespace

class LockHoldsCases : public LockHoldsTest, public testing::WithParamInterface<LockCase> {
protected:
    // The grids built, `before` run, the lock set, `after` run.
    void Prepare(bool both)
    {
        BuildGrids(2);
        const LockCase &c = GetParam();
        if (c.before)
            c.before(*this);
        Lock(both);
        if (c.after)
            c.after(*this);
    }
};

TEST_P(LockHoldsCases, TheLockedGridStaysAsItWasAndTheWordsNameTheOtherOnly)
{
    REQUIRE_WINDOW_GL();
    Prepare(false);
    const LockCase &c = GetParam();
    Object &locked = *Scene::GetCurrent()->m_pObjects;
    Object &free = *locked.m_pNextObject;
    ASSERT_TRUE(locked.m_bLocked);
    ASSERT_FALSE(free.m_bLocked);
    const QByteArray lockedBefore = Bytes(locked), freeBefore = Bytes(free);
    c.command(*this);
    const QString said = StatusLine();
    const int state = m_window->GetStatusState();
    EXPECT_EQ(Bytes(locked), lockedBefore);
    EXPECT_NE(Bytes(free), freeBefore) << "the command changed nothing: the case tests nothing";
    // A level command that changed a level empties the undo history, which its words add.
    const QString done = QString::fromLatin1(c.done).arg(free.GetObjectName());
    EXPECT_TRUE(said.startsWith(done)) << said.toStdString() << "\nnot\n" << done.toStdString();
    EXPECT_EQ(state, 0);
}

TEST_P(LockHoldsCases, WithEveryGridLockedTheCommandSaysSoInRed)
{
    REQUIRE_WINDOW_GL();
    const LockCase &c = GetParam();
    if (!c.refused)
        GTEST_SKIP() << "its words with nothing to act on are another command's";
    Prepare(true);
    Object &first = *Scene::GetCurrent()->m_pObjects;
    Object &second = *first.m_pNextObject;
    ASSERT_TRUE(first.m_bLocked && second.m_bLocked);
    const QByteArray firstBefore = Bytes(first), secondBefore = Bytes(second);
    c.command(*this);
    const QString said = StatusLine();
    const int state = m_window->GetStatusState();
    EXPECT_EQ(Bytes(first), firstBefore);
    EXPECT_EQ(Bytes(second), secondBefore);
    const QString names = first.GetObjectName() + QStringLiteral(", ") + second.GetObjectName();
    EXPECT_EQ(said.toStdString(), QString::fromLatin1(c.refused).arg(names).toStdString());
    EXPECT_EQ(state, 2);
}

// File > Import As Layer and Import UV into the locked active grid: each says in red that it
// is locked and asks for no file; the grid writes the bytes it wrote before.
TEST_F(LockHoldsTest, ImportsIntoALockedObjectAreRefused)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Lock(false);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_TRUE(grid.m_bLocked);
    Controller().SetActiveObject(&grid);
    testsupport::FileAnswers answers;
    answers.import = File(QStringLiteral("grid0.obj"));
    answers.accept = true;
    UseModals(answers);
    const QByteArray before = Bytes(grid);
    for (const auto &[entry, lead] : {std::pair("Import As Layer", "No layer imported"),
                                      std::pair("Import UV", "No texture coordinates imported")}) {
        SCOPED_TRACE(entry);
        Menu("File", entry);
        EXPECT_EQ(StatusLine(), QStringLiteral("%1: %2 is locked (Edit > Unlock All unlocks it).")
                                    .arg(QLatin1String(lead), grid.GetObjectName()));
        EXPECT_EQ(m_window->GetStatusState(), 2);
        EXPECT_TRUE(answers.ran.isEmpty()) << answers.ran.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(Bytes(grid), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LockHoldsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

}  // namespace apptest
