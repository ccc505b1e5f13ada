// The pop-up menus of scene items: each builds its rows, lets the window run the menu and
// carries out the chosen entry at once. Deleting objects, curves and selection sets and
// activating a selection set go through undoable operations; renames and the other deletions
// change the scene directly.
#include "interaction/Interface.h"

#include "foundation/Diagnostics.h"
#include "foundation/DistinctNames.h"
#include "foundation/ShellServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "interaction/commands/SelectionSetCommands.h"
#include "mesh/core/Mesh.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "operations/CurveOperation.h"
#include "operations/objects/DeleteObjectOperation.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Material rows get ids from here up, far above the fixed row ids (0 to 6), so one comparison
// tells the two kinds apart. A material with index 3 becomes row 65539, and taking the base off
// again gives 3.
constexpr int kMaterialBase = 65536;

QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }

MenuRow Row(const char *text, int id, bool enabled = true) { return MenuRow{Tr(text), id, enabled, {}}; }
MenuRow Separator() { return MenuRow{}; }

// The new name, or false when the user cancelled or left it empty.
bool AskName(const QString &current, QString &name)
{
    return InteractionHost().AskText(Tr("Enter new name:"), current, name) && !name.isEmpty();
}

// Calls the setter before returning, and only for an accepted, non-empty name. The object list is
// refreshed after a cancel too.
void Rename(const QString &current, const std::function<void(const QString &)> &set)
{
    QString name;
    if (AskName(current, name))
        set(name);
    InteractionHost().RefreshObjectList();
}

// After a deletion: the whole view is drawn again.
void RedrawScene()
{
    // With no scene or no active camera the view region is left alone, but the repaint is still
    // requested.
    Scene *scene = Scene::GetCurrent();
    if (scene && scene->m_pActiveCamera)
        scene->m_pActiveCamera->ResetViewRegion(false);
    InteractionHost().RepaintView();
}

// Runs the operation as a new user action; the scene is marked modified either way. The
// lists then show what it changed (an object or a curve gone, a selection set left empty
// gone with its object), as they do after its undo.
void RecordAction(Operations::Operation &operation)
{
    // The operation has to run before the refreshes below, since the lists are rebuilt from what
    // it changed.
    Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, true);
    InteractionHost().RefreshObjectList();
    InteractionHost().RefreshLayers();
    MeshHost::Get().RefreshObjectInfo();
}

int Choose(const QList<MenuRow> &rows, const QPoint &position) { return FileHost().ChooseFromMenu(rows, position); }

}  // namespace

// Gives one more than the highest index in use, so a new material never shares a row id with a
// listed one in the object menu. Indices 0, 2 and 5 give 6, the gaps staying unfilled; an empty
// list gives 0.
int Interface::NextMaterialNumber()
{
    const Surface::MaterialList &materials = Surface::Materials();
    int next = 0;
    for (int i = 0; i < materials.Count(); ++i)
        next = std::max(next, materials.At(i)->GetIndex() + 1);
    return next;
}

void Interface::CameraContextMenu(Camera *camera, const QPoint &position)
{
    Scene *scene = Scene::GetCurrent();
    if (!camera || !scene)
        return;
    // The first camera heads the chain and has no previous link it could be unhooked from.
    // Deleting the active camera would leave m_pActiveCamera pointing at a destroyed object.
    const bool deletable = camera != scene->m_pCameras && camera != scene->m_pActiveCamera;
    switch (Choose({Row("Look Through", 0), Row("Rename Camera", 1), Row("Delete Camera", 2, deletable), Separator(),
                    Row("Properties", 3)},
                   position)) {
    case 0:
        if (Interface *controller = Get())
            controller->SetActiveCamera(camera);
        break;
    case 1:
        Rename(camera->GetName(), [camera](const QString &name) { camera->m_sCameraName = name; });
        break;
    case 2: {
        // Tested again here so that the rule does not depend on the menu honouring the greyed-out
        // row.
        if (!deletable)
            break;
        // The chain's head is a plain pointer owned by the scene; the rest hang from it.
        for (Camera *previous = scene->m_pCameras; previous; previous = previous->m_pNext.get())
            if (previous->m_pNext.get() == camera) {
                // Moving the link out makes this local the owner of the camera, and the next line
                // hangs the rest of the chain on the predecessor. Deleting B from A, B, C leaves A
                // linked to C. B is destroyed when this block is left, before the lists refresh,
                // so the camera pointer must not be used after that.
                std::unique_ptr<Camera> gone = std::move(previous->m_pNext);
                previous->m_pNext = std::move(gone->m_pNext);
                break;
            }
        InteractionHost().RefreshObjectList();
        RedrawScene();
        break;
    }
    case 3:
        FileHost().ShowProperties(QStringLiteral("Camera"), camera, false);
        break;
    default:
        break;
    }
}

