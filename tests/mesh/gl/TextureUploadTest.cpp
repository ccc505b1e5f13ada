// Texture uploads and binding in a real OpenGL context (Mesa under Xvfb: run with
// xvfb-run). Without a display the tests are skipped.
#include "support/OpenGLRequirement.h"
#include "mesh/surface/Material.h"
#include "mesh/object/MeshHost.h"
#include "mesh/surface/Texture.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <memory>

// The OpenGL driver keeps a block from its one-time set-up (made under pthread_once) and
// is unloaded before the leak check can name it; the full unwinder still sees pthread_once.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }
// The pattern matches function names in a leak's stack, which is why it depends on the full
// unwinding chosen above. Any other leak allocated under that function is hidden too.
extern "C" const char *__lsan_default_suppressions() { return "leak:__pthread_once_slow\n"; }

namespace {

// The view as the textures see it: its switch and its context.
class ViewHost : public MeshHost::Quiet {
public:
    // Installs itself for its own lifetime. The destructor installs null rather than an earlier
    // host, so two of these must not overlap.
    ViewHost() { MeshHost::Install(this); }
    ~ViewHost() override { MeshHost::Install(nullptr); }
    bool TextureDisplay() const override { return display; }
    int MaximumTextureSize() const override { return maximum; }
    // Without a context this reports failure instead of dereferencing null.
    bool MakeViewContextCurrent() override { return context && context->makeCurrent(surface); }

    bool display = true;
    int maximum = 2048;
    QOpenGLContext *context = nullptr;
    QOffscreenSurface *surface = nullptr;
};

// The application, surface and context are shared by the suite, because they are costly to make.
// The host and the temporary directory are members, so each test starts with fresh switches and no
// image files.
class TextureUpload : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        // QGuiApplication keeps referring to argc and argv while it lives, so they are static and
        // outlast this function.
        static int argc = 1;
        static char name[] = "mesh_gl_tests";
        static char *argv[] = {name, nullptr};
        s_pApplication = new QGuiApplication(argc, argv);
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        s_pSurface = new QOffscreenSurface;
        s_pSurface->setFormat(format);
        s_pSurface->create();
        s_pContext = new QOpenGLContext;
        s_pContext->setFormat(format);
        if (!s_pContext->create()) {
            // A null context is the sign that SetUp uses to skip, so a context that could not be
            // created must not stay behind.
            delete s_pContext;
            s_pContext = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // Torn down in reverse order of creation: the context and surface need the application's
        // platform connection. If set-up stopped early the pointers are null and the deletes do
        // nothing.
        delete s_pContext;
        delete s_pSurface;
        delete s_pApplication;
        s_pContext = nullptr;
        s_pSurface = nullptr;
        s_pApplication = nullptr;
    }

    void SetUp() override
    {
        if (!s_pContext)
            SKIP_OR_FAIL_WITHOUT_GL();
        m_host.context = s_pContext;
        m_host.surface = s_pSurface;
        // Texture code asks the view for its context when none is current.
        s_pContext->doneCurrent();
    }

    // Writes a plain green image whose file format follows from the extension of the name, and
    // returns its full path.
    QString Image(const char *name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        const QString path = m_dir.File(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Asks about the texture bound at the time, so the caller has to bind one first.
    static GLint Level0(GLenum what)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
        return value;
    }

    static inline QGuiApplication *s_pApplication = nullptr;
    static inline QOffscreenSurface *s_pSurface = nullptr;
    static inline QOpenGLContext *s_pContext = nullptr;

    ViewHost m_host;
    TempDir m_dir;
};

// The box of unit tile (x, y), from (x, y) to (x + 1, y + 1), with a depth of 1.
AABB Tile(int x, int y) { return AABB(General::Vector(float(x), float(y), 0), General::Vector(float(x + 1), float(y + 1), 1)); }

}  // namespace

