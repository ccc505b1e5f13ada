#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/Commands.h"
#include "interaction/commands/TargetRule.h"
#include "interaction/commands/TopologicalSymmetry.h"
#include "interaction/commands/ViewCommandHost.h"
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/math/AABB.h"
#include "mesh/object/Object.h"
#include "operations/selection/SelectFaceOperation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "mesh/object/ShownSelection.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

using General::Vector;

namespace {

// The picture follows the new camera, and the pick and the brush ring with it.
void AfterFocus(Interface &owner)
{
    Interface::Redraw();
    owner.UpdateMousePosition(owner.m_fMouseX * float(InteractionHost().GetViewWidth()),
                              owner.m_fMouseY * float(InteractionHost().GetViewHeight()));
}

// Grows the selection or selects the border edge on every level of the target objects as
// one undoable action; an action that would select nothing is not recorded.
void SelectAroundSelection(Interface &owner, bool grow)
{
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    Operations::SelectFaceOperation operation(nullptr, nullptr, 0);
    bool anyFace = false;
    for (Object *object : Commands::FindTargets(owner, *scene).objects) {
        for (SubdivLevel *level = object->GetBaseLevel(); level; level = level->GetNextLevel(false)) {
            if (grow && !HasShownSelection(*level))
                continue;
            if (grow)
                operation.GrowSelection(level);
            else
                operation.SelectBorderEdge(level);
            anyFace = anyFace || level->m_aSelectedFaces.GetItemCount() > 0;
        }
    }
    if (anyFace)
        Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, true);
    else if (grow)
        General::Shell().SetStatusMessage(Commands::Tr("Nothing to grow: no face is selected."), 1);
    else
        General::Shell().SetStatusMessage(
            Commands::Tr("No border edge selected: the objects reached have no open border."), 1);
}

struct MirrorCommand {
    const char *m_pHandler;
    int m_iMode;
    Vector m_vNormal;
};

}  // namespace

