#pragma once
// Whether a scene differs from its file: the one answer Exit, New Scene, Open, Open Recent and
// the window's close button ask. It holds the two things that answer and is their one writer:
// - the history's mark, set by a change to what the outline leaves out (the level data) and
//   cleared when an undo or redo returns to where the history stood at the save;
// - the digest of the outline (SceneDigest) taken when the scene last matched its file:
//   every other field the file holds, with the placement a person set on a camera's page.
// What the outline leaves out, and why, is the one list OutlineStream::LeftOut. Moving the
// view changes neither; a digest that cannot be taken counts as a difference.

#include <cstdint>
#include <optional>

class Scene;

class UnsavedChanges {
public:
    // The scene differs from its file: the mark is set, or the outline is not as it was then
    // (or cannot be taken now, or could not be then).
    bool Differ(Scene &scene) const;
    // The scene is as its file has it (saved, opened, new): clears the mark, takes the
    // outline's digest and has each camera note its placement as the file's.
    void Matched(Scene &scene);

    // The history's mark: a change the outline cannot see, or no more of one.
    void Mark(bool changed = true) { m_bMarked = changed; }
    bool Marked() const { return m_bMarked; }

private:
    bool m_bMarked = false;
    bool m_bMatched = false;                // the scene matched its file at least once
    std::optional<uint64_t> m_iFileDigest;  // none when it could not be taken then
};
