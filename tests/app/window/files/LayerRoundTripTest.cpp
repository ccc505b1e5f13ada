// File > Import As Layer of what File > Export Levels wrote, back onto the same object at the
// same level: two boxes whose vertices the file lists interleaved, subdivided three times.
// The import pairs every vertex with itself, so nothing moves; a vertex moved in the file
// moves alone; Ctrl+Z gives back the surface and the layer list; a file that cannot be
// paired says why in a box; new layers take free names.
#include "LevelsOnDiskTest.h"

#include "app/dialogs/PreferencesDialog.h"
#include "gui/common/ModalDialogs.h"
#include "gui/layers/LayerCommands.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace apptest {

namespace {

// Two boxes side by side, each 0.8 wide, their vertex lines interleaved (a0 b0 a1 b1 ...).
void WriteInterleavedBoxes(const QString &file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int v = 0; v < 8; ++v)
        for (const float shift : {-0.5f, 0.5f})
            text << "v " << ((v & 1) ? 0.4f : -0.4f) + shift << ' ' << ((v & 2) ? 0.4f : -0.4f) << ' '
                 << ((v & 4) ? 0.4f : -0.4f) << '\n';
    // Corners (0..7) of each side, counter-clockwise seen from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int box = 0; box < 2; ++box)
        for (const auto &side : sides) {
            text << 'f';
            for (const int corner : side)
                text << ' ' << corner * 2 + box + 1;
            text << '\n';
        }
}

// The file's "v" line `index` (from 0) moved by `by` in z; the moved position.
General::Vector MoveVertexLine(const QString &file, int index, float by)
{
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    int seen = 0;
    General::Vector moved;
    for (QByteArray &line : lines) {
        if (!line.startsWith("v ") || seen++ != index)
            continue;
        const QList<QByteArray> words = line.split(' ');
        moved = General::Vector(words[1].toFloat(), words[2].toFloat(), words[3].toFloat() + by);
        line = "v " + QByteArray::number(moved.x, 'f', 6) + ' ' + QByteArray::number(moved.y, 'f', 6) + ' ' +
               QByteArray::number(moved.z, 'f', 6);
    }
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(lines.join('\n'));
    return moved;
}

// How far any vertex of any level lies from where it lay, vertex by vertex (the import must
// not trade places between vertices); huge when the levels differ in size.
float Moved(const Shapes &now, const Shapes &was)
{
    if (now.size() != was.size())
        return 1e30f;
    float farthest = 0.0f;
    for (size_t level = 0; level < now.size(); ++level) {
        if (now[level].size() != was[level].size())
            return 1e30f;
        for (size_t v = 0; v < now[level].size(); ++v)
            farthest = std::max(farthest, (now[level][v] - was[level][v]).Length());
    }
    return farthest;
}

