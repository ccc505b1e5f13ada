/*
 * Holds one program-wide list of watcher pointers and forwards mesh events to them in index order.
 */
#include "mesh/core/MeshWatcher.h"

#include "foundation/Containers.h"

namespace {
General::Store<MeshWatcher *> &Watchers()
{
    // Built on first use, so a watcher added during static initialization already finds the list.
    static General::Store<MeshWatcher *> watchers("mesh watchers");
    return watchers;
}
}  // namespace

void MeshWatcher::Add(MeshWatcher *watcher)
{
    // Removed first, so adding a watcher twice leaves one entry.
    Remove(watcher);
    Watchers().Add(watcher);
}

void MeshWatcher::Remove(MeshWatcher *watcher) { Watchers().Remove(watcher); }

void MeshWatcher::NotifyDestroyed(Mesh &mesh)
{
    // By index: a watcher may remove itself while it is told.
    for (unsigned i = 0; i < Watchers().GetItemCount(); ++i)
        Watchers()[i]->MeshDestroyed(mesh);
}

void MeshWatcher::NotifyFacesMoved(Mesh &mesh, const std::vector<unsigned> &to)
{
    // The count is read on each pass, which keeps the index in range if a call shortens the list.
    for (unsigned i = 0; i < Watchers().GetItemCount(); ++i)
        Watchers()[i]->FacesMoved(mesh, to);
}

void MeshWatcher::NotifyFacesRenamed(Mesh &mesh, const std::vector<unsigned> &to)
{
    for (unsigned i = 0; i < Watchers().GetItemCount(); ++i)
        Watchers()[i]->FacesRenamed(mesh, to);
}
