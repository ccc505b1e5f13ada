/*
 * Answers whether a scene differs from its file by joining the history's mark, a count of faces
 * turned from the file's state and a digest of the outline. Matched resets all of them to the
 * present scene. Differ tries the cheap signals first and takes a digest only when they report
 * nothing.
 */
#include "scene/UnsavedChanges.h"

#include "scene/Scene.h"
#include "scene/SceneDigest.h"
#include "scene/camera/Camera.h"

#include <algorithm>
#include <new>

namespace {
std::optional<uint64_t> OutlineDigest(Scene &scene) { return SceneDigest::Of(scene); }
}  // namespace

UnsavedChanges::UnsavedChanges() : m_digest(&OutlineDigest) {}

void UnsavedChanges::TakeDigestWith(Digest digest) { m_digest = digest ? digest : &OutlineDigest; }

bool UnsavedChanges::Differ(Scene &scene) const
{
    if (m_bMarked || m_iTurned || m_bTurnedLost)
        return true;
    // Before the first match there is no digest to compare with, so only the signals above can
    // report a change.
    if (!m_bMatched)
        return false;
    const std::optional<uint64_t> now = m_digest(scene);
    return !now || !m_iFileDigest || *now != *m_iFileDigest;
}

void UnsavedChanges::Matched(Scene &scene)
{
    // The cameras first: the outline takes the placement they note.
    for (Camera *camera = scene.m_pCameras; camera; camera = camera->m_pNext.get())
        camera->MatchesFile();
    if (scene.m_pActiveCamera)
        scene.m_pActiveCamera->MatchesFile();
    m_bMarked = false;
    m_bUnrecorded = false;
    m_aTurned.clear();
    m_aSelected.clear();
    m_iTurned = 0;
    m_bTurnedLost = false;
    m_bMatched = true;
    m_iFileDigest = m_digest(scene);
}

bool UnsavedChanges::FacesShownOrHidden(int32_t mesh, const std::vector<unsigned> &faces)
{
    return Turn(m_aTurned, mesh, faces);
}

bool UnsavedChanges::FacesSelectedOrNot(int32_t mesh, const std::vector<unsigned> &faces)
{
    return Turn(m_aSelected, mesh, faces);
}

bool UnsavedChanges::Turn(std::map<int32_t, std::vector<bool>> &levels, int32_t mesh,
                          const std::vector<unsigned> &faces)
{
    if (faces.empty())
        return true;
    try {
        std::vector<bool> &turned = levels[mesh];
        const unsigned highest = *std::max_element(faces.begin(), faces.end());
        if (highest >= turned.size())
            turned.resize(size_t(highest) + 1);
        // Hiding faces 3 and 7 raises the count to 2, and showing them again returns it to 0. What
        // can run out of memory comes before this loop, so a refusal leaves flags and count in
        // step.
        for (unsigned face : faces) {
            turned[face] = !turned[face];
            m_iTurned = turned[face] ? m_iTurned + 1 : m_iTurned - 1;
        }
    } catch (const std::bad_alloc &) {
        m_bTurnedLost = true;
        return false;
    }
    return true;
}

void UnsavedChanges::FacesMoved(int32_t mesh, const std::vector<unsigned> &to)
{
    for (auto *levels : {&m_aTurned, &m_aSelected}) {
        const auto found = levels->find(mesh);
        if (found == levels->end())
            continue;
        std::vector<bool> &turned = found->second;
        try {
            // A second table keeps moves from overwriting flags not yet read: with `to` = {2, 0,
            // 1}, a flag on face 0 goes to 2. Faces beyond `to` keep their number. The count stays
            // right as long as no two faces share a destination.
            std::vector<bool> moved(std::max(turned.size(), to.size()));
            for (size_t f = 0; f < turned.size(); ++f)
                if (turned[f])
                    moved[f < to.size() ? to[f] : f] = true;
            turned = std::move(moved);
        } catch (const std::bad_alloc &) {
            m_bTurnedLost = true;
        }
    }
}
