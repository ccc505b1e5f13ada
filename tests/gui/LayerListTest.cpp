// The "Layers" window driven as a person does: editors in the rows, middle-button drags,
// the menu's commands; checked by the layers, the mesh and the undo history.
#include "GuiApplication.h"
#include "gui/common/DragRunner.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerCommands.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/LayerListHost.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/properties/ObjectInfo.h"
#include "foundation/Memory.h"
#include "foundation/OperationBuffer.h"
#include "interaction/Interface.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/ObjectFixtures.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "operations/objects/DeleteObjectOperation.h"
#include "scene/Scene.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <memory>
#include <vector>

using General::Vector;
using GUI::QTvLayerList;

namespace {

// The program's mesh host as far as the layer windows go: layer changes refresh them and
// a leaving object is let go.
class WindowMeshHost : public fixtures::RecordingMeshHost {
public:
    // Null while no Interface exists: SetUp builds the scene and its layers before creating one,
    // and TearDown destroys it before the scene.
    Object *GetActiveObject() const override { return Interface::Get() ? Interface::Get()->m_pActiveObject : nullptr; }
    // The counter lets a test see how often the mesh code asked for a refresh. The call then goes
    // on to the open layer windows, so their rows follow the model without a test updating them by
    // hand.
    void RefreshLayerList() override
    {
        ++layerListRefreshes;
        GUI::LayerList::UpdateEverywhere(false);
    }
    // The Interface may already be gone here, because TearDown destroys it before the scene. The
    // layer windows are told in either case, so a window drops its pointer to the leaving object.
    void ForgetObject(Object *object) override
    {
        if (Interface::Get())
            Interface::Get()->ForgetObject(object);
        GUI::LayerList::ForgetObjectEverywhere(object);
    }
    bool ShowLayerWeights() const override { return layerWeights; }
};

// Stands in for the program's side of the layer list and keeps the mask switch in a plain flag. It
// is installed for as long as the fixture member lives and uninstalled by its destructor.
class RecordingLayerHost : public GUI::LayerListHost::Quiet {
public:
    RecordingLayerHost() { Install(this); }
    ~RecordingLayerHost() override { Install(nullptr); }
    bool ShowLayerMask() const override { return showMask; }
    void SetShowLayerMask(bool on) override { showMask = on; }
    bool showMask = false;
};

// Sends the drag's enter event at the first point, a move at every point and the drop at
// the last, to `target`.
class PathDrag : public GUI::DragRunner {
public:
    // Installed from construction to destruction, so a drag the list starts during a test comes to
    // Exec and no real drag and drop loop waits for a mouse.
    PathDrag() { Install(this); }
    ~PathDrag() override { Install(nullptr); }
    // Plays the whole drag synchronously: when this returns, the drop has been handled and the
    // caller can go on with the result. The mime data stays the QDrag's own; the events merely
    // point to it.
    Qt::DropAction Exec(QDrag &drag, Qt::DropActions actions, Qt::DropAction) override
    {
        // Counted before the check for a target, so a drag that starts when none was prepared
        // still shows up in `runs`.
        ++runs;
        if (!target || path.empty())
            return Qt::IgnoreAction;
        QDragEnterEvent enter(path.front(), actions, drag.mimeData(), Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The first point gets both an enter and a move. A path therefore needs no special first
        // entry, and a list that works out its drop place in the move handler has seen the last
        // point before the drop.
        for (const QPoint &at : path) {
            QDragMoveEvent move(at, actions, drag.mimeData(), Qt::MiddleButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QDropEvent drop(path.back(), actions, drag.mimeData(), Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The drop event starts with an action derived from the allowed ones, and the target may
        // replace it. Returning it reports the target's choice as a real drag would.
        return drop.dropAction();
    }
    QWidget *target = nullptr;
    std::vector<QPoint> path;
    int runs = 0;
};

// One grid object with three layers, bottom to top A, B and C, shown in a real window.
// Neighbouring layers share a vertex, 2 in A and B and 5 in B and C, so changes to B meet the
// offsets of both others.
class LayerWindow : public testing::Test {
protected:
    // The order matters: the application exists before any widget, the object has its layers
    // before the Interface makes it active, and the window comes last so that it finds an active
    // object to show. Setup must leave no user action in the history, because the merge test
    // expects exactly one without taking a baseline.
    void SetUp() override
    {
        guitest::Application();
        RegisterObjectOperations();
        m_scene = std::make_unique<Scene>();
        // The scene takes the object over from the released pointer, so `m_object` and the layer
        // pointers are borrowed and end with the scene.
        m_scene->AddObject(fixtures::MakeGridObject(3, 3).release());
        m_object = m_scene->GetObject(0);
        m_a = Make(nullptr, "A", {1, 2}, 1.0f);
        m_b = Make(m_a, "B", {2, 5}, 3.0f);
        // Half strength gives the tests a value that is neither end of the range: the slider shows
        // 50, and a merge that resets the strength to 1 can be noticed.
        m_b->SetTransparency(0.5f, true, false);
        m_c = Make(m_b, "C", {5, 6}, 0.25f);
        m_object->SetActiveLayer(m_c);
        m_interface = std::make_unique<Interface>();
        m_interface->SetActiveObject(m_object);
        m_window = std::make_unique<GUI::LayerList>(nullptr, "Layers");
        // The rows have to be laid out and visible, since the drag tests take their mouse points
        // from the rows' rectangles in the viewport.
        m_window->resize(420, 300);
        m_window->show();
    }
    // Undoes SetUp backwards: the window goes while its object and the Interface still exist, and
    // the scene with the object goes last.
    void TearDown() override
    {
        m_window.reset();
        m_interface.reset();
        m_scene.reset();
    }

    // Creates a layer directly above `after`, or the first one when it is null, and lifts the
    // given vertices by `height` along z. The layer is locked to the active level first, and its
    // data for that level is then fetched and filled.
    Layer3D *Make(Layer3D *after, const char *name, const std::vector<unsigned> &vertices, float height)
    {
        Layer3D *layer = m_object->CreateLayer(after, nullptr);
        layer->SetName(QString::fromLatin1(name));
        SubdivLevel *level = m_object->m_pActiveLevel;
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(layer->LockToLevel(level));
        LayerLevel *data = layer->GetLevel(level);
        // Passing true to FindVertex makes the record for a vertex that has none yet; the lookups
        // with false elsewhere yield a negative index instead.
        for (unsigned v : vertices)
            data->SetOffset(v, data->FindVertex(v, true), Vector(0, 0, height));
        EXPECT_TRUE(data->Extend());
        return layer;
    }

    QTvLayerList *Tree() const { return m_window->GetTree(); }
    // A null layer stands for the base row, the object itself. The other helpers pass null through
    // to here, so `Middle(nullptr)` is a point on the base row.
    GUI::QTvLayerListItem *Row(const Layer3D *layer) const { return m_window->FindRow(layer); }
    template <class W>
    W *Editor(const Layer3D *layer, int column) const
    {
        // Null when the cell holds no widget or one of another type. The name cell, for example,
        // gets its QLineEdit when a double click starts the rename.
        return qobject_cast<W *>(Tree()->itemWidget(Row(layer), column));
    }
    // The top-level rows' names, top to bottom.
    QStringList Rows() const
    {
        // The base row is included as the last name, so tests that care for the layers alone cut
        // the list with `mid(0, 3)`. Sub-layers do not appear here; Layers shows those.
        QStringList names;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            names << Tree()->topLevelItem(i)->text(0);
        return names;
    }
    // The layers from the bottom-most, with the parent of each.
    QStringList Layers() const
    {
        // Walks the object's own tree and not the window's rows, so it checks the model
        // independently of the display. A sub-layer is written with its parent: C inside B reads
        // "B/C".
        QStringList names;
        for (Layer3D *l = m_object->GetFirstLayer(); l; l = l->GetNextInTree())
            names << (l->m_pParent ? l->m_pParent->GetName() + QStringLiteral("/") : QString()) + l->GetName();
        return names;
    }
    // Every vertex position, bit for bit.
    QByteArray Positions() const
    {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers but
        // differ here, so an undo that merely recomputes a position can be caught.
        QByteArray bytes;
        for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
            bytes.append(reinterpret_cast<const char *>(&m_object->m_pVertices[v].m_vPosition), sizeof(Vector));
        return bytes;
    }
    // Records of the undo history, and how many of them start a user action.
    static std::pair<int, int> History()
    {
        // Reads backwards from the current end until no record is left. A kind of 0 marks a record
        // that starts a user action; the others continue the one before. A slider drag of four
        // steps thus adds four records but one action.
        OperationBuffer *undo = Interface::UndoStack();
        const uint64_t end = undo->Tell();
        int records = 0, actions = 0;
        char kind = 0;
        while (undo->ReadPrevious(kind)) {
            ++records;
            actions += kind == 0;
        }
        // Reading moved the stack's position. Without this, the next Undo or the next recorded
        // step would start from the beginning of the history.
        undo->Seek(end);
        return {records, actions};
    }
    // Undo and redo are the same call on different stacks, and each takes one whole user action,
    // however many records it holds.
    static void Undo() { Interface::UndoRedo(Interface::UndoStack()); }
    static void Redo() { Interface::UndoRedo(Interface::RedoStack()); }

    // Viewport points in a row: its upper quarter, middle and lower quarter.
    QPoint Upper(const Layer3D *layer) const { return At(layer, 2); }
    QPoint Middle(const Layer3D *layer) const { return At(layer, 10); }
    QPoint Lower(const Layer3D *layer) const { return At(layer, 18); }
    // The offsets 2, 10 and 18 rest on a row height of 20: its quarters are 5 pixels high, so 2
    // and 18 fall in the outer ones and 10 in the middle half. The height check also fails for a
    // row that is not on view, whose rectangle is empty.
    QPoint At(const Layer3D *layer, int dy) const
    {
        const QRect rect = Tree()->visualItemRect(Row(layer));
        EXPECT_EQ(rect.height(), 20);
        // The horizontal place comes from the name column, because the buttons and the level stand
        // to its left and a press there would reach other cells.
        return QPoint(Tree()->header()->sectionViewportPosition(QTvLayerList::kName) + 5, rect.top() + dy);
    }
    // Presses the middle button on the row at `from` and drags along `path`.
    void Drag(const QPoint &from, std::vector<QPoint> path)
    {
        // The caller has worked out the path's points from the rows as they stood before the drag.
        // PathDrag delivers them when the list runs the drag, so the mouse itself never leaves
        // `from`.
        m_drag.target = Tree()->viewport();
        m_drag.path = std::move(path);
        QTest::mousePress(Tree()->viewport(), Qt::MiddleButton, Qt::NoModifier, from);
        QTest::mouseRelease(Tree()->viewport(), Qt::MiddleButton, Qt::NoModifier, from);
    }

    // The fixture, hosts and drag runner are declared before the scene, the Interface and the
    // window, so they outlive them even if TearDown did not reset those.
    fixtures::ModelFixture m_model;
    WindowMeshHost m_host;
    RecordingLayerHost m_layerHost;
    PathDrag m_drag;
    std::unique_ptr<Scene> m_scene;
    // Owned by the scene; the three layer pointers below belong to this object in turn.
    Object *m_object = nullptr;
    Layer3D *m_a = nullptr;
    Layer3D *m_b = nullptr;
    Layer3D *m_c = nullptr;
    std::unique_ptr<Interface> m_interface;
    std::unique_ptr<GUI::LayerList> m_window;
};

TEST_F(LayerWindow, ShowsTheLayersTopFirstAndTheBaseRowLast)
{
    EXPECT_EQ(Rows(), (QStringList{"C", "B", "A", m_object->General::Node::GetName()}));
    EXPECT_TRUE(Row(m_c)->isSelected());
    // The layers were locked to the object's active level, which is level 0 here. The base row
    // belongs to no single level and shows a dash.
    EXPECT_EQ(Editor<QLabel>(m_b, QTvLayerList::kLevel)->text(), QStringLiteral("0"));
    EXPECT_EQ(Editor<QLabel>(nullptr, QTvLayerList::kLevel)->text(), QStringLiteral("-"));
    // The field works in percent while the layer keeps a fraction: 0.5 is shown as 50.
    EXPECT_FLOAT_EQ(Editor<GUI::TextSlider>(m_b, QTvLayerList::kTransparency)->GetValue(), 50.0f);
    EXPECT_TRUE(Editor<QToolButton>(m_a, QTvLayerList::kVisible)->isChecked());
    // Visible button, lock button, level, name, transparency.
    const QHeaderView *header = Tree()->header();
    // The braces list the visual place of columns 0 to 4. Column 2, the visible button, stands at
    // place 0, column 3 at 1, column 4 at 2, column 0, the name, at 3 and column 1 at 4.
    for (int column : {2, 3, 4, 0, 1})
        EXPECT_EQ(header->visualIndex(column), std::vector<int>({3, 4, 0, 1, 2})[size_t(column)]);
    // The result of the save is not looked at, so a machine where the picture cannot be written
    // does not fail the test.
    m_window->grab().save(QStringLiteral("/tmp/layer_window.png"));
}

// Each edit of a layer row is one user action of one layer operation; undo and redo give
// back every vertex bit for bit. A layer's lock records nothing; the base row's lock is one step.
TEST_F(LayerWindow, EachRowEditIsOneUndoableOperation)
{
    // `run` makes the edit through the row's widgets and `done` tells from the model whether it is
    // in force. `done` must be false before the edit and after its undo, or the loop proves
    // nothing.
    struct Edit {
        const char *what;
        std::function<void()> run;
        std::function<bool()> done;
    };
    const std::vector<Edit> edits = {
        {"rename",
         [&] {
             // A failed ASSERT in this lambda leaves the lambda and not the test; the check of
             // `done` in the loop then stops the test.
             QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, Middle(m_b));
             auto *edit = Editor<QLineEdit>(m_b, QTvLayerList::kName);
             ASSERT_NE(edit, nullptr);
             // Setting the text from code does not emit editingFinished, so the signal that
             // commits the name is sent by hand.
             edit->setText(QStringLiteral("Renamed"));
             emit edit->editingFinished();
         },
         [&] { return m_b->GetName() == QLatin1String("Renamed"); }},
        {"transparency",
         [&] {
             auto *slider = Editor<GUI::TextSlider>(m_b, QTvLayerList::kTransparency);
             slider->GetEdit()->setText(QStringLiteral("75"));
             emit slider->GetEdit()->editingFinished();
         },
         [&] { return m_b->GetStrength() == 0.75f; }},
        {"visibility", [&] { QTest::mouseClick(Editor<QToolButton>(m_c, QTvLayerList::kVisible), Qt::LeftButton); },
         [&] { return !m_c->IsVisible(); }},
    };
    // Selecting B is a step of its own, before the edits are counted.
    Tree()->setCurrentItem(Row(m_b));
    // Makes sure that the row selection has reached the object, so that the rename's double click
    // on B does not add a selection step to the counts.
    ASSERT_EQ(m_object->GetActiveLayer(), m_b);
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        // The shape and the history are taken anew for each edit, because the final Redo leaves
        // the edit in place: by the time C is hidden, B is already renamed and at 75 percent.
        const QByteArray before = Positions();
        const auto history = History();
        edit.run();
        ASSERT_TRUE(edit.done());
        // Both numbers must rise by one: a second record would mean hidden extra work, a second
        // action would need a second Ctrl+Z.
        EXPECT_EQ(History(), std::make_pair(history.first + 1, history.second + 1));
        const QByteArray after = Positions();
        Undo();
        EXPECT_FALSE(edit.done());
        EXPECT_EQ(Positions(), before);
        Redo();
        EXPECT_TRUE(edit.done());
        EXPECT_EQ(Positions(), after);
    }
    // Guards the comparisons above: with no vertices they would compare empty arrays and pass
    // whatever happened.
    EXPECT_NE(Positions(), QByteArray());

    const auto history = History();
    QTest::mouseClick(Editor<QToolButton>(m_a, QTvLayerList::kLocked), Qt::LeftButton);
    EXPECT_TRUE(m_a->IsLocked());
    // The layer's lock must leave even the record count alone. The Undo further down therefore
    // reaches the object's lock and not this one.
    EXPECT_EQ(History(), history);
    // The base row's padlock is the object's lock, as Lock Selected sets it: a step of its own.
    QTest::mouseClick(Editor<QToolButton>(nullptr, QTvLayerList::kLocked), Qt::LeftButton);
    EXPECT_TRUE(m_object->m_bLocked);
    EXPECT_EQ(History(), std::make_pair(history.first + 1, history.second + 1));
    Undo();
    EXPECT_FALSE(m_object->m_bLocked);
    Redo();
    EXPECT_TRUE(m_object->m_bLocked);
}

// Return in the transparency field takes the value and leaves the field: the keys that
// follow (Ctrl+A, Page Down) go to the window's commands, not into the field.
TEST_F(LayerWindow, ReturnInTheTransparencyFieldHandsTheKeysBack)
{
    m_window->show();
    m_window->activateWindow();
    // A widget has keyboard focus only in the active window, so the focus checks mean nothing
    // until the window system has activated this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QLineEdit *edit = Editor<GUI::TextSlider>(m_b, QTvLayerList::kTransparency)->GetEdit();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText(QStringLiteral("40"));
    // A real key press and not an emitted signal, because the point is what the field does with
    // Return: it commits 40 as 0.4 and gives up the focus.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FLOAT_EQ(m_b->GetStrength(), 0.4f);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), edit);
}

// A slider drag is one user action however many steps it takes.
TEST_F(LayerWindow, ASliderDragIsOneAction)
{
    const QByteArray before = Positions();
    auto *slider = Editor<GUI::TextSlider>(m_b, QTvLayerList::kTransparency);
    const auto history = History();
    // Pressing the handle marks the start of the drag. The values set until the release belong
    // together; the same values set with the handle up would be separate edits.
    slider->GetSlider()->setSliderDown(true);
    for (float value : {40.0f, 30.0f, 20.0f, 10.0f})
        slider->setValue(value);
    slider->GetSlider()->setSliderDown(false);
    EXPECT_FLOAT_EQ(m_b->GetStrength(), 0.1f);
    // Four values make four records, of which the first alone starts an action.
    EXPECT_EQ(History(), std::make_pair(history.first + 4, history.second + 1));
    Undo();
    // One Undo crosses all four records, from 0.1 back to the 0.5 of SetUp.
    EXPECT_EQ(m_b->GetStrength(), 0.5f);
    EXPECT_EQ(Positions(), before);
    // The next drag is an action of its own.
    slider->GetSlider()->setSliderDown(true);
    slider->setValue(60.0f);
    slider->GetSlider()->setSliderDown(false);
    // The Undo removed the first drag's four records, so the baseline still holds and the new
    // drag, with a single value, adds one record and one action.
    EXPECT_EQ(History(), std::make_pair(history.first + 1, history.second + 1));
}

// Values that arrive while the window is shut wait; the latest one wins.
TEST_F(LayerWindow, TheLatestTransparencyWins)
{
    // A disabled window is the shut state meant here. The values go straight into the row, since
    // its editors would not take input now.
    m_window->setEnabled(false);
    Row(m_b)->setData(QTvLayerList::kTransparency, Qt::EditRole, 30.0);
    Row(m_b)->setData(QTvLayerList::kTransparency, Qt::EditRole, 40.0);
    // Still the value of SetUp: neither 30 nor 40 has reached the layer yet.
    EXPECT_EQ(m_b->GetStrength(), 0.5f);
    m_window->setEnabled(true);
    // Enabling the window applies the 40; the 30 was replaced while it waited.
    EXPECT_FLOAT_EQ(m_b->GetStrength(), 0.4f);
    m_window->setEnabled(false);
    Row(m_b)->setData(QTvLayerList::kTransparency, Qt::EditRole, 20.0);
    m_window->setEnabled(true);
    // The 60 arrives right after the window opens with 20 held back. If the held value could still
    // be applied later, it would overwrite the newer one; the last check makes sure that nothing
    // is left waiting.
    Row(m_b)->setData(QTvLayerList::kTransparency, Qt::EditRole, 60.0);
    EXPECT_FLOAT_EQ(m_b->GetStrength(), 0.6f);
    EXPECT_EQ(Row(m_b)->GetPendingTransparency(), GUI::QTvLayerListItem::kNonePending);
}

// Presses on A and moves to C with the left button, a gesture that would reorder the rows if that
// button started drags. PathDrag counts a run even without a target, so zero means that no drag
// was begun.
TEST_F(LayerWindow, TheLeftButtonNeverDrags)
{
    QTest::mousePress(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, Middle(m_a));
    QTest::mouseMove(Tree()->viewport(), Middle(m_c));
    QTest::mouseRelease(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, Middle(m_c));
    EXPECT_EQ(m_drag.runs, 0);
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    // The selection follows the mouse instead.
    EXPECT_EQ(m_object->GetActiveLayer(), m_c);
}

// From the lower quarter of C into the upper quarter of B is the same border: C stays.
TEST_F(LayerWindow, ADropOnTheUpperQuarterOfTheNextRowChangesNothing)
{
    const auto history = History();
    // Each place is given twice, so the list sees the pointer rest there as well as arrive.
    Drag(Middle(m_c), {Lower(m_c), Lower(m_c), Upper(m_b), Upper(m_b)});
    // The drag did take place, so the unchanged order below comes from the drop being judged a
    // no-op and not from a drag that never started.
    EXPECT_EQ(m_drag.runs, 1);
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Rows().mid(0, 3), (QStringList{"C", "B", "A"}));
    // A drop that changes nothing must not leave an empty step, which would use up the next
    // Ctrl+Z.
    EXPECT_EQ(History(), history);
}

// The move is an undoable step: undoing it first puts the order back, so the older
// rename, which names its layer by position, still finds B.
TEST_F(LayerWindow, AReorderUndoesAndLaterUndosFindTheirLayer)
{
    // Goes directly to the row's data without opening the editor, and gives the history an older
    // step that lies under the move.
    Row(m_b)->setData(QTvLayerList::kName, Qt::EditRole, QStringLiteral("Renamed"));
    const QByteArray before = Positions();
    Drag(Middle(m_a), {Middle(m_a), Upper(m_c), Upper(m_c)});
    // Layers counts from the bottom and Rows from the top: dropping A above C gives Renamed, C, A
    // in the one and A, C, Renamed in the other.
    EXPECT_EQ(Layers(), (QStringList{"Renamed", "C", "A"}));
    EXPECT_EQ(Rows().mid(0, 3), (QStringList{"A", "C", "Renamed"}));
    // The order of the layers does not change the shape, and the move must not recompute it into
    // slightly different floats either.
    EXPECT_EQ(Positions(), before);
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "Renamed", "C"}));
    EXPECT_EQ(Rows().mid(0, 3), (QStringList{"C", "Renamed", "A"}));
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    // Redo runs the two steps in their first order, the rename and then the move, so each finds
    // the layers as it did originally.
    Redo();
    Redo();
    EXPECT_EQ(Layers(), (QStringList{"Renamed", "C", "A"}));
}

