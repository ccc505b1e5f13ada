#pragma once
// A curve from the program's own curve files, placed where a person can see and use it.

class QString;
class Scene;

namespace General {
class NURBSCurve;
}

namespace Commands {

// Fits the curve's control points into `left`, `top`, `width`, `height` (view pixels) with
// its proportions kept and y pointing up; the curve's own screen matrix is allowed for.
void FitCurveToRect(General::NURBSCurve &curve, float left, float top, float width, float height);
// Loads the curve file into the scene; each new curve is fitted where the view shows the
// objects' surface (over the middle of the view when none shows), and the last becomes the
// scene's current curve, shown but not in the edited state, so the mouse keeps the brush.
// The new curve, or null when the file brought none.
General::NURBSCurve *LoadShippedCurve(Scene &scene, const QString &file);

}  // namespace Commands
