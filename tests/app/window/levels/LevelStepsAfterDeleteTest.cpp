// Page Down and Page Up on levels that a delete took faces from, over a grid and over the
// shipped torus: a level made over part of the mesh names its faces through a face map and
// keeps their numbers through the delete. Each level counts the faces it has, in the Object
// List (in memory and on the hard drive), the export and the steps alike, after the delete,
// its undo and redo, a subdivision, a save and an open; every step's words are checked against
// what the levels hold, and every refusal names a way on that steps down when followed.
#include "LevelsOnDiskTest.h"

#include "BrushFixtures.h"
#include "gui/properties/ObjectFigures.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/levels/TakenFaces.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "support/FinerFaceNames.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {

namespace {

unsigned Shown(const SubdivLevel &level)
{
    unsigned shown = 0;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        shown += level.IsFaceVisible(f);
    return shown;
}

// Empty when the Object List counts every level as the faces it has: the base the faces it
// holds, each finer level the children of those (k per face), and the level shown holds and
// shows every one of its faces; else the first that does not.
std::string CountFault(const Object &object, bool stepped)
{
    uint64_t below = 0;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel &level = *object.GetLevel(i);
        const uint64_t counted = GUI::LevelFiguresOf(level).polygons;
        const uint64_t has = i ? below * object.GetLevel(i - 1)->Corners() : level.m_iFaceCount;
        if (counted != has)
            return "level " + std::to_string(i) + " counts " + std::to_string(counted) + " faces and has " +
                   std::to_string(has);
        below = has;
    }
    const SubdivLevel &active = object.m_pActiveLevel ? *object.m_pActiveLevel : *object.GetLevel(0);
    if (stepped && (GUI::LevelFiguresOf(active).polygons != active.m_iFaceCount || Shown(active) != active.m_iFaceCount))
        return "level " + std::to_string(active.GetLevelIndex()) + " shows " + std::to_string(Shown(active)) +
               " of " + std::to_string(GUI::LevelFiguresOf(active).polygons) + " faces";
    return "";
}

// The faces under each "g" line of an exported file.
std::vector<unsigned> GroupFaces(const QString &path)
{
    QFile file(path);
    std::vector<unsigned> faces;
    if (!file.open(QIODevice::ReadOnly))
        return faces;
    for (QByteArray line; !(line = file.readLine()).isEmpty();) {
        if (line.startsWith("g "))
            faces.push_back(0);
        else if (line.startsWith("f ") && !faces.empty())
            ++faces.back();
    }
    return faces;
}

}  // namespace

