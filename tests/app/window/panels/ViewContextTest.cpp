// Work on the view's OpenGL objects done outside its paint, in the running window: a texture
// chosen for an object shows in the view, buffers made for it are drawn, and those a level or
// the scene lets go of are deleted in the view's own context, their video memory taken off the count.
#include "WindowFixture.h"

#include "interaction/Interface.h"
#include "mapping/SheetFixtures.h"
#include "mesh/buffers/BufferObject.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOffscreenSurface>
#include <QOpenGLFunctions>

#include <set>

namespace {

class ViewContextTest : public apptest::MainWindowTest {
protected:
    void TearDown() override
    {
        m_foreign.doneCurrent();
        MainWindowTest::TearDown();
    }
    // Outside a paint another context may be current: the window's compositing one after a
    // paint, or one of a library or tool window that shares nothing with the view, as this one.
    bool MakeForeignContextCurrent()
    {
        if (!m_foreign.isValid()) {
            m_surface.create();
            if (!m_foreign.create() || QOpenGLContext::areSharing(&m_foreign, m_window->GetView()->context()))
                return false;
        }
        return m_foreign.makeCurrent(&m_surface);
    }
    // The window with a 16 x 16 sheet with texture coordinates, drawn once.
    Object *Sheet()
    {
        Build();
        fixtures::WriteSheet(File(QStringLiteral("sheet.obj")), 16, [](float, float) { return 0.0f; }, true);
        m_window->GetInterface()->OpenFile(false, File(QStringLiteral("sheet.obj")), 0);
        if (m_window->GetScene()->GetObjectCount() != 1)
            return nullptr;
        Object *sheet = m_window->GetScene()->GetObject(0);
        m_window->GetInterface()->SetActiveObject(sheet);
        Draw();
        return sheet;
    }
    // A whole frame of the view, drawn now.
    QImage Draw()
    {
        Interface::Redraw();
        return m_window->GetView()->grabFramebuffer();
    }
    // The GL buffer names the object's levels hold.
    static std::set<uint32_t> Names(Object &object)
    {
        std::set<uint32_t> names;
        for (int i = 0; i < object.LevelCount(); ++i)
            for (const BufferObject &buffer : object.GetLevel(i)->m_aBuffers)
                names.insert({buffer.m_iPositionBuffer, buffer.m_iAttributeBuffer, buffer.m_iIndexBuffer});
        names.erase(0);
        return names;
    }
    // Those of `names` that are buffers in the view's context.
    std::set<uint32_t> Alive(const std::set<uint32_t> &names)
    {
        SceneView &view = *m_window->GetView();
        view.makeCurrent();
        std::set<uint32_t> alive;
        QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
        for (uint32_t name : names)
            if (gl.glIsBuffer(name))
                alive.insert(name);
        view.doneCurrent();
        return alive;
    }

    QOffscreenSurface m_surface;
    QOpenGLContext m_foreign;
};

int Reddish(const QImage &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixel(x, y);
            count += qRed(c) > 100 && qRed(c) > 3 * qGreen(c) && qRed(c) > 3 * qBlue(c);
        }
    return count;
}

}  // namespace

TEST_F(ViewContextTest, ATextureChosenOutsideAPaintShowsInTheView)
{
    REQUIRE_WINDOW_GL();
    Object *sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    const QImage before = Draw();
    EXPECT_EQ(Reddish(before), 0);
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(qRgb(230, 20, 20));
    ASSERT_TRUE(red.save(File(QStringLiteral("red.png"))));
    Surface::Material *material = sheet->GetMaterial();
    ASSERT_NE(material, nullptr);
    // As the material page's file field sets it: the texture is read and uploaded now.
    ASSERT_TRUE(MakeForeignContextCurrent());
    material->m_aDiffuseTexture.SetValue(File(QStringLiteral("red.png")));
    const QImage after = Draw();
    after.save(QStringLiteral(TEVRIN_SCREENSHOTS "/texture_chosen_outside_paint.png"));
    EXPECT_GT(Reddish(after), after.width() * after.height() / 50);
}

TEST_F(ViewContextTest, BuffersMadeAndLetGoOutsideAPaintLiveInTheViewsContext)
{
    REQUIRE_WINDOW_GL();
    Object *sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    const auto outsideAPaint = [&](const char *command) {
        ASSERT_TRUE(MakeForeignContextCurrent());
        m_window->GetInterface()->RunCommand(command);
    };
    outsideAPaint("Subdivide faces");
    ASSERT_EQ(sheet->LevelCount(), 2);
    // Every level's video buffers are made now, and the levels drawn from them.
    outsideAPaint("Speed review mode");
    const std::set<uint32_t> two = Names(*sheet);
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(Alive(two), two);
    const int64_t withTwo = BufferObject::GetVideoMemoryInUse();
    EXPECT_GT(withTwo, 0);

    // A level change: the finer level's buffers go.
    outsideAPaint("Level down faces");
    outsideAPaint("Delete highest level");
    ASSERT_EQ(sheet->LevelCount(), 1);
    EXPECT_LT(BufferObject::GetVideoMemoryInUse(), withTwo);
    EXPECT_TRUE(Alive(two).empty()) << Alive(two).size() << " of " << two.size();

    // A new scene: every buffer of the old one goes.
    outsideAPaint("Speed review mode");
    const std::set<uint32_t> one = Names(*sheet);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(Alive(one), one);
    EXPECT_GT(BufferObject::GetVideoMemoryInUse(), 0);
    // The sheet is drawn from them.
    const QImage drawn = Draw();
    drawn.save(QStringLiteral(TEVRIN_SCREENSHOTS "/buffers_made_outside_paint.png"));
    // The subdivision left the scene unsaved: its question is answered "Don't save".
    Recorder().answers = {1};
    outsideAPaint("New scene");
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 0);
    EXPECT_EQ(BufferObject::GetVideoMemoryInUse(), 0);
    EXPECT_TRUE(Alive(one).empty()) << Alive(one).size() << " of " << one.size();
    EXPECT_GT(apptest::DifferingPixels(drawn, Draw()), drawn.width() * drawn.height() / 20);
}
