// The topological axis set again after a delete, in the running window: beside a level made
// over part of the mesh, a delete keeps the numbers of the faces it took, and the way down
// leaves level 0 holding every face the delete left; Ctrl+V sets the axis there, a stroke with
// the tangent mirror mirrors, and a save opens with it. On a mesh a delete cut in two pieces,
// Ctrl+V pairs the faces of the piece picked and says the others have no mirror, and a stroke
// over those says each time that it went unmirrored. A triangle mesh keeps the axis of its
// level 0 and that of its level 1 through a save and an open, and a scene written before the
// level 1 table was kept opens with the axis of level 0; one whose table of level 0 or 1 was
// damaged opens without it and says so.
#include "LevelsOnDiskTest.h"

#include "BrushFixtures.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace apptest {

namespace {

using General::Vector;
using Where = std::function<bool(const Vector &centre)>;

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// The faces mirrored across x = 0 that the axis is set from, the faces a level is made over,
// those the delete takes (a pair mirroring each other, the mesh left in one piece), and a
// stroke (fractions of the mesh's box on the view) over faces away from the hole.
struct AxisCase {
    const char *name;
    bool sphere;  // the sphere the program ships, else an 8 x 8 grid two units wide
    Where axis, partial, deleted;
    float strokeY;
};

void PrintTo(const AxisCase &c, std::ostream *out) { *out << c.name; }

const AxisCase kCases[] = {
    {"Grid", false, [](const Vector &c) { return Near(std::fabs(c.x), 0.125f) && Near(c.y, -0.875f); },
     [](const Vector &c) { return c.y > 0.5f; },
     [](const Vector &c) { return Near(std::fabs(c.x), 0.125f) && Near(c.y, 0.375f); }, 0.9f},
    {"Sphere", true,
     [](const Vector &c) { return c.z > 0.8f && Near(std::fabs(c.x), 0.213865f) && Near(c.y, -0.213865f); },
     [](const Vector &c) { return c.y > 0.5f; },
     [](const Vector &c) { return c.z > 0.5f && Near(std::fabs(c.x), 0.185395f) && Near(c.y, -0.55731f); }, 0.45f},
};

// An 8 x 8 grid two units wide of 128 triangles, each cell cut along a diagonal that mirrors
// the cell's across x = 0.
void WriteMirroredTriangles(const QString &file)
{
    constexpr int n = 8;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "v " << (float(i) / float(n) - 0.5f) * 2.0f << ' ' << (float(j) / float(n) - 0.5f) * 2.0f << " 0\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (i < n / 2)
                text << "f " << a << ' ' << b << ' ' << d << "\nf " << b << ' ' << c << ' ' << d << '\n';
            else
                text << "f " << a << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' ' << d << '\n';
        }
}

const char *const kTriangleAxis = "Symmetry initialized. Since this is not a full quad mesh you have to repeat this "
                                  "on the second subdivision level (level 1).";

const char *const kPickedPiece =
    "Symmetry initialized on the picked piece of mesh; its other pieces have no mirror.";
const char *const kOtherPiece = "Not mirrored over faces of mesh with no mirror: its topological axis pairs the faces "
                                "of the piece it was set on only.";

}  // namespace