TEST_F(TextureUpload, PowerOfTwoSizesWithinTheMaximum)
{
    Image("a0001.jpg", 300, 200);
    // 300 × 200 goes up to the next powers of two, 512 × 256. A maximum of 512 changes nothing;
    // 256 cuts the width alone, so the proportions are not kept.
    const struct {
        int maximum, width, height;
    } cases[] = {{2048, 512, 256}, {512, 512, 256}, {256, 256, 256}};
    for (const auto &c : cases) {
        m_host.maximum = c.maximum;
        // A new material per case makes the image load again under the new maximum.
        Surface::Material material;
        material.m_aDiffuseTexture.SetValue(m_dir.File("a0001.jpg"));
        Surface::Texture *texture = material.GetTexture(Tile(0, 0), 0);
        ASSERT_TRUE(texture->HasImage()) << c.maximum;
        // SetUp released the context, so in the first round a current one shows that loading asked
        // the host for it.
        ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        EXPECT_EQ(Level0(GL_TEXTURE_WIDTH), c.width) << c.maximum;
        EXPECT_EQ(Level0(GL_TEXTURE_HEIGHT), c.height) << c.maximum;
        // Green stays green through the byte order of the upload.
        GLubyte pixel[4] = {};
        std::vector<GLubyte> pixels(size_t(c.width) * size_t(c.height) * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::copy(pixels.begin(), pixels.begin() + 4, pixel);
        // JPEG is lossy, so the filled colour (10, 200, 30) is checked with a margin.
        EXPECT_LT(pixel[0], 40);
        EXPECT_GT(pixel[1], 170);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The %f-style numbers are the corners of tile (0, 0), and the size is the uploaded one,
        // not the 300 × 200 of the file.
        const QString line = QStringLiteral("Texture %1 (%2x%3) loaded for (0.000000,0.000000-1.000000,1.000000)\n")
                                 .arg(m_dir.File("a0001.jpg"))
                                 .arg(c.width)
                                 .arg(c.height);
        EXPECT_TRUE(Recorder().LogContains(line)) << Recorder().log.toStdString();
    }
}

TEST_F(TextureUpload, BindingFollowsTheSwitches)
{
    // Number 3 would be tile (2, 0). It is there to show that the v part of the tile counts as
    // well.
    Image("b0003.png", 8, 8);
    Surface::Material material;
    material.m_aDiffuseTexture.SetValue(m_dir.File("b0001.png"));
    Surface::Texture *texture = material.GetTexture(Tile(2, 5), 0);
    // URange 1: tile (2, 5) is number 5 + 1 + 2.
    ASSERT_FALSE(texture->HasImage());
    Image("b0008.png", 8, 8);
    // The textures are dropped so that the new file is looked for, and the pointer is fetched
    // again because the old one belonged to them.
    material.FreeTextures();
    texture = material.GetTexture(Tile(2, 5), 0);
    ASSERT_TRUE(texture->HasImage());

    EXPECT_TRUE(texture->Bind());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0, mode = 0, filter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(GLuint(bound), texture->GetName());
    // Bind leaves the texture matrix selected, so whoever calls it has to switch back.
    EXPECT_EQ(mode, GL_TEXTURE);
    EXPECT_EQ(filter, GL_NEAREST);
    // u 2.5 maps to 0.5; v 5.25 to 1 - 0.25.
    GLfloat m[16];
    // OpenGL stores matrices by column: m[0] and m[5] scale u and v, m[12] and m[13] shift them.
    // For v, a scale of -1 and a shift of 6 give 6 - 5.25 = 0.75.
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0] * 2.5f + m[12], 0.5f);
    EXPECT_FLOAT_EQ(m[5] * 5.25f + m[13], 0.75f);
    // Must come before the mode changes, while the texture matrix is still the one selected.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    material.m_aShowTextures.SetValue(false, true);
    EXPECT_FALSE(texture->Bind());
    // A refused bind must also leave texturing off, although the earlier bind had turned it on.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    material.m_aShowTextures.SetValue(true, true);
    // The material's switch is on again, so this refusal comes from the view's switch alone.
    m_host.display = false;
    EXPECT_FALSE(texture->Bind());
    m_host.display = true;
    EXPECT_TRUE(texture->Bind());
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);

    // Freeing the textures deletes their OpenGL names.
    const GLuint name = texture->GetName();
    material.FreeTextures();
    EXPECT_FALSE(glIsTexture(name));
}
