// A default Inflate stroke (the tray's Bulge) against a default Soft stroke along the same
// lines, through the controller's own mouse entry, the tools fitted to the mesh as an import
// fits them: what each stroke costs and how many faces each folds over (their normal turned by
// more than a right angle), on the glmark2 bunny (69,666 triangles, from glmark2-data)
// subdivided to level 3, seen from four sides (front, right, back, left), three lines of 120 of
// the view's 1,000 pixels from each. The Inflate, which takes back what of its moves would
// turn a face over, should cost at most about 1.5 times the Soft stroke and fold no more
// faces. The table at the end gives both. One thread.
// TEVRIN_BENCH_MESH=file.obj takes that mesh instead of the bunny; TEVRIN_BENCH_LEVEL=n
// another level; TEVRIN_BENCH_FOLDS=a.obj:b.obj:... runs no timing but prints, per mesh and
// level 1 to 3 (or to TEVRIN_BENCH_LEVEL), the faces the strokes from the four sides folded (summed), each kind's mean
// time per stroke (also as the thread's processor time, which other busy processes disturb
// far less than the clock on the wall), and the mean length of the Inflate's moves against
// the Soft stroke's. TEVRIN_BENCH_PIXELS=1 adds the view's pixels each kind changed (drawn flat
// on the processor), TEVRIN_BENCH_FRAMES=folder writes each line's part of the view before and
// after each kind's stroke, four times enlarged.
#include "FlatPicture.h"
#include "ViewFromAbove.h"
#include "interaction/Interface.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"

#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

using General::Vector;

namespace {

using bench::kView;

constexpr const char *kBunny = "/usr/share/glmark2/models/bunny.obj";
constexpr const char *kTools[] = {"Soft", "Bulge"};

// The faces turned over against `before`: their normal, from the corner positions (a quad's
// from its diagonals), now points more than a right angle away.
int FoldedFaces(const Mesh &mesh, const std::vector<Vector> &before)
{
    const auto normal = [&](unsigned face, auto at) {
        unsigned c[4];
        const unsigned n = mesh.FaceCorners(face, c);
        if (n == 3)
            return (at(c[1]) - at(c[0])).Cross(at(c[2]) - at(c[0]));
        return (at(c[2]) - at(c[0])).Cross(at(c[3]) - at(c[1]));
    };
    int folded = 0;
    for (unsigned f = 0; f < mesh.m_iFaceCount; ++f) {
        const Vector was = normal(f, [&](unsigned v) { return before[v]; });
        const Vector now = normal(f, [&](unsigned v) { return mesh.m_pVertices[v].m_vPosition; });
        folded += was.Dot(now) < 0.0f;
    }
    return folded;
}

// The processor time this thread has used, in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What a stroke did: its time (on the wall and on the processor), the faces it folded and the
// summed length of its moves.
struct StrokeResult {
    double seconds = 0;
    double processor = 0;
    int folds = 0;
    double moved = 0;
    int pixels = 0;  // the view's pixels the stroke changed, when counted
};

// A scene with the mesh imported as a person imports it (the tools fitted to it), subdivided
// to `level`, and the controller over it with the view of 1,000 pixels.
struct Setup {
    Setup(const QString &file, int level)
    {
        InitializeSceneGlobals();
        SceneServices::Install(&services);
        InteractionServices::Install(&host);
        RegisterBrushOperations();
        if (Brush::Tools().empty())
            CreateDefaultTools();
        scene = std::make_unique<Scene>();
        scene->CreateDefaultCameras();
        object = scene->Import(file, true, false, true);
        if (!object)
            return;
        const AABB box = object->GetWorldAABB(true);
        middle = (box.m_vMin + box.m_vMax) * 0.5f;
        size = std::max({box.m_vMax.x - box.m_vMin.x, box.m_vMax.y - box.m_vMin.y, box.m_vMax.z - box.m_vMin.z});
        controller = std::make_unique<Interface>();
        controller->SetActiveObject(object);
        for (int i = 0; i < level; ++i)
            Key(Qt::Key_D, Qt::ShiftModifier);
    }
    ~Setup()
    {
        controller.reset();
        scene.reset();
        InteractionServices::Install(nullptr);
        SceneServices::Install(nullptr);
    }

