#pragma once
// Whether a scene differs from its file: the one answer Exit, New Scene, Open, Open Recent and
// the window's close button ask. It holds the three things that answer and is their one writer:
// - the history's mark, set by a change to what the outline leaves out (the level data) and
//   cleared when an undo or redo returns to where the history stood at the save, with that
//   place and whether a change the history does not hold was made since;
// - the faces shown or hidden, selected or deselected since: the changes to the level data told
//   apart without the mark, so that a face hidden and shown again (an object's eye off and on),
//   or selected and deselected again, leaves nothing;
// - the digest of the outline (SceneDigest) taken when the scene last matched its file:
//   every other field the file holds, with the placement a person set on a camera's page.
// What the outline leaves out, and why, is the one list OutlineStream::LeftOut. Moving the
// view changes neither; a digest that cannot be taken counts as a difference.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class Scene;

class UnsavedChanges {
public:
    UnsavedChanges();
    // The scene differs from its file: the mark is set, a face's visibility is not the file's,
    // or the outline is not as it was then (or cannot be taken now, or could not be then).
    bool Differ(Scene &scene) const;
    // The scene is as its file has it (saved, opened, new): clears the mark, takes the
    // outline's digest and has each camera note its placement as the file's.
    void Matched(Scene &scene);

    // The history's mark: a change the outline cannot see, or no more of one.
    void Mark(bool changed = true) { m_bMarked = changed; }
    bool Marked() const { return m_bMarked; }

    // Where the undo history stands (`at`, its end) when a change begins: the first change
    // after the scene matched its file notes it as the place an undo or redo returns to.
    void NoteHistory(uint64_t at)
    {
        if (m_bMarked)
            return;
        m_iHistoryAt = at;
        m_bUnrecorded = false;
    }
    // A change the history does not hold (not recorded, not taken back whole, or the history
    // emptied): no undo or redo brings the scene back to its file's state after it.
    void ChangeUnrecorded() { m_bUnrecorded = true; }
    bool HasUnrecordedChange() const { return m_bUnrecorded; }
    // An action is recorded with the history's end at `at`: below the noted place (after an
    // undo past it), the way back to the file's state went with the redo history.
    void Recording(uint64_t at)
    {
        if (at < m_iHistoryAt)
            m_bUnrecorded = true;
    }
    // Whether the history's end at `at` is the noted place, every change since held by it.
    bool HistoryAtMatch(uint64_t at) const { return !m_bUnrecorded && at == m_iHistoryAt; }

    // Faces of the level whose packed id is `mesh` were shown or hidden: each call turns over
    // whether each face's visibility is the file's, so an edit and its undo cancel out. The
    // faces are numbered as the level stands; a command that moves them tells FacesMoved.
    // False when memory is refused: the scene then differs until it next matches its file.
    bool FacesShownOrHidden(int32_t mesh, const std::vector<unsigned> &faces);
    // As above, for faces selected or deselected.
    bool FacesSelectedOrNot(int32_t mesh, const std::vector<unsigned> &faces);
    // The faces of that level moved: face f is at to[f] now (MeshWatcher::FacesMoved), in
    // both tables.
    void FacesMoved(int32_t mesh, const std::vector<unsigned> &to);

    // How the outline's digest is taken: SceneDigest::Of, or what a test puts in its place
    // (one that cannot take it). Null puts SceneDigest::Of back.
    using Digest = std::optional<uint64_t> (*)(Scene &);
    void TakeDigestWith(Digest digest);

private:
    Digest m_digest;
    bool m_bMarked = false;
    uint64_t m_iHistoryAt = 0;   // the history's end at the first change after the match
    bool m_bUnrecorded = false;  // a change since that the history does not hold
    // Turns over whether each face's flag is the file's, in the map of that flag.
    bool Turn(std::map<int32_t, std::vector<bool>> &turned, int32_t mesh, const std::vector<unsigned> &faces);

    std::map<int32_t, std::vector<bool>> m_aTurned;    // per level, the faces not shown as in the file
    std::map<int32_t, std::vector<bool>> m_aSelected;  // per level, the faces not selected as in the file
    uint64_t m_iTurned = 0;                            // how many those are, of both
    bool m_bTurnedLost = false;                      // memory was refused for them
    bool m_bMatched = false;                // the scene matched its file at least once
    std::optional<uint64_t> m_iFileDigest;  // none when it could not be taken then
};
