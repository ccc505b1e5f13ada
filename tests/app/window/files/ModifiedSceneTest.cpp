// The scene's unsaved state as the person meets it in the running window: a change the undo
// history cannot take back keeps the scene unsaved until it is saved, whatever Ctrl+Z finds
// after it, so that Exit, New Scene and Open ask; strokes made after a save and all undone
// leave nothing to save; a level command that changes nothing keeps the history; what the
// Create menu adds is a change to save; a digest of the scene that cannot be taken asks.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/common/ModalDialogs.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "scene/UnsavedChanges.h"
#include "support/FileAnswers.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace apptest {
namespace {

class ModifiedSceneTest : public LevelCommandsTest {
protected:
    void Start(int objects)
    {
        BuildGrids(objects);
        m_files.save = File(QStringLiteral("scene.tev"));
        m_files.open = m_files.save;  // Open asks about the scene once a file is chosen
        m_files.import = File(QStringLiteral("more.obj"));
        WriteGrid(m_files.import, 4, -2.5f);
        UseModals(m_files);
    }
    bool Modified() const { return Scene::GetCurrent()->Unsaved().Marked(); }
    Object &Grid() const { return *Scene::GetCurrent()->m_pObjects; }
    const Mesh &Shown() const { return Grid().m_pActiveLevel ? *Grid().m_pActiveLevel : Grid(); }
    uint64_t UndoDepth() const { return Interface::UndoStack()->Tell(); }
    // A stroke of the first brush across the grid's lower half, which no case removes.
    void StrokeAcross()
    {
        Key(Qt::Key_1);
        const QPoint middle = m_grid.center() + QPoint(0, m_grid.height() / 4);
        Stroke(middle - QPoint(20, 0), middle + QPoint(20, 0));
    }
    void SelectAll() { Key(Qt::Key_A, Qt::ControlModifier); }
    // A rectangle selection over the grid's upper left quarter, the rest deselected.
    void SelectCorner()
    {
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_V);
        Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
    }
    // The questions File > Exit, New Scene and Open put, each answered Cancel: the scene stays.
    QStringList Questions()
    {
        Recorder().Clear();
        Recorder().answers = {2, 2, 2};
        Menu("File", "Exit");
        Menu("File", "New Scene");
        Menu("File", "Open");
        QStringList asked;
        for (const QString &box : Recorder().boxes)
            asked << box.section(QLatin1Char(':'), 0, 0);
        return asked;
    }

    testsupport::FileAnswers m_files;
};

// Each change the history cannot take back, made after a save and a stroke: Ctrl+Z at once,
// then a stroke and two Ctrl+Z, leave the scene unsaved, and each way out asks. Ctrl+S then
// saves it, for the next case.
TEST_F(ModifiedSceneTest, AChangeTheHistoryCannotTakeBackStaysUnsavedWhateverAnUndoFinds)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene")};
    const struct {
        const char *change;
        std::function<void()> run;
    } cases[] = {
        {"a subdivision", [&] { SelectAll(), Key(Qt::Key_D, Qt::ShiftModifier), Key(Qt::Key_D, Qt::ControlModifier); }},
        {"a step down", [&] { Key(Qt::Key_PageDown); }},
        {"a step up", [&] { Key(Qt::Key_PageUp); }},
        {"Move Levels Data to the drive", [&] { Recorder().answers = {0}, Menu("Mesh", "Move Levels Data"); }},
        {"Move Levels Data to memory", [&] { Recorder().answers = {0}, Menu("Mesh", "Move Levels Data"); }},
        {"Delete Highest Level", [&] { Key(Qt::Key_PageDown), Menu("Mesh", "Delete Highest Level"); }},
        {"Remove Selected", [&] { SelectCorner(), Menu("Edit", "Remove Selected"); }},
        {"Unremove All", [&] { Menu("Edit", "Unremove All"); }},
        {"Remove Hidden", [&] { SelectCorner(), Key(Qt::Key_H), Menu("Edit", "Remove Hidden"); }},
        {"an import into the scene", [&] { Menu("File", "Import"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(Modified()) << "saved";
        StrokeAcross();
        const uint64_t strokes = UndoDepth();
        c.run();
        ASSERT_LT(UndoDepth(), strokes) << "the change empties the history";
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Modified()) << "Ctrl+Z at once";
        EXPECT_EQ(Questions(), askers);
        StrokeAcross();
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Modified()) << "a stroke after it, undone";
        EXPECT_EQ(Questions(), askers);
    }
}

// Cameras, lights and materials the Create menu adds are saved with the scene, and no undo
// takes them back: after a save, each leaves the scene differing from its file (the outline
// holds them), Ctrl+Z as well, and each way out asks.
TEST_F(ModifiedSceneTest, WhatTheCreateMenuAddsLeavesTheSceneUnsaved)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene")};
    for (const char *entry : {"Camera", "Light", "Material"}) {
        SCOPED_TRACE(entry);
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(Modified()) << "saved";
        Menu("Create", entry);
        EXPECT_TRUE(Scene::GetCurrent()->DiffersFromFile());
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Scene::GetCurrent()->DiffersFromFile()) << "Ctrl+Z with nothing of it to undo";
        EXPECT_EQ(Questions(), askers);
    }
}