class AxisAfterDeleteTest : public LevelsOnDiskTest {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    Object &OpenMesh(bool sphere)
    {
        Build();
        const QString file = File(QStringLiteral("mesh.obj"));
        if (sphere)
            WriteScaled(QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/Sphere.obj"), file, 2.0f);
        else
            WriteGrid(file, 8, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }
    // Ctrl+D, then the faces of `level` shown whose centres `where` takes selected, as a
    // rectangle would select them; how many.
    int Select(SubdivLevel &level, const Where &where)
    {
        Key(Qt::Key_D, Qt::ControlModifier);
        int picked = 0;
        level.WithFaces([&](auto &records) {
            for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
                Vector centre(0, 0, 0);
                for (unsigned c = 0; c < level.Corners(); ++c)
                    centre = centre + level.CornerPosition(f, c) * (1.0f / float(level.Corners()));
                const bool on = level.IsFaceVisible(f) && where(centre);
                LevelBits::SetSelected(records[f], on);
                picked += on;
            }
        });
        level.RecountMarks();
        return picked;
    }
    // Ctrl+V on the faces `where` takes on level 0; the status line's words and colour.
    std::pair<std::string, int> SetAxis(Object &mesh, const Where &where)
    {
        EXPECT_EQ(Select(mesh, where), 2);
        Key(Qt::Key_V, Qt::ControlModifier);
        std::pair<std::string, int> said{StatusLine().toStdString(), m_window->GetStatusState()};
        Key(Qt::Key_D, Qt::ControlModifier);
        return said;
    }
    // A Soft stroke with the tangent mirror across the box at `y`, taken back. Empty when it
    // moved as many vertices on either side and each one's partner across x = 0 by the mirror
    // image of its move; else what did otherwise.
    std::string MirroredStroke(const SubdivLevel &level, float y)
    {
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
        const std::vector<Vector> before = Positions(level);
        Key(Qt::Key_T, Qt::AltModifier);
        Stroke(At(0.55f, y), At(0.8f, y));
        const QString said = StatusLine();
        Key(Qt::Key_O, Qt::AltModifier);
        const std::vector<Vector> after = Positions(level);
        Key(Qt::Key_Z, Qt::ControlModifier);
        if (said.startsWith(QLatin1String("Not mirrored")))
            return "the stroke said: " + said.toStdString();
        if (Positions(level) != before)
            return "the stroke's undo did not give the mesh back";
        std::map<std::tuple<long, long, long>, unsigned> at;
        const auto key = [](const Vector &p, float sx) {
            return std::tuple{std::lround(sx * p.x * 1e3f), std::lround(p.y * 1e3f), std::lround(p.z * 1e3f)};
        };
        for (unsigned v = 0; v < before.size(); ++v)
            at[key(before[v], 1.0f)] = v;
        int left = 0, right = 0;
        for (unsigned v = 0; v < before.size(); ++v) {
            const Vector d = after[v] - before[v];
            if (d.Length() < 1e-6f)
                continue;
            left += before[v].x < -1e-4f;
            right += before[v].x > 1e-4f;
            const auto partner = at.find(key(before[v], -1.0f));
            if (partner == at.end())
                return "vertex " + std::to_string(v) + " has no partner";
            const Vector e = after[partner->second] - before[partner->second];
            // The stamp mirrored through the faces' corner frames drags a little otherwise along
            // the surface; a move left unmirrored misses by all of it.
            if ((e - Vector(-d.x, d.y, d.z)).Length() > 0.05f * d.Length() + 1e-5f)
                return "vertex " + std::to_string(v) + "'s partner moved otherwise: " + std::to_string(d.x) + " " +
                       std::to_string(d.y) + " " + std::to_string(d.z) + " against " + std::to_string(e.x) + " " +
                       std::to_string(e.y) + " " + std::to_string(e.z);
        }
        if (!left || left != right)
            return "the stroke moved " + std::to_string(left) + " vertices on the left and " + std::to_string(right) +
                   " on the right";
        return {};
    }

