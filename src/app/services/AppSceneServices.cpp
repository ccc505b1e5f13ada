/*
 * Gives the scene its settings, current tool, mirror planes, camera and bookmarks, and carries its
 * displacement operations to and from the stream. Controller, view and preferences are looked up
 * on each call, so a query without them gets a plain answer such as null or zero. GetLoadTools
 * decides whether SerializeLiveView touches the stream at all. Mirror planes are read by asking
 * GetMirrorPlaneCount first and then GetMirrorPlane for each index below it.
 */
#include "app/services/AppSceneServices.h"

#include "app/services/CurveEditing.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/settings/Preferences.h"
#include "app/startup/CommandSwitches.h"
#include "foundation/Stream.h"
#include "app/window/Tevrin.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayItem.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "interaction/benchmark/BenchmarkRecorder.h"
#include "mapping/displacement/DisplaceOperation.h"
#include "scene/Brush.h"
#include "viewport/view/SceneView.h"

#include <algorithm>

int AppSceneServices::GetLinearUnit() const
{
    return Preferences::Value(&PreferenceValues::LinearUnit, 1);
}

bool AppSceneServices::GetTwoSidedPick() const
{
    return Preferences::Value(&PreferenceValues::SculptBothSides, false);
}

bool AppSceneServices::GetFrameFirstImport() const
{
    return Preferences::Value(&PreferenceValues::ImportFocusEmptyScene, true);
}

bool AppSceneServices::GetFrameEveryImport() const
{
    return Preferences::Value(&PreferenceValues::ImportFocusAlways, false);
}

float AppSceneServices::GetImportSizeFactor() const
{
    return Preferences::Value(&PreferenceValues::ImportSizeFactor, 0.1f);
}

bool AppSceneServices::GetLoadTools() const { return CommandSwitches::s_bBenchmark || CommandSwitches::s_bSaveBenchmark; }

Brush *AppSceneServices::GetCurrentTool() const
{
    return Interface::Get() ? Interface::Get()->m_pCurrentTool : nullptr;
}

// Goes through GetCurrentTool, so a missing controller and a missing tool both count as not
// restarting.
bool AppSceneServices::CurrentToolRestarts() const
{
    const Brush *tool = GetCurrentTool();
    return tool && tool->m_bRestart;
}

void AppSceneServices::EndCurveEditing() { m_rEditing.End(); }

int AppSceneServices::GetMirrorPlaneCount() const
{
    const Preferences *preferences = Preferences::Get();
    // Zero and negative counts leave here, before the cast to unsigned below could turn -1 into a
    // huge number.
    if (!preferences || preferences->MirrorCount <= 0)
        return 0;
    // The count may ask for more planes than are stored, and a plane needs both its normal and its
    // offset. With a count of 3, two normals and three offsets, at most 2 planes remain; if the
    // second normal has zero length, the loop below stops at 1.
    const unsigned stored = std::min({unsigned(preferences->MirrorCount), preferences->MirrorNormals.GetItemCount(),
                                      preferences->MirrorOffsets.GetItemCount()});
    // A pair without a normal names no plane: the planes end there.
    unsigned count = 0;
    while (count < stored && preferences->MirrorNormals[count].Length() > 0.0f)
        ++count;
    return int(count);
}

// An index outside the counted planes leaves point and normal as the caller set them, so they hold
// a plane only for 0 up to the count minus one.
void AppSceneServices::GetMirrorPlane(int index, General::Vector &point, General::Vector &normal) const
{
    const Preferences *preferences = Preferences::Get();
    if (!preferences || index < 0 || index >= GetMirrorPlaneCount())
        return;
    // The stored normal may have any length: (0, 0, 2) comes out as (0, 0, 1). Counted planes have
    // a length above zero, so there is a direction to scale.
    normal = preferences->MirrorNormals[unsigned(index)].Normalized();
    point = preferences->MirrorOffsets[unsigned(index)];
}

bool AppSceneServices::GetLocalMirror() const
{
    const Preferences *preferences = Preferences::Get();
    return preferences && preferences->MirrorLocal;
}

