// The main window's input: every key, button, mouse move and tablet pressure reaches the
// controller from here, unless a long operation is running events from inside itself.
#include "app/window/Tevrin.h"

#include "app/window/WindowInput.h"
#include "app/window/WindowSettings.h"
#include "gui/status/ElidedLabel.h"
#include "interaction/InputEntry.h"
#include "interaction/Interface.h"
#include "viewport/view/SceneView.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabletEvent>
#include <QWhatsThis>

#include <algorithm>
#include <initializer_list>

namespace {
bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}
}  // namespace

void Tevrin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (event->modifiers() & Qt::AltModifier)
            OnHelpTool();
        else
            OnDocumentation();
    }
    if (m_bBusy) {
        if (event->key() == Qt::Key_Escape) {
            if (m_pInterface)
                m_pInterface->m_bCancel = true;
            if (m_pCancelFlag)
                *m_pCancelFlag = true;
        } else if (event->key() != Qt::Key_F1 && !IsModifierKey(event->key())) {
            m_bKeysRefused = true;  // told once the step is over (WindowShell)
        }
        return;
    }
    if (m_pInterface)
        m_pInterface->OnKeyPress(*event);
}

void Tevrin::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_bBusy && m_pInterface)
        m_pInterface->OnKeyRelease(*event);
}

void Tevrin::mousePressEvent(QMouseEvent *event)
{
    if (m_bBusy || m_bTablet || !m_pInterface)
        return;
    m_pInterface->OnInputButton(MouseInputState(*event, m_pInterface->m_fPressure), true);
}

void Tevrin::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bBusy || !m_pInterface)
        return;
    m_pInterface->OnInputButton(MouseInputState(*event, m_pInterface->m_fPressure), false);
}

namespace {
// A field's own line edit: the field itself, or the one inside a spin box.
QLineEdit *FieldEdit(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit;
    return qobject_cast<QAbstractSpinBox *>(field) ? field->findChild<QLineEdit *>() : nullptr;
}

// The text a field showed before the typing, kept on the field's line edit.
constexpr const char *kShownBeforeTyping = "shownBeforeTyping";

bool IsPlainKey(const QKeyEvent &key, std::initializer_list<int> keys)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    return held == Qt::NoModifier && std::find(keys.begin(), keys.end(), key.key()) != keys.end();
}
}  // namespace

bool Tevrin::IsPageField(QObject *watched) const
{
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field || field != QApplication::focusWidget() || !FieldEdit(field))
        return false;
    // A question or a file window keeps its own keys; the pages are this window's, docked or
    // floating.
    if (QApplication::activeModalWidget())
        return false;
    const QWidget *holder = field->window();
    return holder == this || (holder->parentWidget() && holder->parentWidget()->window() == this);
}