// Every "v" line of the file raised by `by` in z.
void RaiseVertexLines(const QString &file, float by)
{
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    for (QByteArray &line : lines) {
        if (!line.startsWith("v "))
            continue;
        const QList<QByteArray> words = line.split(' ');
        line = "v " + words[1] + ' ' + words[2] + ' ' + QByteArray::number(words[3].toFloat() + by, 'f', 6);
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(lines.join('\n'));
}

// The vertices the level's faces use.
std::vector<bool> UsedVertices(const SubdivLevel &level)
{
    std::vector<bool> used(level.m_iVertexCount);
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        for (unsigned c = 0; c < level.Corners(); ++c)
            used[level.FaceVertexIndex(f, c)] = true;
    return used;
}

// Each vertex a face uses raised `by` in z from where it was, and no vertex moved sideways (a
// vertex paired with another's line would); the vertices no face uses where they were.
void ExpectRaised(const std::vector<General::Vector> &now, const std::vector<General::Vector> &was,
                  const std::vector<bool> &used, float by)
{
    ASSERT_EQ(now.size(), was.size());
    int raised = 0;
    for (size_t v = 0; v < now.size(); ++v) {
        const General::Vector expected = used[v] ? was[v] + General::Vector(0, 0, by) : was[v];
        EXPECT_LT((now[v] - expected).Length(), 1e-4f) << "vertex " << v << (used[v] ? ", used" : ", unused");
        raised += used[v] && (now[v] - was[v]).Length() > 1e-4f;
    }
    EXPECT_EQ(raised, std::count(used.begin(), used.end(), true));
    EXPECT_GT(raised, 0);
}

enum class Source { kLevel0Export, kLevel3Export, kOriginal };

struct RoundTrip {
    const char *name;
    Source source;
    bool sculptedLayer;  // a layer sculpted on level 1 before the export
};

void PrintTo(const RoundTrip &c, std::ostream *out) { *out << c.name; }

class LayerImportTest : public LevelsOnDiskTest {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    // The boxes opened and subdivided three times, the active level `level`; a layer sculpted
    // on level 1 when asked.
    void OpenSubdivided(const QString &file, int level, bool sculpt)
    {
        Build();
        WriteInterleavedBoxes(file);
        ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        FindFirstObject();
        Object &boxes = *Scene::GetCurrent()->m_pObjects;
        Press(Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_D, Qt::ShiftModifier);
        ASSERT_EQ(boxes.LevelCount(), 4);
        Press(Qt::Key_D, Qt::ControlModifier);
        int at = 3;
        if (sculpt) {
            Press(Qt::Key_PageDown);
            Press(Qt::Key_PageDown);
            at = 1;
            ASSERT_NE(GUI::LayerCommands::AddLayer(boxes, boxes.m_pActiveLayer), nullptr);
            Press(Qt::Key_1);
            const Shapes before = LevelPositions(boxes);
            LevelCommandsTest::Stroke(m_grid.center() - QPoint(40, 0), m_grid.center() + QPoint(40, 8));
            ASSERT_NE(LevelPositions(boxes), before) << "the stroke did not reach the boxes";
            Press(Qt::Key_V);
        }
        for (; at > level; --at)
            Press(Qt::Key_PageDown);
        for (; at < level; ++at)
            Press(Qt::Key_PageUp);
        ASSERT_EQ(boxes.m_pActiveLevel ? boxes.m_pActiveLevel->GetLevelIndex() : 0, level);
    }
    // Ctrl+A and File > Export Levels of the active level into `file`.
    void ExportLevel(const QString &file)
    {
        Press(Qt::Key_A, Qt::ControlModifier);
        m_modals.save = file;
        ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")}); });
        Press(Qt::Key_D, Qt::ControlModifier);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
        ASSERT_EQ(written.readAll().count("\ng "), 0) << "more than the active level was written";
    }
    // An 8 x 8 grid opened in the built window.
    Object &OpenGrid()
    {
        Build();
        const QString grid = File(QStringLiteral("grid.obj"));
        WriteGrid(grid, 8, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(false, grid, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }
    // File > Import As Layer of `file`, the options as they open (by vertex id).
    void ImportAsLayer(const QString &file)
    {
        Recorder().Clear();
        ConsoleLines([&] { Controller().OpenFile(true, file, 1); });
    }
    // Import As Layer of `file` refused for its faces: red words naming level 0, no layer
    // made, not a vertex moved, and one box, whose words it gives.
    QString RefusedForItsFaces(Object &object, const QString &file)
    {
        const Shapes before = LevelPositions(object);
        const int layers = object.LayerCount();
        ImportAsLayer(file);
        EXPECT_EQ(object.LayerCount(), layers);
        EXPECT_EQ(Moved(LevelPositions(object), before), 0.0f);
        EXPECT_EQ(StatusLine(), QStringLiteral("ERROR: The faces of the imported mesh are not those of level 0 of %1!")
                                    .arg(object.GetObjectName()));
        EXPECT_EQ(m_window->GetStatusState(), 2);
        EXPECT_EQ(Recorder().messages.size(), 1) << StatusLine().toStdString();
        return Recorder().messages.value(0);
    }
    // The level's own Export Levels, every vertex raised 0.25 outside the program, comes back
    // by Import As Layer on the plain line, without a box: each vertex in `used` raised 0.25.
    void ExpectRaisedExportComesBack(Object &object, const SubdivLevel &level, const std::vector<bool> &used)
    {
        const QString file = File(QStringLiteral("level.obj"));
        ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
        ASSERT_NO_FATAL_FAILURE(RaiseVertexLines(file, 0.25f));
        const std::vector<General::Vector> was = Positions(level);
        const int layers = object.LayerCount();
        ImportAsLayer(file);
        EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
        ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
        ASSERT_NO_FATAL_FAILURE(ExpectRaised(Positions(level), was, used, 0.25f));
    }

    // The scene saved and opened again: its first object, which must hold `layers` layers and
    // every level where it was; null when it did not come back.
    Object *ReopenedKeeping(int layers)
    {
        const Shapes before = LevelPositions(*Scene::GetCurrent()->m_pObjects);
        const QString scene = File(QStringLiteral("raised.tev"));
        Save(scene);
        Object *reopened = HasFatalFailure() ? nullptr : Open(scene);
        EXPECT_NE(reopened, nullptr);
        if (reopened) {
            EXPECT_EQ(reopened->LayerCount(), layers);
            EXPECT_LT(Farthest(LevelPositions(*reopened), before), 1e-5f);
        }
        return reopened;
    }

    testsupport::FileAnswers m_modals;
};

class LayerRoundTripTest : public LayerImportTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(LayerRoundTripTest, TheObjectsOwnExportPairsEveryVertexWithItself)
{
    REQUIRE_WINDOW_GL();
    const RoundTrip &c = GetParam();
    const int level = c.source == Source::kLevel3Export ? 3 : 0;
    const QString original = File(QStringLiteral("boxes.obj"));
    ASSERT_NO_FATAL_FAILURE(OpenSubdivided(original, level, c.sculptedLayer));
    Object &boxes = *Scene::GetCurrent()->m_pObjects;
    QString file = original;
    if (c.source != Source::kOriginal) {
        file = File(QStringLiteral("level.obj"));
        ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
    }
    const SubdivLevel &target = boxes.m_pActiveLevel ? *boxes.m_pActiveLevel : boxes;
    // The levels as steps up and back down leave them: the measure is of the import alone.
    for (int i = level; i < 3; ++i)
        Press(Qt::Key_PageUp);
    for (int i = level; i < 3; ++i)
        Press(Qt::Key_PageDown);
    const Shapes before = LevelPositions(boxes);
    const int layers = boxes.LayerCount();

    // Unchanged: a new layer and not a vertex moved; Ctrl+Z takes the layer away.
    ImportAsLayer(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    ASSERT_EQ(boxes.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_LT(Moved(LevelPositions(boxes), before), 1e-4f);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boxes.LayerCount(), layers);
    EXPECT_LT(Moved(LevelPositions(boxes), before), 1e-4f);
    // Nor on any level once the steps go back up.
    ImportAsLayer(file);
    for (int i = level; i < 3; ++i)
        Press(Qt::Key_PageUp);
    EXPECT_LT(Moved(LevelPositions(boxes), before), 1e-4f) << "after the steps up";
    for (int i = level; i < 3; ++i)
        Press(Qt::Key_PageDown);
    const int withLayer = boxes.LayerCount();

    // One vertex moved in the file: on the level imported onto, that vertex alone moves, to
    // where the file puts it.
    const General::Vector moved = MoveVertexLine(file, 5, 0.1f);
    const std::vector<General::Vector> was = Positions(target);
    const Shapes beforeMoved = LevelPositions(boxes);
    ImportAsLayer(file);
    ASSERT_EQ(boxes.LayerCount(), withLayer + 1) << StatusLine().toStdString();
    const std::vector<General::Vector> now = Positions(target);
    ASSERT_EQ(now.size(), was.size());
    int changed = 0;
    for (size_t v = 0; v < now.size(); ++v)
        if ((now[v] - was[v]).Length() > 1e-4f) {
            ++changed;
            EXPECT_LT((now[v] - moved).Length(), 1e-4f) << "vertex " << v << " took another's place";
        }
    EXPECT_EQ(changed, 1);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boxes.LayerCount(), withLayer);
    EXPECT_LT(Moved(LevelPositions(boxes), beforeMoved), 1e-4f);
}

// The level-0 export imported onto level 3: refused in a box that names the file, the counts
// and the level it pairs with; no layer is made and the log does not call it completed.
TEST_F(LayerImportTest, AFileThatCannotBePairedSaysWhyInABox)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NO_FATAL_FAILURE(OpenSubdivided(File(QStringLiteral("boxes.obj")), 0, false));
    Object &boxes = *Scene::GetCurrent()->m_pObjects;
    const QString file = File(QStringLiteral("level0.obj"));
    ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_PageUp);
    const Shapes before = LevelPositions(boxes);
    const int layers = boxes.LayerCount();
    const qint64 mark = LogLength();

    ImportAsLayer(file);
    EXPECT_EQ(boxes.LayerCount(), layers);
    EXPECT_LT(Moved(LevelPositions(boxes), before), 1e-6f);
    ASSERT_EQ(Recorder().messages.size(), 1) << Recorder().messages.join('\n').toStdString();
    const QString box = Recorder().messages[0];
    for (const QString &part : {file, QStringLiteral("holds 16 vertices"), QStringLiteral("level 3 of"),
                                QStringLiteral("holds 772"), QStringLiteral("It can be paired with level 0")})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " not in: " << box.toStdString();
    EXPECT_FALSE(LogSince(mark).contains(QLatin1String("Import completed"))) << LogSince(mark).toStdString();
}

struct AfterDelete {
    const char *name;
    bool partialBeside;  // the upper left quarter subdivided alone, the level imported onto level 0
};

void PrintTo(const AfterDelete &c, std::ostream *out) { *out << c.name; }

class LayerAfterDeleteTest : public LayerImportTest, public testing::WithParamInterface<AfterDelete> {};

// An 8 x 8 grid: subdivided whole, or its upper left quarter alone; four base faces of the
// lower right deleted. The level's own export, every vertex raised 0.25 in z outside the
// program, comes back as a layer that raises each vertex a face uses by 0.25 and moves no
// vertex sideways (a vertex paired with another's line would); the vertices the delete left
// unused stay. A save and reopen keeps the layer and the raise; a file of another grid is
// refused in a box.
TEST_P(LayerAfterDeleteTest, TheLevelsOwnExportComesBackAsALayer)
{
    REQUIRE_WINDOW_GL();
    const AfterDelete &c = GetParam();
    Object &object = OpenGrid();
    Press(Qt::Key_V);
    if (c.partialBeside)
        Rect(-0.02f, -0.02f, 0.5f, 0.5f);
    else
        Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(object.LevelCount(), 2);
    ASSERT_EQ(object.GetLevel(1)->m_bFull, !c.partialBeside);
    // Two by two base faces of the lower right, beside the partial level's faces.
    Rect(4.95f / 8, 4.95f / 8, 7.05f / 8, 7.05f / 8);
    Press(Qt::Key_Delete);
    ASSERT_LT(object.m_iFaceCount, 64u) << StatusLine().toStdString();
    ASSERT_GE(object.m_iFaceCount, 56u) << StatusLine().toStdString();
    const int index = c.partialBeside ? 0 : 1;
    if (index != 1)
        ASSERT_TRUE(object.ChangeLevel(index, false));
    SubdivLevel &level = object.m_pActiveLevel ? *object.m_pActiveLevel : object;
    ASSERT_EQ(level.GetLevelIndex(), index);
    const std::vector<bool> used = UsedVertices(level);
    ASSERT_LT(std::count(used.begin(), used.end(), true), std::ptrdiff_t(level.m_iVertexCount))
        << "the delete left no vertex unused";

    const int layers = object.LayerCount();
    ASSERT_NO_FATAL_FAILURE(ExpectRaisedExportComesBack(object, level, used));

    Object *reopened = ReopenedKeeping(layers + 1);
    ASSERT_NE(reopened, nullptr);

    // A grid of 5 x 5 pairs with no level of it.
    const QString otherFile = File(QStringLiteral("other.obj"));
    WriteGrid(otherFile, 5, 0.0f);
    const Shapes before = LevelPositions(*reopened);
    ImportAsLayer(otherFile);
    EXPECT_EQ(reopened->LayerCount(), layers + 1);
    EXPECT_LT(Moved(LevelPositions(*reopened), before), 1e-6f);
    ASSERT_EQ(Recorder().messages.size(), 1) << StatusLine().toStdString();
    EXPECT_TRUE(Recorder().messages[0].contains(QStringLiteral("vertices are paired only with a level of as many")))
        << Recorder().messages[0].toStdString();
}

// A level 1 over the upper left quarter of an 8 x 8 grid, four base faces of the lower right
// deleted, and Export Levels into a file per level: level 0's file holds the 77 vertices its
// faces use of its 81. Imported with level 1 shown, it is refused in a box that names level 0,
// which the import pairs it with when shown.
TEST_F(LayerImportTest, ARefusalNamesTheLevelWhoseFacesUseAsManyVerticesAsTheFile)
{
    REQUIRE_WINDOW_GL();
    Object &object = OpenGrid();
    Press(Qt::Key_V);
    Rect(-0.02f, -0.02f, 0.5f, 0.5f);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    // Two by two base faces in the lower right corner.
    Rect(5.95f / 8, 5.95f / 8, 1.02f, 1.02f);
    Press(Qt::Key_Delete);
    ASSERT_EQ(object.m_iFaceCount, 60u) << StatusLine().toStdString();
    ASSERT_EQ(object.m_pActiveLevel ? object.m_pActiveLevel->GetLevelIndex() : 0, 1);

    Press(Qt::Key_A, Qt::ControlModifier);
    m_modals.save = File(QStringLiteral("levels.obj"));
    m_modals.tick = {QStringLiteral("separate")};
    ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")}); });
    m_modals.tick.clear();
    Press(Qt::Key_D, Qt::ControlModifier);
    const QStringList written = QDir(m_dir.path()).entryList({QStringLiteral("levels_*_0.obj")});
    ASSERT_EQ(written.size(), 1) << StatusLine().toStdString();
    const QString file = File(written[0]);

    const int layers = object.LayerCount();
    ImportAsLayer(file);
    EXPECT_EQ(object.LayerCount(), layers);
    ASSERT_EQ(Recorder().messages.size(), 1) << StatusLine().toStdString();
    const QString box = Recorder().messages[0];
    for (const QString &part : {QStringLiteral("It holds 77 vertices"), QStringLiteral("It can be paired with level 0 of")})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " not in: " << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("No level"))) << box.toStdString();

    // The level it names pairs it.
    ASSERT_TRUE(object.ChangeLevel(0, false));
    ImportAsLayer(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
}

