/*
 * Answers the mesh model from the window's view and preferences, and passes its changes on to the
 * layer lists and the Properties pages. View and preferences are looked up anew on each call, so
 * either may be absent, and each query then has its own fallback. A caller that needs OpenGL has
 * to check the result of MakeViewContextCurrent first.
 */
#include "app/services/AppMeshHost.h"

#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layers/LayerList.h"
#include "viewport/view/SceneView.h"

#include <QOpenGLContext>

void AppMeshHost::ForgetObject(Object *object)
{
    InteractionMeshHost::ForgetObject(object);
    GUI::LayerList::ForgetObjectEverywhere(object);
}

void AppMeshHost::RefreshLayerList() { GUI::LayerList::UpdateEverywhere(false); }

bool AppMeshHost::ShowLayerWeights() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences && preferences->LayerDisplay;
}

void AppMeshHost::RefreshObjectInfo()
{
    if (GUI::PropertiesDialog *first = GUI::PropertiesDialog::First())
        first->ShowNode(QStringLiteral("Geometry"), nullptr);
}

void AppMeshHost::ShowMaterialProperties()
{
    if (GUI::PropertiesDialog *first = GUI::PropertiesDialog::First())
        first->ShowNode(QStringLiteral("Material"), nullptr);
}

bool AppMeshHost::MakeViewContextCurrent()
{
    SceneView *view = m_rWindow.GetView();
    QOpenGLContext *context = view ? view->context() : nullptr;
    if (!context || !context->isValid())
        return false;
    // In a paint the view's context is current, maybe drawing into its off-screen buffer, and
    // after one the window's compositing context, which shares its objects: both are kept.
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (current && QOpenGLContext::areSharing(current, context))
        return true;
    // makeCurrent returns nothing, so comparing the current context afterwards is what tells
    // whether the switch worked.
    view->makeCurrent();
    return QOpenGLContext::currentContext() == context;
}

// A stored size of 0 or less counts as unset: 4096 gives 4096, but 0 gives 2048.
int AppMeshHost::MaximumTextureSize() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences && preferences->MaximumTextureSize > 0 ? preferences->MaximumTextureSize
                                                               : 2048;
}

QString *AppMeshHost::TextureFolder()
{
    Preferences *preferences = m_rWindow.GetPreferences();
    if (preferences)
        return &preferences->TextureFolder;
    // The caller may write through the pointer, so the stand-by string is static: it outlives the
    // call and keeps what was written.
    static QString beforePreferences = QStringLiteral("textures/");
    return &beforePreferences;
}

bool AppMeshHost::TextureDisplay() const
{
    const SceneView *view = m_rWindow.GetView();
    return !view || view->m_cToggles.m_bTextures;
}
