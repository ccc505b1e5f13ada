#pragma once
// Two labels of one bar that share what the bar leaves them (a stretch each): the message
// takes the width its text needs from the other one (figures), which keep the width of their
// own text whole; a message longer than the rest is cut and shows whole in its tooltip. A
// short message leaves the bar as its stretches and the figures' own minimum share it. Neither
// widens the window: the two only move width between them.

#include <QObject>

class QLabel;

namespace GUI {

class WidthShare : public QObject {
public:
    // Watches both labels' sizes; owned by the message. The yielding label's minimum width
    // is what it keeps beside a short message.
    WidthShare(QLabel &message, QLabel &yielding);

    // Shares again and lays the bar out at once: to be called when either text changes.
    void Share();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Bounds the yielding label from the widths the two have now; true when a bound changed.
    bool Bound();

    QLabel &m_message;
    QLabel &m_yielding;
    int m_iFloor;            // the yielding label's minimum beside a short message
    bool m_bBounding = false;  // the resizes the bounds themselves make are not news
};

}  // namespace GUI
