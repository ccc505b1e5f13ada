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

#include <QFile>
#include <QTextStream>

namespace apptest {

namespace {

// A box of side 20 whose every face carries the whole texture.
void WriteTexturedBox(const QString &file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int corner = 0; corner < 8; ++corner)
        text << "v " << (corner & 1 ? 10 : -10) << ' ' << (corner & 2 ? 10 : -10) << ' ' << (corner & 4 ? 10 : -10)
             << '\n';
    text << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto &face : faces)
        text << "f " << face[0] << "/1 " << face[1] << "/2 " << face[2] << "/3 " << face[3] << "/4\n";
}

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

// Picks keep one hit per freeze state unless the current tool restarts at every sample.
TEST_F(MainWindowTest, PicksFollowTheCurrentToolsRestartFlag)
{
    REQUIRE_WINDOW_GL();
    Build();
    Brush *tool = m_window->GetInterface()->m_pCurrentTool;
    ASSERT_NE(tool, nullptr);
    const bool was = tool->m_bRestart;
    for (const bool restart : {true, false}) {
        tool->m_bRestart = restart;
        EXPECT_EQ(SceneHost().CurrentToolRestarts(), restart);
    }
    tool->m_bRestart = was;
}

}  // namespace apptest