class LevelStepsAfterDeleteTest : public LevelsOnDiskTest {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    // The window with an 8 x 8 grid, or the torus the program ships, alone in the scene.
    Object &OpenMesh(bool torus)
    {
        Build();
        const QString file = File(QStringLiteral("mesh.obj"));
        if (torus)
            WriteScaled(QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/Torus.obj"), file, 2.0f);
        else
            WriteGrid(file, 8, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }
    // A level 1 made over the upper left of the mesh.
    void UpperLeftSubdivided(Object &object)
    {
        Key(Qt::Key_V);
        Rect(-0.05f, -0.05f, 0.4f, 0.4f);
        Menu("Mesh", "Subdivide Selection");
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(object.LevelCount(), 2);
        ASSERT_FALSE(object.GetLevel(1)->m_bFull);
    }
    void DeleteLowerRight(const Object &object)
    {
        Key(Qt::Key_V);
        Rect(0.7f, 0.7f, 0.95f, 0.95f);
        Key(Qt::Key_Delete);
        ASSERT_EQ(StatusLine(), QStringLiteral("Deleted the selected faces of %1.").arg(object.GetObjectName()));
    }
    // Ctrl+A and Shift+D: every face shown goes one level up.
    void SubdivideAll()
    {
        Key(Qt::Key_A, Qt::ControlModifier);
        Menu("Mesh", "Subdivide Selection");
        ASSERT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    }
    // Page Down or Page Up, which must step to `level`.
    void Step(const Object &object, int key, int level)
    {
        Key(key);
        const QString stepped = QStringLiteral("Stepped %1 %2; its active level is %3.")
                                    .arg(object.GetObjectName(),
                                         key == Qt::Key_PageUp ? QStringLiteral("up") : QStringLiteral("down"))
                                    .arg(level);
        EXPECT_TRUE(StatusLine().startsWith(stepped)) << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 0);
    }
    // The way on a refusal of Page Down names, followed to its end.
    void FollowTheWayOn(const Object &object)
    {
        Key(Qt::Key_U);
        for (int press = 0; press < 4; ++press) {
            bool lowerShown = false;
            for (int i = 0; i + 1 < object.LevelCount(); ++i)
                lowerShown = lowerShown || Shown(*object.GetLevel(i));
            if (!lowerShown)
                break;
            Key(Qt::Key_A, Qt::ControlModifier);
            Menu("Mesh", "Subdivide Selection");
        }
        Key(Qt::Key_D, Qt::ControlModifier);
    }

    testsupport::FileAnswers m_modals;
};

struct AfterDeleteCase {
    const char *name;
    bool torus;
    bool removedFirst;  // a band removed before the delete and brought back after it, on the base alone
};

void PrintTo(const AfterDeleteCase &c, std::ostream *out) { *out << c.name; }

class LevelStepsAfterDeleteCases : public LevelStepsAfterDeleteTest,
                                   public testing::WithParamInterface<AfterDeleteCase> {};

// A delete beside the finer faces (or between a Remove Selected and an Unremove All), then
// everything subdivided twice: each level counts the faces it has, Page Down steps to level 0
// and Page Up back, the export holds the faces of each level, and a save opens alike.
TEST_P(LevelStepsAfterDeleteCases, EveryLevelCountsTheFacesItHas)
{
    REQUIRE_WINDOW_GL();
    const AfterDeleteCase &c = GetParam();
    Object &mesh = OpenMesh(c.torus);
    const unsigned base = mesh.m_iFaceCount;
    if (c.removedFirst) {
        Key(Qt::Key_V);
        Rect(-0.05f, 0.3f, 1.05f, 0.45f);
        Menu("Edit", "Remove Selected");
        ASSERT_TRUE(mesh.m_bFacesRemoved) << StatusLine().toStdString();
    } else {
        UpperLeftSubdivided(mesh);
    }
    DeleteLowerRight(mesh);
    if (c.removedFirst) {
        Menu("Edit", "Unremove All");
        ASSERT_FALSE(mesh.m_bFacesRemoved) << StatusLine().toStdString();
        ASSERT_FALSE(mesh.m_bFull);
    } else {
        // The undo and the redo of the delete, the levels named through face maps.
        EXPECT_EQ(CountFault(mesh, false), "") << "after the delete";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(mesh.m_iFaceCount, base);
        EXPECT_EQ(CountFault(mesh, false), "") << "after the undo";
        Key(Qt::Key_Z, Qt::ShiftModifier);
    }
    const unsigned left = mesh.m_iFaceCount;
    EXPECT_EQ(CountFault(mesh, false), "") << "after the delete";
    ASSERT_LT(mesh.m_iFaceCount, base);
    SubdivideAll();
    SubdivideAll();
    ASSERT_EQ(mesh.LevelCount(), 3);
    EXPECT_EQ(mesh.GetHighestLevel()->m_iFaceCount, 16 * mesh.m_iFaceCount);
    EXPECT_EQ(CountFault(mesh, true), "") << "after the subdivisions";
    // The Object List counts the same faces while the levels are on the hard drive, where the
    // covered faces wait in their files.
    std::vector<uint64_t> counted;
    for (int i = 0; i < mesh.LevelCount(); ++i)
        counted.push_back(GUI::LevelFiguresOf(*mesh.GetLevel(i)).polygons);
    MoveLevelsData();
    ASSERT_TRUE(mesh.m_bLevelsOnDisk) << StatusLine().toStdString();
    for (int i = 0; i < mesh.LevelCount(); ++i)
        EXPECT_EQ(GUI::LevelFiguresOf(*mesh.GetLevel(i)).polygons, counted[i]) << "level " << i << " on the drive";
    MoveLevelsData();
    ASSERT_FALSE(mesh.m_bLevelsOnDisk) << StatusLine().toStdString();
    // The level shown exported: its faces, none for the numbers the delete took.
    Key(Qt::Key_A, Qt::ControlModifier);
    m_modals.save = File(QStringLiteral("levels.obj"));
    Menu("File", "Export Levels");
    ASSERT_NE(m_window->GetStatusState(), 2) << StatusLine().toStdString();
    EXPECT_EQ(GroupFaces(File(QStringLiteral("levels.obj"))), std::vector<unsigned>{16 * left});
    Key(Qt::Key_D, Qt::ControlModifier);

    Step(mesh, Qt::Key_PageDown, 1);
    EXPECT_EQ(CountFault(mesh, true), "") << "on level 1";
    Step(mesh, Qt::Key_PageDown, 0);
    EXPECT_EQ(CountFault(mesh, true), "") << "on level 0";
    EXPECT_EQ(Shown(mesh), left);

    Save(File(QStringLiteral("deleted.tev")));
    Object &opened = *Open(File(QStringLiteral("deleted.tev")));
    FindFirstObject();
    EXPECT_EQ(CountFault(opened, true), "") << "after the open";
    Step(opened, Qt::Key_PageUp, 1);
    Step(opened, Qt::Key_PageUp, 2);
    EXPECT_EQ(CountFault(opened, true), "") << "on level 2 after the open";
    Step(opened, Qt::Key_PageDown, 1);
    Step(opened, Qt::Key_PageDown, 0);
    EXPECT_EQ(CountFault(opened, true), "") << "on level 0 after the open";
}

INSTANTIATE_TEST_SUITE_P(Meshes, LevelStepsAfterDeleteCases,
                         testing::Values(AfterDeleteCase{"GridBesideALevelOverPart", false, false},
                                         AfterDeleteCase{"TorusBesideALevelOverPart", true, false},
                                         AfterDeleteCase{"GridBetweenRemoveAndUnremove", false, true},
                                         AfterDeleteCase{"TorusBetweenRemoveAndUnremove", true, true}),
                         [](const testing::TestParamInfo<AfterDeleteCase> &info) { return std::string(info.param.name); });

// A table of level steps, each with the words it gives, checked against what the levels hold:
// a step that says it stepped moved the level shown; a note that nothing was stepped up names
// faces of which the level above holds no finer face; a refusal of Page Down names a way on
// that, followed to its end, steps down to level 0.
class LevelStepCases;

struct StepCase {
    const char *name;
    std::function<void(LevelStepCases &, Object &)> before;
    int key;
    const char *words;  // what the status line starts with
    int state;          // plain, yellow or red
};

void PrintTo(const StepCase &c, std::ostream *out) { *out << c.name; }

class LevelStepCases : public LevelStepsAfterDeleteTest, public testing::WithParamInterface<StepCase> {
public:
    using LevelStepsAfterDeleteTest::Step;
    void UpperLeft(Object &mesh) { UpperLeftSubdivided(mesh); }
    void DeleteBeside(Object &mesh) { DeleteLowerRight(mesh); }
    void All()
    {
        SubdivideAll();
        Key(Qt::Key_D, Qt::ControlModifier);
    }
    void Select(float ax, float ay, float bx, float by)
    {
        Key(Qt::Key_V);
        Rect(ax, ay, bx, by);
    }
    void Hide() { Key(Qt::Key_H); }
};

namespace {

const char *const kWayOn = "You need to level down fully to mixed levels! Level 1 of mesh holds part of its faces: "
                           "Display > Show All (U), then Edit > Select All (Ctrl+A) and Mesh > Subdivide Selection "
                           "(Shift+D) while faces of a lower level show, then Edit > Deselect All (Ctrl+D) and "
                           "Page Down.";

// The global numbers of the faces of `level` selected and shown.
std::vector<unsigned> SelectedGlobals(const SubdivLevel &level)
{
    const std::map<unsigned, unsigned> pairs = testsupport::MapPairs(level.m_aFaceMap);
    std::vector<unsigned> globals;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        if (level.IsFaceSelected(f) && level.IsFaceVisible(f))
            globals.push_back(level.m_bFull ? f : pairs.at(f));
    return globals;
}

}  // namespace

TEST_P(LevelStepCases, WordsAreTrue)
{
    REQUIRE_WINDOW_GL();
    const StepCase &c = GetParam();
    Object &mesh = OpenMesh(false);
    c.before(*this, mesh);
    const int before = mesh.m_pActiveLevel ? mesh.m_pActiveLevel->GetLevelIndex() : 0;
    const std::vector<unsigned> selected = SelectedGlobals(mesh);
    std::vector<unsigned> held;
    for (const auto &pair : testsupport::MapPairs(mesh.GetLevel(1)->m_aFaceMap))
        held.push_back(unsigned(pair.second));
    Key(c.key);
    EXPECT_TRUE(StatusLine().startsWith(QLatin1String(c.words))) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), c.state);
    const int after = mesh.m_pActiveLevel ? mesh.m_pActiveLevel->GetLevelIndex() : 0;
    if (c.state == 0) {
        EXPECT_EQ(after, before + (c.key == Qt::Key_PageUp ? 1 : -1));
        EXPECT_EQ(CountFault(mesh, true), "");
        return;
    }
    EXPECT_EQ(after, before) << "nothing stepped";
    if (c.key == Qt::Key_PageUp) {
        // None of the faces named has a finer face on level 1.
        ASSERT_FALSE(selected.empty());
        for (unsigned g : selected)
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(std::count(held.begin(), held.end(), g * 4 + k), 0) << "face " << g;
        return;
    }
    // The way named, followed to its end, steps down to level 0.
    FollowTheWayOn(mesh);
    Step(mesh, Qt::Key_PageDown, 0);
    EXPECT_EQ(CountFault(mesh, true), "");
}

