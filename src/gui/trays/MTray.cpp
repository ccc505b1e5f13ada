/*
 * Keeps a tray of items as buttons in a scrolled grid, fills it from a text file when it is made
 * and writes it back when it is destroyed. Items come in through AddItem, from the file or the
 * menu, and a button's toggled signal reaches slotTrayItemToggled, which keeps one button current
 * and activates its item. Select picks by position and remembers the position before it, so that
 * Restore can go back once. The object name is both the tray's title in messages and the source of
 * its file path. The free functions at the end reach the trays through the chain they link into.
 */
#include "gui/trays/MTray.h"

#include "foundation/Diagnostics.h"
#include "foundation/Globals.h"
#include "foundation/ShellServices.h"
#include "foundation/images/Pictures.h"
#include "gui/common/ImageChooser.h"
#include "gui/common/ModalDialogs.h"
#include "gui/common/Trays.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayFile.h"
#include "gui/trays/TrayItem.h"
#include "gui/trays/TrayItemList.h"
#include "platform/WholeFiles.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace GUI {

// A tray links itself as the last step of its constructor and unlinks in its destructor, so the
// chain never holds one half built.
DialogChain MTray::s_chain;

namespace {

// The scroll area's height before the tray holds a button.
constexpr int kLeastScrollHeight = 42;

QString MenuText(const char *text) { return QCoreApplication::translate("GUI::MTray", text, "Menu Item"); }

void DuplicateNameMessage()
{
    General::Shell().SetStatusMessage(
        QCoreApplication::translate("GUI::MTray", "The tray already has an item with this name"), 0);
}

}  // namespace

// A null name counts as an empty one and ends as "unknown_tray".
MTray::MTray(QWidget *parent, const char *name) : MTray(parent, QString::fromUtf8(name ? name : "")) {}

// The order matters. The name comes first because Load finds the file by it; menu and widgets must
// exist before UpdateActions uses them; and the grid's signals are connected before Load, so that
// those sent while it fills the tray are heard.
MTray::MTray(QWidget *parent, const QString &name) : Dialog(parent, nullptr)
{
    setObjectName(name.isEmpty() ? QStringLiteral("unknown_tray") : name);
    CreateMenu();
    CreateWidgets();
    // Without a parent the tray is a window of its own and starts 50 pixels high.
    if (!parent)
        resize(width(), 50);
    UpdateActions();
    connect(m_pGrid, &TrayItemList::insertNewItem, this, &MTray::slotInsertNewItem);
    connect(m_pGrid, &TrayItemList::buttonTaken, this, &MTray::OnButtonTaken);
    Load();
    s_chain.Link(this);
}

MTray::~MTray()
{
    // The grid is a child widget, deleted only after this body has run, so its items can still be
    // read here.
    Save();
    s_chain.Unlink(this);
}

void MTray::CreateMenu()
{
    m_pMenu = new QMenu(this);
    QMenu *add = m_pMenu->addMenu(MenuText("&Add"));
    for (const QString &kind : General::TrayItemTypes()) {
        QAction *action = add->addAction(kind);
        // Only the kinds carry data. eventFilter tells them by it from Delete and Rename, which
        // have slots of their own.
        action->setData(kind);
    }
    m_pDelete = m_pMenu->addAction(MenuText("&Delete"), this, &MTray::slotDelete);
    m_pRename = m_pMenu->addAction(MenuText("&Rename"), this, &MTray::slotRename);
}

