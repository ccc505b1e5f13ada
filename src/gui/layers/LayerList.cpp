/*
 * Shows one object's layers as a tree of rows and turns menu choices, row picks and drags into
 * layer commands. UpdateLayers picks the object, the active one unless the window is locked, then
 * either refreshes the rows' values or builds the tree anew, by comparing the layers' arrangement
 * with the one last shown. The commands change the object and the window reads it back afterwards.
 * While m_bRebuilding is set, selection changes come from the window itself and OnSelect ignores
 * them. Open windows are linked in a chain, through which updates and the departure of an object
 * reach them.
 */
#include "gui/layers/LayerList.h"

#include "foundation/Diagnostics.h"
#include "foundation/images/Pictures.h"
#include "gui/layers/LayerCommands.h"
#include "gui/layers/LayerListHost.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/properties/ObjectInfo.h"
#include "interaction/Interface.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/Object.h"
#include "operations/LayerOperation.h"
#include "scene/Scene.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <iterator>
#include <tuple>

using Operations::LayerOperation;

namespace GUI {

namespace {

// Null both without an interface and without an active object, so UpdateLayers treats the two
// cases alike and shows an empty window.
Object *ActiveObject()
{
    Interface *controller = Interface::Get();
    return controller ? controller->m_pActiveObject : nullptr;
}

// Decides in UpdateLayers whether a lock still counts: a scene without objects has nothing left to
// be locked to.
bool SceneHasObjects()
{
    Scene *scene = Scene::GetCurrent();
    return scene && scene->GetObjectCount() > 0;
}

}  // namespace

// The order matters at two places: the tree exists before ApplyPalette sets its colours, and the
// tree and the info panel exist before the first UpdateLayers, which uses both.
LayerList::LayerList(QWidget *parent, const char *name) : Dialog(parent, name)
{
    setObjectName(QStringLiteral("Layers"));
    Chain().Link(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setAlignment(Qt::AlignTop);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSizeConstraint(QLayout::SetFixedSize);
    m_pMenuButton = new QToolButton(this);
    m_pMenuButton->setObjectName(QStringLiteral("Menu"));
    const QIcon menuIcon(QStringLiteral("Icons/menuTriangle.png"));
    m_pMenuButton->setIcon(menuIcon);
    // Without its picture the button still shows where the menu is.
    if (menuIcon.availableSizes().isEmpty())
        m_pMenuButton->setArrowType(Qt::DownArrow);
    m_pMenuButton->setAutoRaise(true);
    m_pMenuButton->setFixedSize(20, 20);
    m_pMenuButton->setToolTip(tr("The layer commands for the active object: new, delete, duplicate, merge, flatten, "
                                 "mirror and the rest."));
    m_pMenuButton->installEventFilter(this);
    top->addWidget(m_pMenuButton);
    m_pShow = new QCheckBox(tr("Show Mask"), this);
    m_pShow->setObjectName(QStringLiteral("ShowMask"));
    // Set before the signal is connected, so taking over the stored switch does not run
    // OnShowToggled and write the masks.
    m_pShow->setChecked(LayerListHost::Get().ShowLayerMask());
    top->addWidget(m_pShow, 0, Qt::AlignLeft);
    TV_ASSERT(connect(m_pShow, &QCheckBox::toggled, this, &LayerList::OnShowToggled));
    m_pLockButton = new QPushButton(this);
    m_pLockButton->setObjectName(QStringLiteral("LockWindow"));
    m_pLockButton->setIcon(General::Pictures::Icon(QStringLiteral("Icons/lock.png")));
    m_pLockButton->setCheckable(true);
    m_pLockButton->setIconSize(QSize(11, 11));
    m_pLockButton->setFixedSize(16, 16);
    TV_ASSERT(connect(m_pLockButton, &QPushButton::toggled, this, &LayerList::OnSetLock));
    top->addWidget(m_pLockButton);
    top->addSpacing(4);
    layout->addLayout(top);

    auto *rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    m_pTree = new QTvLayerList(this);
    ApplyPalette();
    rows->addWidget(m_pTree);
    layout->addLayout(rows);
    m_pInfo = new ObjectInfo(this, "objinfo", false);
    m_pInfo->setObjectName(QStringLiteral("objinfo"));
    layout->addWidget(m_pInfo);
    // In a Qt scroll area the mouse and context menu events go to the viewport, so the filter sits
    // there and not on the tree.
    m_pTree->viewport()->installEventFilter(this);
    TV_ASSERT(connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &LayerList::OnSelect));
    TV_ASSERT(connect(m_pTree, &QTvTreeWidget::itemReparented, this, &LayerList::OnReparent));
    TV_ASSERT(connect(m_pTree, &QTvTreeWidget::itemMoved, this, &LayerList::OnMove));

    // With an active object this differs from the initial null and the rows are built. Without
    // one, both arrangements are empty and the tree stays empty.
    UpdateLayers(false);
    if (qApp)
        TV_ASSERT(connect(qApp, &QCoreApplication::aboutToQuit, this, &LayerList::aboutToQuit));
    SetWhatsThis(this);
}

// Leaves the chain first, so UpdateEverywhere no longer reaches a window being taken down. The
// tree is deleted here because the base class would delete it as a child widget only after this
// class's members are gone; the raised flag keeps OnSelect and Rebuild out meanwhile.
LayerList::~LayerList()
{
    Chain().Unlink(this);
    // The rows ask this window for their object: they go while it is still whole.
    m_bRebuilding = true;
    delete m_pTree;
}

// One chain for the whole class, made on first use. The constructor links LayerList windows into
// it, which is what the static_cast in the loops below relies on.
DialogChain &LayerList::Chain()
{
    static DialogChain chain;
    return chain;
}

void LayerList::UpdateEverywhere(bool force)
{
    for (Dialog *window = Chain().First(); window; window = window->GetNext())
        static_cast<LayerList *>(window)->UpdateLayers(force);
}

void LayerList::ForgetObjectEverywhere(Object *object)
{
    for (Dialog *window = Chain().First(); window; window = window->GetNext())
        static_cast<LayerList *>(window)->ForgetObject(object);
}

// Windows showing another object are left as they are. The lock goes too, otherwise the next
// update would hold on to the null object instead of following the active one. The new rows are
// requested, not built here: the queued update asks for the active object only after the caller,
// still busy removing this one, has returned.
void LayerList::ForgetObject(Object *object)
{
    if (!object || object != m_pObject)
        return;
    // The rows read the object's layers: they go at once, and the window follows the
    // active object again.
    m_pObject = nullptr;
    m_pInfo->SetObject(nullptr);
    OnSetLock(false);
    m_bRebuilding = true;
    m_pTree->clear();
    m_bRebuilding = false;
    m_aShown.clear();
    RequestRebuild();
}

void LayerList::Refresh()
{
    UpdateLayers(false);
    Dialog::Refresh();
}

// Pairs each layer with its parent, in the order of the tree walk. The parent is needed because
// regrouping may leave the walk unchanged: taking B out from under A can give A, B, C before and
// after, but the pair (B, A) has become (B, null). Names and other values are not part of it, so
// changing them does not cost a rebuild.
std::vector<LayerList::Shown> LayerList::Arrangement() const
{
    std::vector<Shown> shown;
    if (m_pObject)
        for (const Layer3D *layer = m_pObject->GetFirstLayer(); layer; layer = layer->GetNextInTree())
            shown.push_back({layer, layer->m_pParent});
    return shown;
}

// An unforced update keeps the row items alive when object and arrangement are the same, which
// matters while one of their editors is in use. Forcing is for changes the arrangement does not
// tell, and for rows the user has dragged.
void LayerList::UpdateLayers(bool force)
{
    Object *before = m_pObject;
    // A locked window keeps its object until the scene is empty, then it follows the active object
    // like the others.
    if (!m_bLocked || !SceneHasObjects())
        m_pObject = ActiveObject();
    m_pInfo->SetObject(m_pObject);
    m_pInfo->setVisible(m_pObject != nullptr);
    // A call that arrives during a rebuild fails the last test and goes on to Rebuild, which
    // returns at once. So half-built rows are not walked here.
    if (!force && m_pObject == before && Arrangement() == m_aShown && !m_bRebuilding) {
        for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
            static_cast<QTvLayerListItem *>(*it)->ShowValues();
        ShowActiveLayer();
        return;
    }
    Rebuild();
}

void LayerList::ApplyPalette()
{
    // The active layer's row in the preferences' colour, on the window's own background.
    QPalette palette = QApplication::palette();
    const General::Color active = LayerListHost::Get().ActiveLayerColor();
    // Components from 0 to 1 become 0 to 255, cut off and not rounded: the quiet host's 0.512,
    // 0.637, 0.688 give 130, 162, 175. Only the Active colour group gets this highlight; the other
    // groups keep the application's.
    palette.setColor(QPalette::Active, QPalette::Highlight,
                     QColor(int(active.r * 255.0f), int(active.g * 255.0f), int(active.b * 255.0f), 255));
    palette.setColor(QPalette::Active, QPalette::Base, this->palette().color(QPalette::Window));
    palette.setColor(QPalette::Inactive, QPalette::Base, this->palette().color(QPalette::Window));
    m_pTree->setPalette(palette);
}

// Clearing and selecting rows sends selection signals, so the flag stays up from the clear to the
// end; without it OnSelect could record a select operation the user never made. It also stops a
// rebuild started from within this one. Items held from before the call are gone after it.
void LayerList::Rebuild()
{
    if (m_bRebuilding)
        return;
    ApplyPalette();
    m_bRebuilding = true;
    m_pTree->clear();
    if (m_pObject) {
        AddRows(nullptr, m_pObject->GetFirstLayer());
        // Added after the layers, so it lies below them. Its layer is null, just as the active
        // layer is null when none is active, and then it is the row picked.
        QTvLayerListItem *base = QTvLayerListItem::Create(m_pTree, this, nullptr, nullptr);
        if (!m_pObject->GetActiveLayer())
            base->setSelected(true);
    }
    // Taken when the rows are in place: the next unforced update compares against what the tree
    // shows now.
    m_aShown = Arrangement();
    m_bRebuilding = false;
}

// Builds one level of siblings and calls itself for sub-layers, with their row as the parent. A
// list A, B, C from the bottom becomes the rows C, B, A. Needs m_pObject set, which Rebuild checks
// before the call.
void LayerList::AddRows(QTreeWidgetItem *parent, Layer3D *first)
{
    // The list runs from the bottom-most layer; rows go from the top.
    std::vector<Layer3D *> layers;
    for (Layer3D *layer = first; layer; layer = layer->m_pNext)
        layers.push_back(layer);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        QTvLayerListItem *row = QTvLayerListItem::Create(m_pTree, this, parent, *it);
        if (*it == m_pObject->GetActiveLayer())
            row->setSelected(true);
        if ((*it)->m_pFirstChild) {
            AddRows(row, (*it)->m_pFirstChild);
            row->setExpanded(true);
        }
    }
}

