// Level files of one object removed from the program's temporary folder while its levels live
// on the hard drive (a temp cleaner, a disk fault): each way a save starts asks whether to
// keep the rest of the scene, names the object and the missing file, writes the rest when
// the person agrees (nothing but the cameras, lights and tools when that object was the only
// one), and the file opens; a refusal writes nothing and says why.
#include "LevelsOnDiskTest.h"
#include "PickedExtent.h"

#include "foundation/Globals.h"
#include "foundation/Memory.h"
#include "foundation/ShellServices.h"
#include "gui/common/ModalDialogs.h"
#include "gui/status/ElidedLabel.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "support/FileAnswers.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace apptest {

namespace {

enum class Route { kCtrlS, kSaveAs, kRecent, kExit };

struct SaveCase {
    const char *name;
    Route route;
    std::vector<int> answers;  // to the questions the route asks, in order
    bool saved;                // the rest of the scene reaches the file
    int grids = 2;             // the first loses its files
};

void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.name; }

const char *DamageName(Damage damage)
{
    static const char *const names[] = {"Missing", "CutShort", "Zeroed", "ByteFlipped"};
    return names[int(damage)];
}

// What the messages say of the file.
QString DamageWords(Damage damage)
{
    switch (damage) {
    case Damage::kMissing:
        return QStringLiteral("is missing");
    case Damage::kCutShort:
        return QStringLiteral("is shorter than written");
    default:
        return QStringLiteral("was changed since it was written");
    }
}

class LostFilesTest : public LevelsOnDiskTest {
protected:
    // Grids side by side; the first subdivided on its left half, its levels moved to the drive
    // and their files damaged (removed, unless told otherwise).
    void LoseTheFirstObjectsFiles(int grids = 2, Damage damage = Damage::kMissing)
    {
        SubdivideTheLeftHalf(grids);
        MoveLevelsData();
        Object &first = *Scene::GetCurrent()->m_pObjects;
        ASSERT_TRUE(first.m_bLevelsOnDisk);
        ASSERT_TRUE(first.LevelsParked());
        ASSERT_TRUE(!first.m_pNextObject || !first.m_pNextObject->m_bLevelsOnDisk);
        ASSERT_TRUE(DamageLevelFiles(first, damage)) << "no level file of the first object was damaged";
    }

    // Grids side by side, the first subdivided on its left half.
    void SubdivideTheLeftHalf(int grids = 1)
    {
        BuildGrids(grids);
        Press(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.5f, 1.1f);
        Press(Qt::Key_D, Qt::ShiftModifier);
    }

    // The whole grid subdivided and stepped down: every face of level 0 shown, with its finer
    // faces held for a step up.
    void SubdivideAndStepDown()
    {
        BuildGrids(1);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        Press(Qt::Key_PageDown);
        ASSERT_TRUE(StatusLine().startsWith(QLatin1String("Stepped "))) << StatusLine().toStdString();
    }

    // Ctrl+D, a rectangle over the right half of the grid, Page Up.
    void StepUpTheRightHalf()
    {
        Press(Qt::Key_D, Qt::ControlModifier);
        Rect(0.55f, -0.1f, 1.1f, 1.1f);
        Press(Qt::Key_PageUp);
    }

    // The file moved aside and a folder made in its place, as a cleaner or a person might;
    // where the file went, or empty when it could not be moved.
    static QString FolderInPlaceOf(const QString &path)
    {
        const QString kept = path + QStringLiteral(".kept");
        return QFile::rename(path, kept) && QDir().mkdir(path) ? kept : QString();
    }

    // The middle of the second object on the view, found by the program's own pick.
    QPoint SecondObjectsMiddle()
    {
        const Object *second = Scene::GetCurrent()->m_pObjects->m_pNextObject;
        const QRect view = View().rect();
        const QRect box = PickedExtent(view, 3, [&](int x, int y) {
            return InteractionHost().Pick(float(x), float(y)).object == second;
        });
        return {(box.left() + box.right()) / 2, (box.top() + box.bottom()) / 2};
    }
};