    // Ctrl+D, then the lowest two faces of `level` with an edge on x = 0 selected: one each
    // side of the axis; how many.
    int SelectBesideAxis(SubdivLevel &level)
    {
        const auto centreY = [&](unsigned f) {
            float y = 0;
            for (unsigned c = 0; c < level.Corners(); ++c)
                y += level.CornerPosition(f, c).y / float(level.Corners());
            return y;
        };
        const auto onAxis = [&](unsigned f) {
            int corners = 0;
            for (unsigned c = 0; c < level.Corners(); ++c)
                corners += std::fabs(level.CornerPosition(f, c).x) < 1e-4f;
            return level.IsFaceVisible(f) && corners == 2;
        };
        float lowest = 1e9f;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            if (onAxis(f))
                lowest = std::min(lowest, centreY(f));
        Key(Qt::Key_D, Qt::ControlModifier);
        int picked = 0;
        level.WithFaces([&](auto &records) {
            for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
                const bool on = onAxis(f) && Near(centreY(f), lowest);
                LevelBits::SetSelected(records[f], on);
                picked += on;
            }
        });
        level.RecountMarks();
        return picked;
    }
    // The mirrored triangles opened; the two triangles beside the axis, then every face taken
    // to level 1 and its two faces beside the axis: Ctrl+V on each, with their words.
    Object &TrianglesWithBothAxes()
    {
        Build();
        const QString obj = File(QStringLiteral("triangles.obj"));
        WriteMirroredTriangles(obj);
        ConsoleLines([&] { Controller().OpenFile(true, obj, 0); });
        FindFirstObject();
        Object &mesh = *Scene::GetCurrent()->m_pObjects;
        SetBothAxes(mesh);
        return mesh;
    }
    // The triangles with both axes set, saved as `saved`: the file's bytes.
    QByteArray SavedTriangles(const QString &saved)
    {
        TrianglesWithBothAxes();
        Save(saved);
        QFile in(saved);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    void SetBothAxes(Object &mesh)
    {
        ASSERT_EQ(mesh.m_iFaceCount, 128u);
        ASSERT_EQ(SelectBesideAxis(mesh), 2);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(StatusLine().toStdString(), kTriangleAxis);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        ASSERT_EQ(mesh.LevelCount(), 2);
        ASSERT_EQ(SelectBesideAxis(*mesh.GetLevel(1)), 2);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(StatusLine().toStdString(), "Symmetry initialized.");
        Key(Qt::Key_D, Qt::ControlModifier);
    }

    testsupport::FileAnswers m_modals;
};

class AxisAfterDeleteCases : public AxisAfterDeleteTest, public testing::WithParamInterface<AxisCase> {};

// The axis set, a level made over part of the mesh, a delete of two faces beside it that
// takes the axis, the way down to level 0: Ctrl+V on the same two faces sets the axis, a
// stroke with the tangent mirror mirrors, and a save opens with the axis kept.
TEST_P(AxisAfterDeleteCases, TheAxisIsSetAgainAfterTheWayDown)
{
    REQUIRE_WINDOW_GL();
    const AxisCase &c = GetParam();
    Object &mesh = OpenMesh(c.sphere);
    const unsigned faces = mesh.m_iFaceCount;
    EXPECT_EQ(SetAxis(mesh, c.axis), std::pair(std::string("Symmetry initialized."), 0));

    ASSERT_GT(Select(mesh, c.partial), 0);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(mesh.LevelCount(), 2);
    ASSERT_FALSE(mesh.GetLevel(1)->m_bFull);
    ASSERT_EQ(Select(mesh, c.deleted), 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(StatusLine().toStdString(), "Deleted the selected faces of mesh. The topological axis of mesh went too: "
                                          "Ctrl+V sets it again on faces that still mirror each other.");
    ASSERT_EQ(mesh.m_iFaceCount, faces - 2);

    // The way down: every face shown taken up a level, then Page Down.
    Key(Qt::Key_U);
    Key(Qt::Key_A, Qt::ControlModifier);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_PageDown);
    ASSERT_TRUE(StatusLine().startsWith(QLatin1String("Stepped mesh down; its active level is 0.")))
        << StatusLine().toStdString();

    EXPECT_EQ(SetAxis(mesh, c.axis), std::pair(std::string("Symmetry initialized."), 0));
    EXPECT_EQ(MirroredStroke(mesh, c.strokeY), "");

    Save(File(QStringLiteral("axis.tev")));
    Object &opened = *Open(File(QStringLiteral("axis.tev")));
    FindFirstObject();
    EXPECT_EQ(MirroredStroke(opened, c.strokeY), "") << "after the open";
    EXPECT_EQ(SetAxis(opened, c.axis), std::pair(std::string("Symmetry initialized."), 0)) << "after the open";
}

INSTANTIATE_TEST_SUITE_P(Meshes, AxisAfterDeleteCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AxisCase> &info) { return std::string(info.param.name); });

