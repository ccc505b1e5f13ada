/*
 * Keeps a list of actions and a list of rows that grow together, so an index means the same entry
 * in both. The lit state is stored in the rows themselves: keyPressEvent finds it through
 * IsHovered and moves it with SetCurrentRow, which a row also calls when the pointer enters it.
 * Lighting a row makes its action emit hovered, and slotActionHovered records that action.
 */
#include "gui/menus/QTvMenu.h"

#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenuItem.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

QTvMenu::QTvMenu(QWidget *parent) : QMenu(parent)
{
    setAutoFillBackground(true);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(3, 3, 3, 3);
    QPalette own = palette();
    // Setting a colour without a group writes it to all groups and marks it as the menu's own, so
    // it no longer follows an inherited palette.
    own.setColor(QPalette::Window, own.color(QPalette::Window));
    setPalette(own);
    // A menu opens with no row lit, as Qt's own does, whatever the keys lit when it closed.
    connect(this, &QMenu::aboutToHide, this, [this] { SetCurrentRow(nullptr); });
}

void QTvMenu::AddAction(QTvAction *action)
{
    auto *row = new QTvMenuItem(action, this);
    connect(action, &QAction::triggered, this, &QMenu::hide);
    connect(action, &QAction::hovered, this, &QTvMenu::slotActionHovered);
    m_pLayout->addWidget(row);
    m_lActions.append(action);
    m_lRows.append(row);
    FitRowWidths();
}

void QTvMenu::AddSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setLineWidth(1);
    m_pLayout->addWidget(line);
}

QSize QTvMenu::sizeHint() const
{
    // Qt's menu sizes itself from its actions, which it does not have: the rows decide.
    return m_lRows.isEmpty() ? QMenu::sizeHint() : m_pLayout->sizeHint();
}

void QTvMenu::SetCurrentRow(QTvMenuItem *row)
{
    for (QTvMenuItem *other : m_lRows)
        if (other != row)
            other->SetLit(false);
    if (row)
        row->SetLit(true);
}

void QTvMenu::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_lRows.size());
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (m_lRows[i]->IsHovered())
            current = i;
    const int key = event->key();
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && count > 0) {
        // From no lit row, Down lights the first and Up the last.
        const int step = key == Qt::Key_Down ? 1 : -1;
        int next = current < 0 ? (step > 0 ? -1 : count) : current;
        for (int tries = 0; tries < count; ++tries) {
            // Adding count keeps the remainder from going negative: with 3 rows, Up from row 0
            // gives (0 - 1 + 3) % 3 = 2. The bounded number of tries ends the search when no row
            // can be lit.
            next = (next + step + count) % count;
            if (m_lRows[next]->Action()->isEnabled() && !m_lRows[next]->isHidden()) {
                SetCurrentRow(m_lRows[next]);
                break;
            }
        }
        event->accept();
        return;
    }
    if (current >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        // The pointer can light a disabled row too; Return is then used up without running
        // anything.
        if (m_lRows[current]->Action()->isEnabled())
            m_lRows[current]->Run();
        return;
    }
    if (current >= 0 && key == Qt::Key_Right && m_lRows[current]->Action()->menu()) {
        event->accept();
        m_lRows[current]->slotHoverAlert();
        return;
    }
    QMenu::keyPressEvent(event);
}

void QTvMenu::slotActionHovered()
{
    if (auto *action = qobject_cast<QTvAction *>(sender()))
        m_pHovered = action;
}

int QTvMenu::TextWidth(const QString &text, int lineWidth)
{
    static const QRegularExpression tags(QStringLiteral("<(.)[^>]*>"));
    QString plain = text;
    plain.remove(tags);
    const QStyleOptionMenuItem option;
    // A text of 60 pixels once its tags are gone, with a line width of 1, gives 60 + 2 + 10 = 72.
    return option.fontMetrics.horizontalAdvance(plain) + 2 * lineWidth + 10;
}

void QTvMenu::FitRowWidths()
{
    int widest = 0;
    for (const QTvMenuItem *row : m_lRows)
        widest = std::max(widest, TextWidth(row->TextLabel()->text(), row->TextLabel()->lineWidth()));
    // One width for all text labels lines up the shortcuts behind them.
    for (QTvMenuItem *row : m_lRows)
        row->TextLabel()->setFixedWidth(widest);
    adjustSize();
}
