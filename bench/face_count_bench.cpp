// What counting a level's faces costs when some base faces wait in the base's swap files:
// FacesLeft of each level, the object panel's figures (ObjectFiguresOf: memory and the shown
// level's faces) and the Object List's figures of every level of the object (LevelFiguresOf,
// which counts each level's faces with FacesLeft), set
// against one plain pass over the level's face records counting the visible ones. The mesh is
// the glmark2 bunny (69,666 triangles, from glmark2-data) with 300 base faces removed to the
// base's files, then subdivided to level 3; the levels in memory and on the drive. The panels
// refresh after each command: the figures of all levels should take well under 10 ms, and a
// level's count no more than a pass over its faces. The table at the end gives the times and
// their ratio to the pass. One thread.
// TEVRIN_BENCH_MESH=file.obj takes that mesh instead of the bunny; TEVRIN_BENCH_LEVEL=n
// another highest level.
#include "ViewFromAbove.h"
#include "gui/properties/ObjectFigures.h"
#include "interaction/Interface.h"
#include "mesh/levels/TakenFaces.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Scene.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

constexpr const char *kBunny = "/usr/share/glmark2/models/bunny.obj";
constexpr unsigned kRemoved = 300;  // base faces removed to the base's files

int HighestLevel()
{
    const char *level = std::getenv("TEVRIN_BENCH_LEVEL");
    return level ? std::max(1, std::atoi(level)) : 3;
}

// The faces each level holds, by level and place.
std::map<std::pair<int, bool>, unsigned> &Held()
{
    static std::map<std::pair<int, bool>, unsigned> held;
    return held;
}

// The bunny imported as a person imports it, 300 base faces spread over it removed to the
// base's files, then subdivided through the controller's own key entry; the levels in memory or
// moved to the drive.
struct Setup {
    explicit Setup(bool onDisk)
    {
        InitializeSceneGlobals();
        SceneServices::Install(&services);
        InteractionServices::Install(&host);
        scene = std::make_unique<Scene>();
        scene->CreateDefaultCameras();
        const char *mesh = std::getenv("TEVRIN_BENCH_MESH");
        object = scene->Import(QString::fromLocal8Bit(mesh ? mesh : kBunny), true, false, true);
        if (!object)
            std::abort();
        controller = std::make_unique<Interface>();
        controller->SetActiveObject(object);
        General::Store<unsigned int> list("face count bench removed");
        for (unsigned i = 0; i < kRemoved; ++i)
            list.Add(unsigned(uint64_t(i) * object->m_iFaceCount / kRemoved));
        if (!object->RemoveFaces(list, true, 0))
            std::abort();
        for (int i = 0; i < HighestLevel(); ++i)
            bench::Key(*controller, Qt::Key_D, Qt::ShiftModifier);
        if (onDisk && !object->MoveLevelsToDisk())
            std::abort();
        for (const SubdivLevel *level = object; level; level = level->m_pNext) {
            Held()[{level->GetLevelIndex(), onDisk}] = level->m_iFaceCount;
            std::fprintf(stderr, "level %d (%s): %u faces held of %u, %u left\n", level->GetLevelIndex(),
                         onDisk ? "drive" : "memory", level->m_iFaceCount, level->m_iTotalFaceCount,
                         FacesLeft(*level));
        }
    }
    ~Setup()
    {
        controller.reset();
        scene.reset();
        InteractionServices::Install(nullptr);
        SceneServices::Install(nullptr);
    }

    SceneServices::Quiet services;
    bench::ViewFromAbove host;
    std::unique_ptr<Scene> scene;
    Object *object = nullptr;
    std::unique_ptr<Interface> controller;
};

// One scene at a time; gone before the program's globals go.
std::unique_ptr<Setup> g_pSetup;

Setup &GetSetup(bool onDisk)
{
    static int held = -1;
    if (held != int(onDisk)) {
        g_pSetup.reset();
        g_pSetup = std::make_unique<Setup>(onDisk);
        held = int(onDisk);
    }
    return *g_pSetup;
}

// The peer: one pass over the level's face records, counting the visible faces.
unsigned VisibleFaces(const SubdivLevel &level)
{
    return level.WithFaces([&](const auto &faces) {
        unsigned visible = 0;
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            visible += LevelBits::IsVisible(faces[f]) ? 1u : 0u;
        return visible;
    });
}

// Mean microseconds per call, by what was timed, level (-1 for the whole object) and place.
using Timing = std::tuple<std::string, int, bool>;
std::map<Timing, double> &Means()
{
    static std::map<Timing, double> means;
    return means;
}