// A drop onto a row makes a sub-layer; a drop beside a top-level row takes it out again,
// and the layer's parent link follows both times.
TEST_F(LayerWindow, DropsOntoAndBesideRowsSetTheParent)
{
    // The middle of a row means "into it", so C leaves the top level and becomes a child of B.
    Drag(Middle(m_c), {Middle(m_c), Middle(m_b), Middle(m_b)});
    EXPECT_EQ(m_c->m_pParent, m_b);
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "B/C"}));
    ASSERT_EQ(Row(m_c)->parent(), Row(m_b));
    EXPECT_TRUE(Row(m_c)->isSelected());
    // Row C is now inside B and must be expanded to be grabbed; a collapsed row would have an
    // empty rectangle and fail the height check in At. The upper quarter of B means the place
    // above B at B's own level.
    Drag(Middle(m_c), {Middle(m_c), Upper(m_b), Upper(m_b)});
    EXPECT_EQ(m_c->m_pParent, nullptr);
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    // The base row takes no sub-layers.
    Drag(Middle(m_a), {Middle(m_a), Middle(nullptr), Middle(nullptr)});
    EXPECT_EQ(m_a->m_pParent, nullptr);
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    // This takes back the second drag and puts C into B again, which shows that the refused drop
    // on the base row recorded no step of its own.
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "B/C"}));
}