// Row 5 of the grid deleted whole: two pieces. Ctrl+V on the lower one says on yellow that the
// other has no mirror; strokes on the lower piece mirror, each stroke on the upper one says on
// yellow that it went unmirrored; after a save and an open alike.
TEST_F(AxisAfterDeleteTest, OnAMeshInPiecesTheAxisPairsThePiecePickedAndStrokesElsewhereSaySo)
{
    REQUIRE_WINDOW_GL();
    Object &grid = OpenMesh(false);
    ASSERT_EQ(Select(grid, [](const Vector &c) { return Near(c.y, 0.375f); }), 8);
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.m_iFaceCount, 56u);
    EXPECT_EQ(SetAxis(grid, kCases[0].axis), std::pair(std::string(kPickedPiece), 1));

    for (Object *mesh : {&grid, static_cast<Object *>(nullptr)}) {
        if (!mesh) {
            Save(File(QStringLiteral("pieces.tev")));
            mesh = Open(File(QStringLiteral("pieces.tev")));
            FindFirstObject();
        }
        EXPECT_EQ(MirroredStroke(*mesh, 0.9f), "");
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
        Key(Qt::Key_T, Qt::AltModifier);
        for (int stroke = 0; stroke < 2; ++stroke) {
            const std::vector<Vector> before = Positions(*mesh);
            Stroke(At(0.55f, 0.06f), At(0.8f, 0.06f));
            EXPECT_NE(Positions(*mesh), before) << "stroke " << stroke << " did not sculpt";
            EXPECT_EQ(StatusLine().toStdString(), kOtherPiece) << "stroke " << stroke;
            EXPECT_EQ(m_window->GetStatusState(), 1) << "stroke " << stroke;
            Key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(Positions(*mesh), before);
        }
        Key(Qt::Key_O, Qt::AltModifier);
    }
}

// The Ctrl+V on the triangles of level 0 asks for level 1 by its number; with the axis set
// on both levels, a stroke with the tangent mirror mirrors on level 1 before a save and after
// an open, with no Ctrl+V between.
TEST_F(AxisAfterDeleteTest, ATriangleMeshKeepsTheAxisOfLevelsZeroAndOneThroughSaveAndOpen)
{
    REQUIRE_WINDOW_GL();
    Object &mesh = TrianglesWithBothAxes();
    EXPECT_EQ(MirroredStroke(*mesh.GetLevel(1), 0.5f), "");

    Save(File(QStringLiteral("triangles.tev")));
    Object &opened = *Open(File(QStringLiteral("triangles.tev")));
    FindFirstObject();
    ASSERT_EQ(opened.LevelCount(), 2);
    EXPECT_EQ(MirroredStroke(*opened.GetLevel(1), 0.5f), "") << "after the open";
}

