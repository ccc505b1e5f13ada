#pragma once
// What brush strokes read of the controller, the view and the preferences: the pointer,
// the camera, the redraw, the buildup rate and the mirror settings of the brush page.

#include "operations/brushes/BrushServices.h"

class AppBrushServices : public Operations::BrushServices {
public:
    float GetPressureDropFraction() const override;
    int GetBrushRate() const override;
    // -1 while the mirror is tangent, so face walks and picks cover the mirrored side.
    int GetFaceWalkSetting() const override;
    // -1 tangent, 0 off, 1 while mirror planes are in use (the first one is the axis).
    int GetSymmetryMode() const override;
    General::Vector GetSymmetryAxis() const override;
    bool GetWorldSpaceSymmetry() const override;
    void GetPointerPosition(float &x, float &y) const override;
    Camera *GetActiveCamera() const override;
    void Redraw() override;
};