class LostLevelFilesTest : public LostFilesTest, public testing::WithParamInterface<SaveCase> {
protected:
    // The save the route starts, into `file`.
    void SaveBy(Route route, const QString &file)
    {
        Scene::GetCurrent()->m_sFileName = file;
        switch (route) {
        case Route::kCtrlS:
            Press(Qt::Key_S, Qt::ControlModifier);
            break;
        case Route::kSaveAs:
            m_modals.save = file;
            Menu("File", "Save Scene As");
            break;
        case Route::kRecent: {
            // A recent file opened in place of the modified scene: its question offers the save.
            const QString other = File(QStringLiteral("other.obj"));
            WriteGrid(other, 4, 0.0f);
            m_window->GetRecentFiles().Add(other);
            QMenu *recent = m_window->GetRecentMenu();
            ASSERT_NE(recent, nullptr);
            emit recent->aboutToShow();
            ASSERT_FALSE(recent->actions().isEmpty());
            ConsoleLines([&] { recent->actions().front()->trigger(); });
            break;
        }
        case Route::kExit:
            // The window's close asks the same question of the modified scene.
            ASSERT_TRUE(Scene::GetCurrent()->Unsaved().Marked());
            Controller().AskSaveModified(QStringLiteral("Exit"));
            break;
        }
    }

    testsupport::FileAnswers m_modals;
};

TEST_P(LostLevelFilesTest, ASaveOffersTheRestOfTheSceneAndWritesItWhenAsked)
{
    REQUIRE_WINDOW_GL();
    UseModals(m_modals);
    const SaveCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoseTheFirstObjectsFiles(c.grids));
    Object &first = *Scene::GetCurrent()->m_pObjects;
    const QString lostName = first.GetObjectName();
    const QString keptName = first.m_pNextObject ? first.m_pNextObject->GetObjectName() : QString();

    const QString file = File(QStringLiteral("rest.tev"));
    Recorder().Clear();
    Recorder().answers = c.answers;
    ASSERT_NO_FATAL_FAILURE(SaveBy(c.route, file));
    Recorder().answers.clear();
    const QString said = (Recorder().boxes + Recorder().messages).join(QLatin1Char('\n'));
    const QString question = Recorder().boxes.filter(QStringLiteral("could not be read back")).join(QLatin1Char('\n'));
    EXPECT_TRUE(question.contains(lostName)) << said.toStdString();
    EXPECT_TRUE(question.contains(QLatin1String("missing"))) << said.toStdString();
    ASSERT_EQ(QFileInfo::exists(file), c.saved) << said.toStdString();
    if (!c.saved) {
        EXPECT_TRUE(StatusLine().contains(QLatin1String("Not saved"))) << StatusLine().toStdString();
        return;
    }
    // The scene stays modified: the file lacks an object it holds. Its question is answered
    // with Don't save.
    EXPECT_TRUE(c.route == Route::kRecent || Scene::GetCurrent()->Unsaved().Marked());
    Recorder().Clear();
    Recorder().answers = {1};
    Object *opened = Open(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_EQ(Scene::GetCurrent()->GetObjectCount(), c.grids - 1);
    if (c.grids == 1)
        return;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetObjectName(), keptName);
    EXPECT_EQ(opened->m_iFaceCount, 256u);
}

