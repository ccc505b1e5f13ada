#pragma once
// While it lives, notes every dialog that runs a modal loop of its own (by its title) and
// closes it: a box that bypasses the scripted modal interface fails the test rather than
// leaving it waiting for a person.
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

namespace testsupport {

class ModalWatch {
public:
    ModalWatch()
    {
        QObject::connect(&m_cTimer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            shown << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_cTimer.start(10);
    }

    QStringList shown;

private:
    QTimer m_cTimer;
};

}  // namespace testsupport
