#include "app/services/AppPreferencesDialogHost.h"

#include "app/window/Tevrin.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layers/LayerList.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

Camera *AppPreferencesDialogHost::ActiveCamera()
{
    Scene *scene = m_rWindow.GetScene();
    return scene ? scene->m_pActiveCamera : nullptr;
}

ViewToggles *AppPreferencesDialogHost::ViewFlags()
{
    SceneView *view = m_rWindow.GetView();
    return view ? &view->m_cToggles : nullptr;
}

void AppPreferencesDialogHost::Redraw()
{
    m_rWindow.ApplyViewPreferences();
    // The whole view is drawn again: a frame limited to the last changed region would show
    // the old colours and levels until the camera moved.
    Interface::Redraw();
}

void AppPreferencesDialogHost::RefreshPropertiesPage(const QString &pageType)
{
    GUI::PropertiesDialog::RefreshPageEverywhere(pageType);
}

void AppPreferencesDialogHost::ShowSaveReminder(bool shown) { m_rWindow.ShowSaveReminder(shown); }

void AppPreferencesDialogHost::RefreshStatusText()
{
    m_rWindow.ApplyViewPreferences();
    SceneView::RefreshStatusText();
}

void AppPreferencesDialogHost::UpdateLayerList() { GUI::LayerList::UpdateEverywhere(true); }

void AppPreferencesDialogHost::RefreshObjectLists() { GUI::SceneInfoDialog::RefreshAll(); }
