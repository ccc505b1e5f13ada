/*
 * Connects the view widget to the scene, the camera and OpenGL. The constructor installs the hosts
 * through which lower layers query the view, initializeGL resolves the buffer entry points, and
 * resizeGL makes the off-screen buffer whose ratios the cameras take. PrepareCamera then brings
 * the camera's viewport and stored matrices up to date for drawing and picking. BeginDraw and
 * EndDraw bracket a draw with its GL state, while the level draws send a mesh as buffer objects,
 * filled buffers or points; the first two add to the visible face count.
 */
#include "viewport/view/SceneView.h"

#include "foundation/Diagnostics.h"
#include "mesh/buffers/BufferEntryPoints.h"
#include "mesh/buffers/BufferHost.h"
#include "mesh/buffers/BufferObject.h"
#include "mesh/core/Mesh.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraHost.h"
#include "scene/camera/Light.h"
#include "viewport/PBuffer.h"
#include "viewport/draw/PointBuffer.h"
#include "viewport/draw/PointCloud.h"
#include "viewport/fill/FillCycle.h"
#include "viewport/fill/FillLook.h"
#include "viewport/overlay/ViewOverlayHost.h"
#include "viewport/view/StatusText.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>

SceneView *SceneView::s_pCurrent = nullptr;

namespace {

// The view's context made current for a texture upload outside a paint; inside one (the
// context already current, maybe drawing into the off-screen buffer) it is left alone.
struct ContextScope {
    // m_bCurrent says that the view has a context at all, and m_bMade that this scope had to make
    // it current. Calling makeCurrent inside a paint would also bind the widget's own framebuffer
    // and redirect a drawing into the off-screen buffer.
    explicit ContextScope(QOpenGLWidget &view) : m_cView(view)
    {
        QOpenGLContext *context = view.context();
        m_bCurrent = context != nullptr;
        m_bMade = m_bCurrent && QOpenGLContext::currentContext() != context;
        if (m_bMade)
            view.makeCurrent();
    }
    ~ContextScope()
    {
        if (m_bMade)
            m_cView.doneCurrent();
    }
    // A copy would release the context a second time.
    ContextScope(const ContextScope &) = delete;
    ContextScope &operator=(const ContextScope &) = delete;
    QOpenGLWidget &m_cView;
    bool m_bCurrent = false;
    bool m_bMade = false;
};

}  // namespace