// The lost files cost only their object's other levels: the rest of the scene and the level
// shown keep taking strokes, undo and the selection commands.
TEST_F(LostFilesTest, TheOtherObjectKeepsTakingStrokesUndoAndSelections)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NO_FATAL_FAILURE(LoseTheFirstObjectsFiles());
    Object &first = *Scene::GetCurrent()->m_pObjects;
    Object &second = *first.m_pNextObject;
    const QPoint middle = SecondObjectsMiddle();
    ASSERT_TRUE(View().rect().contains(middle));
    const std::vector<General::Vector> before = Positions(second);

    Key(Qt::Key_1);
    Stroke(middle - QPoint(30, 0), middle + QPoint(30, 5));
    ASSERT_NE(Positions(second), before) << "the stroke did not reach the second object";
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Positions(second), before) << "undo did not act: " << StatusLine().toStdString();
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(second.m_iSelectedFaces, second.m_iFaceCount);
    Press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(second.m_iSelectedFaces, 0u);
    // The lost object's shown level is untouched, its levels still parked, and it says why.
    EXPECT_TRUE(first.LevelsParked());
    EXPECT_TRUE(Logged().contains(QLatin1String("could not be read back")));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, LostLevelFilesTest,
    testing::Values(SaveCase{"CtrlS", Route::kCtrlS, {0}, true}, SaveCase{"SaveAs", Route::kSaveAs, {0}, true},
                    SaveCase{"RecentFilesSave", Route::kRecent, {0, 0}, true},
                    SaveCase{"ExitSave", Route::kExit, {0, 0}, true},
                    SaveCase{"Cancelled", Route::kCtrlS, {1}, false},
                    // The only object lost its files: the scene is still saved, without it.
                    SaveCase{"OnlyObjectCtrlS", Route::kCtrlS, {0}, true, 1},
                    SaveCase{"OnlyObjectExitSave", Route::kExit, {0, 0}, true, 1},
                    SaveCase{"OnlyObjectCancelled", Route::kCtrlS, {1}, false, 1}),
    [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// A damaged level file is a lost file, whatever the damage: each command either works on the
// other object or refuses the damaged one alone, naming it, the file and what is wrong, and
// the damaged object keeps its shown level as it was and its other levels on the drive.
enum class Command { kStroke, kCtrlS, kExportSelection, kMoveBack, kDelete };

const char *CommandName(Command command)
{
    static const char *const names[] = {"StrokeOnTheOther", "CtrlS", "ExportSelection", "MoveLevelsDataBack",
                                        "DeleteBoth"};
    return names[int(command)];
}

class DamagedLevelFilesTest : public LostFilesTest, public testing::WithParamInterface<std::tuple<Damage, Command>> {
protected:
    testsupport::FileAnswers m_modals;
};

TEST_P(DamagedLevelFilesTest, CostOnlyTheirObject)
{
    REQUIRE_WINDOW_GL();
    UseModals(m_modals);
    const Damage damage = std::get<0>(GetParam());
    const Command command = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(LoseTheFirstObjectsFiles(2, damage));
    Object &first = *Scene::GetCurrent()->m_pObjects;
    Object &second = *first.m_pNextObject;
    const QString lostName = first.GetObjectName(), keptName = second.GetObjectName();
    const Shapes lostShown = LevelPositions(first);
    // What is told of the damaged object names it and what is wrong with its file.
    const auto tells = [&](const QStringList &said) {
        const QString text = said.join(QLatin1Char('\n'));
        return text.contains(lostName) && text.contains(QLatin1String("tmp")) && text.contains(DamageWords(damage));
    };
    Recorder().Clear();
    switch (command) {
    case Command::kStroke: {
        const QPoint middle = SecondObjectsMiddle();
        ASSERT_TRUE(View().rect().contains(middle));
        const std::vector<General::Vector> before = Positions(second);
        Key(Qt::Key_1);
        Stroke(middle - QPoint(30, 0), middle + QPoint(30, 5));
        EXPECT_NE(Positions(second), before) << "the stroke did not reach the other object";
        break;
    }
    case Command::kCtrlS: {
        const QString file = File(QStringLiteral("rest.tev"));
        Scene::GetCurrent()->m_sFileName = file;
        Recorder().answers = {0};
        Press(Qt::Key_S, Qt::ControlModifier);
        Recorder().answers.clear();
        EXPECT_TRUE(tells(Recorder().boxes)) << (Recorder().boxes + Recorder().messages).join('\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(file)) << StatusLine().toStdString();
        // The file opens with the other object whole.
        Recorder().Clear();
        Recorder().answers = {1};
        Object *opened = Open(file);
        EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetObjectName(), keptName);
        EXPECT_EQ(opened->m_iFaceCount, 256u);
        return;
    }
    case Command::kExportSelection: {
        Press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(first.HasSelectedFaces() && second.HasSelectedFaces());
        const QString file = File(QStringLiteral("selection.obj"));
        m_modals.save = file;
        Recorder().answers = {0};
        Menu("File", "Export Selection");
        Recorder().answers.clear();
        EXPECT_TRUE(tells(Recorder().boxes)) << (Recorder().boxes + Recorder().messages).join('\n').toStdString();
        // An export's question offers an export, not a save.
        ASSERT_EQ(Recorder().questionButtons.size(), 1u);
        EXPECT_EQ(Recorder().questionButtons[0].value(0), QStringLiteral("Export without them"));
        EXPECT_TRUE(Recorder().boxes.value(0).startsWith(QLatin1String("Export Selection:")))
            << Recorder().boxes.value(0).toStdString();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << StatusLine().toStdString();
        int faces = 0;
        for (const QByteArray &line : written.readAll().split('\n'))
            faces += line.startsWith("f ");
        EXPECT_EQ(faces, 256) << "the other object's faces are not all in the file";
        break;
    }
    case Command::kMoveBack:
        MoveLevelsData();
        EXPECT_TRUE(first.m_bLevelsOnDisk);
        EXPECT_TRUE(tells(Recorder().messages)) << (Recorder().boxes + Recorder().messages).join('\n').toStdString();
        break;
    case Command::kDelete:
        Press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(first.HasSelectedFaces() && second.HasSelectedFaces());
        Press(Qt::Key_Delete);
        EXPECT_EQ(Scene::GetCurrent()->GetObjectCount(), 1) << StatusLine().toStdString();
        EXPECT_EQ(Scene::GetCurrent()->m_pObjects, &first);
        EXPECT_TRUE(tells({StatusLine()})) << StatusLine().toStdString();
        // No level is half on the drive: the damaged file is the reason given.
        EXPECT_FALSE(StatusLine().contains(QLatin1String("partially on disk"))) << StatusLine().toStdString();
        break;
    }
    EXPECT_TRUE(first.LevelsParked());
    EXPECT_LT(Farthest(LevelPositions(first), lostShown), 1e-6f) << "the damaged object's shown level changed";
}

INSTANTIATE_TEST_SUITE_P(
    DamageByCommand, DamagedLevelFilesTest,
    testing::Combine(testing::Values(Damage::kMissing, Damage::kCutShort, Damage::kZeroed, Damage::kByteFlipped),
                     testing::Values(Command::kStroke, Command::kCtrlS, Command::kExportSelection, Command::kMoveBack,
                                     Command::kDelete)),
    [](const testing::TestParamInfo<std::tuple<Damage, Command>> &info) {
        return std::string(DamageName(std::get<0>(info.param))) + "_" + CommandName(std::get<1>(info.param));
    });

// Export Selection with only the faces of an object whose level files were lost selected
// would write an empty file: it says so, naming the object and the file's fault, asks
// nothing, and writes nothing.
TEST_F(LostFilesTest, AnExportOfOnlyALostObjectsFacesSaysNothingWouldBeWrittenAndWritesNothing)
{
    REQUIRE_WINDOW_GL();
    testsupport::FileAnswers modals;
    UseModals(modals);
    ASSERT_NO_FATAL_FAILURE(LoseTheFirstObjectsFiles(1));
    Object &lost = *Scene::GetCurrent()->m_pObjects;
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(lost.HasSelectedFaces());
    const QString file = File(QStringLiteral("selection.obj"));
    modals.save = file;
    Recorder().Clear();
    Recorder().answers = {0};  // a question, were one asked, answered to go on
    const QStringList logged = LogLines([&] { Menu("File", "Export Selection"); });
    Recorder().answers.clear();
    const QString said = (Recorder().boxes + Recorder().messages).join(QLatin1Char('\n'));
    EXPECT_FALSE(QFileInfo::exists(file)) << said.toStdString();
    EXPECT_TRUE(Recorder().questionButtons.empty()) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("Nothing would be written"))) << said.toStdString();
    EXPECT_TRUE(said.contains(lost.GetObjectName()) && said.contains(QLatin1String("missing"))) << said.toStdString();
    EXPECT_TRUE(logged.filter(QStringLiteral("Exporting")).isEmpty()) << logged.join('\n').toStdString();
    EXPECT_TRUE(StatusLine().contains(QLatin1String("Not exported"))) << StatusLine().toStdString();
}

