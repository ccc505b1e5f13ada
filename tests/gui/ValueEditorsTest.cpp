#include "GuiApplication.h"
#include "gui/common/ModalDialogs.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/PathSelector.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <climits>

namespace {

float Reported(const QSignalSpy &spy, int index = -1)
{
    return spy.at(index < 0 ? int(spy.size()) - 1 : index).at(0).toFloat();
}

TEST(FloatSlider, AValueSetInCodeKeepsItsPrecisionAndTheSameValueEmitsNothing)
{
    GUI::FloatSlider slider(2, nullptr, "strength");
    QSignalSpy spy(&slider, qOverload<float>(&GUI::FloatSlider::valueChanged));
    slider.setValue(0.456f);
    EXPECT_EQ(slider.value(), 45);
    EXPECT_EQ(slider.GetValue(), 0.456f);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(Reported(spy), 0.456f);

    slider.setValue(0.456f);
    EXPECT_EQ(spy.size(), 1);
    // A value on the same position still reaches the owner.
    slider.setValue(0.4571f);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(Reported(spy), 0.4571f);
}

TEST(FloatSlider, EveryPositionDraggedToIsReportedAsItself)
{
    // A drag within the same whole number still moves the value, whatever the decimals.
    for (int decimals = 0; decimals <= 4; ++decimals) {
        GUI::FloatSlider slider(decimals, nullptr, "size");
        const int scale = int(std::pow(10, decimals));
        slider.SetRange(0.0f, 10.0f);
        slider.setValue(3.0f);
        QSignalSpy spy(&slider, qOverload<float>(&GUI::FloatSlider::valueChanged));
        for (int position : {3 * scale + 1, 3 * scale + scale / 2, 4 * scale, 0}) {
            slider.setSliderPosition(position);
            EXPECT_FLOAT_EQ(slider.GetValue(), float(position) / float(scale)) << decimals << " " << position;
            EXPECT_FLOAT_EQ(Reported(spy), slider.GetValue());
        }
    }
}

TEST(FloatSlider, ADoubleClickMakesTheValueTheTopOfTheRange)
{
    GUI::FloatSlider slider(1, nullptr, "opacity");
    slider.setValue(0.3f);
    QSignalSpy clicks(&slider, &GUI::FloatSlider::doubleClicked);
    QTest::mouseDClick(&slider, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(slider.GetMinimum(), 0.0f);
    EXPECT_EQ(slider.GetMaximum(), 0.3f);
    EXPECT_EQ(slider.maximum(), 3);
}

// After a double-click has made the value the slider's end, the handle dragged right past that
// end and let go there gives the slider its end from before, keeping the value, once; a click
// on the handle that pushes nothing, a slider never narrowed and one whose owner set a range
// of its own since keep their ends.
TEST(FloatSlider, AHandlePushedPastTheEndADoubleClickGaveTakesBackTheEndBefore)
{
    guitest::Application();
    // A button held from an earlier test would ride on every event below, and the slider
    // takes no release while a button is still down.
    ASSERT_EQ(QApplication::mouseButtons(), Qt::NoButton);
    ASSERT_EQ(QTestPrivate::qtestMouseButtons, Qt::NoButton);
    enum Touch { kPush, kClick, kNeverNarrowed, kOwnersRange };
    const struct {
        Touch touch;
        float endAfter;
    } cases[] = {{kPush, 100.0f}, {kClick, 30.0f}, {kNeverNarrowed, 30.0f}, {kOwnersRange, 30.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.touch));
        GUI::FloatSlider slider(3, nullptr, "size");
        slider.resize(120, 24);
        slider.show();
        slider.SetRange(0.0f, c.touch == kNeverNarrowed ? 30.0f : 100.0f);
        slider.setValue(30.0f);
        QSignalSpy widened(&slider, &GUI::FloatSlider::widened);
        const int y = slider.height() / 2;
        if (c.touch != kNeverNarrowed) {
            const QPoint at = slider.HandleRect().center();
            QTest::mouseClick(&slider, Qt::LeftButton, {}, at);
            QTest::mouseDClick(&slider, Qt::LeftButton, {}, at);
            QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
            ASSERT_EQ(slider.GetMaximum(), 30.0f);
        }
        if (c.touch == kOwnersRange) {
            // A range of the owner's, then one ending at the value again.
            slider.SetRange(0.0f, 45.0f);
            slider.SetRange(0.0f, 30.0f);
        }
        const QPoint handle = slider.HandleRect().center();
        const QPoint past = c.touch == kClick ? handle : QPoint(slider.width() + 20, y);
        QTest::mousePress(&slider, Qt::LeftButton, {}, handle);
        QTest::mouseMove(&slider, past);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, past);
        EXPECT_EQ(slider.GetMaximum(), c.endAfter);
        EXPECT_EQ(slider.GetValue(), 30.0f);
        EXPECT_EQ(widened.size(), c.endAfter > 30.0f ? 1 : 0);
        // Once: the end from before is the slider's own again, and pushing on widens no more.
        if (c.touch == kPush) {
            slider.setValue(100.0f);
            QTest::mousePress(&slider, Qt::LeftButton, {}, slider.HandleRect().center());
            QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() + 20, y));
            EXPECT_EQ(slider.GetMaximum(), 100.0f);
            EXPECT_EQ(widened.size(), 1);
        }
    }
}