    Mesh &Shown() { return object->m_pActiveLevel ? *object->m_pActiveLevel : *object; }
    // The camera on side `side` (0 front, 1 right, 2 back, 3 left) of the mesh, looking at
    // its middle with y up, the whole mesh in view.
    void Look(int side)
    {
        static constexpr float kAround[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        Camera &camera = *scene->m_pActiveCamera;
        bench::ViewFromAbove::LookDownAt(camera, middle, size * 1.6f);
        camera.SetTranslate(middle + Vector(kAround[side][0], 0, kAround[side][1]) * (size * 1.6f));
        camera.LookAt(middle, Vector(0, 1, 0));
        camera.m_mModelView = camera.GetInverseLocalMatrix();
        camera.m_mProjection = camera.GetProjectionMatrix(false);
    }
    bool Hits(float x, float y) { return host.Pick(x, y).mesh == &Shown(); }
    // Lines of at most 120 pixels along three rows of the view, each centred on what of the
    // row shows the mesh; a row that misses it gives none.
    std::vector<std::pair<float, float>> Lines(std::vector<float> &rows)
    {
        std::vector<std::pair<float, float>> lines;
        rows.clear();
        for (const float row : {0.42f, 0.5f, 0.58f}) {
            const float y = row * kView;
            float first = -1, last = -1;
            for (float x = 0; x < kView; x += 4)
                if (Hits(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            if (first < 0)
                continue;
            const float centre = (first + last) * 0.5f, half = std::min(120.0f, last - first) * 0.5f;
            lines.emplace_back(centre + half, centre - half);
            rows.push_back(y);
        }
        return lines;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { bench::Key(*controller, key, modifiers); }
    void Mouse(float x, float y, int left, int press) { bench::Mouse(*controller, x, y, left, press); }
    // One stroke of `tool` from (from, y) to (to, y) in 30 moves, as the window tests give
    // one, then taken back with Ctrl+Z.
    // With `pixels`, also counts the view's pixels it changed and, under `frames` (a file
    // name's start), writes the part of the view around the line after it, four times enlarged.
    StrokeResult Stroke(const char *tool, float from, float to, float y, bool pixels = false,
                        const QString &frames = QString())
    {
        controller->m_pCurrentTool = Brush::Find(QLatin1String(tool));
        Mesh &mesh = Shown();
        std::vector<Vector> before(mesh.m_iVertexCount);
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            before[v] = mesh.m_pVertices[v].m_vPosition;
        Camera &camera = *scene->m_pActiveCamera;
        bench::FlatPicture view(0, 0, kView, kView, 1);
        std::vector<uint8_t> was;
        if (pixels)
            was = view.Draw(mesh, camera);
        bench::FlatPicture near(std::min(from, to) - 60.0f, y - 90.0f, 240, 180, 4);
        if (!frames.isEmpty())
            near.Save(near.Draw(mesh, camera), frames + QLatin1String("-before.png"));
        Mouse(from, y, 0, -1);
        const auto start = std::chrono::steady_clock::now();
        const double processor = ThreadSeconds();
        Mouse(from, y, 1, 1);
        for (int step = 1; step <= 30; ++step)
            Mouse(from + (to - from) * float(step) / 30.0f, y, 1, -1);
        Mouse(to, y, 0, 0);
        StrokeResult result;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.processor = ThreadSeconds() - processor;
        result.folds = FoldedFaces(mesh, before);
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            result.moved += double((mesh.m_pVertices[v].m_vPosition - before[v]).Length());
        if (pixels)
            result.pixels = bench::FlatPicture::Changed(was, view.Draw(mesh, camera));
        if (!frames.isEmpty())
            near.Save(near.Draw(mesh, camera), frames + QLatin1String("-%1.png").arg(QLatin1String(tool)));
        Key(Qt::Key_Z, Qt::ControlModifier);
        return result;
    }

    SceneServices::Quiet services;
    bench::ViewFromAbove host;
    std::unique_ptr<Scene> scene;
    Object *object = nullptr;
    Vector middle{0, 0, 0};
    float size = 1.0f;
    std::unique_ptr<Interface> controller;
};

QString BenchMesh()
{
    const char *mesh = std::getenv("TEVRIN_BENCH_MESH");
    return QString::fromLocal8Bit(mesh ? mesh : kBunny);
}
// Whether the fold table also counts the view's pixels each stroke changed (TEVRIN_BENCH_PIXELS=1).
bool Pixels() { return std::getenv("TEVRIN_BENCH_PIXELS") && std::atoi(std::getenv("TEVRIN_BENCH_PIXELS")) != 0; }
int BenchLevel() { return std::getenv("TEVRIN_BENCH_LEVEL") ? std::atoi(std::getenv("TEVRIN_BENCH_LEVEL")) : 3; }

std::unique_ptr<Setup> g_pSetup;

// Every line of the four sides, with its side: made once for the bench's mesh.
struct Line {
    int side;
    float from, to, y;
};
std::vector<Line> &Lines()
{
    static std::vector<Line> lines;
    return lines;
}

// The summed results per tool, for the table.
StrokeResult g_aTotals[2];
int g_aStrokes[2] = {0, 0};

void BM_Stroke(benchmark::State &state)
{
    const int tool = int(state.range(0));
    if (!g_pSetup) {
        g_pSetup = std::make_unique<Setup>(BenchMesh(), BenchLevel());
        if (!g_pSetup->object) {
            state.SkipWithError("the mesh could not be read (install glmark2-data or set TEVRIN_BENCH_MESH)");
            return;
        }
        for (int side = 0; side < 4; ++side) {
            g_pSetup->Look(side);
            std::vector<float> rows;
            const auto lines = g_pSetup->Lines(rows);
            for (size_t i = 0; i < lines.size(); ++i)
                Lines().push_back(Line{side, lines[i].first, lines[i].second, rows[i]});
        }
    }
    if (!g_pSetup->object || Lines().empty()) {
        state.SkipWithError("no line on the mesh");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const Line &line = Lines()[next++ % Lines().size()];
        g_pSetup->Look(line.side);
        const StrokeResult result = g_pSetup->Stroke(kTools[tool], line.from, line.to, line.y);
        state.SetIterationTime(result.seconds);
        g_aTotals[tool].seconds += result.seconds;
        g_aTotals[tool].processor += result.processor;
        g_aTotals[tool].folds += result.folds;
        g_aTotals[tool].moved += result.moved;
        ++g_aStrokes[tool];
    }
    state.SetLabel(tool == 0 ? "Soft" : "Inflate");
}

// Each tool strokes every line once per round, the Soft and the Inflate alternately by round.
BENCHMARK(BM_Stroke)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

void PrintTable()
{
    if (!g_aStrokes[0] || !g_aStrokes[1])
        return;
    std::printf("\n%-8s %8s %12s %10s\n", "tool", "strokes", "ms a stroke", "folds");
    for (int t = 0; t < 2; ++t)
        std::printf("%-8s %8d %12.1f %10d\n", t == 0 ? "Soft" : "Inflate", g_aStrokes[t],
                    g_aTotals[t].seconds / g_aStrokes[t] * 1e3, g_aTotals[t].folds);
    std::printf("Inflate's cost against the Soft stroke's: %.2f (processor time: %.2f)\n",
                (g_aTotals[1].seconds / g_aStrokes[1]) / (g_aTotals[0].seconds / g_aStrokes[0]),
                (g_aTotals[1].processor / g_aStrokes[1]) / (g_aTotals[0].processor / g_aStrokes[0]));
}

// The fold table over the listed meshes, levels 1 to 3.
void PrintFolds(const std::string &list)
{
    std::printf("%-22s %5s %9s %6s %6s %9s %9s %7s %9s %9s %7s %9s %9s %7s\n", "mesh", "level", "faces", "lines",
                "Soft", "Inflate", "Soft ms", "Inf. ms", "Soft cpu", "Inf. cpu", "moved", "Soft px", "Inf. px",
                "cpu x");
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(':', at), list.size());
        const QString file = QString::fromStdString(list.substr(at, end - at));
        at = end + 1;
        if (file.isEmpty())
            continue;
        Setup setup(file, 0);
        if (!setup.object) {
            std::printf("%s: not read\n", qPrintable(file));
            continue;
        }
        const int top = BenchLevel();
        for (int level = 1; level <= top; ++level) {
            // A subdivision refused (short of memory on a busy machine) would leave the rows
            // below measuring the level before under the next one's name.
            const unsigned faces = setup.Shown().m_iFaceCount;
            setup.Key(Qt::Key_D, Qt::ShiftModifier);
            if (setup.Shown().m_iFaceCount == faces) {
                std::printf("%s: level %d was not made\n", qPrintable(QFileInfo(file).baseName()), level);
                break;
            }
            StrokeResult totals[2];
            int lines = 0;
            for (int side = 0; side < 4; ++side) {
                setup.Look(side);
                std::vector<float> rows;
                const auto found = setup.Lines(rows);
                for (size_t i = 0; i < found.size(); ++i) {
                    ++lines;
                    QString frames;
                    if (const char *folder = std::getenv("TEVRIN_BENCH_FRAMES"))
                        frames = QStringLiteral("%1/%2-L%3-side%4-line%5")
                                     .arg(QString::fromLocal8Bit(folder), QFileInfo(file).baseName())
                                     .arg(level)
                                     .arg(side)
                                     .arg(i);
                    for (int t = 0; t < 2; ++t) {
                        const StrokeResult r = setup.Stroke(kTools[t], found[i].first, found[i].second, rows[i],
                                                            Pixels(), frames);
                        totals[t].pixels += r.pixels;
                        totals[t].seconds += r.seconds;
                        totals[t].folds += r.folds;
                        totals[t].moved += r.moved;
                        totals[t].processor += r.processor;
                    }
                }
            }
            const double strokes = std::max(1, lines);
            std::printf("%-22s %5d %9u %6d %6d %9d %9.1f %7.1f %9.1f %9.1f %7.2f %9d %9d %7.2f\n",
                        qPrintable(QFileInfo(file).baseName()), level, setup.Shown().m_iFaceCount, lines,
                        totals[0].folds, totals[1].folds, totals[0].seconds / strokes * 1e3,
                        totals[1].seconds / strokes * 1e3, totals[0].processor / strokes * 1e3,
                        totals[1].processor / strokes * 1e3, totals[0].moved > 0 ? totals[1].moved / totals[0].moved : 0.0, totals[0].pixels,
                        totals[1].pixels, totals[0].processor > 0 ? totals[1].processor / totals[0].processor : 0.0);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (const char *folds = std::getenv("TEVRIN_BENCH_FOLDS")) {
        PrintFolds(folds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pSetup.reset();
    PrintTable();
    return 0;
}
