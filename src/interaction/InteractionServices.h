#pragma once
// What the controller needs of the 3D view, the main window, the GUI panels, the trays
// and the preferences, all of which live in higher layers. The application installs its
// implementation; until then the quiet one answers as a program without a window would.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

#include <QString>

class CurveEdit;
class QKeyEvent;
class Mesh;
class Object;
class Picker;

// The preferences that strokes, tools and placement drags read.
struct StrokePreferences {
    int selectionMode = 0;  // "Selection Mode" of the face-selection brush: 0 "Paint", 1 "Rectangle"
    int objectSelectionMode = 1;  // the same of the object-selection brush
    int mirrorCount = 0;    // mirror planes in use; 0 off
    General::Vector mirrorAxis{1, 0, 0};  // the first mirror plane's normal
    float rotateJitter = 0.0f;
    float scaleJitter = 0.0f;
    float positionJitter = 0.0f;
    float strengthJitter = 0.0f;
    bool flipRandomizeX = false;
    bool flipRandomizeY = false;
    bool orientToStroke = false;
    float rotationFactor = 30.0f;          // placement drags: degrees per view width, over 10
    bool suspendContinuousRedraw = false;  // no continuous redraw while a stroke runs
    bool pivotAtStrokeStart = false;       // the camera turns about where a stroke began
    bool strokeOnOneLevel = false;         // a stroke stays on the level it began on
};

// The first thing under the cursor: a level and the object that owns it.
struct PickHit {
    Mesh *mesh = nullptr;
    Object *object = nullptr;
    int face = -1;  // the face of the mesh that was hit
    General::Vector position{0, 0, 0};  // the hit point, world space
};

// The preferences' subdivision options, which the level commands hand to the mesh model.
struct SubdivisionOptions {
    bool smoothPositions = true;
    bool subdivideUVs = true;
    bool smoothUVs = false;
    bool freezeBorder = true;
};

// What a pick of a tray's item by its slot found: the item picked, the item already picked
// (`name` says which), an empty slot, or no such tray.
struct TrayPick {
    enum Kind { kPicked, kAlreadyPicked, kEmpty, kNoTray };
    Kind kind = kNoTray;
    QString name;
};

class InteractionServices : public General::Installable<InteractionServices> {
public:
    class Quiet;
    virtual ~InteractionServices() = default;

    // --- 3D view ------------------------------------------------------------------------
    virtual bool HasView() const = 0;
    virtual int GetViewWidth() const = 0;
    virtual int GetViewHeight() const = 0;
    // Main-window pixels to view pixels; false when the point does not lie on the view.
    virtual bool MapToView(float windowX, float windowY, float &viewX, float &viewY) const = 0;
    // Picks at a view pixel into the controller's picker (Interface::m_cPicker); the first hit.
    virtual PickHit Pick(float x, float y) = 0;
    // Fills `picker` with the hits at a view pixel (mirrored hits included); false on none.
    virtual bool PickInto(Picker &picker, float x, float y) = 0;
    virtual void RepaintView() = 0;
    // Paints the view, or at least gives the camera the matrices that frame draws with, before
    // returning: picks read them, whether or not the window system lets the paint happen now.
    virtual void PaintViewNow() = 0;
    // Whether the pointer stands over the view: a key given elsewhere (on a list, a page)
    // names no object "under the pointer". True without a window that could say otherwise.
    virtual bool PointerInView() const { return true; }
    // Whether the view draws curves.
    virtual bool ShowsCurves() const = 0;
    // The view's held-handler flag (cursor and continuous-redraw decisions).
    virtual void SetHeldHandler(bool held) = 0;
    virtual void SetContinuousRedraw(bool continuous) = 0;
    // Repaints when the stencil is shown over a continuously redrawn view.
    virtual void RedrawIfContinuous() = 0;

    // The curve being edited with the mouse; null when none.
    virtual CurveEdit *GetCurveEdit() const = 0;

    // --- keyboard ----------------------------------------------------------------------
    // The key of a key event as the keyboard's first level names it: Shift+0 is the "0" key
    // whatever symbol the Shift level gives. The event's own key where that cannot be told.
    virtual int UnshiftedKey(const QKeyEvent &event) const = 0;

    // --- main window ------------------------------------------------------------------
    // The window caption names the scene file (empty: the program's title alone).
    virtual void SetSceneCaption(const QString &file) = 0;
    // The scene was just saved, opened or made new: the save reminder counts from now.
    virtual void ResetSaveReminder() = 0;
    // The Display menu's check marks from the view's toggles (after a toggle command).
    virtual void UpdateDisplayMenu() = 0;
    // Whether the undo and the redo history hold an action, after either changed.
    virtual void HistoryChanged(bool canUndo, bool canRedo) = 0;