void Commands::InstallSymmetryCommands(EventHandler &handlers, Interface &owner)
{
    static const MirrorCommand kMirrors[] = {
        {"Mirror off", 0, Vector(0, 0, 0)},   {"Mirror X", 1, Vector(1, 0, 0)}, {"Mirror Y", 1, Vector(0, 1, 0)},
        {"Mirror Z", 1, Vector(0, 0, 1)}, {"Mirror tangent", -1, Vector(0, 0, 0)},
    };
    for (const MirrorCommand &mirror : kMirrors) {
        handlers.SetBody(mirror.m_pHandler, [&mirror](int event) -> Function * {
            if (!Commands::OnPress(event))
                return nullptr;
            ViewCommands().SetMirror(mirror.m_iMode, mirror.m_vNormal);
            InteractionHost().RefreshBrushPage();
            return nullptr;
        }, EventHandler::Reach::kShownOnly, EventHandler::Acts::kOnPress);
    }
    handlers.SetBody("Set symmetry", [](int event) -> Function * {
        if (!Commands::OnPress(event))
            return nullptr;
        Log("Set symmetry\n");
        if (Scene *scene = Scene::GetCurrent())
            SetTopologicalSymmetry(*scene);
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    for (const bool grow : {true, false}) {
        handlers.SetBody(grow ? "Grow selection" : "Select border edge", [&owner, grow](int event) -> Function * {
            if (Commands::OnPress(event))
                SelectAroundSelection(owner, grow);
            return nullptr;
        }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    }
    handlers.SetBody("Focus on mouse", [&owner](int event) -> Function * {
        if (!Commands::OnPress(event))
            return nullptr;
        Log("Camera focus on mouse\n");
        Scene *scene = Scene::GetCurrent();
        Camera *camera = scene ? scene->m_pActiveCamera : nullptr;
        if (!camera || !owner.m_cHit.mesh) {
            General::Shell().SetStatusMessage(Commands::Tr("Nothing to focus on: no object is under the pointer."), 1);
            return nullptr;
        }
        // The brush, fitted to the mesh, sets how much of the surface the focus frames. The
        // settings file may hold any dolly amount: only a positive one scales the brush.
        float radius = camera->m_aNearPlane.GetValue();
        const float dolly = ViewCommands().DollyAmount();
        if (owner.m_pCurrentTool && dolly > 0.0f)
            radius = owner.m_pCurrentTool->GetSize() * 100.0f / dolly;
        // Never farther out than the camera stands: a detail zoomed in to stays as large.
        const float standing = (owner.m_cHit.position - camera->GetPosition()).Length();
        radius = std::min(radius, standing * std::tan(camera->m_aFOV.GetValue() * 0.5f));
        camera->FocusOn(owner.m_cHit.position, radius);
        camera->LogUnderTest("focus");
        AfterFocus(owner);
        return nullptr;
    }, EventHandler::Reach::kShownOnly, EventHandler::Acts::kOnPress);
    handlers.SetBody("Focus on selection", [&owner](int event) -> Function * {
        if (!Commands::OnPress(event))
            return nullptr;
        Log("Camera focus on selection\n");
        Scene *scene = Scene::GetCurrent();
        Camera *camera = scene ? scene->m_pActiveCamera : nullptr;
        if (!camera)
            return nullptr;
        // An object's box counts the faces of its base on the drive where they were parked.
        AABB box;
        const bool faces = scene->HasSelectedFaces();
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            Object *object = scene->GetObject(i);
            if (!faces || object->HasSelectedFaces())
                box.Extend(object->GetWorldAABB(true));
        }
        // An empty box has no centre and a negative size: there is nothing to frame.
        if (box.IsEmpty()) {
            General::Shell().SetStatusMessage(QStringLiteral("Nothing to focus on."), 1);
            return nullptr;
        }
        camera->FocusOn((box.m_vMin + box.m_vMax) * 0.5f, box.GetMaxSize());
        AfterFocus(owner);
        return nullptr;
    }, EventHandler::Reach::kShownOnly, EventHandler::Acts::kOnPress);
    handlers.SetBody("Recreate UVs", [](int event) -> Function * {
        Scene *scene = Scene::GetCurrent();
        if (!Commands::OnPress(event) || !scene || scene->GetObjectCount() == 0)
            return nullptr;
        const Commands::BeforeCommand said;
        std::vector<Object *> changed, locked;
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            Object *object = scene->GetObject(i);
            if (object->m_bLocked)
                locked.push_back(object);
            else if (object->GetHighestLevel()->RecreateUVs(false))
                changed.push_back(object);
        }
        if (changed.empty() && !locked.empty() && size_t(scene->GetObjectCount()) == locked.size()) {
            Commands::SayLocked("Recreate Level UVs", locked);
            return nullptr;
        }
        // A level that has no level below, or has its coordinates whole, keeps them: the
        // history and the scene's state stay as they were.
        if (changed.empty()) {
            General::Shell().SetStatusMessage(
                QCoreApplication::translate("Interface", "Recreate Level UVs: no level took new texture coordinates "
                                                         "(a level 0 keeps its own, a whole level keeps those it has)."),
                1);
            return nullptr;
        }
        // Records of the curve or the coordinates before no longer fit: the history goes.
        Interface::ClearHistory();
        Interface::Redraw();
        Commands::SayDone(said, Commands::Tr("Recreated the texture coordinates of the highest level of %1.")
                                    .arg(Commands::Names(changed)));
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    handlers.SetBody("Rebuild octree", [&owner](int event) -> Function * {
        Scene *scene = Scene::GetCurrent();
        if (!Commands::OnPress(event) || !scene)
            return nullptr;
        for (Object *object : Commands::FindTargets(owner, *scene).objects) {
            for (SubdivLevel *level = object->GetBaseLevel(); level; level = level->GetNextLevel(false)) {
                level->GetAABB(true);
                level->BuildOctree();
            }
        }
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    // Undo and redo read back themselves the objects whose levels their records number whole.
    handlers.SetBody("Undo", [](int event) -> Function * {
        if (Commands::OnPress(event)) {
            Log("Undo\n");
            Interface::UndoRedo(Interface::UndoStack());
        }
        return nullptr;
    }, EventHandler::Reach::kShownOnly, EventHandler::Acts::kOnPress);
    handlers.SetBody("Redo", [](int event) -> Function * {
        if (Commands::OnPress(event)) {
            Log("Redo\n");
            Interface::UndoRedo(Interface::RedoStack());
        }
        return nullptr;
    }, EventHandler::Reach::kShownOnly, EventHandler::Acts::kOnPress);
}
