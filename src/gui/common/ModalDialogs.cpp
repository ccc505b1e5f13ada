/*
 * Opens Qt's own dialogs, message boxes and menus and hands back plain values. Each method first
 * makes a NormalCursor, which takes down the override cursors until the method returns, after the
 * modal loop has ended. Cancelling comes back as a value too: an empty string or list, an invalid
 * colour, false or null. AskQuestion differs, as it answers with the caller's own `escape` number
 * and uses a box that can close even when no button has the escape role.
 */
#include "gui/common/ModalDialogs.h"
#include "gui/common/NormalCursor.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace GUI {

namespace {

// A message box ignores Escape and its close button unless one of its buttons stands for
// them: this one always closes, without a choice when no button does.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Set by AskQuestion once a button has been given the escape role; while false, Escape and the
    // close button bypass QMessageBox's own handling.
    bool m_bHasEscape = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // reject() ends the box with no clicked button, which AskQuestion then turns into its
        // `escape` value.
        if (!m_bHasEscape && event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // QMessageBox ignores a close when it finds no escape button, so QDialog's version, which
        // rejects, is called directly instead.
        if (m_bHasEscape)
            QMessageBox::closeEvent(event);
        else
            QDialog::closeEvent(event);
    }
};

}  // namespace

QColor ModalDialogs::GetColor(const QColor &initial, QWidget *parent)
{
    const NormalCursor waiting;
    return QColorDialog::getColor(initial, parent);
}

QString ModalDialogs::GetExistingDirectory(QWidget *parent, const QString &caption, const QString &start)
{
    const NormalCursor waiting;
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

QString ModalDialogs::GetOpenFileName(QWidget *parent, const QString &caption, const QString &start,
                                      const QString &filter)
{
    const NormalCursor waiting;
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString ModalDialogs::GetSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                                      const QString &filter, QString &chosenFilter)
{
    const NormalCursor waiting;
    return QFileDialog::getSaveFileName(parent, caption, start, filter, &chosenFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

int ModalDialogs::AskQuestion(QWidget *parent, const QString &title, const QString &text,
                              const QStringList &buttons, int byDefault, int escape)
{
    const NormalCursor waiting;
    QuestionBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> made;
    // An empty label leaves a null in the list, so an index here still matches the caller's: with
    // "Save", "" and "Cancel", Cancel stays 2.
    for (const QString &label : buttons)
        made << (label.isEmpty() ? nullptr : box.addButton(label, QMessageBox::ActionRole));
    if (byDefault >= 0 && byDefault < made.size() && made[byDefault])
        box.setDefaultButton(qobject_cast<QPushButton *>(made[byDefault]));
    if (escape >= 0 && escape < made.size() && made[escape]) {
        box.setEscapeButton(made[escape]);
        box.m_bHasEscape = true;
    }
    box.exec();
    // No clicked button gives -1 and so `escape`: with two buttons and `escape` 5, closing the box
    // returns 5.
    const int chosen = box.clickedButton() ? int(made.indexOf(box.clickedButton())) : -1;
    return chosen < 0 ? escape : chosen;
}

bool ModalDialogs::AskYesNo(QWidget *parent, const QString &title, const QString &text)
{
    const NormalCursor waiting;
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool ModalDialogs::GetText(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    const NormalCursor waiting;
    // `ok` tells an empty line that was accepted from a cancelled question, which also gives an
    // empty string.
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

QStringList ModalDialogs::GetOpenFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &filter)
{
    const NormalCursor waiting;
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString ModalDialogs::GetFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter, bool open)
{
    // Unlike GetSaveFileName, the save dialog here keeps Qt's own question before an existing file
    // is chosen.
    const NormalCursor waiting;
    return open ? QFileDialog::getOpenFileName(parent, caption, folder, filter)
                : QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

bool ModalDialogs::Run(QDialog &dialog)
{
    const NormalCursor waiting;
    return dialog.exec() == QDialog::Accepted;
}

QAction *ModalDialogs::ExecMenu(QMenu &menu, const QPoint &globalPosition)
{
    const NormalCursor waiting;
    return menu.exec(globalPosition);
}

}  // namespace GUI