void MTray::CreateWidgets()
{
    // Made without a parent, as setWidget below hands it over to the scroll area, which then owns
    // it.
    m_pGrid = new TrayItemList(nullptr);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setFrameShadow(QFrame::Plain);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setWidget(m_pGrid);
    m_pScroll->setMinimumHeight(kLeastScrollHeight);
    // The grid follows the room the scroll area gives it, which changes after the tray's own
    // resize and, for a tab shown later, only when it is first shown.
    m_pScroll->viewport()->installEventFilter(this);

    m_pMenuButton = new QToolButton(this);
    m_pMenuButton->setObjectName(QStringLiteral("menu"));
    m_pMenuButton->setAutoRaise(true);
    m_pMenuButton->setIcon(General::Pictures::Icon(QStringLiteral("Icons/menuTriangle.png")));
    m_pMenuButton->setArrowType(Qt::DownArrow);
    m_pMenuButton->setFixedSize(20, 20);
    m_pMenuButton->installEventFilter(this);

    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("vboxLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pMenuButton);
    // The stretching space under the button keeps it at the top of the column.
    column->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(6);
    row->setContentsMargins(4, 4, 4, 4);
    row->addLayout(column);
    row->addWidget(m_pScroll);
}

// --- items -------------------------------------------------------------------------------

TrayItem *MTray::AddItem(std::unique_ptr<TrayItem> item, QString *refusal)
{
    // A null item is dropped without a word and `refusal` stays as it was; so it does for a name
    // already in the tray, which only gets a status message. `refusal` is set only for a picture
    // that cannot be read.
    if (!item)
        return nullptr;
    if (m_pGrid->FindByName(item->GetName())) {
        DuplicateNameMessage();
        return nullptr;
    }
    // A picture that cannot be read would be a blank button, written to the tray file and
    // shown at every start.
    if (const QString why = item->PictureRefusal(); !why.isEmpty()) {
        Log("%s\n", qUtf8Printable(why));
        // A caller that passes `refusal` does its own reporting, as Load does to ask once for the
        // whole tray; otherwise the message appears here.
        if (refusal)
            *refusal = why;
        else
            General::Shell().CriticalMessage(
                QCoreApplication::translate("GUI::MTray", "%1 It is not added to the tray \"%2\".").arg(why, objectName()));
        return nullptr;
    }
    // Taken before the move, which leaves `item` empty.
    TrayItem *added = item.get();
    m_pGrid->InsertItem(std::move(item), m_pGrid->Count());
    FitGrid();
    // Called once the item is in the grid and the grid is fitted.
    added->OnAdded();
    UpdateActions();
    return added;
}

// For items that need none of AddItem's checks: neither name nor picture is tested here, and
// OnAdded is not called.
TrayItem *MTray::InsertItem(std::unique_ptr<TrayItem> item, int index)
{
    if (!item)
        return nullptr;
    TrayItem *added = item.get();
    m_pGrid->InsertItem(std::move(item), index);
    FitGrid();
    UpdateActions();
    return added;
}

std::vector<TrayItem *> MTray::GetItems() const { return m_pGrid->GetItems(); }

QTrayItem *MTray::GetCurrentButton() const
{
    // A button counts as current only while it is in this grid; after it has gone, callers get
    // null even if m_pCurrent still points to it.
    return m_pCurrent && m_pGrid->IndexOf(m_pCurrent) >= 0 ? m_pCurrent.data() : nullptr;
}

void MTray::OnButtonTaken(QTrayItem *button)
{
    // The button lives on outside this tray, so its toggles must no longer reach the slots here.
    disconnect(button, nullptr, this, nullptr);
    if (m_pCurrent == button)
        m_pCurrent = nullptr;
    UpdateActions();
}

void MTray::UpdateActions()
{
    // Delete and Rename work on the current button, so without one both are disabled.
    const bool current = GetCurrentButton() != nullptr;
    m_pDelete->setEnabled(current);
    m_pRename->setEnabled(current);
}

void MTray::FitGrid()
{
    const int width = m_pScroll->viewport()->width();
    // Before the first layout the viewport may have no width yet; the grid's own width serves
    // until the resize event fits it again.
    m_pGrid->Fit(width > 0 ? width : m_pGrid->width());
    // A dock kept at its smallest shows two whole rows, never a row cut in half.
    m_pScroll->setMinimumHeight(std::max(kLeastScrollHeight, m_pGrid->RowsHeight(2)));
    // A dock's tab page scrolls the tray as a whole and would hide that least height.
    QWidget *viewport = parentWidget();
    // A scroll area holds its widget inside a viewport, so the page is the tray's grandparent.
    // Only a page whose widget is this very tray is changed.
    auto *page = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr);
    // Read after the scroll area's minimum has been set, as the hint is built from it. The frame
    // is counted at top and bottom: a hint of 100 with a frame of 1 gives 102.
    if (page && page->widget() == this)
        page->setMinimumHeight(minimumSizeHint().height() + 2 * page->frameWidth());
}