void Interface::LightContextMenu(Light *light, const QPoint &position)
{
    Scene *scene = Scene::GetCurrent();
    if (!light || !scene)
        return;
    // Only the head of the chain is protected. The current light may be deleted, because the
    // deletion below first makes another light current.
    const bool deletable = light != scene->m_pLights;
    switch (Choose({Row("Rename Light", 0), Row("Delete Light", 1, deletable), Separator(), Row("Properties", 2)},
                   position)) {
    case 0:
        Rename(light->m_sLightName, [light](const QString &name) { light->m_sLightName = name; });
        break;
    case 1:
        if (!deletable)
            break;
        for (Light *previous = scene->m_pLights; previous; previous = previous->m_pNext.get())
            if (previous->m_pNext.get() == light) {
                // This has to happen while the light still exists, or m_pCurrentLight would be
                // left dangling. The head is a sure replacement because it can't be deleted here.
                if (scene->m_pCurrentLight == light)
                    scene->m_pCurrentLight = scene->m_pLights;
                // Unhooked as in the camera menu: the local takes ownership, the predecessor
                // inherits the tail, and the light is destroyed at the end of this block.
                std::unique_ptr<Light> gone = std::move(previous->m_pNext);
                previous->m_pNext = std::move(gone->m_pNext);
                break;
            }
        InteractionHost().RefreshObjectList();
        RedrawScene();
        break;
    case 2:
        FileHost().ShowProperties(QStringLiteral("Light"), light, false);
        break;
    default:
        break;
    }
}

void Interface::MaterialContextMenu(Surface::Material *material, const QPoint &position)
{
    Scene *scene = Scene::GetCurrent();
    Surface::MaterialList &materials = Surface::Materials();
    if (!material || !scene)
        return;
    switch (Choose({Row("Rename Material", 0), Row("Delete Material", 1), Separator(), Row("Properties", 2)}, position)) {
    case 0:
        Rename(material->GetName(), [material](const QString &name) { material->SetNodeName(name); });
        break;
    case 1: {
        // The first material in the list serves as the default: it cannot be deleted, and objects
        // that lose their material fall back to it.
        Surface::Material *fallback = materials.First();
        // The default material stays.
        if (material == fallback)
            break;
        // Each object in the scene that wears the material is moved to the fallback before the
        // removal, so that none refers to a material no longer in the list.
        for (Object *object = scene->m_pObjects; object; object = object->m_pNextObject)
            if (object->GetMaterial() == material)
                object->m_aMaterial.SetValue(fallback, true);
        materials.Remove(material);
        RedrawScene();
        InteractionHost().RefreshObjectList();
        break;
    }
    case 2:
        FileHost().ShowProperties(QStringLiteral("Material"), material, false);
        break;
    default:
        break;
    }
}

void Interface::StencilContextMenu(General::Node *node, const QPoint &position)
{
    // The only row has id 2, as Properties has in the light and material menus. Any other result
    // from the menu does nothing.
    if (Choose({Row("Properties", 2)}, position) == 2)
        FileHost().ShowProperties(QStringLiteral("Stencil"), node, false);
}

void Interface::ImagePlaneContextMenu(General::Node *node, const QPoint &position)
{
    if (Choose({Row("Properties", 2)}, position) == 2)
        FileHost().ShowProperties(QStringLiteral("ImagePlane"), node, false);
}

void Interface::LayerContextMenu(General::Node *node, const QPoint &position)
{
    if (Choose({Row("Properties", 2)}, position) == 2)
        FileHost().ShowProperties(QStringLiteral("Layer"), node, false);
}

void Interface::SelectionSetContextMenu(SelectionSet *set, const QPoint &position)
{
    Scene *scene = Scene::GetCurrent();
    if (!set || !scene)
        return;
    switch (Choose({Row("Activate", 0), Row("Rename", 1), Row("Delete", 2)}, position)) {
    case 0:
        scene->SelectSetFaces(set);
        Redraw();
        break;
    case 1:
        // Renaming and deleting are handed over whole to Commands, so this menu neither asks for
        // the name nor refreshes a list itself.
        Commands::RenameSelectionSet(*scene, *set);
        break;
    case 2:
        Commands::DeleteSelectionSet(*set);
        break;
    default:
        break;
    }
}

void Interface::CurveContextMenu(General::NURBSCurve *curve, const QPoint &position)
{
    if (!curve)
        return;
    switch (Choose({Row("Duplicate", 0), Row("Rename", 1), Row("Delete", 2)}, position)) {
    case 0:
        if (Interface *controller = Get())
            controller->RunCommand("Duplicate curve");
        break;
    case 1:
        Rename(curve->GetName(), [curve](const QString &name) { curve->SetNodeName(name); });
        break;
    case 2: {
        // The braces around this case are needed: without them the jump to the default label would
        // cross the operation's initialisation, which C++ forbids.
        Operations::CurveOperation operation(curve, Operations::CurveOperation::kRemoveCurve);
        RecordAction(operation);
        break;
    }
    default:
        break;
    }
}

