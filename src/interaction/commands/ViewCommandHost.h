#pragma once
// What the view, camera, symmetry and curve commands need of the layers above the
// controller: the preferences they read and write, the stencil, the stamp and the
// overlay picture, and the view's toggles and navigation flag. The preferences come from
// the main window's implementation (the quiet one gives their defaults); the view, stencil,
// stamp and overlay calls act on the current 3D view and the controller's images
// directly, which is what the program does. Tests install a recording one.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

#include <QString>

struct ViewToggles;

class ViewCommandHost : public General::Installable<ViewCommandHost> {
public:
    class Quiet;
    virtual ~ViewCommandHost() = default;

    // --- the 3D view ------------------------------------------------------------------
    // The current view's display toggles; null without a view.
    virtual ViewToggles *Toggles();  // The program's own: reaches the current view itself.
    virtual void SetNavigating(bool navigating);  // The program's own: reaches the current view itself.
    // Levels are drawn from buffer objects from now on (a preference kept with the settings).
    virtual void EnableVideoBuffers();  // The program's own: sets the current view's setting itself.

    // --- preferences ------------------------------------------------------------------
    // Mirror mode 0 off, 1 about the plane, -1 tangent; the plane normal is the first pair's.
    virtual void SetMirror(int mode, const General::Vector &normal) = 0;
    virtual float DollyAmount() const = 0;
    // Navigation scheme: 0 default, 1 trackball.
    virtual int NavigationControl() const = 0;
    // The width of the trackball's roll ring as a fraction of the view.
    virtual float RollArea() const = 0;
    virtual bool LocalFocus() const = 0;
    virtual QString TempFolder() const;  // The program's own: the shell's temporary folder.

    // --- stencil, stamp and the overlay picture ---------------------------------------
    virtual bool HasStencil() const;  // The program's own: the controller's stencil.
    // Flips the stencil's shown state and recomputes its matrices.
    virtual void ToggleStencil();  // The program's own: the controller's stencil.
    // The stencil's matrices for the camera as it is now.
    virtual void UpdateStencil();  // The program's own: the controller's stencil.
    // The controller's stamp: whether its image is loaded, and switching it on and off.
    virtual bool HasStamp() const;  // The program's own: the controller's stamp.
    virtual void ToggleStamp();     // The program's own: the controller's stamp.
    // Reads the overlay picture from the file; it stays until another is loaded.
    virtual void LoadOverlayImage(const QString &file);  // The program's own: the controller's overlay.
    // Shows the loaded overlay picture next to the cursor with that opacity, or hides it.
    virtual void ShowOverlayImage(bool active, float opacity);  // The program's own: the controller's overlay.
};

// No preferences: mirroring is not kept and their defaults answer.
class ViewCommandHost::Quiet : public ViewCommandHost {
public:
    void SetMirror(int, const General::Vector &) override {}
    float DollyAmount() const override { return 25.0f; }
    int NavigationControl() const override { return 0; }
    float RollArea() const override { return 0.5f; }
    bool LocalFocus() const override { return false; }
};

inline ViewCommandHost &ViewCommands() { return ViewCommandHost::Get(); }
