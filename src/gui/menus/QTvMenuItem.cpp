/*
 * Shows one action as a menu row and turns mouse and timer events into calls on that action.
 * Pointer entry goes through QTvMenu::SetCurrentRow, which puts out the other rows before SetLit
 * lights this one; SetLit recolours the labels, starts the sub-menu delay and announces the hover.
 * A mouse release, a click on the check box and the menu's Return key all end in Run. The
 * background follows m_bHovered, which paintEvent reads on each repaint.
 */
#include "gui/menus/QTvMenuItem.h"

#include "foundation/images/Pictures.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStatusTipEvent>
#include <QApplication>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolButton>

namespace {

// The right-pointing arrow, 6 x 9, in the given colour.
QPixmap ArrowPixmap(const char *colour)
{
    // The pixel array borrows this string's characters, so the byte array has to stay alive until
    // the pixmap is built. The first array entry means 6 wide, 9 high, 2 colours, 1 character per
    // pixel.
    const QByteArray ink = QByteArray(". c ") + colour;
    const char *const xpm[] = {"6 9 2 1", "  c None", ink.constData(), "      ", " .    ", " ..   ",
                               " ...  ", " .... ", " ...  ", " ..   ", " .    ", "      "};
    return QPixmap(xpm);
}

// The palette of a default menu item: the application's.
QPalette DefaultPalette()
{
    QStyleOptionMenuItem option;
    QPalette palette = option.palette;
    palette.setCurrentColorGroup(QPalette::Active);
    return palette;
}

}  // namespace

QTvMenuItem::QTvMenuItem(QAction *action, QTvMenu *menu) : QFrame(menu), m_pAction(action), m_pMenu(menu)
{
    setAutoFillBackground(true);
    m_pHoverTimer = new QTimer(this);
    m_pHoverTimer->setSingleShot(true);
    connect(m_pHoverTimer, &QTimer::timeout, this, &QTvMenuItem::slotHoverAlert);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *tvAction = qobject_cast<QTvAction *>(action);
    m_pText = new QLabel(action->text(), this);
    m_pText->setFont(action->font());
    m_pText->setFixedHeight(20);
    m_pText->setFrameStyle(QFrame::NoFrame);
    const QKeySequence shortcut = tvAction ? tvAction->ShownShortcut() : action->shortcut();
    m_pShortcut = new QLabel(shortcut.toString(), this);
    m_pShortcut->setFont(action->font());
    m_pShortcut->setFixedHeight(20);
    m_pShortcut->setFrameStyle(QFrame::NoFrame);

    // A check box takes precedence over an icon; a row with neither gets an empty widget, so that
    // its text starts at the same place as in the other rows.
    if (action->isCheckable()) {
        auto *box = new QCheckBox(this);
        box->setFocusPolicy(Qt::NoFocus);
        box->setChecked(action->isChecked());
        // A check box emits clicked for the user's clicks but not for setChecked, so the update
        // below does not run the action a second time.
        connect(box, &QCheckBox::clicked, this, &QTvMenuItem::slotActionSetChecked);
        // The box shows the action's state however it changes.
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
        m_pLead = box;
    } else if (!action->icon().isNull()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(action->icon().pixmap(20, QIcon::Normal).scaled(16, 16));
        icon->setAlignment(Qt::AlignCenter);
        m_pLead = icon;
    } else {
        m_pLead = new QWidget(this);
    }
    m_pLead->setFixedSize(20, 20);

    m_pArrow = new QLabel(this);
    m_pArrow->setAlignment(Qt::AlignCenter);
    m_pArrow->setFixedSize(20, 20);
    ShowArrow(false);

    layout->addWidget(m_pLead);
    layout->addWidget(m_pText);
    layout->addWidget(m_pShortcut);
    layout->addSpacing(2);
    if (tvAction && tvAction->HasOptionBox()) {
        m_pOptionBox = new QToolButton(this);
        m_pOptionBox->setIcon(General::Pictures::Icon(QStringLiteral("Icons/star.png")));
        m_pOptionBox->setAutoRaise(true);
        m_pOptionBox->setFixedSize(20, 18);
        m_pOptionBox->setFocusPolicy(Qt::NoFocus);
        connect(m_pOptionBox, &QToolButton::clicked, tvAction, &QTvAction::activateOptionBox);
        layout->addWidget(m_pOptionBox);
    } else {
        // As wide as the option box, so the arrows stay in one column.
        auto *gap = new QWidget(this);
        gap->setFixedSize(20, 18);
        layout->addWidget(gap);
    }
    layout->addSpacing(2);
    layout->addWidget(m_pArrow);

    // No bevel or frame shading: every shade role is the menu's background.
    QPalette flat = menu->palette();
    const QColor window = menu->palette().color(QPalette::Window);
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow})
        flat.setColor(role, window);
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_pText),
                            static_cast<QWidget *>(m_pShortcut), m_pLead, static_cast<QWidget *>(m_pArrow)})
        widget->setPalette(flat);
}

