#pragma once
// What the preferences window reaches beyond the preferences object: the active camera,
// the 3D view's flags and redraw, the Properties pages, the status bar and the lists that
// show preference colours. The main window installs it; until then the quiet one answers:
// no camera, no view, nothing to refresh.

#include "foundation/Installable.h"

#include <QString>

class Camera;
struct ViewToggles;

class PreferencesDialogHost : public General::Installable<PreferencesDialogHost> {
public:
    class Quiet;
    virtual ~PreferencesDialogHost() = default;
    // The current scene's active camera; null without one.
    virtual Camera *ActiveCamera() = 0;
    // The 3D view's display flags; null without a view.
    virtual ViewToggles *ViewFlags() = 0;
    virtual void Redraw() = 0;
    // Every open Properties window showing a page of that type ("Brush", "Stamp", "Camera",
    // "Curve") shows it again.
    virtual void RefreshPropertiesPage(const QString &pageType) = 0;
    // Puts the save reminder into the status bar or takes it out; called at every write-back,
    // so a reminder already where it belongs stays as it is.
    virtual void ShowSaveReminder(bool shown) = 0;
    // The face-count texts of the status line.
    virtual void RefreshStatusText() = 0;
    // The layer list, forced (a layer colour changed).
    virtual void UpdateLayerList() = 0;
    // The object lists (their background colour changed).
    virtual void RefreshObjectLists() = 0;
};

// No main window: no camera, no view, nothing to refresh.
class PreferencesDialogHost::Quiet : public PreferencesDialogHost {
public:
    Camera *ActiveCamera() override { return nullptr; }
    ViewToggles *ViewFlags() override { return nullptr; }
    void Redraw() override {}
    void RefreshPropertiesPage(const QString &) override {}
    void ShowSaveReminder(bool) override {}
    void RefreshStatusText() override {}
    void UpdateLayerList() override {}
    void RefreshObjectLists() override {}
};