Camera *AppSceneServices::GetViewCamera() const
{
    return m_rWindow.GetView() ? m_rWindow.GetView()->GetCamera() : nullptr;
}

void AppSceneServices::SetViewCamera(Camera *camera)
{
    if (SceneView *view = m_rWindow.GetView())
        view->SetCamera(camera);
}

bool AppSceneServices::SerializeLiveView(Stream &stream)
{
    SceneView *view = m_rWindow.GetView();
    if (!view || !GetLoadTools())
        return false;
    // Only reading changes the toggles, so the view is repainted after a successful read and not
    // after a write.
    if (view->m_cToggles.Serialize(stream) && !stream.IsStoring())
        view->update();
    return true;
}

void AppSceneServices::ReleasePropertyWindows() { m_rWindow.ReleasePropertyWindows(); }

void AppSceneServices::ImportFinished()
{
    // Several preferences windows can be open, so the chain is followed to its end and each one is
    // refreshed.
    for (auto *window = GUI::PreferencesDialog::First(); window;
         window = static_cast<GUI::PreferencesDialog *>(window->GetNext()))
        window->Refresh();
    InteractionHost().RefreshBrushPage();
}

void AppSceneServices::RecordBenchmarkLine(const QString &line)
{
    if (const Interface *controller = Interface::Get(); controller && controller->GetRecorder())
        controller->GetRecorder()->WriteLine(line);
}

std::vector<CameraBookmark> AppSceneServices::GetCameraBookmarks() const
{
    std::vector<CameraBookmark> bookmarks;
    for (const GUI::MTray *tray : GUI::AllTrays())
        for (GUI::TrayItem *item : tray->GetItems())
            if (const auto *bookmark = dynamic_cast<GUI::BookmarkItem *>(item); bookmark && bookmark->GetCamera())
                bookmarks.push_back(CameraBookmark{tray->objectName(), bookmark->GetName(), bookmark->GetCamera()});
    return bookmarks;
}

// Replaces the camera of the bookmark with this name, or adds a new bookmark when the tray has no
// item so named.
void AppSceneServices::StoreCameraBookmark(const QString &tray, const QString &item, const Camera &camera)
{
    GUI::MTray *target = m_rWindow.OpenTray(tray);
    if (!target)
        return;
    for (GUI::TrayItem *existing : target->GetItems())
        if (existing->GetName() == item) {
            if (auto *bookmark = dynamic_cast<GUI::BookmarkItem *>(existing))
                bookmark->SetCamera(camera);
            // The name is taken even when the item is no bookmark: that item stays as it is and no
            // second one of the same name is added.
            return;
        }
    auto bookmark = std::make_unique<GUI::BookmarkItem>(item, item, false);
    bookmark->SetCamera(camera);
    // The tray takes ownership here, so the camera is set beforehand, while the pointer is still
    // ours.
    target->AddItem(std::move(bookmark));
}

namespace {

// The scene file's node lists: kind 0 holds the displacement operations.
constexpr int kDisplacementNodes = 0;

}  // namespace

void AppSceneServices::DeleteSceneNodes(Scene &scene) { Displacement::DisplaceOperation::DeleteSceneOperations(scene); }

void AppSceneServices::MoveSceneNodes(Scene &from, Scene &to)
{
    Displacement::DisplaceOperation::MoveSceneOperations(from, to);
}

// Kinds other than 0 write nothing, and the last argument has no influence on what is written.
void AppSceneServices::WriteSceneNodes(Stream &stream, Scene &scene, int kind, bool)
{
    if (kind == kDisplacementNodes)
        Displacement::DisplaceOperation::WriteSceneOperations(stream, scene);
}

bool AppSceneServices::ReadSceneNode(Stream &stream, Scene &scene, int kind)
{
    // For another kind the test stops before the read, so false comes back with the stream
    // position unchanged.
    return kind == kDisplacementNodes && Displacement::DisplaceOperation::ReadSceneOperation(stream, scene);
}
