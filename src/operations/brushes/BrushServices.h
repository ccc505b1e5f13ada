#pragma once
// What a brush stroke reads of the layers above the operations: the brush preferences,
// the view's camera and the interface's sketch volume, and the redraw it asks for when an
// undo or redo changed the mesh. The application installs its implementation; the
// default answers with the preference defaults and no camera.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

class Camera;
namespace General {
class Volume;
}

namespace Operations {

class BrushServices : public General::Installable<BrushServices> {
public:
    class Quiet;
    virtual ~BrushServices() = default;

    // The fraction of the pressure by which one sample may fall below the one before.
    virtual float GetPressureDropFraction() const = 0;
    // The soft brush's rate preference (1 to 50; higher is faster).
    virtual int GetBrushRate() const = 0;
    // The face brushes' walk setting; -1 makes their walks cover mirrored faces too.
    virtual int GetFaceWalkSetting() const = 0;
    // The symmetry mode: -1 topological, 0 off, 1 mirror through the first symmetry axis.
    virtual int GetSymmetryMode() const = 0;
    virtual General::Vector GetSymmetryAxis() const = 0;
    // Whether a mirror acts in world space rather than in the object's own space.
    virtual bool GetWorldSpaceSymmetry() const = 0;
    // The pointer in the view, each coordinate 0 to 1 from the top-left corner.
    virtual void GetPointerPosition(float &x, float &y) const = 0;
    // The camera of the view the stroke is drawn in; null when there is none.
    virtual Camera *GetActiveCamera() const = 0;
    // The interface's sketch volume; null when sketching is off.
    // The program keeps this: its interface makes no sketch volume, so sketching stays off.
    virtual General::Volume *GetSketchVolume() const { return nullptr; }
    // Asks the view to draw again.
    virtual void Redraw() = 0;
};

class BrushServices::Quiet : public BrushServices {
public:
    float GetPressureDropFraction() const override { return 0.75f; }
    int GetBrushRate() const override { return 40; }
    int GetFaceWalkSetting() const override { return 0; }
    int GetSymmetryMode() const override { return 0; }
    General::Vector GetSymmetryAxis() const override { return General::Vector(1, 0, 0); }
    bool GetWorldSpaceSymmetry() const override { return true; }
    void GetPointerPosition(float &x, float &y) const override { x = y = 0.0f; }
    // The scene's view camera.
    Camera *GetActiveCamera() const override;
    void Redraw() override {}
};

}  // namespace Operations