void Tevrin::GiveKeysBack(QWidget *field)
{
    if (field->window() != this)
        activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void Tevrin::GiveKeysBackAfterReturn(QWidget *field)
{
    // After the field has taken the Return (its value is set then): the keys that follow are
    // the commands', as after a click on the view. A field that gave the focus away itself
    // (a name editor that closed) or a Return that opened a window is left alone.
    QMetaObject::invokeMethod(
        this,
        [this, field = QPointer<QWidget>(field)] {
            if (!field || QApplication::focusWidget() != field || QApplication::activeModalWidget())
                return;
            GiveKeysBack(field);
        },
        Qt::QueuedConnection);
}

void Tevrin::CancelFieldEdit(QWidget *field)
{
    // Every editor applies its text when it loses the keys (a slider's field, a list's cell,
    // a page's or a tool window's field): the text goes back first, so an editor that follows
    // the typing follows it back. A page's field then leaves the keys unheard, so nothing is
    // applied now or at the next click elsewhere; a list's cell hands its list the text it
    // showed, which the list takes as no change, and closes.
    QLineEdit *edit = FieldEdit(field);
    if (edit->isModified())
        edit->setText(edit->property(kShownBeforeTyping).toString());
    edit->setModified(false);
    bool inList = false;
    for (QWidget *up = field->parentWidget(); up && !inList; up = up->parentWidget())
        inList = qobject_cast<QAbstractItemView *>(up) != nullptr;
    {
        const QSignalBlocker quiet(inList ? nullptr : field), quietEdit(inList ? nullptr : edit);
        field->clearFocus();
        GiveKeysBack(field);
    }
    // The window holding the field hears the Escape as it would have: a tool window stays, a
    // window that closes on Escape (Hotkeys) closes.
    for (QWidget *up = field->parentWidget(); up && up != this; up = up->parentWidget())
        if (auto *dialog = qobject_cast<QDialog *>(up)) {
            dialog->reject();
            break;
        }
}

void Tevrin::TakeKeysBackOnClick(QWidget *pressed)
{
    if (!pressed || pressed->window() != this)
        return;
    const QWidget *holder = QApplication::focusWidget();
    for (QWidget *up = pressed; up && up != this; up = up->parentWidget()) {
        if (up->isEnabled() && (up->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return;  // the click gives that widget the keys
        if (up == holder)
            return;  // as Qt does: a click inside the widget with the keys leaves them there
        if (qobject_cast<QAbstractItemView *>(up))
            break;  // a row picked: the keys are the window's, as below
        // A click on a button, caption or drawing of the panel that holds the keys leaves
        // them there: the image browser keeps its keys after one of its buttons, a docked
        // Hotkeys window its key field after a click on a caption, the brush page its field
        // after a drag on its curve.
        if (holder && qobject_cast<QDialog *>(up) && up->isAncestorOf(holder))
            return;
    }
    // A click on what takes no keys elsewhere (a list, a tray, a tab) leaves the field or list
    // that had them, as a click on the view does: the keys that follow are the window's
    // commands, not letters in a field the person no longer looks at. Taken before the click
    // acts, a tab that hides the focused widget does not pass the keys on to the next field
    // in its page.
    setFocus(Qt::MouseFocusReason);
}

bool Tevrin::eventFilter(QObject *watched, QEvent *event)
{
    Interface *controller = m_pInterface.get();
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Keys and buttons let go while another window had the focus were never released
        // here. A button still held stays: the click that activates the window may be the
        // one that starts a stroke.
        if (controller && watched == this) {
            const Qt::MouseButtons held = QGuiApplication::mouseButtons();
            ResetHeldInput(*controller, held.testFlag(Qt::LeftButton), held.testFlag(Qt::MiddleButton),
                           held.testFlag(Qt::RightButton));
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        m_cWindowTimer.restart();
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous())
            TakeKeysBackOnClick(qobject_cast<QWidget *>(watched));
        if (event->type() == QEvent::MouseMove && controller && !m_bBusy && watched == m_pView) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            InputState state;
            state.x = float(mouse->position().x());
            state.y = float(mouse->position().y());
            // The buttons down now, not the controller's: a release outside the window
            // shows here as a button that is up.
            state.left = mouse->buttons().testFlag(Qt::LeftButton) ? 1 : 0;
            state.middle = mouse->buttons().testFlag(Qt::MiddleButton) ? 1 : 0;
            state.right = mouse->buttons().testFlag(Qt::RightButton) ? 1 : 0;
            state.pressure = MovePressure(controller->m_fPressure, ElapsedTime(), m_iLastTabletEvent);
            m_iModifiers = uint32_t(mouse->modifiers().toInt());
            state.modifiers = m_iModifiers;
            controller->OnInputMove(state);
        }
        break;
    case QEvent::Resize:
        // A narrower window wraps the message onto more lines, a wider one onto fewer: the bar
        // follows once this layout pass is over.
        if (watched == m_pStatusLabel)
            QMetaObject::invokeMethod(this, [this] { FitStatusBar(); }, Qt::QueuedConnection);
        break;
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        if (controller && !m_bBusy && (m_bTablet || watched == m_pView)) {
            const WindowSettings settings = WindowSettings::Current();
            controller->m_fPressure = TabletPressure(static_cast<QTabletEvent *>(event)->pressure(),
                                                     settings.pressureLow, settings.pressureHigh);
            m_iLastTabletEvent = ElapsedTime();
        }
        break;
    case QEvent::KeyPress:
        if (IsPageField(watched)) {
            auto *field = static_cast<QWidget *>(watched);
            const auto &key = *static_cast<QKeyEvent *>(event);
            if (IsPlainKey(key, {Qt::Key_Escape})) {
                CancelFieldEdit(field);
                return true;
            }
            if (IsPlainKey(key, {Qt::Key_Return, Qt::Key_Enter}))
                GiveKeysBackAfterReturn(field);
            else if (QLineEdit *edit = FieldEdit(field); !edit->isModified())
                edit->setProperty(kShownBeforeTyping, edit->text());
        }
        break;
    case QEvent::FocusIn:
        // What the field shows as it takes the keys is what an Escape puts back, until the
        // program shows another value in it (which clears its modified flag).
        if (IsPageField(watched)) {
            QLineEdit *edit = FieldEdit(static_cast<QWidget *>(watched));
            edit->setModified(false);
            edit->setProperty(kShownBeforeTyping, edit->text());
        }
        break;
    case QEvent::KeyRelease:
        // A key let go anywhere, also in a panel that keeps it, no longer takes part in chords.
        if (controller && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            controller->m_iCurrentKey = 0;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