// With the base row picked there is no active layer, so the new layer goes below the others, right
// above the base row in the window.
TEST_F(LayerWindow, NewLayerOnTheBaseRowGoesToTheBottomSelectedAndOneUndoRemovesIt)
{
    Tree()->setCurrentItem(Row(nullptr));
    ASSERT_EQ(m_object->GetActiveLayer(), nullptr);
    const auto history = History();
    m_window->RunMenuCommand(GUI::LayerList::kNewLayer);
    Layer3D *made = m_object->GetFirstLayer();
    // The new layer must now be first in the tree; if it had gone anywhere else, the first layer
    // would still be A.
    ASSERT_NE(made, m_a);
    EXPECT_EQ(m_object->GetActiveLayer(), made);
    EXPECT_EQ(Rows().size(), 5);
    // There are five rows now: C, B and A at 0 to 2, the new layer at 3 and the base row at 4.
    EXPECT_EQ(Tree()->topLevelItem(3), Row(made));
    EXPECT_TRUE(Row(made)->isSelected());
    // Two records under one action, so the single Undo below takes back the new layer and restores
    // the earlier pick, the base row.
    EXPECT_EQ(History(), std::make_pair(history.first + 2, history.second + 1));
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(m_object->GetActiveLayer(), nullptr);
    EXPECT_TRUE(Row(nullptr)->isSelected());
}

