/*
 * Connects the text, colour, slider and file editors to their attributes. A user's edit arrives
 * through a Qt signal in a slot, which checks that the node is alive and then sets the attribute.
 * A change of value comes back as an event to AttributeChanged, which calls Refresh. The colour,
 * slider and file rows inherit the line edit with its OnChange slot and place one more control
 * beside it.
 */
#include "gui/attributes/AttributeTextRows.h"

#include "foundation/Diagnostics.h"
#include "foundation/attributes/AttributeFilename.h"
#include "foundation/attributes/AttributeFloatRange.h"
#include "foundation/math/Color.h"
#include "gui/attributes/HeldRanges.h"
#include "gui/common/ModalDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// The cast is unchecked: callers must know the attribute is a float range, from the row's kind or
// from a non-null HeldRangeOf.
General::AttributeFloatRange *RangeOf(General::Attribute *attribute)
{
    return static_cast<General::AttributeFloatRange *>(attribute);
}

// A float whose node leaves its range to the pages takes what the range holds, and the
// bounds its slider spans come back within it too.
void HoldWithinRange(General::Attribute *attribute)
{
    const HeldRange *held = HeldRangeOf(*attribute);
    if (!held)
        return;
    General::AttributeFloatRange *range = RangeOf(attribute);
    range->SetValue(held->Hold(range->GetValue()), true);
    range->SetBounds(held->Hold(range->GetLower()), held->Hold(range->GetUpper()));
}

}  // namespace

// --- text ---------------------------------------------------------------------------------

AttributeEditbox::AttributeEditbox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeWidget(parent, width, attribute), m_cEditbox(new QLineEdit(this))
{
    m_cEditbox->setFixedWidth(std::max(0, width));
    ShowText();
    TV_CHECK(connect(m_cEditbox, &QLineEdit::editingFinished, this, &AttributeEditbox::OnChange));
}

void AttributeEditbox::ShowText()
{
    if (!IsNodeAlive())
        return;
    if (m_pAttribute->GetType() == General::Attribute::kTypeBase) {
        m_cEditbox->hide();
        return;
    }
    // A value outside the range its node holds (a scene file may carry one) shows as it
    // takes effect, as every other page of the attribute shows it.
    if (const HeldRange *held = HeldRangeOf(*m_pAttribute)) {
        const General::AttributeFloatRange *range = RangeOf(m_pAttribute);
        // The field shows the held value times its scale, so 0.5 with scale 100 reads 50.00; the
        // stored value is not touched.
        m_cEditbox->setText(QString::asprintf("%.02f", double(held->Hold(range->GetValue()) * range->GetScale())));
        return;
    }
    m_cEditbox->setText(m_pAttribute->AsString());
}

void AttributeEditbox::Refresh() { ShowText(); }

void AttributeEditbox::SetEditorGeometry(int left, int right)
{
    m_cEditbox->move(left, 0);
    m_cEditbox->setFixedWidth(std::max(0, right - left));
}

// With left 80 and right 200 the edit runs from 80 to 170 and the button takes the last 30. An
// unlabelled row passes equal ends, and both shrink to nothing.
void AttributeEditbox::PlaceWithButton(QPushButton *button, int left, int right)
{
    const int width = std::min(right - left, 30);
    // The call is qualified because a virtual one would reach the colour or file row's override,
    // which calls this method again without end.
    AttributeEditbox::SetEditorGeometry(left, right - width);
    button->move(right - width, 0);
    button->setFixedSize(std::max(0, width), 20);
}