// A page (a click on the groove) of a quantity that spans decades takes the owner's step, to
// the value's full precision, and its narrow range shows that value's place finely.
TEST(FloatSlider, APageOfAQuantitySpanningDecadesTakesTheOwnersStep)
{
    const struct {
        float high, from;
        bool up;
        float expected;
    } cases[] = {{100.0f, 50.0f, true, 55.0f}, {100.0f, 50.0f, false, 45.0f}, {0.002f, 4e-4f, true, 4.4e-4f},
                 {0.002f, 4e-4f, false, 3.6e-4f}, {1e7f, 2e5f, true, 2.2e5f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.high << " " << c.from << " " << c.up);
        GUI::FloatSlider slider(3, nullptr, "size");
        slider.SetSpansDecades([](float value, bool up) { return value * (up ? 1.1f : 0.9f); });
        slider.SetRange(0.0f, c.high);
        slider.setValue(c.from);
        EXPECT_NEAR(double(slider.sliderPosition()) / slider.maximum(), c.from / c.high, 1e-3);
        QSignalSpy spy(&slider, qOverload<float>(&GUI::FloatSlider::valueChanged));
        slider.triggerAction(c.up ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        EXPECT_FLOAT_EQ(slider.GetValue(), c.expected);
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_FLOAT_EQ(Reported(spy), c.expected);
    }
}

class TypedValue : public testing::Test {
protected:
    void Type(const QString &text)
    {
        m_slider.GetEdit()->clear();
        QTest::keyClicks(m_slider.GetEdit(), text);
        QTest::keyClick(m_slider.GetEdit(), Qt::Key_Return);
    }

    GUI::TextSlider m_slider{0, nullptr, "size"};
    QSignalSpy m_spy{&m_slider, &GUI::TextSlider::valueChanged};

    void SetUp() override
    {
        m_slider.SetRange(0.0f, 100.0f);
        m_slider.setValue(20.0f);
        m_spy.clear();
    }
};

TEST_F(TypedValue, AValueAboveTheRangeWidensIt)
{
    Type("150");
    EXPECT_EQ(m_slider.GetSlider()->GetMaximum(), 150.0f);
    EXPECT_EQ(m_slider.GetSlider()->value(), 150);
    EXPECT_EQ(m_slider.GetValue(), 150.0f);
    EXPECT_EQ(m_slider.GetEdit()->text(), "150");
    ASSERT_EQ(m_spy.size(), 1);
    EXPECT_EQ(Reported(m_spy), 150.0f);

    Type("-5");
    EXPECT_EQ(m_slider.GetSlider()->GetMinimum(), -5.0f);
    EXPECT_EQ(m_slider.GetSlider()->GetMaximum(), 150.0f);
    EXPECT_EQ(m_slider.GetSlider()->value(), -5);
}

TEST_F(TypedValue, WithoutFollowingTheFieldShowsTheMaximum)
{
    m_slider.SetRangeFollowsValue(false);
    Type("150");
    EXPECT_EQ(m_slider.GetSlider()->GetMaximum(), 100.0f);
    EXPECT_EQ(m_slider.GetEdit()->text(), "100");
    EXPECT_EQ(m_slider.GetSlider()->value(), 100);
}

// A field shows the digits a value needs: at least two significant digits of a small value (a
// fractional field with its decimals or more, a whole-number field with the digits a fraction
// needs and no trailing zeros), and of a large one no more than five (a whole number past a
// float's seven digits as a power of ten). Rounding noise around zero reads as zero, unless
// the quantity is held above zero (a camera's plane).
TEST(TextSliderField, TheDigitsShownFollowTheValuesSize)
{
    struct Case {
        int decimals;
        float value;
        const char *text;
        float lowest;
    };
    const float none = -std::numeric_limits<float>::infinity();
    const Case cases[] = {{3, 25.0f, "25.000", none},       {3, 0.05f, "0.050", none},
                          {3, 0.0002f, "0.00020", none},     {3, 0.00072f, "0.00072", none},
                          {3, -0.0031f, "-0.0031", none},    {3, 1e-8f, "0.000", none},
                          {3, 0.0f, "0.000", none},          {0, 0.4f, "0.4", none},
                          {2, 0.001f, "0.0010", none},       {3, 0.01f, "0.010", none},
                          {3, 0.001f, "0.0010", none},       {0, 1e-5f, "0.00001", none},
                          {0, 80.0000012f, "80", none},      {0, 7.0000005f, "7", none},
                          {0, -2.5f, "-2.5", none},          {0, 1e-8f, "0", none},
                          {0, 1e-8f, "1e-08", 1e-20f},       {4, 2.5e-9f, "2.5e-09", 1e-20f},
                          {3, 999.99f, "999.99", none},      {3, 100.0f, "100.00", none},
                          {3, 2000.0f, "2000.0", none},      {3, -7200.0f, "-7200.0", none},
                          {4, 10000.0f, "10000", 1e-20f},    {4, 0.5f, "0.5000", none},
                          {6, 1.5f, "1.500000", none},       {0, 1234567.0f, "1234567", none},
                          {0, 1e8f, "1e+08", 1e-20f},        {3, 123456789.0f, "1.2346e+08", none},
                          {0, 13.5f, "13.5", none},          {0, 13.31f, "13.31", none},
                          {0, 12345.678f, "12346", none},    {0, 10000.0f, "10000", none},
                          {0, 1e6f, "1000000", 1e-20f},      {0, 20.0f, "20", none}};
    for (const Case &c : cases) {
        GUI::TextSlider slider(c.decimals, nullptr, "size");
        slider.SetLimits(c.lowest, std::numeric_limits<float>::infinity());
        slider.setValue(c.value);
        EXPECT_EQ(slider.GetEdit()->text(), QLatin1String(c.text)) << c.value;
    }
}

// Both ends of a range of any width are positions the slider reaches: a range too wide for
// its decimals' positions takes coarser ones, and a drag to an end reports the end itself.
TEST(FloatSlider, BothEndsOfAnyRangeAreReached)
{
    const struct {
        int decimals;
        float low, high;
    } cases[] = {{3, 0.0f, 100.0f}, {3, 0.0f, 1e7f}, {2, -1e12f, 1e12f}, {0, 10.0f, 3e9f}, {4, 1.0f, 1000.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.low << ".." << c.high);
        GUI::FloatSlider slider(c.decimals, nullptr, "size");
        slider.SetRange(c.low, c.high);
        slider.triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(slider.GetValue(), c.high);
        slider.triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(slider.GetValue(), c.low);
        EXPECT_LT(slider.maximum(), INT_MAX);
        EXPECT_GT(slider.minimum(), INT_MIN);
    }
}

// A click on the groove beside the handle moves the value by a tenth of the range, up and
// down, whatever the range's width and the decimals; a narrowed or widened range steps by a
// tenth of itself.
TEST(FloatSlider, AClickOnTheGrooveMovesATenthOfTheRangeAtAnyWidth)
{
    const struct {
        int decimals;
        float low, high;
    } cases[] = {{3, 0.0f, 0.1f}, {3, 0.0f, 100.0f}, {3, 0.0f, 1e6f}, {1, 0.0f, 100.0f}, {0, 0.0f, 255.0f},
                 {2, 0.0f, 1.0f},  {4, 0.001f, 1000.0f}, {0, 10.0f, 3e9f}, {3, 0.0f, 0.1f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.low << ".." << c.high);
        GUI::FloatSlider slider(c.decimals, nullptr, "size");
        slider.SetRange(c.low, c.high);
        const float tenth = (c.high - c.low) * 0.1f, from = c.low + 3.0f * tenth;
        slider.setValue(from);
        // To a position: a value between two positions starts from the lower one.
        const float position = float(1.0 / slider.GetPositionsPerUnit());
        slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_NEAR(slider.GetValue(), from + tenth, tenth * 0.02f + position);
        slider.triggerAction(QAbstractSlider::SliderPageStepSub);
        slider.triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_NEAR(slider.GetValue(), from - tenth, tenth * 0.02f + position);
    }
    GUI::FloatSlider slider(3, nullptr, "size");
    slider.SetRange(0.0f, 10.0f);
    slider.setValue(2.0f);
    slider.SetRange(0.0f, slider.GetValue());
    slider.setValue(1.0f);
    slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(slider.GetValue(), 1.2f, 1e-3f);
}

TEST_F(TypedValue, AHugeValueWidensTheRangeToIt)
{
    GUI::TextSlider fine(2, nullptr, "scale");
    fine.GetEdit()->setText("1e12");
    fine.textChanged();
    EXPECT_EQ(fine.GetSlider()->GetMaximum(), 1e12f);
    EXPECT_EQ(fine.GetValue(), 1e12f);
    EXPECT_EQ(fine.GetSlider()->value(), fine.GetSlider()->maximum());

    fine.setValue(-1e12f);
    EXPECT_EQ(fine.GetSlider()->GetMinimum(), -1e12f);
    EXPECT_EQ(fine.GetSlider()->value(), fine.GetSlider()->minimum());
}

// A double-click makes the value the slider's top, and narrows only the slider: a larger
// value typed afterwards is taken up to the quantity's own bounds, and the slider widens to
// it again; from a double-click at 0 too.
TEST(TextSlider, ADoubleClickNarrowsTheSliderNeverTheQuantity)
{
    guitest::Application();
    const struct {
        bool follows;
        float start;
        const char *typed;
        float taken;
    } cases[] = {{false, 50.0f, "80", 80.0f}, {false, 0.0f, "30", 30.0f}, {false, 50.0f, "150", 100.0f},
                 {true, 50.0f, "80", 80.0f},  {true, 0.0f, "250", 250.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.follows ? "following " : "bounded ") << c.start << " then " << c.typed);
        GUI::TextSlider slider(0, nullptr, "Opacity");
        slider.SetRange(0.0f, 100.0f);
        slider.SetRangeFollowsValue(c.follows);
        slider.setValue(c.start);
        QTest::mouseDClick(slider.GetSlider(), Qt::LeftButton);
        ASSERT_EQ(slider.GetSlider()->GetMaximum(), c.start);
        QSignalSpy spy(&slider, &GUI::TextSlider::valueChanged);
        slider.GetEdit()->setText(QLatin1String(c.typed));
        slider.textChanged();
        EXPECT_EQ(slider.GetValue(), c.taken);
        EXPECT_EQ(slider.GetEdit()->text().toFloat(), c.taken);
        EXPECT_EQ(slider.GetSlider()->GetMaximum(), c.taken);
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(Reported(spy), c.taken);
    }
}