// What the layers below ask of the view, answered from its state.
struct SceneView::Hosts {
    // Answers are read from the view at each call, so a changed toggle or colour needs no new
    // installation. The pointer does not own the view; the view owns this object through m_pHosts.
    struct Buffers : BufferHost {
        SceneView *m_pView;
        explicit Buffers(SceneView *view) : m_pView(view) {}
        bool Wireframe() const override { return m_pView->m_cToggles.m_bWireframe; }
        // update() only schedules a paint, so several requests before the next one cost a single
        // frame.
        void RefreshView() override { m_pView->update(); }
        General::Color InactiveLevelColor() const override { return m_pView->m_cSettings.m_cFill.m_cInactiveLevel; }
        General::Color SelectionColor() const override { return m_pView->m_cSettings.m_cFill.m_cSelection; }
        General::Color FrozenColor() const override { return m_pView->m_cSettings.m_cFill.m_cFrozen; }
        bool ShowMask() const override { return m_pView->m_cSettings.m_cFill.m_bShowLayerMask; }
    };
    struct Cameras : CameraHost {
        SceneView *m_pView;
        explicit Cameras(SceneView *view) : m_pView(view) {}
        int ViewWidth() const override { return m_pView->m_iWidth; }
        int ViewHeight() const override { return m_pView->m_iHeight; }
        float ViewAspect() const override { return m_pView->m_fAspect; }
        // On false the two outputs are left untouched, so the caller must not read them then.
        bool OffscreenRatios(float &width, float &height) const override
        {
            if (!m_pView->m_pPBuffer)
                return false;
            width = m_pView->m_pPBuffer->GetWidthRatio();
            height = m_pView->m_pPBuffer->GetHeightRatio();
            return true;
        }
        void LoadProjection(const General::Matrix &projection) override
        {
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(projection.m);
            // Later matrix calls expect the model-view stack to be the selected one.
            glMatrixMode(GL_MODELVIEW);
        }
        // Uploads into the given texture, or into a new one when the name is 0, and returns the
        // name used. The result is 0 when the view has no context yet or the image is null; a
        // texture passed in is not deleted then.
        uint32_t UploadTexture(uint32_t texture, const QImage &pixels) override
        {
            const ContextScope scope(*m_pView);
            if (!scope.m_bCurrent || pixels.isNull())
                return 0;
            GLuint name = texture;
            if (!name)
                glGenTextures(1, &name);
            // On a little-endian machine an ARGB32 pixel lies in memory as blue, green, red,
            // alpha, which is the order GL_BGRA reads. The local image also keeps the pixels alive
            // until glTexImage2D has copied them.
            const QImage argb = pixels.convertToFormat(QImage::Format_ARGB32);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, argb.width(), argb.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         argb.constBits());
            // Only level 0 is uploaded. OpenGL's default minifying filter needs mipmaps, and
            // without them the texture would count as incomplete and not be applied.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glBindTexture(GL_TEXTURE_2D, 0);
            return name;
        }
        void DeleteTexture(uint32_t texture) override
        {
            const ContextScope scope(*m_pView);
            // Name 0 stands for no texture, and without a context there is nothing to delete from.
            if (scope.m_bCurrent && texture) {
                const GLuint name = texture;
                glDeleteTextures(1, &name);
            }
        }
        // Asks the scene and not the view, whose own m_pCamera can lag behind until PrepareCamera
        // or a resize takes over the scene's choice.
        Camera *ActiveCamera() const override
        {
            Scene *scene = Scene::GetCurrent();
            return scene ? scene->m_pActiveCamera : nullptr;
        }
        void Redraw() override { m_pView->update(); }
        // Without the window around it the view has no properties windows, no preferences
        // (focusing frames, as by default) and no command line.
        void RefreshProperties(const QString &) override {}
        bool DollyWithFocus() const override { return true; }
        bool TestLog() const override { return false; }
    };
    Buffers m_cBuffers;
    Cameras m_cCameras;
    explicit Hosts(SceneView *view) : m_cBuffers(view), m_cCameras(view) {}
};

QSurfaceFormat SceneView::Format()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // glBegin, the matrix stacks and the fixed lights used here do not exist in a core profile.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    return format;
}

SceneView::SceneView(Camera *camera, QWidget *parent)
    : QOpenGLWidget(parent), m_pCamera(camera), m_pHosts(std::make_unique<Hosts>(this))
{
    // The buffers every frame streams the meshes through are counted before any mesh is
    // read: under a memory limit a mesh that leaves them no room is refused when it is
    // read, rather than the view drawing nothing.
    m_pFillCycle = std::make_unique<FillCycle>();
    // The format has to be set before the widget creates its context, hence here and not in
    // initializeGL.
    setFormat(Format());
    s_pCurrent = this;
    setCursor(Qt::BlankCursor);
    // The brush cursor drawn in its place follows every move, buttons down or not.
    setMouseTracking(true);
    // The hosts are members of m_pHosts, so the installed pointers are good only as long as this
    // view lives; the destructor withdraws them.
    BufferHost::Install(&m_pHosts->m_cBuffers);
    CameraHost::Install(&m_pHosts->m_cCameras);
}

CameraHost &SceneView::ViewCameras() { return m_pHosts->m_cCameras; }

SceneView::~SceneView()
{
    // The buffers and their GL objects go while the context still exists.
    makeCurrent();
    // Reset by hand because members are destroyed only after this body, when the context has
    // already been released by doneCurrent.
    m_pPBuffer.reset();
    doneCurrent();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    // Withdrawn before m_pHosts is destroyed, so that no layer is left with a pointer to a dead
    // host.
    BufferHost::Install(nullptr);
    CameraHost::Install(nullptr);
}

// A null camera is accepted and simply leaves the view without one.
void SceneView::SetCamera(Camera *camera)
{
    m_pCamera = camera;
    if (!camera)
        return;
    RecordViewport(*camera);
    camera->ResetViewRegion(false);
}

