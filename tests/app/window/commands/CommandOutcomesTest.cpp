// What a command leaves, as the person gives it in the running window: one that finds nothing
// says so on yellow and records nothing (the Ctrl+Z after it takes back the stroke before it);
// one that acts says what it did on the plain background. A Delete and its undo take and give
// back the object's selection sets whole, and leave the scene as a save before the Delete
// wrote it; a set made before a Delete of some of its faces, picked, selects the faces of it
// left (all of them after the undo, the same after a save and reopen); a Delete given on an
// Object List row deletes no object the pointer crossed in the view before.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "scene/OperationType.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"
#include "support/FileAnswers.h"
#include "support/RecordingShell.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace apptest {
namespace {

constexpr int kActed = 0, kNothingDone = 1;

// A command as a person gives it: a key, or a menu entry when `menu` is set.
struct Command {
    const char *what;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char *menu = nullptr;
    const char *entry = nullptr;
};

const Command kFreezeSelected{"Shift+M", Qt::Key_M, Qt::ShiftModifier};
const Command kInvertFreeze{"Shift+I", Qt::Key_I, Qt::ShiftModifier};
const Command kUnfreezeAll{"Shift+U", Qt::Key_U, Qt::ShiftModifier};
const Command kShowSelected{"Ctrl+U", Qt::Key_U, Qt::ControlModifier};
const Command kHide{"H", Qt::Key_H};
const Command kSubdivide{"Shift+D", Qt::Key_D, Qt::ShiftModifier};
const Command kRemoveSelected{"Remove Selected", Qt::Key_unknown, {}, "Edit", "Remove Selected"};
const Command kRemoveHidden{"Remove Hidden", Qt::Key_unknown, {}, "Edit", "Remove Hidden"};
const Command kStepDown{"PgDown", Qt::Key_PageDown};
const Command kStepUp{"PgUp", Qt::Key_PageUp};
const Command kMoveLevels{"Move Levels Data", Qt::Key_unknown, {}, "Mesh", "Move Levels Data"};
const Command kRecreateUVs{"Recreate Level UVs", Qt::Key_unknown, {}, "Mesh", "Recreate Level UVs"};
const Command kUnremoveAll{"Unremove All", Qt::Key_unknown, {}, "Edit", "Unremove All"};
const Command kUnremoveSelected{"Unremove Selected", Qt::Key_unknown, {}, "Edit", "Unremove Selected"};
const Command kSelectAll{"Ctrl+A", Qt::Key_A, Qt::ControlModifier};
const Command kInvertSelection{"Invert Selection", Qt::Key_unknown, {}, "Edit", "Invert Selection"};
const Command kDeselectAll{"Ctrl+D", Qt::Key_D, Qt::ControlModifier};
const Command kUndo{"Undo", Qt::Key_unknown, {}, "Edit", "Undo"};
const Command kRedo{"Shift+Z", Qt::Key_Z, Qt::ShiftModifier};

const QString kHistoryEmptied =
    QStringLiteral(" The undo history was emptied: earlier changes can no longer be undone or redone.");

class CommandOutcomesTest : public LevelCommandsTest {
protected:
    Object &Grid() const { return *Scene::GetCurrent()->m_pObjects; }
    uint64_t UndoDepth() const { return Interface::UndoStack()->Tell(); }
    QString Status() const { return m_window->GetStatusMessage(); }
    int State() const { return m_window->GetStatusState(); }
    // The status line is emptied first unless `keepWords`: then only the command's own words
    // take the place of those before it.
    void Give(const Command &command, bool keepWords = false)
    {
        if (!keepWords)
            Tevrin::SetStatusMessage(0, QString());
        if (command.menu)
            Menu(command.menu, command.entry);
        else
            Key(command.key, command.modifiers);
    }
    // A table's step made ready: its set-up, then the pointer on the background; the history's
    // depth then.
    uint64_t Ready(const std::function<void()> &setUp)
    {
        if (setUp)
            setUp();
        PointAtTheBackground();
        return UndoDepth();
    }
    // One grid subdivided twice by Shift+D with the pointer on the background.
    void GridOnLevelTwo()
    {
        BuildGrids(1);
        PointAtTheBackground();
        Give(kSubdivide);
        Give(kSubdivide);
    }
    // Page Down from level 2 of the grid, then from level 1: each steps, not refused, and every
    // level keeps the faces `whole` counts.
    void StepDownToEachLevel(const std::vector<unsigned> &whole);
    // The pointer over the view's corner, on no object: commands reach the only object.
    void PointAtTheBackground()
    {
        MoveTo(QPoint(3, 3));
        ASSERT_EQ(Controller().m_cHit.mesh, nullptr);
    }
    void StrokeAcross()
    {
        Key(Qt::Key_1);
        const QPoint middle = m_grid.center() + QPoint(0, m_grid.height() / 4);
        Stroke(middle - QPoint(20, 0), middle + QPoint(20, 0));
    }
    // The grid's upper left quarter selected (the lower right one with `far`), the rest not.
    void SelectCorner(bool far = false)
    {
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_V);
        if (far)
            Rectangle(m_grid.center(), m_grid.bottomRight() + QPoint(12, 12));
        else
            Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
        const Mesh &shown = Grid().m_pActiveLevel ? *Grid().m_pActiveLevel : Grid();
        ASSERT_GT(shown.m_iSelectedFaces, 0u);
        ASSERT_LT(shown.m_iSelectedFaces, shown.m_iFaceCount);
    }
    // The scene saved as `name` (File > Save As), the bytes written.
    QByteArray SavedAs(const char *name)
    {
        m_answers.save = File(QLatin1String(name));
        UseModals(m_answers);
        Recorder().answers = {0, 0};
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QFile file(m_answers.save);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Where two files part, for a failure's words.
    static QString Parting(const QByteArray &a, const QByteArray &b)
    {
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        return QStringLiteral("%1 and %2 bytes, parting at %3").arg(a.size()).arg(b.size()).arg(at);
    }
    // Every set in chain order, with its entries' objects, levels and faces.
    static QString Sets()
    {
        QString sets;
        for (const SelectionSet *set = Scene::GetCurrent()->m_pSelectionSets; set; set = set->m_pNext) {
            sets += set->m_sSetName + QStringLiteral(" {");
            for (const auto &entry : set->m_aEntries) {
                sets += QStringLiteral(" %1/%2:").arg(entry->level ? entry->level->GetObject()->GetObjectName()
                                                                   : QStringLiteral("none"))
                            .arg(entry->level ? entry->level->GetLevelIndex() : -1);
                for (unsigned face : entry->faces)
                    sets += QStringLiteral(" %1").arg(face);
            }
            sets += QStringLiteral(" } ");
        }
        return sets;
    }
    // One grid with a set of its upper left quarter, no face selected, and the Object List open.
    GUI::SceneInfoDialog *GridWithACornerSet()
    {
        BuildGrids(1);
        SelectCorner();
        Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Corner"), true);
        Key(Qt::Key_D, Qt::ControlModifier);
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        return GUI::SceneInfoDialog::First();
    }
    // A point of the view at fractions of the grid's box.
    QPoint At(double x, double y) const
    {
        return m_grid.topLeft() + QPoint(int(x * m_grid.width()), int(y * m_grid.height()));
    }
    void PickTheSetAfterADelete(const std::function<void()> &select);
    testsupport::FileAnswers m_answers;
};

// After a stroke, each command that finds nothing keeps the history where the stroke left it,
// so Ctrl+Z takes back the stroke; it says why on yellow.
TEST_F(CommandOutcomesTest, ACommandThatFindsNothingRecordsNothingAndSaysSo)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString name = Grid().GetObjectName();
    const struct {
        Command command;
        QString status;
        std::function<void()> setUp = {}, tearDown = {};
    } kCases[] = {
        {kUnfreezeAll, QStringLiteral("Nothing unfrozen: no face is frozen.")},
        // Faces selected are no selected object, and no face is hidden: that is said.
        {kShowSelected, QStringLiteral("Nothing shown: no face is hidden."), [this] { SelectCorner(); },
         [this] { Key(Qt::Key_D, Qt::ControlModifier); }},
        {kFreezeSelected, QStringLiteral("Nothing frozen: every face of %1 is frozen already.").arg(name),
         [this] { Give(kFreezeSelected); }, [this] { Give(kUnfreezeAll); }},
        // Every face hidden: neither an invert nor a Select All has a face to take.
        {kInvertSelection, QStringLiteral("Nothing to invert: the scene shows no face."), [this] { Give(kHide); },
         [this] { Key(Qt::Key_U); }},
        {kSelectAll, QStringLiteral("Nothing to select: the scene shows no face."), [this] { Give(kHide); },
         [this] { Key(Qt::Key_U); }},
        {kRemoveSelected, QStringLiteral("Nothing removed: no face is selected.")},
        {kRemoveHidden, QStringLiteral("Nothing removed: no face is hidden.")},
        {kStepUp, QStringLiteral("Nothing stepped up on %1: there is no level above the one shown.").arg(name)},
        {kRecreateUVs, QStringLiteral("Recreate Level UVs: no level took new texture coordinates (a level 0 keeps "
                                      "its own, a whole level keeps those it has).")},
        {kUnremoveAll, QStringLiteral("Nothing unremoved: no face of the active level or of the levels below it is "
                                      "removed.")},
        // A set of every face, none of them removed.
        {kUnremoveSelected,
         QStringLiteral("Nothing unremoved: no face of an active selection set is removed from the active level."),
         [this] {
             Key(Qt::Key_A, Qt::ControlModifier);
             Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Every face"), true)->m_bActive = true;
             Key(Qt::Key_D, Qt::ControlModifier);
         }},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.command.what);
        PointAtTheBackground();
        if (c.setUp)
            c.setUp();
        const std::vector<General::Vector> before = Positions(Grid());
        StrokeAcross();
        // A stroke over frozen faces moves nothing; the record is still there to take back.
        const std::vector<General::Vector> stroked = Positions(Grid());
        const uint64_t depth = UndoDepth();
        PointAtTheBackground();
        Give(c.command);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(State(), kNothingDone);
        EXPECT_EQ(UndoDepth(), depth) << "nothing recorded";
        EXPECT_EQ(Positions(Grid()), stroked);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Positions(Grid()), before) << "Ctrl+Z takes back the stroke";
        if (c.tearDown)
            c.tearDown();
    }
}

