#include "scene/UnsavedChanges.h"

#include "scene/Scene.h"
#include "scene/SceneDigest.h"
#include "scene/camera/Camera.h"

bool UnsavedChanges::Differ(Scene &scene) const
{
    if (m_bMarked)
        return true;
    if (!m_bMatched)
        return false;
    const std::optional<uint64_t> now = SceneDigest::Of(scene);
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
    m_bMatched = true;
    m_iFileDigest = SceneDigest::Of(scene);
}
