#pragma once
// While a dialog or question waits for the person, the program is not busy: the busy
// cursors the running command put up step aside for the length of one scope, so the dialog
// shows its own cursors (an arrow, a text bar), and come back as they were after it.

#include <QApplication>
#include <QCursor>

#include <vector>

namespace GUI {

class NormalCursor {
public:
    NormalCursor()
    {
        while (const QCursor *cursor = QApplication::overrideCursor()) {
            m_aTaken.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
    }
    ~NormalCursor()
    {
        for (auto cursor = m_aTaken.rbegin(); cursor != m_aTaken.rend(); ++cursor)
            QApplication::setOverrideCursor(*cursor);
    }
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;

private:
    std::vector<QCursor> m_aTaken;  // top of the stack first
};

}  // namespace GUI