// Strokes after a save, all undone, leave the scene as saved, and a redo back to the save as
// well; undoing past the save and stroking anew loses the saved state for good. New Scene
// then clears without a question.
TEST_F(ModifiedSceneTest, UndoingEveryStrokeSinceTheSaveLeavesNothingToSave)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    StrokeAcross();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Modified());
    StrokeAcross();
    StrokeAcross();
    EXPECT_TRUE(Modified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Modified()) << "one stroke since the save is left";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Modified()) << "back at the save";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Modified()) << "the stroke before the save is undone";
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_FALSE(Modified()) << "redone back to the save";
    Key(Qt::Key_Z, Qt::ControlModifier);
    StrokeAcross();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Modified()) << "the saved state went with the redo history";

    Key(Qt::Key_S, Qt::ControlModifier);
    StrokeAcross();
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(Modified());
    Recorder().Clear();
    Menu("File", "New Scene");
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    EXPECT_EQ(Scene::GetCurrent()->GetObjectCount(), 0);
}

// A digest of the scene's outline that cannot be taken, now or when the scene was saved, counts
// as a difference: every way out asks rather than lose the scene.
TEST_F(ModifiedSceneTest, ADigestThatCannotBeTakenCountsAsADifference)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene")};
    const UnsavedChanges::Digest refused = [](Scene &) -> std::optional<uint64_t> { return std::nullopt; };
    for (const bool atTheSave : {false, true}) {
        SCOPED_TRACE(atTheSave ? "not taken at the save" : "not taken now");
        UnsavedChanges &unsaved = Scene::GetCurrent()->Unsaved();
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(Scene::GetCurrent()->DiffersFromFile()) << "saved, the digest taken";
        if (atTheSave) {
            unsaved.TakeDigestWith(refused);
            Key(Qt::Key_S, Qt::ControlModifier);
            unsaved.TakeDigestWith(nullptr);
        } else {
            unsaved.TakeDigestWith(refused);
        }
        ASSERT_FALSE(Modified()) << "no mark: the digest alone answers";
        EXPECT_TRUE(Scene::GetCurrent()->DiffersFromFile());
        EXPECT_EQ(Questions(), askers);
        unsaved.TakeDigestWith(nullptr);
    }
}

// Faces shown or hidden leave the scene unsaved until each is shown as its file has it: faces
// hidden at the save and shown again ask, the show undone leaves nothing to save and redone
// asks again. An object's eye off and on lets go of the selection it hid, which asks.
TEST_F(ModifiedSceneTest, FacesShownOrHiddenAskUntilEachIsShownAsTheFileHasIt)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene")};
    Scene &scene = *Scene::GetCurrent();
    // A way out that finds nothing to ask would end the window.
    const auto asked = [&] { return scene.DiffersFromFile() ? Questions() : QStringList(); };
    SelectCorner();
    Key(Qt::Key_H);
    ASSERT_GT(Shown().m_iHiddenFaces, 0u);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(scene.DiffersFromFile()) << "saved";
    Key(Qt::Key_U);
    ASSERT_EQ(Shown().m_iHiddenFaces, 0u);
    EXPECT_TRUE(Grid().m_bVisible) << "the outline holds no face";
    EXPECT_EQ(asked(), askers) << "shown";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(scene.DiffersFromFile()) << "the show undone";
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(asked(), askers) << "the show redone";

    SelectAll();
    ASSERT_GT(Shown().m_iSelectedFaces, 0u);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(scene.DiffersFromFile()) << "saved with a selection";
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    for (int click = 0; click < 2; ++click) {
        GUI::LayerList *list = GUI::LayerList::First();
        ASSERT_NE(list, nullptr);
        list->UpdateLayers(true);
        auto *eye = qobject_cast<QToolButton *>(
            list->GetTree()->itemWidget(list->FindRow(nullptr), GUI::QTvLayerList::kVisible));
        ASSERT_NE(eye, nullptr);
        QTest::mouseClick(eye, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Grid().m_bVisible, click == 1);
    }
    EXPECT_EQ(Shown().m_iSelectedFaces, 0u);
    EXPECT_EQ(asked(), askers) << "the selection went";
}