void MTray::resizeEvent(QResizeEvent *event)
{
    Dialog::resizeEvent(event);
    FitGrid();
}

void MTray::Refresh()
{
    Dialog::Refresh();
    for (QTrayItem *button : m_pGrid->Buttons())
        button->update();
}

// --- selection ---------------------------------------------------------------------------

void MTray::slotInsertNewItem(QTrayItem *button)
{
    // The unique connection keeps a button reported twice from running the slot twice for each
    // toggle.
    connect(button, &QTrayItem::toggled, this, &MTray::slotTrayItemToggled, Qt::UniqueConnection);
}

// Finds the button through sender(), so it works only when run by a signal. It also runs again
// inside itself, because each setChecked that changes a button sends toggled once more.
void MTray::slotTrayItemToggled(bool on)
{
    auto *button = qobject_cast<QTrayItem *>(sender());
    if (!button || m_pGrid->IndexOf(button) < 0)
        return;
    if (button != GetCurrentButton()) {
        if (on) {
            // Set before the others are unchecked: each of them sends toggled(false) back to this
            // slot, and if the old button were still the current one, the last branch would check
            // it again.
            m_pCurrent = button;
            for (QTrayItem *other : m_pGrid->Buttons())
                if (other != button && other->isChecked()) {
                    other->setChecked(false);
                    other->setDown(false);
                }
            // Comes last, when the other buttons are already released.
            button->GetItem()->Activate();
        }
        UpdateActions();
        return;
    }
    // The current button stays checked; checking it again applies its item again.
    if (on)
        button->GetItem()->Activate();
    else
        button->setChecked(true);
}

TrayPick MTray::Select(int position)
{
    // Positions count from 1, so 3 means the button at index 2. When no button is there, nothing
    // changes, the remembered positions included.
    QTrayItem *target = m_pGrid->ButtonAt(position - 1);
    // The item in use stays pressed: nothing was picked in its place.
    if (!target)
        return {TrayPick::kEmpty, QString()};
    // Read before the loop below and setDown change which buttons are down.
    const TrayPick pick{target->isDown() ? TrayPick::kAlreadyPicked : TrayPick::kPicked, target->GetItem()->GetTitle()};
    // Holds back the grid's signals only. The buttons still send theirs, so checking the target
    // below reaches slotTrayItemToggled, which makes it current and activates its item.
    const QSignalBlocker blocker(m_pGrid);
    for (QTrayItem *button : m_pGrid->Buttons())
        if (button != target)
            button->setDown(false);
    // Picked again, the item is also the one a held key returns to.
    m_iPrevious = pick.kind == TrayPick::kAlreadyPicked ? position : m_iPosition;
    // Overwritten only after m_iPrevious has taken the old value. With 2 in use, Select(5) leaves
    // previous 2 and position 5; picking 5 again makes both 5.
    m_iPosition = position;
    // A new pick cancels a return still waiting, so a selection has to be marked temporary after
    // Select, not before.
    m_bReturn = false;
    if (pick.kind == TrayPick::kPicked) {
        target->setDown(true);
        target->setChecked(true);
    }
    return pick;
}

void MTray::Restore()
{
    if (!m_bReturn)
        return;
    // Cleared first, so one mark gives one return, and a second call does nothing.
    m_bReturn = false;
    Select(m_iPrevious);
}

// --- the menu ----------------------------------------------------------------------------