void AttributeEditbox::OnChange()
{
    if (!IsNodeAlive())
        return;
    // Text that is no number changes no number: the field shows the value kept.
    if (dynamic_cast<General::AttributeFloatRange *>(m_pAttribute)) {
        bool number = false;
        const float typed = m_cEditbox->text().toFloat(&number);
        // toFloat also accepts inf and nan, so a successful parse alone does not make the value
        // fit for a range.
        if (!number || !std::isfinite(typed)) {
            ShowText();
            return;
        }
    }
    // The value is brought within its held range before the event goes out and the targets update,
    // so both work from the held value.
    m_pAttribute->SetFromString(m_cEditbox->text());
    HoldWithinRange(m_pAttribute);
    m_pAttribute->Notify(General::Attribute::kValueChanged);
    m_pAttribute->UpdateTargets();
}

// --- colour -------------------------------------------------------------------------------

namespace {

General::AttributeInstance<General::Color> *ColorOf(General::Attribute *attribute)
{
    return static_cast<General::AttributeInstance<General::Color> *>(attribute);
}

// Channels are expected in 0..1 and are cut, not rounded: 0.5 becomes 127. The result is opaque
// whatever the attribute's alpha.
QColor ShownColor(const General::Color &color)
{
    return QColor(int(color.r * 255.0f), int(color.g * 255.0f), int(color.b * 255.0f), 255);
}

}  // namespace

AttributeColorbox::AttributeColorbox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeEditbox(parent, width - 15, attribute), m_cChangeButton(new QPushButton(this))
{
    // In a dialog an auto-default button is pressed by Enter, the key that also finishes an edit
    // in the text field.
    m_cChangeButton->setAutoDefault(false);
    m_cChangeButton->setDefault(false);
    Refresh();
    TV_CHECK(connect(m_cChangeButton, &QPushButton::released, this, &AttributeColorbox::OnButtonPushed));
}

void AttributeColorbox::Refresh()
{
    if (!IsNodeAlive())
        return;
    QPalette palette = m_cChangeButton->palette();
    palette.setColor(QPalette::Button, ShownColor(ColorOf(m_pAttribute)->GetValue()));
    m_cChangeButton->setPalette(palette);
    ShowText();
}

void AttributeColorbox::SetEditorGeometry(int left, int right) { PlaceWithButton(m_cChangeButton, left, right); }

void AttributeColorbox::OnButtonPushed()
{
    if (!IsNodeAlive())
        return;
    const QColor picked = Modals().GetColor(ShownColor(ColorOf(m_pAttribute)->GetValue()), this);
    // The dialog may have outlived the node.
    if (!picked.isValid() || !IsNodeAlive())
        return;
    ColorOf(m_pAttribute)
        ->SetValue(General::Color(float(picked.red()) / 255.0f, float(picked.green()) / 255.0f,
                                  float(picked.blue()) / 255.0f, 1.0f));
}

// --- float range --------------------------------------------------------------------------

AttributeSliderbox::Slider::Slider(AttributeSliderbox *row, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_pRow(row)
{
}

// With bounds 0 to 10 and value 4, a left double-click makes the bounds 0 to 4 and a right one 4
// to 10, so the thumb jumps to that end.
void AttributeSliderbox::Slider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_pRow)
        return;
    if (event->button() == Qt::LeftButton)
        m_pRow->MoveRangeToValue(true);
    else if (event->button() == Qt::RightButton)
        m_pRow->MoveRangeToValue(false);
}

AttributeSliderbox::AttributeSliderbox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeEditbox(parent, width, attribute), m_cSlider(new Slider(this, this))
{
    // The span comes before the first fill, since a new slider ends at 99 and would clamp the
    // position. Connecting last keeps that fill away from OnMove.
    m_cSlider->setRange(0, 1000);
    Refresh();
    TV_CHECK(connect(m_cSlider, &QSlider::valueChanged, this, &AttributeSliderbox::OnMove));
}

// A value of 2.5 in 0 to 10 gives 250, with fractions cut. A value outside the bounds gives a
// position outside 0..1000, which the slider clamps.
int AttributeSliderbox::SliderPosition(float value, float lower, float upper)
{
    // An empty range has no position to divide out.
    if (!(upper > lower))
        return 0;
    return int((value - lower) * 1000.0f / (upper - lower));
}