// The scene saved above with its level 1 table changed in the file: as a scene written
// before that table was kept (an empty array in its place) it opens with the axis of level 0,
// and so does one whose table names another face count; a table longer than the file is
// refused whole.
TEST_F(AxisAfterDeleteTest, AScenesLevelOneTableIsReadOnlyWhenItFitsAndOlderScenesOpenWithTheirAxis)
{
    REQUIRE_WINDOW_GL();
    const QString saved = File(QStringLiteral("triangles.tev"));
    const QByteArray bytes = SavedTriangles(saved);
    ASSERT_FALSE(bytes.isEmpty());
    // The table's array: a count of 12-byte items, the head ("AXIS", the face count, 0), then
    // the entries three to an item.
    const qsizetype head = bytes.indexOf(QByteArray("AXIS"));
    ASSERT_GT(head, 4);
    const qsizetype at = head - 4;
    const auto word = [&](qsizetype i) {
        uint32_t w = 0;
        std::memcpy(&w, bytes.constData() + i, 4);
        return w;
    };
    ASSERT_EQ(word(head + 4), 384u) << "level 1's faces";
    ASSERT_EQ(word(at), 1u + 128u);
    const auto setWord = [](QByteArray &b, qsizetype i, uint32_t w) { std::memcpy(b.data() + i, &w, 4); };

    struct Case {
        const char *name;
        std::function<QByteArray()> edit;
        bool opens, levelOneTable;
    };
    const Case cases[] = {
        {"as saved", [&] { return bytes; }, true, true},
        {"written before", [&] {
             QByteArray b = bytes;
             b.remove(at + 4, qsizetype(word(at)) * 12);
             setWord(b, at, 0);
             return b;
         }, true, false},
        {"another face count", [&] {
             QByteArray b = bytes;
             setWord(b, head + 4, 383);
             return b;
         }, true, false},
        {"longer than the file", [&] {
             QByteArray b = bytes;
             setWord(b, at, 0x7FFFFFFF);
             return b;
         }, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = File(QStringLiteral("edited.tev"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.edit());
        out.close();
        // The stroke before left the scene unsaved: each open's question is answered with
        // Don't save.
        Recorder().answers = {1};
        Open(saved);
        ASSERT_EQ(Scene::GetCurrent()->m_sFileName, saved);
        Recorder().answers = {1};
        Object *opened = Open(file);
        FindFirstObject();
        // A refused file leaves the scene that was open.
        ASSERT_EQ(Scene::GetCurrent()->m_sFileName, c.opens ? file : saved);
        if (!c.opens)
            continue;
        ASSERT_EQ(opened->LevelCount(), 2);
        EXPECT_EQ(opened->m_aObjectSymmetry.GetItemCount(), 128u) << "level 0's axis";
        EXPECT_EQ(opened->GetLevel(1)->m_aObjectSymmetry.GetItemCount(), c.levelOneTable ? 384u : 0u);
        // Level 0's axis mirrors there.
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_PageDown);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(opened->m_pActiveLevel, static_cast<SubdivLevel *>(opened));
        EXPECT_EQ(MirroredStroke(*opened, 0.5f), "");
    }
}

// The scene's level 1 table damaged in the file: its entries rotated, one naming a face past
// the level, a pair that points one way, a length that does not fit the level; and level 0's,
// a pair that points one way or one entry too many. Each opens without that table, as a scene
// whose axis was never set on that level, keeps the other level's, and says so; on level 1,
// Ctrl+V sets it again, and a stroke then mirrors.
TEST_F(AxisAfterDeleteTest, ADamagedTableIsDroppedAndTold)
{
    REQUIRE_WINDOW_GL();
    const QString saved = File(QStringLiteral("triangles.tev"));
    const QByteArray bytes = SavedTriangles(saved);
    ASSERT_FALSE(bytes.isEmpty());
    const qsizetype entries = bytes.indexOf(QByteArray("AXIS")) + 12;
    ASSERT_GT(entries, 12);
    constexpr unsigned kFaces = 384, kBaseFaces = 128, kNone = 0xFFFFFFFF;
    // Level 0's table, found by its entries: its count, then the entries.
    const Object &mesh = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(mesh.m_aObjectSymmetry.GetItemCount(), kBaseFaces);
    const QByteArray baseTable(reinterpret_cast<const char *>(mesh.m_aObjectSymmetry.begin()), kBaseFaces * 4);
    const qsizetype baseEntries = bytes.indexOf(baseTable);
    ASSERT_GT(baseEntries, 4);
    ASSERT_EQ(bytes.lastIndexOf(baseTable), baseEntries);
    const auto word = [](const QByteArray &b, qsizetype at) {
        uint32_t w = 0;
        std::memcpy(&w, b.constData() + at, 4);
        return w;
    };
    const auto setWord = [](QByteArray &b, qsizetype at, uint32_t w) { std::memcpy(b.data() + at, &w, 4); };
    ASSERT_EQ(word(bytes, baseEntries - 4), kBaseFaces);
    const auto entry = [&](const QByteArray &b, unsigned i) { return word(b, entries + 4 * qsizetype(i)); };
    const auto setEntry = [&](QByteArray &b, unsigned i, uint32_t w) { setWord(b, entries + 4 * qsizetype(i), w); };
    // A face paired with another, and that other, in a table of `faces` entries of `corners`.
    const auto partnerIn = [&](qsizetype at, unsigned faces, unsigned corners) {
        for (unsigned f = 0; f < faces; ++f)
            if (const uint32_t w = word(bytes, at + 4 * qsizetype(f)); w != kNone && (w & 0x7FFFFFFF) / corners != f)
                return std::pair(f, (w & 0x7FFFFFFF) / corners);
        return std::pair(faces, faces);
    };
    const unsigned paired = partnerIn(entries, kFaces, 4).first, partner = partnerIn(entries, kFaces, 4).second;
    ASSERT_LT(paired, kFaces);
    const unsigned basePartner = partnerIn(baseEntries, kBaseFaces, 3).second;
    ASSERT_LT(basePartner, kBaseFaces);

    const struct {
        const char *name;
        int level;  // whose table is damaged
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"entries rotated by 16", 1,
         [&](QByteArray &b) {
             for (unsigned i = 0; i < kFaces; ++i)
                 setEntry(b, i, entry(bytes, (i + 16) % kFaces));
         }},
        {"an entry past the level", 1, [&](QByteArray &b) { setEntry(b, paired, kFaces * 4 + 1); }},
        {"a pair that points one way", 1, [&](QByteArray &b) { setEntry(b, partner, kNone); }},
        {"a length that does not fit the level", 1, [&](QByteArray &b) { setWord(b, entries - 8, kFaces - 1); }},
        {"level 0: a pair that points one way", 0,
         [&](QByteArray &b) { setWord(b, baseEntries + 4 * qsizetype(basePartner), kNone); }},
        // Its pairs still point both ways: only the length tells.
        {"level 0: one entry too many", 0,
         [&](QByteArray &b) {
             setWord(b, baseEntries - 4, kBaseFaces + 1);
             b.insert(baseEntries + 4 * qsizetype(kBaseFaces), QByteArray(4, char(0xFF)));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = bytes;
        c.damage(damaged);
        ASSERT_NE(damaged, bytes);
        const QString file = File(QStringLiteral("damaged.tev"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        Recorder().answers = {1};
        Object *opened = Open(file);
        FindFirstObject();
        ASSERT_EQ(Scene::GetCurrent()->m_sFileName, file);
        EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Opened with repairs: The mirror axis of level %1 of mesh "
                                                           "was damaged in the file and is dropped: Ctrl+V sets it "
                                                           "again.")
                                                .arg(c.level)))
            << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 0);
        ASSERT_EQ(opened->LevelCount(), 2);
        EXPECT_EQ(opened->m_aObjectSymmetry.GetItemCount(), c.level == 0 ? 0u : kBaseFaces);
        EXPECT_EQ(opened->GetLevel(1)->m_aObjectSymmetry.GetItemCount(), c.level == 1 ? 0u : kFaces);
        if (c.level == 0)
            continue;
        ASSERT_EQ(SelectBesideAxis(*opened->GetLevel(1)), 2);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(StatusLine().toStdString(), "Symmetry initialized.");
        Key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(MirroredStroke(*opened->GetLevel(1), 0.5f), "");
    }
    EXPECT_EQ(Logged().count(QStringLiteral("Assertion failed")), 0);
}

