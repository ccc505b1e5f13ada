#pragma once
// A stream that stores a scene's outline: every field its file holds apart from the level data
// (whose changes the undo history accounts for) and the cameras' placement (moving the view is
// no change to save). It tells whether a scene differs from its file; it writes no file, and the
// record routines ask Leaves() where they leave something out.

#include "foundation/Stream.h"

class OutlineStream : public Stream {
public:
    OutlineStream() : Stream(QString(), true) {}

    // Whether `stream` stores an outline now.
    static bool Leaves(const Stream &stream)
    {
        const auto *outline = dynamic_cast<const OutlineStream *>(&stream);
        return outline && outline->m_bLeaving;
    }
    // Off while a record whose placement is its content is written (a camera bookmark).
    void SetLeaving(bool on) { m_bLeaving = on; }
    bool IsLeaving() const { return m_bLeaving; }

private:
    bool m_bLeaving = true;
};
