#include "gui/editors/TextSlider.h"

#include "foundation/ShellServices.h"
#include "foundation/attributes/FieldText.h"
#include "gui/editors/FloatSlider.h"

#include <QDoubleValidator>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace GUI {

TextSlider::TextSlider(int decimals, QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setMaximumWidth(45);
    m_pEdit->setValidator(new QDoubleValidator(m_pEdit));
    m_pSlider = new FloatSlider(decimals, this, "");
    m_pSlider->setMaximumWidth(100);
    layout->addWidget(m_pEdit);
    layout->addWidget(m_pSlider);

    connect(m_pSlider, &QSlider::sliderPressed, this, &TextSlider::sliderPressed);
    connect(m_pSlider, &QSlider::sliderReleased, this, &TextSlider::sliderReleased);
    connect(m_pEdit, &QLineEdit::editingFinished, this, &TextSlider::textChanged);
    connect(m_pSlider, &FloatSlider::valueChanged, this, &TextSlider::OnSliderValue);
    connect(m_pSlider, &FloatSlider::doubleClicked, this, &TextSlider::doubleClicked);
    // However the range is set (a double-click narrows it in the slider alone), the field fits it.
    connect(m_pSlider, &FloatSlider::rangeSet, this, [this] { FitField(GetValue()); });
    m_pEdit->installEventFilter(this);
    m_pSlider->installEventFilter(this);
}

bool TextSlider::eventFilter(QObject *watched, QEvent *event)
{
    // Text the field cannot take (letters, an empty field) finishes no edit: the field shows
    // the value in effect again, rather than stay empty.
    const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    const bool ends = event->type() == QEvent::FocusOut ||
                      (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
    if (watched == m_pEdit && ends && !m_pEdit->hasAcceptableInput())
        m_pEdit->setText(Format(GetValue()));
    if (watched == m_pSlider && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        emit placeChanged();
    return QWidget::eventFilter(watched, event);
}

void TextSlider::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit placeChanged();
}

// The field loses its focus as its window goes, after this slider's own part is gone: the
// editing it then reports finished must not reach the slider.
TextSlider::~TextSlider() { m_pEdit->disconnect(this); }

void TextSlider::SetRange(float minimum, float maximum)
{
    m_fRangeLow = minimum;
    m_fRangeHigh = maximum;
    m_pSlider->SetRange(minimum, maximum);
    // The field fits the new range at once: a range set while the value is being set (an
    // owner answering the change) gets no other chance.
    FitField(GetValue());
}

void TextSlider::SetLimits(float lowest, float highest)
{
    m_fLowest = lowest;
    m_fHighest = highest;
}

void TextSlider::SetRangeFollowsValue(bool follows)
{
    m_bRangeFollowsValue = follows;
    m_fRangeLow = m_pSlider->GetMinimum();
    m_fRangeHigh = m_pSlider->GetMaximum();
}

float TextSlider::Held(float value) const
{
    float lowest = m_fLowest, highest = m_fHighest;
    if (!m_bRangeFollowsValue) {
        lowest = std::max(lowest, m_fRangeLow);
        highest = std::min(highest, m_fRangeHigh);
    }
    if (value < lowest)
        return lowest;
    return value > highest ? highest : value;
}

void TextSlider::OnSliderValue(float value)
{
    // The field follows a drag before the owner hears of it. A position outside the
    // quantity's bounds is held: the slider then reports the held value, from within.
    if (!m_bUpdating) {
        setValue(value);
        if (!(GetValue() == value))
            return;
    }
    emit valueChanged(value);
}

float TextSlider::GetValue() const { return m_pSlider->GetValue(); }

QString TextSlider::Format(float value) const
{
    // A quantity held above zero (a camera's plane) is never the zero a tiny value would read as.
    return General::FieldText(value, m_pSlider->GetDecimals(), m_fLowest > 0.0f);
}

void TextSlider::setValue(float value)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    // The quantity's bounds hold the value; the slider only shows it. A double-click may have
    // narrowed the slider below the value: the slider widens to it again rather than hold it.
    const float asked = value;
    const QString typed = m_pEdit->text().trimmed();
    value = Held(value);
    if (value < m_pSlider->GetMinimum())
        m_pSlider->SetRange(value, m_pSlider->GetMaximum());
    if (value > m_pSlider->GetMaximum())
        m_pSlider->SetRange(m_pSlider->GetMinimum(), value);
    m_pEdit->setText(Format(value));
    FitField(value);
    m_pSlider->setValue(value);
    m_bUpdating = false;
    if (value != asked && std::isfinite(asked)) {
        // Before the owner's words: a page that knows better why says so after these.
        if (m_bTyped)
            SayTypedHeld(typed, value);
        emit valueHeld(asked);
    } else if (m_bTyped) {
        TakeBackHeldWords();
    }
}

