#pragma once
// The grey images that shape a stroke, as brush kernels see them: the stencil, laid over
// the screen, and the stamp, carried along the stroke. Both belong to the controller above
// the operations, which installs its implementation; the default has neither, so every
// kernel's image factor is 1.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

class Placement;

namespace Operations {

class BrushImages : public General::Installable<BrushImages> {
public:
    class Quiet;
    virtual ~BrushImages() = default;

    virtual bool HasStencil() const = 0;
    // Makes stencil samples take points in the space of the object with this placement.
    virtual void SetStencilObject(Placement *placement) = 0;
    // The stencil's value under an object-space point.
    virtual float SampleStencil(const General::Vector &point) const = 0;

    virtual bool HasStamp() const = 0;
    // The stamp's value under an object-space point, where the current sample placed it.
    virtual float SampleStamp(const General::Vector &point) const = 0;
};

class BrushImages::Quiet : public BrushImages {
public:
    bool HasStencil() const override { return false; }
    void SetStencilObject(Placement *) override {}
    float SampleStencil(const General::Vector &) const override { return 1.0f; }
    bool HasStamp() const override { return false; }
    float SampleStamp(const General::Vector &) const override { return 1.0f; }
};

}  // namespace Operations
