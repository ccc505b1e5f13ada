// The same commands with the levels in memory and on the hard drive give the same scene, live
// and saved and opened again: faces shown per level, selection, positions, layers and masks.
// And a read-back whose level files are gone is told, and the levels stay on the drive.
#include "LevelsOnDiskTest.h"

#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "scene/Brush.h"
#include "mesh/object/Layer3D.h"

#include <QFile>
#include <QFileInfo>

#include <string>

namespace apptest {

namespace {

struct Sequence {
    const char *name;
    bool triangles;      // a base of triangles, else of quads
    bool parks;          // the move takes faces of the base to the drive (a finer level covers them)
    const char *before;  // run with the levels in memory
    const char *after;   // run with the levels on the hard drive, or still in memory
};

class LevelsOnDiskEqualityTest : public LevelsOnDiskTest, public testing::WithParamInterface<Sequence> {
public:
    void BuildBase(bool triangles)
    {
        if (!triangles) {
            BuildGrids(1);
        } else {
            Build();
            const QString file = File(QStringLiteral("triangles.obj"));
            WriteGrid(file, 8, 0.0f, 2.0f, [](int, int) { return true; });
            ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
            FindFirstObject();
        }
        Key(Qt::Key_V);
    }

    // A Subdivide, D deselect, a select all, Q a rectangle over the upper-left quarter, L one
    // over the left half, R Edit > Remove Selected, H Edit > Remove Hidden, X Delete, Z undo,
    // Y redo, U step up, W step down, h H hide selected, u U show all, S a stroke, M a mask
    // stroke on a new layer.
    void Run(const char *commands)
    {
        for (const char *command = commands; *command; ++command) {
            switch (*command) {
            case 'A': Press(Qt::Key_D, Qt::ShiftModifier); break;
            case 'D': Press(Qt::Key_D, Qt::ControlModifier); break;
            case 'a': Press(Qt::Key_A, Qt::ControlModifier); break;
            case 'Q': Rect(-0.1f, -0.1f, 0.5f, 0.5f); break;
            case 'L': Rect(-0.1f, -0.1f, 0.5f, 1.1f); break;
            case 'R': Menu("Edit", "Remove Selected"); break;
            case 'H': Menu("Edit", "Remove Hidden"); break;
            case 'X': Press(Qt::Key_Delete); break;
            case 'Z': Press(Qt::Key_Z, Qt::ControlModifier); break;
            case 'Y': Press(Qt::Key_Z, Qt::ShiftModifier); break;
            case 'U': Press(Qt::Key_PageUp); break;
            case 'h': Press(Qt::Key_H); break;
            case 'u': Press(Qt::Key_U); break;
            case 'W': Press(Qt::Key_PageDown); break;
            case 'S':
                Key(Qt::Key_1);
                Stroke(At(0.2f, 0.3f), At(0.8f, 0.35f));
                Key(Qt::Key_V);
                break;
            case 'M': {
                // A new layer from the layer list's menu, and a Mask stroke on it.
                GUI::LayerList *layers = GUI::LayerList::First();
                ASSERT_NE(layers, nullptr);
                layers->GetTree()->setCurrentItem(layers->GetTree()->topLevelItem(0));
                layers->RunMenuCommand(GUI::LayerList::kNewLayer);
                Brush *mask = Brush::Find(QStringLiteral("Mask"));
                ASSERT_NE(mask, nullptr);
                Controller().ApplyTrayItem(mask, false);
                Stroke(At(0.2f, 0.6f), At(0.8f, 0.65f));
                Key(Qt::Key_V);
                break;
            }
            }
        }
    }

