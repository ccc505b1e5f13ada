// Delete and the hide, show and lock commands, run as a person runs them (keys to the window,
// menu entries), say on the status line what they did. One that finds nothing to act on says
// so as a note and changes nothing: not the scene, not the undo or redo history, not the
// modified flag (each said a plain "done" and some recorded an empty action).
#include "WindowFixture.h"

#include "app/window/Tevrin.h"
#include "foundation/OperationBuffer.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QCoreApplication>
#include <QTest>

namespace apptest {
namespace {

constexpr int kActed = 0, kNothingToActOn = 1;

// A command as a person gives it: a key, or a menu entry when `menu` is set.
struct Command {
    const char *what;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList menu = {};
};

const Command kDelete{"Delete", Qt::Key_Delete};
const Command kHide{"H", Qt::Key_H};
const Command kLock{"Shift+F", Qt::Key_F, Qt::ShiftModifier};
const Command kShowAll{"U", Qt::Key_U};
const Command kShowSelected{"Ctrl+U", Qt::Key_U, Qt::ControlModifier};
const Command kHideCurves{"Ctrl+H", Qt::Key_H, Qt::ControlModifier};
const Command kUnlockAll{"Ctrl+Shift+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier};
const Command kHideUnselected{"Hide Unselected", Qt::Key_unknown, {}, {"Display", "Hide Unselected"}};
const Command kHideAll{"Hide All", Qt::Key_unknown, {}, {"Display", "Hide All"}};
const Command kInvertLocked{"Invert Locked", Qt::Key_unknown, {}, {"Edit", "Invert Locked"}};

class HideLockStatusTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL())
            Build();
    }
    static QString Shipped(const char *name)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/") + QLatin1String(name) +
               QStringLiteral(".obj");
    }
    // Cube and Torus, neither selected nor active.
    void TwoObjects()
    {
        ASSERT_NE(ImportFirst(Shipped("Cube")), nullptr);
        m_window->GetInterface()->OpenFile(true, Shipped("Torus"), 0);
        Interface::Redraw();
        Settle();
        ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 2);
        m_window->GetInterface()->SetActiveObject(nullptr);
    }
    // The pointer over the view pixel; the object under it, or null.
    Object *PointAt(QPoint at)
    {
        QTest::mouseMove(m_window->GetView(), at);
        Settle();
        return m_window->GetInterface()->m_cHit.mesh ? m_window->GetInterface()->m_cHit.object : nullptr;
    }
    Object *PointAtTheMiddle() { return PointAt(m_window->GetView()->rect().center()); }
    void PointAtTheBackground() { ASSERT_EQ(PointAt(QPoint(3, 3)), nullptr) << "the pointer is over the background"; }
    void Give(const Command &command)
    {
        Tevrin::SetStatusMessage(0, QString());
        if (command.menu.isEmpty())
            QTest::keyClick(m_window.get(), command.key, command.modifiers);
        else
            RunMenu(command.menu);
        Settle();
    }
    // What a command that acted on nothing must leave as it was.
    QString State() const
    {
        const Scene &scene = *m_window->GetScene();
        QString state = QStringLiteral("undo %1, redo %2, modified %3, unrecorded %4;")
                            .arg(qulonglong(Interface::UndoStack()->Tell()))
                            .arg(qulonglong(Interface::RedoStack()->Tell()))
                            .arg(int(scene.Unsaved().Marked()))
                            .arg(int(scene.Unsaved().HasUnrecordedChange()));
        for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
            state += QStringLiteral(" %1%2:").arg(object->GetObjectName(),
                                                    object->m_bLocked ? QStringLiteral(" locked") : QString());
            for (int i = 0; i < object->LevelCount(); ++i)
                state += QStringLiteral(" %1 hidden %2 selected").arg(object->GetLevel(i)->m_iHiddenFaces)
                             .arg(object->GetLevel(i)->m_iSelectedFaces);
        }
        return state;
    }
    // The command says `status` as a note and leaves the scene, the histories and the
    // modified flag as they were.
    void ExpectNothingDone(const Command &command, const QString &status)
    {
        SCOPED_TRACE(command.what);
        const QString before = State();
        Give(command);
        EXPECT_EQ(m_window->GetStatusMessage(), status);
        EXPECT_EQ(m_window->GetStatusState(), kNothingToActOn);
        EXPECT_EQ(State(), before);
    }
    void ExpectDone(const Command &command, const QString &status)
    {
        SCOPED_TRACE(command.what);
        Give(command);
        EXPECT_EQ(m_window->GetStatusMessage(), status);
        EXPECT_EQ(m_window->GetStatusState(), kActed);
    }
};

TEST_F(HideLockStatusTest, OnAnEmptySceneEachCommandSaysThereIsNothingAndChangesNothing)
{
    REQUIRE_WINDOW_GL();
    ASSERT_EQ(m_window->GetScene()->m_pObjects, nullptr);
    ASSERT_EQ(m_window->GetScene()->m_pCurves, nullptr);
    const struct {
        Command command;
        const char *status;
    } kCases[] = {
        {kDelete, "Nothing deleted: the scene holds no object."},
        {kHide, "Nothing hidden: the scene holds no object."},
        {kLock, "Nothing locked: the scene holds no object."},
        {kShowAll, "Nothing shown: no face or curve is hidden."},
        {kShowSelected, "Nothing shown: the scene holds no object."},
        {kHideCurves, "Nothing hidden: the scene holds no curve."},
        {kUnlockAll, "Nothing unlocked: the scene holds no object."},
        {kHideUnselected, "Nothing hidden: the scene holds no object."},
        {kHideAll, "Nothing hidden: the scene holds no object."},
        {kInvertLocked, "Nothing to invert: the scene holds no object."},
    };
    for (const auto &c : kCases)
        ExpectNothingDone(c.command, QLatin1String(c.status));
}

