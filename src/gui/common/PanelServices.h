#pragma once
// What the scene panels need of the application above them: preference values they show
// and the curve editing state of the 3D view. The application installs its side at
// start-up; until then the quiet one answers.

#include "foundation/Installable.h"
#include "foundation/math/Color.h"
#include "interaction/InteractionServices.h"
#include "interaction/images/StencilImage.h"

namespace General {
class NURBSCurve;
}

namespace GUI {

// The stroke preferences the brush panel edits: those the strokes read, and the rest.
struct BrushPanelSettings {
    StrokePreferences stroke;  // mirror, jitters, flips, orient to stroke, selection modes
    bool mirrorLocal = true;   // the mirror axis is taken in the object's own frame
    int buildupRate = 40;
};

class PanelServices : public General::Installable<PanelServices> {
public:
    class Quiet;
    virtual ~PanelServices() = default;
    // The object list's background (the preference "ObjectListBg").
    virtual General::Color GetObjectListColor() const = 0;
    // Whether the 3D view edits curves with the mouse.
    virtual bool IsCurveEditingOn() const = 0;
    // The curve being edited; null when none.
    virtual General::NURBSCurve *GetEditedCurve() const = 0;
    // Ends the current curve edit and, for a curve, starts one on it.
    virtual void EditCurve(General::NURBSCurve *curve) = 0;

    // --- brush panel ------------------------------------------------------------------
    virtual BrushPanelSettings GetBrushPanelSettings() const = 0;
    virtual void SetBrushPanelSettings(const BrushPanelSettings &settings) = 0;

    // --- stencil settings ------------------------------------------------------------------
    // The preferences keep the stencil settings and the stencil samples and draws with its
    // own copy: the two are written together, so neither falls behind.
    virtual StencilSettings GetStencilSettings() const = 0;
    virtual void SetStencilSettings(const StencilSettings &settings) = 0;
};

// No application: the default colour, no curve editing, the brush settings kept here for
// the session and the stencil settings in the controller's stencil alone.
class PanelServices::Quiet : public PanelServices {
public:
    General::Color GetObjectListColor() const override { return General::Color(0.914f, 0.91f, 0.9f, 1.0f); }
    bool IsCurveEditingOn() const override { return false; }
    General::NURBSCurve *GetEditedCurve() const override { return nullptr; }
    void EditCurve(General::NURBSCurve *) override {}
    BrushPanelSettings GetBrushPanelSettings() const override { return m_cBrushPanel; }
    void SetBrushPanelSettings(const BrushPanelSettings &settings) override { m_cBrushPanel = settings; }
    StencilSettings GetStencilSettings() const override;
    void SetStencilSettings(const StencilSettings &settings) override;

private:
    BrushPanelSettings m_cBrushPanel;
};

inline PanelServices &PanelHost() { return PanelServices::Get(); }

}  // namespace GUI
