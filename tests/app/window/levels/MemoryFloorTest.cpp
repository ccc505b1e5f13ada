// The least memory limit a window run accepts is one the window can draw under: a small
// mesh read at that limit is drawn, with the grid, and not an empty view. A subdivision
// refused under a memory limit says which command, on which object, and the limit.
#include "LevelCommandsTest.h"

#include "app/startup/CommandLine.h"
#include "foundation/Memory.h"
#include "interaction/Interface.h"
#include "scene/Scene.h"
#include "mesh/object/Object.h"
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

// Shift+D under a limit raised step by step from what the program holds until the
// subdivision goes through: every box a refusal shows names the command, the object, the
// level it was going to and the limit.
TEST_F(LevelCommandsTest, ASubdivisionRefusedUnderAMemoryLimitNamesItselfTheObjectAndTheLimit)
{
    REQUIRE_WINDOW_GL();
    struct Unlimited {
        ~Unlimited() { General::SetMemoryLimit(~uint64_t(0)); }
    } unlimited;
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const QString said =
        QStringLiteral("Subdivide Selection: not enough memory to subdivide %1 to level 1 under the memory limit of ")
            .arg(grid.GetObjectName());
    QStringList boxes;
    for (uint64_t extra = 4096; extra < (uint64_t(64) << 20) && grid.LevelCount() == 1; extra += extra / 8) {
        Recorder().Clear();
        General::SetMemoryLimit(General::GetCountedMemory() + extra);
        Key(Qt::Key_D, Qt::ShiftModifier);
        General::SetMemoryLimit(~uint64_t(0));
        boxes += Recorder().messages.filter(QStringLiteral("memory"), Qt::CaseInsensitive);
    }
    ASSERT_EQ(grid.LevelCount(), 2) << qPrintable(m_window->GetStatusMessage());
    ASSERT_FALSE(boxes.isEmpty()) << "no limit refused the subdivision with a box";
    for (const QString &box : boxes)
        EXPECT_TRUE(box.startsWith(said) && box.endsWith(QLatin1String(" MB."))) << qPrintable(box);
}

}  // namespace

}  // namespace apptest
