// Commands that find nothing to act on, run as a person runs them (keys to the window, menu
// entries): each says so on the status line and changes nothing. Two objects, none selected
// or active, and the pointer over the empty background: the level steps, the subdivision,
// the removal, the selection commands, the freeze and the focus reach nothing. A level step
// from a level with every face hidden has nothing shown to carry.
#include "WindowFixture.h"

#include "app/window/Tevrin.h"
#include "foundation/OperationBuffer.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QCoreApplication>
#include <QTest>

#include <utility>

namespace apptest {
namespace {

class IdleCommandsTest : public MainWindowTest {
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
    // The faces each level holds, and the levels, of every object: what a command that did
    // nothing leaves as it was.
    QString Shape() const
    {
        QString shape;
        for (Object *object = m_window->GetScene()->m_pObjects; object; object = object->m_pNextObject) {
            shape += QStringLiteral("%1: %2 levels, active %3;").arg(object->GetObjectName()).arg(object->LevelCount())
                         .arg(object->m_pActiveLevel ? object->m_pActiveLevel->m_iFaceCount : 0);
            for (int i = 0; i < object->LevelCount(); ++i)
                shape += QStringLiteral(" %1 selected").arg(object->GetLevel(i)->m_iSelectedFaces);
        }
        return shape;
    }
};

TEST_F(IdleCommandsTest, ACommandThatReachesNothingSaysSo)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = *m_window->GetInterface();
    ASSERT_NE(ImportFirst(Shipped("Cube")), nullptr);
    controller.OpenFile(true, Shipped("Torus"), 0);
    Interface::Redraw();
    Settle();
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 2);
    controller.SetActiveObject(nullptr);
    SceneView &view = *m_window->GetView();
    QTest::mouseMove(&view, QPoint(3, 3));
    Settle();
    ASSERT_EQ(controller.m_cHit.mesh, nullptr) << "the pointer is over the background";

    const QString noObject = QStringLiteral(": no object is selected, active or under the pointer.");
    // Every command that did nothing because it reached nothing says so in one colour, the
    // note's (red is for a refusal or an error).
    constexpr int kNothingReached = 1;
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList menu;
        QString status;
    } kCases[] = {
        {"Shift+D", Qt::Key_D, Qt::ShiftModifier, {}, QStringLiteral("Nothing subdivided") + noObject},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, {}, QStringLiteral("Cannot step up") + noObject},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, {}, QStringLiteral("Cannot step down") + noObject},
        {"Delete Highest Level", Qt::Key_unknown, {}, {"Mesh", "Delete Highest Level"},
         QStringLiteral("No level deleted") + noObject},
        {"Move Levels Data", Qt::Key_unknown, {}, {"Mesh", "Move Levels Data"},
         QStringLiteral("No levels moved") + noObject},
        {"Shift+M", Qt::Key_M, Qt::ShiftModifier, {}, QStringLiteral("Nothing frozen") + noObject},
        {"Ctrl+]", Qt::Key_BracketRight, Qt::ControlModifier, {}, QStringLiteral("Nothing to grow: no face is selected.")},
        {"Select Border", Qt::Key_unknown, {}, {"Edit", "Select Border"},
         QStringLiteral("No border edge selected: the objects reached have no open border.")},
        {"Remove Selected", Qt::Key_unknown, {}, {"Edit", "Remove Selected"},
         QStringLiteral("Nothing removed: no face is selected.")},
        {"Remove Hidden", Qt::Key_unknown, {}, {"Edit", "Remove Hidden"},
         QStringLiteral("Nothing removed: no face is hidden.")},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, {}, QStringLiteral("Nothing to deselect: no face or object is selected.")},
        {"Shift+S", Qt::Key_S, Qt::ShiftModifier, {}, QStringLiteral("Nothing selected: no face is under the pointer.")},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, {}, QStringLiteral("Nothing selected: no face is under the pointer.")},
        {"F", Qt::Key_F, Qt::NoModifier, {}, QStringLiteral("Nothing to focus on: no object is under the pointer.")},
    };
    const QString before = Shape();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        Tevrin::SetStatusMessage(0, QString());
        if (c.menu.isEmpty())
            QTest::keyClick(m_window.get(), c.key, c.modifiers);
        else
            RunMenu(c.menu);
        Settle();
        EXPECT_EQ(m_window->GetStatusMessage(), c.status);
        EXPECT_EQ(m_window->GetStatusState(), kNothingReached);
        EXPECT_EQ(Shape(), before);
    }
    // Every face selected, a second Select All says there is nothing left to select.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    Settle();
    const QString selected = Shape();
    EXPECT_NE(selected, before);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Every face shown is already selected."));
    EXPECT_EQ(m_window->GetStatusState(), kNothingReached);
    EXPECT_EQ(Shape(), selected);
}

// A level whose every face is hidden, with levels above and below it: each step has nothing
// shown to carry and says so as a note, changing nothing (it said the level above "could not
// be loaded" in red, and the step down said nothing).
TEST_F(IdleCommandsTest, AStepFromALevelWithEveryFaceHiddenSaysNothingIsShown)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = *m_window->GetInterface();
    Object *cube = ImportFirst(Shipped("Cube"));
    ASSERT_NE(cube, nullptr);
    controller.SetActiveObject(cube);
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ShiftModifier);
        Settle();
    }
    ASSERT_EQ(cube->LevelCount(), 3);
    QTest::keyClick(m_window.get(), Qt::Key_PageDown);
    Settle();
    ASSERT_EQ(cube->m_pActiveLevel, cube->GetLevel(1));
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_H);
    Settle();
    const SubdivLevel &shown = *cube->m_pActiveLevel;
    ASSERT_EQ(shown.m_iHiddenFaces, shown.m_iFaceCount);
    const QString before = Shape();
    const uint64_t history = Interface::UndoStack()->Tell();
    for (const auto &[key, way] : {std::pair{Qt::Key_PageUp, "up"}, std::pair{Qt::Key_PageDown, "down"}}) {
        SCOPED_TRACE(way);
        Tevrin::SetStatusMessage(0, QString());
        QTest::keyClick(m_window.get(), key);
        Settle();
        EXPECT_EQ(m_window->GetStatusMessage(),
                  QStringLiteral("Nothing stepped %1 on %2: no face of level 1 is shown.")
                      .arg(QLatin1String(way), cube->GetObjectName()));
        EXPECT_EQ(m_window->GetStatusState(), 1);
        EXPECT_EQ(Shape(), before);
        EXPECT_EQ(Interface::UndoStack()->Tell(), history) << "the history stays";
    }
}

}  // namespace
}  // namespace apptest
