#include "gui/editors/VectorEditor.h"

#include "foundation/attributes/FieldText.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace GUI {

namespace {
// Degrees and radians convert with this value of pi throughout the panels, so an angle
// typed in degrees reads back unchanged.
constexpr float kPi = 3.1415f;
}  // namespace

VectorEditor::VectorEditor(QWidget *parent, const char *name) : QFrame(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        m_pFields[i] = new QLineEdit(QStringLiteral("0.0"), this);
        m_pFields[i]->setFixedWidth(45);
        m_pFields[i]->setValidator(new QDoubleValidator(m_pFields[i]));
        layout->addWidget(m_pFields[i]);
        // Return and leaving the field both end an edit.
        connect(m_pFields[i], &QLineEdit::editingFinished, this, [this, i] { SetComponent(i); });
        m_pFields[i]->installEventFilter(this);
    }
}

bool VectorEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Text the field cannot take (letters, an empty field) ends no edit: the field shows the
    // value kept again, rather than stay empty.
    const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    const bool ends = event->type() == QEvent::FocusOut ||
                      (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
    for (int i = 0; i < 3 && ends && m_pTarget; ++i)
        if (watched == m_pFields[i] && !m_pFields[i]->hasAcceptableInput())
            ShowComponent(i);
    return QFrame::eventFilter(watched, event);
}

void VectorEditor::ShowComponent(int component)
{
    const float shown = m_bAngles ? m_pTarget[component] * 180.0f / kPi : m_pTarget[component];
    QLineEdit *field = m_pFields[component];
    field->setText(General::FieldText(shown, 3));
    // A value wider than its field shows its sign and leading digits, the end cut, as a person
    // reads a number: the field would otherwise scroll to the cursor at the end ("00.000" of
    // 500.000, "89.997" of -89.997).
    field->setCursorPosition(0);
}

void VectorEditor::SetValue(float *target)
{
    m_pTarget = target;
    if (!target)
        return;
    m_bUpdating = true;
    for (int i = 0; i < 3; ++i)
        ShowComponent(i);
    m_bUpdating = false;
}

void VectorEditor::SetComponent(int component)
{
    bool ok = false;
    float value = m_pFields[component]->text().toFloat(&ok);
    if (!ok || m_bUpdating || !m_pTarget)
        return;
    // The field showing the value in effect changes it not: read back it would be rounded.
    const float shown = m_bAngles ? m_pTarget[component] * 180.0f / kPi : m_pTarget[component];
    if (m_pFields[component]->text() == General::FieldText(shown, 3))
        return;
    if (m_bAngles)
        value = value * kPi / 180.0f;
    m_pTarget[component] = value;
    emit valueChanged();
}

}  // namespace GUI
