/*
 * Builds one row of widgets for each entry of a handler table and writes edits straight back into
 * that table. The key field and the boxes carry their row index in the "row" property; a signal
 * from one of them leads through OnOK to Apply, which gets the row's code from RowCode, settles a
 * clash with another handler and stores the result. ShowCode goes the other way, from a code to
 * the widgets. Row i stands for handler i, so the table must keep its order and size while the
 * window lives.
 */
#include "gui/dialogs/HotkeyEditor.h"

#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/DialogFactory.h"
#include "gui/dialogs/KeyText.h"
#include "interaction/Interface.h"
#include "interaction/handlers/EventHandler.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace GUI {

namespace {

struct Box {
    const char *text;
    // Prefix of the box's object name: "ctrl" and a handler X give "ctrl_X".
    const char *kind;
    uint32_t bit;
};

// The order matters: boxes[b] of a row is the widget for kBoxes[b], and Build, ShowCode and
// RowCode all index both with the same b.
const Box kBoxes[6] = {
    {"Ctrl", "ctrl", kCtrlBit},       {"Shift", "shift", kShiftBit},    {"Alt", "alt", kAltBit},
    {"LMB", "LMB", kLeftButton},      {"MMB", "MMB", kMiddleButton},    {"RMB", "RMB", kRightButton},
};

// Null while there is no Interface; Build then leaves the window without rows.
EventHandler *RunningTable() { return Interface::Get() ? &Interface::Get()->m_cEventHandler : nullptr; }

}  // namespace

HotkeyEditor::HotkeyEditor(QWidget *parent, const char *name) : HotkeyEditor(parent, name, RunningTable()) {}

HotkeyEditor::HotkeyEditor(QWidget *parent, const char *name, EventHandler *handlers)
    : Dialog(parent, name), m_pHandlers(handlers)
{
    setWindowTitle(tr("Hotkeys"));
    resize(484, 400);
    Build();
}

HotkeyEditor::~HotkeyEditor()
{
    // A focused key field finishes its edit when the window goes: that must not reach
    // this window once it is half destroyed.
    for (Row &row : m_aRows) {
        row.key->disconnect(this);
        for (QCheckBox *box : row.boxes)
            box->disconnect(this);
    }
}

void HotkeyEditor::Register()
{
    DialogFactory::Register(std::make_unique<DialogFactoryOf<HotkeyEditor>>(), QLatin1String(kClassName),
                            tr("Hotkeys"));
}

void HotkeyEditor::Build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto *scroll = new QScrollArea(this);
    QPalette background = scroll->viewport()->palette();
    background.setColor(QPalette::Window, palette().color(QPalette::Window));
    scroll->viewport()->setPalette(background);
    scroll->setMinimumSize(0, 0);
    scroll->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *frame = new QFrame(scroll);
    auto *rows = new QVBoxLayout(frame);
    rows->setContentsMargins(8, 8, 8, 8);
    // Holds the frame at its layout's size hint, so a small window scrolls the rows instead of
    // squeezing them.
    rows->setSizeConstraint(QLayout::SetFixedSize);
    scroll->setWidget(frame);
    if (!m_pHandlers)
        return;

    const int count = int(m_pHandlers->GetHandlerCount());
    // The rows exist before the first is filled: they are reached by index, and the reference
    // taken in the loop would dangle if the vector grew there.
    m_aRows.resize(count);
    // One column for the names, as wide as the longest: none is cut.
    int nameWidth = 135;
    for (int i = 0; i < count; ++i)
        nameWidth = std::max(nameWidth, frame->fontMetrics().horizontalAdvance(
                                            QString::fromLatin1(m_pHandlers->GetHandler(unsigned(i)).m_sID)));
    for (int i = 0; i < count; ++i) {
        const Handler &handler = m_pHandlers->GetHandler(unsigned(i));
        const QString name = QString::fromLatin1(handler.m_sID);
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(name, frame);
        label->setFixedWidth(nameWidth);
        line->addWidget(label);
        Row &row = m_aRows[i];
        row.key = new QLineEdit(frame);
        row.key->setObjectName(name);
        row.key->setFixedWidth(35);
        row.key->setProperty("row", i);
        connect(row.key, &QLineEdit::editingFinished, this, &HotkeyEditor::OnOK);
        line->addWidget(row.key);
        auto *plus = new QLabel(QStringLiteral("+"), frame);
        plus->setFixedWidth(10);
        line->addWidget(plus);
        for (int b = 0; b < 6; ++b) {
            auto *box = new QCheckBox(QLatin1String(kBoxes[b].text), frame);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kBoxes[b].kind), name));
            box->setProperty("row", i);
            connect(box, &QCheckBox::toggled, this, &HotkeyEditor::OnOK);
            row.boxes[b] = box;
            line->addWidget(box);
        }
        rows->addLayout(line);
        // Needs the key field and all six boxes in place, so it comes last.
        ShowCode(i, handler.m_iKey);
    }
    // The first size shows every column, the mouse buttons at the right end included, beside
    // the vertical scroll bar; the window may still be made narrower by hand.
    const int wanted = frame->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                       outer->contentsMargins().left() + outer->contentsMargins().right();
    resize(std::max(width(), wanted), height());
}