// A refusal of a lost object's levels, shown in the red status field, is longer than one line
// of the field: it wraps, and the person reads it whole there, which file and what is wrong
// with it.
TEST_F(LostFilesTest, ARefusalInTheStatusFieldShowsWholeWithTheFileAndTheReason)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NO_FATAL_FAILURE(LoseTheFirstObjectsFiles(1));
    GUI::ElidedLabel &field = *m_window->GetStatusLabel();
    const struct {
        const char *name;
        int key;
    } keys[] = {{"PageDown", Qt::Key_PageDown}, {"Delete", Qt::Key_Delete}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(k.key);
        ASSERT_EQ(m_window->GetStatusState(), 2) << StatusLine().toStdString();
        const QString told = StatusLine();
        // The file is named by its path; what is wrong with it ends the text.
        static const QRegularExpression file(QStringLiteral("tmp[0-9]+[a-z]*\\.tmp"));
        const QRegularExpressionMatch named = file.match(told);
        ASSERT_TRUE(named.hasMatch()) << told.toStdString();
        QApplication::processEvents();
        ASSERT_GT(field.ShownLines().size(), 1) << "the text fits on one line: nothing to check at this width";
        EXPECT_FALSE(field.IsElided()) << field.ShownText().toStdString();
        const QString shown = field.ShownText();
        EXPECT_TRUE(shown.contains(named.captured(0))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String("is missing"))) << shown.toStdString();
    }
}