// Ctrl+V on two faces side by side right of the axis pairs the grid across their edge, where
// its halves differ: refused, the faces where they differ selected beside the two, and the
// words say so.
TEST_F(AxisAfterDeleteTest, ARefusedCtrlVSaysItSelectedTheFacesWhereTheHalvesDiffer)
{
    REQUIRE_WINDOW_GL();
    Object &grid = OpenMesh(false);
    const Where right = [](const Vector &c) { return Near(c.y, -0.875f) && (Near(c.x, 0.125f) || Near(c.x, 0.375f)); };
    ASSERT_EQ(Select(grid, right), 2);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_GT(grid.m_iSelectedFaces, 2u);
    EXPECT_EQ(StatusLine(), QStringLiteral("Symmetry not found. Select two adjacent faces which are on opposite sides of "
                                           "the topological axis and try again. The faces where its halves differ are "
                                           "now selected too."));
    EXPECT_EQ(grid.m_aObjectSymmetry.GetItemCount(), 0u);
}

// A refused Ctrl+V changes no axis: on a grid with none, the next Delete speaks of none going
// (nor with a table that pairs no face); on a grid with one, a stroke with the tangent mirror still mirrors after it.
TEST_F(AxisAfterDeleteTest, ARefusedCtrlVLeavesTheAxisAsItWas)
{
    REQUIRE_WINDOW_GL();
    Object &grid = OpenMesh(false);
    const Where apart = [](const Vector &c) { return Near(c.y, -0.875f) && Near(std::fabs(c.x), 0.875f); };
    const std::pair<std::string, int> refused = SetAxis(grid, apart);
    EXPECT_TRUE(QString::fromStdString(refused.first).startsWith(QLatin1String("Symmetry not found."))) << refused.first;
    EXPECT_EQ(refused.second, 2);
    // Nor does it when the grid holds a table that pairs no face, as a scene saved after a
    // refused Ctrl+V by an earlier version does.
    for (const bool tableOfNone : {false, true}) {
        if (tableOfNone) {
            ASSERT_TRUE(grid.m_aObjectSymmetry.SetItemCount(grid.m_iTotalFaceCount, false));
            grid.m_aObjectSymmetry.Fill(0xFFFFFFFFu);
        }
        ASSERT_EQ(Select(grid, kCases[0].deleted), 2);
        Key(Qt::Key_Delete);
        EXPECT_EQ(StatusLine().toStdString(), "Deleted the selected faces of mesh.") << tableOfNone;
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(grid.m_iFaceCount, 64u);
    }

    EXPECT_EQ(SetAxis(grid, kCases[0].axis), std::pair(std::string("Symmetry initialized."), 0));
    EXPECT_EQ(SetAxis(grid, apart).second, 2);
    EXPECT_EQ(MirroredStroke(grid, 0.9f), "") << "after the refused Ctrl+V";
}

