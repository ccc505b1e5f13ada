#include "gui/editors/FloatSlider.h"

#include "foundation/math/MathFunctions.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>
#include <limits>

namespace GUI {

namespace {

// Truncates toward zero; values past what an int holds (and not-a-number) are held at
// the ends rather than converted with undefined results.
int ClampToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(x));
}

// The largest position a range end may take: well inside an int, so that a page step
// beyond an end still counts.
constexpr double kLargestPosition = 1e9;
// The fewest positions a range spanning decades takes: finer than the pixels of any slider.
constexpr double kFewestPositions = 1e3;
// A click on the groove moves the value by this share of the range, unless the owner steps
// it otherwise.
constexpr double kPageShare = 0.1;
// How far right of its press a handle at a narrowed end must be let go to widen the range: a
// push, not a click that wobbled.
constexpr double kPushPixels = 3.0;

}  // namespace

FloatSlider::FloatSlider(int decimals, QWidget *parent, const char *name)
    : QSlider(Qt::Horizontal, parent), m_iDecimals(decimals)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setFocusPolicy(Qt::NoFocus);
    SetRange(0.0f, 1.0f);
    connect(this, &QAbstractSlider::actionTriggered, this, &FloatSlider::OnAction);
}

void FloatSlider::SetSpansDecades(PageStep step)
{
    m_pageStep = std::move(step);
    SetRange(m_fMinimum, m_fMaximum);
}

void FloatSlider::OnAction(int action)
{
    if (!m_pageStep || (action != SliderPageStepAdd && action != SliderPageStepSub))
        return;
    // Qt has moved the position by its page already, before the value follows: back to where
    // it was, and the owner's step instead.
    setSliderPosition(QSlider::value());
    setValue(m_pageStep(m_fValue, action == SliderPageStepAdd));
}

int FloatSlider::ToPosition(float value) const { return ClampToInt(m_dPositionsPerUnit * double(value)); }

void FloatSlider::SetRange(float minimum, float maximum)
{
    // An owner that sets the range again after a double-click (the brush page on each
    // refresh) keeps its end: the narrowing stands. Any other end is a range of its own.
    if (!(std::abs(double(maximum) - double(m_fMaximum)) <= 1e-5 * std::abs(double(m_fMaximum))))
        m_fEndBeforeNarrowing = 0.0f;
    m_fMinimum = minimum;
    m_fMaximum = maximum;
    // A brush fitted to a mesh of 200,000 units ends at 10,000,000: with three decimals its
    // positions would pass what an int counts and the end would be cut short. Such a range
    // takes coarser positions instead, a power of ten at a time.
    double perUnit = double(General::PowInt(10.0f, m_iDecimals));
    const double widest = std::max(std::abs(double(minimum)), std::abs(double(maximum)));
    while (std::isfinite(widest) && widest * perUnit > kLargestPosition && perUnit > 1e-30)
        perUnit /= 10.0;
    while (m_pageStep && std::isfinite(widest) && widest > 0.0 && widest * perUnit < kFewestPositions)
        perUnit *= 10.0;

    const double positions = (double(maximum) - double(minimum)) * perUnit;
    setPageStep(std::max(1, ClampToInt(positions * kPageShare)));
    if (perUnit == m_dPositionsPerUnit) {
        setRange(ToPosition(minimum), ToPosition(maximum));
    } else {
        // Other positions mean the same value elsewhere: the value stays and its position follows.
        m_dPositionsPerUnit = perUnit;
        const float value = m_fValue;
        const bool blocked = blockSignals(true);
        setRange(ToPosition(minimum), ToPosition(maximum));
        QSlider::setValue(ToPosition(value));
        m_fValue = value;
        blockSignals(blocked);
    }
    emit rangeSet();
}

QRect FloatSlider::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void FloatSlider::setValue(float value)
{
    if (value == m_fValue)
        return;
    m_fValue = value;
    const int before = QSlider::value();
    QSlider::setValue(ToPosition(value));
    // A value that lands on the same position moves nothing, so sliderChange stays silent:
    // report it here, or a typed value between two positions would never reach the owner.
    if (QSlider::value() == before)
        emit valueChanged(m_fValue);
}

void FloatSlider::mouseDoubleClickEvent(QMouseEvent *)
{
    const float before = m_fMaximum;
    SetRange(m_fMinimum, m_fValue);
    emit doubleClicked();
    // The owner's answer may have set a range of its own: only one that still ends below the
    // end from before is narrowed.
    m_fEndBeforeNarrowing = m_fMaximum < before ? before : 0.0f;
}

void FloatSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    const bool atNarrowedEnd = m_fEndBeforeNarrowing > m_fMaximum && QSlider::value() == maximum();
    m_dPushFrom = atNarrowedEnd && isSliderDown() ? event->position().x() : -1.0;
}

void FloatSlider::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pushed = m_dPushFrom >= 0.0 && event->position().x() >= m_dPushFrom + kPushPixels &&
                        QSlider::value() == maximum() && m_fEndBeforeNarrowing > m_fMaximum;
    m_dPushFrom = -1.0;
    QSlider::mouseReleaseEvent(event);
    if (!pushed)
        return;
    const float end = m_fEndBeforeNarrowing;
    SetRange(m_fMinimum, end);
    emit widened(end);
}

void FloatSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change != SliderValueChange)
        return;
    // The stored value stays only while it still maps to the new position, so a value set in
    // code keeps its precision and every position dragged to is reported as itself.
    const int position = QSlider::value();
    if (ToPosition(m_fValue) != position)
        m_fValue = float(double(position) / m_dPositionsPerUnit);
    emit valueChanged(m_fValue);
}

}  // namespace GUI
