// The ways Page Down and Delete Highest Level name, followed as written: beside another mesh
// they reach the faces of the mesh they name alone, and Delete Highest Level's way deletes the
// level without making one. Remove Selected over faces of two levels says which stay, and the
// Object List's Hidden column counts the faces Show All would show, on the drive too. Unremove
// All's way beside another mesh with removed faces leaves that mesh as it was.
#include "LevelsOnDiskTest.h"

#include "gui/outliner/OutlinerItem.h"
#include "gui/status/ElidedLabel.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/InteractionServices.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {

namespace {

int Active(const Object &mesh) { return mesh.m_pActiveLevel ? mesh.m_pActiveLevel->GetLevelIndex() : 0; }

unsigned ShownOn(const SubdivLevel &level)
{
    unsigned shown = 0;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        shown += level.IsFaceVisible(f);
    return shown;
}

unsigned SelectedOn(const SubdivLevel &level)
{
    unsigned selected = 0;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        selected += level.IsFaceVisible(f) && level.IsFaceSelected(f);
    return selected;
}

// Whether a level below the highest shows a face.
bool LowerShown(const Object &mesh)
{
    for (int i = 0; i + 1 < mesh.LevelCount(); ++i)
        if (ShownOn(*mesh.GetLevel(i)))
            return true;
    return false;
}

// What a person can tell of a mesh: its levels, their faces held and shown, and where they lie.
struct MeshState {
    int levels = 0;
    std::vector<unsigned> held;
    ShownLevels shown;
    Shapes positions;
};

MeshState StateOf(const Object &mesh)
{
    MeshState state;
    state.levels = mesh.LevelCount();
    for (const SubdivLevel *level = &mesh; level; level = level->m_pNext)
        state.held.push_back(level->m_iFaceCount);
    state.shown = ShownOf(mesh);
    state.positions = LevelPositions(mesh);
    return state;
}

void ExpectSameMesh(const MeshState &now, const MeshState &before)
{
    EXPECT_EQ(now.levels, before.levels);
    EXPECT_EQ(now.held, before.held) << "faces held per level";
    ExpectSame(now.shown, before.shown);
    EXPECT_EQ(Farthest(now.positions, before.positions), 0.0f) << "the mesh moved";
}

}  // namespace

class WayDownTest : public LevelsOnDiskTest {
protected:
    QTreeWidget *ObjectList()
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
        return list ? list->GetTree() : nullptr;
    }

    QTreeWidgetItem *RowOf(const SubdivLevel &level, bool objectRow)
    {
        QTreeWidget *tree = ObjectList();
        if (!tree)
            return nullptr;
        const char *type = objectRow ? "Geometry" : "GeometryLevel";
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            auto *row = static_cast<GUI::OutlinerItem *>(*it);
            if (row->GetType() == QLatin1String(type) &&
                (objectRow ? row->GetObject() == &level : row->GetNode() == &level))
                return row;
        }
        return nullptr;
    }

    // A click on the object's row in the Object List, as a person picks it.
    void PickRow(const Object &object)
    {
        QTreeWidgetItem *row = RowOf(object, true);
        ASSERT_NE(row, nullptr);
        QTreeWidget *tree = row->treeWidget();
        tree->scrollToItem(row);
        const QPoint at = tree->visualItemRect(row).center();
        QTest::mouseMove(tree->viewport(), at);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // The Hidden column of a row of the Object List.
    QString HiddenColumn(const SubdivLevel &level, bool objectRow)
    {
        QTreeWidgetItem *row = RowOf(level, objectRow);
        if (!row)
            return QStringLiteral("no row");
        QTreeWidget *tree = row->treeWidget();
        for (int column = 0; column < tree->columnCount(); ++column)
            if (tree->headerItem()->text(column) == QLatin1String("Hidden"))
                return row->text(column);
        return QStringLiteral("no column");
    }

    // Two grids, every face of the second hidden, nothing selected: the first.
    Object &TwoGridsTheSecondHidden()
    {
        BuildGrids(2);
        Object &mesh = *Scene::GetCurrent()->m_pObjects;
        Press(Qt::Key_V);
        // Nothing of a way named on the first may show them.
        PickRow(*mesh.m_pNextObject);
        Press(Qt::Key_H);
        Press(Qt::Key_D, Qt::ControlModifier);
        return mesh;
    }

    Object &OpenGrid(int n)
    {
        Build();
        const QString grid = File(QStringLiteral("grid.obj"));
        WriteGrid(grid, n, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(false, grid, 0); });
        FindFirstObject();
        Press(Qt::Key_V);
        return *Scene::GetCurrent()->m_pObjects;
    }
};

