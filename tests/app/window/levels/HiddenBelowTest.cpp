// Commands over levels made over part of a grid, where the faces shown come from several
// levels: Remove Hidden takes the faces a person sees hidden on any of them, and its words
// say where; Delete Highest Level with the highest level shown names the step that lets it.
#include "LevelsOnDiskTest.h"

#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <ostream>
#include <string>
#include <vector>

namespace apptest {

namespace {

const QString kHistoryEmptied =
    QStringLiteral(" The undo history was emptied: earlier changes can no longer be undone or redone.");

// The faces each level shows, base first.
std::vector<unsigned> ShownPerLevel(const Object &object)
{
    std::vector<unsigned> shown;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext) {
        unsigned count = 0;
        for (unsigned f = 0; f < level->m_iFaceCount; ++f)
            count += level->IsFaceVisible(f);
        shown.push_back(count);
    }
    return shown;
}

std::vector<unsigned> HeldPerLevel(const Object &object)
{
    std::vector<unsigned> held;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        held.push_back(level->m_iFaceCount);
    return held;
}

class HiddenBelowTest : public LevelsOnDiskTest {
protected:
    // An 8 x 8 grid with a level 1 over its upper left quarter and a level 2 over the upper
    // left quarter of that; level 2 shown, beside it level 1's faces and level 0's.
    Object &GridWithTwoPartLevels()
    {
        Build();
        const QString grid = File(QStringLiteral("grid.obj"));
        WriteGrid(grid, 8, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(false, grid, 0); });
        FindFirstObject();
        Object &object = *Scene::GetCurrent()->m_pObjects;
        Press(Qt::Key_V);
        for (const float side : {0.5f, 0.25f}) {
            Rect(-0.02f, -0.02f, side, side);
            Press(Qt::Key_D, Qt::ShiftModifier);
            Press(Qt::Key_D, Qt::ControlModifier);
        }
        EXPECT_EQ(object.LevelCount(), 3);
        EXPECT_FALSE(object.GetLevel(1)->m_bFull);
        EXPECT_FALSE(object.GetLevel(2)->m_bFull);
        EXPECT_EQ(object.m_pActiveLevel, object.GetLevel(2));
        return object;
    }
};

struct HiddenCase {
    const char *name;
    bool onShown;   // faces of level 2, the level shown, hidden
    bool besideIt;  // faces of level 1 shown beside it hidden
};

void PrintTo(const HiddenCase &c, std::ostream *out) { *out << c.name; }

class RemoveHiddenCases : public HiddenBelowTest, public testing::WithParamInterface<HiddenCase> {};

// H over faces of the level shown, over faces of level 1 shown beside it, or both; Edit >
// Remove Hidden takes from each level exactly the faces H hid there, leaves every face shown,
// and its words say whether it reached below the level shown; with nothing hidden it says so
// on yellow and removes nothing.
TEST_P(RemoveHiddenCases, EveryFaceSeenHiddenGoesAndTheWordsSayWhere)
{
    REQUIRE_WINDOW_GL();
    const HiddenCase &c = GetParam();
    Object &object = GridWithTwoPartLevels();
    const std::vector<unsigned> shownBefore = ShownPerLevel(object);
    if (c.onShown) {
        Rect(0.04f, 0.04f, 0.2f, 0.2f);
        Press(Qt::Key_H);
    }
    if (c.besideIt) {
        Rect(0.3f, 0.04f, 0.45f, 0.2f);
        Press(Qt::Key_H);
    }
    const std::vector<unsigned> shown = ShownPerLevel(object);
    const std::vector<unsigned> held = HeldPerLevel(object);
    std::vector<unsigned> hidden(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        hidden[i] = shownBefore[i] - shown[i];
    ASSERT_EQ(hidden[2] > 0, c.onShown) << "level 2 hid " << hidden[2];
    ASSERT_EQ(hidden[1] > 0, c.besideIt) << "level 1 hid " << hidden[1];
    ASSERT_EQ(hidden[0], 0u);

    Press(Qt::Key_D, Qt::ControlModifier);
    Menu("Edit", "Remove Hidden");
    const QString name = object.GetObjectName();
    if (!c.onShown && !c.besideIt) {
        EXPECT_EQ(StatusLine(), QStringLiteral("Nothing removed: no face is hidden."));
        EXPECT_EQ(m_window->GetStatusState(), 1);
    } else {
        EXPECT_EQ(StatusLine(), (c.besideIt ? QStringLiteral("Removed the hidden faces of %1, on the levels below the "
                                                             "one shown too.")
                                            : QStringLiteral("Removed the hidden faces of %1."))
                                        .arg(name) +
                                    kHistoryEmptied);
        EXPECT_EQ(m_window->GetStatusState(), 0);
    }
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(object.GetLevel(int(i))->m_iFaceCount, held[i] - hidden[i]) << "faces held on level " << i;
        EXPECT_EQ(ShownPerLevel(object)[i], shown[i]) << "faces shown on level " << i;
    }
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);

    // Unremove All brings every one back, level by level as its words say.
    for (int i = 0; i < 2 && HeldPerLevel(object) != held; ++i)
        Menu("Edit", "Unremove All");
    EXPECT_EQ(HeldPerLevel(object), held);
}

