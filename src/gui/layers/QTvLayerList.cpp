/*
 * Lets the user edit layers in tree rows that hold no copy of the values: data() reads the layer
 * or object when asked, and setData() carries an edit back to it. Layer transparency and
 * visibility run as operations, and if the new value does not take, the row asks its owner for a
 * rebuild. The row's busy flag, the owner's enabled state and one pending transparency keep a
 * second change from starting inside a running one. The delegate's press and release signal drives
 * the tree's drag flags, which join the steps of one drag into a single action.
 */
#include "gui/layers/QTvLayerList.h"

#include "foundation/ShellServices.h"
#include "foundation/images/Pictures.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layers/LayerCommands.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QLayerListDelegate.h"
#include "interaction/Interface.h"
#include "interaction/commands/LockToggle.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "operations/LayerOperation.h"
#include "scene/Scene.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QScrollBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

using Operations::LayerOperation;

namespace GUI {

// --- the tree ----------------------------------------------------------------------------

QTvLayerList::QTvLayerList(QWidget *parent) : QTvTreeWidget(parent), m_pDelegate(new QLayerListDelegate(this))
{
    // The base class paints its own drop line in paintEvent, so Qt's indicator would be a second
    // one.
    setDropIndicatorShown(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys stay with the window's commands. Only while a name is edited does mouseDoubleClickEvent
    // raise this policy, and slotEditingFinished lowers it again.
    setFocusPolicy(Qt::NoFocus);
    setRootIsDecorated(true);
    setIndentation(6);
    header()->setSectionsMovable(false);
    setHeaderLabels({tr("Name"), tr("Transparency"), QString(), QString(), tr("Lvl")});
    setItemsExpandable(true);
    setItemDelegate(m_pDelegate);
    TV_ASSERT(connect(m_pDelegate, &QAbstractItemDelegate::commitData, this, &QTvLayerList::slotEditingFinished));
    // Press and release both clear the started flag, so the first step of the next drag opens a
    // new action.
    TV_ASSERT(connect(m_pDelegate, &QLayerListDelegate::sliderDragged, this, [this](bool pressed) {
        m_bSliderDrag = pressed;
        m_bDragActionStarted = false;
    }));
    // Visible button, lock button, level, name, transparency.
    header()->moveSection(header()->visualIndex(kVisible), 0);
    // Each move shifts other sections, so the visual index is looked up anew each time. From name,
    // transparency, visible, locked, level the three moves lead to visible, locked, level, name,
    // transparency. The logical column numbers used elsewhere stay as they are.
    header()->moveSection(header()->visualIndex(kLocked), 1);
    header()->moveSection(header()->visualIndex(kLevel), 2);
    for (int column : {kVisible, kLocked, kLevel})
        header()->resizeSection(column, QLayerListDelegate::kRowHeight);
    header()->resizeSection(kName, kNameWidth);
    header()->resizeSection(kTransparency, kTransparencyWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize QTvLayerList::sizeHint() const
{
    // With an indentation of 6 this is 3 * 20 + 90 + 150 + 6 = 306 pixels. The scroll bar's width
    // is added even while it is hidden, so its appearance does not squeeze the columns.
    const int columns = 3 * QLayerListDelegate::kRowHeight + kNameWidth + kTransparencyWidth + indentation();
    return QSize(columns + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 QTvTreeWidget::sizeHint().height());
}

bool QTvLayerList::TakeTransparencyActionStart()
{
    // Outside a drag, such as for a typed value, each step is an action of its own.
    if (!m_bSliderDrag)
        return true;
    // Three steps in one drag get true, false, false. Asking uses up the start, so ask only when
    // an operation is really about to run.
    const bool first = !m_bDragActionStarted;
    m_bDragActionStarted = true;
    return first;
}

// Needed after a row has been taken out of the tree and put back, because the view drops its
// persistent editors with it. A null item is accepted, as a failed id lookup in dropEvent gives
// one.
void QTvLayerList::OpenEditors(QTreeWidgetItem *item)
{
    if (!item)
        return;
    for (int column : {kTransparency, kVisible, kLocked, kLevel})
        openPersistentEditor(item, column);
    for (int i = 0; i < item->childCount(); ++i)
        OpenEditors(item->child(i));
}

// The delegate sends commitData for the sliders and buttons too. Only the name field is a line
// edit, and only it is closed here; the others stay open for the life of the row.
void QTvLayerList::slotEditingFinished(QWidget *editor)
{
    if (!qobject_cast<QLineEdit *>(editor) || !currentItem())
        return;
    // The name is taken once: neither the editor's signals nor its loss of focus below
    // finish a second edit.
    editor->disconnect(m_pDelegate);
    editor->removeEventFilter(m_pDelegate);
    // The keys that follow are the window's commands again, not the tree's (a click on
    // another row gave it the focus) nor the next field's in the tab order.
    if (editor->hasFocus() || hasFocus())
        window()->setFocus(Qt::OtherFocusReason);
    closePersistentEditor(currentItem(), kName);
    // Undoes the StrongFocus set by the double click.
    setFocusPolicy(Qt::NoFocus);
}

// The base handler is not called, so a double click does not expand or collapse the row.
void QTvLayerList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.column() != kName)
        return;
    if (auto *item = dynamic_cast<QTvLayerListItem *>(itemFromIndex(index))) {
        // While the name is open the tree can take the focus, so a click on another row takes it
        // from the editor and ends the edit.
        setFocusPolicy(Qt::StrongFocus);
        openPersistentEditor(item, kName);
        // The name typed next goes into the editor, not to the commands: it takes the keys
        // once it is shown (the delegate fills it while it is still hidden).
        if (QWidget *editor = indexWidget(index))
            editor->setFocus(Qt::MouseFocusReason);
    }
}

void QTvLayerList::dropEvent(QDropEvent *event)
{
    // The listeners may have rebuilt the rows: the dragged row is looked up again by its id.
    const QByteArray data = event->mimeData() ? event->mimeData()->data(QLatin1String(kMimeType)) : QByteArray();
    // The base class moves the row and tells its listeners before it returns, so no item pointer
    // from before this call may be used after it.
    QTvTreeWidget::dropEvent(event);
    QDataStream stream(data);
    // Without a payload the id stays 0, which names no row, and OpenEditors then does nothing.
    quint64 id = 0;
    stream >> id;
    OpenEditors(ItemOfRowId(id));
    event->acceptProposedAction();
    viewport()->update();
}

// The separator is drawn after the row so that the row's background does not cover it, and it
// spans the viewport rather than the columns. Saving the painter keeps the gray pen out of the
// next row.
void QTvLayerList::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    QTvTreeWidget::drawRow(painter, options, index);
    painter->save();
    painter->setPen(QPen(Qt::lightGray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int y = options.rect.bottom();
    painter->drawLine(0, y, viewport()->width(), y);
    painter->restore();
}

// --- one row -----------------------------------------------------------------------------

QTvLayerListItem::QTvLayerListItem(LayerList *owner, Layer3D *layer)
    : QTreeWidgetItem(0), m_pLayer(layer), m_pOwner(owner)
{
}

QTvLayerListItem *QTvLayerListItem::Create(QTvLayerList *list, LayerList *owner, QTreeWidgetItem *parent,
                                           Layer3D *layer)
{
    // The tree owns the item once it is added. That has to come before the editors are opened,
    // since an editor belongs to a model index and a row outside a tree has none.
    auto *item = new QTvLayerListItem(owner, layer);
    if (parent)
        parent->addChild(item);
    else
        list->addTopLevelItem(item);
    for (int column : {QTvLayerList::kTransparency, QTvLayerList::kVisible, QTvLayerList::kLocked,
                       QTvLayerList::kLevel})
        list->openPersistentEditor(item, column);
    return item;
}

QTvLayerListItem::~QTvLayerListItem() = default;

// Asked of the owner on each use and not stored, so a row follows the owner's current object.
// Callers must expect null.
Object *QTvLayerListItem::GetObject() const { return m_pOwner ? m_pOwner->GetObject() : nullptr; }

QVariant QTvLayerListItem::data(int column, int role) const
{
    // The symmetry target's name carries a star.
    if (column == QTvLayerList::kName && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        Object *object = GetObject();
        // Only pointers are compared here, so this is valid even for a row whose layer is gone.
        // The base row has no layer and never gets the star.
        if (!m_pLayer || !object || object->m_pSecondLayer != m_pLayer)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return QCoreApplication::translate("GUI::LayerList", "Mirror and flip write into this layer");
        return General::Pictures::Icon(QStringLiteral("Icons/star.png"));
    }
    if (role != Qt::DisplayRole || column > QTvLayerList::kLevel)
        return QTreeWidgetItem::data(column, role);
    Object *object = GetObject();
    // A row may outlive its layer until the tree is rebuilt: it then shows nothing.
    if (!object || (m_pLayer && object->GetLayerIndex(m_pLayer) < 0))
        return QVariant();
    if (m_pLayer) {
        switch (column) {
        case QTvLayerList::kName:
            return m_pLayer->GetName();
        case QTvLayerList::kTransparency:
            // Layers keep a fraction and the editors show percent: 0.25 is shown as 25, and
            // setData divides by 100 on the way back.
            return double(m_pLayer->GetStrength()) * 100.0;
        case QTvLayerList::kVisible:
            return m_pLayer->IsVisible();
        case QTvLayerList::kLocked:
            return m_pLayer->IsLocked();
        default:
            return m_pLayer->GetLevelIndex() < 0 ? QStringLiteral("-")
                                                 : QStringLiteral("%1").arg(m_pLayer->GetLevelIndex());
        }
    }
    switch (column) {
    case QTvLayerList::kName:
        // The qualified call takes Node's own GetName, whatever a derived class declares under
        // that name.
        return object->General::Node::GetName();
    case QTvLayerList::kTransparency: {
        Surface::Material *material = object->GetMaterial();
        return material ? double(material->m_aTransparency.GetValue()) * 100.0 : 0.0;
    }
    case QTvLayerList::kVisible:
        return object->m_bVisible;
    case QTvLayerList::kLocked:
        return object->m_bLocked;
    default:
        return QStringLiteral("-");
    }
}

// An edit for a layer the object no longer has is dropped without a message. Level is not
// editable: a value written to that column goes to the plain item, and data() does not show it.
void QTvLayerListItem::setData(int column, int role, const QVariant &value)
{
    // Other roles (the drag id among them) are the plain item's.
    if ((role != Qt::EditRole && role != Qt::DisplayRole) || column > QTvLayerList::kLocked) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    Object *object = GetObject();
    if (!object || !m_pOwner || (m_pLayer && object->GetLayerIndex(m_pLayer) < 0))
        return;
    switch (column) {
    case QTvLayerList::kName: {
        const QString name = value.toString();
        if (m_pLayer) {
            LayerCommands::RenameLayer(*object, *m_pLayer, name);
            return;
        }
        if (!Interface::RenameObject(*object, name))
            return;
        if (PropertiesDialog *properties = PropertiesDialog::First())
            properties->ShowNode(QStringLiteral("Geometry"), object);
        InteractionHost().RefreshObjectList();
        return;
    }
    case QTvLayerList::kTransparency:
        SetTransparency(float(value.toDouble() / 100.0));
        return;
    case QTvLayerList::kVisible: {
        const bool visible = value.toBool();
        // A click that comes during a running change is dropped, not kept for later as a
        // transparency is.
        if (m_bBusy || !m_pOwner->isEnabled())
            return;
        // A button that merely repeats the current state must not record an operation.
        if (m_pLayer ? m_pLayer->IsVisible() == visible : object->m_bVisible == visible)
            return;
        m_bBusy = true;
        // While the owner is disabled, SetTransparency on the other rows stores its value instead
        // of running.
        m_pOwner->setEnabled(false);
        bool refused = false;
        if (m_pLayer) {
            LayerOperation show(object, LayerOperation::kVisibility, m_pLayer, visible);
            LayerCommands::Run(show, true);
            // The layer is read back because the operation may not have taken effect; the button
            // would then show the wrong state until a rebuild.
            refused = m_pLayer->IsVisible() != visible;
        } else {
            object->m_bVisible = visible;
            if (Scene *scene = Scene::GetCurrent())
                scene->HideFaces(!visible, object);
            Interface::Redraw();
        }
        // The flag is cleared before the owner is enabled, because ApplyPending does nothing
        // unless both allow it.
        m_bBusy = false;
        m_pOwner->setEnabled(true);
        if (refused)
            m_pOwner->RequestRebuild();
        return;
    }
    case QTvLayerList::kLocked: {
        const bool locked = value.toBool();
        if (m_pLayer) {
            m_pLayer->SetLocked(locked);
            return;
        }
        Scene *scene = Scene::GetCurrent();
        // ToggleLocks is given no target state, so a request for the state the object already has
        // must stop here.
        if (object->m_bLocked == locked || !scene)
            return;
        // The object's lock, as Edit > Lock Selected sets it: one undoable step, which drops the
        // selection of its levels (those on the drive come back for it).
        const LevelsInMemory whole(object);
        // If the levels cannot be had whole, nothing is changed and the rebuild puts the button
        // back. The guard object lives until the return, past the toggle and the refreshes.
        if (!whole.CheckWhole()) {
            m_pOwner->RequestRebuild();
            return;
        }
        General::Shell().SetStatusMessage(Commands::ToggleLocks(*scene, {object}), 0);
        MeshHost::Get().RefreshObjectInfo();
        if (PropertiesDialog *properties = PropertiesDialog::First())
            properties->ShowNode(QStringLiteral("Geometry"), object);
        Interface::Redraw();
        return;
    }
    default:
        return;
    }
}

void QTvLayerListItem::ApplyPending()
{
    if (m_fPendingTransparency == kNonePending || m_bBusy || !m_pOwner->isEnabled())
        return;
    // Copied first, because SetTransparency resets the field.
    const float value = m_fPendingTransparency;
    m_fPendingTransparency = kNonePending;
    SetTransparency(value);
}

// Returns whether the target now holds exactly this value. A value that was changed on the way
// counts as not applied, and the caller then rebuilds.
bool QTvLayerListItem::ApplyTransparency(float value)
{
    Object *object = GetObject();
    if (m_pLayer) {
        if (m_pLayer->GetStrength() == value)
            return true;
        if (LockRule::Refuses(object, "Transparency not set"))
            return false;
        auto *tree = static_cast<QTvLayerList *>(treeWidget());
        // Asked only after the unchanged and locked cases have returned. If a drag's first step
        // changes nothing, its second step still opens the action.
        const bool first = !tree || tree->TakeTransparencyActionStart();
        LayerOperation change(object, LayerOperation::kTransparency, m_pLayer, value);
        LayerCommands::Run(change, first);
        return m_pLayer->GetStrength() == value;
    }
    Surface::Material *material = object->GetMaterial();
    if (!material)
        return false;
    // The base row writes to the material directly, with no operation and no part in the drag's
    // action.
    material->m_aTransparency.SetValue(value);
    Interface::Redraw();
    return material->m_aTransparency.GetValue() == value;
}

void QTvLayerListItem::SetTransparency(float value)
{
    // Steps that arrive while one runs, or while the window is shut, wait as one pending
    // value: the latest replaces any older one and is applied next.
    if (m_bBusy || !m_pOwner->isEnabled()) {
        m_fPendingTransparency = value;
        return;
    }
    // A value waiting from before is older than this one.
    m_fPendingTransparency = kNonePending;
    // Running an operation may bring in further slider steps. If 0.4 and 0.5 arrive while 0.3
    // runs, 0.5 replaces 0.4 and the next round applies it.
    for (;;) {
        m_bBusy = true;
        const bool applied = ApplyTransparency(value);
        m_bBusy = false;
        // A refusal also discards the waiting value, which would otherwise be tried after the
        // rebuild was requested.
        if (!applied) {
            m_fPendingTransparency = kNonePending;
            m_pOwner->RequestRebuild();
            return;
        }
        // If the owner was disabled meanwhile, the value stays pending for ApplyPending.
        if (m_fPendingTransparency == kNonePending || !m_pOwner->isEnabled())
            return;
        value = m_fPendingTransparency;
        m_fPendingTransparency = kNonePending;
    }
}

}  // namespace GUI