void AttributeSliderbox::SetSliderFromValue()
{
    const General::AttributeFloatRange *range = RangeOf(m_pAttribute);
    // setValue emits valueChanged at once, and the flag makes OnMove ignore it. Otherwise the
    // coarse position would overwrite the value: 3.14159 in 0 to 10 sits at 314 and would come
    // back as 3.14.
    m_bSetting = true;
    m_cSlider->setValue(SliderPosition(range->GetValue(), range->GetLower(), range->GetUpper()));
    m_bSetting = false;
}

void AttributeSliderbox::Refresh()
{
    if (!IsNodeAlive())
        return;
    // While OnMove is setting the value, the thumb stays where the user put it and the text alone
    // follows, even if the held range changed the value.
    if (!m_bMoving)
        SetSliderFromValue();
    ShowText();
}

void AttributeSliderbox::SetEditorGeometry(int left, int right)
{
    const int span = right - left;
    // The text takes 35% of the room, at least 40 but no more than there is: 210 splits into 73
    // and 137, 100 into 40 and 60.
    const int edit = std::min(span, std::max(40, int(0.35f * float(span))));
    AttributeEditbox::SetEditorGeometry(left, left + edit);
    m_cSlider->move(left + edit, 0);
    m_cSlider->setFixedWidth(std::max(0, span - edit));
}

void AttributeSliderbox::MoveRangeToValue(bool upper)
{
    if (!IsNodeAlive())
        return;
    General::AttributeFloatRange *range = RangeOf(m_pAttribute);
    if (upper)
        range->SetBounds(range->GetLower(), range->GetValue());
    else
        range->SetBounds(range->GetValue(), range->GetUpper());
    SetSliderFromValue();
}

void AttributeSliderbox::OnMove(int position)
{
    if (m_bSetting || !IsNodeAlive())
        return;
    General::AttributeFloatRange *range = RangeOf(m_pAttribute);
    m_bMoving = true;
    // The inverse of SliderPosition: position 250 with bounds 2 to 10 gives 8 * 0.25 + 2 = 4. The
    // bounds may reach past the held range, so the result is held afterwards.
    float value = (range->GetUpper() - range->GetLower()) * (float(position) / 1000.0f) + range->GetLower();
    if (const HeldRange *held = HeldRangeOf(*m_pAttribute))
        value = held->Hold(value);
    range->SetValue(value);
    m_bMoving = false;
}

// --- file name ----------------------------------------------------------------------------

AttributeFilenamebox::AttributeFilenamebox(QWidget *parent, int width, General::Attribute *attribute)
    : AttributeEditbox(parent, width - 30, attribute), m_cBrowseButton(new QPushButton(QStringLiteral("..."), this))
{
    m_cBrowseButton->setAutoDefault(false);
    m_cBrowseButton->setDefault(false);
    TV_CHECK(connect(m_cBrowseButton, &QPushButton::released, this, &AttributeFilenamebox::OnBrowse));
}

void AttributeFilenamebox::SetEditorGeometry(int left, int right) { PlaceWithButton(m_cBrowseButton, left, right); }

void AttributeFilenamebox::OnBrowse()
{
    if (!IsNodeAlive())
        return;
    auto *file = static_cast<General::AttributeFilename *>(m_pAttribute);
    // The folder pointer may be null: browsing then starts in the current directory and no folder
    // is kept. Otherwise the chosen file's folder is stored for the next browse.
    const QString start = file->GetFolder() ? *file->GetFolder() : QStringLiteral(".");
    const QString chosen =
        Modals().GetFileName(QApplication::activeWindow(), QString(), start, file->GetFilter(), file->IsOpen());
    if (chosen.isEmpty() || !IsNodeAlive())
        return;
    if (file->GetFolder())
        *file->GetFolder() = QFileInfo(chosen).absolutePath();
    file->SetValue(chosen);
}

}  // namespace GUI
