// The commands a person sculpting the finest level of a large mesh uses all the time, with the
// levels in memory and on the hard drive, through the controller's own key and mouse entry:
// Ctrl+A select all, H hide the selection, U show all, a level step (PgDn and PgUp again), a
// stroke of 24 samples, F (focus on the mouse), A (focus on the selection, here everything),
// Ctrl+D with nothing selected, Ctrl+Z and Shift+Z of a stroke, and File > Export Levels of
// the shown level right after a stroke (everything selected, a .bio file in a temporary
// folder; the export carries the sculpt down to the lower levels) followed by Ctrl+Z. The
// mesh has 69,666 triangles, subdivided to level 2 and to level 3. With the levels on the
// drive each should take at most 1.2 times its time in memory; the table at the end gives
// both times and their ratio; each row's cpu_ms is its processor time. One thread.
// TEVRIN_BENCH_QUICK=1 runs a mesh of 1,200 triangles only, as a smoke test;
// TEVRIN_BENCH_CHECK=1 prints after each command what it left (heights, selection, hidden);
// TEVRIN_BENCH_MESH=file.obj takes that mesh instead of the sheet;
// TEVRIN_BENCH_MEMORY=1 runs no timing but prints, at level 3 in memory and on the drive, the
// process's resident memory, the program's counted memory and the object's "Memory Used"
// after the move, after strokes, and after each of three rounds of PgDn, PgUp, a stroke,
// Ctrl+Z, Ctrl+S; "memory" or "drive" in place of 1 runs that one alone (a process of its
// own measures each without what the other left).
#include "ViewFromAbove.h"
#include "interaction/Interface.h"
#include "interaction/files/FileServices.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/object/Object.h"
#include "operations/brushes/VertexBrushes.h"
#include "operations/selection/SelectionEdits.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"

#include "foundation/Memory.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <time.h>

using General::Vector;

namespace {

using bench::kView;

bool Quick() { return std::getenv("TEVRIN_BENCH_QUICK") != nullptr; }

// Selection and visibility run as the program runs them: as undoable operations.
class BenchScene : public SceneServices::Quiet {
public:
    void ExecuteSelection(const FaceEdit &edit) override { Operations::RunSelectionEdit(edit); }
    void ExecuteVisibility(const FaceEdit &edit) override { Operations::RunVisibilityEdit(edit); }
};

// The file window's answers for File > Export Levels: the file in a temporary folder and
// the export options as they come.
class BenchFiles : public FileServices::Quiet {
public:
    QString GetSaveFileName(const QString &, const QString &, const QString &, QString &) override { return file; }
    bool AskExportOptions(bool, bool, ExportChoice &) override { return true; }
    QString file;
};

// An OBJ file of a sheet of `triangles` triangles (rows of 2 x `side` triangles, the last
// row as long as needed), its vertices a little wavy: read as the program reads a mesh.
QString WriteSheet(unsigned triangles)
{
    const QString file = QDir::temp().filePath(QStringLiteral("levels_on_disk_bench_%1.obj").arg(triangles));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    QTextStream text(&out);
    const unsigned side = unsigned(std::sqrt(double(triangles) / 2.0));
    const unsigned cells = (triangles + 1) / 2, rows = (cells + side - 1) / side;
    for (unsigned j = 0; j <= rows; ++j)
        for (unsigned i = 0; i <= side; ++i)
            text << "v " << float(i) << ' ' << float(j) << ' '
                 << 0.2f * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f) << '\n';
    const auto at = [side](unsigned i, unsigned j) { return j * (side + 1) + i + 1; };
    unsigned written = 0;
    for (unsigned j = 0; j < rows && written < triangles; ++j)
        for (unsigned i = 0; i < side && written < triangles; ++i) {
            text << "f " << at(i, j) << ' ' << at(i + 1, j) << ' ' << at(i + 1, j + 1) << '\n';
            if (++written < triangles) {
                text << "f " << at(i, j) << ' ' << at(i + 1, j + 1) << ' ' << at(i, j + 1) << '\n';
                ++written;
            }
        }
    return file;
}