// Where vertex i of n goes in a list written in another order.
int SevenApart(int i, int n) { return i * 7 % n; }
int Backwards(int i, int n) { return n - 1 - i; }

// The file's vertex lines listed in another order (the line of vertex i goes to place
// `place(i, n)`), every face renumbered to match: the same surface, as another program might
// write it.
void ReorderVertexLines(const QString &file, int (*place)(int i, int n) = SevenApart)
{
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    QList<QByteArray> vertices;
    for (const QByteArray &line : lines)
        if (line.startsWith("v "))
            vertices << line;
    const int n = int(vertices.size());
    ASSERT_GT(n, 7);
    ASSERT_NE(n % 7, 0);
    QList<QByteArray> reordered(n);
    for (int i = 0; i < n; ++i)
        reordered[place(i, n)] = vertices[i];
    QList<QByteArray> out;
    bool vertexLinesWritten = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("v ")) {
            if (!vertexLinesWritten)
                out << reordered;
            vertexLinesWritten = true;
            continue;
        }
        if (!line.startsWith("f ")) {
            out << line;
            continue;
        }
        QByteArray face("f");
        for (const QByteArray &corner : line.mid(2).trimmed().split(' ')) {
            const int slash = int(corner.indexOf('/'));
            const int vertex = (slash < 0 ? corner : corner.left(slash)).toInt() - 1;
            face += ' ' + QByteArray::number(place(vertex, n) + 1) + (slash < 0 ? QByteArray() : corner.mid(slash));
        }
        out << face;
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Text));
    written.write(out.join('\n'));
}