void SceneView::PrepareCamera()
{
    // A change of the scene's active camera is picked up here, a change to none included. With no
    // current scene the view keeps the camera it has.
    if (Scene *scene = Scene::GetCurrent(); scene && scene->m_pActiveCamera != m_pCamera)
        SetCamera(scene->m_pActiveCamera);
    if (!m_pCamera)
        return;
    // Before the first resize the height is 0 and the camera keeps its own aspect; 1200 by 800
    // gives 1.5.
    if (m_iHeight > 0)
        m_pCamera->m_fAspect = float(m_iWidth) / float(m_iHeight);
    // Every frame: a camera made since the last resize (a replaced scene's) has no ratios yet.
    RecordViewport(*m_pCamera);
    // The matrices are stored in the camera because picks, and BeginDraw without setProjection,
    // read them from there instead of computing them again.
    m_pCamera->m_mProjection = m_pCamera->GetProjectionMatrix(true);
    m_pCamera->m_mModelView = m_pCamera->GetInverseWorldMatrix();
}

// Writes only into the camera passed in, so resizeGL can use it for cameras the view does not
// show.
void SceneView::RecordViewport(Camera &camera) const
{
    // The camera converts between the view's pixels and the world with the window's
    // viewport divided by the off-screen ratios; without a buffer the picture is the window.
    camera.m_fWidthRatio = m_pPBuffer ? m_pPBuffer->GetWidthRatio() : 1.0f;
    camera.m_fHeightRatio = m_pPBuffer ? m_pPBuffer->GetHeightRatio() : 1.0f;
    // Until the view has a size the camera keeps the viewport it holds, instead of an empty one
    // that would spoil its conversions.
    if (m_iWidth > 0 && m_iHeight > 0) {
        const int32_t viewport[4] = {0, 0, m_iWidth, m_iHeight};
        std::copy(viewport, viewport + 4, camera.m_aViewport);
    }
}

// --- Qt events ------------------------------------------------------------------

void SceneView::initializeGL()
{
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The fourth component of 0 makes this a direction and not a place. SetLights replaces these
    // values once a scene is drawn.
    const GLfloat position[] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // This blend function is used whenever BeginDraw turns blending on: an alpha of 1 covers what
    // lies behind, and 0 leaves it as it was.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);

    // Qt makes the view's context current before calling initializeGL, and the entry points can
    // only be looked up in a current context.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    const BufferEntryPoints entryPoints =
        BufferEntryPoints::Resolve([context](const char *name) { return context->getProcAddress(name); });
    if (!entryPoints.IsComplete())
        Log("Vertex buffer object extension is not supported by the video card driver, please update\n");
    BufferEntryPoints::Install(entryPoints);
}

void SceneView::resizeGL(int width, int height)
{
    // Freed before the new buffer is made; a plain assignment would hold both in memory for a
    // moment.
    m_pPBuffer.reset();
    // The logical size: the frame is drawn in the widget's pixels, whatever the screen's scale.
    // The "MaximumTextureSize" preference caps the buffer (the implementation's limit too).
    m_pPBuffer = PBuffer::Create(width, height, MeshHost::Get().MaximumTextureSize());
    // The size must be stored before the cameras are visited below, since RecordViewport reads
    // these members.
    m_iWidth = width;
    m_iHeight = height;
    m_fAspect = height > 0 ? float(width) / float(height) : 1.0f;
    glViewport(0, 0, width, height);
    // Every camera of the scene holds the view's size, as one made or read from a file now
    // would: a save writes the same whichever of them the view showed.
    if (Scene *scene = Scene::GetCurrent()) {
        for (Camera *camera = scene->m_pCameras; camera; camera = camera->m_pNext.get())
            RecordViewport(*camera);
        m_pCamera = scene->m_pActiveCamera;
    }
    // Goes through SetCamera although the loop has already recorded the viewport, because the
    // shown camera's view region must be reset as well.
    if (m_pCamera)
        SetCamera(m_pCamera);
}

void SceneView::SetNavigating(bool navigating)
{
    // With draft rendering off, a start counts as no navigation, so the state does not change and
    // nothing is repainted. If the setting is turned off in mid-navigation, the next call of
    // either kind ends the draft.
    const bool value = navigating && m_cSettings.m_bDraftRender;
    if (value == m_bNavigating)
        return;
    m_bNavigating = value;
    // Only the end asks for a paint here; the start just sets the flag that later frames read.
    if (!value && m_pCamera) {
        m_pCamera->ResetViewRegion(false);
        update();
    }
}