bool MTray::eventFilter(QObject *watched, QEvent *event)
{
    // Returns false, so the scroll area still handles its viewport's resize itself.
    if (watched == m_pScroll->viewport() && event->type() == QEvent::Resize) {
        FitGrid();
        return false;
    }
    if (watched == m_pMenuButton && event->type() == QEvent::MouseButtonPress) {
        // The press is swallowed below and never reaches the button, so this is what makes it look
        // pressed.
        m_pMenuButton->animateClick();
        // exec returns when the menu has closed, with null if nothing was chosen. Delete and
        // Rename have then run through their own slots and carry no data, so only a kind leads to
        // slotAdd.
        const QAction *chosen = m_pMenu->exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        if (chosen && !chosen->data().toString().isEmpty())
            slotAdd(chosen->data().toString());
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void MTray::slotAdd(const QString &kind)
{
    // For these two kinds the item's name and its icon are both the file's path, and the label is
    // the file name up to its first dot: "/pics/bark.png" is labelled "bark". A cancelled dialog
    // gives an empty list and adds nothing.
    if (kind == QLatin1String("Stamp") || kind == QLatin1String("Stencil")) {
        const QStringList files = Modals().GetOpenFileNames(
            window(), tr("Choose an image file"), TrayServices::Get().GetImageFolder(kind), ImageFileFilter());
        for (const QString &file : files) {
            const QFileInfo info(file);
            // Remembered for each kind apart, so the next dialog for that kind opens where the
            // last file came from.
            TrayServices::Get().SetImageFolder(kind, info.absolutePath());
            AddItem(CreateTrayItem(kind, file, file, info.baseName()));
        }
        return;
    }
    if (kind == QLatin1String("Falloff")) {
        Interface *controller = Interface::Get();
        auto curve = std::make_unique<General::NURBSCurve>(3);
        // Copies the falloff of the tool in use, so later changes to the tool leave the tray's
        // curve alone. Without a tool the new curve stays as it was made.
        if (controller && controller->m_pCurrentTool)
            *curve = controller->m_pCurrentTool->m_falloff;
        // The curve joins the list that FalloffPreview draws from before its item is created.
        Brush::Falloffs().push_back(std::move(curve));
        AddItem(CreateTrayItem(kind, QString(), QString(), QString()));
        return;
    }
    QString name;
    if (!Modals().GetText(this, QCoreApplication::translate("GUI::MTray", "%1 Name", "Window Caption").arg(kind),
                          QCoreApplication::translate("GUI::MTray", "Name : ", "Label"), name))
        return;
    // The name typed in is used as the label too, and there is no icon.
    AddItem(CreateTrayItem(kind, name, QString(), name));
}

void MTray::slotDelete()
{
    QTrayItem *button = GetCurrentButton();
    if (!button)
        return;
    // Must run while the button still gives access to its item, so before DeleteButton.
    button->GetItem()->OnRemoved();
    m_pGrid->DeleteButton(button);
    m_pCurrent = nullptr;
    FitGrid();
    UpdateActions();
}

void MTray::slotRename()
{
    QTrayItem *button = GetCurrentButton();
    if (!button)
        return;
    // The present name is the starting text of the dialog.
    QString name = button->GetItem()->GetName();
    if (!Modals().GetText(this, QCoreApplication::translate("GUI::MTray", "Item Name", "Window Caption"),
                          QCoreApplication::translate("GUI::MTray", "Name : ", "Label"), name))
        return;
    // Two items of one name would lose one at the next load.
    if (m_pGrid->FindByName(name, button)) {
        // The search leaves out the button itself, so confirming the name unchanged is not taken
        // for a duplicate.
        DuplicateNameMessage();
        return;
    }
    // The name changes first, so that OnRenamed and ShowItem already find the new one.
    button->GetItem()->Rename(name);
    button->GetItem()->OnRenamed();
    button->ShowItem();
}

// --- the file ----------------------------------------------------------------------------

QString MTray::FilePath() const
{
    // An empty path means the tray has no file, because its name cannot be one; Save and Load then
    // do nothing.
    return IsValidTrayName(objectName()) ? TrayFilePath(General::TraysFolder(), objectName()) : QString();
}

bool MTray::Save() const
{
    const QString path = FilePath();
    // m_bFileRefused is set when the file could neither be read nor moved aside; writing now would
    // destroy what it holds.
    if (path.isEmpty() || General::TraysFolder().isEmpty() || m_bFileRefused)
        return false;
    // Camera bookmarks are not written. The lines in m_kept go back in rising order of their
    // places in the file, so each finds its old index: of A, B, C, D with B and D kept, A, C
    // becomes A, B, C and then A, B, C, D. A place past the end is brought back to the end.
    std::vector<TrayLine> lines;
    for (const TrayItem *item : GetItems())
        if (item->GetType() != QLatin1String("Camera Bookmark"))
            lines.push_back(TrayLine{item->GetType(), item->GetName(), item->GetIcon(), item->GetLabel()});
    // Back in their places, unless an item shown took the name since.
    for (const auto &[place, line] : m_kept)
        if (line.name.isEmpty() || !m_pGrid->FindByName(line.name))
            lines.insert(lines.begin() + std::ptrdiff_t(std::min(place, lines.size())), line);
    QString error;
    if (WriteTrayFile(path, lines, &error))
        return true;
    // A failure is logged and returned but not shown; SetTrayName needs the result to know whether
    // the old file may go.
    Log("%s\n", error.toUtf8().constData());
    return false;
}

void MTray::Load()
{
    const QString path = FilePath();
    if (path.isEmpty() || General::TraysFolder().isEmpty())
        return;
    QString error;
    bool notTray = false;
    const std::vector<TrayLine> lines = ReadTrayFile(path, &error, &notTray, General::TrayItemTypes());
    // A file that is not tray text is kept aside and this tray's items written at exit; one
    // that could not be read at all is left where it is, and not written.
    const QString kept = notTray ? KeepAside(path) : QString();
    // True only when there was an error and the file is still in its place; one moved aside leaves
    // the path free for Save.
    m_bFileRefused = !error.isEmpty() && kept.isEmpty();
    if (!error.isEmpty()) {
        if (!kept.isEmpty())
            error += QCoreApplication::translate("MTray", " It was moved to %1.").arg(kept);
        Log("%s\n", error.toUtf8().constData());
        General::Shell().ShowMessage(General::ShellServices::kWarning, QString::fromLatin1(General::ProgramTitle()),
                                     error);
    }
    m_kept.clear();
    QStringList unreadable;
    std::vector<std::pair<size_t, TrayLine>> leftOut;
    // `place` counts lines of the file, not items added, as Save needs the index in the file to
    // put a kept line back.
    for (size_t place = 0; place < lines.size(); ++place) {
        const TrayLine &line = lines[place];
        QString why;
        // Passing &why keeps AddItem from showing a message for each picture, so the reasons are
        // gathered for one question.
        AddItem(CreateTrayItem(line.type, line.name, line.icon, line.label), &why);
        if (!why.isEmpty()) {
            unreadable << why;
            leftOut.emplace_back(place, line);
        }
    }
    if (unreadable.isEmpty())
        return;
    // Pictures damaged or gone since the file was written, perhaps only for now (a drive not
    // mounted yet): asked once for the tray, and kept unless the person removes them.
    const QString keep = QCoreApplication::translate("GUI::MTray", "Keep");
    const QString remove = QCoreApplication::translate("GUI::MTray", "Remove from the Tray");
    const QString text = QCoreApplication::translate("GUI::MTray",
                                                     "The tray \"%1\" leaves out what it cannot read:\n%2\n\n"
                                                     "Keep them in the tray for a later start, when they can be read "
                                                     "again, or remove them from the tray?")
                             .arg(objectName(), unreadable.join(QLatin1Char('\n')));
    // 0 is the first choice, Keep. Otherwise m_kept stays empty, and the next Save writes the file
    // without these lines.
    if (General::Shell().AskQuestion(QString::fromLatin1(General::ProgramTitle()), text, {keep, remove}, 0, 0) == 0)
        m_kept = std::move(leftOut);
}

void MTray::SetTrayName(const QString &name)
{
    // Read before the rename, because FilePath follows the object name. The old file goes only
    // when the new one has been written and the two paths differ; else the file just saved would
    // be deleted.
    const QString old = FilePath();
    setObjectName(name);
    // The old file would come back at the next start as a tray of the old name.
    if (Save() && !old.isEmpty() && old != FilePath())
        QFile::remove(old);
}

void MTray::BringForward()
{
    // Walks all the way up, so with tabs inside tabs each level is turned to the page that holds
    // the tray.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(ancestor)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == this || tabs->widget(i)->isAncestorOf(this))
                    tabs->setCurrentIndex(i);
        } else if (auto *dock = qobject_cast<QDockWidget *>(ancestor)) {
            // show() brings back a closed dock, raise() puts it in front of others sharing its
            // place.
            dock->show();
            dock->raise();
        }
    }
    // A tray that is a window of its own has no tab or dock to bring it up.
    if (isWindow()) {
        show();
        raise();
    }
}

