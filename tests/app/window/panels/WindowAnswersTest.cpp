// What the scene and the mesh model read of the running window: the view's textures switch
// decides whether a colour map is drawn, and picks follow the current tool's restart flag.
#include "WindowFixture.h"

#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QMouseEvent>

namespace apptest {

namespace {

// Pixels whose green stands out over red and blue: the texture's colour, never the grey
// the untextured mesh is lit in.
int GreenPixels(const QImage &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            count += qGreen(pixel) > 2 * qRed(pixel) + 40 && qGreen(pixel) > 2 * qBlue(pixel) + 40;
        }
    return count;
}

}  // namespace

// The view's textures switch (the flag the Display menu's "Textures" tick shows) hides a
// green colour map and shows it again.
TEST_F(MainWindowTest, TheViewsTexturesSwitchHidesAndShowsTheColourMap)
{
    REQUIRE_WINDOW_GL();
    Build();
    WriteTexturedBox(File("box.obj"));
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(qRgb(0, 220, 0));
    ASSERT_TRUE(green.save(File("green.png")));
    Interface &controller = *m_window->GetInterface();
    controller.OpenFile(true, File("box.obj"), 0);
    Object *box = m_window->GetScene()->m_pObjects;
    ASSERT_NE(box, nullptr);
    box->GetMaterial()->m_aDiffuseTexture.SetValue(File("green.png"));
    Settle();
    SceneView &view = *m_window->GetView();
    const QImage shown = Frame();
    shown.save(QStringLiteral(TEVRIN_SCREENSHOTS "/textures_shown.png"));
    const int area = view.width() * view.height();
    ASSERT_GT(GreenPixels(shown), area / 50) << "the colour map is not drawn";

    view.m_cToggles.m_bTextures = false;
    const QImage hidden = Frame();
    hidden.save(QStringLiteral(TEVRIN_SCREENSHOTS "/textures_hidden.png"));
    EXPECT_EQ(GreenPixels(hidden), 0);
    EXPECT_GT(DifferingPixels(shown, hidden), area / 50);

    view.m_cToggles.m_bTextures = true;
    EXPECT_EQ(DifferingPixels(shown, Frame()), 0);
}

// The pointer over the middle of a sphere: its ray crosses the front and the back. A tool
// that restarts at every sample keeps both hits; any other tool only the nearer one.
TEST_F(MainWindowTest, PicksFollowTheCurrentToolsRestartFlag)
{
    REQUIRE_WINDOW_GL();
    Build();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    Interface &controller = *m_window->GetInterface();
    Brush *tool = controller.m_pCurrentTool;
    ASSERT_NE(tool, nullptr);
    SceneView &view = *m_window->GetView();
    Frame();
    const bool was = tool->m_bRestart;
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart);
        tool->m_bRestart = restart;
        // Two moves: the second lands on the middle whatever the first did.
        for (const QPoint at : {view.rect().center() + QPoint(3, 3), view.rect().center()}) {
            QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
        }
        ASSERT_TRUE(controller.m_cPicker.m_bFound);
        if (restart)
            EXPECT_GE(controller.m_cPicker.GetPickCount(), 2);
        else
            EXPECT_EQ(controller.m_cPicker.GetPickCount(), 1);
    }
    tool->m_bRestart = was;
}

}  // namespace apptest
