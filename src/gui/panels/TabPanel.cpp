/*
 * Holds tool windows as pages of a tab widget: AddDialog creates a window by class name, AddTab
 * wraps it in a scroll area, and the context menu closes, renames or floats the current page. A
 * drag involves two panels: the source takes its page out and runs the drag, the target inserts
 * the page during that call, and the source puts it back if the drag ends without a move or copy.
 * The page itself is found as the drag's source; only its label travels in the MIME data.
 */
#include "gui/panels/TabPanel.h"

#include "foundation/ShellServices.h"
#include "gui/common/DragRunner.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/DialogFactory.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/panels/Frame.h"
#include "gui/panels/PanelWindow.h"
#include "gui/panels/ScrollWrap.h"
#include "gui/panels/TabBar.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayFile.h"
#include "interaction/Interface.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>

namespace GUI {

namespace {

bool IsSceneView(const QWidget *widget) { return widget && widget->inherits("SceneView"); }

// Drops the first namespace from the class name: "GUI::TabPanel" is cut at "::" and gives
// "TabPanel", while a name without "::" comes back whole.
QString ClassNameOf(const QWidget *widget)
{
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    return name.contains(QLatin1String("::")) ? name.section(QLatin1String("::"), 1) : name;
}

QString ReadLabel(const QDropEvent &event)
{
    QString label;
    QDataStream in(event.mimeData()->data(TabMimeType()));
    in >> label;
    return label;
}

}  // namespace

TabPanel::TabPanel(QWidget *parent, const char *name, Frame *frame) : QTabWidget(parent), m_pFrame(frame)
{
    setObjectName(QString::fromLatin1(name));
    m_pBar = new TabBar(this);
    setTabBar(m_pBar);
    setAcceptDrops(true);
    connect(m_pBar, &TabBar::receivedDropEvent, this, &TabPanel::receivedDropEvent);
}

QWidget *TabPanel::AddTab(QWidget *widget, const QString &title)
{
    QScrollArea *page = WrapInScrollArea(widget, palette().color(QPalette::Window));
    addTab(page, title);
    return page;
}

QWidget *TabPanel::AddDialog(const QString &className, const QString &title)
{
    QString name = title;
    if (className == QLatin1String(MTray::kClassName)) {
        if (MTray *existing = FindTray(title)) {
            // Two trays of one name would share one file.
            if (title != QLatin1String("Custom")) {
                existing->BringForward();
                return existing;
            }
            name = FreeTrayName(title);
        }
    }
    QWidget *window = DialogFactory::CreateByName(className, this, name.toUtf8().constData());
    if (!window)
        return nullptr;
    AddTab(window, name);
    setCurrentIndex(count() - 1);
    // A Properties page opened here shows the node of its type and keeps it.
    if (auto *properties = qobject_cast<PropertiesDialog *>(window)) {
        // The title doubles as the node type here: "Camera" chosen from the Properties menu asks
        // PageNode for the node of that name.
        properties->BuildPanel(title, PropertiesDialog::PageNode(title));
        properties->OnSetLock(PropertiesDialog::kLockObject);
    }
    return window;
}

bool TabPanel::CurrentIsTray() const
{
    QWidget *page = currentWidget();
    return page && qobject_cast<MTray *>(HostedWindow(page));
}

// --- dragging pages ------------------------------------------------------------------

void TabPanel::mousePressEvent(QMouseEvent *event)
{
    const Interface *controller = Interface::Get();
    // A nonzero m_iCurrentKey of the controller keeps the drag from starting; without a controller
    // it may start.
    if (event->button() == Qt::MiddleButton && (!controller || controller->m_iCurrentKey == 0)) {
        const QPoint onBar = m_pBar->mapFrom(this, event->position().toPoint());
        int index = -1;
        for (int i = 0; i < count() && index < 0; ++i)
            if (m_pBar->tabRect(i).contains(onBar))
                index = i;
        if (QWidget *page = index >= 0 ? widget(index) : nullptr) {
            const QString label = tabText(index);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << label;
            auto *data = new QMimeData;
            data->setData(TabMimeType(), bytes);
            QDrag drag(page);
            drag.setMimeData(data);
            drag.setHotSpot(event->position().toPoint() - rect().topLeft());
            // removeTab detaches the page without deleting it. It leaves before the drag runs, so
            // a drop back onto this panel inserts it once, at an index counted without it.
            removeTab(index);
            const Qt::DropAction result = RunDrag(drag, Qt::MoveAction, Qt::MoveAction);
            if (result == Qt::MoveAction || result == Qt::CopyAction) {
                // When tab 2 of four was dragged away, the former tab 3 now stands at 2; if that
                // is the current one, the selection moves to tab 1 instead.
                if (index == currentIndex() && index > 0)
                    setCurrentIndex(index - 1);
            } else if (indexOf(page) < 0) {
                // The drag was refused or cancelled: the page returns to its old place, unless
                // this panel already has it.
                insertTab(index, page, label);
            }
        }
    }
    QWidget::mousePressEvent(event);
}

bool TabPanel::TakesPage(const QDropEvent &event) const
{
    if (!CarriesTab(event))
        return false;
    auto *page = qobject_cast<QWidget *>(DragSource(event));
    // Inserting a page into a panel that lies inside it would close the widget tree into a loop.
    return page != this && !page->isAncestorOf(this);
}

void TabPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (TakesPage(*event))
        event->acceptProposedAction();
    else
        QTabWidget::dragEnterEvent(event);
}