// A level file made a folder (a cleaner or a person did): Page Up over the right half of the
// grid stepped down refuses in red, naming that file and the system's reason rather than the
// step's own snapshot, and changes nothing; with the file back in its place it is not refused.
TEST_F(LostFilesTest, AStepWhoseLevelFileIsAFolderNamesThatFileAndWhy)
{
    REQUIRE_WINDOW_GL();
    SubdivideAndStepDown();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    QString path;
    for (SubdivLevel *level = &object; level && path.isEmpty(); level = level->m_pNext)
        if (!level->m_sSwapBase.isEmpty())
            path = LevelSwapFiles::Path(level->m_sSwapBase, LevelSwapFiles::kFaces);
    ASSERT_FALSE(path.isEmpty()) << "no level has files";
    const QString kept = FolderInPlaceOf(path);
    ASSERT_FALSE(kept.isEmpty());
    const unsigned shown = object.GetLevel(1)->m_iFaceCount - object.GetLevel(1)->m_iHiddenFaces;

    StepUpTheRightHalf();
    const QString told = StatusLine();
    EXPECT_EQ(m_window->GetStatusState(), 2) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QLatin1String("Cannot step up: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("tempL"))) << told.toStdString();
    EXPECT_EQ(object.GetLevel(1)->m_iFaceCount - object.GetLevel(1)->m_iHiddenFaces, shown);

    ASSERT_TRUE(QDir().rmdir(path) && QFile::rename(kept, path));
    StepUpTheRightHalf();
    EXPECT_NE(m_window->GetStatusState(), 2) << StatusLine().toStdString();
}

// A level step whose snapshot of the levels goes to the system's always-full device, as on a
// full drive: refused in red, naming the snapshot's file and the system's reason, as a file
// made a folder is; with the device gone from the snapshot's place the step goes.
TEST_F(LostFilesTest, AStepWhoseSnapshotMeetsAFullDriveNamesTheFileAndWhy)
{
    REQUIRE_WINDOW_GL();
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    SubdivideAndStepDown();
    const QString snapshot =
        General::Shell().TempFolder() + QStringLiteral("/tempL") + General::InstanceSuffix() + QStringLiteral(".tmp");
    const QString part = snapshot + QStringLiteral(".part");
    QFile::remove(part);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), part));
    StepUpTheRightHalf();
    const QString told = StatusLine();
    QFile::remove(part);
    EXPECT_EQ(m_window->GetStatusState(), 2) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QLatin1String("Cannot step up: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(snapshot) + QStringLiteral(" could not be written: ")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << told.toStdString();

    StepUpTheRightHalf();
    EXPECT_TRUE(StatusLine().startsWith(QLatin1String("Stepped "))) << StatusLine().toStdString();
}