// Several requests before the event loop runs end in a single rebuild. Callers may be running
// inside a row's own edit, where deleting the row at once would pull it from under them. Qt drops
// the queued call if the window is destroyed first.
void LayerList::RequestRebuild()
{
    if (m_bRebuildPosted)
        return;
    m_bRebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the update, so a request made while it runs is queued anew and not
            // lost.
            m_bRebuildPosted = false;
            UpdateLayers(true);
        },
        Qt::QueuedConnection);
}

// A null layer finds the base row, since that row's own layer is null. ShowActiveLayer uses this
// when no layer is active.
QTvLayerListItem *LayerList::FindRow(const Layer3D *layer) const
{
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        auto *row = static_cast<QTvLayerListItem *>(*it);
        if (row->GetLayer() == layer)
            return row;
    }
    return nullptr;
}

// Brings the picked row in line after the active layer was changed elsewhere, for example by undo.
void LayerList::ShowActiveLayer()
{
    if (!m_pObject)
        return;
    QTvLayerListItem *row = FindRow(m_pObject->GetActiveLayer());
    if (!row || row->isSelected())
        return;
    // The object already has this layer active. With the flag down, OnSelect would take the
    // passing selection for a user's pick.
    m_bRebuilding = true;
    m_pTree->clearSelection();
    row->setSelected(true);
    m_bRebuilding = false;
}

