#pragma once
// A number field beside a FloatSlider, kept in step with it: the panels' most used editor.
// By default a value outside the range widens the range to include it.

#include <QWidget>

class QLineEdit;

namespace GUI {

class FloatSlider;

class TextSlider : public QWidget {
    Q_OBJECT

public:
    ~TextSlider() override;
    TextSlider(int decimals, QWidget *parent, const char *name);

    void SetRange(float minimum, float maximum);
    // The slider's value (not the field's text).
    float GetValue() const;
    FloatSlider *GetSlider() const { return m_pSlider; }
    QLineEdit *GetEdit() const { return m_pEdit; }
    // True by default: a value set outside the range widens it. When false the range is the
    // quantity's own: a value outside it is held at its nearer end, which the field shows,
    // the slider takes and valueChanged reports.
    void SetRangeFollowsValue(bool follows) { m_bRangeFollowsValue = follows; }
    bool GetRangeFollowsValue() const { return m_bRangeFollowsValue; }

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(float value);
    void doubleClicked();

public slots:
    // Reads the field after an edit; text that is not a finite number changes nothing (the
    // field shows the value in effect again).
    void textChanged();
    // Shows `value` in the field, widens the range when asked to, and passes the value on
    // to the slider.
    void setValue(float value);

private:
    // The smallest value shown with two significant digits; one below it shows as zero.
    static constexpr double kSmallestWithDigits = 1e-6;
    // `value` with the slider's decimals, or with more where those would leave fewer than two
    // significant digits.
    QString Format(float value) const;
    void FitField(float value);

    bool m_bRangeFollowsValue = true;
    bool m_bUpdating = false;
    FloatSlider *m_pSlider;
    QLineEdit *m_pEdit;
};

}  // namespace GUI
