/*
 * Publishes the member services through the install calls of the layers that use them, and
 * withdraws them again. InstallShell comes first, then Install; Uninstall takes out everything but
 * the shell, and the destructor runs it again before it hands back the previous shell. The install
 * calls receive plain pointers to members, so none may stay installed once this object dies. One
 * CurveEditing is shared by the interaction, curve operation, scene and panel services.
 */
#include "app/services/WindowServices.h"

#include "interaction/undo/OperationFactory.h"
#include "mapping/displacement/DisplaceRecord.h"

// Members are built in the order the class declares them, not the order written here.
// m_cCurveEditing is declared ahead of the four services that are given it, so it is built before
// them and destroyed after them.
WindowServices::WindowServices(Tevrin &window)
    : m_cShell(window),
      m_cInteraction(window, m_cCurveEditing),
      m_cFiles(window),
      m_cCommands(window),
      m_cCameras(window),
      m_cCurves(window),
      m_cCurveOperations(m_cCurveEditing),
      m_cPreferencesDialog(window),
      m_cScene(window, m_cCurveEditing),
      m_cPanels(window, m_cCurveEditing),
      m_cMeshes(window),
      m_cLayerLists(window),
      m_cCurveEditors(window)
{
}

WindowServices::~WindowServices()
{
    Uninstall();
    // A shell installed after this one is left in place. The test also fails when InstallShell was
    // not called, so a null m_pPreviousShell is not installed.
    if (&General::Shell() == &m_cShell)
        General::InstallShell(m_pPreviousShell);
}

void WindowServices::InstallShell()
{
    // Call this once: a second call would record m_cShell as its own predecessor.
    m_pPreviousShell = &General::Shell();
    General::InstallShell(&m_cShell);
}

void WindowServices::Install()
{
    MeshHost::Install(&m_cMeshes);
    // Undo and redo re-create operations by type id; selection edits become user actions.
    RegisterObjectOperations();
    RegisterBrushOperations();
    SetOperationMaker(Operations::kDisplace, [] { return std::make_unique<Displacement::DisplaceRecord>(); });
    InstallUndoableSelection();
    // After the selection edits, which install a scene side of their own.
    SceneServices::Install(&m_cScene);
    InteractionServices::Install(&m_cInteraction);
    FileServices::Install(&m_cFiles);
    GUI::CommandHandlers::Install(&m_cCommands);
    ViewOverlayHost::Install(&m_cOverlays);
    ViewCommandHost::Install(&m_cViewCommands);
    Operations::BrushServices::Install(&m_cBrushes);
    CameraHost::Install(&m_cCameras);
    General::InstallCurveServices(&m_cCurves);
    Operations::CurveOperationHost::Install(&m_cCurveOperations);
    GUI::TrayServices::Install(&m_cTrays);
    MapExtraction::MappingHost::Install(&m_cMapping);
    PreferencesDialogHost::Install(&m_cPreferencesDialog);
    GUI::LayerListHost::Install(&m_cLayerLists);
    // The view shows the layer weights when the switch was on last time.
    m_cLayerLists.SetShowLayerMask(m_cLayerLists.ShowLayerMask());
    GUI::CurveEditorSettings::Install(&m_cCurveEditors);
    GUI::PanelServices::Install(&m_cPanels);
    // The stencil samples and draws with what the settings file held.
    m_cPanels.SetStencilSettings(m_cPanels.GetStencilSettings());
}

void WindowServices::Uninstall()
{
    // The edit ends first, while the scene and the curve services are still installed.
    m_cCurveEditing.End();
    GUI::LayerListHost::Install(nullptr);
    GUI::CurveEditorSettings::Install(nullptr);
    GUI::PanelServices::Install(nullptr);
    PreferencesDialogHost::Install(nullptr);
    MapExtraction::MappingHost::Install(nullptr);
    GUI::TrayServices::Install(nullptr);
    Operations::CurveOperationHost::Install(nullptr);
    General::InstallCurveServices(nullptr);
    Operations::BrushServices::Install(nullptr);
    // The view answers for the cameras again while it lives.
    if (&CameraHost::Get() == &m_cCameras)
        CameraHost::Install(m_cCameras.ViewHost());
    ViewCommandHost::Install(nullptr);
    ViewOverlayHost::Install(nullptr);
    GUI::CommandHandlers::Install(nullptr);
    FileServices::Install(nullptr);
    InteractionServices::Install(nullptr);
    // Another scene side installed in the meantime stays; the mesh host below follows the same
    // rule.
    if (&SceneServices::Get() == &m_cScene)
        SceneServices::Install(nullptr);
    if (&MeshHost::Get() == &m_cMeshes)
        MeshHost::Install(nullptr);
}