INSTANTIATE_TEST_SUITE_P(
    LevelSteps, LevelStepCases,
    testing::Values(
        StepCase{"PageDownOnALevelOverPart", [](LevelStepCases &t, Object &m) { t.UpperLeft(m); }, Qt::Key_PageDown,
                 kWayOn, 2},
        StepCase{"PageDownOverFacesHiddenBelow",
                 [](LevelStepCases &t, Object &m) {
                     t.UpperLeft(m);
                     t.Select(0.6f, 0.6f, 1.05f, 1.05f);
                     t.Hide();
                 },
                 Qt::Key_PageDown, kWayOn, 2},
        StepCase{"PageDownAfterADeleteBesideALevelOverPart",
                 [](LevelStepCases &t, Object &m) {
                     t.UpperLeft(m);
                     t.DeleteBeside(m);
                 },
                 Qt::Key_PageDown, kWayOn, 2},
        StepCase{"PageDownAfterADeleteAndEverythingSubdivided",
                 [](LevelStepCases &t, Object &m) {
                     t.UpperLeft(m);
                     t.DeleteBeside(m);
                     t.All();
                 },
                 Qt::Key_PageDown, "Stepped mesh down; its active level is 0.", 0},
        StepCase{"PageUpOverFacesWithNoFinerFaces",
                 [](LevelStepCases &t, Object &m) {
                     t.UpperLeft(m);
                     t.DeleteBeside(m);
                     t.Select(0.55f, 0.05f, 0.95f, 0.45f);
                 },
                 Qt::Key_PageUp,
                 "Nothing stepped up on mesh: none of the selected faces of level 0 has finer faces on level 1. "
                 "Mesh > Subdivide Selection makes them.",
                 1},
        StepCase{"PageUpAfterADeleteAndAStepDown",
                 [](LevelStepCases &t, Object &m) {
                     t.UpperLeft(m);
                     t.DeleteBeside(m);
                     t.All();
                     t.Step(m, Qt::Key_PageDown, 0);
                 },
                 Qt::Key_PageUp, "Stepped mesh up; its active level is 1.", 0}),
    [](const testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

// The shapes of levels a person makes over part of the 8 x 8 grid, with two base faces deleted
// beside them, each counted in memory, on the hard drive and after a save and an open: every
// level counts the faces it has (62, 248, 992), and Page Down, each refusal's way followed as
// it is named, reaches level 0 without making a level more; each level stepped from, exported
// whole, holds the faces it counted.
enum class Shape { kOneOverPart, kPartOfPart, kBaseRemoved };
enum class Where { kMemory, kDrive, kReopened };

struct ShapeCase {
    const char *name;
    Shape shape;
    Where where;
};

void PrintTo(const ShapeCase &c, std::ostream *out) { *out << c.name; }

class LevelShapeCases : public LevelStepsAfterDeleteTest, public testing::WithParamInterface<ShapeCase> {
protected:
    static unsigned Expected(int level) { return 62u << (2 * level); }

    // A level 1 over the top half, a level 2 over its top row, two base faces deleted; with
    // `removed` base faces shown beside and level-2 faces hidden and taken by Remove Hidden.
    void MakeShape(Object &mesh, Shape shape)
    {
        Key(Qt::Key_V);
        Rect(-0.05f, -0.05f, 1.05f, 0.51f);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        if (shape != Shape::kOneOverPart) {
            Rect(-0.05f, -0.05f, 1.05f, 0.07f);
            Key(Qt::Key_D, Qt::ShiftModifier);
            Key(Qt::Key_D, Qt::ControlModifier);
        }
        ASSERT_EQ(mesh.LevelCount(), shape == Shape::kOneOverPart ? 2 : 3);
        ASSERT_EQ(mesh.GetLevel(1)->m_iFaceCount, 128u);
        Rect(0.74f, 0.86f, 1.05f, 1.05f);
        Key(Qt::Key_Delete);
        ASSERT_EQ(mesh.m_iFaceCount, 62u) << StatusLine().toStdString();
        if (shape != Shape::kBaseRemoved)
            return;
        ASSERT_EQ(mesh.GetLevel(2)->m_iFaceCount, 64u);
        Rect(-0.05f, 0.74f, 0.26f, 0.88f);
        Key(Qt::Key_H);
        Rect(-0.05f, -0.05f, 0.2f, 0.035f);
        Key(Qt::Key_H);
        Key(Qt::Key_D, Qt::ControlModifier);
        Menu("Edit", "Remove Hidden");
        ASSERT_EQ(StatusLine().left(StatusLine().indexOf(QLatin1Char('.')) + 1),
                  QStringLiteral("Removed the hidden faces of mesh, on the levels below the one shown too."));
        ASSERT_TRUE(mesh.m_bFacesRemoved);
        ASSERT_LT(mesh.m_iFaceCount, 62u);
        ASSERT_LT(mesh.GetLevel(2)->m_iFaceCount, 64u);
    }

    // Every level counts the faces it has, by FacesLeft and in the Object List.
    void ExpectCounts(const Object &mesh, const char *when)
    {
        for (int i = 0; i < mesh.LevelCount(); ++i) {
            EXPECT_EQ(FacesLeft(*mesh.GetLevel(i)), Expected(i)) << "level " << i << " " << when;
            EXPECT_EQ(GUI::LevelFiguresOf(*mesh.GetLevel(i)).polygons, Expected(i)) << "level " << i << " " << when;
        }
    }

    // The faces of each level shown, as Export Levels writes them.
    std::vector<unsigned> Exported()
    {
        Key(Qt::Key_A, Qt::ControlModifier);
        m_modals.save = File(QStringLiteral("levels.obj"));
        QFile::remove(m_modals.save);
        Menu("File", "Export Levels");
        Key(Qt::Key_D, Qt::ControlModifier);
        return GroupFaces(m_modals.save);
    }

    static int Active(const Object &mesh) { return mesh.m_pActiveLevel ? mesh.m_pActiveLevel->GetLevelIndex() : 0; }

    // Page Down again and again, each refusal's way followed as named, down to level 0.
    void WalkDown(const Object &mesh)
    {
        const int levels = mesh.LevelCount();
        std::vector<std::string> ways;
        for (int round = 0; round < 16 && Active(mesh) > 0; ++round) {
            const int from = Active(mesh);
            const std::vector<unsigned> exported = Exported();
            Key(Qt::Key_PageDown);
            const QString said = StatusLine();
            if (said.startsWith(QStringLiteral("Stepped mesh down"))) {
                ways.push_back("step");
                EXPECT_EQ(Active(mesh), from - 1);
                EXPECT_EQ(exported, std::vector<unsigned>{Expected(from)}) << "level " << from << " exported whole";
                ExpectCounts(mesh, "on the way down");
                continue;
            }
            ASSERT_EQ(m_window->GetStatusState(), 2) << said.toStdString();
            if (said.contains(QStringLiteral("Edit > Unremove All brings them back"))) {
                ways.push_back("unremove");
                Menu("Edit", "Unremove All");
                ASSERT_TRUE(StatusLine().startsWith(QStringLiteral("Unremoved the removed faces of mesh")))
                    << StatusLine().toStdString();
            } else if (said.contains(QStringLiteral("Display > Show All (U)"))) {
                ways.push_back("subdivide");
                FollowTheWayOn(mesh);
            } else if (said.contains(QStringLiteral("Edit > Deselect All (Ctrl+D) first"))) {
                ways.push_back("deselect");
                Key(Qt::Key_D, Qt::ControlModifier);
            } else {
                FAIL() << "a refusal that names no way: " << said.toStdString();
            }
            ASSERT_LE(mesh.LevelCount(), levels) << "a way named made a new level: " << said.toStdString();
        }
        std::string walked;
        for (const std::string &way : ways)
            walked += way + " ";
        ASSERT_EQ(Active(mesh), 0) << walked;
        EXPECT_EQ(Shown(mesh), 62u) << walked;
        EXPECT_EQ(Exported(), std::vector<unsigned>{62u});
        // Nothing is left removed, and Unremove All says so.
        Menu("Edit", "Unremove All");
        EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Nothing unremoved: no face of the active level or of the "
                                                           "levels below it is removed.")))
            << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 1);
        EXPECT_EQ(mesh.m_iFaceCount, 62u);
        EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
    }
};