// Limits hold a value set, typed or dragged to, whatever the slider spans.
TEST(TextSlider, LimitsHoldEveryValueWhateverTheSliderSpans)
{
    GUI::TextSlider slider(3, nullptr, "Size");
    slider.SetRange(0.0f, 100.0f);
    slider.SetLimits(0.01f, 50.0f);
    QSignalSpy spy(&slider, &GUI::TextSlider::valueChanged);
    for (const auto &[typed, taken] : {std::pair{"-5", 0.01f}, std::pair{"0", 0.01f}, std::pair{"1e30", 50.0f},
                                        std::pair{"20", 20.0f}}) {
        slider.GetEdit()->setText(QLatin1String(typed));
        slider.textChanged();
        EXPECT_EQ(slider.GetValue(), taken) << typed;
        EXPECT_EQ(Reported(spy), taken) << typed;
    }
    // A drag past the limit is reported as the limit, and only as it.
    spy.clear();
    slider.GetSlider()->setSliderPosition(slider.GetSlider()->ToPosition(90.0f));
    EXPECT_EQ(slider.GetValue(), 50.0f);
    ASSERT_FALSE(spy.isEmpty());
    for (const QList<QVariant> &each : spy)
        EXPECT_EQ(each.at(0).toFloat(), 50.0f);
}

