// Ctrl+Z after a command that carried a stroke down to the lower levels: File > Export Levels
// and a bake from the Texture Baking window give every lower level the positions a step down
// would give it, and keep the undo history. Ctrl+Z must then give back every level as it was
// before the stroke, bit for bit, and Shift+Z every level as the carry left it, however many
// rounds of undo, redo and carries follow; a scene saved after the undo opens again with every
// level as before the stroke. On a curved surface a lower level that kept the carried
// positions sank under the stroke for good. Export Selection writes the shown faces as they
// stand and carries nothing down: Ctrl+Z after it must hold all the same.
#include "LevelsOnDiskTest.h"

#include "app/dialogs/MapperDlg.h"
#include "gui/editors/PathSelector.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerList.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {
namespace {

static_assert(sizeof(General::Vector) == 3 * sizeof(float), "positions are compared as their bytes");

// A cap of n x n quads, 2 units wide, curving away from the start-up camera
// (z = -0.5 (x^2 + y^2)): every vertex a Catmull-Clark step moves, unlike on a flat grid. Each
// corner carries texture coordinates, the cap laid flat over the unit square, for a bake.
void WriteCap(const QString &file, int n)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) / float(n) * 2.0f - 1.0f, y = float(j) / float(n) * 2.0f - 1.0f;
            text << "v " << x << ' ' << y << ' ' << -0.5f * (x * x + y * y) << '\n';
        }
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "vt " << float(i) / float(n) << ' ' << float(j) / float(n) << '\n';
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            text << "f " << a << '/' << a << ' ' << a + 1 << '/' << a + 1 << ' ' << a + n + 2 << '/' << a + n + 2
                 << ' ' << a + n + 1 << '/' << a + n + 1 << '\n';
        }
}


enum class Surface { kFlat, kCap, kTorus };
enum class Carrier { kExportLevels, kExportSelection, kTwoExports, kBake };

struct CarryCase {
    const char *name;
    Surface surface;
    int wholeLevels;  // levels made over every face (Ctrl+A, Shift+D each), 1 or 2
    bool overPart;    // and one more over the left half of the faces
    bool onLayer;     // the stroke on a new layer
    Carrier carrier;
    int rounds;       // rounds of Ctrl+Z and Shift+Z, the carrier run between them
    bool reopen;      // saved and opened again after the last Ctrl+Z
};

void PrintTo(const CarryCase &c, std::ostream *out) { *out << c.name; }