// Two grids, a level made over part of the first, some of its base faces beside the level
// hidden: Delete Highest Level and Page Down name the same way, which picks the mesh's row in
// the Object List rather than Select All and Show All. Followed as named, with Delete Highest
// Level after it, the first grid reaches level 0 and then loses level 1, and the second, which
// had faces hidden too, is as it was.
TEST_F(WayDownTest, TheWayNamedBesideAnotherMeshReachesTheMeshItNamesAlone)
{
    REQUIRE_WINDOW_GL();
    Object &mesh = TwoGridsTheSecondHidden();
    Object &other = *mesh.m_pNextObject;
    const QString name = mesh.GetObjectName();
    ASSERT_EQ(ShownOn(other), 0u) << StatusLine().toStdString();
    Rect(-0.02f, -0.02f, 0.5f, 0.5f);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    Rect(0.7f, 0.7f, 0.9f, 0.9f);
    Press(Qt::Key_H);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(mesh.LevelCount(), 2);
    ASSERT_LT(ShownOn(mesh), mesh.m_iFaceCount - mesh.GetLevel(1)->m_iFaceCount / 4) << "no base face hidden";
    const MeshState before = StateOf(other);

    const QString way = QStringLiteral("pick %1's row in the Object List, which selects the faces of %1 alone, and "
                                       "Display > Show Selected (Ctrl+U); then, while faces of a lower level of %1 "
                                       "show, Mesh > Subdivide Selection (Shift+D), Edit > Deselect All (Ctrl+D) and "
                                       "pick the row again; then Edit > Deselect All (Ctrl+D) and Page Down")
                            .arg(name);
    // The way reads whole on the status line at the start-up size, on red, however long.
    const auto shownWhole = [this](const char *road) {
        QApplication::processEvents();
        const GUI::ElidedLabel &label = *m_window->GetStatusLabel();
        const QStringList lines = label.ShownLines();
        EXPECT_FALSE(label.IsElided()) << road << ": " << label.ShownText().toStdString();
        EXPECT_GE(label.contentsRect().height(), int(lines.size()) * label.fontMetrics().lineSpacing())
            << road << ": " << lines.size() << " lines";
        EXPECT_EQ(label.palette().color(QPalette::Window), QColor(QStringLiteral("red"))) << road;
    };
    Menu("Mesh", "Delete Highest Level");
    EXPECT_EQ(StatusLine(), QStringLiteral("You cannot remove the active level! Level 1 of %1, the highest, is the "
                                           "level shown: step down first: %2; then delete it.")
                                .arg(name, way));
    shownWhole("Delete Highest Level");
    Press(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine(), QStringLiteral("You need to level down fully to mixed levels! Level 1 of %1 holds part "
                                           "of its faces: %2.")
                                .arg(name, way));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    shownWhole("Page Down");

    PickRow(mesh);
    Menu("Display", "Show Selected");
    for (int round = 0; round < 4 && LowerShown(mesh); ++round) {
        Menu("Mesh", "Subdivide Selection");
        ASSERT_EQ(mesh.LevelCount(), 2) << StatusLine().toStdString();
        Press(Qt::Key_D, Qt::ControlModifier);
        PickRow(mesh);
    }
    EXPECT_FALSE(LowerShown(mesh));
    Press(Qt::Key_D, Qt::ControlModifier);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Active(mesh), 0) << StatusLine().toStdString();
    Menu("Mesh", "Delete Highest Level");
    EXPECT_EQ(mesh.LevelCount(), 1) << StatusLine().toStdString();
    EXPECT_EQ(ShownOn(mesh), mesh.m_iFaceCount);
    ExpectSameMesh(StateOf(other), before);
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

