// Level files of one object removed from the program's temporary folder while its levels live
// on the hard drive (a temp cleaner, a disk fault): each way a save starts asks whether to
// keep the rest of the scene, names the object and the missing file, writes the rest when
// the person agrees (nothing but the cameras, lights and tools when that object was the only
// one), and the file opens; a refusal writes nothing and says why.
#include "LevelsOnDiskTest.h"

#include "gui/common/ModalDialogs.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "viewport/view/SceneView.h"

#include <QFile>
#include <QMenu>

#include <algorithm>

#include <ostream>
#include <string>
#include <vector>

namespace apptest {

namespace {

// The Save As dialog answered with a name.
class SaveAsModals : public GUI::ModalDialogs {
public:
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        chosenFilter = filter;
        return save;
    }
    QString save;
};

enum class Route { kCtrlS, kSaveAs, kRecent, kExit };

struct SaveCase {
    const char *name;
    Route route;
    std::vector<int> answers;  // to the questions the route asks, in order
    bool saved;                // the rest of the scene reaches the file
    int grids = 2;             // the first loses its files
};

void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.name; }

class LostFilesTest : public LevelsOnDiskTest {
protected:
    // Grids side by side; the first subdivided on its left half, its levels moved to the drive
    // and their files removed.
    void LoseTheFirstObjectsFiles(int grids = 2)
    {
        BuildGrids(grids);
        Press(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.5f, 1.1f);
        Press(Qt::Key_D, Qt::ShiftModifier);
        MoveLevelsData();
        Object &first = *Scene::GetCurrent()->m_pObjects;
        ASSERT_TRUE(first.m_bLevelsOnDisk);
        ASSERT_TRUE(first.LevelsParked());
        ASSERT_TRUE(!first.m_pNextObject || !first.m_pNextObject->m_bLevelsOnDisk);
        for (SubdivLevel *level = &first; level; level = level->m_pNext)
            for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind)
                QFile::remove(LevelSwapFiles::Path(level->m_sSwapBase, LevelSwapFiles::Kind(kind)));
    }

    // The middle of the second object on the view, found by the program's own pick.
    QPoint SecondObjectsMiddle()
    {
        const Object *second = Scene::GetCurrent()->m_pObjects->m_pNextObject;
        const QRect view = View().rect();
        int x0 = view.right(), x1 = -1, y0 = view.bottom(), y1 = -1;
        for (int y = 0; y < view.height(); y += 3)
            for (int x = 0; x < view.width(); x += 3)
                if (InteractionHost().Pick(float(x), float(y)).object == second) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return {(x0 + x1) / 2, (y0 + y1) / 2};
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
            ASSERT_TRUE(Scene::GetCurrent()->m_bModified);
            Controller().AskSaveModified(QStringLiteral("Exit"));
            break;
        }
    }

    SaveAsModals m_modals;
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
    EXPECT_TRUE(c.route == Route::kRecent || Scene::GetCurrent()->m_bModified);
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

}  // namespace

}  // namespace apptest