class UndoAfterCarryTest : public LevelsOnDiskTest, public testing::WithParamInterface<CarryCase> {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        // Our own option dialogs (the export's) get OK.
        m_modals.accept = true;
        UseModals(m_modals);
    }

    Object &Sculpted() const { return *Scene::GetCurrent()->m_pObjects; }

    // The mesh brought in by File > Import and given its levels by the keys, every shown face
    // selected (the exports write the selection); a layer made from the Layers window's menu
    // when the case asks.
    void BuildScene(const CarryCase &c)
    {
        Build();
        const QString mesh = File(QStringLiteral("mesh.obj"));
        switch (c.surface) {
        case Surface::kFlat: WriteGrid(mesh, 16, 0.0f, 2.0f, {}, true); break;
        case Surface::kCap: WriteCap(mesh, 16); break;
        case Surface::kTorus: WriteTorus(mesh, 24, 16); break;
        }
        ASSERT_FALSE(HasFatalFailure());
        m_modals.import = mesh;
        ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Import")}); });
        m_modals.import.clear();
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        FindFirstObject();
        Object &object = Sculpted();
        for (int level = 0; level < c.wholeLevels; ++level) {
            Press(Qt::Key_A, Qt::ControlModifier);
            Press(Qt::Key_D, Qt::ShiftModifier);
        }
        if (c.overPart) {
            // The Faces tool's rectangle over the left half, then the sculpting tool again.
            Press(Qt::Key_D, Qt::ControlModifier);
            Press(Qt::Key_V);
            Rect(-0.1f, -0.1f, 0.5f, 1.1f);
            Press(Qt::Key_D, Qt::ShiftModifier);
            Press(Qt::Key_1);
        }
        ASSERT_EQ(object.LevelCount(), c.wholeLevels + 1 + (c.overPart ? 1 : 0)) << StatusLine().toStdString();
        Press(Qt::Key_A, Qt::ControlModifier);
        if (c.onLayer) {
            GUI::LayerList *layers = GUI::LayerList::First();
            if (!layers) {
                RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
                layers = GUI::LayerList::First();
            }
            ASSERT_NE(layers, nullptr);
            layers->UpdateLayers(true);
            ChooseFromMenu("New Layer", [&] { QTest::mousePress(layers->GetMenuButton(), Qt::LeftButton); });
            ASSERT_EQ(object.LayerCount(), 1) << StatusLine().toStdString();
        }
    }

    // A stroke across the middle of what the view shows of the mesh, half its width long.
    void StrokeAcross()
    {
        const QPoint middle = m_grid.center();
        LevelCommandsTest::Stroke(middle - QPoint(m_grid.width() / 4, 0), middle + QPoint(m_grid.width() / 4, 0));
    }

    // File > Export Levels or Export Selection into a file of its own (a file the program
    // finds there already would ask before it is written over).
    void Export(const char *entry)
    {
        m_modals.save = File(QStringLiteral("export%1.obj").arg(++m_exports));
        ConsoleLines([&] { RunMenu({QStringLiteral("File"), QLatin1String(entry)}); });
        EXPECT_TRUE(QFileInfo::exists(m_modals.save)) << entry << ": " << StatusLine().toStdString();
        m_modals.save.clear();
    }

    // The Texture Baking window's Start, the window opened from the Utilities menu and set as a
    // person sets it the first time: level 0 of the mesh baked from the mesh itself.
    void Bake()
    {
        if (!m_bake) {
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("maps")));
            RunMenu({QStringLiteral("Utilities"), QStringLiteral("Texture Baking Window")});
            const QList<GUI::MapperDlg *> windows = m_window->findChildren<GUI::MapperDlg *>();
            ASSERT_FALSE(windows.isEmpty());
            m_bake = windows.back();
            const int low = m_bake->m_pLowMesh->findText(Sculpted().GetObjectName() + QStringLiteral(" (level: 0)"));
            ASSERT_GE(low, 0);
            m_bake->m_pLowMesh->setCurrentIndex(low);
            m_bake->m_pHighMesh->setCurrentIndex(m_bake->m_pHighMesh->findText(Sculpted().GetName()));
            ASSERT_GE(m_bake->m_pHighMesh->currentIndex(), 0);
            TypeInto(m_bake->m_pOutputFolder->GetEdit(), File(QStringLiteral("maps")));
            TypeInto(m_bake->m_pNormalMask, QStringLiteral("n"));
            TypeInto(m_bake->m_pDisplacementMask, QStringLiteral("d"));
            TypeInto(m_bake->m_pWidth, QStringLiteral("16"));
            TypeInto(m_bake->m_pHeight, QStringLiteral("16"));
            TypeInto(m_bake->m_pRange->GetEdit(), QStringLiteral("0.2"));
        }
        Recorder().Clear();
        QTest::mouseClick(m_bake->m_pStart, Qt::LeftButton);
        // The bake ran to its end (a flat grid with its stroke undone bakes flat maps, and says so).
        EXPECT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
        EXPECT_TRUE(Recorder().boxes.value(0).startsWith(QLatin1String("Finished: Map extraction finished")))
            << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    }

    void Carry(Carrier carrier)
    {
        switch (carrier) {
        case Carrier::kExportLevels: Export("Export Levels"); break;
        case Carrier::kExportSelection: Export("Export Selection"); break;
        case Carrier::kTwoExports:
            // The second export finds nothing more to carry down: the history must keep the
            // positions the first one wrote over, not the ones it wrote.
            Export("Export Levels");
            Export("Export Levels");
            break;
        case Carrier::kBake: Bake(); break;
        }
    }

    // Ctrl+Z until the status line says the stroke was undone: how many presses it took.
    int UndoTheStroke()
    {
        for (int presses = 1; presses <= 8; ++presses) {
            Press(Qt::Key_Z, Qt::ControlModifier);
            if (StatusLine() == QLatin1String("Undid a stroke."))
                return presses;
        }
        ADD_FAILURE() << "no Ctrl+Z undid the stroke: " << StatusLine().toStdString();
        return 0;
    }
    void Redo(int presses)
    {
        for (int i = 0; i < presses; ++i)
            Press(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_TRUE(StatusLine().startsWith(QLatin1String("Redid"))) << StatusLine().toStdString();
    }

    testsupport::FileAnswers m_modals;
    GUI::MapperDlg *m_bake = nullptr;
    int m_exports = 0;
};

