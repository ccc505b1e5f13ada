#include "scene/UnsavedChanges.h"

#include "scene/Scene.h"
#include "scene/SceneDigest.h"
#include "scene/camera/Camera.h"

namespace {
std::optional<uint64_t> OutlineDigest(Scene &scene) { return SceneDigest::Of(scene); }
}  // namespace

UnsavedChanges::UnsavedChanges() : m_digest(&OutlineDigest) {}

void UnsavedChanges::TakeDigestWith(Digest digest) { m_digest = digest ? digest : &OutlineDigest; }

bool UnsavedChanges::Differ(Scene &scene) const
{
    if (m_bMarked)
        return true;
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
    m_bMatched = true;
    m_iFileDigest = m_digest(scene);
}
