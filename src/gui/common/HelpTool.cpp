#include "gui/common/HelpTool.h"

#include "foundation/ShellServices.h"
#include "gui/menus/QTvMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWhatsThis>

namespace GUI {

namespace {

HelpTool *s_pTool = nullptr;

// Whether the widget is a menu or menu bar, or a part of one (the program's own menus are
// made of row widgets).
bool InMenu(const QWidget &widget)
{
    for (const QWidget *up = &widget; up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (qobject_cast<const QMenu *>(up) || qobject_cast<const QMenuBar *>(up))
            return true;
    return false;
}

// The menu entry under a release in a menu, or null (a separator, a gap, a menu bar).
QAction *EntryAt(QWidget &widget, const QPoint &at)
{
    for (QWidget *up = &widget; up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (auto *row = qobject_cast<QTvMenuItem *>(up))
            return row->Action();
    auto *menu = qobject_cast<QMenu *>(&widget);
    return menu ? menu->actionAt(at) : nullptr;
}

QString Tr(const char *text) { return QCoreApplication::translate("GUI::HelpTool", text); }

}  // namespace

HelpTool::HelpTool() : QObject(QCoreApplication::instance()) {}

HelpTool *HelpTool::Instance() { return s_pTool; }

void HelpTool::Start()
{
    if (!s_pTool)
        s_pTool = new HelpTool;
    s_pTool->m_bSwallowRelease = false;
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
    // Installed after Qt's own filter of the mode, so it sees each event first.
    QCoreApplication::instance()->removeEventFilter(s_pTool);
    QCoreApplication::instance()->installEventFilter(s_pTool);
}

bool HelpTool::IsActive() { return QWhatsThis::inWhatsThisMode(); }

QString HelpTool::HelpOf(const QAction &action) { return action.whatsThis(); }

QString HelpTool::HelpOf(const QWidget &widget)
{
    for (const QWidget *up = &widget; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        if (!up->whatsThis().isEmpty())
            return up->whatsThis();
        if (!up->toolTip().isEmpty())
            return up->toolTip();
    }
    return QString();
}

void HelpTool::Stop()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QWidget> &menu : m_lMenus)
        if (menu)
            menu->setAttribute(Qt::WA_CustomWhatsThis, false);
    m_lMenus.clear();
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
}

void HelpTool::Show(const QString &text, const QPoint &at, QWidget *over, const QString &what)
{
    // The answer shows where the click was: a window over the main one hides its status line.
    QString answer = text;
    if (answer.isEmpty()) {
        answer = what.isEmpty() ? Tr("This part of the window has no help.") : Tr("\"%1\" has no help.").arg(what);
        General::Shell().SetStatusMessage(answer, 0);
    }
    // Showing the text ends Qt's mode.
    QWhatsThis::showText(at, answer, over);
    emit helpShown(answer);
}

bool HelpTool::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    const QEvent::Type type = event->type();
    if (m_bSwallowRelease) {
        // The release of the click that asked for help does not act either.
        if (type != QEvent::MouseButtonRelease)
            return false;
        m_bSwallowRelease = false;
        Stop();
        return true;
    }
    if (!QWhatsThis::inWhatsThisMode()) {
        Stop();  // Escape, a key or a click elsewhere ended it
        return false;
    }
    const bool menu = InMenu(*widget);
    // Qt's mode would eat the clicks that open a menu and mark an entry: the menus take their
    // own events, and this filter reads the entry released on.
    if (menu && !widget->testAttribute(Qt::WA_CustomWhatsThis)) {
        widget->setAttribute(Qt::WA_CustomWhatsThis);
        m_lMenus.emplace_back(widget);
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (!menu) {
        if (type != QEvent::MouseButtonPress)
            return false;
        Show(HelpOf(*widget), mouse->globalPosition().toPoint(), widget, QString());
        m_bSwallowRelease = true;
        return true;
    }
    QAction *action = type == QEvent::MouseButtonRelease ? EntryAt(*widget, mouse->position().toPoint()) : nullptr;
    if (!action || action->isSeparator() || action->menu())
        return false;
    const QPoint at = mouse->globalPosition().toPoint();
    while (QWidget *open = QApplication::activePopupWidget())
        if (!open->close())
            break;
    Show(HelpOf(*action), at, nullptr, action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
    Stop();
    return true;
}

}  // namespace GUI