// No row picked (a Ctrl+click let the picked row go): New Layer goes above the active layer,
// or to the bottom without one, as on the row the list picks for it.
TEST_F(LayerWindow, NewLayerWithNoRowPickedGoesAboveTheActiveLayer)
{
    const struct {
        Layer3D *active;
        QStringList layers;  // the new one as "Layer"
    } kCases[] = {{m_b, {"A", "B", "Layer", "C"}}, {nullptr, {"Layer", "A", "B", "C"}}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.active ? "above B" : "no active layer");
        m_object->SetActiveLayer(c.active);
        // The active layer was set behind the window's back, so the rows are brought into line
        // first. The selection is then cleared, so that no row is picked when the command runs.
        m_window->UpdateLayers(true);
        Tree()->clearSelection();
        ASSERT_TRUE(Tree()->selectedItems().isEmpty());
        const auto history = History();
        m_window->RunMenuCommand(GUI::LayerList::kNewLayer);
        QStringList layers = Layers();
        // The program chooses the full name of the new layer, so whatever follows "Layer" is cut
        // off before the comparison.
        for (QString &name : layers)
            if (name.startsWith(QLatin1String("Layer")))
                name = QStringLiteral("Layer");
        EXPECT_EQ(layers, c.layers);
        Layer3D *made = m_object->GetActiveLayer();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->GetName().startsWith(QLatin1String("Layer")));
        EXPECT_TRUE(Row(made)->isSelected());
        EXPECT_EQ(History().second, history.second + 1) << "one user action";
        // Returns to three layers, which the next case needs as its start.
        Undo();
        EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    }
}

