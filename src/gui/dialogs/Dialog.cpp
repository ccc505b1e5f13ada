/*
 * Base for tool windows that links them in a chain, loads their help texts from page files and
 * handles their keys. Refresh passes the call along the chain. A help page is found by the
 * dialog's object name and the widget's, so both must be set before SetWhatsThis runs.
 */
#include "gui/dialogs/Dialog.h"

#include "gui/common/HelpFiles.h"
#include "gui/common/HelpTool.h"

#include <QFile>
#include <QKeyEvent>

namespace GUI {

Dialog::Dialog(QWidget *parent, const char *name) : QDialog(parent), General::Node(QString())
{
    setObjectName(QString::fromUtf8(name ? name : ""));
}

Dialog::~Dialog() = default;

void Dialog::Refresh()
{
    if (m_pNext)
        m_pNext->Refresh();
}

void Dialog::MakeFloating() {}

QString Dialog::HelpFolder() { return HelpFile(QStringLiteral("whatsthis")); }

QString Dialog::HelpPage(const QString &widgetName) const
{
    return QStringLiteral("%1/%2.%3.html").arg(HelpFolder(), objectName(), widgetName);
}

QString Dialog::GetWhatsThisText(const QString &widgetName) const
{
    static const QString suffix = QStringLiteral("_label");
    // A label shares the page of the widget it names: "size_label" reads the page of "size".
    QString name = widgetName;
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    QFile page(HelpPage(name));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

void Dialog::SetWhatsThis(QWidget *root)
{
    for (QObject *child : root->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (!widget->children().isEmpty())
            SetWhatsThis(widget);
        const QString text = GetWhatsThisText(widget->objectName());
        if (!text.isEmpty())
            widget->setWhatsThis(text);
    }
}

bool Dialog::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses in a watched object go to the dialog and never reach the object itself.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Left empty so that Escape, which QDialog turns into reject(), does not hide the window.
void Dialog::reject() {}

void Dialog::closeEvent(QCloseEvent *event)
{
    // Skips QDialog's handler, which would call reject() and, as that does nothing here, refuse
    // the close.
    QWidget::closeEvent(event);
    // The keyboard goes back to the window the tool window belongs to, not to nowhere.
    if (event->isAccepted() && isActiveWindow())
        if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
            owner->activateWindow();
}

void Dialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && (event->modifiers() & Qt::AltModifier)) {
        HelpTool::Start();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogChain::Link(Dialog *dialog)
{
    dialog->m_pNext = m_pFirst;
    m_pFirst = dialog;
}

void DialogChain::Unlink(Dialog *dialog)
{
    // `link` points at the pointer that leads to each dialog, so removing the first needs no
    // special case.
    for (Dialog **link = &m_pFirst; *link; link = &(*link)->m_pNext)
        if (*link == dialog) {
            *link = dialog->m_pNext;
            dialog->m_pNext = nullptr;
            return;
        }
}

}  // namespace GUI