// In turn, as each leaves the grid for the next: the words of a command that acted, on the
// plain background, and of one that then found nothing, on yellow; each takes the place of
// the words on the line before it.
TEST_F(CommandOutcomesTest, EachCommandThatActsSaysWhatItDid)
{
    REQUIRE_WINDOW_GL();
    // A grid with texture coordinates, from which a partial level takes its own anew.
    Build();
    const QString textured = File(QStringLiteral("textured.obj"));
    WriteGrid(textured, 16, 0.0f, 2.0f, {}, true);
    Controller().OpenFile(true, textured, 0);
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    FindFirstObject();
    const QString name = Grid().GetObjectName();
    PointAtTheBackground();
    const struct {
        const char *step;
        std::function<void()> setUp;
        Command command;
        QString status;
        int state;
        bool recorded;
    } kSteps[] = {
        {"select all", {}, kSelectAll, QStringLiteral("Selected every face shown of %1.").arg(name), kActed, true},
        {"select all again", {}, kSelectAll, QStringLiteral("Every face shown is already selected."), kNothingDone,
         false},
        {"invert the selection", {}, kInvertSelection, QStringLiteral("Inverted the face selection of %1.").arg(name),
         kActed, true},
        {"undo the invert", {}, kUndo, QStringLiteral("Undid a face selection."), kActed, false},
        {"redo it", {}, kRedo, QStringLiteral("Redid a face selection."), kActed, true},
        {"deselect with nothing selected", {}, kDeselectAll,
         QStringLiteral("Nothing to deselect: no face or object is selected."), kNothingDone, false},
        // The hide deselects the faces it hides first: the undo names the hide.
        {"undo a hide of the selected faces",
         [this] {
             SelectCorner();
             Give(kHide);
         },
         kUndo, QStringLiteral("Undid a hide or show."), kActed, false},
        {"deselect the corner", [this] { SelectCorner(); }, kDeselectAll,
         QStringLiteral("Deselected every face and object."), kActed, false},
        {"undo a stroke", [this] { StrokeAcross(); }, kUndo, QStringLiteral("Undid a stroke."), kActed, false},
        {"freeze with nothing selected", {}, kFreezeSelected,
         QStringLiteral("Froze every face of %1: no face is selected.").arg(name), kActed, true},
        {"freeze again", {}, kFreezeSelected, QStringLiteral("Nothing frozen: every face of %1 is frozen already.").arg(name),
         kNothingDone, false},
        {"invert a whole freeze", {}, kInvertFreeze, QStringLiteral("Inverted the freeze of %1.").arg(name), kActed, true},
        {"unfreeze after it", {}, kUnfreezeAll, QStringLiteral("Nothing unfrozen: no face is frozen."), kNothingDone,
         false},
        {"invert no freeze", {}, kInvertFreeze, QStringLiteral("Inverted the freeze of %1.").arg(name), kActed, true},
        {"unfreeze all", {}, kUnfreezeAll, QStringLiteral("Unfroze every face of %1.").arg(name), kActed, true},
        {"freeze the selected faces", [this] { SelectCorner(); }, kFreezeSelected,
         QStringLiteral("Froze the selected faces of %1.").arg(name), kActed, true},
        {"unfreeze them", {}, kUnfreezeAll, QStringLiteral("Unfroze every face of %1.").arg(name), kActed, true},
        {"subdivide", [this] { Key(Qt::Key_D, Qt::ControlModifier); }, kSubdivide,
         QStringLiteral("Subdivided %1 to level 1.").arg(name) + kHistoryEmptied, kActed, false},
        {"subdivide with an empty history", {}, kSubdivide, QStringLiteral("Subdivided %1 to level 2.").arg(name),
         kActed, false},
        // A step the history cannot follow: what it did first, the emptied history after it.
        {"step down after a stroke", [this] { StrokeAcross(); }, kStepDown,
         QStringLiteral("Stepped %1 down; its active level is 1.").arg(name) + kHistoryEmptied, kActed, false},
        {"step up with an empty history", {}, kStepUp, QStringLiteral("Stepped %1 up; its active level is 2.").arg(name),
         kActed, false},
        {"remove the selected faces", [this] { SelectCorner(); }, kRemoveSelected,
         QStringLiteral("Removed the selected faces of %1.").arg(name) + kHistoryEmptied, kActed, false},
        {"remove the hidden faces",
         [this] {
             SelectCorner(true);
             Give(kHide);
         },
         kRemoveHidden, QStringLiteral("Removed the hidden faces of %1.").arg(name) + kHistoryEmptied, kActed, false},
        // The lower left quarter, which the removes left, subdivided once more.
        {"recreate the coordinates of a partial level",
         [this] {
             Key(Qt::Key_D, Qt::ControlModifier);
             Key(Qt::Key_V);
             Rectangle(QPoint(m_grid.left() - 12, m_grid.center().y()),
                       QPoint(m_grid.center().x(), m_grid.bottom() + 12));
             Key(Qt::Key_D, Qt::ShiftModifier);
             ASSERT_FALSE(Grid().GetHighestLevel()->m_bFull);
             ASSERT_FALSE(Status().isEmpty());
         },
         kRecreateUVs, QStringLiteral("Recreated the texture coordinates of the highest level of %1.").arg(name),
         kActed, false},
        {"move the levels to the drive after a stroke",
         [this] {
             StrokeAcross();
             Recorder().answers = {0};
         },
         kMoveLevels, QStringLiteral("Moved the levels of %1 to the hard drive.").arg(name) + kHistoryEmptied, kActed,
         false},
        {"move them back", [] { Recorder().answers = {0}; }, kMoveLevels,
         QStringLiteral("Moved the levels of %1 to memory.").arg(name), kActed, false},
    };
    for (const auto &s : kSteps) {
        SCOPED_TRACE(s.step);
        const uint64_t depth = Ready(s.setUp);
        Give(s.command, true);
        EXPECT_EQ(Status(), s.status);
        EXPECT_EQ(State(), s.state);
        if (s.recorded)
            EXPECT_GT(UndoDepth(), depth);
        else if (s.state == kNothingDone)
            EXPECT_EQ(UndoDepth(), depth);
    }
}