// After Move Levels Data a file of the levels on the drive made a folder: Page Up over the
// right half refuses in red, naming that file and that it is a folder; with the file put back
// in its place the next Page Up takes the levels back and steps, in the same session.
TEST_F(LostFilesTest, ALevelFileMadeAFolderOnTheDriveIsNamedAndTakenBackOncePutBack)
{
    REQUIRE_WINDOW_GL();
    SubdivideAndStepDown();
    MoveLevelsData();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    ASSERT_TRUE(object.LevelsParked());
    QString path;
    for (SubdivLevel *level = &object; level && path.isEmpty(); level = level->m_pNext)
        for (int kind = 0; kind < LevelSwapFiles::kKindCount && path.isEmpty(); ++kind)
            if (const QString file = LevelSwapFiles::Path(level->m_sSwapBase, LevelSwapFiles::Kind(kind));
                !level->m_cParked.IsEmpty() && QFileInfo(file).isFile() && QFileInfo(file).size() > 0)
                path = file;
    ASSERT_FALSE(path.isEmpty()) << "no parked level has files";
    const QString kept = FolderInPlaceOf(path);
    ASSERT_FALSE(kept.isEmpty());

    StepUpTheRightHalf();
    const QString told = StatusLine();
    EXPECT_EQ(m_window->GetStatusState(), 2) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path) + QStringLiteral(" is a folder"))) << told.toStdString();

    ASSERT_TRUE(QDir().rmdir(path) && QFile::rename(kept, path));
    StepUpTheRightHalf();
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Stepped %1 up").arg(object.GetObjectName())))
        << StatusLine().toStdString();
}

// The program's own writes to the level files fail as on a full drive while it lives.
class FullDrive {
public:
    FullDrive() { LevelSwapFiles::SetWriteFault(ENOSPC); }
    ~FullDrive() { LevelSwapFiles::SetWriteFault(0); }
    FullDrive(const FullDrive &) = delete;
    FullDrive &operator=(const FullDrive &) = delete;
};

// Move Levels Data onto a full drive: one box naming the file and the system's reason, the
// levels whole in memory and the object not taken for one on the drive, so that the commands
// after it, the drive still full, try nothing again and say nothing.
TEST_F(LostFilesTest, AFullDriveAtMoveLevelsDataIsToldOnceAndTheLevelsStayInMemory)
{
    REQUIRE_WINDOW_GL();
    SubdivideTheLeftHalf();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    const Shapes before = LevelPositions(object);
    const FullDrive full;
    Recorder().Clear();
    MoveLevelsData();
    const QString told = Recorder().messages.join(QLatin1Char('\n'));
    EXPECT_EQ(Recorder().messages.size(), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << told.toStdString();
    EXPECT_TRUE(told.contains(object.m_sSwapBase)) << "the file is not named: " << told.toStdString();
    EXPECT_FALSE(object.m_bLevelsOnDisk);
    EXPECT_FALSE(object.LevelsParked());
    EXPECT_LT(Farthest(LevelPositions(object), before), 1e-6f);

    Recorder().Clear();
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageUp);
    Press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_FALSE(object.m_bLevelsOnDisk);
}