    // The sequence from a fresh window; `onDisk` moves the levels between its two parts.
    // The scene as it stands, then saved and opened again.
    std::pair<ShownLevels, ShownLevels> Play(bool onDisk)
    {
        const Sequence &s = GetParam();
        m_window.reset();
        BuildBase(s.triangles);
        Run(s.before);
        Object &object = *Scene::GetCurrent()->m_pObjects;
        if (onDisk) {
            const unsigned held = object.m_iFaceCount;
            MoveLevelsData();
            EXPECT_TRUE(object.m_bLevelsOnDisk);
            if (s.parks)
                EXPECT_LT(object.m_iFaceCount, held) << "no face of the base went to the drive";
        }
        Run(s.after);
        // A delete keeps the levels in memory, where it can be undone.
        const bool stays = onDisk && std::string(s.after).find('X') == std::string::npos;
        const ShownLevels live = ShownOf(object);
        const QString file = File(onDisk ? QStringLiteral("disk.tev") : QStringLiteral("memory.tev"));
        Recorder().Clear();
        Save(file);
        EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
        EXPECT_EQ(object.m_bLevelsOnDisk, stays);
        SCOPED_TRACE("the live scene after its save");
        ExpectSame(ShownOf(object), live);
        Object *opened = Open(file);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return {live, {}};
        EXPECT_EQ(opened->m_bLevelsOnDisk, stays);
        return {live, ShownOf(*opened)};
    }
};

TEST_P(LevelsOnDiskEqualityTest, TheSceneIsTheSameWithTheLevelsInMemoryOrOnTheDrive)
{
    REQUIRE_WINDOW_GL();
    const auto [memory, memoryOpened] = Play(false);
    const auto [disk, diskOpened] = Play(true);
    ASSERT_GT(memory.shown.size(), 1u) << "no finer level";
    // With no face removed by the person, a level read back whole holds nothing on the drive:
    // the scene saved from the drive is no larger than the one saved from memory.
    const std::string steps = std::string(GetParam().before) + GetParam().after;
    if (steps.find_first_of("RHX") == std::string::npos) {
        const qint64 fromMemory = QFileInfo(File(QStringLiteral("memory.tev"))).size();
        const qint64 fromDisk = QFileInfo(File(QStringLiteral("disk.tev"))).size();
        EXPECT_LE(fromDisk, fromMemory + fromMemory / 100) << "saved from memory " << fromMemory << " bytes";
    }
    {
        SCOPED_TRACE("live");
        ExpectSame(disk, memory);
    }
    {
        SCOPED_TRACE("saved and opened again");
        ExpectSame(diskOpened, memoryOpened);
    }
    // Moved back to memory, the opened levels are those of the scene saved in memory.
    if (Scene::GetCurrent()->m_pObjects->m_bLevelsOnDisk)
        MoveLevelsData();
    SCOPED_TRACE("opened and moved back to memory");
    ExpectSame(ShownOf(*Scene::GetCurrent()->m_pObjects), memoryOpened);
    EXPECT_FALSE(Logged().contains(QLatin1String("Assertion failed")));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LevelsOnDiskEqualityTest,
    testing::Values(Sequence{"RemoveSelectedThenMove", false, true, "aADQR", ""},
                    Sequence{"RemoveHiddenThenMove", false, false, "LAH", ""},
                    Sequence{"RemoveHiddenOnTheDrive", false, true, "LA", "H"},
                    Sequence{"RemoveSelectedOnTheDrive", false, true, "aAD", "QR"},
                    Sequence{"SelectAllAfterAPartialSubdivision", false, true, "LA", "a"},
                    Sequence{"PartialSubdivisionOnTheDrive", false, false, "S", "LAa"},
                    Sequence{"DeleteUndoRedoOnTheDrive", false, true, "LAS", "QXZY"},
                    // A delete on whole levels leaves vertices no face uses: the levels parked
                    // whole after it come back numbered as they went.
                    Sequence{"DeleteOnWholeLevelsThenStepOnTheDrive", false, true, "aAAD", "QXWUZ"},
                    Sequence{"StepDownAndUpOnTheDrive", false, true, "LAS", "WUa"},
                    Sequence{"LayerAndMaskOnTheDrive", false, true, "LA", "MS"},
                    Sequence{"TriangleBaseThreeLevels", true, true, "aAaAaAM", ""},
                    Sequence{"TriangleBasePartial", true, true, "LAS", "a"},
                    Sequence{"HideShowAndStepOnTheDrive", false, true, "aAAD", "QhWUuWaQhuU"},
                    Sequence{"HideOverAPartialLevelOnTheDrive", false, true, "LAS", "ahWuUQhZ"},
                    Sequence{"StrokeThenStepDownAndUpOnTheDrive", false, true, "AAS", "WU"},
                    Sequence{"StepDownStrokeAndUpOnTheDrive", false, true, "AA", "WSU"}),
    [](const testing::TestParamInfo<Sequence> &info) { return info.param.name; });

// Level files that are gone when the levels come back: the box names the object and the
// reason, the levels stay on the drive and no save writes the object as if it were whole.
TEST_F(LevelsOnDiskTest, AFailedReadBackIsToldAndKeepsTheLevelsOnTheDrive)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    Rect(-0.1f, -0.1f, 0.5f, 1.1f);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(grid.LevelCount(), 2);
    MoveLevelsData();
    ASSERT_TRUE(grid.m_bLevelsOnDisk);
    const unsigned held = grid.m_iFaceCount;
    ASSERT_LT(held, 256u) << "nothing went to the drive";
    for (SubdivLevel *level = &grid; level; level = level->m_pNext)
        for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind)
            QFile::remove(LevelSwapFiles::Path(level->m_sSwapBase, LevelSwapFiles::Kind(kind)));

    Recorder().Clear();
    MoveLevelsData();
    EXPECT_TRUE(grid.m_bLevelsOnDisk) << "the levels were marked as in memory with faces missing";
    EXPECT_EQ(grid.m_iFaceCount, held);
    ASSERT_EQ(Recorder().messages.size(), 1) << Recorder().messages.join('\n').toStdString();
    const QString box = Recorder().messages.front();
    EXPECT_TRUE(box.contains(grid.GetObjectName())) << box.toStdString();
    EXPECT_TRUE(box.contains(QLatin1String("missing"))) << box.toStdString();

    const QString file = File(QStringLiteral("hollow.tev"));
    Scene::GetCurrent()->m_sFileName = file;
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFileInfo::exists(file)) << "the save wrote the object without its faces on the drive";
    EXPECT_TRUE(grid.m_bLevelsOnDisk);
}

}  // namespace

}  // namespace apptest