// Two objects, none targeted, with an action to undo and one to redo and the scene as after
// a save: a command that reaches nothing keeps both histories and the saved state.
TEST_F(HideLockStatusTest, ACommandThatReachesNothingKeepsTheHistoriesAndTheSavedState)
{
    REQUIRE_WINDOW_GL();
    TwoObjects();
    for (const Command &step : {Command{"Shift+I", Qt::Key_I, Qt::ShiftModifier},
                                Command{"Shift+I", Qt::Key_I, Qt::ShiftModifier},
                                Command{"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier}})
        Give(step);
    ASSERT_TRUE(Interface::CanUndo());
    ASSERT_TRUE(Interface::CanRedo());
    m_window->GetScene()->MatchesFile();
    PointAtTheBackground();

    const QString noTarget = QStringLiteral(": no object is selected, active or under the pointer.");
    const struct {
        Command command;
        QString status;
    } kCases[] = {
        {kDelete, QStringLiteral("Nothing deleted: no face is selected and no object is under the pointer.")},
        {kHide, QStringLiteral("Nothing hidden") + noTarget},
        {kLock, QStringLiteral("Nothing locked") + noTarget},
        {kShowAll, QStringLiteral("Nothing shown: no face or curve is hidden.")},
        {kShowSelected, QStringLiteral("Nothing shown: no face is hidden.")},
        {kHideCurves, QStringLiteral("Nothing hidden: the scene holds no curve.")},
        {kUnlockAll, QStringLiteral("Nothing unlocked: no object is locked.")},
    };
    for (const auto &c : kCases)
        ExpectNothingDone(c.command, c.status);
}

TEST_F(HideLockStatusTest, EachCommandSaysWhatItDidOrThatItFoundNothing)
{
    REQUIRE_WINDOW_GL();
    TwoObjects();
    const Scene &scene = *m_window->GetScene();
    const QString cube = scene.m_pObjects->GetObjectName(), torus = scene.m_pObjects->m_pNextObject->GetObjectName();
    Object *under = PointAtTheMiddle();
    ASSERT_NE(under, nullptr) << "an object under the middle of the view";
    const QString name = under->GetObjectName();

    // H over an object hides it, and it becomes the active object: off it, H finds nothing
    // of it left to hide, and Ctrl+U shows it again, no object being selected.
    ExpectDone(kHide, QStringLiteral("Hid every face of %1.").arg(name));
    PointAtTheBackground();
    ExpectNothingDone(kHide, QStringLiteral("Nothing hidden: no face of %1 is shown.").arg(name));
    ExpectDone(kShowSelected, QStringLiteral("Showed the hidden faces of %1.").arg(name));
    ExpectDone(kHide, QStringLiteral("Hid every face of %1.").arg(name));
    ExpectDone(kShowAll, QStringLiteral("Showed the hidden faces of %1.").arg(name));
    ExpectNothingDone(kShowAll, QStringLiteral("Nothing shown: no face or curve is hidden."));

    ExpectDone(kLock, QStringLiteral("Locked %1.").arg(name));
    ExpectDone(kLock, QStringLiteral("Unlocked %1.").arg(name));
    ExpectDone(kLock, QStringLiteral("Locked %1.").arg(name));
    const QString other = name == cube ? torus : cube;
    ExpectDone(kInvertLocked, QStringLiteral("Locked %1; unlocked %2.").arg(other, name));
    ExpectDone(kUnlockAll, QStringLiteral("Unlocked %1.").arg(other));

    ExpectDone(kHideAll, QStringLiteral("Hid every face of %1, %2.").arg(cube, torus));
    ExpectNothingDone(kHideAll, QStringLiteral("Nothing hidden: the scene shows no face."));
    ExpectNothingDone(kHideUnselected, QStringLiteral("Nothing hidden: the scene shows no face."));
    ExpectDone(kShowAll, QStringLiteral("Showed the hidden faces of %1, %2.").arg(cube, torus));
    Give({"Ctrl+A", Qt::Key_A, Qt::ControlModifier});
    ExpectNothingDone(kHideUnselected, QStringLiteral("Nothing hidden: every face shown is selected."));
    Give({"Ctrl+D", Qt::Key_D, Qt::ControlModifier});

    // Delete with no face selected takes the object under the pointer whole, and names it.
    m_window->GetInterface()->SetActiveObject(nullptr);
    under = PointAtTheMiddle();
    ASSERT_NE(under, nullptr);
    const QString deleted = under->GetObjectName();
    ExpectDone(kDelete, QStringLiteral("Deleted %1.").arg(deleted));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_NE(scene.m_pObjects->GetObjectName(), deleted);
    Give({"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier});
    EXPECT_EQ(scene.GetObjectCount(), 2);
}

}  // namespace
}  // namespace apptest