void TabPanel::dragMoveEvent(QDragMoveEvent *event)
{
    if (TakesPage(*event))
        event->acceptProposedAction();
    else
        QTabWidget::dragMoveEvent(event);
}

// Handles a drop on a tab: the page takes that tab's place and the rest move right. Dropped on tab
// 1, it becomes tab 1 and the old one tab 2.
void TabPanel::receivedDropEvent(int index, QDropEvent *event)
{
    if (!TakesPage(*event)) {
        event->ignore();
        return;
    }
    auto *page = qobject_cast<QWidget *>(DragSource(*event));
    // The page that was current stays current.
    QWidget *current = currentWidget();
    insertTab(index, page, ReadLabel(*event));
    if (current)
        setCurrentWidget(current);
    // Lets the drag end as a move, which keeps the source panel from putting the page back.
    event->acceptProposedAction();
}

void TabPanel::dropEvent(QDropEvent *event)
{
    if (!TakesPage(*event)) {
        QTabWidget::dropEvent(event);
        return;
    }
    // A drop that reaches the panel itself names no tab, so the page goes last.
    addTab(qobject_cast<QWidget *>(DragSource(*event)), ReadLabel(*event));
    event->acceptProposedAction();
}

// --- the context menu ------------------------------------------------------------------

QMenu *TabPanel::CreateContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (m_bTabCommands && currentWidget()) {
        menu->addAction(tr("Close Tab"), this, &TabPanel::CloseTab);
        menu->addAction(tr("Rename Tab"), this, &TabPanel::RenameTab)->setEnabled(CurrentIsTray());
        menu->addAction(tr("Chip Off Tab"), this, &TabPanel::ChipOffTab);
    }
    QMenu *newTab = menu->addMenu(tr("New Tab"));
    const auto addEntry = [this](QMenu *into, const QString &text, const QString &className) {
        QAction *action = into->addAction(text);
        // The texts are captured by value, since the action is triggered after this method has
        // returned.
        connect(action, &QAction::triggered, this, [this, text, className] { AddDialog(className, text); });
    };
    // The tests compare the untranslated title, while the entry shows the translated one and
    // AddDialog gets it as the page title.
    for (int i = 0; i < DialogFactory::GetCount(); ++i) {
        const QString title = DialogFactory::GetTitle(i);
        if (title != QLatin1String("Tray") && title != QLatin1String("Properties") &&
            title != QLatin1String("Node View"))
            addEntry(newTab, tr(title.toUtf8().constData()), DialogFactory::GetClassName(i));
    }
    QMenu *properties = newTab->addMenu(tr("Properties"));
    // These names stay untranslated because AddDialog passes them on as node types.
    for (const char *page : {"Brush", "Camera", "Geometry", "Light", "Material", "Stencil", "ImagePlane"})
        addEntry(properties, QString::fromLatin1(page), QStringLiteral("PropertiesDialog"));
    QMenu *trays = newTab->addMenu(tr("Trays"));
    for (const QString &tray : TrayNames())
        addEntry(trays, tray, QLatin1String(MTray::kClassName));
    trays->addSeparator();
    // A new tray, under the name its entry shows: never one a tray or a tray file has.
    QAction *fresh = trays->addAction(NewTrayName());
    connect(fresh, &QAction::triggered, this, [this] { AddDialog(QLatin1String(MTray::kClassName), NewTrayName()); });
    return menu;
}

