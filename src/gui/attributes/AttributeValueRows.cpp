/*
 * Shows vectors, flags, integers and enumeration choices in standard Qt editors and writes edits
 * back to the attribute. Refresh carries the value to the editor, and OnChange carries it back
 * once the node is known to be alive. The check box, spin box and combo emit their change signals
 * for programmatic changes too, so their Refresh raises m_bUpdating to keep OnChange from taking
 * its own fill for an edit.
 */
#include "gui/attributes/AttributeValueRows.h"

#include "foundation/Diagnostics.h"
#include "foundation/attributes/AttributeEnumeration.h"
#include "foundation/math/Vector.h"
#include "foundation/attributes/FieldText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace GUI {

namespace {

// The editor at `left`, no wider than the room up to `right`.
void PlaceAt(QWidget *editor, int left, int right)
{
    editor->move(left, 0);
    // This caps the width without stretching the editor; equal ends, as in an unlabelled row, give
    // zero and make it vanish.
    editor->setMaximumWidth(std::max(0, right - left));
}

}  // namespace

// --- vector -------------------------------------------------------------------------------

namespace {

General::AttributeInstance<General::Vector> *VectorOf(General::Attribute *attribute)
{
    return static_cast<General::AttributeInstance<General::Vector> *>(attribute);
}

// The typed component, or the current one when the text is not a number.
float ComponentFrom(const QLineEdit &box, float current)
{
    // The whole text must parse in the C locale, so both an empty box and "1,5" keep the current
    // component.
    bool ok = false;
    const float value = box.text().toFloat(&ok);
    return ok ? value : current;
}

}  // namespace

AttributeVectorbox::AttributeVectorbox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeWidget(parent, width, attribute),
      m_cXBox(new QLineEdit(this)),
      m_cYBox(new QLineEdit(this)),
      m_cZBox(new QLineEdit(this))
{
    Refresh();
    // No updating flag is needed here: editingFinished comes from the user's editing, not from the
    // setText calls in Refresh.
    for (QLineEdit *box : {m_cXBox, m_cYBox, m_cZBox})
        TV_CHECK(connect(box, &QLineEdit::editingFinished, this, &AttributeVectorbox::OnChange));
}

QLineEdit *AttributeVectorbox::GetBox(int axis) const { return axis == 0 ? m_cXBox : axis == 1 ? m_cYBox : m_cZBox; }

void AttributeVectorbox::Refresh()
{
    if (!IsNodeAlive())
        return;
    const General::Vector &value = VectorOf(m_pAttribute)->GetValue();
    m_cXBox->setText(General::FieldText(value.x, 3));
    m_cYBox->setText(General::FieldText(value.y, 3));
    m_cZBox->setText(General::FieldText(value.z, 3));
}

void AttributeVectorbox::SetEditorGeometry(int left, int right)
{
    // Division cuts the remainder: a room of 100 gives three boxes of 33 and leaves one pixel free
    // at the right.
    const int w = std::max(0, (right - left) / 3);
    for (int axis = 0; axis < 3; ++axis) {
        GetBox(axis)->move(left + axis * w, 0);
        GetBox(axis)->setFixedWidth(w);
    }
}

void AttributeVectorbox::OnChange()
{
    if (!IsNodeAlive())
        return;
    General::AttributeInstance<General::Vector> *vector = VectorOf(m_pAttribute);
    // The copy supplies the fallback for each box. With (1, 2, 3) stored and the boxes reading 4,
    // x and 3, the attribute becomes (4, 2, 3).
    const General::Vector current = vector->GetValue();
    const General::Vector typed(ComponentFrom(*m_cXBox, current.x), ComponentFrom(*m_cYBox, current.y),
                                ComponentFrom(*m_cZBox, current.z));
    vector->SetValue(typed);
    // A refused text shows the kept value again.
    Refresh();
}

// --- bool ---------------------------------------------------------------------------------

AttributeCheckbox::AttributeCheckbox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeWidget(parent, width, attribute), m_cCheckbox(new QCheckBox(this))
{
    Refresh();
    TV_CHECK(connect(m_cCheckbox, &QCheckBox::stateChanged, this, &AttributeCheckbox::OnChange));
}