// C is active from SetUp, so its copy lands directly above it and becomes active itself. Delete
// then removes that copy and leaves no layer active, and each command takes exactly one Undo.
TEST_F(LayerWindow, DeleteAndDuplicateSelectAndUndoAsOne)
{
    m_window->RunMenuCommand(GUI::LayerList::kDuplicateLayer);
    ASSERT_EQ(m_object->LayerCount(), 4);
    EXPECT_EQ(m_object->GetActiveLayer(), m_c->m_pNext);
    m_window->RunMenuCommand(GUI::LayerList::kDeleteLayer);
    EXPECT_EQ(m_object->LayerCount(), 3);
    EXPECT_EQ(m_object->GetActiveLayer(), nullptr);
    Undo();
    EXPECT_EQ(m_object->LayerCount(), 4);
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
}

// The hidden active layer takes the visible layers of its level and stays hidden; one undo
// gives every layer and every vertex back.
TEST_F(LayerWindow, MergeVisibleIntoAHiddenActiveLayer)
{
    m_object->SetActiveLayer(m_b);
    m_b->SetVisible(false);
    // Active layer and visibility were changed directly on the model; the window has to show them
    // before its menu command runs.
    m_window->UpdateLayers(true);
    const QByteArray before = Positions();
    m_window->RunMenuCommand(GUI::LayerList::kMergeVisible);
    EXPECT_EQ(Layers(), (QStringList{"B"}));
    EXPECT_FALSE(m_b->IsVisible());
    // B was at half strength. The merge bakes the strength into the offsets and leaves the layer
    // at 1.
    EXPECT_EQ(m_b->GetStrength(), 1.0f);
    // Everything is in the hidden layer now: the mesh is flat.
    for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
        EXPECT_EQ(m_object->m_pVertices[v].m_vPosition.z, 0.0f) << v;
    // Counted from an empty history: SetUp and the direct calls above have recorded no user
    // action.
    EXPECT_EQ(History().second, 1);
    Undo();
    EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(m_b->IsVisible());
    EXPECT_EQ(Positions(), before);
}