// A null result has two meanings, the base row or no row at all; `any` tells them apart.
Layer3D *LayerList::SelectedLayer(bool &any) const
{
    const QList<QTreeWidgetItem *> selected = m_pTree->selectedItems();
    any = !selected.isEmpty();
    return any ? static_cast<QTvLayerListItem *>(selected.first())->GetLayer() : nullptr;
}

// --- commands ------------------------------------------------------------------------------

void LayerList::aboutToQuit() { setEnabled(false); }

// Serves the button's signal as well as ForgetObject, so it sets the button itself. The blocker
// keeps that from calling this slot again. Unlocking does not change the shown object here; the
// next UpdateLayers does.
void LayerList::OnSetLock(bool on)
{
    m_bLocked = on;
    const QSignalBlocker quiet(m_pLockButton);
    m_pLockButton->setChecked(on);
}

void LayerList::OnSelect()
{
    if (m_bRebuilding || !m_pObject)
        return;
    bool any = false;
    Layer3D *layer = SelectedLayer(any);
    // An empty selection is a passing state, not a wish for no layer. Picking the layer that is
    // already active records nothing, which keeps empty steps off the undo stack. The base row
    // passes null and so leaves no layer active.
    if (!any || layer == m_pObject->GetActiveLayer())
        return;
    LayerOperation select(m_pObject, LayerOperation::kSelect, layer, true);
    LayerCommands::Run(select, true);
}

