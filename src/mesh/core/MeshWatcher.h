#pragma once
// Layers above the mesh model that keep references to meshes (selection sets,
// property windows, layer lists) watch for their destruction through this interface, and
// those that keep face numbers hear here when a command moves a level's faces to other
// numbers: every watcher must answer both, so no holder of face numbers is left out.

#include <vector>

class Mesh;

class MeshWatcher {
public:
    virtual void MeshDestroyed(Mesh &mesh) = 0;
    // The face at number f of the level is at number to[f] now (numbers from to.size() on
    // stay). A deleted face moves past the level's face count, where it waits for an undo,
    // which moves every face back by the inverse.
    virtual void FacesMoved(Mesh &mesh, const std::vector<unsigned> &to) = 0;
    // A level that holds part of its faces names them by numbers of the whole level; when the
    // level below moves its faces those numbers change, its own places stay: the face it named
    // g names to[g] now (numbers from to.size() on stay).
    virtual void FacesRenamed(Mesh &mesh, const std::vector<unsigned> &to) = 0;

    // Watchers are not owned; a watcher removes itself before it goes.
    static void Add(MeshWatcher *watcher);
    static void Remove(MeshWatcher *watcher);
    static void NotifyDestroyed(Mesh &mesh);
    static void NotifyFacesMoved(Mesh &mesh, const std::vector<unsigned> &to);
    static void NotifyFacesRenamed(Mesh &mesh, const std::vector<unsigned> &to);

protected:
    ~MeshWatcher() = default;
};