void SceneView::SetContinuousRedraw(bool continuous)
{
    // The flag is kept even when no stencil is loaded, so that RedrawIfContinuous can act on one
    // that is loaded later.
    m_bStencil = continuous;
    OverlayTexture stencil;
    if (continuous && ViewOverlayHost::Get().GetStencil(stencil) && stencil.m_iTexture) {
        // Clearing this marks the last frame as not holding the stencil before the repaint is
        // requested.
        m_bStencilDrawn = false;
        update();
    }
}

void SceneView::RedrawIfContinuous()
{
    OverlayTexture stencil;
    if (m_bStencil && ViewOverlayHost::Get().GetStencil(stencil) && stencil.m_iTexture) {
        m_bStencilDrawn = false;
        update();
    }
}

// Static, so it works on the current view and does nothing without one. The signal is sent even
// when the text comes out the same.
void SceneView::RefreshStatusText()
{
    SceneView *view = s_pCurrent;
    if (!view)
        return;
    view->m_sStatusText = UpdateStatusText(view->m_cSettings);
    emit view->StatusTextChanged(view->m_sStatusText);
}

void SceneView::mousePressEvent(QMouseEvent *event)
{
    // A press gives the keyboard focus to the top-level window, taking it from whichever of its
    // child widgets had it.
    if (QWidget *window = this->window())
        window->setFocus();
    QOpenGLWidget::mousePressEvent(event);
}

void SceneView::mouseMoveEvent(QMouseEvent *event)
{
    SetPointerInView(true);
    QOpenGLWidget::mouseMoveEvent(event);
}

void SceneView::leaveEvent(QEvent *event)
{
    SetPointerInView(false);
    QOpenGLWidget::leaveEvent(event);
}

void SceneView::SetPointerInView(bool inside)
{
    // Only entering or leaving asks for a paint; further moves inside return here.
    if (m_bPointerInView == inside)
        return;
    m_bPointerInView = inside;
    update();
}

// The caller gets a new menu, which its parent would also delete if the caller did not. The check
// marks show the toggles at the time of building and do not follow later changes.
QMenu *SceneView::BuildContextMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    int count = 0;
    const ViewMenuEntry *entries = ViewMenuEntries(count);
    for (int i = 0; i < count; ++i) {
        // An entry without a label stands for a separator.
        if (!entries[i].m_pLabel) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(tr(entries[i].m_pLabel));
        action->setCheckable(true);
        action->setChecked(entries[i].m_pChecked(m_cToggles));
        // The command travels in the action's data, where contextMenuEvent finds it after the
        // choice.
        action->setData(QString::fromLatin1(entries[i].m_pCommand));
    }
    return menu;
}

void SceneView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even when the menu is blocked, so that the event does not pass on to the parent
    // widget.
    event->accept();
    if (m_bContextMenuBlocked)
        return;
    // The view hides the pointer, so it has to be shown while a menu is open and hidden again
    // afterwards. The blocked case returns earlier and leaves it alone.
    setCursor(Qt::ArrowCursor);
    // Over an object its own pop-up, elsewhere the view's menu.
    if (!ViewOverlayHost::Get().ShowObjectMenu(event->globalPos())) {
        // Deleting the menu here also takes it off its parent's list, so it is not deleted twice.
        // It lives until the end of the block, which keeps the chosen action valid while its
        // command is read; exec returns null when the menu is dismissed.
        std::unique_ptr<QMenu> menu(BuildContextMenu(this));
        if (QAction *chosen = menu->exec(event->globalPos()))
            emit CommandRequested(chosen->data().toString());
    }
    setCursor(Qt::BlankCursor);
}

// --- GL state -------------------------------------------------------------------