// --- the chain ---------------------------------------------------------------------------

namespace {

// The cast holds because MTray's constructor links only trays. The next tray is read after `visit`
// returns, so `visit` must not delete the one it is given.
template <class Visit>
void ForEachTray(Visit visit)
{
    for (Dialog *tray = MTray::First(); tray; tray = tray->GetNext())
        visit(*static_cast<MTray *>(tray));
}

// Equal means equal in the locale's sort order, which can also match names spelled with different
// code points.
bool SameName(const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) == 0; }

}  // namespace

MTray *FindTray(const QString &name)
{
    MTray *found = nullptr;
    ForEachTray([&](MTray &tray) {
        // The walk goes on after a match, but the first tray of that name is kept.
        if (!found && SameName(tray.objectName(), name))
            found = &tray;
    });
    return found;
}

std::vector<MTray *> AllTrays()
{
    std::vector<MTray *> trays;
    // Each tray is put in front of those before it, so the list runs opposite to the chain.
    ForEachTray([&](MTray &tray) { trays.insert(trays.begin(), &tray); });
    return trays;
}

QStringList TrayNames()
{
    QStringList names;
    for (const MTray *tray : AllTrays())
        names << tray->objectName();
    return names;
}

QString FreeTrayName(const QString &base)
{
    // A tray file of that name belongs to a tray saved before: a new tray would read it.
    const auto taken = [](const QString &name) {
        // Without a trays folder only the open trays can take a name.
        return FindTray(name) || (!General::TraysFolder().isEmpty() &&
                                  QFileInfo::exists(TrayFilePath(General::TraysFolder(), name)));
    };
    QString name = base;
    // Counting starts at 2: with "Custom" and "Custom 2" taken the result is "Custom 3".
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    return name;
}