void LayerList::OnAdd()
{
    if (!m_pObject)
        return;
    // With no row picked the new layer goes above the active one, the row the list shows
    // picked otherwise (the base row's place without an active layer).
    bool any = false;
    Layer3D *selected = SelectedLayer(any);
    LayerCommands::AddLayer(*m_pObject, any ? selected : m_pObject->GetActiveLayer());
    // An added layer changes the arrangement, so the unforced update rebuilds by itself; if
    // nothing was added, the rows just show their values again.
    UpdateLayers(false);
}

void LayerList::OnDelete()
{
    bool any = false;
    Layer3D *selected = SelectedLayer(any);
    if (!m_pObject)
        return;
    LayerCommands::DeleteLayer(*m_pObject, selected);
    UpdateLayers(false);
}

void LayerList::OnDuplicate()
{
    bool any = false;
    Layer3D *selected = SelectedLayer(any);
    if (!m_pObject)
        return;
    LayerCommands::DuplicateLayer(*m_pObject, selected);
    UpdateLayers(false);
}

void LayerList::OnMerge()
{
    if (!m_pObject)
        return;
    LayerCommands::MergeVisible(*m_pObject);
    UpdateLayers(false);
}

void LayerList::OnFlatten()
{
    if (!m_pObject)
        return;
    LayerCommands::Flatten(*m_pObject);
    UpdateLayers(false);
}

// Forced, because a new target changes neither the object nor the arrangement, and an unforced
// update would keep the existing rows.
void LayerList::OnSetSymTarget()
{
    if (!m_pObject)
        return;
    LayerCommands::SetSymmetryTarget(*m_pObject);
    UpdateLayers(true);
}