// In turn, on a grid with levels: each command's words, their colour, and whether the history
// gained a step. A subdivision names the level it made; a removal or an
// unremove on a level above 0 says what it did on the plain background; Delete Highest Level
// says which level went; Erase without a layer says why in red; a click on a set's row in the
// Object List says how many faces it selected; New Layer with no row picked in the Layers list
// makes a layer; a selection set with an empty name is refused in red; Subdivide on a grid
// whose every face went finds no face, on yellow.
TEST_F(CommandOutcomesTest, EachCommandOnLevelsSaysWhatItDidInTheColourOfWhatHappened)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString name = Grid().GetObjectName();
    PointAtTheBackground();
    Give(kSubdivide);
    const auto shown = [this] { return Grid().m_pActiveLevel ? Grid().m_pActiveLevel->GetLevelIndex() : 0; };
    ASSERT_EQ(shown(), 1);
    SelectionSet *corner = nullptr;
    GUI::SceneInfoDialog *list = nullptr;
    GUI::LayerList *layers = nullptr;
    // The set's name field cleared, then OK.
    struct Unnamed : testsupport::FileAnswers {
        bool GetText(QWidget *, const QString &, const QString &, QString &text) override
        {
            text.clear();
            return true;
        }
    } unnamed;
    const struct {
        const char *step;
        std::function<void()> setUp, run;
        QString words;
        int state;
        bool gained;
    } kSteps[] = {
        {"subdivide level 1", {}, [this] { Give(kSubdivide); }, QStringLiteral("Subdivided %1 to level 2.").arg(name),
         kActed, false},
        {"delete the highest level", [this] { Give(kStepDown); },
         [this] { Give({"Delete Highest Level", {}, {}, "Mesh", "Delete Highest Level"}); },
         QStringLiteral("Deleted level 2 of %1.").arg(name), kActed, false},
        {"remove the selected faces of level 1",
         [&] {
             ASSERT_EQ(shown(), 1);
             SelectCorner();
         },
         [this] { Give(kRemoveSelected); }, QStringLiteral("Removed the selected faces of %1.").arg(name) + kHistoryEmptied,
         kActed, false},
        {"unremove all on level 1", {}, [this] { Give(kUnremoveAll); },
         QStringLiteral("Unremoved the removed faces of %1 on its active level.").arg(name), kActed, false},
        {"unremove the set's faces on level 1",
         [&] {
             SelectCorner();
             corner = Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Corner"), true);
             corner->m_bActive = true;
             ASSERT_EQ(corner->m_aEntries.size(), 1u) << "the corner of level 1 alone";
             Give(kRemoveSelected);
         },
         [this] { Give(kUnremoveSelected); },
         QStringLiteral("Unremoved the removed faces of %1 on its active level.").arg(name), kActed, false},
        {"erase without a layer", [this] { Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Erase")), false); },
         [this] {
             Tevrin::SetStatusMessage(0, QString());
             const QPoint middle = m_grid.center() + QPoint(0, m_grid.height() / 4);
             Stroke(middle - QPoint(20, 0), middle + QPoint(20, 0));
         },
         QStringLiteral("Erase needs a layer: make one in the Layers tab."), 2, false},
        {"click the set's row in the Object List",
         [&] {
             Key(Qt::Key_D, Qt::ControlModifier);
             Controller().ApplyTrayItem(Brush::FindByType(Operations::kSelectFace), false);
             if (!GUI::SceneInfoDialog::First())
                 RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
             InteractionHost().RefreshObjectList();
             QApplication::processEvents();
             list = GUI::SceneInfoDialog::First();
             ASSERT_NE(list, nullptr);
         },
         [&] {
             Tevrin::SetStatusMessage(0, QString());
             ASSERT_NE(ClickRow("SelectionSet"), nullptr);
         },
         QStringLiteral("Selected %1 faces of the selection set Corner."), kActed, true},
        // The layer goes above the active one, as on the row the list picks for it.
        {"new layer with no row picked in the Layers list",
         [&] {
             layers = GUI::LayerList::First();
             ASSERT_NE(layers, nullptr);
             layers->UpdateLayers(true);
             ASSERT_EQ(layers->GetObject(), &Grid());
             layers->GetTree()->clearSelection();
             ASSERT_TRUE(layers->GetTree()->selectedItems().isEmpty());
         },
         [&] {
             Tevrin::SetStatusMessage(0, QString());
             layers->RunMenuCommand(GUI::LayerList::kNewLayer);
             EXPECT_EQ(Grid().LayerCount(), 1);
         },
         QStringLiteral("Added Layer 0 to %1.").arg(name), kActed, true},
        {"create a selection set with no name",
         [&] {
             Key(Qt::Key_A, Qt::ControlModifier);
             UseModals(unnamed);
         },
         [&] {
             const QString before = Sets();
             Give({"Selection Set", Qt::Key_unknown, {}, "Create", "Selection Set"});
             EXPECT_EQ(Sets(), before) << "no set made";
         },
         QStringLiteral("Nothing created: a selection set needs a name."), 2, false},
        // Every face left after a removal deleted: there is no face to hide or subdivide.
        {"subdivide a grid with no face left",
         [&] {
             UseModals(m_answers);
             Give(kStepDown);
             Give({"Delete Highest Level", {}, {}, "Mesh", "Delete Highest Level"});
             ASSERT_EQ(Grid().LevelCount(), 1);
             SelectCorner();
             Give(kRemoveSelected);
             Key(Qt::Key_A, Qt::ControlModifier);
             MoveTo(m_grid.center());
             Key(Qt::Key_Delete);
             ASSERT_EQ(Grid().m_iFaceCount, 0u) << qPrintable(Status());
         },
         [this] { Give(kSubdivide); }, QStringLiteral("Nothing subdivided on %1: it has no faces.").arg(name),
         kNothingDone, false},
    };
    for (const auto &s : kSteps) {
        SCOPED_TRACE(s.step);
        const uint64_t depth = Ready(s.setUp);
        s.run();
        QString words = s.words;
        if (words.contains(QLatin1String("%1"))) {  // the faces of the set, on the level shown
            ASSERT_NE(Grid().m_pActiveLevel, nullptr);
            ASSERT_GT(Grid().m_pActiveLevel->m_iSelectedFaces, 1u) << qPrintable(Status());
            words = words.arg(Grid().m_pActiveLevel->m_iSelectedFaces);
        }
        EXPECT_EQ(Status(), words);
        EXPECT_EQ(State(), s.state);
        EXPECT_EQ(UndoDepth() > depth, s.gained) << "the history gained a step";
    }
}

