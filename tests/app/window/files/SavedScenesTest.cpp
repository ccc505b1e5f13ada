// Scenes saved and opened again through File > Save As and File > Open in the running window:
// a save after removes on partial levels opens again, scenes written by earlier builds with
// counters above their faces or layer records out of order open mended, and a save refuses to
// write what the open would refuse, keeping the old file.
#include "LevelCommandsTest.h"

#include "app/window/Tevrin.h"
#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "support/RecordingShell.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace apptest {

namespace {

QString Fixture(const char *name) { return QStringLiteral(TEVRIN_TEST_DATA "/scenes/") + QLatin1String(name); }

// What a level holds and shows, per level: faces, hidden, selected, frozen faces.
struct LevelState {
    unsigned faces, hidden, selected, frozen;
    bool operator==(const LevelState &) const = default;
};

std::vector<LevelState> States(const Object &object)
{
    std::vector<LevelState> states;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        states.push_back({level->m_iFaceCount, level->m_iHiddenFaces, level->m_iSelectedFaces, level->m_iFrozenFaces});
    return states;
}

std::string Describe(const std::vector<LevelState> &states)
{
    std::string text;
    for (const LevelState &s : states) {
        char line[128];
        std::snprintf(line, sizeof line, "[%u faces, %u hidden, %u selected, %u frozen] ", unsigned(s.faces),
                      unsigned(s.hidden), unsigned(s.selected), unsigned(s.frozen));
        text += line;
    }
    return text;
}

// Every counter of every level within what the level holds.
void ExpectCountersWithinFaces(const Object &object)
{
    for (const SubdivLevel *level = &object; level; level = level->m_pNext) {
        SCOPED_TRACE(testing::Message() << "level " << level->GetLevelIndex());
        EXPECT_LE(level->m_iHiddenFaces, level->m_iFaceCount);
        EXPECT_LE(level->m_iSelectedFaces, level->m_iFaceCount);
        EXPECT_LE(level->m_iFrozenFaces, level->m_iFaceCount);
        EXPECT_LE(level->m_iFrozenVertices, level->m_iVertexCount);
    }
}

// Every layer's records of every level in ascending vertex order.
void ExpectLayersInOrder(const Object &object)
{
    for (int i = 0; i < object.LayerCount(); ++i)
        for (const SubdivLevel *level = &object; level; level = level->m_pNext)
            if (const LayerLevel *data = object.GetLayerByIndex(i)->GetLevel(level))
                for (unsigned r = 1; r < std::min(data->m_iVertexCount, data->m_aData.GetItemCount()); ++r)
                ASSERT_LT(data->m_aData[r - 1].m_iGlobalVertexIndex, data->m_aData[r].m_iGlobalVertexIndex)
                    << "layer " << i << ", record " << r;
}

class SavedScenesTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        UseModals(m_modals);
    }
    // File > Open of `file`; the scene's first object.
    Object *OpenFile(const QString &file)
    {
        m_modals.open = file;
        ConsoleLines([&] { Menu("File", "Open"); });
        Interface::Redraw();
        return Scene::GetCurrent()->m_pObjects;
    }
    // File > Save As under `file`.
    void SaveAs(const QString &file)
    {
        m_modals.save = file;
        ConsoleLines([&] { Menu("File", "Save Scene As"); });
    }
    // The boxes and messages the window showed since the record was last cleared.
    static QString Said() { return (Recorder().boxes + Recorder().messages).join(QLatin1Char('\n')); }

    testsupport::FileAnswers m_modals;
};