// Times `call` in the benchmark's loop; the last run of a benchmark is the one it reports.
template <class Call>
void Time(benchmark::State &state, const Timing &key, Call &&call)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        call();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(std::get<0>(key) + (std::get<2>(key) ? " drive" : " memory"));
    if (state.iterations())
        Means()[key] = seconds * 1e6 / double(state.iterations());
}

void BM_FacesLeft(benchmark::State &state)
{
    const bool onDisk = state.range(0) != 0;
    const int index = int(state.range(1));
    const SubdivLevel &level = *GetSetup(onDisk).object->GetLevel(index);
    Time(state, {"FacesLeft", index, onDisk}, [&] { benchmark::DoNotOptimize(FacesLeft(level)); });
}

void BM_VisiblePass(benchmark::State &state)
{
    const bool onDisk = state.range(0) != 0;
    const int index = int(state.range(1));
    const SubdivLevel &level = *GetSetup(onDisk).object->GetLevel(index);
    Time(state, {"pass", index, onDisk}, [&] { benchmark::DoNotOptimize(VisibleFaces(level)); });
}

void BM_ObjectFigures(benchmark::State &state)
{
    const bool onDisk = state.range(0) != 0;
    Object &object = *GetSetup(onDisk).object;
    Time(state, {"ObjectFiguresOf", -1, onDisk}, [&] { benchmark::DoNotOptimize(GUI::ObjectFiguresOf(object)); });
}

// The Object List's figures of the object: a row per level, each counting its faces.
void BM_ObjectListFigures(benchmark::State &state)
{
    const bool onDisk = state.range(0) != 0;
    Object &object = *GetSetup(onDisk).object;
    Time(state, {"LevelFiguresOf", -1, onDisk}, [&] {
        GUI::LevelFigures sum;
        for (SubdivLevel *level = &object; level; level = level->GetNextLevel(false))
            sum += GUI::LevelFiguresOf(*level);
        benchmark::DoNotOptimize(sum);
    });
}

void BM_VisiblePassAll(benchmark::State &state)
{
    const bool onDisk = state.range(0) != 0;
    Object &object = *GetSetup(onDisk).object;
    Time(state, {"pass", -1, onDisk}, [&] {
        for (SubdivLevel *level = &object; level; level = level->GetNextLevel(false))
            benchmark::DoNotOptimize(VisibleFaces(*level));
    });
}

// Each scene is made once: everything timed on it runs before the next is made.
void Register()
{
    for (const int onDisk : {0, 1}) {
        for (int level = 0; level <= HighestLevel(); ++level) {
            benchmark::RegisterBenchmark("BM_FacesLeft", BM_FacesLeft)->Args({onDisk, level});
            benchmark::RegisterBenchmark("BM_VisiblePass", BM_VisiblePass)->Args({onDisk, level});
        }
        benchmark::RegisterBenchmark("BM_ObjectFigures", BM_ObjectFigures)->Arg(onDisk);
        benchmark::RegisterBenchmark("BM_ObjectListFigures", BM_ObjectListFigures)->Arg(onDisk);
        benchmark::RegisterBenchmark("BM_VisiblePassAll", BM_VisiblePassAll)->Arg(onDisk);
    }
}

// Each count's time per call beside the pass over the faces it counts, and their ratio.
void PrintTable()
{
    std::printf("\n%-16s %-7s %-7s %12s %12s %9s\n", "count", "level", "levels", "count us", "pass us", "ratio");
    const auto row = [](const char *what, int level, bool onDisk) {
        const auto count = Means().find({what, level, onDisk});
        const auto pass = Means().find({"pass", level, onDisk});
        if (count == Means().end() || pass == Means().end())
            return;
        const std::string at = level < 0 ? std::string("all") : std::to_string(level);
        // A level on the drive may hold no face to pass over: no ratio to give.
        char ratio[32] = "-";
        if (level < 0 || Held()[{level, onDisk}])
            std::snprintf(ratio, sizeof ratio, "%.2f", count->second / pass->second);
        std::printf("%-16s %-7s %-7s %12.2f %12.2f %9s\n", what, at.c_str(), onDisk ? "drive" : "memory",
                    count->second, pass->second, ratio);
    };
    for (const bool onDisk : {false, true}) {
        for (int level = 0; level <= HighestLevel(); ++level)
            row("FacesLeft", level, onDisk);
        row("ObjectFiguresOf", -1, onDisk);
        row("LevelFiguresOf", -1, onDisk);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pSetup.reset();
    PrintTable();
    return 0;
}
