#include "gui/status/WidthShare.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace GUI {

WidthShare::WidthShare(QLabel &message, QLabel &yielding)
    : QObject(&message), m_message(message), m_yielding(yielding), m_iFloor(yielding.minimumWidth())
{
    m_message.installEventFilter(this);
    m_yielding.installEventFilter(this);
}

bool WidthShare::eventFilter(QObject *, QEvent *event)
{
    // A resize of either label by the bar's layout (the window's) shares again from the widths
    // the two then have.
    if (event->type() == QEvent::Resize && !m_bBounding)
        Bound();
    return false;
}

void WidthShare::Share()
{
    // The bar is laid out at once: a person sees the new message whole, not cut until the
    // next pass of events (a long step gives few).
    if (Bound())
        if (QWidget *bar = m_message.parentWidget(); bar && bar->layout()) {
            m_bBounding = true;
            bar->layout()->activate();
            m_bBounding = false;
        }
}

bool WidthShare::Bound()
{
    if (!m_message.isVisible() || !m_yielding.isVisible())
        return false;
    // Whatever the bounds, the layout gives the two together the same width: what the message
    // does not need is the most the figures may take, yet never less than their text needs (a
    // count cut short reads as another number); a message longer than the rest gives way.
    const int shared = m_message.width() + m_yielding.width();
    const int frame = m_yielding.width() - m_yielding.contentsRect().width();
    const int whole = m_yielding.fontMetrics().horizontalAdvance(m_yielding.text()) + frame;
    const int most = std::max(whole, shared - m_message.sizeHint().width());
    const int least = std::min(m_iFloor, most);
    if (m_yielding.maximumWidth() == most && m_yielding.minimumWidth() == least)
        return false;
    m_bBounding = true;
    m_yielding.setMinimumWidth(least);
    m_yielding.setMaximumWidth(most);
    m_bBounding = false;
    return true;
}

}  // namespace GUI