QTvMenuItem::~QTvMenuItem() { m_pHoverTimer->stop(); }

bool QTvMenuItem::IsHoverTimerActive() const { return m_pHoverTimer->isActive(); }

void QTvMenuItem::ShowArrow(bool white)
{
    // The sub-menu is asked for on each call, so one attached after the row was built gets its
    // arrow when the row is next lit.
    if (m_pAction->menu())
        m_pArrow->setPixmap(ArrowPixmap(white ? "#FFFFFF" : "#000000"));
    else
        m_pArrow->clear();
}

void QTvMenuItem::slotActionSetChecked(bool checked)
{
    // Triggering a checkable action flips it: start from the opposite so it ends as the box.
    m_pAction->setChecked(!checked);
    // A click that ticks the box arrives with true: the action is put to false, and the trigger
    // turns it to true.
    Run();
}

void QTvMenuItem::slotHoverAlert()
{
    if (QMenu *submenu = m_pAction->menu())
        submenu->popup(mapToGlobal(rect().topRight()));
}

void QTvMenuItem::Run()
{
    // QAction::trigger is not virtual, so a call through m_pAction would miss QTvAction's own
    // version and its report to the menu. For a plain action the row sends that report itself, in
    // the same order.
    if (auto *tvAction = qobject_cast<QTvAction *>(m_pAction)) {
        tvAction->trigger();
    } else {
        emit m_pMenu->triggered(m_pAction);
        m_pAction->trigger();
    }
}

void QTvMenuItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Run();
}

void QTvMenuItem::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    m_pMenu->SetCurrentRow(this);
}

void QTvMenuItem::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    SetLit(false);
}

void QTvMenuItem::SetLit(bool lit)
{
    // Without this, lighting a row that is already lit would restart the delay and announce the
    // hover again.
    if (lit == m_bHovered)
        return;
    m_bHovered = lit;
    if (!lit) {
        // Without the stop, the sub-menu would still open after the row has gone dark.
        m_pHoverTimer->stop();
        const QPalette plain = DefaultPalette();
        for (QWidget *widget :
             {static_cast<QWidget *>(this), static_cast<QWidget *>(m_pText), static_cast<QWidget *>(m_pShortcut)})
            widget->setPalette(plain);
        if (m_pAction->menu())
            ShowArrow(false);
        update();
        return;
    }
    QPalette shown = DefaultPalette();
    shown.setColor(QPalette::Window, shown.color(QPalette::Highlight));
    shown.setColor(QPalette::WindowText, shown.color(QPalette::HighlightedText));
    shown.setColor(QPalette::Text, shown.color(QPalette::HighlightedText));
    // Replaces the plain colour set above, so a highlight brush with a gradient or texture keeps
    // it.
    shown.setBrush(QPalette::Window, shown.brush(QPalette::Active, QPalette::Highlight));
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_pText),
                            static_cast<QWidget *>(m_pShortcut), static_cast<QWidget *>(m_pArrow)})
        widget->setPalette(shown);
    if (m_pAction->menu()) {
        ShowArrow(true);
        m_pHoverTimer->start(kHoverDelayMs);
    }
    m_pAction->hover();
    m_pAction->showStatusText(this);
    update();
}

void QTvMenuItem::paintEvent(QPaintEvent *event)
{
    // The frame is painted first because the band covers it; the labels, being child widgets, are
    // painted over the band afterwards.
    QFrame::paintEvent(event);
    const QPalette palette = DefaultPalette();
    QPainter painter(this);
    const QRect band(0, m_pText->y(), width(), height());
    if (m_bHovered) {
        painter.fillRect(band, palette.brush(QPalette::Highlight));
    } else {
        painter.setPen(palette.color(QPalette::Window));
        painter.setBrush(palette.brush(QPalette::Window));
        // An outline drawn with a one-pixel pen reaches one pixel further than its rectangle, so
        // 99 x 19 covers a band of 100 x 20.
        painter.drawRect(band.adjusted(0, 0, -1, -1));
    }
}