// Create > Camera, Light, Material and Selection Set say what they made, under the name the
// lists show.
TEST_F(CommandOutcomesTest, CreatingACameraALightAMaterialOrASetSaysWhatItMade)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Scene &scene = *Scene::GetCurrent();
    for (const char *kind : {"Camera", "Light", "Material"}) {
        SCOPED_TRACE(kind);
        Give({kind, Qt::Key_unknown, {}, "Create", kind});
        const auto last = [](auto *item) {
            while (item->m_pNext)
                item = item->m_pNext.get();
            return item;
        };
        const QString made = kind == QByteArray("Camera") ? last(scene.m_pCameras)->m_sCameraName
                             : kind == QByteArray("Light")
                                 ? last(scene.m_pLights)->m_sLightName
                                 : Surface::Materials().At(Surface::Materials().Count() - 1)->GetName();
        EXPECT_TRUE(made.startsWith(QLatin1String(kind), Qt::CaseInsensitive)) << qPrintable(made);
        EXPECT_EQ(Status(), QStringLiteral("Created %1.").arg(made));
        EXPECT_EQ(State(), kActed);
    }
    // The set's name as a person types it.
    struct Named : testsupport::FileAnswers {
        bool GetText(QWidget *, const QString &, const QString &, QString &text) override
        {
            text = QStringLiteral("Rim");
            return true;
        }
    } named;
    UseModals(named);
    Key(Qt::Key_A, Qt::ControlModifier);
    Give({"Selection Set", Qt::Key_unknown, {}, "Create", "Selection Set"});
    const SelectionSet *set = scene.m_pSelectionSets;
    ASSERT_NE(set, nullptr);
    while (set->m_pNext)
        set = set->m_pNext;
    EXPECT_EQ(set->m_sSetName, QStringLiteral("Rim"));
    EXPECT_EQ(Status(), QStringLiteral("Created the selection set Rim."));
    EXPECT_EQ(State(), kActed);
    UseModals(m_answers);
}