// Shift+D over the upper middle of a grid with partial levels and deletes, then Remove Hidden:
// the level Remove Hidden emptied keeps no counter above its faces, and the save opens again.
TEST_F(SavedScenesTest, ASaveAfterSubdivideAndRemoveHiddenOnPartialLevelsOpensAgain)
{
    REQUIRE_WINDOW_GL();
    Build();
    Object *grid = OpenFile(Fixture("partial-levels-with-deletes.tev"));
    ASSERT_NE(grid, nullptr) << Said().toStdString();
    FindFirstObject();
    MoveTo(QPoint(m_middle, m_grid.top() + m_grid.height() / 4));
    Key(Qt::Key_D, Qt::ShiftModifier);
    Menu("Edit", "Remove Hidden");
    grid = Scene::GetCurrent()->m_pObjects;
    ExpectCountersWithinFaces(*grid);
    const std::vector<LevelState> saved = States(*grid);

    const QString file = File(QStringLiteral("removed.tev"));
    Recorder().Clear();
    SaveAs(file);
    ASSERT_TRUE(QFileInfo::exists(file)) << Said().toStdString();
    Object *opened = OpenFile(file);
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(States(*opened), saved) << "saved  " << Describe(saved) << "\nopened " << Describe(States(*opened));
}

// A level whose counter says more than it holds is not written: the save names the object,
// level and counter, and the file saved before stays as it was.
TEST_F(SavedScenesTest, ASaveRefusesWhatTheOpenWouldRefuseAndKeepsTheOldFile)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString file = File(QStringLiteral("kept.tev"));
    SaveAs(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    Object *grid = Scene::GetCurrent()->m_pObjects;
    grid->m_iFrozenVertices = grid->m_iVertexCount + 3;  // a stand-in for a fault that breaks a counter
    Recorder().Clear();
    const qint64 mark = LogLength();
    Recorder().answers = {0};  // overwrite it
    SaveAs(file);
    ASSERT_EQ(Recorder().messages.size(), 1) << Said().toStdString() << LogSince(mark).toStdString();
    const QString box = Recorder().messages[0];
    EXPECT_TRUE(box.contains(file)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("level 0: frozen vertices counts %1 of %2 held")
                                 .arg(grid->m_iFrozenVertices)
                                 .arg(grid->m_iVertexCount)))
        << box.toStdString();
    EXPECT_TRUE(LogSince(mark).contains(QStringLiteral("object %1, level 0: frozen vertices").arg(grid->GetObjectName())))
        << LogSince(mark).toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before) << "the old file was replaced";
    grid->m_iFrozenVertices = 0;
}

struct RefusedScene {
    const char *file;
    const char *mended;  // what the log says the open mended
};

class RefusedScenesTest : public SavedScenesTest, public testing::WithParamInterface<RefusedScene> {};