void TabPanel::contextMenuEvent(QContextMenuEvent *event)
{
    // The page commands act on the current page: a right-click on a tab makes that tab
    // current first, so the menu never closes or floats a page other than the clicked one.
    const int clicked = m_pBar->tabAt(m_pBar->mapFrom(this, event->pos()));
    if (clicked >= 0)
        setCurrentIndex(clicked);
    QMenu *menu = CreateContextMenu(this);
    // exec returns once the menu is closed and the chosen action has run, so the menu can be
    // deleted right after it.
    menu->exec(event->globalPos());
    delete menu;
}

void TabPanel::CloseTab()
{
    QWidget *page = currentWidget();
    if (!m_bTabCommands || !page)
        return;
    if (IsSceneView(page)) {
        General::Shell().CriticalMessage(tr("Cannot close the active scene view!"));
        return;
    }
    // removeTab only takes the page out; deleting the page below also deletes the tool window
    // inside it.
    removeTab(currentIndex());
    page->hide();
    delete page;
}

void TabPanel::RenameTab()
{
    // Only tray pages take a name: other windows (the 3D view among them) are found by theirs.
    QWidget *page = currentWidget();
    auto *tray = page ? qobject_cast<MTray *>(HostedWindow(page)) : nullptr;
    if (!m_bTabCommands || !tray)
        return;
    QString name = tabText(currentIndex());
    if (!Modals().GetText(this, QString::fromLatin1(General::ProgramTitle()), tr("Enter new name:"), name) ||
        name.isEmpty())
        return;
    // The name names the tray's file and comes back from the Trays menu whole.
    const MTray *other = FindTray(name);
    // Finding the tray itself is no clash, so keeping the old name passes.
    if (!IsValidTrayName(name) || (other && other != tray)) {
        General::Shell().SetStatusMessage(tr("A tray cannot take this name"), 2);
        return;
    }
    tray->SetTrayName(name);
    setTabText(currentIndex(), name);
}

void TabPanel::ChipOffTab()
{
    QWidget *page = currentWidget();
    if (!m_bTabCommands || !page || IsSceneView(page))
        return;
    QWidget *window = HostedWindow(page);
    // inherits compares full class names, so a "GUI::SceneView" would pass the first test;
    // ClassNameOf strips the namespace and catches that one too.
    if (!window || IsSceneView(window) || ClassNameOf(window) == QLatin1String("SceneView"))
        return;
    const QString label = tabText(currentIndex());
    removeTab(currentIndex());
    // The window floats on its own; its page goes.
    if (auto *area = qobject_cast<QScrollArea *>(page))
        area->takeWidget();
    // The window must have a new parent before the page is deleted, since a widget deletes its
    // children with itself.
    window->setParent(this->window(), kFloatingPanelFlags);
    window->setWindowTitle(label);
    // setParent hides the widget, so it has to be shown again.
    window->show();
    if (page != window) {
        page->hide();
        delete page;
    }
}

void TabPanel::NewTab()
{
    addTab(new QWidget, tr("New"));
    setCurrentIndex(count() - 1);
}

void TabPanel::ChipOffFrame()
{
    if (m_pFrame)
        m_pFrame->setFloating(true);
}

void TabPanel::CloseFrame()
{
    if (m_pFrame)
        m_pFrame->hide();
}

}  // namespace GUI