TEST_P(UndoAfterCarryTest, UndoGivesBackEveryLevelAndRedoTheCarriedOnes)
{
    REQUIRE_WINDOW_GL();
    const CarryCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildScene(c));
    Object &object = Sculpted();
    const int top = object.LevelCount() - 1;
    const Shapes before = LevelPositions(object);

    StrokeAcross();
    const Shapes stroked = LevelPositions(object);
    ASSERT_NE(Differences(stroked, before), std::string()) << "the stroke moved no vertex";
    ASSERT_NO_FATAL_FAILURE(Carry(c.carrier));
    const Shapes carried = LevelPositions(object);
    // Export Levels and the bake still write (and bake) the lower levels as a step down leaves
    // them: each level under the shown one moved, where the stroke alone did not move it.
    ASSERT_EQ(carried.size(), before.size());
    for (int level = 0; level < top && c.carrier != Carrier::kExportSelection; ++level)
        EXPECT_NE(Differences({carried[size_t(level)]}, {stroked[size_t(level)]}), std::string())
            << "level " << level << " was not carried down";

    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        const int presses = UndoTheStroke();
        ASSERT_GT(presses, 0);
        EXPECT_EQ(Differences(LevelPositions(object), before), std::string()) << "after Ctrl+Z";
        if (round > 0) {
            Carry(c.carrier);
            EXPECT_EQ(Differences(LevelPositions(object), before), std::string()) << "after the carrier that followed "
                                                                                      "Ctrl+Z";
        }
        Redo(presses);
        EXPECT_EQ(Differences(LevelPositions(object), carried), std::string()) << "after Shift+Z";
        if (round > 0) {
            Carry(c.carrier);
            EXPECT_EQ(Differences(LevelPositions(object), carried), std::string()) << "after the carrier that "
                                                                                       "followed Shift+Z";
        }
    }
    ASSERT_GT(UndoTheStroke(), 0);
    EXPECT_EQ(Differences(LevelPositions(object), before), std::string()) << "after the last Ctrl+Z";
    if (!c.reopen)
        return;

    // Saved under a new name and opened again: each level as before the stroke.
    m_modals.save = File(QStringLiteral("undone.tev"));
    ConsoleLines([&] { Menu("File", "Save Scene As"); });
    ASSERT_TRUE(QFileInfo::exists(m_modals.save)) << StatusLine().toStdString();
    m_modals.open = m_modals.save;
    ConsoleLines([&] { Menu("File", "Open"); });
    ASSERT_EQ(QFileInfo(Scene::GetCurrent()->m_sFileName), QFileInfo(m_modals.open)) << StatusLine().toStdString();
    ASSERT_NE(Scene::GetCurrent()->m_pObjects, nullptr);
    EXPECT_EQ(Differences(ShapesInMemory(), before), std::string()) << "after the scene was opened again";
}

// The first row is the road a person takes: a curved cap, one level, File > Export Levels.
const CarryCase kCases[] = {
    {"CapExportLevels", Surface::kCap, 1, false, false, Carrier::kExportLevels, 1, false},
    {"FlatExportLevels", Surface::kFlat, 1, false, false, Carrier::kExportLevels, 1, false},
    {"TorusExportLevels", Surface::kTorus, 1, false, false, Carrier::kExportLevels, 1, false},
    {"CapThreeLevelsExportLevels", Surface::kCap, 2, false, false, Carrier::kExportLevels, 1, false},
    {"CapExportSelection", Surface::kCap, 1, false, false, Carrier::kExportSelection, 2, false},
    {"TorusThreeLevelsTwoExports", Surface::kTorus, 2, false, false, Carrier::kTwoExports, 1, false},
    {"CapLevelOverPartExportLevels", Surface::kCap, 0, true, false, Carrier::kExportLevels, 1, false},
    {"FlatThirdLevelOverPartExportSelection", Surface::kFlat, 1, true, false, Carrier::kExportSelection, 1, false},
    {"CapThirdLevelOverPartExportLevels", Surface::kCap, 1, true, false, Carrier::kExportLevels, 2, false},
    {"CapLayerExportLevels", Surface::kCap, 1, false, true, Carrier::kExportLevels, 1, false},
    {"CapThreeLevelsLayerTwoExports", Surface::kCap, 2, false, true, Carrier::kTwoExports, 2, false},
    {"CapBake", Surface::kCap, 1, false, false, Carrier::kBake, 1, false},
    {"FlatThreeLevelsLayerBake", Surface::kFlat, 2, false, true, Carrier::kBake, 2, false},
    {"CapFourRoundsExportLevels", Surface::kCap, 1, false, false, Carrier::kExportLevels, 4, false},
    {"CapReopenedAfterUndo", Surface::kCap, 1, false, false, Carrier::kExportLevels, 1, true},
    {"TorusThreeLevelsLayerRoundsReopened", Surface::kTorus, 2, false, true, Carrier::kTwoExports, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Carriers, UndoAfterCarryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CarryCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
