#pragma once
// A stream that stores a scene's outline: every field its file holds apart from those named in
// LeftOut below. It tells whether a scene differs from its file; it writes no file, and each
// record routine that leaves something out asks Leaves() with the entry it leaves out.

#include "foundation/Stream.h"

class OutlineStream : public Stream {
public:
    // What the outline leaves out, and why: every field a file holds that a change to asks
    // nothing about, or is asked about by another road, is one of these.
    enum class LeftOut {
        // The levels' vertices and faces: the undo history accounts for their changes, and
        // UnsavedChanges for the faces shown or hidden.
        kLevelData,
        // A layer's offsets: they are level data of the layer, as kLevelData.
        kLayerOffsets,
        // The tools: they are the program's, an opened scene keeps its own.
        kTools,
        // The view's toggles: the view's, as its placement is.
        kViewToggles,
        // Where a camera stands and looks: orbit, pan, zoom and focus move it and are no change
        // to save. The placement a person sets on a page goes in instead (Camera's record).
        kCameraPlacement,
        // Planes a focus fitted: part of moving the view; the replaced planes go in instead.
        kFittedPlanes,
        // A camera's navigation sensitivities: they follow the preferences, not the scene.
        kSensitivities,
        // Flags and matrices worked out from the values: the values go in.
        kDerivedMatrices,
    };

    OutlineStream() : Stream(QString(), true) {}

    // Whether `stream` stores an outline now, and so leaves `what` out.
    static bool Leaves(const Stream &stream, LeftOut what)
    {
        (void)what;  // named at each call so a left-out field is a decision found here
        const auto *outline = dynamic_cast<const OutlineStream *>(&stream);
        return outline && outline->m_bLeaving;
    }
    // Off while a record whose placement is its content is written (a camera bookmark).
    void SetLeaving(bool on) { m_bLeaving = on; }
    bool IsLeaving() const { return m_bLeaving; }

private:
    bool m_bLeaving = true;
};