struct Reordered {
    const char *name;
    bool cornerDeleted;  // a corner face of the grid deleted before the export: 80 vertices
};

void PrintTo(const Reordered &c, std::ostream *out) { *out << c.name; }

class LayerReorderedTest : public LayerImportTest, public testing::WithParamInterface<Reordered> {};

// The grid's own export, its vertices listed in another order and its faces renumbered to
// match: the counts pair, but the faces are not the level's. Import As Layer refuses it in red
// naming the level, says in a box which face differs, and the level keeps every vertex
// where it was; the file as it was written comes back.
TEST_P(LayerReorderedTest, AFileWhoseFacesAreNotTheLevelsIsRefusedAndTheLevelStays)
{
    REQUIRE_WINDOW_GL();
    const Reordered &c = GetParam();
    Object &object = OpenGrid();
    if (c.cornerDeleted) {
        Press(Qt::Key_V);
        Rect(7.2f / 8, 7.2f / 8, 1.02f, 1.02f);
        Press(Qt::Key_Delete);
        ASSERT_EQ(object.m_iFaceCount, 63u) << StatusLine().toStdString();
    }
    const QString file = File(QStringLiteral("grid0.obj"));
    ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
    const QString reordered = File(QStringLiteral("grid0_reordered.obj"));
    ASSERT_TRUE(QFile::copy(file, reordered));
    ASSERT_NO_FATAL_FAILURE(ReorderVertexLines(reordered));
    const Shapes before = LevelPositions(object);
    const int layers = object.LayerCount();
    const QString name = object.GetObjectName();

    const QString box = RefusedForItsFaces(object, reordered);
    for (const QString &part : {QDir::toNativeSeparators(reordered), QStringLiteral("Its face 1 is no face of level 0 of ") + name,
                                QStringLiteral("File > Export Levels")})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " not in: " << box.toStdString();

    ImportAsLayer(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    EXPECT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_LT(Moved(LevelPositions(object), before), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Grids, LayerReorderedTest,
                         testing::Values(Reordered{"WholeGrid", false}, Reordered{"AfterACornerDelete", true}),
                         [](const testing::TestParamInfo<Reordered> &info) { return std::string(info.param.name); });

// The file's face lines ("f ..."), in the order written, changed by `edit`; lines it adds are
// written at the end.
void EditFaceLines(const QString &file, const std::function<void(QList<QByteArray> &faces)> &edit)
{
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    QList<QByteArray> faces;
    for (const QByteArray &line : lines)
        if (line.startsWith("f "))
            faces << line;
    const qsizetype count = faces.size();
    edit(faces);
    qsizetype next = 0;
    for (QByteArray &line : lines)
        if (line.startsWith("f "))
            line = faces[next++];
    while (lines.size() && lines.back().isEmpty())
        lines.pop_back();
    for (qsizetype extra = count; extra < faces.size(); ++extra)
        lines << faces[extra];
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(lines.join('\n') + '\n');
}

// A face line's corners in another order: read from its second corner on, or turned back.
QByteArray FromSecondCorner(const QByteArray &face)
{
    QList<QByteArray> corners = face.mid(2).trimmed().split(' ');
    corners.append(corners.takeFirst());
    return "f " + corners.join(' ');
}
QByteArray TurnedBack(const QByteArray &face)
{
    QList<QByteArray> corners = face.mid(2).trimmed().split(' ');
    std::reverse(corners.begin(), corners.end());
    return "f " + corners.join(' ');
}

// An 8 x 8 grid with faces hidden and removed: its own Export Levels writes the removed faces
// too, which the level holds no more. The box names Unremove All, and after it the same file
// comes back as a layer.
TEST_F(LayerImportTest, TheExportOfALevelWithRemovedFacesNamesUnremoveAllAndComesBackAfterIt)
{
    REQUIRE_WINDOW_GL();
    Object &grid = OpenGrid();
    Press(Qt::Key_V);
    Rect(0.3f, 0.3f, 0.45f, 0.45f);
    Press(Qt::Key_H);
    Press(Qt::Key_D, Qt::ControlModifier);
    Menu("Edit", "Remove Hidden");
    ASSERT_LT(grid.m_iFaceCount, 64u) << StatusLine().toStdString();
    const QString file = File(QStringLiteral("removed.obj"));
    ASSERT_NO_FATAL_FAILURE(ExportLevel(file));

    const QString box = RefusedForItsFaces(grid, file);
    EXPECT_TRUE(box.contains(QStringLiteral("Faces of level 0 of %1 were removed, and Export Levels writes them too: "
                                            "Edit > Unremove All brings them back, and the file is taken then.")
                                 .arg(grid.GetObjectName())))
        << box.toStdString();
    Menu("Edit", "Unremove All");
    ASSERT_EQ(grid.m_iFaceCount, 64u) << StatusLine().toStdString();
    const int layers = grid.LayerCount();
    ImportAsLayer(file);
    EXPECT_EQ(grid.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
}

// A 6 x 6 grid whose last face is written twice opens with 37 faces; its own Export Levels,
// raised 0.25 outside the program, comes back as a layer that raises every vertex 0.25.
TEST_F(LayerImportTest, TheExportOfALevelThatHoldsAFaceTwiceComesBack)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString grid = File(QStringLiteral("doubled.obj"));
    WriteGrid(grid, 6, 0.0f);
    ASSERT_NO_FATAL_FAILURE(EditFaceLines(grid, [](QList<QByteArray> &faces) { faces << faces.back(); }));
    ConsoleLines([&] { Controller().OpenFile(false, grid, 0); });
    FindFirstObject();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(object.m_iFaceCount, 37u);

    ASSERT_NO_FATAL_FAILURE(ExpectRaisedExportComesBack(object, object, UsedVertices(object)));
}

// A 6 x 6 grid whose first row is written as triangles (a mixed mesh, each quad held as two
// triangles from its first corner). Its file with a triangle and a quad written from their
// second corners (the same faces, the same turn) comes back as a layer that moves nothing;
// with face line 22 (a quad) turned back, it is refused in red, and the box names face 22, as
// the file counts its face lines from 1.
TEST_F(LayerImportTest, AMixedMeshTakesAFaceFromAnotherCornerAndNamesAChangedOneByItsLine)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString grid = File(QStringLiteral("mixed.obj"));
    WriteGrid(grid, 6, 0.0f, 2.0f, [](int, int j) { return j == 0; });
    ConsoleLines([&] { Controller().OpenFile(false, grid, 0); });
    FindFirstObject();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(object.m_eType, Mesh::typeTriangular);
    ASSERT_EQ(object.m_iFaceCount, 72u);
    const QString name = object.GetObjectName();
    const Shapes before = LevelPositions(object);
    const int layers = object.LayerCount();

    const QString turned = File(QStringLiteral("mixed_turned.obj"));
    ASSERT_TRUE(QFile::copy(grid, turned));
    ASSERT_NO_FATAL_FAILURE(EditFaceLines(turned, [](QList<QByteArray> &faces) {
        faces[2] = FromSecondCorner(faces[2]);
        faces[21] = FromSecondCorner(faces[21]);
    }));
    ImportAsLayer(turned);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    EXPECT_LT(Moved(LevelPositions(object), before), 1e-5f);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(object.LayerCount(), layers);

    const QString changed = File(QStringLiteral("mixed_changed.obj"));
    ASSERT_TRUE(QFile::copy(grid, changed));
    ASSERT_NO_FATAL_FAILURE(
        EditFaceLines(changed, [](QList<QByteArray> &faces) { faces[21] = TurnedBack(faces[21]); }));
    const QString box = RefusedForItsFaces(object, changed);
    EXPECT_TRUE(box.contains(QStringLiteral("Its face 22 is no face of level 0 of ") + name)) << box.toStdString();
}

// The 8 x 8 grid's own export, its vertex list written backwards (faces renumbered to match)
// and raised 0.01: the faces are the level's (the grid turned half round maps onto itself),
// so it is taken, but told on yellow with how far its vertices land, naming Ctrl+Z and Match
// By UV Position; Ctrl+Z takes it away. The export raised 0.25 with a vertex pulled 1.5 out
// of the grid, a sculpt, is taken on the plain line.
TEST_F(LayerImportTest, AFileListedBackwardsIsToldOnYellowWithHowFarItsVerticesLand)
{
    REQUIRE_WINDOW_GL();
    Object &object = OpenGrid();
    const QString file = File(QStringLiteral("grid.obj"));
    ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
    const Shapes before = LevelPositions(object);
    const int layers = object.LayerCount();

    const QString sculpted = File(QStringLiteral("sculpted.obj"));
    ASSERT_TRUE(QFile::copy(file, sculpted));
    ASSERT_NO_FATAL_FAILURE(RaiseVertexLines(sculpted, 0.25f));
    MoveVertexLine(sculpted, 40, 1.5f);
    ImportAsLayer(sculpted);
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    EXPECT_EQ(StatusLine(), QStringLiteral("Imported sculpted.obj as the layer %1 on level 0 of %2.")
                                .arg(object.GetActiveLayer()->GetName(), object.GetObjectName()));
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(object.LayerCount(), layers);

    const QString backwards = File(QStringLiteral("backwards.obj"));
    ASSERT_TRUE(QFile::copy(file, backwards));
    ASSERT_NO_FATAL_FAILURE(ReorderVertexLines(backwards, Backwards));
    ASSERT_NO_FATAL_FAILURE(RaiseVertexLines(backwards, 0.01f));
    ImportAsLayer(backwards);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 1) << StatusLine().toStdString();
    const QString said = StatusLine();
    // The corners trade places across the grid's diagonal, 2.83 long.
    for (const QString &part :
         {QStringLiteral("Imported backwards.obj as the layer %1 on level 0 of %2. But half of its vertices land ")
              .arg(object.GetActiveLayer()->GetName(), object.GetObjectName()),
          QStringLiteral("up to 2.83, where the level is 2.83 across"), QStringLiteral("Ctrl+Z takes the layer away"),
          QStringLiteral("Match By UV Position")})
        EXPECT_TRUE(said.contains(part)) << part.toStdString() << " not in: " << said.toStdString();
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(object.LayerCount(), layers);
    EXPECT_LT(Moved(LevelPositions(object), before), 1e-5f);
}