// Two grids, the first one subdivided whole with faces of its level 1 hidden, every face of the
// second hidden: Page Down names Show Selected with the first grid's row picked, which shows its
// faces alone; followed, the first grid steps down and the second keeps its faces hidden.
TEST_F(WayDownTest, TheHiddenFacesNamedBesideAnotherMeshAreShownOnTheMeshNamedAlone)
{
    REQUIRE_WINDOW_GL();
    Object &mesh = TwoGridsTheSecondHidden();
    Object &other = *mesh.m_pNextObject;
    const QString name = mesh.GetObjectName();
    ASSERT_EQ(ShownOn(other), 0u) << StatusLine().toStdString();
    PickRow(mesh);
    Menu("Mesh", "Subdivide Selection");
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Active(mesh), 1);
    ASSERT_EQ(other.LevelCount(), 1);
    Rect(0.3f, 0.3f, 0.6f, 0.6f);
    Press(Qt::Key_H);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_LT(ShownOn(*mesh.GetLevel(1)), mesh.GetLevel(1)->m_iFaceCount);
    const MeshState before = StateOf(other);

    Press(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine(), QStringLiteral("You need to level down fully to mixed levels! Faces of level 1 of %1 are "
                                           "hidden: Display > Show Selected (Ctrl+U) with %1's row picked in the "
                                           "Object List shows them.")
                                .arg(name));
    PickRow(mesh);
    Menu("Display", "Show Selected");
    Press(Qt::Key_D, Qt::ControlModifier);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Active(mesh), 0) << StatusLine().toStdString();
    ExpectSameMesh(StateOf(other), before);
}

// Two grids, faces removed from the first one's level 1 and from the second: Page Down and
// Delete Highest Level on the first name Unremove All with its row picked. Followed as named,
// the first grid steps down whole and the second writes the bytes it wrote before; Unremove All
// with nothing selected then brings back the second one's faces.
TEST_F(WayDownTest, UnremoveAllsWayBesideAnotherMeshWithRemovedFacesLeavesThatMeshAsItWas)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(2);
    Object &mesh = *Scene::GetCurrent()->m_pObjects;
    Object &other = *mesh.m_pNextObject;
    const QString name = mesh.GetObjectName();
    Press(Qt::Key_V);
    PickRow(mesh);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Active(mesh), 1);
    ASSERT_EQ(other.LevelCount(), 1);
    const unsigned whole = mesh.GetLevel(1)->m_iFaceCount, otherWhole = other.m_iFaceCount;
    Rect(0.3f, 0.3f, 0.6f, 0.6f);
    Menu("Edit", "Remove Selected");
    ASSERT_LT(mesh.GetLevel(1)->m_iFaceCount, whole) << StatusLine().toStdString();
    Rect(1.5f, 0.3f, 1.9f, 0.6f);
    ASSERT_GT(SelectedOn(other), 0u) << "the rectangle missed the second grid";
    ASSERT_EQ(SelectedOn(*mesh.GetLevel(1)), 0u);
    Menu("Edit", "Remove Selected");
    ASSERT_LT(other.m_iFaceCount, otherWhole) << StatusLine().toStdString();
    // The first grid active and under the pointer: the level commands take it alone.
    PickRow(mesh);
    Press(Qt::Key_D, Qt::ControlModifier);
    MoveTo(At(0.5f, 0.5f));
    const QByteArray otherBefore = Bytes(other);

    Press(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine().toStdString(),
              QStringLiteral("You need to level down fully to mixed levels! Faces of level 1 of %1 were removed: Edit "
                             "> Unremove All with %1's row picked in the Object List brings them back.")
                  .arg(name)
                  .toStdString());
    EXPECT_EQ(m_window->GetStatusState(), 2);
    Menu("Mesh", "Delete Highest Level");
    EXPECT_EQ(StatusLine().toStdString(),
              QStringLiteral("You cannot remove the active level! Level 1 of %1, the highest, is the level shown: step "
                             "down first: pick %1's row in the Object List, then Edit > Unremove All, then Edit > "
                             "Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down); then delete it.")
                  .arg(name)
                  .toStdString());

    PickRow(mesh);
    Menu("Edit", "Unremove All");
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Unremoved the removed faces of %1 on its active level.")
                                            .arg(name)))
        << StatusLine().toStdString();
    Press(Qt::Key_D, Qt::ControlModifier);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Active(mesh), 0) << StatusLine().toStdString();
    EXPECT_EQ(mesh.GetLevel(1)->m_iFaceCount, whole);
    EXPECT_EQ(Bytes(other), otherBefore) << "the way changed the other grid";

    Menu("Edit", "Unremove All");
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Unremoved the removed faces of %1 on its active level.")
                                            .arg(other.GetObjectName())))
        << StatusLine().toStdString();
    EXPECT_EQ(other.m_iFaceCount, otherWhole);
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