    // --- GUI panels ---------------------------------------------------------------------
    virtual void RefreshObjectList() = 0;
    virtual void RefreshLayers() = 0;
    // Shows the object on that page of every properties window not locked against it, when
    // one exists; with null, the page without a node (the brush page shows the current tool).
    virtual void ShowInProperties(const QString &page, Object *object) = 0;
    // Shows the object on that page of the properties windows that are on it and show no
    // object: an object that comes back fills the pages its going emptied, and no other.
    virtual void ShowInEmptyPages(const QString &page, Object *object) = 0;
    // The "Brush" page of the properties window shows the current tool again.
    virtual void RefreshBrushPage() = 0;

    // --- commands ---------------------------------------------------------------------
    // Removes the selected point of the curve being edited; false when no curve is edited.
    virtual bool RemoveSelectedCurvePoint() = 0;
    // Asks for a text in a box titled with the program's title; false on cancel.
    virtual bool AskText(const QString &label, const QString &initial, QString &answer) = 0;
    // The modal "Subdivision Options" dialog.
    virtual void ShowSubdivisionOptions() = 0;
    virtual SubdivisionOptions GetSubdivisionOptions() const = 0;

    // --- trays --------------------------------------------------------------------------
    // Picks the item at 1-based `position` of the tray, as a click on it does.
    virtual TrayPick SelectTrayItem(const QString &tray, int position) = 0;
    virtual void MarkTraySelectionTemporary(const QString &tray) = 0;
    virtual void RestoreTraySelection(const QString &tray) = 0;
    // Marks the tray button that shows `item` ("Stamp", "Tool", "Falloff" trays).
    virtual void CheckTrayItem(const QString &tray, const QString &item) = 0;

    // --- preferences and command line ---------------------------------------------------
    virtual bool SelectionFollowsMouse() const = 0;
    // The "test" switch: print the performance report after every operation.
    virtual bool TestSwitch() const = 0;
    virtual StrokePreferences GetStrokePreferences() const = 0;
};

// No window: no view to pick in or draw, no panels, no trays, the fresh preferences, and
// every question cancelled.
class InteractionServices::Quiet : public InteractionServices {
public:
    bool HasView() const override { return false; }
    int GetViewWidth() const override { return 0; }
    int GetViewHeight() const override { return 0; }
    bool MapToView(float windowX, float windowY, float &viewX, float &viewY) const override
    {
        viewX = windowX;
        viewY = windowY;
        return HasView();
    }
    PickHit Pick(float x, float y) override { return {}; }
    bool PickInto(Picker &picker, float x, float y) override { return false; }
    void RepaintView() override {}
    void PaintViewNow() override {}
    bool ShowsCurves() const override { return true; }
    void SetHeldHandler(bool held) override {}
    void SetContinuousRedraw(bool continuous) override {}
    void RedrawIfContinuous() override {}
    CurveEdit *GetCurveEdit() const override { return nullptr; }
    void SetSceneCaption(const QString &file) override {}
    void ResetSaveReminder() override {}
    void UpdateDisplayMenu() override {}
    void HistoryChanged(bool canUndo, bool canRedo) override {}
    void RefreshObjectList() override {}
    void RefreshLayers() override {}
    void ShowInProperties(const QString &page, Object *object) override {}
    void ShowInEmptyPages(const QString &page, Object *object) override {}
    void RefreshBrushPage() override {}
    bool RemoveSelectedCurvePoint() override { return false; }
    bool AskText(const QString &label, const QString &initial, QString &answer) override { return false; }
    void ShowSubdivisionOptions() override {}
    SubdivisionOptions GetSubdivisionOptions() const override { return {}; }
    TrayPick SelectTrayItem(const QString &tray, int position) override { return {}; }
    void MarkTraySelectionTemporary(const QString &tray) override {}
    void RestoreTraySelection(const QString &tray) override {}
    void CheckTrayItem(const QString &tray, const QString &item) override {}
    bool SelectionFollowsMouse() const override { return false; }
    bool TestSwitch() const override { return false; }
    StrokePreferences GetStrokePreferences() const override { return {}; }
    int UnshiftedKey(const QKeyEvent &event) const override;
};

inline InteractionServices &InteractionHost() { return InteractionServices::Get(); }