// The switch is stored first, so whatever reads it while the weights are written finds the new
// state.
void LayerList::OnShowToggled()
{
    LayerListHost::Get().SetShowLayerMask(m_pShow->isChecked());
    LayerCommands::ShowLayerWeights();
}

void LayerList::OnMirror(int axis) { LayerCommands::Mirror(m_pObject, axis); }

void LayerList::OnFlip(int axis) { LayerCommands::Flip(m_pObject, axis); }

// Asks for a move into the sub-layers of `newParent`, with `index` counted from the top. Both ways
// out force an update: after a refusal the layers still match m_aShown, so an unforced one would
// leave the dragged row where it was dropped. The update deletes the row items, so `item` and
// `newParent` must not be used after it.
void LayerList::OnReparent(QTreeWidgetItem *item, QTreeWidgetItem *newParent, int index)
{
    auto *row = dynamic_cast<QTvLayerListItem *>(item);
    auto *parentRow = dynamic_cast<QTvLayerListItem *>(newParent);
    if (LockRule::Refuses(m_pObject, "No layer moved")) {
        UpdateLayers(true);
        return;
    }
    // The base row neither moves nor takes sub-layers: the tree shows the layers as they are.
    if (m_pObject && row && parentRow && row->GetLayer() && parentRow->GetLayer())
        LayerCommands::MoveLayer(*m_pObject, row->GetLayer(), parentRow->GetLayer(), index);
    UpdateLayers(true);
}

// A move among the top-level layers, hence the null parent. An index past the other layers, as
// when dropped below the base row, means the bottom-most layer place, so the base row stays last.
// The forced update then restores the rows from the layers, moved or not.
void LayerList::OnMove(QTreeWidgetItem *item, int index)
{
    auto *row = dynamic_cast<QTvLayerListItem *>(item);
    if (m_pObject && row && row->GetLayer() && !LockRule::Refuses(m_pObject, "No layer moved"))
        LayerCommands::MoveLayer(*m_pObject, row->GetLayer(), nullptr, index);
    UpdateLayers(true);
}

// The caller disposes of the menu; OpenMenu deletes it after use. Without an object the entries
// are there but disabled.
QMenu *LayerList::BuildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const bool enabled = m_pObject != nullptr;
    const auto add = [&](QMenu *to, const char *text, int id, const char *help) {
        QAction *action = to->addAction(tr(text));
        action->setData(id);
        action->setEnabled(enabled);
        // Help id "Layers.X" is the page of entry X of this window ("Layers").
        action->setWhatsThis(GetWhatsThisText(QString::fromLatin1(help).section(QLatin1Char('.'), 1)));
        return action;
    };
    add(menu, "New Layer", kNewLayer, "Layers.NewLayer");
    add(menu, "Delete Layer", kDeleteLayer, "Layers.DeleteLayer");
    add(menu, "Duplicate Layer", kDuplicateLayer, "Layers.DuplicateLayer");
    menu->addSeparator();
    add(menu, "Merge Visible", kMergeVisible, "Layers.MergeVisible");
    add(menu, "Flatten", kFlatten, "Layers.Flatten");
    add(menu, "Set Symmetry Target", kSetSymmetryTarget, "Layers.SetSymmetryTarget");
    menu->addSeparator();
    for (const auto &[title, command, help] : {std::tuple{"Mirror", int(kMirror), "Layers.Mirror"},
                                               std::tuple{"Flip", int(kFlip), "Layers.Flip"}}) {
        QMenu *sub = menu->addMenu(tr(title));
        sub->setEnabled(enabled);
        int axis = 0;
        // The id packs command and axis: Flip (7) about Z (2) is 7 + 256 * 2 = 519, which
        // RunMenuCommand takes apart again as 519 % 256 = 7 and 519 / 256 = 2. The four entries
        // share the help page of their command.
        for (const char *name : {"X", "Y", "Z", "Tangent"})
            add(sub, name, command + 256 * axis++, help);
    }
    return menu;
}