// A merge refused memory at any step takes the command back whole and says so.
TEST_F(LayerWindow, AFailedMergeLeavesTheLayersAsTheyWere)
{
    // The command is called directly and not through the menu, because the test needs its return
    // value.
    m_object->SetActiveLayer(m_b);
    const QByteArray before = Positions();
    const auto history = History();
    bool refused = false, merged = false;
    // Each turn allows 32 bytes more than the last, so the refusal moves from the first allocation
    // to later ones until the merge fits. Reaching 8192 without success ends the loop and fails
    // the check of `merged` below.
    for (uint64_t room = 0; room < 8192 && !merged; room += 32) {
        // Emptied for each attempt, so that the check below sees this attempt's message alone,
        // shown exactly once.
        Recorder().boxes.clear();
        // The limit is set relative to what is in use at this moment, so `room` is what the merge
        // itself may still take.
        General::SetMemoryLimit(General::GetCountedMemory() + room);
        merged = GUI::LayerCommands::MergeVisible(*m_object);
        // Lifted before anything is checked, since the checks may need memory of their own.
        General::SetMemoryLimit(~uint64_t(0));
        if (merged)
            break;
        refused = true;
        EXPECT_EQ(Layers(), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(m_b->GetStrength(), 0.5f);
        EXPECT_EQ(Positions(), before);
        EXPECT_EQ(History(), history);
        EXPECT_EQ(Recorder().boxes,
                  QStringList{"Orvexa Tevrin 1.0: ERROR: Unable to complete operation due to memory shortage"});
    }
    // Both flags count: without a refusal the way back was never tried, and without a success the
    // loop may have stopped short of the later allocations.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(merged);
    EXPECT_EQ(Layers(), (QStringList{"B"}));
}

// Flatten with no layer left finds nothing: an empty step would take the next Ctrl+Z.
TEST_F(LayerWindow, FlattenWithoutLayersRecordsNothingAndSaysSo)
{
    m_window->RunMenuCommand(GUI::LayerList::kFlatten);
    EXPECT_EQ(m_object->LayerCount(), 0);
    EXPECT_EQ(Rows().size(), 1);
    // Taken after the first Flatten, which did have layers to work on and may record; the second
    // one must add nothing.
    const auto history = History();
    m_window->RunMenuCommand(GUI::LayerList::kFlatten);
    EXPECT_EQ(History(), history);
    int state = 0;
    // The call returns the message and fills `state`: 1 goes with the yellow notices, 0 with the
    // plain reports.
    EXPECT_EQ(Recorder().GetStatusMessage(state),
              QStringLiteral("Nothing to flatten: %1 holds no layer.").arg(m_object->GetObjectName()));
    EXPECT_EQ(state, 1);
}

// A command that finds no layer to act on records nothing and says why, on yellow: the base
// row is the one picked, or the object holds no layer; so does naming the symmetry target
// that already is one.
TEST_F(LayerWindow, CommandsThatFindNoLayerRecordNothingAndSaySo)
{
    const QString object = m_object->GetObjectName();
    using L = GUI::LayerList;
    // Runs one command and expects the history and the layer tree unchanged and `said` in the
    // status line as a notice. The text also names the failing case in the trace.
    const auto run = [this](int command, const QString &said) {
        SCOPED_TRACE(said.toStdString());
        const auto history = History();
        const QStringList layers = Layers();
        m_window->RunMenuCommand(command);
        EXPECT_EQ(History(), history);
        EXPECT_EQ(Layers(), layers);
        int state = 0;
        EXPECT_EQ(Recorder().GetStatusMessage(state), said);
        EXPECT_EQ(state, 1);
    };
    Tree()->setCurrentItem(Row(m_c));
    // The first time the command does its work and makes C the target; the repeat in the next line
    // is the one that must be refused.
    m_window->RunMenuCommand(L::kSetSymmetryTarget);
    run(L::kSetSymmetryTarget, QStringLiteral("C is already the symmetry target of %1.").arg(object));
    Tree()->setCurrentItem(Row(nullptr));
    ASSERT_EQ(m_object->GetActiveLayer(), nullptr);
    // The object still has its layers here but none is picked. Flatten is missing from this list
    // because it needs no picked layer and would succeed.
    for (const auto &[command, verb] : {std::pair{L::kDeleteLayer, "delete"}, std::pair{L::kDuplicateLayer, "duplicate"},
                                        std::pair{L::kMergeVisible, "merge"}})
        run(command, QStringLiteral("Nothing to %1: no layer of %2 is picked.").arg(QLatin1String(verb), object));
    // Works with the base row picked and removes the last layers, so the same commands must now
    // give the other reason: the object holds none.
    m_window->RunMenuCommand(L::kFlatten);
    ASSERT_EQ(m_object->LayerCount(), 0);
    for (const auto &[command, verb] : {std::pair{L::kDeleteLayer, "delete"}, std::pair{L::kDuplicateLayer, "duplicate"},
                                        std::pair{L::kMergeVisible, "merge"}, std::pair{L::kFlatten, "flatten"}})
        run(command, QStringLiteral("Nothing to %1: %2 holds no layer.").arg(QLatin1String(verb), object));
    // Flatten took away C, the earlier target, so the object's own levels are the target again and
    // choosing them changes nothing.
    run(L::kSetSymmetryTarget, QStringLiteral("The levels of %1 are already its symmetry target.").arg(object));
}

// Each command of the menu says what it did, on the plain background, naming the layers.
TEST_F(LayerWindow, EachMenuCommandSaysWhatItDid)
{
    const QString object = m_object->GetObjectName();
    // Dereferences the active layer, so it may be called only at a point where one is active.
    const auto active = [this] { return m_object->GetActiveLayer()->GetName(); };
    // The words are known before the command (the layer it deletes) or after it (the layer it made).
    const struct {
        int command;
        bool knownBefore;
        std::function<QString()> said;
    } kSteps[] = {
        {GUI::LayerList::kMergeVisible, false,
         [&] { return QStringLiteral("Merged the visible layers of %1 into C.").arg(object); }},
        {GUI::LayerList::kDuplicateLayer, false, [&] { return QStringLiteral("Duplicated C as %1.").arg(active()); }},
        {GUI::LayerList::kDeleteLayer, true, [&] { return QStringLiteral("Deleted %1 of %2.").arg(active(), object); }},
        {GUI::LayerList::kNewLayer, false, [&] { return QStringLiteral("Added %1 to %2.").arg(active(), object); }},
        {GUI::LayerList::kSetSymmetryTarget, false,
         [&] { return QStringLiteral("%1 is the symmetry target of %2.").arg(active(), object); }},
        {GUI::LayerList::kFlatten, true,
         [&] { return QStringLiteral("Flattened the layers of %1 into its levels.").arg(object); }},
    };
    for (const auto &step : kSteps) {
        SCOPED_TRACE(step.command);
        // After Delete no layer is active and its name could not be asked for any more, so those
        // words are formed beforehand. The new names of Duplicate and New Layer exist only
        // afterwards.
        const QString before = step.knownBefore ? step.said() : QString();
        m_window->RunMenuCommand(step.command);
        // Starts at a value that is not expected, so the 0 below must have been filled in by the
        // call.
        int state = -1;
        EXPECT_EQ(Recorder().GetStatusMessage(state), step.knownBefore ? before : step.said());
        EXPECT_EQ(state, 0);
    }
}

// An id holds the command in its low byte and the axis above it: 262 is 6 + 1 * 256, Mirror on Y,
// and 775 is 7 + 3 * 256, Flip on Tangent.
TEST_F(LayerWindow, TheMenuCarriesCommandAndAxisInItsIds)
{
    // The caller owns the menu that BuildMenu returns, since it is given no parent here.
    std::unique_ptr<QMenu> menu(m_window->BuildMenu(nullptr));
    QStringList entries;
    // A lambda cannot name itself, so it is handed in as `self` to go down into the submenus.
    // Entries there carry the submenu's title in front, and separators are passed over.
    const auto walk = [&](QMenu *m, const QString &prefix, auto &self) -> void {
        for (QAction *action : m->actions()) {
            if (action->menu())
                self(action->menu(), action->text() + QStringLiteral(" > "), self);
            else if (!action->isSeparator())
                entries << QStringLiteral("%1%2 %3").arg(prefix, action->text()).arg(action->data().toInt());
        }
    };
    walk(menu.get(), QString(), walk);
    EXPECT_EQ(entries, (QStringList{"New Layer 0", "Delete Layer 1", "Duplicate Layer 2", "Merge Visible 3",
                                    "Flatten 4", "Set Symmetry Target 5", "Mirror > X 6", "Mirror > Y 262", "Mirror > Z 518",
                                    "Mirror > Tangent 774", "Flip > X 7", "Flip > Y 263", "Flip > Z 519",
                                    "Flip > Tangent 775"}));
    // Without topological symmetry both commands stop with the yellow message.
    Recorder().statusMessages.clear();
    // 774 is Mirror on Tangent and 263 is Flip on Y, so both commands are tried, each with an axis
    // other than the first.
    m_window->RunMenuCommand(774);
    m_window->RunMenuCommand(263);
    const QStringList refusals =
        Recorder().statusMessages.filter(QRegularExpression(QStringLiteral("^Symmetry not yet initialized\\.")));
    // The messages were cleared before, so the two hits come from these two commands, one each.
    EXPECT_EQ(refusals.size(), 2);
    EXPECT_EQ(Recorder().statusStates.back(), 1);
}

// A press on the triangle button opens the menu at the mouse; the entry chosen runs.
TEST_F(LayerWindow, TheMenuButtonOpensTheCommands)
{
    QString shown;
    // Queued before the press because the open menu runs its own event loop and the press returns
    // after the menu has closed. The timer fires inside that loop, reads the entries and chooses
    // one.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            shown += action->isSeparator() ? QStringLiteral("|") : action->text() + QStringLiteral(";");
        // Making the entry active and pressing Return picks it as the keyboard would; it also
        // closes the menu, which lets the press below return.
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Duplicate Layer"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(m_window->GetMenuButton(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("New Layer;Delete Layer;Duplicate Layer;|Merge Visible;Flatten;Set Symmetry Target;|"
                                    "Mirror;Flip;"));
    // The fourth layer shows that the chosen entry was really carried out and not merely
    // highlighted.
    EXPECT_EQ(m_object->LayerCount(), 4);
    EXPECT_EQ(m_object->GetActiveLayer(), m_c->m_pNext);
}