// The same refusal on the status bar of a window at its usual width: red, on one line that
// fits the field, with the file's name and the system's reason in view; the field's text and
// the log keep the file's path whole.
TEST_F(LostFilesTest, AFullDriveAtMoveLevelsDataIsSaidOnOneLineOfTheStatusBar)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    m_window->resize(1280, 1024);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Object &object = *Scene::GetCurrent()->m_pObjects;
    const FullDrive full;
    const qsizetype logged = Logged().size();
    MoveLevelsData();
    const QString told = StatusLine();
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The levels of %1 stay in memory: ").arg(object.GetObjectName())))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(reason + QLatin1Char('.'))) << told.toStdString();
    static const QRegularExpression file(QStringLiteral("\\S+(?= could not be written)"));
    const QString path = file.match(told).captured(0);
    ASSERT_TRUE(path.contains(QDir::toNativeSeparators(object.m_sSwapBase))) << told.toStdString();
    EXPECT_TRUE(Logged().mid(logged).contains(QDir::fromNativeSeparators(path))) << "the log names the file whole";

    QApplication::processEvents();
    const GUI::ElidedLabel &field = *m_window->GetStatusLabel();
    EXPECT_EQ(field.text(), told);
    const QString shown = field.ShownText();
    const QStringList lines = field.ShownLines();
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
        EXPECT_LE(field.fontMetrics().horizontalAdvance(line.trimmed()), field.contentsRect().width())
            << line.toStdString();
    }
    EXPECT_GE(field.contentsRect().height(), int(lines.size()) * field.fontMetrics().lineSpacing())
        << "the field holds its lines";
    EXPECT_TRUE(shown.contains(QFileInfo(path).fileName())) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(reason + QLatin1Char('.'))) << shown.toStdString();
}

// A read-back under memory limits around the one it needs: it either brings the level back as
// it went, or refuses with the levels still on the drive as they were. Just below that limit
// the table of vertices by global number, which a large read-back asks for last, is refused,
// and the searches do its work.
TEST_F(LostFilesTest, AReadBackUnderAMemoryLimitBringsTheLevelBackOrNothing)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Object &object = *Scene::GetCurrent()->m_pObjects;
    const Shapes before = LevelPositions(object);
    MoveLevelsData();
    ASSERT_TRUE(object.LevelsParked());
    const Shapes parked = LevelPositions(object);
    struct Unlimited {
        ~Unlimited() { General::SetMemoryLimit(~uint64_t(0)); }
    } unlimited;
    // Each try starts from levels freshly moved to the drive: a refused read-back may keep room
    // it was given, which would move where the next one is refused.
    const auto readBackWithin = [&](uint64_t headroom) {
        General::SetMemoryLimit(General::GetCountedMemory() + headroom);
        MoveLevelsData();
        General::SetMemoryLimit(~uint64_t(0));
        // Faces read back that could not go to the drive again stay in memory, whole.
        const bool back = !object.LevelsParked();
        EXPECT_LT(Farthest(LevelPositions(object), back ? before : parked), 1e-5f) << "headroom " << headroom;
        if (object.m_bLevelsOnDisk)
            MoveLevelsData();
        EXPECT_FALSE(object.m_bLevelsOnDisk);
        MoveLevelsData();
        EXPECT_TRUE(object.LevelsParked());
        return back;
    };
    uint64_t refused = 0, enough = uint64_t(1) << 18;
    ASSERT_TRUE(readBackWithin(enough));
    while (enough - refused > 256) {
        const uint64_t middle = (refused + enough) / 2;
        (readBackWithin(middle) ? enough : refused) = middle;
        ASSERT_FALSE(HasFailure()) << "headroom " << middle;
    }
    for (uint64_t headroom = enough > 4096 ? enough - 4096 : 0; headroom < enough + 512; headroom += 256) {
        readBackWithin(headroom);
        ASSERT_FALSE(HasFailure()) << "headroom " << headroom;
    }
}

}  // namespace

}  // namespace apptest
