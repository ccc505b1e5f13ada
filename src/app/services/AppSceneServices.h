#pragma once
// What the scene needs of the program: the controller's current tool, the view's camera
// and the curve editing; selection and visibility edits and the emptying of the histories
// go through the undo history as the base class runs them; the import and pick settings
// come from the preferences.

#include "operations/selection/SelectionEdits.h"

class CurveEditing;
class Tevrin;

class AppSceneServices : public Operations::SelectionSceneServices {
public:
    AppSceneServices(Tevrin &window, CurveEditing &editing) : m_rWindow(window), m_rEditing(editing) {}

    // Preferences > User Interface: the unit imports are read in and exports written in.
    int GetLinearUnit() const override;
    // Preferences > Backface: "Sculpt Both Sides".
    bool GetTwoSidedPick() const override;
    // Import Autofocus: "Empty Scene" frames the first import, "Always" every one, "Never" none.
    bool GetFrameFirstImport() const override;
    bool GetFrameEveryImport() const override;
    // The import size factor of the settings file: the first import sizes the tool by it.
    float GetImportSizeFactor() const override;
    // On only while a benchmark plays or records: a scene file then brings its tools and
    // its view's toggles along.
    bool GetLoadTools() const override;
    Brush *GetCurrentTool() const override;
    // The current tool's restart flag.
    bool CurrentToolRestarts() const override;
    void RecordBenchmarkLine(const QString &line) override;
    void EndCurveEditing() override;
    // The preferences' mirror pairs in use (none while symmetry is off or tangent).
    int GetMirrorPlaneCount() const override;
    void GetMirrorPlane(int index, General::Vector &point, General::Vector &normal) const override;
    bool GetLocalMirror() const override;
    Camera *GetViewCamera() const override;
    void SetViewCamera(Camera *camera) override;
    // While a benchmark plays or records, the live view's toggles go with the scene file.
    bool SerializeLiveView(Stream &stream) override;
    void ReleasePropertyWindows() override;
    // The import may have sized the tools to the mesh: open preferences windows and brush
    // pages show the values the tools now have.
    void ImportFinished() override;
    // The bookmarks of every tray, in tray order.
    std::vector<CameraBookmark> GetCameraBookmarks() const override;
    void StoreCameraBookmark(const QString &tray, const QString &item, const Camera &camera) override;
    // The displacement operations go with their scene; map-extraction nodes are not kept
    // with a scene.
    void DeleteSceneNodes(Scene &scene) override;
    void MoveSceneNodes(Scene &from, Scene &to) override;
    void WriteSceneNodes(Stream &stream, Scene &scene, int kind, bool wholeScene) override;
    bool ReadSceneNode(Stream &stream, Scene &scene, int kind) override;

private:
    Tevrin &m_rWindow;
    CurveEditing &m_rEditing;
};