// Covers three kinds of vertex in the active layer C: 5 has a changed weight, 6 has a record with
// its weight untouched, and 0 has no record at all.
TEST_F(LayerWindow, ShowMaskWritesTheActiveLayersWeightsIntoTheMask)
{
    LayerLevel *data = m_c->GetLevel(m_object);
    // The record exists because SetUp gave C an offset at vertex 5, so a lookup that creates
    // nothing finds it.
    data->GetVertexData(data->FindVertex(5, false))->m_fWeight = 0.5f;
    // An old mask value that has to be overwritten: vertex 0 is not in the layer and must still
    // end at 255 and not stay at 7.
    m_object->m_pVertices[0].m_cMask = 7;
    m_window->GetShowMask()->setChecked(true);
    EXPECT_TRUE(m_layerHost.showMask);
    // 0.5 * 255 is 127.5, and the conversion cuts it to 127; it does not round up to 128.
    EXPECT_EQ(m_object->m_pVertices[5].m_cMask, uint8_t(0.5f * 255.0f));
    EXPECT_EQ(m_object->m_pVertices[6].m_cMask, 255);
    EXPECT_EQ(m_object->m_pVertices[0].m_cMask, 255);
    EXPECT_TRUE(m_object->m_bRecreateBuffers);
}

// Locked, the window keeps its object while another becomes active, and lets go of it when
// it leaves the scene.
TEST_F(LayerWindow, ALockedWindowDropsItsObjectWhenItIsDeleted)
{
    m_scene->AddObject(fixtures::MakeGridObject(2, 2).release());
    Object *other = m_scene->GetObject(1);
    m_window->findChild<QPushButton *>(QStringLiteral("LockWindow"))->click();
    ASSERT_TRUE(m_window->IsLocked());
    m_interface->SetActiveObject(other);
    // Without the lock this update would move the window to the newly active object.
    m_window->UpdateLayers(false);
    EXPECT_EQ(m_window->GetObject(), m_object);
    // The window's figures are its own object's.
    auto *info = m_window->findChild<GUI::ObjectInfo *>(QStringLiteral("objinfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetObject(), m_object);
    EXPECT_FALSE(info->isHidden());
    Operations::DeleteObjectOperation remove({m_object});
    ASSERT_TRUE(remove.Execute());
    // Checked before events are processed: the window and its figures must let go of the object
    // during the deletion itself, so that no later event meets the old pointer. Until then the
    // tree is empty, without even a base row.
    EXPECT_EQ(m_window->GetObject(), nullptr);
    EXPECT_EQ(info->GetObject(), nullptr);
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    // Unlocking and turning to the active object come with the queued events, not with the
    // deletion.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_window->IsLocked());
    EXPECT_EQ(m_window->GetObject(), other);
    ASSERT_TRUE(remove.Execute());
}

// --- layer symmetry ---------------------------------------------------------------------

class LayerSymmetry : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::Application();
        RegisterObjectOperations();
        RegisterBrushOperations();
        m_scene = std::make_unique<Scene>();
        m_scene->AddObject(fixtures::MakeGridCube<Object>(2).release());
        m_object = m_scene->GetObject(0);
        Object &o = *m_object;
        // The totals are set equal to the object's own counts before the adjacency is calculated.
        o.m_iTotalFaceCount = o.m_iFaceCount;
        o.m_iTotalVertexCount = o.m_iVertexCount;
        ASSERT_TRUE(o.CalculateAdjacency());
        m_interface = std::make_unique<Interface>();
    }
    void TearDown() override
    {
        m_interface.reset();
        m_scene.reset();
    }
    // Mean of the four corners, so the faces are taken to be quads. On the side z = 1 the corners
    // x -1 to 0 and y 0 to 1 sum to (-2, 2, 4), which gives (-0.5, 0.5, 1).
    General::Vector Centre(unsigned f) const
    {
        General::Vector s(0, 0, 0);
        for (unsigned c = 0; c < 4; ++c)
            s += m_object->CornerPosition(f, c);
        return s * 0.25f;
    }
    // Finds a face by where it lies, so the tests do not depend on the cube's face numbering. When
    // nothing matches, the failure is recorded and 0 keeps the caller going. Moved vertices shift
    // the centres, so look faces up before changing the mesh.
    unsigned FaceAt(const General::Vector &p) const
    {
        for (unsigned f = 0; f < m_object->m_iFaceCount; ++f)
            if ((Centre(f) - p).Length() < 1e-4f)
                return f;
        ADD_FAILURE() << "no face";
        return 0;
    }
    // A face's selected flag is the top bit of its second vertex index. The count of selected
    // faces is kept beside it and has to be raised in the same step.
    void Select(unsigned face)
    {
        m_object->m_pQuads[face].m_iIndices[1] |= MeshFlags::kBit31;
        ++m_object->m_iSelectedFaces;
    }
    void InitSymmetry()
    {
        // The two faces share the edge at x = 0 on the side z = 1, one on either side of the axis,
        // which is what the symmetry needs to start from.
        ASSERT_TRUE(m_object->InitSymmetry(FaceAt({-0.5f, 0.5f, 1.0f}), FaceAt({0.5f, 0.5f, 1.0f})));
    }

    fixtures::ModelFixture m_model;
    fixtures::RecordingMeshHost m_host;
    std::unique_ptr<Scene> m_scene;
    Object *m_object = nullptr;
    std::unique_ptr<Interface> m_interface;
};