// The checks run from cheap to costly: object and id, then the lock, then the levels on the hard
// drive. A locked object is thus refused before anything is loaded.
void LayerList::RunMenuCommand(int id)
{
    if (!m_pObject || id < 0)
        return;
    // Every entry changes the object's layers or its vertices: a locked object refuses them all.
    static const char *const kRefusals[] = {"No layer added", "No layer deleted", "No layer duplicated",
                                            "Nothing merged", "Nothing flattened", "No symmetry target set",
                                            "Nothing mirrored", "Nothing flipped"};
    // The size test guards the table. A command beyond it skips the lock check and ends in the
    // default case, which does nothing.
    if (size_t(id % 256) < std::size(kRefusals) && LockRule::Refuses(m_pObject, kRefusals[id % 256]))
        return;
    // The layer menu's commands go over every vertex of the levels: those on the hard drive
    // come back whole first, as for the window's commands.
    const LevelsInMemory whole(m_pObject);
    if (!whole.CheckWhole())
        return;
    const int axis = id / 256;
    switch (id % 256) {
    case kNewLayer:
        OnAdd();
        break;
    case kDeleteLayer:
        OnDelete();
        break;
    case kDuplicateLayer:
        OnDuplicate();
        break;
    case kMergeVisible:
        OnMerge();
        break;
    case kFlatten:
        OnFlatten();
        break;
    case kSetSymmetryTarget:
        OnSetSymTarget();
        break;
    case kMirror:
        OnMirror(axis);
        break;
    case kFlip:
        OnFlip(axis);
        break;
    default:
        break;
    }
}

// Waits until the menu closes. The id is read before the menu is deleted, because the chosen
// action goes with it. Closing the menu without a choice gives -1, which RunMenuCommand turns
// away.
void LayerList::OpenMenu(const QPoint &globalPos)
{
    QMenu *menu = BuildMenu(this);
    const QAction *chosen = menu->exec(globalPos);
    const int id = chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
    delete menu;
    RunMenuCommand(id);
}

bool LayerList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pMenuButton && event->type() == QEvent::MouseButtonPress) {
        // The menu opens on the press, and returning true keeps the press from the button.
        OpenMenu(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // The type first: the tree's viewport sends events while the window takes the tree down.
    if (event->type() == QEvent::ContextMenu && watched == m_pTree->viewport()) {
        // A row's menu is of that row: it becomes the picked (and active) layer first.
        const auto &request = *static_cast<QContextMenuEvent *>(event);
        // A menu asked for by key belongs to the current row, wherever the mouse is; one asked for
        // by mouse belongs to the row under it.
        QTreeWidgetItem *row = request.reason() == QContextMenuEvent::Keyboard ? m_pTree->currentItem()
                                                                               : m_pTree->itemAt(request.pos());
        if (!row)
            return false;
        // Selecting the row sends itemSelectionChanged, so OnSelect makes its layer active before
        // the menu opens and its commands act on that layer.
        m_pTree->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect);
        OpenMenu(request.reason() == QContextMenuEvent::Keyboard
                     ? m_pTree->viewport()->mapToGlobal(m_pTree->visualItemRect(row).center())
                     : request.globalPos());
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

// Acts only when the window becomes enabled again. ApplyPending goes first in each row: ShowValues
// reads the values back, so the other way round the row would show the one from before the waiting
// change.
void LayerList::changeEvent(QEvent *event)
{
    Dialog::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !isEnabled())
        return;
    // What waited while the window was shut: the latest transparency, and the true values.
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        auto *row = static_cast<QTvLayerListItem *>(*it);
        row->ApplyPending();
        row->ShowValues();
    }
}

}  // namespace GUI