TEST_P(LevelShapeCases, EveryLevelCountsItsFacesAndPageDownReachesLevelZero)
{
    REQUIRE_WINDOW_GL();
    const ShapeCase &c = GetParam();
    Object *mesh = &OpenMesh(false);
    ASSERT_NO_FATAL_FAILURE(MakeShape(*mesh, c.shape));
    ExpectCounts(*mesh, "in memory");
    if (c.where != Where::kMemory) {
        MoveLevelsData();
        ASSERT_TRUE(mesh->m_bLevelsOnDisk) << StatusLine().toStdString();
        ExpectCounts(*mesh, "on the drive");
    }
    if (c.where == Where::kReopened) {
        Save(File(QStringLiteral("shape.tev")));
        mesh = Open(File(QStringLiteral("shape.tev")));
        FindFirstObject();
        ExpectCounts(*mesh, "after the open");
    }
    ASSERT_NO_FATAL_FAILURE(WalkDown(*mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LevelShapeCases,
    testing::Values(ShapeCase{"OneOverPartInMemory", Shape::kOneOverPart, Where::kMemory},
                    ShapeCase{"OneOverPartOnTheDrive", Shape::kOneOverPart, Where::kDrive},
                    ShapeCase{"OneOverPartReopened", Shape::kOneOverPart, Where::kReopened},
                    ShapeCase{"PartOfPartInMemory", Shape::kPartOfPart, Where::kMemory},
                    ShapeCase{"PartOfPartOnTheDrive", Shape::kPartOfPart, Where::kDrive},
                    ShapeCase{"PartOfPartReopened", Shape::kPartOfPart, Where::kReopened},
                    ShapeCase{"BaseRemovedInMemory", Shape::kBaseRemoved, Where::kMemory},
                    ShapeCase{"BaseRemovedOnTheDrive", Shape::kBaseRemoved, Where::kDrive},
                    ShapeCase{"BaseRemovedReopened", Shape::kBaseRemoved, Where::kReopened}),
    [](const testing::TestParamInfo<ShapeCase> &info) { return std::string(info.param.name); });

// A scene saved with partial levels and deletes on every level: Page Down names the way on,
// which, followed, steps down to level 0 with every level counting the faces it has, after a
// save and an open too.
TEST_F(LevelStepsAfterDeleteTest, ASavedSceneStepsDownByTheWayNamed)
{
    REQUIRE_WINDOW_GL();
    Build();
    Object &scene = *Open(QStringLiteral(TEVRIN_TEST_DATA "/scenes/partial-levels-with-deletes.tev"));
    FindFirstObject();
    ASSERT_GE(scene.LevelCount(), 2);
    EXPECT_EQ(CountFault(scene, false), "") << "after the open";
    Key(Qt::Key_PageDown);
    EXPECT_TRUE(StatusLine().startsWith(QLatin1String(kWayOn))) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 2);
    FollowTheWayOn(scene);
    for (int level = scene.LevelCount() - 2; level >= 0; --level)
        Step(scene, Qt::Key_PageDown, level);
    EXPECT_EQ(CountFault(scene, true), "");
    Save(File(QStringLiteral("stepped.tev")));
    Object &opened = *Open(File(QStringLiteral("stepped.tev")));
    EXPECT_EQ(CountFault(opened, true), "") << "after the open";
}

}  // namespace apptest