void TextSlider::TakeBackHeldWords()
{
    // A value typed within the bounds after one that was held: the words of the held one no
    // longer tell what the field holds. Words another command put there since stay.
    int state = 0;
    if (!m_sHeldWords.isEmpty() && General::Shell().GetStatusMessage(state) == m_sHeldWords)
        General::Shell().SetStatusMessage(QString(), 0);
    m_sHeldWords.clear();
}

void TextSlider::SayTypedHeld(const QString &typed, float held)
{
    // The row's caption names the field as the person reads it.
    QString name = objectName();
    if (const QWidget *row = parentWidget())
        if (const auto *label = row->findChild<QLabel *>(name + QStringLiteral("_label"), Qt::FindDirectChildrenOnly))
            name = label->text().remove(QLatin1Char('&')).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    const QString shown = Format(held);
    const QString text = held > typed.toFloat() ? tr("%1 %2 is below the least, %3; set to %3.").arg(name, typed, shown)
                                                : tr("%1 %2 is above the most, %3; set to %3.").arg(name, typed, shown);
    General::Shell().SetStatusMessage(text, 1);
    m_sHeldWords = text;
}

void TextSlider::FitField(float value)
{
    // The width follows the range, not the value's digits: the field fits every number the
    // slider can show (its ends, a value near them with all its digits, 8.8209e+07, and the
    // longest in each decade from its finest step up), so the slider beside it holds its place
    // while a drag or a typed value changes the digits. The value itself counts too: one the
    // range does not foresee is never cut.
    const float low = m_pSlider->GetMinimum(), high = m_pSlider->GetMaximum();
    QStringList texts{Format(value), Format(low), Format(high), Format(low * 0.987654f), Format(high * 0.987654f)};
    const double widest = std::max(std::abs(double(low)), std::abs(double(high)));
    const double step = 1.0 / m_pSlider->GetPositionsPerUnit();
    if (std::isfinite(widest) && widest > 0.0 && std::isfinite(step) && step > 0.0) {
        const int top = int(std::floor(std::log10(widest)));
        for (int decade = int(std::floor(std::log10(step))); decade <= top; ++decade) {
            const double most = 9.87654 * std::pow(10.0, decade);
            for (double each : {most, -most})
                if (each >= double(low) && each <= double(high))
                    texts << Format(float(each));
        }
    }
    const QFontMetrics metrics = m_pEdit->fontMetrics();
    int text = 0;
    for (const QString &each : texts)
        text = std::max(text, metrics.horizontalAdvance(each));
    const int frame = m_pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pEdit);
    const int needed = text + 2 * frame + 6;
    m_pEdit->setMinimumWidth(needed);
    m_pEdit->setMaximumWidth(std::max(45, needed));
}

void TextSlider::textChanged()
{
    if (m_bUpdating)
        return;
    // The field showing the value in effect (as after letters it could not take) changes it
    // not: read back at the field's decimals it would be rounded.
    if (m_pEdit->text() == Format(GetValue()))
        return;
    bool ok = false;
    const float value = m_pEdit->text().toFloat(&ok);
    if (ok && std::isfinite(value)) {
        m_bTyped = true;
        setValue(value);
        m_bTyped = false;
        return;
    }
    // No number (or none a slider can hold): the field shows the value still in effect.
    m_pEdit->setText(Format(GetValue()));
}

QString TextSlider::TestDescription(const QString &name) const
{
    if (!m_pSlider->isVisible())
        return {};
    const QPoint at = m_pSlider->mapToGlobal(QPoint(0, 0));
    return QStringLiteral(" %1 %2 of %3 at %4 %5 %6 %7 handle %8;")
        .arg(name)
        .arg(double(m_pSlider->GetValue()), 0, 'g', 7)
        .arg(double(m_pSlider->GetMaximum()), 0, 'g', 7)
        .arg(at.x())
        .arg(at.y())
        .arg(m_pSlider->width())
        .arg(m_pSlider->height())
        .arg(m_pSlider->HandleRect().center().x());
}

}  // namespace GUI
