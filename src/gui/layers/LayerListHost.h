#pragma once
// What the "Layers" window needs of the preferences: the colour of the active layer's row
// and the show-layer-mask switch. The application installs its implementation; until then
// the quiet one answers.

#include "foundation/Installable.h"
#include "foundation/math/Color.h"

namespace GUI {

class LayerListHost : public General::Installable<LayerListHost> {
public:
    class Quiet;
    virtual ~LayerListHost() = default;
    virtual General::Color ActiveLayerColor() const = 0;
    virtual bool ShowLayerMask() const = 0;
    // Stores the switch (the 3D view shows the active layer's weights while it is on).
    virtual void SetShowLayerMask(bool on) = 0;
};

// No preferences: their defaults, and the switch is not kept.
class LayerListHost::Quiet : public LayerListHost {
public:
    General::Color ActiveLayerColor() const override { return General::Color(0.512f, 0.637f, 0.688f, 1.0f); }
    bool ShowLayerMask() const override { return false; }
    void SetShowLayerMask(bool) override {}
};

}  // namespace GUI
