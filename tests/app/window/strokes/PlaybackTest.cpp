// A session recorded in the running window and played back in it: the playback runs
// without the event loop, yet its strokes must meet the mesh where the live ones did.
#include "WindowFixture.h"

#include "app/services/AppInteractionServices.h"
#include "app/startup/CommandSwitches.h"
#include "interaction/Interface.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <vector>

namespace {

// Each vertex's position and normal of the object's active level.
std::vector<char> MeshBytes(Scene &scene)
{
    std::vector<char> bytes;
    const Object *object = scene.m_pObjects;
    const SubdivLevel *level = object && object->m_pActiveLevel ? object->m_pActiveLevel : object;
    for (unsigned v = 0; level && v < level->m_iVertexCount; ++v) {
        const Vertex &vertex = level->m_pVertices[v];
        const char *p = reinterpret_cast<const char *>(&vertex.m_vPosition);
        bytes.insert(bytes.end(), p, p + sizeof(vertex.m_vPosition));
        p = reinterpret_cast<const char *>(vertex.m_aNormal);
        bytes.insert(bytes.end(), p, p + sizeof(vertex.m_aNormal));
    }
    return bytes;
}

class PlaybackTest : public apptest::MainWindowTest {
protected:
    SceneView &View() { return *m_window->GetView(); }
    Interface &Controller() { return *m_window->GetInterface(); }
    bool OnMesh(QPoint at) { return InteractionHost().Pick(float(at.x()), float(at.y())).object != nullptr; }