// A level 1 over the whole of an 8 x 8 grid, kept from stepping down by faces removed from it,
// hidden on it, or selected in part: Page Down names why, Delete Highest Level names the steps,
// and those steps, followed as written, step the level down; then it is deleted, and no level
// was made on the way.
class KeptCases;

struct KeptCase {
    const char *name;
    std::function<void(KeptCases &)> keep;
    const char *why;    // Page Down's words after "You need to level down fully to mixed levels! "
    const char *steps;  // Delete Highest Level's, after "step down first: "
    std::function<void(KeptCases &)> follow;
};

void PrintTo(const KeptCase &c, std::ostream *out) { *out << c.name; }

class KeptCases : public WayDownTest, public testing::WithParamInterface<KeptCase> {
public:
    using WayDownTest::Menu;
    using WayDownTest::Press;
    using WayDownTest::Rect;
};

TEST_P(KeptCases, DeleteHighestLevelsWayStepsDownAndMakesNoLevel)
{
    REQUIRE_WINDOW_GL();
    const KeptCase &c = GetParam();
    Object &mesh = OpenGrid(8);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Active(mesh), 1);
    c.keep(*this);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine(), QStringLiteral("You need to level down fully to mixed levels! ") + QLatin1String(c.why));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    Menu("Mesh", "Delete Highest Level");
    EXPECT_EQ(StatusLine(), QStringLiteral("You cannot remove the active level! Level 1 of mesh, the highest, is the "
                                           "level shown: step down first: %1; then delete it.")
                                .arg(QLatin1String(c.steps)));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    c.follow(*this);
    EXPECT_EQ(mesh.LevelCount(), 2) << "a way named made a level: " << StatusLine().toStdString();
    EXPECT_EQ(Active(mesh), 0) << StatusLine().toStdString();
    Menu("Mesh", "Delete Highest Level");
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Deleted level 1 of mesh."))) << StatusLine().toStdString();
    EXPECT_EQ(mesh.LevelCount(), 1);
    EXPECT_EQ(ShownOn(mesh), 64u);
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, KeptCases,
    testing::Values(
        KeptCase{"Removed",
                 [](KeptCases &t) {
                     t.Rect(0.3f, 0.3f, 0.6f, 0.6f);
                     t.Menu("Edit", "Remove Selected");
                 },
                 "Faces of level 1 of mesh were removed: Edit > Unremove All brings them back.",
                 "Edit > Unremove All, then Edit > Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down)",
                 [](KeptCases &k) {
                     k.Menu("Edit", "Unremove All");
                     k.Press(Qt::Key_D, Qt::ControlModifier);
                     k.Press(Qt::Key_PageDown);
                 }},
        KeptCase{"Hidden",
                 [](KeptCases &t) {
                     t.Rect(0.3f, 0.3f, 0.6f, 0.6f);
                     t.Press(Qt::Key_H);
                 },
                 "Faces of level 1 of mesh are hidden: Display > Show All (U) shows them.",
                 "Display > Show All (U), then Edit > Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down)",
                 [](KeptCases &k) {
                     k.Press(Qt::Key_U);
                     k.Press(Qt::Key_D, Qt::ControlModifier);
                     k.Press(Qt::Key_PageDown);
                 }},
        KeptCase{"PartSelected", [](KeptCases &t) { t.Rect(0.3f, 0.3f, 0.6f, 0.6f); },
                 "Only part of level 1 is selected: Edit > Deselect All (Ctrl+D) first to step the whole level down.",
                 "Edit > Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down)",
                 [](KeptCases &k) {
                     k.Press(Qt::Key_D, Qt::ControlModifier);
                     k.Press(Qt::Key_PageDown);
                 }}),
    [](const testing::TestParamInfo<KeptCase> &info) { return std::string(info.param.name); });