// A level 1 over the upper left quarter of an 8 x 8 grid, four base faces beside it deleted,
// level 1 shown: File > Export Levels writes a group for level 0's faces shown beside it and
// one for level 1. Every vertex raised 0.25 outside the program, the file comes back by
// Import As Layer as a layer of level 1, the level shown, from its own group: each vertex of
// level 1 raised 0.25, and the status line says which group was taken.
TEST_F(LayerImportTest, TheExportOfALevelOverPartComesBackFromItsOwnGroup)
{
    REQUIRE_WINDOW_GL();
    Object &object = OpenGrid();
    Press(Qt::Key_V);
    Rect(-0.02f, -0.02f, 0.5f, 0.5f);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    Rect(4.95f / 8, 4.95f / 8, 7.05f / 8, 7.05f / 8);
    Press(Qt::Key_Delete);
    ASSERT_EQ(object.m_iFaceCount, 60u) << StatusLine().toStdString();
    SubdivLevel &level = *object.GetLevel(1);
    ASSERT_EQ(object.m_pActiveLevel, &level);
    ASSERT_FALSE(level.m_bFull);

    Press(Qt::Key_A, Qt::ControlModifier);
    const QString file = File(QStringLiteral("levels.obj"));
    m_modals.save = file;
    ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")}); });
    Press(Qt::Key_D, Qt::ControlModifier);
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
        ASSERT_EQ(written.readAll().count("g "), 2) << "not a group per level";
    }
    ASSERT_NO_FATAL_FAILURE(RaiseVertexLines(file, 0.25f));
    const std::vector<bool> used = UsedVertices(level);
    const std::vector<General::Vector> was = Positions(level);
    const std::vector<General::Vector> base = Positions(object);
    const int layers = object.LayerCount();

    ImportAsLayer(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0);
    EXPECT_EQ(StatusLine(), QStringLiteral("Imported levels.obj as the layer %1 on level 1 of %2. Of its groups, %2_1 "
                                           "was taken; the others belong to other levels, each taken when its level "
                                           "is shown.")
                                .arg(object.GetActiveLayer()->GetName(), object.GetObjectName()));
    ASSERT_NO_FATAL_FAILURE(ExpectRaised(Positions(level), was, used, 0.25f));
    EXPECT_EQ(Positions(object), base) << "level 0 moved";
}