    // `count` short horizontal strokes whose ends lie on the mesh, apart from each other.
    std::vector<QPoint> FindStrokes(int count)
    {
        std::vector<QPoint> starts;
        const QRect view = View().rect();
        for (int y = view.top() + 20; y < view.bottom() - 20 && int(starts.size()) < count; y += 7)
            for (int x = view.left() + 20; x < view.right() - 40 && int(starts.size()) < count; x += 9) {
                const QPoint at(x, y);
                bool apart = true;
                for (const QPoint &other : starts)
                    apart = apart && (other - at).manhattanLength() > 60;
                if (apart && OnMesh(at) && OnMesh(at + QPoint(20, 3)))
                    starts.push_back(at);
            }
        return starts;
    }
    void Stroke(QPoint from)
    {
        const QPoint to = from + QPoint(20, 3);
        // Events sent to the view alone: a pointer warped through the X server would move
        // it again at a time of the server's choosing.
        QMouseEvent hover(QEvent::MouseMove, from, View().mapToGlobal(from), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&View(), &hover);
        QTest::mousePress(&View(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, View().mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&View(), &move);
            QApplication::processEvents();
        }
        QTest::mouseRelease(&View(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    void NewScene()
    {
        m_window->GetScene()->MatchesFile();  // nothing to ask about
        Controller().NewScene();
        Settle();
    }
};

}  // namespace

// Played back twice, and once while the view cannot paint (as when the window system puts
// frames off): the strokes meet the framed mesh each time, so each playback makes the same mesh.
TEST_F(PlaybackTest, ThreeStrokesAndAnUndoPlayBackToTheLiveSessionsMeshEveryTime)
{
    REQUIRE_WINDOW_GL();
    Build();
    apptest::WriteTorus(File("torus.obj"), 24, 16);
    Brush *soft = Brush::Find(QStringLiteral("Soft"));
    ASSERT_NE(soft, nullptr);
    Controller().ApplyTrayItem(soft, false);
    soft->SetSize(2.0f);
    Scene &scene = *m_window->GetScene();

    ASSERT_TRUE(Controller().StartRecording(File("benchmark")));
    Controller().OpenFile(true, File("torus.obj"), 0);
    Settle();
    const std::vector<char> imported = MeshBytes(scene);
    ASSERT_FALSE(imported.empty());
    const std::vector<QPoint> starts = FindStrokes(3);
    ASSERT_EQ(starts.size(), 3u) << "too little of the mesh in view";
    for (const QPoint &start : starts)
        Stroke(start);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    const std::vector<char> live = MeshBytes(scene);
    ASSERT_NE(live, imported);
    // The recorder goes on writing while the copy plays.
    ASSERT_TRUE(QFile::copy(File("benchmark"), File("session")));

    struct Pass {
        const char *name;
        bool paints;
    };
    for (const Pass &pass : {Pass{"first", true}, Pass{"second", true}, Pass{"without paints", false}}) {
        SCOPED_TRACE(pass.name);
        NewScene();
        ASSERT_EQ(scene.GetObjectCount(), 0);
        View().setUpdatesEnabled(pass.paints);
        const QString outcome = Controller().PlayBenchmark(File("session"));
        View().setUpdatesEnabled(true);
        ASSERT_EQ(scene.GetObjectCount(), 1);
        EXPECT_FALSE(outcome.contains(QStringLiteral("cannot be scored"))) << outcome.toStdString();
        EXPECT_TRUE(MeshBytes(scene) != imported) << "no stroke met the mesh";
        EXPECT_TRUE(MeshBytes(scene) == live);
    }
}

// A session begun from Create > Mesh > Sphere, subdivided and stroked, played back with
// sections around it: the playback makes the same mesh, level and surface and scores it.
// Without its creation line (what an older recorder wrote) its strokes meet no mesh: the
// playback says so and gives no score.
TEST_F(PlaybackTest, ACreatedSphereSubdividedAndStrokedPlaysBackOrIsRefusedWithoutIt)
{
    REQUIRE_WINDOW_GL();
    Build();
    Scene &scene = *m_window->GetScene();
    ASSERT_TRUE(Controller().StartRecording(File("benchmark")));
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    Settle();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const std::vector<char> created = MeshBytes(scene);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ShiftModifier);
    Settle();
    const int levels = scene.m_pObjects->LevelCount();
    ASSERT_GT(levels, 1) << "Shift+D did not subdivide";
    const std::vector<char> subdivided = MeshBytes(scene);
    const std::vector<QPoint> starts = FindStrokes(1);
    ASSERT_EQ(starts.size(), 1u) << "too little of the mesh in view";
    Stroke(starts[0]);
    const std::vector<char> live = MeshBytes(scene);
    ASSERT_NE(live, subdivided);

    QFile recorded(File("benchmark"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.filter(QStringLiteral("Sphere.obj")).isEmpty()) << "the creation was not recorded";

    struct Case {
        const char *name;
        bool keepCreation;
    };
    for (const Case &c : {Case{"as recorded", true}, Case{"without its creation", false}}) {
        SCOPED_TRACE(c.name);
        QFile script(File("session"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("sectionstart \"session\"\n");
        for (const QString &line : lines)
            if (c.keepCreation || !line.startsWith(QLatin1String("importobj")))
                script.write((line + QLatin1Char('\n')).toUtf8());
        script.write("sectionend\n");
        script.close();

        NewScene();
        ASSERT_EQ(scene.GetObjectCount(), 0);
        bool refused = false;
        const QString report = Controller().PlayBenchmark(File("session"), &refused);
        if (c.keepCreation) {
            EXPECT_FALSE(refused) << qPrintable(report);
            ASSERT_EQ(scene.GetObjectCount(), 1);
            EXPECT_EQ(scene.m_pObjects->LevelCount(), levels);
            EXPECT_TRUE(MeshBytes(scene) != created && MeshBytes(scene) != subdivided) << "no stroke met the mesh";
            EXPECT_TRUE(MeshBytes(scene) == live);
            EXPECT_TRUE(report.contains(QLatin1String("Overall score: "))) << qPrintable(report);
        } else {
            EXPECT_TRUE(refused);
            EXPECT_EQ(scene.GetObjectCount(), 0);
            EXPECT_FALSE(report.contains(QLatin1String("Overall score"))) << qPrintable(report);
            EXPECT_TRUE(report.contains(QLatin1String("met a mesh"))) << qPrintable(report);
        }
    }
}

// A scene file keeps the tools and the view's toggles: a benchmark run (recording or playing)
// takes them back from it, so that it replays under the same settings; any other run keeps
// its own.
TEST_F(PlaybackTest, ASceneBringsItsToolsAndViewTogglesOnlyIntoABenchmarkRun)
{
    REQUIRE_WINDOW_GL();
    Build();
    apptest::WriteTorus(File("torus.obj"), 24, 16);
    Controller().OpenFile(true, File("torus.obj"), 0);
    Settle();
    Scene &scene = *m_window->GetScene();
    for (const bool benchmark : {false, true}) {
        SCOPED_TRACE(benchmark);
        CommandSwitches::s_bSaveBenchmark = benchmark;
        Brush *tool = Controller().m_pCurrentTool;
        ASSERT_NE(tool, nullptr);
        tool->SetSize(1.5f);
        if (!View().m_cToggles.m_bWireframe)
            Controller().RunCommand("Toggle wireframe");
        scene.m_sFileName = File(QStringLiteral("saved.tev"));
        ASSERT_TRUE(Controller().SaveScene(false));

        tool->SetSize(3.0f);
        Controller().RunCommand("Toggle wireframe");
        ASSERT_FALSE(View().m_cToggles.m_bWireframe);
        Controller().OpenFile(false, File(QStringLiteral("saved.tev")), 0);
        Settle();
        ASSERT_EQ(scene.GetObjectCount(), 1);
        EXPECT_EQ(View().m_cToggles.m_bWireframe, benchmark);
        ASSERT_NE(Controller().m_pCurrentTool, nullptr);
        EXPECT_FLOAT_EQ(Controller().m_pCurrentTool->GetSize(), benchmark ? 1.5f : 3.0f);
    }
    CommandSwitches::s_bSaveBenchmark = false;
}