// A scene with the sheet seen from straight above, subdivided to `level`, with its levels
// in memory or on the drive, and the controller over it.
struct Setup {
    Setup(int level, bool onDisk)
    {
        InitializeSceneGlobals();
        SceneServices::Install(&services);
        InteractionServices::Install(&host);
        files.file = folder.filePath(QStringLiteral("levels.bio"));
        FileServices::Install(&files);
        Operations::InstallSelectionEdits();
        RegisterBrushOperations();
        scene = std::make_unique<Scene>();
        scene->CreateDefaultCameras();
        const char *mesh = std::getenv("TEVRIN_BENCH_MESH");
        object = scene->Import(mesh ? QString::fromLocal8Bit(mesh) : WriteSheet(Quick() ? 1200 : 69666), true, false,
                               true);
        if (!object)
            std::abort();
        const AABB box = object->GetWorldAABB(true);
        // Off the grid's lines: a pick right through a vertex may slip between its faces.
        middle = (box.m_vMin + box.m_vMax) * 0.5f + Vector(0.37f, 0.29f, 0.0f) * (mesh ? 0.0f : 1.0f);
        size = std::max(box.m_vMax.x - box.m_vMin.x, box.m_vMax.y - box.m_vMin.y);
        ResetView();
        controller = std::make_unique<Interface>();
        controller->SetActiveObject(object);
        tool.m_bSharedSize = false;
        tool.m_aPairs[0] = Brush::Pair{20.0f, 0.01f};
        const unsigned base = object->m_iFaceCount;
        for (int i = 0; i < level; ++i)
            Key(Qt::Key_D, Qt::ShiftModifier);
        if (onDisk)
            object->MoveLevelsToDisk();
        controller->m_pCurrentTool = &tool;
        std::fprintf(stderr, "%u triangles at level %d of %d: %u faces shown; levels on the drive %d, parked %d\n",
                     base, Shown().GetLevelIndex(), object->LevelCount() - 1, Shown().m_iFaceCount,
                     int(object->m_bLevelsOnDisk), int(object->LevelsParked()));
        // A subdivision refused (short of memory on a busy machine) would time another level.
        if (Shown().GetLevelIndex() != level) {
            std::fprintf(stderr, "level %d asked, level %d reached\n", level, Shown().GetLevelIndex());
            std::abort();
        }
    }
    ~Setup()
    {
        controller.reset();
        scene.reset();
        FileServices::Install(nullptr);
        InteractionServices::Install(nullptr);
        SceneServices::Install(nullptr);
    }