// The names of the layers of an object.
QStringList LayerNames(const Object &object)
{
    QStringList names;
    for (const Layer3D *layer = object.GetFirstLayer(); layer; layer = layer->GetNextInTree())
        names << layer->GetName();
    return names;
}

// A level's export imported as a layer again and again, and layers added in the Layers
// window, before and after a save and reopen: every new layer takes a name no layer bears,
// and each import says on the plain status line which layer it made on which level.
TEST_F(LayerImportTest, NewLayersTakeFreeNamesAcrossASaveAndReopen)
{
    REQUIRE_WINDOW_GL();
    ASSERT_NO_FATAL_FAILURE(OpenSubdivided(File(QStringLiteral("boxes.obj")), 1, false));
    const QString file = File(QStringLiteral("level1.obj"));
    ASSERT_NO_FATAL_FAILURE(ExportLevel(file));
    const auto import = [&](Object &object) {
        const int layers = object.LayerCount();
        ImportAsLayer(file);
        ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
        const QString said = StatusLine();
        EXPECT_EQ(m_window->GetStatusState(), 0) << said.toStdString();
        for (const QString &part : {object.GetActiveLayer()->GetName(), QStringLiteral("level 1 of")})
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << " not in: " << said.toStdString();
    };
    Object &boxes = *Scene::GetCurrent()->m_pObjects;
    ASSERT_NO_FATAL_FAILURE(import(boxes));
    ASSERT_NO_FATAL_FAILURE(import(boxes));
    ASSERT_NE(GUI::LayerCommands::AddLayer(boxes, boxes.m_pActiveLayer), nullptr);
    ASSERT_NE(GUI::LayerCommands::AddLayer(boxes, boxes.m_pActiveLayer), nullptr);
    QStringList names = LayerNames(boxes);
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(", ").toStdString();

    const QString scene = File(QStringLiteral("layers.tev"));
    ASSERT_NO_FATAL_FAILURE(Save(scene));
    Object *reopened = Open(scene);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(LayerNames(*reopened), names);
    ASSERT_NO_FATAL_FAILURE(import(*reopened));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(GUI::LayerCommands::AddLayer(*reopened, reopened->m_pActiveLayer), nullptr);
    names = LayerNames(*reopened);
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(", ").toStdString();
}

