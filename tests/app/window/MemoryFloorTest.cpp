// The least memory limit a window run accepts is one the window can draw under: a small
// mesh read at that limit is drawn, with the grid, and not an empty view.
#include "LevelCommandsTest.h"

#include "app/startup/CommandLine.h"
#include "foundation/Memory.h"
#include "interaction/Interface.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QColor>
#include <QImage>

namespace apptest {

namespace {

TEST_F(MainWindowTest, AWindowRunAtTheLeastMemoryLimitItTakesDrawsASmallMesh)
{
    REQUIRE_WINDOW_GL();
    struct Unlimited {
        ~Unlimited() { General::SetMemoryLimit(~uint64_t(0)); }
    } unlimited;
    // As the command line sets it before anything is counted.
    General::SetMemoryLimit(General::GetCountedMemory() + kWindowRunMemory);
    Build();
    const QImage empty = Frame();
    const QString file = File(QStringLiteral("grid.obj"));
    WriteGrid(file, 16, 0.0f);
    ConsoleLines([&] { m_window->GetInterface()->OpenFile(true, file, 0); });
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    const QImage drawn = Frame();
    EXPECT_EQ(m_window->GetView()->m_iVisiblePolys, 256);
    // The grid behind the mesh was drawn in the empty view, and the mesh changed the picture.
    EXPECT_GT(DifferingPixels(empty, drawn), 1000);
    int background = 0;
    const QRgb corner = empty.pixel(0, 0);
    for (int y = 0; y < empty.height(); y += 4)
        for (int x = 0; x < empty.width(); x += 4)
            background += empty.pixel(x, y) == corner ? 1 : 0;
    EXPECT_LT(background, (empty.width() / 4) * (empty.height() / 4)) << "the empty view shows no grid";
}

}  // namespace

}  // namespace apptest