// Returns true only if the object's name really changed. An empty or unchanged name is turned down
// silently, while a name already taken is also logged and shown on the status line.
bool Interface::RenameObject(Object &object, const QString &wanted)
{
    // All later tests use the name as ReadName returns it, so what is checked is exactly what gets
    // set.
    const QString name = General::ReadName(wanted);
    if (name.isEmpty() || name == object.GetObjectName())
        return false;
    const Scene *scene = Scene::GetCurrent();
    // A name counts as free when the Free functions hand it back unchanged. If "Head" comes back
    // as anything else, it is taken; the alternative is not used, and the rename is refused
    // instead. Without a scene only the object's layers are checked.
    const bool layer = object.FreeLayerName(name) != name;
    if (layer || (scene && scene->FreeObjectName(name, &object) != name)) {
        // When both clashes apply, the layer message wins. Its two names go into a single arg
        // call, which fills both markers in one pass, so a "%2" inside the object's name is not
        // replaced by the second name.
        const QString refusal =
            layer ? Tr("Nothing renamed: %1 holds a layer named %2; a mesh and its layers take names of their own.")
                      .arg(object.GetObjectName(), name)
                : Tr("Nothing renamed: another mesh is named %1 already.").arg(name);
        Log("%s\n", qPrintable(refusal));
        General::Shell().SetStatusMessage(refusal, 2);
        return false;
    }
    object.SetObjectName(name);
    return true;
}

void Interface::RenameGeometry(Object *object)
{
    if (!object)
        return;
    QString name;
    // RenameObject's result is not needed here, as it reports a refusal itself. The refreshes
    // below run after a rename, a refusal and a cancel alike.
    if (AskName(object->General::Node::GetName(), name))
        RenameObject(*object, name);
    InteractionHost().RefreshLayers();
    InteractionHost().ShowInProperties(QStringLiteral("Geometry"), nullptr);
    InteractionHost().RefreshObjectList();
}

// Works on the object that owns the given mesh level, and does nothing without one. The result is
// read in two stages: ids from kMaterialBase up pick an existing material, and the small ids go to
// the switch.
void Interface::ObjectContextMenu(Mesh *level, const QPoint &position)
{
    Object *object = level ? level->GetObject() : nullptr;
    Scene *scene = Scene::GetCurrent();
    if (!object || !scene)
        return;
    Surface::MaterialList &materials = Surface::Materials();
    // The parent row's id of -1 matches no case below; only the rows nested in it lead to an
    // action. They carry the material's index, not its place in the list, since the two drift
    // apart once materials are deleted.
    MenuRow assign{Tr("Assign Material"), -1, true, {}};
    for (int i = 0; i < materials.Count(); ++i)
        assign.rows.append(MenuRow{materials.At(i)->GetName(), kMaterialBase + materials.At(i)->GetIndex(), true, {}});
    const int chosen = Choose({Row("Assign New Material", 0), assign, Row("Edit Material", 1), Row("Remove Material", 2),
                               Separator(), Row("Rename Object", 4), Row("Delete Object", 5), Separator(),
                               Row("Properties", 6)},
                              position);
    // Finds the material again by its index. If none matches, the object keeps the material it
    // has.
    if (chosen >= kMaterialBase) {
        for (int i = 0; i < materials.Count(); ++i)
            if (materials.At(i)->GetIndex() == chosen - kMaterialBase)
                object->m_aMaterial.SetValue(materials.At(i));
        RedrawScene();
        return;
    }
    switch (chosen) {
    case 0: {
        // Counted before the new material is added, so with three materials the new one is called
        // "material 3". The name follows the count and the index follows the highest number: with
        // indices 0, 2 and 5 that same material gets index 6.
        const int count = materials.Count();
        auto *material = new Surface::Material(NextMaterialNumber());
        material->SetNodeName(count > 0 ? Tr("material %1").arg(count) : Tr("material"));
        // The object takes the material only once the list has accepted it.
        if (!materials.Append(material))
            break;
        object->m_aMaterial.SetValue(material);
        Redraw();
        InteractionHost().RefreshObjectList();
        FileHost().EditMaterial(material);
        break;
    }
    case 1:
        if (Surface::Material *material = object->GetMaterial())
            FileHost().EditMaterial(material);
        break;
    case 2:
        // Removing a material means going back to the first one in the list, not having none.
        object->m_aMaterial.SetValue(materials.First());
        Redraw();
        break;
    case 4:
        RenameGeometry(object);
        break;
    case 5: {
        // A refusal ends the case before any operation is created, so nothing reaches the undo
        // stack.
        if (LockRule::Refuses(object, "Nothing deleted"))
            break;
        // Named before it goes, as the Delete key's delete of an object names it.
        const QString name = object->GetObjectName();
        Operations::DeleteObjectOperation operation({object});
        RecordAction(operation);
        // The controller's last hit may lie on the object just deleted, so it is replaced with an
        // empty one.
        if (Interface *controller = Get())
            controller->m_cHit = PickHit();
        General::Shell().SetStatusMessage(Tr("Deleted %1.").arg(name), 0);
        break;
    }
    case 6:
        FileHost().ShowProperties(QStringLiteral("Geometry"), object, true);
        break;
    default:
        break;
    }
}