// Create > Selection Set twice, the name proposed taken each time: two sets, two rows, two
// names, each said; a name already taken makes nothing and says so in red.
TEST_F(CommandOutcomesTest, SelectionSetsMadeOneAfterAnotherEachGetANameOfTheirOwn)
{
    REQUIRE_WINDOW_GL();
    GUI::SceneInfoDialog *list = GridWithACornerSet();
    ASSERT_NE(list, nullptr);
    Scene &scene = *Scene::GetCurrent();
    scene.RemoveSelectionSet(scene.m_pSelectionSets);
    // The person takes the name proposed, unless `typed` is set.
    struct Proposed : testsupport::FileAnswers {
        QStringList proposed;
        QString typed;
        bool GetText(QWidget *, const QString &, const QString &, QString &text) override
        {
            proposed << text;
            if (!typed.isEmpty())
                text = typed;
            return true;
        }
    } answers;
    UseModals(answers);
    const auto rows = [&] {
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        QStringList names;
        for (QTreeWidgetItemIterator it(list->GetTree()); *it; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("SelectionSet"))
                names << (*it)->text(0);
        names.sort();
        return names;
    };
    const Command create{"Selection Set", Qt::Key_unknown, {}, "Create", "Selection Set"};
    SelectCorner();
    Give(create);
    EXPECT_EQ(Status(), QStringLiteral("Created the selection set Set1."));
    EXPECT_EQ(State(), kActed);
    Key(Qt::Key_A, Qt::ControlModifier);
    Give(create);
    EXPECT_EQ(Status(), QStringLiteral("Created the selection set Set2."));
    EXPECT_EQ(State(), kActed);
    EXPECT_EQ(answers.proposed, (QStringList{QStringLiteral("Set1"), QStringLiteral("Set2")}));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Set1"), QStringLiteral("Set2")}));
    const QString sets = Sets();
    ASSERT_NE(scene.FindSelectionSet(QStringLiteral("Set1")), nullptr);
    EXPECT_LT(scene.FindSelectionSet(QStringLiteral("Set1"))->m_aEntries.front()->faces.GetItemCount(),
              Grid().m_iFaceCount)
        << "the first set keeps the corner";

    answers.typed = QStringLiteral("Set1");
    Give(create);
    EXPECT_EQ(Status(), QStringLiteral("Nothing created: there is a selection set named Set1 already."));
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(answers.proposed.back(), QStringLiteral("Set3"));
    EXPECT_EQ(Sets(), sets) << "the set of that name stays as it was";
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Set1"), QStringLiteral("Set2")}));
    UseModals(m_answers);
}

// The corner removed, then brought back by each Unremove after a selection (which the history
// holds): it says what it brought back, and the history's note after; given again, it finds
// nothing on yellow.
TEST_F(CommandOutcomesTest, AnUnremoveSaysWhatItBroughtBack)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString name = Grid().GetObjectName();
    const unsigned faces = Grid().m_iFaceCount;
    PointAtTheBackground();
    for (const Command &unremove : {kUnremoveAll, kUnremoveSelected}) {
        SCOPED_TRACE(unremove.what);
        SelectCorner();
        SelectionSet *set = Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Corner"), true);
        set->m_bActive = true;
        Give(kRemoveSelected);
        ASSERT_LT(Grid().m_iFaceCount, faces);
        Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_GT(UndoDepth(), 4u);
        Give(unremove);
        EXPECT_EQ(Grid().m_iFaceCount, faces);
        EXPECT_EQ(Status(), QStringLiteral("Unremoved the removed faces of %1 on its active level.").arg(name) +
                                kHistoryEmptied);
        EXPECT_EQ(State(), kActed);
        Give(unremove);
        EXPECT_EQ(State(), kNothingDone) << qPrintable(Status());
        Scene::GetCurrent()->RemoveSelectionSet(set);
    }
}

// The faces each level of the grid holds, from level 0 up.
std::vector<unsigned> FacesPerLevel(const Object &object)
{
    std::vector<unsigned> faces;
    for (int i = 0; i < object.LevelCount(); ++i)
        faces.push_back(object.GetLevel(i)->m_iFaceCount);
    return faces;
}

void CommandOutcomesTest::StepDownToEachLevel(const std::vector<unsigned> &whole)
{
    for (int level : {1, 0}) {
        SCOPED_TRACE(level);
        Give(kStepDown);
        EXPECT_NE(State(), 2) << qPrintable(Status());
        ASSERT_NE(Grid().m_pActiveLevel, nullptr);
        EXPECT_EQ(Grid().m_pActiveLevel->GetLevelIndex(), level);
    }
    EXPECT_EQ(FacesPerLevel(Grid()), whole);
}

// A grid subdivided twice, level 2 shown: Remove Hidden acts on the level shown alone. With
// nothing hidden there it finds nothing on yellow; with the corner hidden it takes that corner
// and leaves the levels below whole; Page Down and a Delete, refused, name Unremove All, and
// Page Down steps down to each of them once the corner is back.
TEST_F(CommandOutcomesTest, RemoveHiddenOnLevelTwoLeavesTheLevelsBelowWhole)
{
    REQUIRE_WINDOW_GL();
    GridOnLevelTwo();
    const QString name = Grid().GetObjectName();
    ASSERT_EQ(Grid().LevelCount(), 3);
    ASSERT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(2));
    const std::vector<unsigned> whole = FacesPerLevel(Grid());

    uint64_t depth = UndoDepth();
    Give(kRemoveHidden);
    EXPECT_EQ(Status(), QStringLiteral("Nothing removed: no face is hidden."));
    EXPECT_EQ(State(), kNothingDone);
    EXPECT_EQ(FacesPerLevel(Grid()), whole);
    EXPECT_EQ(UndoDepth(), depth) << "nothing recorded, nothing emptied";

    SelectCorner();
    Give(kHide);
    PointAtTheBackground();
    Give(kRemoveHidden);
    EXPECT_EQ(Status(), QStringLiteral("Removed the hidden faces of %1.").arg(name) + kHistoryEmptied);
    EXPECT_EQ(State(), kActed);
    const SubdivLevel &top = *Grid().GetLevel(2);
    EXPECT_LT(top.m_iFaceCount, whole[2]);
    EXPECT_EQ(top.m_iHiddenFaces, 0u);
    EXPECT_EQ(Grid().GetLevel(0)->m_iFaceCount, whole[0]);
    EXPECT_EQ(Grid().GetLevel(1)->m_iFaceCount, whole[1]);
    Give(kStepDown);
    EXPECT_EQ(Status(), QStringLiteral("You need to level down fully to mixed levels! Faces of level 2 of %1 were "
                                       "removed: Edit > Unremove All brings them back.")
                            .arg(name));
    EXPECT_EQ(State(), 2);
    SelectCorner(true);
    PointAtTheBackground();
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Status().endsWith(
        QStringLiteral(" Faces of level 2 were removed: Edit > Unremove All on it brings them back.")))
        << qPrintable(Status());
    EXPECT_EQ(State(), 2);
    Key(Qt::Key_D, Qt::ControlModifier);

    Give(kUnremoveAll);
    ASSERT_EQ(FacesPerLevel(Grid()), whole) << qPrintable(Status());
    StepDownToEachLevel(whole);
}