int SceneView::SetLights(const Scene &scene)
{
    // This overwrites the model-view matrix, so a caller has to load its own after this call, as
    // BeginDraw does.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();  // light directions are in eye space: the lights move with the camera
    int count = 0;
    // Counted apart from the loop that sets the lights, which stops at the limit: with 10 lights
    // the total is 10, 8 are set and the message is logged once.
    int total = 0;
    for (const Light *light = scene.m_pLights; light; light = light->m_pNext.get())
        ++total;
    if (total > kMaxLights && !m_bLightsReported) {
        Log("The scene has %d lights; only the first %d are lit\n", total, kMaxLights);
        m_bLightsReported = true;
    }
    // Each light carries the full ambient level and OpenGL adds up the enabled ones, so three
    // lights at a level of 0.2 give 0.6 before the material's colour is applied.
    const float a = scene.m_fAmbientLevel;
    const GLfloat ambient[] = {a, a, a, 1.0f};
    const Light *light = scene.m_pLights;
    for (; light && count < kMaxLights; light = light->m_pNext.get(), ++count) {
        const GLenum number = GLenum(GL_LIGHT0 + count);
        const General::Vector direction = light->GetDirection();
        // The position ends in 0, which makes the light directional.
        const GLfloat position[] = {direction.x, direction.y, direction.z, 0.0f};
        const General::Color diffuse = light->GetDiffuse();
        const General::Color specular = light->GetSpecular();
        const GLfloat d[] = {diffuse.r, diffuse.g, diffuse.b, 1.0f};
        const GLfloat s[] = {specular.r, specular.g, specular.b, 1.0f};
        glEnable(number);
        glLightfv(number, GL_POSITION, position);
        glLightfv(number, GL_DIFFUSE, d);
        glLightfv(number, GL_SPECULAR, s);
        glLightfv(number, GL_AMBIENT, ambient);
    }
    // With lighting switched off the count drops to 0, and the loop below turns off the lights
    // just enabled. The result is then 0 as well.
    if (!m_cToggles.m_bLighting)
        count = 0;
    const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Light state outlasts a draw, so the slots left over from a scene with more lights, or from
    // initializeGL, are cleared explicitly.
    for (int i = count; i < kMaxLights; ++i) {
        const GLenum number = GLenum(GL_LIGHT0 + i);
        glDisable(number);
        glLightfv(number, GL_DIFFUSE, black);
        glLightfv(number, GL_SPECULAR, black);
    }
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_cToggles.m_bTwoSidedLight ? 1 : 0);
    return count;
}

namespace {

// Null when the mesh is null, has no object, or its object has no material.
Surface::Material *MaterialOf(Mesh *mesh)
{
    Object *object = mesh ? mesh->GetObject() : nullptr;
    return object ? object->GetMaterial() : nullptr;
}

void SetMaterial(Surface::Material &material)
{
    auto set = [](GLenum what, const General::Color &c) {
        const GLfloat v[] = {c.r, c.g, c.b, c.a};
        glMaterialfv(GL_FRONT_AND_BACK, what, v);
    };
    set(GL_AMBIENT, material.m_aAmbient.GetValue());
    set(GL_DIFFUSE, material.m_aDiffuse.GetValue());
    set(GL_SPECULAR, material.m_aSpecular.GetValue());
    set(GL_EMISSION, material.m_aEmissive.GetValue());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.m_aGlossiness.GetValue());
}

}  // namespace