QString NewTrayName() { return FreeTrayName(QStringLiteral("Custom")); }

QStringList SavedTrayNames()
{
    QStringList names;
    if (General::TraysFolder().isEmpty())
        return names;
    const QDir folder(General::TraysFolder() + QStringLiteral("/trays"));
    for (const QString &file : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString name = TrayNameOfFile(file);
        // Files whose names give no valid tray name are passed over, and a name that comes up
        // twice is listed once.
        if (IsValidTrayName(name) && !names.contains(name))
            names << name;
    }
    return names;
}

// An empty type stands for all items. repaint() draws at once, without waiting for the event loop
// as update() does.
void RepaintTrayItems(const QString &type)
{
    ForEachTray([&](MTray &tray) {
        for (QTrayItem *button : tray.GetGrid()->Buttons())
            if (type.isEmpty() || button->GetItem()->GetType() == type)
                button->repaint();
    });
}

// Goes through all trays and presses the items that match both type and name. Every other button
// is released, whatever its type. A match already down is left alone, so its item is not activated
// again.
void CheckTrayItemByName(const QString &type, const QString &name)
{
    ForEachTray([&](MTray &tray) {
        const QSignalBlocker blocker(tray.GetGrid());
        for (QTrayItem *button : tray.GetGrid()->Buttons()) {
            const TrayItem *item = button->GetItem();
            if (SameName(item->GetType(), type) && SameName(item->GetName(), name)) {
                if (!button->isDown()) {
                    button->setDown(true);
                    button->setChecked(true);
                }
            } else {
                button->setDown(false);
            }
        }
    });
}

TrayPick SelectTrayItem(const QString &name, int position)
{
    MTray *tray = FindTray(name);
    // An unknown tray gives a default TrayPick.
    return tray ? tray->Select(position) : TrayPick{};
}

void MarkTraySelectionTemporary(const QString &name)
{
    // Unlike SelectTrayItem, which takes the first match, this and RestoreTraySelection reach
    // every tray of that name.
    ForEachTray([&](MTray &tray) {
        if (SameName(tray.objectName(), name))
            tray.MarkTemporary();
    });
}

void RestoreTraySelection(const QString &name)
{
    ForEachTray([&](MTray &tray) {
        // Does nothing in a tray whose selection is not marked for a return.
        if (SameName(tray.objectName(), name))
            tray.Restore();
    });
}

}  // namespace GUI