TEST_F(TypedValue, TextThatIsNotANumberChangesNothing)
{
    for (const char *text : {"abc", "", "1,5,"}) {
        m_slider.GetEdit()->setText(text);
        m_slider.textChanged();
        EXPECT_EQ(m_slider.GetValue(), 20.0f) << text;
    }
    EXPECT_EQ(m_spy.size(), 0);
}

TEST_F(TypedValue, ADragUpdatesTheFieldBeforeTheOwnerHearsOfIt)
{
    QString shownWhenHeard;
    QObject::connect(&m_slider, &GUI::TextSlider::valueChanged,
                     [&] { shownWhenHeard = m_slider.GetEdit()->text(); });
    m_slider.GetSlider()->setSliderPosition(42);
    EXPECT_EQ(shownWhenHeard, "42");
    EXPECT_EQ(m_slider.GetValue(), 42.0f);
}

// The field shows the whole number: a strength of 100 with three decimals is not cut to
// "00.00", also when the slider's row is squeezed narrow, as in a floating window.
TEST(TextSlider, TheFieldShowsTheWholeValue)
{
    guitest::Application();
    for (int squeezed : {0, 90}) {
        GUI::TextSlider slider(3, nullptr, "Strength");
        slider.SetRange(0.0f, 100.0f);
        slider.setValue(100.0f);
        slider.show();
        if (squeezed > 0)
            slider.resize(squeezed, slider.height());
        QApplication::processEvents();
        const QLineEdit *edit = slider.GetEdit();
        ASSERT_EQ(edit->text(), QStringLiteral("100.00"));
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // The line edit's own margin of 2 on each side, inside its frame.
        EXPECT_GE(edit->width() - 2 * frame - 4, edit->fontMetrics().horizontalAdvance(edit->text())) << squeezed;
    }
}