// Level 1 whole with part of it selected, by a rectangle or by the undo of a Delete that gives
// the faces back selected: Page Down is refused as before, and the words name the selection
// and the way on; after Ctrl+D it steps down.
TEST_F(CommandOutcomesTest, PageDownOverPartOfAWholeLevelSelectedNamesTheSelection)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    PointAtTheBackground();
    Give(kSubdivide);
    ASSERT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(1));
    const std::vector<unsigned> whole = FacesPerLevel(Grid());
    const struct {
        const char *selection;
        std::function<void()> select;
    } cases[] = {
        {"a rectangle over the corner", [this] { SelectCorner(); }},
        {"the undo of a Delete of the corner",
         [&] {
             SelectCorner();
             MoveTo(m_grid.center());
             Key(Qt::Key_Delete);
             Key(Qt::Key_Z, Qt::ControlModifier);
             ASSERT_EQ(FacesPerLevel(Grid()), whole) << qPrintable(Status());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        const unsigned selected = Grid().GetLevel(1)->m_iSelectedFaces;
        ASSERT_GT(selected, 0u);
        ASSERT_LT(selected, whole[1]);
        const qint64 mark = LogSince(0).toLocal8Bit().size();
        Give(kStepDown);
        EXPECT_EQ(Status(), QStringLiteral("You need to level down fully to mixed levels! Only part of level 1 is "
                                           "selected: Edit > Deselect All (Ctrl+D) first to step the whole level "
                                           "down."));
        EXPECT_EQ(State(), 2);
        EXPECT_TRUE(LogSince(mark).contains(Status())) << "the refusal is logged";
        EXPECT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(1));
        EXPECT_EQ(FacesPerLevel(Grid()), whole);
        EXPECT_EQ(Grid().GetLevel(1)->m_iSelectedFaces, selected) << "the refusal keeps the selection";

        Give(kDeselectAll);
        Give(kStepDown);
        EXPECT_NE(State(), 2) << qPrintable(Status());
        EXPECT_EQ(Grid().m_pActiveLevel ? Grid().m_pActiveLevel->GetLevelIndex() : 0, 0);
        Give(kStepUp);
        ASSERT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(1)) << qPrintable(Status());
    }
}

// Level 2 with a set of its corner; the corner hidden and removed; the set picked on the
// Object List (it selects nothing: its faces are away) and its faces unremoved. Page Down then
// steps to level 1 and 0.
TEST_F(CommandOutcomesTest, AfterRemoveHiddenAndUnremoveSelectedPageDownStepsToEveryLevel)
{
    REQUIRE_WINDOW_GL();
    GridOnLevelTwo();
    const QString name = Grid().GetObjectName();
    ASSERT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(2));
    const std::vector<unsigned> whole = FacesPerLevel(Grid());
    SelectCorner();
    Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Corner"), true);
    Give(kHide);
    PointAtTheBackground();
    Give(kRemoveHidden);
    ASSERT_EQ(State(), kActed) << qPrintable(Status());
    ASSERT_LT(Grid().GetLevel(2)->m_iFaceCount, whole[2]);
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    EXPECT_EQ(Status(), QStringLiteral("Nothing selected: the selection set Corner holds no face that can be selected."));
    ASSERT_TRUE(Scene::GetCurrent()->m_pSelectionSets->m_bActive) << "the set picked";
    PointAtTheBackground();
    Give(kUnremoveSelected);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Unremoved the removed faces of %1 on its active level.").arg(name)))
        << qPrintable(Status());
    EXPECT_EQ(State(), kActed);
    ASSERT_EQ(FacesPerLevel(Grid()), whole);

    StepDownToEachLevel(whole);
}

// Two grids and three sets: the corner of the first, every face of both, and one made empty.
// Delete over the first grid takes it with the corner set and its part of the other; Ctrl+Z
// brings back both, in their places, and a save then writes the bytes a save before the
// Delete wrote; Shift+Z takes them again.
TEST_F(CommandOutcomesTest, ADeleteAndItsUndoTakeAndGiveBackTheSelectionSets)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(2);
    Scene &scene = *Scene::GetCurrent();
    SelectCorner();
    scene.CreateSelectionSet(QStringLiteral("Corner"), true);
    Key(Qt::Key_A, Qt::ControlModifier);
    scene.CreateSelectionSet(QStringLiteral("Both"), true);
    Key(Qt::Key_D, Qt::ControlModifier);
    scene.CreateSelectionSet(QStringLiteral("Empty"), true);
    Object *first = scene.m_pObjects;
    const QString firstName = first->GetObjectName(), second = first->m_pNextObject->GetObjectName();
    Controller().SetActiveObject(first);
    const QString sets = Sets();
    ASSERT_TRUE(sets.contains(QStringLiteral("Corner { ") + firstName)) << qPrintable(sets);
    ASSERT_TRUE(sets.contains(QStringLiteral("Both { ") + firstName)) << qPrintable(sets);

    const QByteArray saved = SavedAs("before.tev");
    ASSERT_FALSE(saved.isEmpty());

    MoveTo(m_grid.center());
    ASSERT_EQ(Controller().m_cHit.object, first);
    Key(Qt::Key_Delete);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const QString without = Sets();
    EXPECT_FALSE(without.contains(QStringLiteral("Corner"))) << qPrintable(without);
    EXPECT_FALSE(without.contains(firstName + QLatin1Char('/'))) << qPrintable(without);
    EXPECT_TRUE(without.contains(QStringLiteral("Both { ") + second)) << qPrintable(without);
    EXPECT_TRUE(without.contains(QStringLiteral("Empty { }"))) << qPrintable(without);

    for (const bool undo : {true, false, true}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ShiftModifier);
        ASSERT_EQ(scene.GetObjectCount(), undo ? 2 : 1);
        EXPECT_EQ(Sets(), undo ? sets : without);
        if (undo) {
            const QByteArray again = SavedAs("undone.tev");
            EXPECT_TRUE(again == saved) << "a save differs from the one before the Delete: "
                                        << qPrintable(Parting(saved, again));
        }
    }
}

