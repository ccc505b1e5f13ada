#pragma once
// The range a node's float holds whatever page edits it, for the attributes whose node
// leaves that to its pages: a material's transparency and glossiness. The material's own
// page and its row page hold a value within the same range and show the value held.

#include "foundation/math/MathFunctions.h"

namespace General {
class Attribute;
}

namespace GUI {

struct HeldRange {
    float lowest;
    float highest;

    // Not-a-number gives the lower end.
    float Hold(float value) const { return General::HeldWithin(value, lowest, highest); }
};

// A fraction of full opacity.
inline constexpr HeldRange kTransparencyRange{0.0f, 1.0f};
// The shininess exponent OpenGL takes.
inline constexpr HeldRange kGlossinessRange{0.0f, 128.0f};

// The range `attribute` holds; null for an attribute without one.
const HeldRange *HeldRangeOf(const General::Attribute &attribute);

}  // namespace GUI