// A row as a page holds it: the field and its slider in a layout that follows their widths.
struct PageRow {
    explicit PageRow(int decimals, const char *name)
    {
        auto *layout = new QHBoxLayout(&page);
        slider = new GUI::TextSlider(decimals, &page, name);
        layout->addWidget(slider);
        layout->addStretch();
    }
    void Show()
    {
        page.show();
        QApplication::processEvents();
    }
    QRect Field() const { return slider->GetEdit()->geometry(); }
    QRect Groove() const { return slider->GetSlider()->geometry(); }
    // The field's whole text shows, not its end.
    bool ShowsWhole() const
    {
        const QLineEdit *edit = slider->GetEdit();
        return edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width() - 4;
    }
    QWidget page;
    GUI::TextSlider *slider = nullptr;
};

// A page holds still while its values change: a value set, typed or dragged to within the
// range, whose text gains or loses digits, moves neither the field nor the slider beside it,
// so the next click on the groove lands where the last did; and the field shows the whole text.
TEST(TextSlider, TheSliderKeepsItsPlaceWhateverDigitsTheValueShows)
{
    guitest::Application();
    struct Case {
        const char *name;
        int decimals;
        float lowest, top;
        bool spansDecades;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"NearPlane", 4, 1e-7f, 0.004f, true, {0.00099f, 0.001089f, 0.004f, 0.00005f, 0.0001f, 0.0000012f, 1e-7f}},
        {"Strength", 3, 0.0f, 100.0f, false, {100.0f, 5.0f, 0.05f, 12.5f, 1.0f, 0.001f, 0.0f}},
        {"Offset", 2, -1.0f, 1.0f, false, {-0.99f, 0.0f, -0.013f, 1.0f, -0.01f}},
        {"FarPlane", 0, 1e-7f, 20000.0f, true, {20000.0f, 7.0f, 0.4f, 150.0f, 13.31f, 19753.5f, 0.021f}},
        {"HugeFarPlane", 0, 1e-7f, 1.1e8f, true, {1e8f, 8.8209e7f, 1.0864e8f, 9.801e7f, 123.45f}},
        {"BrushSize", 3, 0.0f, 0.2f, true, {0.02f, 0.2f, 0.0001f, 0.19753f, 0.022f}}};
    for (const Case &c : cases) {
        PageRow row(c.decimals, c.name);
        GUI::TextSlider *slider = row.slider;
        if (c.spansDecades)
            slider->GetSlider()->SetSpansDecades([](float value, bool up) { return up ? value * 1.1f : value / 1.1f; });
        slider->SetLimits(c.lowest, std::numeric_limits<float>::infinity());
        slider->SetRange(std::min(c.lowest, 0.0f), c.top);
        slider->setValue(c.values.front());
        row.Show();
        const QRect field = row.Field(), groove = row.Groove();
        const QSize size = row.page.sizeHint();
        const auto expectStill = [&](const QString &how) {
            QApplication::processEvents();
            const std::string shown = slider->GetEdit()->text().toStdString();
            EXPECT_EQ(row.Field(), field) << c.name << ' ' << how.toStdString() << " shows " << shown;
            EXPECT_EQ(row.Groove(), groove) << c.name << ' ' << how.toStdString() << " shows " << shown;
            EXPECT_EQ(row.page.sizeHint(), size) << c.name << ' ' << how.toStdString() << " shows " << shown;
            EXPECT_TRUE(row.ShowsWhole()) << c.name << ' ' << how.toStdString() << " shows " << shown;
        };
        for (float value : c.values) {
            slider->setValue(value);
            expectStill(QStringLiteral("set to %1").arg(double(value)));
        }
        for (float value : c.values) {
            slider->GetEdit()->setText(QString::number(double(value), 'g', 9));
            slider->textChanged();
            expectStill(QStringLiteral("typed %1").arg(double(value)));
        }
        // A drag passes every position, the finest step from either end among them.
        GUI::FloatSlider *groovePart = slider->GetSlider();
        for (int position : {groovePart->minimum() + 1, groovePart->maximum() / 3, groovePart->maximum() - 1,
                             groovePart->minimum()}) {
            groovePart->setSliderPosition(position);
            expectStill(QStringLiteral("dragged to %1").arg(position));
        }
    }
}