// A scene just opened, its selection changed and taken back by each road: nothing is left to
// save and no way out asks; a selection left changed asks.
TEST_F(ModifiedSceneTest, ASelectionTakenBackLeavesNothingToSave)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    Key(Qt::Key_S, Qt::ControlModifier);
    Recorder().answers = {};
    Controller().OpenFile(false, m_files.save, 0);
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    FindFirstObject();
    Scene &scene = *Scene::GetCurrent();
    ASSERT_FALSE(scene.DiffersFromFile()) << "just opened";
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene")};
    const struct {
        const char *road;
        std::function<void()> run;
        bool differs;
    } cases[] = {
        {"Ctrl+A, Ctrl+D", [&] { SelectAll(), Key(Qt::Key_D, Qt::ControlModifier); }, false},
        {"Ctrl+A, Ctrl+Z", [&] { SelectAll(), Key(Qt::Key_Z, Qt::ControlModifier); }, false},
        {"a rectangle, Ctrl+D", [&] { SelectCorner(), Key(Qt::Key_D, Qt::ControlModifier); }, false},
        {"Ctrl+A, Ctrl+D, Ctrl+Z, Ctrl+Z",
         [&] {
             SelectAll(), Key(Qt::Key_D, Qt::ControlModifier);
             Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier);
         },
         false},
        {"Ctrl+A", [&] { SelectAll(); }, true},
        {"Ctrl+A, Ctrl+D, Ctrl+Z", [&] { SelectAll(), Key(Qt::Key_D, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_FALSE(scene.DiffersFromFile());
        ASSERT_EQ(Shown().m_iSelectedFaces, 0u);
        c.run();
        EXPECT_EQ(scene.DiffersFromFile(), c.differs);
        if (c.differs) {
            EXPECT_EQ(Questions(), askers);
            Key(Qt::Key_D, Qt::ControlModifier);
            EXPECT_FALSE(scene.DiffersFromFile()) << "the selection taken back at last";
        }
    }
}

// A scene saved with a selection set, just opened: the set's row clicked and the selection
// taken back leaves nothing to save; the pick left asks.
TEST_F(ModifiedSceneTest, ASetsPickTakenBackLeavesNothingToSave)
{
    REQUIRE_WINDOW_GL();
    Start(1);
    struct : testsupport::FileAnswers {
        bool GetText(QWidget *, const QString &, const QString &, QString &) override { return true; }
    } answers;
    static_cast<testsupport::FileAnswers &>(answers) = m_files;
    UseModals(answers);
    SelectCorner();
    Menu("Create", "Selection Set");
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    Recorder().answers = {};
    Controller().OpenFile(false, m_files.save, 0);
    FindFirstObject();
    Scene &scene = *Scene::GetCurrent();
    ASSERT_FALSE(scene.DiffersFromFile()) << "just opened";
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    ASSERT_GT(Shown().m_iSelectedFaces, 0u);
    EXPECT_TRUE(scene.DiffersFromFile()) << "the pick left";
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(scene.DiffersFromFile()) << "the pick taken back by Ctrl+D";
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(scene.DiffersFromFile()) << "the pick taken back by Ctrl+Z";
}

// A level command refused or with nothing to act on keeps the history: the stroke before it
// is still undone by Ctrl+Z, and the scene's unsaved state is as it was.
TEST_F(ModifiedSceneTest, ALevelCommandThatChangesNothingKeepsTheHistory)
{
    REQUIRE_WINDOW_GL();
    Start(2);
    const auto nothingReached = [&] {
        Controller().SetActiveObject(nullptr);
        MoveTo(QPoint(3, 3));
    };
    const struct {
        const char *command;
        std::function<void()> prepare, run;
    } cases[] = {
        {"Page Up on the only level", {}, [&] { Key(Qt::Key_PageUp); }},
        {"Page Down on level 0", {}, [&] { Key(Qt::Key_PageDown); }},
        {"Delete Highest Level on one level", {}, [&] { Menu("Mesh", "Delete Highest Level"); }},
        {"Remove Selected with nothing selected", [&] { Key(Qt::Key_D, Qt::ControlModifier); },
         [&] { Menu("Edit", "Remove Selected"); }},
        {"Remove Hidden with nothing hidden", {}, [&] { Menu("Edit", "Remove Hidden"); }},
        {"Unremove All with nothing removed", {}, [&] { Menu("Edit", "Unremove All"); }},
        {"Recreate Level UVs on one level", {}, [&] { Menu("Mesh", "Recreate Level UVs"); }},
        {"Move Levels Data answered Cancel", {}, [&] { Recorder().answers = {1}, Menu("Mesh", "Move Levels Data"); }},
        {"Shift+D with no object reached", nothingReached, [&] { Key(Qt::Key_D, Qt::ShiftModifier); }},
        {"Page Up with no object reached", nothingReached, [&] { Key(Qt::Key_PageUp); }},
        {"Delete Highest Level with no object reached", nothingReached,
         [&] { Menu("Mesh", "Delete Highest Level"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        Controller().SetActiveObject(&Grid());
        Key(Qt::Key_S, Qt::ControlModifier);
        const std::vector<General::Vector> before = Positions(Shown());
        StrokeAcross();
        ASSERT_NE(Positions(Shown()), before);
        if (c.prepare)
            c.prepare();
        const uint64_t depth = UndoDepth();
        c.run();
        EXPECT_EQ(UndoDepth(), depth);
        EXPECT_EQ(Grid().LevelCount(), 1);
        EXPECT_TRUE(Modified());
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Positions(Shown()), before) << "the stroke is undone";
        EXPECT_FALSE(Modified()) << "back at the save";
    }
}

}  // namespace
}  // namespace apptest
