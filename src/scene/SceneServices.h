#pragma once
// What the scene needs of the layers above it: preference values, the interaction
// layer's curve editing, undo history and current tool, the 3D view's camera, and the
// map-extraction nodes that belong to a scene. The application installs its
// implementation; until then every call answers as a program without those layers would.
//
// Face selection and visibility changes go through the undo history: the scene describes
// the change and hands it here.

#include "foundation/Installable.h"
#include "foundation/math/Vector.h"

#include <QString>

#include <utility>
#include <vector>

class Brush;
class Camera;
class Scene;
class Stream;
class SubdivLevel;

// A camera bookmark as the trays hold it: the tray's name, the item's name and the camera
// the item keeps (owned by the tray item).
struct CameraBookmark {
    QString tray;
    QString item;
    const Camera *camera = nullptr;
};

// One face edit across levels: per level, the faces and the state each is to take.
struct FaceEdit {
    struct Target {
        SubdivLevel *level;
        std::vector<std::pair<unsigned, bool>> faces;
    };
    std::vector<Target> targets;
    // The edit selects whole objects (the Objects tool's rectangle): its undo says so.
    bool wholeObjects = false;

    // A new target for the level, which the following faces go to.
    Target &AddTarget(SubdivLevel *level) { return targets.emplace_back(Target{level, {}}); }
};

class SceneServices : public General::Installable<SceneServices> {
public:
    class Quiet;
    virtual ~SceneServices() = default;

    // --- preferences ----------------------------------------------------------------
    // The linear unit of imports: 0 millimetre, 1 centimetre, 2 metre, 3 inch.
    virtual int GetLinearUnit() const = 0;
    // The mirror planes that picking reflects through, as point and normal.
    virtual int GetMirrorPlaneCount() const = 0;
    virtual void GetMirrorPlane(int index, General::Vector &point, General::Vector &normal) const = 0;
    // Whether mirror planes live in the space of the picked object.
    virtual bool GetLocalMirror() const = 0;
    // Whether picks hit back faces too.
    virtual bool GetTwoSidedPick() const = 0;
    // Whether the camera frames the first import into an empty scene, and every import.
    virtual bool GetFrameFirstImport() const = 0;
    virtual bool GetFrameEveryImport() const = 0;
    // The tool size after the first import, as a fraction of the mesh's largest side.
    virtual float GetImportSizeFactor() const = 0;
    // Whether a scene file's tool records replace the program's tools (benchmark runs only).
    virtual bool GetLoadTools() const = 0;
    // Adds one line to the benchmark script being recorded; nothing when none is.
    virtual void RecordBenchmarkLine(const QString &line) = 0;

    // --- interaction ------------------------------------------------------------------
    // Whether the current tool restarts its stroke at every sample (its restart flag).
    virtual bool CurrentToolRestarts() const = 0;
    // The tool that brushes use now; null when there is none.
    virtual Brush *GetCurrentTool() const = 0;
    // Ends and drops the curve editing state, if any.
    virtual void EndCurveEditing() = 0;
    // Empties the undo and redo histories; false when none was emptied.
    virtual bool ClearHistory() = 0;
    // Runs the selection edit (state true = selected) through the undo history.
    virtual void ExecuteSelection(const FaceEdit &edit) = 0;
    // Runs the visibility edit (state true = shown) through the undo history.
    virtual void ExecuteVisibility(const FaceEdit &edit) = 0;

    // --- 3D view ----------------------------------------------------------------------
    virtual Camera *GetViewCamera() const = 0;
    virtual void SetViewCamera(Camera *camera) = 0;
    // Transfers the live view's stored toggles when a scene file is to carry them
    // (benchmark runs only); false lets the scene transfer a default view's record instead.
    virtual bool SerializeLiveView(Stream &stream) = 0;

    // --- camera bookmarks of the trays ------------------------------------------------
    virtual std::vector<CameraBookmark> GetCameraBookmarks() const = 0;
    // Finds or makes the tray and its bookmark item, and gives the item this camera.
    virtual void StoreCameraBookmark(const QString &tray, const QString &item, const Camera &camera) = 0;

    // Every open properties window lets go of the node it shows.
    virtual void ReleasePropertyWindows() = 0;
    // After an import, or an opened scene that sized the tools: an open preferences window
    // shows the new values and an open properties window its tool page.
    virtual void ImportFinished() = 0;

    // --- nodes that belong to a scene ------------------------------------------------
    // Deletes the displacement nodes and the map-extraction nodes of the scene.
    virtual void DeleteSceneNodes(Scene &scene) = 0;
    // Points the map-extraction nodes of `from` at `to`.
    virtual void MoveSceneNodes(Scene &from, Scene &to) = 0;
    // The scene file's node lists: kind 0 the displacement nodes, kind 1 the map-extraction
    // nodes. Writing puts a byte 1 and the record of each node to be written (with
    // wholeScene off, only the map-extraction node picked in the node view); the caller
    // ends the list. Reading makes one node of the kind for `scene` from the record that
    // follows; false refuses the file.
    virtual void WriteSceneNodes(Stream &stream, Scene &scene, int kind, bool wholeScene) = 0;
    virtual bool ReadSceneNode(Stream &stream, Scene &scene, int kind) = 0;
};

// Preference defaults, no view, no history: face edits are made directly.
class SceneServices::Quiet : public SceneServices {
public:
    int GetLinearUnit() const override { return 1; }
    int GetMirrorPlaneCount() const override { return 0; }
    void GetMirrorPlane(int, General::Vector &, General::Vector &) const override {}
    bool GetLocalMirror() const override { return false; }
    bool GetTwoSidedPick() const override { return false; }
    bool GetFrameFirstImport() const override { return true; }
    bool GetFrameEveryImport() const override { return false; }
    float GetImportSizeFactor() const override { return 0.1f; }
    bool GetLoadTools() const override { return false; }
    void RecordBenchmarkLine(const QString &) override {}
    bool CurrentToolRestarts() const override { return false; }
    Brush *GetCurrentTool() const override { return nullptr; }
    void EndCurveEditing() override {}
    bool ClearHistory() override { return false; }
    void ExecuteSelection(const FaceEdit &edit) override;
    void ExecuteVisibility(const FaceEdit &edit) override;
    Camera *GetViewCamera() const override { return nullptr; }
    void SetViewCamera(Camera *) override {}
    bool SerializeLiveView(Stream &) override { return false; }
    std::vector<CameraBookmark> GetCameraBookmarks() const override { return {}; }
    void StoreCameraBookmark(const QString &, const QString &, const Camera &) override {}
    void ReleasePropertyWindows() override {}
    void ImportFinished() override {}
    void DeleteSceneNodes(Scene &) override {}
    void MoveSceneNodes(Scene &, Scene &) override {}
    void WriteSceneNodes(Stream &, Scene &, int, bool) override {}
    bool ReadSceneNode(Stream &, Scene &, int) override { return false; }
};

inline SceneServices &SceneHost() { return SceneServices::Get(); }
