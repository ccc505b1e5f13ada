#pragma once
// A horizontal slider that edits a float with a fixed number of decimals: its integer
// positions are the value × 10^decimals, or × a smaller power of ten where a range that
// wide would not fit the positions an int counts. A value set in code keeps its full
// precision while it maps to the slider's position; a position the user drags to is reported.

#include <QSlider>

#include <functional>

namespace GUI {

class FloatSlider : public QSlider {
    Q_OBJECT

public:
    FloatSlider(int decimals, QWidget *parent, const char *name);

    // The float range; the integer range follows at the finest step whose positions an int
    // holds, so both ends stay reachable at any size. A click on the groove (a page) moves a
    // tenth of the range unless a page step is set.
    void SetRange(float minimum, float maximum);
    // For a quantity whose useful values span decades (a brush on meshes of any size): a click
    // on the groove steps the value by `step` (from the value held, up right of the handle or
    // down), a share of the value rather than of the range, taken to its full precision; and
    // the positions are refined until the range spans at least a thousand of them, so that a
    // narrow range drags and shows its handle as finely as a wide one.
    using PageStep = std::function<float(float value, bool up)>;
    void SetSpansDecades(PageStep step);
    float GetValue() const { return m_fValue; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }
    int GetDecimals() const { return m_iDecimals; }

    // The slider position of `value`: value × the positions per unit, truncated, held within
    // the int range.
    int ToPosition(float value) const;
    // Where the style draws the handle, in the slider's own coordinates.
    QRect HandleRect() const;
    // Positions per unit: 10^decimals, fewer for a range too wide for them, more for a narrow
    // range of a quantity that spans decades.
    double GetPositionsPerUnit() const { return m_dPositionsPerUnit; }

signals:
    void valueChanged(float value);
    void doubleClicked();
    // The handle, pushed right against the end a double-click narrowed the range to, gave the
    // range back its end from before: `maximum`.
    void widened(float maximum);
    // The float range was set (by its owner, a double-click or a push past a narrowed end).
    void rangeSet();

public slots:
    // Nothing for the value already held; otherwise stores it, moves the slider (Qt clamps
    // the position to the range) and reports the value.
    void setValue(float value);

protected:
    // Makes the current value the upper end of the range, then reports `doubleClicked`: the
    // owner's answer (which may set the range again) has the last word.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A handle standing at the end a double-click narrowed the range to, dragged right and let
    // go there, widens the range to its end from before the double-click: a person pushing it
    // further sees it move again.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    void OnAction(int action);

    PageStep m_pageStep;
    int m_iDecimals;
    double m_dPositionsPerUnit = 1.0;
    float m_fValue = 0.0f;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 1.0f;
    // The end before a double-click narrowed the range (0: not narrowed since the range was
    // last set), and where a press on the handle at that narrowed end began (below 0: none).
    float m_fEndBeforeNarrowing = 0.0f;
    double m_dPushFrom = -1.0;
};

}  // namespace GUI
