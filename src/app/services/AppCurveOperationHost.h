#pragma once
// The curve operation's side in the program: starting and ending the mouse editing of a
// curve, the redraw, the panels that list curves, the modal "Draw On Curve" dialog, and the
// brush samples placed along a curve, which go through the current brush as one stroke.

#include "operations/CurveOperationHost.h"

class CurveEditing;

class AppCurveOperationHost : public Operations::CurveOperationHost {
public:
    explicit AppCurveOperationHost(CurveEditing &editing) : m_rEditing(editing) {}
    void EndCurveEditing() override;
    void StartCurveEditing(General::NURBSCurve *curve) override;
    void Redraw() override;
    void RefreshSceneInformation() override;
    void ShowCurveProperties() override;
    QString CannotFollowCurve() const override;
    bool RunDrawOnCurveDialog(DrawOptions &options) override;
    void BeginCurveStroke(bool equalSpacing) override;
    void EndCurveStroke() override;
    void Stamp(General::NURBSCurve &curve, const General::Vector &point, float pressure) override;
    bool FinishCurveStroke() override;

private:
    CurveEditing &m_rEditing;
    // What a drawing changes of the controller for its stamps, put back at its end.
    float m_fSavedPressure = 1.0f;
    bool m_bSavedRedraw = true;
    bool m_bStroking = false;
};