// On a level made over the upper right of a grid in one piece, a stroke with the tangent
// mirror goes unmirrored because the level holds no faces where the mirrors lie: its words
// say that, on yellow, and not that the mesh is in pieces.
TEST_F(AxisAfterDeleteTest, AStrokeOnALevelMadeOverPartSaysItsMirrorsAreNotOnTheLevel)
{
    REQUIRE_WINDOW_GL();
    Object &grid = OpenMesh(false);
    EXPECT_EQ(SetAxis(grid, kCases[0].axis), std::pair(std::string("Symmetry initialized."), 0));
    ASSERT_GT(Select(grid, [](const Vector &c) { return c.x > 0 && c.y > 0.5f; }), 0);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_EQ(grid.m_pActiveLevel, grid.GetLevel(1));
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
    Key(Qt::Key_T, Qt::AltModifier);
    Stroke(At(0.6f, 0.1f), At(0.85f, 0.1f));
    EXPECT_EQ(StatusLine().toStdString(), "Not mirrored over faces of mesh whose mirrors level 1 does not hold: it was "
                                          "made over part of the level below, or those faces were removed.");
    EXPECT_EQ(m_window->GetStatusState(), 1);
    Key(Qt::Key_O, Qt::AltModifier);
}

}  // namespace apptest