// Scenes an earlier build wrote with a counter above its level's faces, or a layer's records
// out of vertex order, open with their faces, layers and sculpt, the log saying what was mended.
TEST_P(RefusedScenesTest, OpensMendedWithTheSculptItHolds)
{
    REQUIRE_WINDOW_GL();
    Build();
    Recorder().Clear();
    const qint64 mark = LogLength();
    Object *object = OpenFile(Fixture(GetParam().file));
    ASSERT_NE(object, nullptr) << Said().toStdString() << '\n' << LogSince(mark).toStdString();
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    EXPECT_TRUE(LogSince(mark).contains(QLatin1String(GetParam().mended))) << LogSince(mark).toStdString();
    ExpectCountersWithinFaces(*object);
    ExpectLayersInOrder(*object);
    // The sculpt: the grid was flat, its finest level is not.
    const SubdivLevel *finest = object;
    while (finest->m_pNext)
        finest = finest->m_pNext;
    float depth = 0;
    for (const General::Vector &p : Positions(*finest))
        depth = std::max(depth, std::abs(p.z));
    EXPECT_GT(depth, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedScenesTest,
                         testing::Values(RefusedScene{"refused-face-counters.tev", "counters"},
                                         RefusedScene{"refused-layer-order.tev", "sorted"}),
                         [](const testing::TestParamInfo<RefusedScene> &info) {
                             return info.param.file[8] == 'f' ? std::string("FaceCounters") : std::string("LayerOrder");
                         });


// The vertices and faces of an OBJ file, and how many faces name one corner twice.
struct ObjCounts {
    int vertices = 0, faces = 0, repeated = 0;
};

ObjCounts CountObj(const QString &file)
{
    ObjCounts counts;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return counts;
    while (!in.atEnd()) {
        const QList<QByteArray> words = in.readLine().simplified().split(' ');
        if (words.front() == "v") {
            ++counts.vertices;
        } else if (words.front() == "f") {
            ++counts.faces;
            std::vector<int> corners;
            for (int i = 1; i < words.size(); ++i)
                corners.push_back(words[i].split('/').front().toInt());
            std::sort(corners.begin(), corners.end());
            counts.repeated += std::adjacent_find(corners.begin(), corners.end()) != corners.end() ? 1 : 0;
        }
    }
    return counts;
}


// A scene whose layer the open mended, its levels parked on the drive: every face exported,
// a step down and back up. The level comes back whole, the export after holds every vertex
// of it with no face naming one corner twice, and a stroke after finds each vertex's record.
TEST_F(SavedScenesTest, AMendedSceneKeepsItsLevelWholeThroughAnExportAndLevelSteps)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString copy = File(QStringLiteral("mended.tev"));
    ASSERT_TRUE(QFile::copy(Fixture("refused-layer-order.tev"), copy));
    Object *object = OpenFile(copy);
    ASSERT_NE(object, nullptr) << Said().toStdString();
    ASSERT_EQ(object->LevelCount(), 2);
    const unsigned faces = object->GetLevel(1)->m_iTotalFaceCount, vertices = object->GetLevel(1)->m_iTotalVertexCount;
    FindFirstObject();
    Key(Qt::Key_A, Qt::ControlModifier);
    m_modals.save = File(QStringLiteral("before.obj"));
    Menu("File", "Export Selection");
    const qint64 mark = LogLength();
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageUp);
    object = Scene::GetCurrent()->m_pObjects;
    SubdivLevel &level = *object->GetLevel(1);
    ASSERT_EQ(object->m_pActiveLevel, &level) << LogSince(mark).toStdString();
    EXPECT_EQ(level.m_iFaceCount, faces) << LogSince(mark).toStdString();
    EXPECT_EQ(level.m_iVertexCount, vertices) << LogSince(mark).toStdString();
    // A vertex numbered as one of the level below is that vertex, not the middle of a face
    // beside it (an eighth of a cell away at least on this grid).
    {
        const LevelsInMemory whole(object);
        ASSERT_TRUE(whole.Whole()) << whole.Failure().toStdString();
        const SubdivLevel &below = *object;
        std::map<int, General::Vector> belowAt;
        for (const General::IntPair &pair : below.m_aVertexMap)
            belowAt[pair.second] = below.m_pVertices[unsigned(pair.first)].m_vPosition;
        for (unsigned v = 0; !below.m_aVertexMap.HasItems() && v < below.m_iVertexCount; ++v)
            belowAt[int(v)] = below.m_pVertices[v].m_vPosition;
        unsigned checked = 0;
        for (const General::IntPair &pair : level.m_aVertexMap)
            if (const auto at = belowAt.find(pair.second); at != belowAt.end()) {
                ++checked;
                ASSERT_LT((level.m_pVertices[unsigned(pair.first)].m_vPosition - at->second).Length(), 0.03f)
                    << "vertex " << pair.second;
            }
        EXPECT_EQ(checked, below.m_iTotalVertexCount);
    }

    Key(Qt::Key_A, Qt::ControlModifier);
    const QString exported = File(QStringLiteral("after.obj"));
    m_modals.save = exported;
    Menu("File", "Export Selection");
    const ObjCounts counts = CountObj(exported);
    EXPECT_EQ(counts.faces, int(faces));
    EXPECT_EQ(counts.vertices, int(vertices));
    EXPECT_EQ(counts.repeated, 0) << "faces that name one corner twice";

    // The tear-down fails the test on any failed check the stroke hits.
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    const int y = m_grid.center().y();
    Stroke(QPoint(m_grid.left() + m_grid.width() / 4, y), QPoint(m_grid.right() - m_grid.width() / 4, y));
    EXPECT_FALSE(LogSince(mark).contains(QLatin1String("were folded"))) << LogSince(mark).toStdString();
}

}  // namespace

}  // namespace apptest