INSTANTIATE_TEST_SUITE_P(Levels, RemoveHiddenCases,
                         testing::Values(HiddenCase{"NothingHidden", false, false},
                                         HiddenCase{"OnTheLevelShown", true, false},
                                         HiddenCase{"OnALowerLevelBesideAPartLevel", false, true},
                                         HiddenCase{"OnBoth", true, true}),
                         [](const testing::TestParamInfo<HiddenCase> &info) { return std::string(info.param.name); });

// Delete Highest Level with level 2 shown, made over part of a level made over part: refused in
// red with the way down named, which followed lets it delete level 2; then level 1, made whole
// on the way, shown and highest: the same with its own way.
// A whole level 1 with faces hidden holds every face: Page Down names Show All alone, and
// steps down once they show.
TEST_F(HiddenBelowTest, PageDownOverAWholeLevelWithHiddenFacesNamesShowAll)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString file = File(QStringLiteral("grid.obj"));
    WriteGrid(file, 8, 0.0f);
    ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
    FindFirstObject();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    Press(Qt::Key_V);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(object.LevelCount(), 2);
    Rect(0.3f, 0.3f, 0.45f, 0.45f);
    Press(Qt::Key_H);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_GT(object.GetLevel(1)->m_iHiddenFaces, 0u);

    Press(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine(), QStringLiteral("You need to level down fully to mixed levels! Faces of level 1 of %1 are "
                                           "hidden: Display > Show All (U) shows them.")
                                .arg(object.GetObjectName()));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    Press(Qt::Key_U);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    EXPECT_EQ(object.m_pActiveLevel ? object.m_pActiveLevel->GetLevelIndex() : 0, 0);
}

TEST_F(HiddenBelowTest, DeleteHighestLevelNamesTheWayDownItWaitsFor)
{
    REQUIRE_WINDOW_GL();
    Object &object = GridWithTwoPartLevels();
    const QString name = object.GetObjectName();
    const QString refusal = QStringLiteral("You cannot remove the active level! Level %1 of %2, the highest, is the "
                                           "level shown: step down first: %3; then delete it.");
    for (int top = 2; top > 0; --top) {
        SCOPED_TRACE("level " + std::to_string(top) + " shown");
        ASSERT_EQ(object.LevelCount(), top + 1);
        // Level 2 holds part of its faces; level 1 holds them all once the way down of level 2 made it whole.
        const bool part = top == 2;
        Menu("Mesh", "Delete Highest Level");
        EXPECT_EQ(StatusLine(),
                  refusal.arg(top).arg(name).arg(
                      part ? QStringLiteral("Display > Show All (U), then Edit > Select All (Ctrl+A) and Mesh > "
                                            "Subdivide Selection (Shift+D) while faces of a lower level show, then "
                                            "Edit > Deselect All (Ctrl+D) and Page Down")
                           : QStringLiteral("Edit > Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down)")))
            << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 2);
        EXPECT_EQ(object.LevelCount(), top + 1);
        if (part) {
            Press(Qt::Key_U);
            for (int i = 0; i < top && object.GetLevel(top)->m_iFaceCount < 16u * 64u; ++i) {
                Press(Qt::Key_A, Qt::ControlModifier);
                Press(Qt::Key_D, Qt::ShiftModifier);
            }
        }
        Press(Qt::Key_D, Qt::ControlModifier);
        Press(Qt::Key_PageDown);
        ASSERT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
        Menu("Mesh", "Delete Highest Level");
        EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Deleted level %1 of %2.").arg(top).arg(name)))
            << StatusLine().toStdString();
        EXPECT_EQ(object.LevelCount(), top);
    }
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

}  // namespace

}  // namespace apptest