// An 8 x 8 grid with a level 1 over its upper left quarter and a level 2 over the upper left
// quarter of that; a rectangle over faces of both levels shown, then Remove Selected: the words
// say that the level-1 faces stay and how they reach level 2, where, selected again, they go.
TEST_F(WayDownTest, RemoveSelectedOverTwoLevelsSaysWhichFacesStay)
{
    REQUIRE_WINDOW_GL();
    Object &mesh = OpenGrid(8);
    for (const float side : {0.5f, 0.25f}) {
        Rect(-0.02f, -0.02f, side, side);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
    }
    ASSERT_EQ(Active(mesh), 2);
    Rect(0.1f, 0.1f, 0.45f, 0.45f);
    const SubdivLevel &one = *mesh.GetLevel(1), &two = *mesh.GetLevel(2);
    ASSERT_GT(SelectedOn(one), 0u);
    ASSERT_GT(SelectedOn(two), 0u);
    const unsigned stay = SelectedOn(one), removed = SelectedOn(two);
    const unsigned heldOnTwo = two.m_iFaceCount;
    Menu("Edit", "Remove Selected");
    EXPECT_EQ(SelectedOn(one), stay) << "level 1's faces stay selected";
    EXPECT_EQ(two.m_iFaceCount, heldOnTwo - removed);
    const QString said = StatusLine();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Removed the selected faces of mesh. %1 selected faces of level 1 of "
                                               "mesh stay: only faces of the active level are removed; Mesh > "
                                               "Subdivide Selection (Shift+D) takes them a level up, where they can be "
                                               "selected and removed.")
                                    .arg(stay)))
        << said.toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0);

    Menu("Mesh", "Subdivide Selection");
    ASSERT_EQ(SelectedOn(one), 0u) << StatusLine().toStdString();
    Rect(0.1f, 0.1f, 0.45f, 0.45f);
    ASSERT_EQ(SelectedOn(one), 0u) << "the faces left on level 1 lay under the rectangle";
    ASSERT_GT(SelectedOn(two), 0u);
    Menu("Edit", "Remove Selected");
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Removed the selected faces of mesh.")))
        << StatusLine().toStdString();
    EXPECT_FALSE(StatusLine().contains(QStringLiteral("stay"))) << StatusLine().toStdString();
    EXPECT_EQ(SelectedOn(two), 0u);
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

// A grid at level 3, whole: the Hidden column counts none with nothing hidden, and with faces
// hidden by H the number H hid, on the object's row and the level's, the same with the levels on
// the drive and after a save and an open of that.
TEST_F(WayDownTest, TheHiddenColumnCountsTheFacesShowAllWouldShow)
{
    REQUIRE_WINDOW_GL();
    Object *mesh = &OpenGrid(8);
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
    }
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Active(*mesh), 3);
    const auto expect = [&](const QString &hidden, const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(HiddenColumn(*mesh, true), hidden) << "the object's row";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(HiddenColumn(*mesh->GetLevel(i), false), QStringLiteral("0")) << "level " << i;
        EXPECT_EQ(HiddenColumn(*mesh->GetLevel(3), false), hidden) << "level 3";
    };
    expect(QStringLiteral("0"), "nothing hidden");
    Rect(0.3f, 0.3f, 0.6f, 0.6f);
    Press(Qt::Key_H);
    Press(Qt::Key_D, Qt::ControlModifier);
    const unsigned hid = 64u * 64u - ShownOn(*mesh->GetLevel(3));
    ASSERT_GT(hid, 0u);
    const QString hidden = QString::number(hid);
    expect(hidden, "in memory");
    MoveLevelsData();
    ASSERT_TRUE(mesh->m_bLevelsOnDisk) << StatusLine().toStdString();
    expect(hidden, "on the drive");
    Save(File(QStringLiteral("hidden.tev")));
    mesh = Open(File(QStringLiteral("hidden.tev")));
    ASSERT_EQ(Active(*mesh), 3);
    expect(hidden, "after the open");
    Press(Qt::Key_U);
    expect(QStringLiteral("0"), "after Show All");
}

}  // namespace apptest