    SubdivLevel &Shown() { return object->m_pActiveLevel ? *object->m_pActiveLevel : *object; }
    // The camera straight above the mesh again, after a focus moved it.
    void ResetView()
    {
        bench::ViewFromAbove::LookDownAt(*scene->m_pActiveCamera, Vector(middle.x, middle.y, 0), size * 1.2f);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { bench::Key(*controller, key, modifiers); }
    void Mouse(float x, float y, int left, int press) { bench::Mouse(*controller, x * kView, y * kView, left, press); }
    // The shown level's heights, summed: what a stroke changes.
    double Heights()
    {
        double sum = 0;
        SubdivLevel &shown = Shown();
        for (unsigned v = 0; v < shown.m_iVertexCount; ++v)
            sum += shown.m_pVertices[v].m_vPosition.z;
        return sum;
    }
    // A stroke across the middle of the view, 24 samples.
    void Stroke()
    {
        Mouse(0.3f, 0.5f, 0, -1);
        Mouse(0.3f, 0.5f, 1, 1);
        for (int step = 1; step <= 24; ++step)
            Mouse(0.3f + 0.4f * float(step) / 24.0f, 0.5f + 0.02f * float(step % 3), 1, -1);
        Mouse(0.7f, 0.5f, 0, 0);
    }
    // File > Export Levels as its menu entry runs it: the levels with shown selected faces.
    void ExportLevels()
    {
        controller->m_cHit = PickHit();
        controller->RunCommand("Export levels");
    }

    BenchScene services;
    bench::ViewFromAbove host;
    QTemporaryDir folder;
    BenchFiles files;
    std::unique_ptr<Scene> scene;
    Object *object = nullptr;
    Vector middle{0, 0, 0};
    float size = 1.0f;
    std::unique_ptr<Interface> controller;
    Brush tool{"Bench", Operations::kSoftBrush};
};

// One scene at a time; gone before the program's globals go.
std::unique_ptr<Setup> g_pSetup;

Setup &GetSetup(int level, bool onDisk)
{
    static int held = -1;
    const int key = level * 2 + int(onDisk);
    if (held != key) {
        g_pSetup.reset();
        g_pSetup = std::make_unique<Setup>(level, onDisk);
        held = key;
    }
    return *g_pSetup;
}

struct Command {
    const char *name;
    void (*before)(Setup &);  // untimed, brings the scene to where the command starts
    void (*run)(Setup &);
    void (*after)(Setup &);  // untimed, takes the scene back
};

const Command kCommands[] = {
    {"Ctrl+A", [](Setup &) {}, [](Setup &s) { s.Key(Qt::Key_A, Qt::ControlModifier); },
     [](Setup &s) { s.Key(Qt::Key_D, Qt::ControlModifier); }},
    {"H", [](Setup &s) { s.Key(Qt::Key_A, Qt::ControlModifier); }, [](Setup &s) { s.Key(Qt::Key_H); },
     [](Setup &s) { s.Key(Qt::Key_U); }},
    {"U", [](Setup &s) {
         s.Key(Qt::Key_A, Qt::ControlModifier);
         s.Key(Qt::Key_H);
     },
     [](Setup &s) { s.Key(Qt::Key_U); }, [](Setup &) {}},
    {"PgDn+PgUp",
     [](Setup &) {},
     [](Setup &s) {
         s.Key(Qt::Key_PageDown);
         s.Key(Qt::Key_PageUp);
     },
     [](Setup &) {}},
    {"stroke", [](Setup &) {}, [](Setup &s) { s.Stroke(); }, [](Setup &) {}},
    {"F", [](Setup &s) { s.Mouse(0.5f, 0.5f, 0, -1); }, [](Setup &s) { s.Key(Qt::Key_F); },
     [](Setup &s) { s.ResetView(); }},
    {"A", [](Setup &) {}, [](Setup &s) { s.Key(Qt::Key_A); }, [](Setup &s) { s.ResetView(); }},
    {"Ctrl+D", [](Setup &) {}, [](Setup &s) { s.Key(Qt::Key_D, Qt::ControlModifier); }, [](Setup &) {}},
    {"Ctrl+Z", [](Setup &s) { s.Stroke(); }, [](Setup &s) { s.Key(Qt::Key_Z, Qt::ControlModifier); },
     [](Setup &) {}},
    {"Shift+Z",
     [](Setup &s) {
         s.Stroke();
         s.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     [](Setup &s) { s.Key(Qt::Key_Z, Qt::ShiftModifier); }, [](Setup &) {}},
    {"Export+Ctrl+Z",
     [](Setup &s) {
         s.Key(Qt::Key_A, Qt::ControlModifier);
         s.Stroke();
     },
     [](Setup &s) {
         s.ExportLevels();
         s.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     [](Setup &s) {
         if (!QFile::remove(s.files.file))
             std::fprintf(stderr, "Export Levels wrote no %s\n", qPrintable(s.files.file));
         s.Key(Qt::Key_D, Qt::ControlModifier);
     }},
};

// Mean seconds per command, by level, command and place of the levels.
std::map<std::tuple<int, std::string, bool>, double> &Means()
{
    static std::map<std::tuple<int, std::string, bool>, double> means;
    return means;
}

// The processor time of the whole process so far, every thread's, in seconds.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_Command(benchmark::State &state)
{
    const int level = int(state.range(0));
    const Command &command = kCommands[state.range(1)];
    const bool onDisk = state.range(2) != 0;
    Setup &setup = GetSetup(level, onDisk);
    double total = 0, cpu = 0;
    for (auto _ : state) {
        command.before(setup);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        command.run(setup);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessSeconds() - cpuStart;
        command.after(setup);
        state.SetIterationTime(seconds);
        if (std::getenv("TEVRIN_BENCH_CHECK"))
            std::fprintf(stderr, "%s: heights %.3f, selected %u, hidden %u\n", command.name, setup.Heights(),
                         setup.Shown().m_iSelectedFaces, setup.Shown().m_iHiddenFaces);
        total += seconds;
    }
    // The command's processor time, less moved by other programs than its clock time on a busy machine.
    state.counters["cpu_ms"] = cpu * 1e3 / double(state.iterations());
    state.SetLabel(std::string(command.name) + (onDisk ? " drive" : " memory"));
    Means()[{level, command.name, onDisk}] = total / double(state.iterations());
}

void Arguments(benchmark::internal::Benchmark *b)
{
    // Each scene is made once: its commands follow one another.
    for (const int level : {2, 3})
        for (const int onDisk : {0, 1})
            for (int command = 0; command < int(std::size(kCommands)); ++command)
                b->Args({level, command, onDisk});
}

BENCHMARK(BM_Command)->Apply(Arguments)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void PrintTable()
{
    std::printf("\n%-6s %-13s %12s %12s %7s\n", "level", "command", "memory ms", "drive ms", "ratio");
    for (const int level : {2, 3})
        for (const Command &command : kCommands) {
            const auto memory = Means().find({level, command.name, false});
            const auto drive = Means().find({level, command.name, true});
            if (memory == Means().end() || drive == Means().end())
                continue;
            std::printf("%-6d %-13s %12.1f %12.1f %7.2f\n", level, command.name, memory->second * 1e3,
                        drive->second * 1e3, drive->second / memory->second);
        }
}

// The process's resident memory now, in MB.
double ResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// What the object's "Memory Used" says: its levels' stores, in MB.
double MemoryUsedMB(const Object &object)
{
    double bytes = 0;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        bytes += double(level->GetMemorySize());
    return bytes / 1048576.0;
}

void PrintMemory()
{
    std::printf("\n%-7s %-34s %10s %12s %12s\n", "levels", "after", "VmRSS MB", "counted MB", "Memory Used");
    const std::string only = std::getenv("TEVRIN_BENCH_MEMORY");
    for (const bool onDisk : {false, true}) {
        if (only == (onDisk ? "memory" : "drive"))
            continue;
        Setup &s = GetSetup(3, onDisk);
        const char *where = onDisk ? "drive" : "memory";
        const auto line = [&](const char *after) {
            std::printf("%-7s %-34s %10.1f %12.1f %12.1f\n", where, after, ResidentMB(),
                        double(General::GetCountedMemory()) / 1048576.0, MemoryUsedMB(*s.object));
            std::fflush(stdout);
        };
        line(onDisk ? "the move" : "level 3");
        for (int stroke = 0; stroke < 5; ++stroke)
            s.Stroke();
        line("5 strokes");
        s.scene->m_sFileName = QDir::temp().filePath(QStringLiteral("levels_on_disk_bench_%1.tev").arg(where));
        for (int round = 1; round <= 3; ++round) {
            s.Key(Qt::Key_PageDown);
            if (round == 1)
                line("PgDn");
            s.Key(Qt::Key_PageUp);
            s.Stroke();
            s.Key(Qt::Key_Z, Qt::ControlModifier);
            s.Key(Qt::Key_S, Qt::ControlModifier);
            line(round == 1 ? "PgDn, PgUp, stroke, Ctrl+Z, Ctrl+S" : round == 2 ? "a second round" : "a third round");
        }
        QFile::remove(s.scene->m_sFileName);
        g_pSetup.reset();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (std::getenv("TEVRIN_BENCH_MEMORY")) {
        PrintMemory();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pSetup.reset();
    PrintTable();
    return 0;
}
