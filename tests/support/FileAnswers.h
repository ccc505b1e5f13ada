#pragma once
// Answers the program's file windows as a person would, from what a test sets: the file a
// save goes to, the file an open takes, the files an import takes, and whether our own option
// dialogs get OK. A field left empty answers as Cancel does. The program's yes-or-no
// questions go through the recording shell (RecordingShell), not through here.
#include "gui/common/ModalDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace testsupport {

class FileAnswers : public GUI::ModalDialogs {
public:
    // The filter offered is the one picked.
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        chosenFilter = filter;
        return save;
    }
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return open; }
    QStringList GetOpenFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        return import.isEmpty() ? QStringList() : QStringList{import};
    }
    // Our own option dialogs: the title is noted, then the boxes named in `tick` are ticked
    // and OK is pressed, or the dialog is cancelled.
    bool Run(QDialog &dialog) override
    {
        ran << dialog.windowTitle();
        if (!accept)
            return false;
        for (const QString &name : tick)
            if (QCheckBox *box = dialog.findChild<QCheckBox *>(name))
                box->setChecked(true);
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->objectName() == QLatin1String("OK") || button->text() == QLatin1String("OK")) {
                button->click();
                break;
            }
        return dialog.result() == QDialog::Accepted;
    }

    QString save;        // Save, Save As and the exports
    QString open;        // Open and the other one-file choices
    QString import;      // Import
    bool accept = false; // OK on our own dialogs
    QStringList tick;    // check boxes (by object name) ticked before OK
    QStringList ran;     // titles of our own dialogs shown
};

}  // namespace testsupport