// The order matters: SetLights overwrites the model-view matrix, so the matrices are loaded after
// it, and glBegin comes last because state cannot be changed once a primitive is open.
void SceneView::BeginDraw(const General::Color &color, Mesh *mesh, bool setProjection, bool setLights)
{
    Scene *scene = Scene::GetCurrent();
    if (setLights && scene)
        SetLights(*scene);
    // By default OpenGL then takes the ambient and diffuse material from the current colour, so
    // the tint below and later vertex colours show on lit surfaces.
    glEnable(GL_COLOR_MATERIAL);
    Surface::Material *material = MaterialOf(mesh);
    if (material) {
        const General::Color diffuse = material->m_aDiffuse.GetValue();
        // The tint scales the material's diffuse colour: 0.8 under a tint of 0.5 gives 0.4.
        // Despite its name, m_aTransparency serves as the alpha, where 1 is opaque and needs no
        // blending.
        glColor4f(diffuse.r * color.r, diffuse.g * color.g, diffuse.b * color.b, material->m_aTransparency.GetValue());
    } else {
        glColor3f(color.r, color.g, color.b);
    }
    glShadeModel(m_cToggles.m_bSmoothShade ? GL_SMOOTH : GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, m_cToggles.m_bWireframe ? GL_LINE : GL_FILL);
    if (m_cToggles.m_bCulling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Lets a surface drawn again at the same depth pass, as a second pass over the same faces
    // needs; the default GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    if (material) {
        SetMaterial(*material);
        if (material->m_aTransparency.GetValue() != 1.0f)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    if (!m_pCamera)
        return;
    // The fresh matrices are stored in the camera, so later draws and picks see them too.
    if (setProjection) {
        m_pCamera->m_mProjection = m_pCamera->GetProjectionMatrix(true);
        m_pCamera->m_mModelView = m_pCamera->GetInverseWorldMatrix();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_pCamera->m_mProjection.m);
    glMatrixMode(GL_MODELVIEW);
    General::Matrix modelView = m_pCamera->m_mModelView;
    // The object's placement is applied first and the camera's matrix after it. With setProjection
    // the mesh is drawn under the camera's matrix alone.
    if (!setProjection && mesh)
        if (Placement *placement = mesh->GetPlacement())
            modelView = placement->GetFullMatrix().Multiply(modelView);
    glLoadMatrixf(modelView.m);
    if (mesh)
        glBegin(mesh->m_eType == Mesh::typeQuadric ? GL_QUADS : GL_TRIANGLES);
}

// glEnd has to come first, since the state calls after it are errors inside an open primitive.
// Blending and GL_COLOR_MATERIAL stay as they were; the scissor test is turned off, so a caller
// that needs it must enable it again.
void SceneView::EndDraw(bool endPrimitive)
{
    if (endPrimitive)
        glEnd();
    glFlush();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
}

// --- level draws ----------------------------------------------------------------

void SceneView::DrawMeshBufferObjects(Mesh &mesh)
{
    for (unsigned i = 0, n = mesh.m_aBuffers.GetItemCount(); i < n; ++i) {
        BufferObject &buffer = mesh.m_aBuffers[i];
        // A buffer whose upload fails is skipped and its faces are not counted.
        if (buffer.Upload()) {
            buffer.Draw();
            m_iVisiblePolys += int32_t(buffer.m_iPrimitiveCount);
        }
    }
}

void SceneView::DrawMeshBuffered(Mesh &mesh)
{
    // A copy, so the toggles and this mesh's eye position do not leak into the view's settings.
    FillSettings settings = m_cSettings.m_cFill;
    settings.m_bSmoothShade = m_cToggles.m_bSmoothShade;
    settings.m_bWireframe = m_cToggles.m_bWireframe;
    settings.m_bCulling = m_cToggles.m_bCulling;
    if (m_pCamera) {
        // The fill compares the eye with untransformed vertices, so it is moved into the object's
        // space: for an object shifted by 5 along x, an eye at (5, 0, 10) becomes (0, 0, 10).
        General::Vector eye = m_pCamera->GetPosition();
        if (Placement *placement = mesh.GetPlacement())
            eye = placement->GetInverseLocalMatrix().Transform(eye);
        settings.m_vCameraPosition = eye;
    }
    m_bMeshHasPartitions = mesh.m_aPartitions.GetItemCount() > 0;
    // Each filled buffer handed to the callback is drawn at once, and the number that Draw returns
    // is added to the visible faces.
    m_pFillCycle->Run(mesh, settings, [this](const FillBuffer &buffer) { m_iVisiblePolys += int32_t(buffer.Draw()); });
    glDisable(GL_TEXTURE_2D);
}

// The point buffer is made on first use and kept for later meshes. The leading :: on the final
// call selects the free function; without it the name would mean this method.
void SceneView::DrawMeshPoints(Mesh &mesh)
{
    if (!m_pPointBuffer) {
        m_pPointBuffer = std::make_unique<PointBuffer>();
        m_pPointBuffer->SetDrawer([this](const PointBuffer &buffer) {
            PointBuffer::DrawPoints(buffer);
            // Counts draw calls and not points.
            ++m_iPointDraws;
        });
    }
    ::DrawMeshPoints(mesh, FillLook::Of(mesh), m_cSettings.m_cFill, m_cSettings.m_iPointStep, *m_pPointBuffer);
}

// Takes the settings as a parameter because it is static and has no view to read them from.
// Without a scene the text is made from empty totals.
QString SceneView::UpdateStatusText(const ViewSettings &settings)
{
    Scene *scene = Scene::GetCurrent();
    return StatusText(scene ? CountSceneFaces(*scene) : FaceTotals{}, settings.m_bVisibleFaceCount,
                      settings.m_bSelectedFaceCount);
}