TEST_F(LayerSymmetry, RefusalsAreStatusMessagesAndRecordNothing)
{
    // `symmetry` and `selected` describe the state before the command, `flip` chooses Flip over
    // Mirror, and `state` is the expected kind of status message.
    struct Case {
        const char *what;
        bool symmetry;
        std::vector<General::Vector> selected;
        bool flip;
        const char *message;
        int state;
    };
    const std::vector<Case> cases = {
        {"no axis", false, {}, true,
         "Symmetry not yet initialized. Select two adjacent faces which are on opposite sides of the mesh's "
         "topological axis and use Mesh|Set Topological Axis",
         1},
        {"nothing selected", true, {}, false, "Please select faces on the source side first.", 2},
        {"both sides", true, {{-0.5f, 0.5f, 1.0f}, {0.5f, -0.5f, 1.0f}}, false,
         "Faces are selected on both sides, please refine selection.", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Symmetry and selection stay with the object, so each case gets a new one. The first turn
        // throws away the setup made by the test framework, and the framework tears down the last.
        TearDown();
        SetUp();
        if (c.symmetry)
            InitSymmetry();
        for (const General::Vector &p : c.selected)
            Select(FaceAt(p));
        Recorder().statusMessages.clear();
        Recorder().statusStates.clear();
        // Taken after the preparation, so that the position can differ only through the command
        // itself.
        const uint64_t end = Interface::UndoStack()->Tell();
        if (c.flip)
            GUI::LayerCommands::Flip(m_object, 0);
        else
            GUI::LayerCommands::Mirror(m_object, 0);
        ASSERT_FALSE(Recorder().statusMessages.isEmpty());
        EXPECT_EQ(Recorder().statusMessages.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(Recorder().statusStates.back(), c.state);
        EXPECT_EQ(Interface::UndoStack()->Tell(), end);
    }
}

TEST_F(LayerSymmetry, TheSelectedSideAndTheLevelUsed)
{
    InitSymmetry();
    ASSERT_TRUE(m_object->PrepareSymmetry());
    const unsigned left = FaceAt({-0.5f, 0.5f, 1.0f}), right = FaceAt({0.5f, 0.5f, 1.0f});
    // With nothing selected there is no side to name, and -1 says so.
    EXPECT_EQ(GUI::LayerCommands::SelectedSide(*m_object), -1);
    // Bit 31 of the symmetry map says side 0.
    const int leftSide = (m_object->m_aSymmetry[left] & 0x80000000u) ? 0 : 1;
    Select(left);
    EXPECT_EQ(GUI::LayerCommands::SelectedSide(*m_object), leftSide);
    m_object->m_pQuads[left].m_iIndices[1] &= ~MeshFlags::kBit31;
    Select(right);
    EXPECT_EQ(GUI::LayerCommands::SelectedSide(*m_object), 1 - leftSide);
    EXPECT_EQ(GUI::LayerCommands::SymmetryLevel(*m_object), m_object);
    // A flip needs no selection and is one undoable action.
    const uint64_t end = Interface::UndoStack()->Tell();
    // A cube is its own mirror image, so flipping it as built would leave the shape alone. Moving
    // one vertex gives the flip something to change.
    m_object->m_pVertices[0].m_vPosition.x += 0.25f;
    GUI::LayerCommands::Flip(m_object, 0);
    EXPECT_GT(Interface::UndoStack()->Tell(), end);
}

// The selected side's offsets of the active layer go, reflected, into the symmetry target
// layer on the other side; one undo takes the mesh back bit for bit.
TEST_F(LayerSymmetry, MirrorWritesIntoTheSymmetryTargetLayer)
{
    InitSymmetry();
    Layer3D *source = m_object->CreateLayer(nullptr, nullptr);
    Layer3D *target = m_object->CreateLayer(source, nullptr);
    ASSERT_TRUE(source->LockToLevel(m_object));
    ASSERT_TRUE(target->LockToLevel(m_object));
    m_object->SetActiveLayer(target);
    // The command takes the active layer, which is why `target` is made active first and `source`
    // only after this call.
    GUI::LayerCommands::SetSymmetryTarget(*m_object);
    EXPECT_EQ(m_object->m_pSecondLayer, target);
    m_object->SetActiveLayer(source);
    // Both returns must have the same type for the lambda's result to be deduced, hence 0u beside
    // the unsigned index.
    const auto vertexAt = [&](const General::Vector &p) {
        for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
            if ((m_object->m_pVertices[v].m_vPosition - p).Length() < 1e-4f)
                return v;
        ADD_FAILURE() << "no vertex";
        return 0u;
    };
    // Vertices and the selected face are looked up while the cube still has its built shape; the
    // offset given to `from` below would move it away from the place searched for.
    const unsigned from = vertexAt({-1, 1, 1}), to = vertexAt({1, 1, 1});
    Select(FaceAt({-0.5f, 0.5f, 1.0f}));
    LayerLevel *data = source->GetLevel(m_object);
    data->SetOffset(from, data->FindVertex(from, true), General::Vector(0.25f, 0, 0.5f));
    ASSERT_TRUE(data->Extend());
    QByteArray before;
    for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
        before.append(reinterpret_cast<const char *>(&m_object->m_pVertices[v].m_vPosition), sizeof(General::Vector));

    Recorder().statusMessages.clear();
    GUI::LayerCommands::Mirror(m_object, 0);
    // No refusal: only the words of what it did.
    EXPECT_EQ(Recorder().statusMessages, QStringList{QStringLiteral("Mirrored %1 across its axis.").arg(m_object->GetObjectName())});
    LayerLevel *written = target->GetLevel(m_object);
    const int record = written->FindVertex(to, false);
    ASSERT_GE(record, 0);
    // Reflecting across x turns the sign of that part alone: (0.25, 0, 0.5) becomes (-0.25, 0,
    // 0.5).
    EXPECT_EQ(written->GetVertexData(record)->m_vOffset, General::Vector(-0.25f, 0, 0.5f));
    // The source layer must not gain a record for the other side; the result belongs to the target
    // layer.
    EXPECT_LT(source->GetLevel(m_object)->FindVertex(to, false), 0);
    // The corner (1, 1, 1) plus the reflected offset, so the target layer's change has reached the
    // mesh as well.
    EXPECT_EQ(m_object->m_pVertices[to].m_vPosition, General::Vector(0.75f, 1, 1.5f));

    Interface::UndoRedo(Interface::UndoStack());
    // Names each vertex that came back wrong, with both positions. The byte comparison after it is
    // stricter and would report no more than that something differs.
    for (unsigned v = 0; v < m_object->m_iVertexCount; ++v) {
        General::Vector b;
        std::memcpy(&b, before.constData() + v * sizeof(General::Vector), sizeof b);
        const General::Vector &p = m_object->m_pVertices[v].m_vPosition;
        if (!(p == b))
            ADD_FAILURE() << "vertex " << v << " " << p.x << " " << p.y << " " << p.z << " was " << b.x << " " << b.y << " " << b.z;
    }
    QByteArray after;
    for (unsigned v = 0; v < m_object->m_iVertexCount; ++v)
        after.append(reinterpret_cast<const char *>(&m_object->m_pVertices[v].m_vPosition), sizeof(General::Vector));
    EXPECT_EQ(after, before);
}

// The finest level with a shown face: level 0 when the finer levels are all hidden.
TEST(LayerSymmetryLevel, IsTheFinestLevelWithAShownFace)
{
    // Declared before the object so that it is destroyed after it.
    fixtures::ModelFixture model;
    std::unique_ptr<Object> object = fixtures::MakeGridObject(2, 2, 3);
    SubdivLevel *one = object->GetLevel(1), *two = object->GetLevel(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(GUI::LayerCommands::SymmetryLevel(*object), two);
    // A level counts as hidden when its hidden faces equal its face count. Raising that number
    // from the finest level down moves the answer from level 2 to 1 and then to the object, which
    // is level 0.
    two->m_iHiddenFaces = two->m_iFaceCount;
    EXPECT_EQ(GUI::LayerCommands::SymmetryLevel(*object), one);
    one->m_iHiddenFaces = one->m_iFaceCount;
    EXPECT_EQ(GUI::LayerCommands::SymmetryLevel(*object), object.get());
    object->m_iHiddenFaces = object->m_iFaceCount;
    // With no shown face on any level there is no level to work on, so callers must be ready for
    // null.
    EXPECT_EQ(GUI::LayerCommands::SymmetryLevel(*object), nullptr);
}

}  // namespace