void AttributeCheckbox::Refresh()
{
    if (!IsNodeAlive())
        return;
    m_bUpdating = true;
    m_cCheckbox->setCheckState(static_cast<General::AttributeInstance<bool> *>(m_pAttribute)->GetValue()
                                   ? Qt::Checked
                                   : Qt::Unchecked);
    m_bUpdating = false;
}

void AttributeCheckbox::SetEditorGeometry(int left, int right) { PlaceAt(m_cCheckbox, left, right); }

void AttributeCheckbox::OnChange(int state)
{
    if (m_bUpdating || !IsNodeAlive())
        return;
    static_cast<General::AttributeInstance<bool> *>(m_pAttribute)->SetValue(state == Qt::Checked);
}

// --- int ----------------------------------------------------------------------------------

AttributeSpinbox::SpinBox::SpinBox(int digits, QWidget *parent) : QSpinBox(parent), m_iDigits(digits) {}

QString AttributeSpinbox::SpinBox::textFromValue(int value) const
{
    // With three digits 7 reads 007, while 1234 is already longer and stays as it is.
    QString text = QString::number(value);
    while (text.size() < m_iDigits)
        text.prepend(QLatin1Char('0'));
    return text;
}

AttributeSpinbox::AttributeSpinbox(QWidget *parent, int width, General::Attribute *attribute, int spinWidth,
                                   int digits)
    : AttributeWidget(parent, width, attribute), m_cSpin(new SpinBox(digits, this))
{
    // A new spin box spans 0 to 99 and would clamp the first value, so the range is widened before
    // Refresh.
    m_cSpin->setRange(-99999999, 99999999);
    m_cSpin->setFixedWidth(std::max(0, spinWidth));
    Refresh();
    TV_CHECK(connect(m_cSpin, &QSpinBox::valueChanged, this, &AttributeSpinbox::OnChange));
}

void AttributeSpinbox::Refresh()
{
    if (!IsNodeAlive())
        return;
    // A value beyond the spin box's range is shown clamped; the flag keeps that clamped number
    // from being written to the attribute.
    m_bUpdating = true;
    m_cSpin->setValue(static_cast<General::AttributeInstance<int> *>(m_pAttribute)->GetValue());
    m_bUpdating = false;
}

void AttributeSpinbox::SetEditorGeometry(int left, int right)
{
    m_cSpin->move(left, 0);
    // The fixed width set at construction is also a minimum, so lowering the maximum alone would
    // not collapse the box.
    if (right == left)
        m_cSpin->setFixedWidth(0);
    m_cSpin->setMaximumWidth(std::max(0, right - left));
}

void AttributeSpinbox::OnChange(int value)
{
    if (m_bUpdating || !IsNodeAlive())
        return;
    static_cast<General::AttributeInstance<int> *>(m_pAttribute)->SetValue(value);
}

// --- enumeration --------------------------------------------------------------------------

AttributeCombobox::AttributeCombobox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeWidget(parent, width, attribute), m_cCombo(new QComboBox(this))
{
    m_cCombo->setFixedHeight(18);
    Refresh();
    TV_CHECK(connect(m_cCombo, &QComboBox::currentIndexChanged, this, &AttributeCombobox::OnChange));
}

void AttributeCombobox::Refresh()
{
    if (!IsNodeAlive())
        return;
    auto *enumeration = static_cast<General::AttributeEnumeration *>(m_pAttribute);
    // The flag must cover the whole rebuild. Clearing the list and adding the first item both move
    // the current index, and without the flag OnChange would store -1 or 0 before the real value
    // is read below.
    m_bUpdating = true;
    m_cCombo->clear();
    for (unsigned i = 0; i < enumeration->m_aValues.GetItemCount(); ++i)
        m_cCombo->addItem(QString::fromUtf8(enumeration->m_aValues[i]));
    // The attribute's value is the position in the list: 2 selects the third item, and a value
    // with no item leaves nothing selected.
    m_cCombo->setCurrentIndex(enumeration->GetValue());
    m_bUpdating = false;
}

void AttributeCombobox::SetEditorGeometry(int left, int right) { PlaceAt(m_cCombo, left, right); }

void AttributeCombobox::OnChange(int index)
{
    if (m_bUpdating || !IsNodeAlive())
        return;
    static_cast<General::AttributeEnumeration *>(m_pAttribute)->SetValue(index);
}

}  // namespace GUI