void HotkeyEditor::ShowCode(int index, uint32_t code)
{
    Row &row = m_aRows[index];
    const QSignalBlocker blockKey(row.key);
    row.key->setText(KeyCodeToText(code));
    for (int b = 0; b < 6; ++b) {
        // The boxes are already connected when Build fills them: unblocked, setChecked would emit
        // toggled and run OnOK on a row that is only half updated.
        const QSignalBlocker blockBox(row.boxes[b]);
        row.boxes[b]->setChecked((code & kBoxes[b].bit) != 0);
    }
}

// Adds up the bits of the ticked boxes and the key part. Text that TextToKeyPart refuses adds
// nothing, so an empty field with no box ticked gives 0, the code of a handler without a hotkey.
uint32_t HotkeyEditor::RowCode(int index) const
{
    const Row &row = m_aRows[index];
    uint32_t code = 0;
    for (int b = 0; b < 6; ++b)
        if (row.boxes[b]->isChecked())
            code += kBoxes[b].bit;
    uint32_t key = 0;
    if (TextToKeyPart(row.key->text(), key))
        code += key;
    return code;
}

void HotkeyEditor::reject()
{
    QDialog::reject();
}

void HotkeyEditor::OnOK()
{
    if (m_bApplying || !m_pHandlers || !sender())
        return;
    bool ok = false;
    // A sender without the property converts to 0 with ok false; without that check it would pass
    // for the first row.
    const int index = sender()->property("row").toInt(&ok);
    if (!ok || index < 0 || index >= m_aRows.size())
        return;
    m_bApplying = true;
    Apply(index);
    m_bApplying = false;
}

void HotkeyEditor::Apply(int index)
{
    Handler &handler = m_pHandlers->GetHandler(unsigned(index));
    const uint32_t code = RowCode(index);
    // Nothing to store, but the text may still be spelled differently: "del" reads as the same
    // code as "Del" and is put back in the form ShowCode writes.
    if (code == handler.m_iKey) {
        ShowCode(index, code);
        return;
    }
    // Any number of handlers may have no hotkey, so code 0 is not looked up as a clash.
    if (code != 0) {
        for (int j = 0; j < m_aRows.size(); ++j) {
            Handler &other = m_pHandlers->GetHandler(unsigned(j));
            if (j == index || other.m_iKey != code)
                continue;
            const QString text = tr("Warning: this hotkey is already used for\n%1\nDo you want to override this setting?")
                                     .arg(QString::fromLatin1(other.m_sID));
            // On No the table is untouched, and the row returns to the code its handler still
            // holds.
            if (!Modals().AskYesNo(nullptr, tr("Hotkeys"), text)) {
                ShowCode(index, handler.m_iKey);
                return;
            }
            // The former holder loses the code both in the table and on screen; the search ends
            // with this first holder.
            other.m_iKey = 0;
            ShowCode(j, 0);
            break;
        }
    }
    handler.m_iKey = code;
    ShowCode(index, code);
}

}  // namespace GUI