// The shipped Sphere with a set of some of its faces, every face selected: Delete takes the
// object, and Ctrl+Z brings the scene back as it was, so a save writes the bytes the save
// before the Delete wrote.
TEST_F(CommandOutcomesTest, ADeleteOfEveryFaceAndItsUndoLeaveTheSceneAsItWas)
{
    REQUIRE_WINDOW_GL();
    Build();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    FindFirstObject();
    SelectCorner();
    Scene::GetCurrent()->CreateSelectionSet(QStringLiteral("Corner"), true);
    Key(Qt::Key_A, Qt::ControlModifier);
    const QString sets = Sets();
    const QByteArray saved = SavedAs("before.tev");
    ASSERT_FALSE(saved.isEmpty());
    PointAtTheBackground();
    Key(Qt::Key_Delete);
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 0) << qPrintable(Status());
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    EXPECT_EQ(Sets(), sets);
    const QByteArray again = SavedAs("undone.tev");
    EXPECT_TRUE(again == saved) << "a save differs from the one before the Delete: "
                                << qPrintable(Parting(saved, again));
}

// The middles of the grid's shown selected faces, which keep no number through a Delete.
std::set<std::pair<int, int>> SelectedMiddles(const Object &grid)
{
    std::set<std::pair<int, int>> middles;
    grid.WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < grid.m_iFaceCount; ++f) {
            if (!grid.IsFaceShownSelected(f))
                continue;
            float x = 0, y = 0;
            for (uint32_t corner : faces[f].m_iIndices) {
                x += grid.m_pVertices[corner & MeshFlags::kIndexMask].m_vPosition.x;
                y += grid.m_pVertices[corner & MeshFlags::kIndexMask].m_vPosition.y;
            }
            const float n = float(std::size(faces[f].m_iIndices));
            middles.insert({int(std::lround(x / n * 1000)), int(std::lround(y / n * 1000))});
        }
    });
    return middles;
}

