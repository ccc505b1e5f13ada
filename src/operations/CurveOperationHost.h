#pragma once
// What the curve operation needs of the interaction layer and the GUI: curve editing,
// the modal "Draw On Curve" dialog, and brush samples placed along a curve. The
// interaction layer installs its implementation; until then curve editing is a no-op and
// the dialog counts as cancelled. Tests install a scripted one.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

#include <QString>

namespace General {
class NURBSCurve;
}

namespace Operations {

class CurveOperationHost : public General::Installable<CurveOperationHost> {
public:
    struct DrawOptions {
        int stamps = 0;
        bool equalSpacing = false;
    };

    class Quiet;
    virtual ~CurveOperationHost() = default;

    // Ends the curve editing of the interface, if any (the edited curve loses its selection).
    virtual void EndCurveEditing() = 0;
    // Starts editing the curve (it becomes the scene's current curve).
    virtual void StartCurveEditing(General::NURBSCurve *curve) = 0;
    virtual void Redraw() = 0;
    // The panels that show the scene's curves: the scene information dialog, when it is
    // open, lists them again; the properties windows show the "Curve" page.
    virtual void RefreshSceneInformation() = 0;
    virtual void ShowCurveProperties() = 0;

    // Why the current brush cannot stamp along a curve, or empty when it can: a brush that
    // drags what it grabbed would carry the first stamp's vertices along the whole curve.
    virtual QString CannotFollowCurve() const = 0;
    // Runs the modal dialog; false when it was not accepted.
    virtual bool RunDrawOnCurveDialog(DrawOptions &options) = 0;
    // Brackets the stamps of one drawing: the stroke state is set up for stamping (equal
    // spacing asks for samples at exact positions) and put back afterwards.
    virtual void BeginCurveStroke(bool equalSpacing) = 0;
    virtual void EndCurveStroke() = 0;
    // One brush sample at the curve point (in the curve's own space), as one of a stroke.
    virtual void Stamp(General::NURBSCurve &curve, const General::Vector &point, float pressure) = 0;
    // Ends the brush operation of the stamps as one undoable action; false when no stamp
    // acted on a surface, so there is nothing to finish.
    virtual bool FinishCurveStroke() = 0;
};

class CurveOperationHost::Quiet : public CurveOperationHost {
public:
    void EndCurveEditing() override {}
    void StartCurveEditing(General::NURBSCurve *) override {}
    void Redraw() override {}
    void RefreshSceneInformation() override {}
    void ShowCurveProperties() override {}
    QString CannotFollowCurve() const override { return {}; }
    bool RunDrawOnCurveDialog(DrawOptions &) override { return false; }
    void BeginCurveStroke(bool) override {}
    void EndCurveStroke() override {}
    void Stamp(General::NURBSCurve &, const General::Vector &, float) override {}
    bool FinishCurveStroke() override { return false; }
};

inline CurveOperationHost &CurveOperations() { return CurveOperationHost::Get(); }

}  // namespace Operations
