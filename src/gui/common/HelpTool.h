#pragma once
// The Help Tool (Help > Help Tool, Alt+F1): Qt's What's This mode, in which the next click
// shows what the clicked thing does instead of doing it. Qt's mode alone eats the clicks
// that open a menu and finds no help on a menu entry or on a button that has only a tool
// tip; this tool lets the menus open and shows, for a menu entry, its help page, and for any
// other part of a window the nearest What's This text or tool tip. Where none is found a note
// at the pointer (and the status line) says so. Either way the mode ends after the one click;
// Escape ends it too.

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QPoint;
class QWidget;

namespace GUI {

class HelpTool : public QObject {
    Q_OBJECT

public:
    // Enters the mode (again, when it is on).
    static void Start();
    static bool IsActive();
    // The help a menu entry gives: its What's This text; empty when it has none.
    static QString HelpOf(const QAction &action);
    // The help a click on `widget` gives: the What's This text or else the tool tip of the
    // widget or of the nearest widget around it within its window; empty when none has one.
    static QString HelpOf(const QWidget &widget);
    // The one tool, made on the first Start; null before.
    static HelpTool *Instance();

signals:
    // The answer a click showed at the pointer: the help, or that there is none.
    void helpShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HelpTool();
    void Stop();
    // Shows `text` at `at` (global), or there and on the status line that `what` has no help.
    void Show(const QString &text, const QPoint &at, QWidget *over, const QString &what);

    // The menus and menu bars the mode let through, given back their own What's This handling at the end.
    std::vector<QPointer<QWidget>> m_lMenus;
    bool m_bSwallowRelease = false;
};

}  // namespace GUI