// A set made by Create > Selection Set over the grid's upper left quarter, then the faces
// `select` chooses (some of the set's among them) deleted over the view: picking the set's row
// selects the faces of it that are left and no others, again after a redo and after a save and
// reopen; after Ctrl+Z back past the Delete, all of them again.
void CommandOutcomesTest::PickTheSetAfterADelete(const std::function<void()> &select)
{
    GUI::SceneInfoDialog *list = GridWithACornerSet();
    ASSERT_NE(list, nullptr);
    Scene &scene = *Scene::GetCurrent();
    scene.RemoveSelectionSet(scene.m_pSelectionSets);
    struct Named : testsupport::FileAnswers {
        bool GetText(QWidget *, const QString &, const QString &, QString &text) override
        {
            text = QStringLiteral("Corner");
            return true;
        }
    } named;
    UseModals(named);
    SelectCorner();
    const std::set<std::pair<int, int>> corner = SelectedMiddles(Grid());
    Give({"Selection Set", Qt::Key_unknown, {}, "Create", "Selection Set"});
    ASSERT_EQ(Status(), QStringLiteral("Created the selection set Corner."));
    UseModals(m_answers);

    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_V);
    select();
    const std::set<std::pair<int, int>> deleted = SelectedMiddles(Grid());
    std::set<std::pair<int, int>> left;
    std::set_difference(corner.begin(), corner.end(), deleted.begin(), deleted.end(), std::inserter(left, left.end()));
    ASSERT_FALSE(left.empty());
    ASSERT_LT(left.size(), corner.size());
    const unsigned faces = Grid().m_iFaceCount;
    MoveTo(m_grid.center());
    Tevrin::SetStatusMessage(0, QString());
    QTest::keyClick(&View(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(Grid().m_iFaceCount, faces - deleted.size()) << qPrintable(Status());
    EXPECT_EQ(Status(), QStringLiteral("Deleted the selected faces of %1.").arg(Grid().GetObjectName()));

    const auto pick = [&] {
        Key(Qt::Key_D, Qt::ControlModifier);
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        EXPECT_NE(ClickRow("SelectionSet"), nullptr);
        // The words count what the pick selected, not the numbers the set holds.
        EXPECT_EQ(Status(), QStringLiteral("Selected %1 faces of the selection set Corner.").arg(Grid().m_iSelectedFaces));
        return SelectedMiddles(Grid());
    };
    EXPECT_EQ(pick(), left) << "picked after the Delete";
    EXPECT_EQ(pick(), left) << "picked again";
    ASSERT_FALSE(SavedAs("deleted.tev").isEmpty());
    // The picks are steps of the history too: Ctrl+Z takes them back before the Delete.
    const auto undoTheDelete = [&] {
        for (int i = 0; i < 8 && Grid().m_iFaceCount != faces; ++i)
            Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Grid().m_iFaceCount, faces);
    };
    undoTheDelete();
    Key(Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(Grid().m_iFaceCount, faces - deleted.size());
    EXPECT_EQ(pick(), left) << "picked after the redo";
    undoTheDelete();
    EXPECT_EQ(pick(), corner) << "picked after the undo";
    // Opened in place of the scene, unasked.
    Scene::GetCurrent()->MatchesFile();
    ConsoleLines([&] { Controller().OpenFile(false, m_answers.save, 0); });
    FindFirstObject();
    ASSERT_EQ(Grid().m_iFaceCount, faces - deleted.size());
    EXPECT_EQ(pick(), left) << "picked after a reopen";
}

TEST_F(CommandOutcomesTest, APickedSetSelectsItsFacesLeftAfterADeleteOverPartOfIt)
{
    REQUIRE_WINDOW_GL();
    PickTheSetAfterADelete([this] { Rectangle(At(0, 0) - QPoint(12, 12), At(0.25, 0.25)); });
}

// Every face but a rectangle over half the set (Invert Selection) deleted.
TEST_F(CommandOutcomesTest, APickedSetSelectsItsFacesLeftAfterADeleteOfAllButSome)
{
    REQUIRE_WINDOW_GL();
    PickTheSetAfterADelete([this] {
        Rectangle(At(0, 0) - QPoint(12, 12), At(0.25, 0.5));
        Give(kInvertSelection);
    });
}

// A set whose faces were all deleted: its row selects nothing and says so, on yellow when
// nothing was selected before the click, plainly when the click took a selection away.
TEST_F(CommandOutcomesTest, APickedSetWithNoFaceLeftSaysSo)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NE(GridWithACornerSet(), nullptr);
    SelectCorner();
    const unsigned faces = Grid().m_iFaceCount, deleted = Grid().m_iSelectedFaces;
    MoveTo(m_grid.center());
    QTest::keyClick(&View(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(Grid().m_iFaceCount, faces - deleted);
    const QString none = QStringLiteral("the selection set Corner holds no face that can be selected.");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    EXPECT_EQ(Status(), QStringLiteral("Nothing selected: ") + none);
    EXPECT_EQ(m_window->GetStatusState(), 1);
    SelectCorner(true);
    ASSERT_GT(Grid().m_iSelectedFaces, 0u);
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    EXPECT_EQ(Status(), QStringLiteral("Deselected every face: ") + none);
    EXPECT_EQ(m_window->GetStatusState(), 0);
    EXPECT_EQ(Grid().m_iSelectedFaces, 0u);
}

// The pointer crossed the grid in the view, then went to a selection set's row in the Object
// List and clicked it: Delete there deletes no object.
TEST_F(CommandOutcomesTest, DeleteGivenOnAnObjectListRowDeletesNoObjectThePointerCrossedBefore)
{
    REQUIRE_WINDOW_GL();
    GUI::SceneInfoDialog *list = GridWithACornerSet();
    ASSERT_NE(list, nullptr);
    Scene &scene = *Scene::GetCurrent();
    // The set's row (which selects the set's faces, let go again) and the object's row.
    for (const char *type : {"SelectionSet", "Geometry"}) {
        SCOPED_TRACE(type);
        QTest::mouseMove(&View(), m_grid.center());
        MoveTo(m_grid.center());
        ASSERT_EQ(Controller().m_cHit.object, scene.m_pObjects) << "the pointer crossed the grid";
        QWidget *keys = ClickRow(type);
        ASSERT_NE(keys, nullptr) << "no row";
        // The set's faces the click selected are let go (Ctrl+D), the pointer still on the row.
        if (scene.HasSelectedFaces()) {
            QTest::keyClick(keys, Qt::Key_D, Qt::ControlModifier);
            QApplication::processEvents();
        }
        ASSERT_FALSE(scene.HasSelectedFaces());
        const unsigned faces = scene.m_pObjects->m_iFaceCount;
        Tevrin::SetStatusMessage(0, QString());
        QTest::keyClick(keys, Qt::Key_Delete);
        QApplication::processEvents();
        ASSERT_EQ(scene.GetObjectCount(), 1) << qPrintable(Status());
        EXPECT_EQ(scene.m_pObjects->m_iFaceCount, faces);
        EXPECT_NE(scene.m_pSelectionSets, nullptr) << "the set stays";
        EXPECT_EQ(Status(), QStringLiteral("Nothing deleted: no face is selected and no object is under the pointer."));
    }
}

// Delete Object on the object's row menu in the Object List takes the set of its faces with
// it, and the list shows so at once, as a Delete of the object in the view does; it says what
// it deleted. Ctrl+Z brings back the set's row, Shift+Z takes it again.
TEST_F(CommandOutcomesTest, DeleteObjectOnTheRowMenuTakesTheSetsRowWithTheObject)
{
    REQUIRE_WINDOW_GL();
    GUI::SceneInfoDialog *list = GridWithACornerSet();
    ASSERT_NE(list, nullptr);
    Scene &scene = *Scene::GetCurrent();
    const QString name = scene.m_pObjects->GetObjectName();
    const auto rows = [&](const char *type) {
        QApplication::processEvents();
        int count = 0;
        for (QTreeWidgetItemIterator it(list->GetTree()); *it; ++it)
            count += static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String(type);
        return count;
    };
    ASSERT_EQ(rows("SelectionSet"), 1);
    ASSERT_NE(ClickRow("Geometry"), nullptr);
    QTreeWidget *tree = list->GetTree();
    // The menu is of the row under the pointer: the object's.
    QTreeWidgetItem *objectRow = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("Geometry"))
            objectRow = *it;
    ASSERT_NE(objectRow, nullptr);
    const QPoint at = tree->visualItemRect(objectRow).center();
    Tevrin::SetStatusMessage(0, QString());
    ChooseFromMenu("Delete Object", [&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &menu);
    });
    ASSERT_EQ(scene.GetObjectCount(), 0);
    EXPECT_EQ(scene.m_pSelectionSets, nullptr);
    EXPECT_EQ(rows("SelectionSet"), 0) << "the set's row outlives the set";
    EXPECT_EQ(rows("Geometry"), 0);
    EXPECT_EQ(Status(), QStringLiteral("Deleted %1.").arg(name));
    EXPECT_EQ(m_window->GetStatusState(), 0);
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ShiftModifier);
        EXPECT_EQ(rows("SelectionSet"), undo ? 1 : 0);
        EXPECT_EQ(rows("Geometry"), undo ? 1 : 0);
    }
}

// The corner's faces deleted by every road say what went: Delete in the view over the corner
// selected, and Delete given on the Object List row of a set of the corner, which selects it.
TEST_F(CommandOutcomesTest, ADeleteOfSelectedFacesSaysWhatItDeletedByEveryRoad)
{
    REQUIRE_WINDOW_GL();
    GUI::SceneInfoDialog *list = GridWithACornerSet();
    ASSERT_NE(list, nullptr);
    Scene &scene = *Scene::GetCurrent();
    SelectCorner();
    const unsigned corner = Grid().m_iSelectedFaces, faces = Grid().m_iFaceCount;
    Key(Qt::Key_D, Qt::ControlModifier);
    const struct {
        const char *road;
        std::function<QWidget *()> select;
    } roads[] = {
        {"the view",
         [&]() -> QWidget * {
             SelectCorner();
             MoveTo(m_grid.center());
             return &View();
         }},
        {"a selection set's row in the Object List", [&] { return ClickRow("SelectionSet"); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        QWidget *keys = r.select();
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(Grid().m_iSelectedFaces, corner);
        Tevrin::SetStatusMessage(0, QString());
        QTest::keyClick(keys, Qt::Key_Delete);
        QApplication::processEvents();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        EXPECT_EQ(Grid().m_iFaceCount, faces - corner);
        EXPECT_EQ(Status(), QStringLiteral("Deleted the selected faces of %1.").arg(Grid().GetObjectName()));
        EXPECT_EQ(State(), kActed);
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Grid().m_iFaceCount, faces);
        Key(Qt::Key_D, Qt::ControlModifier);
    }
}

}  // namespace
}  // namespace apptest
