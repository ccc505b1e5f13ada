#pragma once
// A number field beside a FloatSlider, kept in step with it: the panels' most used editor.
// A value is held within the quantity's own bounds, and a typed one held so is named on the
// status line; within them a value outside the slider's range widens the range to include it.

#include <QWidget>

#include <limits>

class QLineEdit;

namespace GUI {

class FloatSlider;

class TextSlider : public QWidget {
    Q_OBJECT

public:
    ~TextSlider() override;
    TextSlider(int decimals, QWidget *parent, const char *name);

    // The slider's range; with the range-follows-value flag clear it is also the quantity's
    // own (a double-click on the slider narrows only the slider).
    void SetRange(float minimum, float maximum);
    // The quantity's own bounds, whatever the slider shows: a value set or typed outside
    // them is held at the nearer one, which the field shows, the slider takes and
    // valueChanged reports. Unbounded until set.
    void SetLimits(float lowest, float highest);
    // The slider's value (not the field's text).
    float GetValue() const;
    FloatSlider *GetSlider() const { return m_pSlider; }
    QLineEdit *GetEdit() const { return m_pEdit; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    // True by default: the range is the slider's alone. When false the range last given to
    // SetRange is also the quantity's own bounds (as SetLimits).
    void SetRangeFollowsValue(bool follows);
    bool GetRangeFollowsValue() const { return m_bRangeFollowsValue; }
    // For the log under the test switch, where scripts driving real input find the slider:
    // " NAME value of end at x y width height handle centre;" (screen place, the handle's
    // centre from the slider's left), or nothing while the slider is hidden.
    QString TestDescription(const QString &name) const;

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(float value);
    // A value typed or dragged to was held within the quantity's bounds: `asked` is the value
    // asked for, the field shows the one held. Told after valueChanged.
    void valueHeld(float asked);
    void doubleClicked();
    // The slider moved or changed size within its window (a field fitted to another range, a
    // page laid out anew): a page telling where its sliders stand tells it again.
    void placeChanged();

public slots:
    // Reads the field after an edit; text that is not a finite number changes nothing (the
    // field shows the value in effect again).
    void textChanged();
    // Holds `value` within the quantity's bounds, shows it in the field, widens the slider's
    // range to it and passes it on to the slider.
    void setValue(float value);
    // `value` as the field shows it: with the slider's decimals, or with the digits it needs
    // (FieldText).
    QString Format(float value) const;

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    void OnSliderValue(float value);
    void FitField(float value);
    // The value held within the quantity's bounds (not-a-number stays as it is).
    float Held(float value) const;
    // Says on the status line, on yellow, that the value typed as `typed` was set to `held`.
    void SayTypedHeld(const QString &typed, float held);
    // Clears those words while the status line still shows them.
    void TakeBackHeldWords();

    bool m_bRangeFollowsValue = true;
    float m_fLowest = -std::numeric_limits<float>::infinity();
    float m_fHighest = std::numeric_limits<float>::infinity();
    // The range last given to SetRange.
    float m_fRangeLow = 0.0f;
    float m_fRangeHigh = 1.0f;
    bool m_bUpdating = false;
    bool m_bTyped = false;  // the value being set is the one typed into the field
    QString m_sHeldWords;   // what SayTypedHeld last put on the status line
    FloatSlider *m_pSlider;
    QLineEdit *m_pEdit;
};

}  // namespace GUI