// How a kind of mesh is made ready before its level is exported.
enum class Made { kOpened, kUnderALevelOverPart, kALevelOverPart, kAfterUnremoveAll, kBesideDeletesAndHiddenFaces };

struct MeshKind {
    const char *name;
    std::function<void(const QString &file)> write;  // the base mesh's OBJ
    Made made = Made::kOpened;
};

void PrintTo(const MeshKind &c, std::ostream *out) { *out << c.name; }

// A 6 x 6 grid, the cells for which `split` holds written as two triangles.
std::function<void(const QString &)> Grid6(std::function<bool(int, int)> split = {})
{
    return [split](const QString &file) { WriteGrid(file, 6, 0.0f, 2.0f, split); };
}
bool FirstRow(int, int j) { return j == 0; }

// The mixed grid whose middle 2 x 2 cells are one polygon of 8 corners.
void WriteGridWithOctagon(const QString &file)
{
    WriteGrid(file, 6, 0.0f, 2.0f, FirstRow);
    const auto at = [](int i, int j) { return QByteArray::number(j * 7 + i + 1); };
    QFile grid(file);
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray kept;
    int left = 0;
    for (const QByteArray &line : grid.readAll().split('\n')) {
        bool inside = false;
        for (const int j : {2, 3})
            for (const int i : {2, 3})
                inside = inside || line == "f " + at(i, j) + ' ' + at(i + 1, j) + ' ' + at(i + 1, j + 1) + ' ' + at(i, j + 1);
        left += inside;
        if (!inside && !line.isEmpty())
            kept += line + '\n';
    }
    grid.close();
    ASSERT_EQ(left, 4);
    kept += "f " + at(2, 2) + ' ' + at(3, 2) + ' ' + at(4, 2) + ' ' + at(4, 3) + ' ' + at(4, 4) + ' ' + at(3, 4) + ' ' +
            at(2, 4) + ' ' + at(2, 3) + '\n';
    ASSERT_TRUE(grid.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    grid.write(kept);
}

class LayerMeshKindsTest : public LayerImportTest, public testing::WithParamInterface<MeshKind> {};

// Every kind of mesh takes back its own level: Ctrl+A, File > Export Levels, every vertex of
// the file raised 0.01 outside the program, Import As Layer by vertex id. The layer raises
// each vertex a face of the level uses by 0.01 and moves no vertex sideways; Ctrl+Z puts the
// level back, Shift+Z raises it again, and a save and reopen keeps the raise. Beside a level
// over part, every level is checked through Export Levels after each step: the levels the
// file did not name stay as they were.
TEST_P(LayerMeshKindsTest, TheLevelsOwnExportRaisedComesBackAsALayer)
{
    REQUIRE_WINDOW_GL();
    const MeshKind &c = GetParam();
    Build();
    const QString base = File(QStringLiteral("base.obj"));
    ASSERT_NO_FATAL_FAILURE(c.write(base));
    ConsoleLines([&] { Controller().OpenFile(false, base, 0); });
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    FindFirstObject();
    Object &object = *Scene::GetCurrent()->m_pObjects;
    switch (c.made) {
    case Made::kOpened:
        break;
    case Made::kUnderALevelOverPart:
    case Made::kALevelOverPart:
        // Level 1 whole (a mixed base is subdivided whole), level 2 over its upper left quarter.
        Press(Qt::Key_V);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        Rect(-0.02f, -0.02f, 0.5f, 0.5f);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(object.LevelCount(), 3) << StatusLine().toStdString();
        ASSERT_FALSE(object.GetLevel(2)->m_bFull) << StatusLine().toStdString();
        if (c.made == Made::kUnderALevelOverPart)
            ASSERT_TRUE(object.ChangeLevel(1, false));
        break;
    case Made::kAfterUnremoveAll:
        // Faces are removed from level 2 on of a mixed base.
        Press(Qt::Key_V);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(object.LevelCount(), 3) << StatusLine().toStdString();
        Rect(0.3f, 0.3f, 0.7f, 0.45f);
        ASSERT_GT(object.GetLevel(2)->m_iSelectedFaces, 0u);
        Menu("Edit", "Remove Selected");
        ASSERT_TRUE(object.GetLevel(2)->m_bFacesRemoved) << StatusLine().toStdString();
        Menu("Edit", "Unremove All");
        ASSERT_FALSE(object.GetLevel(2)->m_bFacesRemoved) << StatusLine().toStdString();
        Press(Qt::Key_D, Qt::ControlModifier);
        break;
    case Made::kBesideDeletesAndHiddenFaces: {
        // Level 1 over the upper left quarter, shown; beside it two base faces deleted, two
        // hidden, and, with Freeze Inactive off, the base faces along it sculpted, which level
        // 1's border follows only when its positions are next worked out from level 0.
        Press(Qt::Key_V);
        Rect(-0.02f, -0.02f, 0.5f, 0.5f);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(object.LevelCount(), 2) << StatusLine().toStdString();
        ASSERT_FALSE(object.GetLevel(1)->m_bFull);
        Rect(2.95f / 6, -0.02f, 4.05f / 6, 2.05f / 6);
        Press(Qt::Key_Delete);
        ASSERT_EQ(object.m_iFaceCount, 34u) << StatusLine().toStdString();
        Rect(-0.02f, 2.95f / 6, 2.05f / 6, 4.05f / 6);
        Press(Qt::Key_H);
        Press(Qt::Key_D, Qt::ControlModifier);
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Preferences")});
        auto *freeze = GUI::PreferencesDialog::First()->findChild<QCheckBox *>(QStringLiteral("FreezeInactive"));
        ASSERT_NE(freeze, nullptr);
        freeze->setChecked(false);
        Press(Qt::Key_1);
        const std::vector<General::Vector> base = Positions(object);
        for (const float y : {0.55f, 0.6f})
            LevelCommandsTest::Stroke(At(0.4f, y), At(0.65f, y));
        ASSERT_NE(Positions(object), base) << "the strokes did not reach the base faces";
        freeze->setChecked(true);
        Press(Qt::Key_V);
        ASSERT_EQ(object.m_pActiveLevel, object.GetLevel(1)) << StatusLine().toStdString();
        break;
    }
    }
    SubdivLevel &level = object.m_pActiveLevel ? *object.m_pActiveLevel : object;
    const std::vector<bool> used = UsedVertices(level);
    const std::vector<General::Vector> was = Positions(level);
    const int layers = object.LayerCount();

    const QString file = File(QStringLiteral("level.obj"));
    // File > Export Levels, as a person checks every level, which reads the lower levels as a
    // step down leaves them; the levels of the object shown after it. The faces stay selected
    // from the first export on, so that Ctrl+Z reaches the import.
    const auto exported = [&](const QString &to) {
        QFile::remove(to);  // else the question to overwrite it is answered Cancel
        m_modals.save = to;
        ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")}); });
        return LevelPositions(*Scene::GetCurrent()->m_pObjects);
    };
    Press(Qt::Key_A, Qt::ControlModifier);
    const Shapes before = exported(file);
    // Every level as it was, and the level shown raised 0.01 where its faces are.
    Shapes raised = before;
    for (size_t v = 0; v < raised[size_t(level.GetLevelIndex())].size(); ++v)
        if (used[v])
            raised[size_t(level.GetLevelIndex())][v] += General::Vector(0, 0, 0.01f);
    const QString again = File(QStringLiteral("again.obj"));
    const bool partial = c.made == Made::kUnderALevelOverPart || c.made == Made::kALevelOverPart ||
                         c.made == Made::kBesideDeletesAndHiddenFaces;

    ASSERT_NO_FATAL_FAILURE(RaiseVertexLines(file, 0.01f));
    ImportAsLayer(file);
    EXPECT_TRUE(Recorder().messages.isEmpty()) << Recorder().messages.join('\n').toStdString();
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectRaised(Positions(level), was, used, 0.01f));
    if (partial)
        EXPECT_LT(Moved(exported(again), raised), 1e-5f) << "a level the file did not name moved";

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(object.LayerCount(), layers);
    EXPECT_LT(Farthest({Positions(level)}, {was}), 1e-5f) << "the undo left the level raised";
    if (partial)
        EXPECT_LT(Moved(exported(again), before), 1e-5f) << "the undo left a level changed";
    Press(Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(object.LayerCount(), layers + 1) << StatusLine().toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectRaised(Positions(level), was, used, 0.01f));
    if (partial)
        EXPECT_LT(Moved(exported(again), raised), 1e-5f) << "the redo moved a level the file did not name";

    ASSERT_NE(ReopenedKeeping(layers + 1), nullptr);
    if (partial) {
        Press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_LT(Moved(exported(again), raised), 1e-5f) << "the reopened scene lost the raise";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, LayerMeshKindsTest,
    testing::Values(MeshKind{"Quads", Grid6()}, MeshKind{"Triangles", Grid6([](int, int) { return true; })},
                    MeshKind{"Mixed", Grid6(FirstRow)}, MeshKind{"MixedWithAnOctagon", WriteGridWithOctagon},
                    MeshKind{"MixedWithAFaceTwice",
                             [](const QString &file) {
                                 WriteGrid(file, 6, 0.0f, 2.0f, FirstRow);
                                 EditFaceLines(file, [](QList<QByteArray> &faces) { faces << faces.back(); });
                             }},
                    MeshKind{"MixedUnderALevelOverPart", Grid6(FirstRow), Made::kUnderALevelOverPart},
                    MeshKind{"MixedLevelOverPart", Grid6(FirstRow), Made::kALevelOverPart},
                    MeshKind{"MixedAfterUnremoveAll", Grid6(FirstRow), Made::kAfterUnremoveAll},
                    MeshKind{"LevelOverPartBesideDeletesAndHiddenFaces", Grid6(), Made::kBesideDeletesAndHiddenFaces},
                    MeshKind{"MixedFileOfAnotherProgram",
                             [](const QString &file) {
                                 ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/obj/assimp_mixed.obj"), file));
                             }}),
    [](const testing::TestParamInfo<MeshKind> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Grids, LayerAfterDeleteTest,
                         testing::Values(AfterDelete{"WholeLevel1", false}, AfterDelete{"BesideAPartialLevel", true}),
                         [](const testing::TestParamInfo<AfterDelete> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Sources, LayerRoundTripTest,
    testing::Values(RoundTrip{"Level0Export", Source::kLevel0Export, false},
                    RoundTrip{"Level0ExportOverASculptedLayer", Source::kLevel0Export, true},
                    RoundTrip{"Level3Export", Source::kLevel3Export, false},
                    RoundTrip{"Level3ExportOverASculptedLayer", Source::kLevel3Export, true},
                    RoundTrip{"OriginalFile", Source::kOriginal, false},
                    RoundTrip{"OriginalFileOverASculptedLayer", Source::kOriginal, true}),
    [](const testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

}  // namespace

}  // namespace apptest