// Past what the slider spans the field still shows every digit: a value typed beyond the range
// widens the range and the field to it, and a range set on the slider itself (as the brush
// page fits its sliders to a mesh) or narrowed by a double-click fits the field as a row given
// that range from the start does.
TEST(TextSlider, TheFieldFitsTheRangeHoweverItIsSet)
{
    guitest::Application();
    const auto fresh = [](float top, float value) {
        PageRow row(3, "Strength");
        row.slider->SetRange(0.0f, top);
        row.slider->setValue(value);
        row.Show();
        return row.Field().width();
    };
    PageRow row(3, "Strength");
    GUI::TextSlider *slider = row.slider;
    slider->SetRange(0.0f, 100.0f);
    slider->setValue(5.0f);
    row.Show();
    const int narrow = row.Field().width();

    slider->GetEdit()->setText(QStringLiteral("123456.7"));
    slider->textChanged();
    QApplication::processEvents();
    EXPECT_EQ(slider->GetEdit()->text(), QStringLiteral("123457"));
    EXPECT_TRUE(row.ShowsWhole()) << slider->GetEdit()->text().toStdString();
    EXPECT_GT(row.Field().width(), narrow);

    slider->GetSlider()->SetRange(0.0f, 1.1e8f);
    QApplication::processEvents();
    EXPECT_EQ(row.Field().width(), fresh(1.1e8f, 123456.7f));

    slider->setValue(0.5f);
    QTest::mouseDClick(slider->GetSlider(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(slider->GetSlider()->GetMaximum(), 0.5f);
    EXPECT_EQ(row.Field().width(), fresh(0.5f, 0.5f));
}

// A field fitted to another range moves its slider only once the page is laid out again: the
// row tells it then, so a page telling where its slider stands tells the place it took.
TEST(TextSlider, ASliderMovedByItsFieldTellsWhereItNowStands)
{
    guitest::Application();
    PageRow row(3, "Size");
    GUI::TextSlider *slider = row.slider;
    slider->SetRange(0.0f, 1.0f);
    slider->setValue(0.5f);
    row.Show();
    const int before = slider->GetSlider()->mapToGlobal(QPoint(0, 0)).x();
    std::vector<int> told;
    QObject::connect(slider, &GUI::TextSlider::placeChanged,
                     [&] { told.push_back(slider->GetSlider()->mapToGlobal(QPoint(0, 0)).x()); });
    for (float top : {1e8f, 0.002f}) {
        told.clear();
        slider->GetSlider()->SetRange(0.0f, top);
        slider->setValue(top / 2.0f);
        QApplication::processEvents();
        const int now = slider->GetSlider()->mapToGlobal(QPoint(0, 0)).x();
        ASSERT_FALSE(told.empty()) << top;
        EXPECT_EQ(told.back(), now) << top;
        if (top > 1.0f)
            EXPECT_GT(now, before);
    }
}

TEST(VectorEditor, AnglesAreShownInDegreesAndStoredInRadians)
{
    float rotation[3] = {3.1415f, 0.0f, -1.57075f};
    GUI::VectorEditor editor(nullptr, "Rotate");
    editor.SetAngles(true);
    editor.SetValue(rotation);
    EXPECT_EQ(editor.GetField(0)->text(), "180.00");
    EXPECT_EQ(editor.GetField(1)->text(), "0.000");
    EXPECT_EQ(editor.GetField(2)->text(), "-90.000");

    QSignalSpy spy(&editor, &GUI::VectorEditor::valueChanged);
    editor.GetField(1)->setText("90");
    editor.SetY();
    EXPECT_FLOAT_EQ(rotation[1], 1.57075f);
    EXPECT_EQ(spy.size(), 1);
    editor.GetField(1)->setText("x");
    editor.SetY();
    EXPECT_FLOAT_EQ(rotation[1], 1.57075f);
    EXPECT_EQ(spy.size(), 1);
}

TEST(VectorEditor, PlainValuesAreWrittenAsTypedAndNothingIsWrittenWithoutATarget)
{
    GUI::VectorEditor editor(nullptr, "Translate");
    QSignalSpy spy(&editor, &GUI::VectorEditor::valueChanged);
    editor.GetField(0)->setText("2.5");
    editor.SetX();
    EXPECT_EQ(spy.size(), 0);

    float translate[3] = {1.0f, 2.0f, 3.0f};
    editor.SetValue(translate);
    EXPECT_EQ(editor.GetField(2)->text(), "3.000");
    editor.GetField(2)->setText("-7.25");
    editor.SetZ();
    EXPECT_EQ(translate[2], -7.25f);
    EXPECT_EQ(translate[0], 1.0f);
    EXPECT_EQ(spy.size(), 1);
}

TEST(FileSelector, TheDirectoryEndsInOneSeparator)
{
    struct Case {
        const char *typed, *directory;
    };
    GUI::FileSelector selector(0);
    for (const Case &c : {Case{"", ""}, Case{"/maps", "/maps/"}, Case{"/maps/", "/maps/"}, Case{"C:\\maps\\", "C:\\maps\\"}}) {
        selector.GetEdit()->setText(c.typed);
        EXPECT_EQ(selector.GetDirectory(), c.directory) << c.typed;
    }
}

// The folder question as the tests answer it: the caption asked, the folder given back.
class FolderAnswer : public GUI::ModalDialogs {
public:
    FolderAnswer() { Install(this); }
    ~FolderAnswer() override { Install(nullptr); }
    QString GetExistingDirectory(QWidget *, const QString &caption, const QString &) override
    {
        captions << caption;
        return folder;
    }
    QString folder;
    QStringList captions;
};

TEST(FileSelector, TheChosenFolderFillsTheFieldAndCancellingKeepsThePath)
{
    FolderAnswer answer;
    GUI::FileSelector selector(0);
    selector.GetEdit()->setText("/work/maps");
    QTest::mouseClick(selector.GetButton(), Qt::LeftButton);
    EXPECT_EQ(answer.captions, QStringList{"Choose a directory for output maps"});
    EXPECT_EQ(selector.GetEdit()->text(), "/work/maps");

    answer.folder = "/work/out";
    QTest::mouseClick(selector.GetButton(), Qt::LeftButton);
    EXPECT_EQ(selector.GetDirectory(), "/work/out/");
}

TEST(FileSelector, TheFieldAndButtonShareTheWidth)
{
    GUI::FileSelector selector(1);
    selector.resize(200, 24);
    selector.show();
    EXPECT_EQ(selector.GetEdit()->size(), QSize(165, 24));
    EXPECT_EQ(selector.GetButton()->geometry(), QRect(170, 0, 30, 24));
    EXPECT_EQ(selector.GetButton()->text(), "...");
    // Another mode opens nothing: the click returns at once.
    QTest::mouseClick(selector.GetButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
