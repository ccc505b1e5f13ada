// Delete in the running window on a grid: the panels' face counts follow it and its undo,
// File > Export Levels after a delete that emptied the finer level writes what is left, and
// a delete on a base of polygons takes them whole and keeps the rest in step, also over a
// level completed part by part; a step down refused on a level left partial changes nothing.
#include "LevelCommandsTest.h"
#include "LevelLines.h"

#include "gui/common/ModalDialogs.h"
#include "gui/properties/ObjectInfo.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "support/NeighbourLinks.h"
#include "viewport/view/StatusText.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

namespace {

// What a delete adds to its words when it took more faces than were selected on a level.
const std::string kWidened = " Every finer face of each base face they lie on went with them.";

// The grid of WriteGrid, 16 x 16, whose middle 4 x 4 cells are one polygon of 16 sides.
void WriteGridWithPolygon(const QString &file)
{
    const int n = 16;
    WriteGrid(file, n, 0.0f);
    QFile grid(file);
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray kept;
    int cell = 0;
    for (const QByteArray &line : grid.readAll().split('\n')) {
        if (line.startsWith("f ")) {
            const int i = cell % n, j = cell / n;
            ++cell;
            if (i >= 6 && i < 10 && j >= 6 && j < 10)
                continue;
        }
        if (!line.isEmpty())
            kept += line + '\n';
    }
    grid.close();
    // Around the block in the quads' turning sense.
    const auto vertex = [&](int i, int j) { return QByteArray::number(j * (n + 1) + i + 1); };
    kept += 'f';
    for (int i = 6; i < 10; ++i)
        kept += ' ' + vertex(i, 6);
    for (int j = 6; j < 10; ++j)
        kept += ' ' + vertex(10, j);
    for (int i = 10; i > 6; --i)
        kept += ' ' + vertex(i, 10);
    for (int j = 10; j > 6; --j)
        kept += ' ' + vertex(6, j);
    kept += '\n';
    ASSERT_TRUE(grid.open(QIODevice::WriteOnly | QIODevice::Truncate));
    grid.write(kept);
}

// What a delete must keep or give back, a line each: per level its counts, every face's
// corner words (with their state bits) and neighbours, every vertex's position; the base's
// polygon list.
std::vector<std::string> Shape(const Object &object)
{
    std::vector<std::string> lines;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel &level = *object.GetLevel(i);
        lines.push_back("level " + std::to_string(i) + ": " + std::to_string(level.m_iFaceCount) + " faces, " +
                        std::to_string(level.m_iVertexCount) + " vertices, " + std::to_string(level.m_iSelectedFaces) +
                        " selected, " + std::to_string(level.m_iHiddenFaces) + " hidden, " +
                        std::to_string(level.m_iPolygonCount) + " polygons");
        AddFaceAndVertexLines(level, i, lines);
    }
    for (unsigned p = 0; p < object.m_aGenericFaces.GetItemCount(); ++p) {
        const GenericFace &polygon = object.m_aGenericFaces[p];
        std::string line = "polygon " + std::to_string(p) + ":";
        for (unsigned j = 0; j < polygon.m_aVertices.GetItemCount(); ++j)
            line += ' ' + std::to_string(polygon.m_aVertices[j]) + '/' + std::to_string(polygon.m_aNeighbours[j]) +
                    '/' + std::to_string(polygon.m_aTCIndices[j]);
        lines.push_back(line);
    }
    return lines;
}

float Along(const General::Vector &p, int axis) { return axis == 0 ? p.x : p.y; }

bool HasPolygonOf(const Object &object, unsigned sides)
{
    for (const GenericFace &polygon : object.m_aGenericFaces)
        if (polygon.m_aVertices.GetItemCount() == sides)
            return true;
    return false;
}

// Empty when a base of polygons and its next level are in step, else what is not: each
// polygon of the list is the run of fan triangles at its place (the fans' corners are its
// corners, its edges are fan edges), polygons and faces name their neighbours back, and
// the next level holds one child per polygon corner, numbered polygon by polygon, each
// lying inside its polygon.
std::string OutOfStep(const Object &object)
{
    const General::Store<GenericFace> &polygons = object.m_aGenericFaces;
    if (polygons.GetItemCount() != object.m_iPolygonCount)
        return "the polygon list holds " + std::to_string(polygons.GetItemCount()) + " polygons of " +
               std::to_string(object.m_iPolygonCount);
    for (int i = 0; i < object.LevelCount(); ++i) {
        const std::optional<std::string> fault = testsupport::NeighbourNotNamingBack(*object.GetLevel(i));
        if (!fault)
            return "level " + std::to_string(i) + " holds fewer face records than it counts";
        if (!fault->empty())
            return "level " + std::to_string(i) + " " + *fault;
    }
    unsigned t = 0;  // the first triangle of polygon p
    for (unsigned p = 0; p < polygons.GetItemCount(); ++p) {
        const General::Store<unsigned int> &corners = polygons[p].m_aVertices;
        const unsigned k = corners.GetItemCount();
        if (t + k - 2 > object.m_iFaceCount)
            return "polygon " + std::to_string(p) + " runs past the fans";
        std::set<uint32_t> fan;
        std::set<std::pair<uint32_t, uint32_t>> edges;
        for (unsigned j = 0; j < k - 2; ++j) {
            const Triangle &triangle = object.m_pTriangles[t + j];
            const bool continues = triangle.m_iIndices[2] & MeshFlags::kBit31;
            if (continues != (j > 0))
                return "polygon " + std::to_string(p) + " is not one fan at triangle " + std::to_string(t + j);
            for (unsigned c = 0; c < 3; ++c) {
                const uint32_t a = triangle.m_iIndices[c] & MeshFlags::kIndexMask;
                const uint32_t b = triangle.m_iIndices[(c + 1) % 3] & MeshFlags::kIndexMask;
                fan.insert(a);
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
        if (t + k - 2 < object.m_iFaceCount && (object.m_pTriangles[t + k - 2].m_iIndices[2] & MeshFlags::kBit31))
            return "the fan of polygon " + std::to_string(p) + " goes on past its corners";
        if (fan != std::set<uint32_t>(corners.begin(), corners.end()))
            return "polygon " + std::to_string(p) + " has corners its fan lacks";
        for (unsigned j = 0; j < k; ++j) {
            const uint32_t a = corners[j], b = corners[(j + 1) % k];
            if (!edges.count({std::min(a, b), std::max(a, b)}))
                return "polygon " + std::to_string(p) + " is open at edge " + std::to_string(j);
            const uint32_t n = polygons[p].m_aNeighbours[j];
            if (n != 0xFFFFFFFFu && (n / 16 >= polygons.GetItemCount() ||
                                     polygons[n / 16].m_aNeighbours[n % 16] != p * 16 + j))
                return "polygon " + std::to_string(p) + " names a neighbour that does not name it back";
        }
        t += k - 2;
    }
    if (t != object.m_iFaceCount)
        return "fans past the last polygon";
    // Per level, one child per corner of each face of the level below (a polygon's corners
    // for the base), numbered face by face, each within its parent's box.
    for (const SubdivLevel *level = &object; level->m_pNext; level = level->m_pNext) {
        const SubdivLevel &next = *level->m_pNext;
        const std::string name = "level-" + std::to_string(SubdivLevel::GetLevelIndex(&next)) + " face ";
        const bool base = level == &object;
        unsigned child = 0;
        for (unsigned p = 0; p < (base ? polygons.GetItemCount() : level->m_iFaceCount); ++p) {
            std::vector<uint32_t> corners;
            if (base)
                corners.assign(polygons[p].m_aVertices.begin(), polygons[p].m_aVertices.end());
            else
                for (uint32_t corner : level->m_pQuads[p].m_iIndices)
                    corners.push_back(corner & MeshFlags::kIndexMask);
            float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
            for (uint32_t v : corners)
                for (int a = 0; a < 2; ++a) {
                    low[a] = std::min(low[a], Along(level->m_pVertices[v].m_vPosition, a));
                    high[a] = std::max(high[a], Along(level->m_pVertices[v].m_vPosition, a));
                }
            for (unsigned c = 0; c < corners.size(); ++c, ++child) {
                if (child >= next.m_iFaceCount)
                    return name + std::to_string(child) + " is missing";
                float middle[2] = {0, 0};
                for (uint32_t corner : next.m_pQuads[child].m_iIndices)
                    for (int a = 0; a < 2; ++a)
                        middle[a] += Along(next.m_pVertices[corner & MeshFlags::kIndexMask].m_vPosition, a) / 4;
                // Smoothing pulls the finer points a little toward many-sided corners.
                for (int a = 0; a < 2; ++a)
                    if (const float slack = (high[a] - low[a]) / 4;
                        middle[a] <= low[a] - slack || middle[a] >= high[a] + slack)
                        return name + std::to_string(child) + " lies outside its parent " + std::to_string(p);
            }
        }
        if (child != next.m_iFaceCount)
            return name + std::to_string(child) + " and on are no parent's children";
    }
    return {};
}

class DeleteFacesTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    // V and a rectangle over the grid's upper left quarter.
    void SelectUpperLeft()
    {
        Key(Qt::Key_V);
        Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
    }
    // A grid whose upper left quarter has a finer level.
    Object &UpperLeftSubdivided()
    {
        BuildGrids(1);
        SelectUpperLeft();
        Key(Qt::Key_D, Qt::ShiftModifier);
        return *Scene::GetCurrent()->m_pObjects;
    }
    // The grid with its polygon, imported into a new window, or opened in place of the scene
    // (unasked) when the window is built already.
    Object &PolygonGrid()
    {
        const bool built = m_window != nullptr;
        if (!built)
            Build();
        const QString file = File(QStringLiteral("polygon.obj"));
        WriteGridWithPolygon(file);
        Scene::GetCurrent()->MatchesFile();
        ConsoleLines([&] { Controller().OpenFile(!built, file, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }
    // A 16 x 16 grid, with its polygon or of quads alone, opened in place of the scene
    // (unasked) in the window built already.
    void OpenGrid(bool polygon)
    {
        const QString file = File(QStringLiteral("grid.obj"));
        if (polygon)
            WriteGridWithPolygon(file);
        else
            WriteGrid(file, 16, 0.0f);
        Scene::GetCurrent()->MatchesFile();
        ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
        FindFirstObject();
    }
    // A point of the view at fractions of the grid's box.
    QPoint At(double x, double y) const
    {
        return m_grid.topLeft() + QPoint(int(x * m_grid.width()), int(y * m_grid.height()));
    }
    // The face counts the open panels show, each once; empty when fewer than two panels show one.
    QStringList PanelFaceCounts()
    {
        QStringList counts;
        for (QLabel *label : m_window->findChildren<QLabel *>(QStringLiteral("FaceCount")))
            if (label->isVisible())
                counts << label->text();
        if (counts.size() < 2)
            return {};
        counts.removeDuplicates();
        return counts;
    }

    // What each open panel shows of the object, "level <active> of <highest>: <faces> faces",
    // each once.
    QStringList PanelFigures()
    {
        QStringList shown;
        for (GUI::ObjectInfo *info : m_window->findChildren<GUI::ObjectInfo *>())
            if (info->isVisible()) {
                const auto cell = [info](const char *name) {
                    const QLabel *label = info->findChild<QLabel *>(QLatin1String(name));
                    return label ? label->text() : QStringLiteral("?");
                };
                shown << QStringLiteral("level %1 of %2: %3 faces")
                             .arg(cell("ActiveLevel"), cell("HighestLevel"), cell("FaceCount"));
            }
        shown.removeDuplicates();
        return shown;
    }

    testsupport::FileAnswers m_modals;
};

// The Layers window and the Properties window's Geometry page show the faces left after a
// delete, and the faces back after its undo.
TEST_F(DeleteFacesTest, ThePanelsFaceCountsFollowADeleteAndItsUndo)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Geometry")});
    Controller().SetActiveObject(&grid);
    QApplication::processEvents();
    ASSERT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("256")});

    SelectUpperLeft();
    ASSERT_EQ(grid.m_iSelectedFaces, 64u);
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.m_iFaceCount, 192u);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName()));
    EXPECT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("192")});
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    EXPECT_EQ(PanelFaceCounts(), QStringList{QStringLiteral("256")});
}

// The upper left quarter subdivided, then deleted: the finer level is emptied and goes. The
// Layers window and the Geometry page both show level 0 and the faces left at once, and Page
// Down, which finds no level below, leaves them as they are.
TEST_F(DeleteFacesTest, ADeleteThatEmptiedTheFinerLevelShowsTheLevelLeftInEveryPanel)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided();
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Geometry")});
    Controller().SetActiveObject(&grid);
    QApplication::processEvents();
    ASSERT_EQ(grid.LevelCount(), 2);
    const auto infos = m_window->findChildren<GUI::ObjectInfo *>();
    ASSERT_GE(std::count_if(infos.begin(), infos.end(), [](const QWidget *info) { return info->isVisible(); }), 2)
        << "the Layers window and the Geometry page each show the object's figures";
    ASSERT_EQ(PanelFigures().size(), 1) << qPrintable(PanelFigures().join(QLatin1String(" | ")));

    SelectUpperLeft();
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.LevelCount(), 1);
    QApplication::processEvents();
    const QString left = QStringLiteral("level 0 of 0: %1 faces").arg(grid.m_iFaceCount - grid.m_iHiddenFaces);
    EXPECT_EQ(PanelFigures().join(QLatin1String(" | ")), left);

    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Nothing stepped down on %1: there is no level below the one shown.").arg(grid.GetObjectName()));
    EXPECT_EQ(m_window->GetStatusState(), 1);
    EXPECT_EQ(PanelFigures().join(QLatin1String(" | ")), left);
}

// The upper left quarter subdivided, then deleted: the finer level is emptied and goes.
// Ctrl+A and Export Levels write the faces that are left.
TEST_F(DeleteFacesTest, ExportLevelsAfterADeleteThatEmptiedTheFinerLevelWritesWhatIsLeft)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided();
    ASSERT_EQ(grid.LevelCount(), 2);
    SelectUpperLeft();
    Key(Qt::Key_Delete);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 1);
    const unsigned left = grid.m_iFaceCount;
    ASSERT_GT(left, 0u);

    m_modals.save = File(QStringLiteral("left.obj"));
    Recorder().Clear();
    RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")});
    const QStringList shown = Recorder().messages + Recorder().boxes;
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done.")) << qPrintable(m_window->GetStatusMessage());
    QFile file(m_modals.save);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    unsigned faces = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        faces += line.startsWith("f ");
    EXPECT_EQ(faces, left);
}

// The upper left quarter subdivided; a delete of base faces the finer level holds no children
// of (the lower right quarter) takes them, and the finer faces stay.
TEST_F(DeleteFacesTest, ADeleteOfShownBaseFacesBesideAPartialLevelTakesThem)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided();
    ASSERT_EQ(grid.LevelCount(), 2);
    const unsigned finer = grid.GetLevel(1)->m_iFaceCount;
    Key(Qt::Key_V);
    Rectangle(m_grid.center() + QPoint(6, 6), m_grid.bottomRight() + QPoint(12, 12));
    ASSERT_EQ(grid.m_iSelectedFaces, 64u);
    Recorder().Clear();
    Key(Qt::Key_Delete);
    const QStringList shown = Recorder().messages + Recorder().boxes;
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
    EXPECT_EQ(grid.m_iFaceCount, 192u);
    EXPECT_EQ(grid.GetLevel(1)->m_iFaceCount, finer);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.m_iFaceCount, 256u);
}

// The grid with its polygon in its middle, subdivided once or twice, each case's rectangle
// of faces on the finest level deleted. Base polygons go whole with all their children; the faces left keep their
// order, so the polygon list, the fans and the children of each polygon stay in step. Undo
// gives back the scene before and redo the scene after, exactly, and a save opens again as
// it was left.
TEST_F(DeleteFacesTest, ADeleteOnAPolygonBaseTakesWholePolygonsAndKeepsTheRestInStep)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString file = File(QStringLiteral("polygon.obj"));
    WriteGridWithPolygon(file);
    struct Case {
        const char *name;
        QPointF from, to;  // the rectangle, in fractions of the grid's box
        bool polygonGoes;
        int levels;  // the rectangle selects on the finest
    };
    // The polygon covers 0.375 .. 0.625 of the grid each way.
    const Case cases[] = {
        {"on the polygon", {0.4, 0.4}, {0.6, 0.6}, true, 2},
        {"off the polygon", {0.05, 0.05}, {0.2, 0.2}, false, 2},
        {"across the polygon's edge", {0.3, 0.3}, {0.5, 0.5}, true, 2},
        {"on the polygon, two levels up", {0.4, 0.4}, {0.6, 0.6}, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
        FindFirstObject();
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        Object &grid = *Scene::GetCurrent()->m_pObjects;
        ASSERT_EQ(grid.m_iPolygonCount, 241u);
        // Faces per level, and the faces a base quad and the base polygon have on each.
        const unsigned faces[] = {494, 976, 3904}, quad[] = {2, 4, 16}, polygon[] = {14, 16, 64};
        for (int level = 1; level < c.levels; ++level) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
        }
        ASSERT_EQ(grid.LevelCount(), c.levels);
        for (int level = 0; level < c.levels; ++level)
            ASSERT_EQ(grid.GetLevel(level)->m_iFaceCount, faces[level]);
        ASSERT_EQ(OutOfStep(grid), "");
        SubdivLevel &finest = *grid.GetHighestLevel();

        Key(Qt::Key_V);
        const auto at = [&](QPointF f) {
            return m_grid.topLeft() + QPoint(int(f.x() * m_grid.width()), int(f.y() * m_grid.height()));
        };
        Rectangle(at(c.from), at(c.to));
        ASSERT_GT(finest.m_iSelectedFaces, 0u);
        ASSERT_LT(finest.m_iSelectedFaces, 64u);
        ASSERT_EQ(grid.m_iSelectedFaces, 0u);
        const std::vector<std::string> before = Shape(grid);
        Recorder().Clear();
        Key(Qt::Key_Delete);
        const QStringList shown = Recorder().boxes + Recorder().messages;
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
        EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
                  QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName()).toStdString() +
                      kWidened);

        ASSERT_EQ(grid.LevelCount(), c.levels);
        const bool polygonLeft = HasPolygonOf(grid, 16);
        EXPECT_EQ(polygonLeft, !c.polygonGoes);
        const unsigned polygonsGone = 241u - grid.m_iPolygonCount;
        const unsigned quadsGone = polygonsGone - (polygonLeft ? 0u : 1u);
        EXPECT_GT(polygonsGone, 0u);
        EXPECT_EQ(grid.m_aGenericFaces.GetItemCount(), grid.m_iPolygonCount);
        for (int level = 0; level < c.levels; ++level)
            EXPECT_EQ(grid.GetLevel(level)->m_iFaceCount,
                      faces[level] - quad[level] * quadsGone - (polygonLeft ? 0u : polygon[level]))
                << "level " << level;
        EXPECT_EQ(OutOfStep(grid), "");
        const std::vector<std::string> after = Shape(grid);

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(before, Shape(grid)), "");
        EXPECT_EQ(OutOfStep(grid), "");
        Key(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(FirstDifference(after, Shape(grid)), "");

        const QString saved = File(QStringLiteral("polygon.tev"));
        Scene::GetCurrent()->m_sFileName = saved;
        Key(Qt::Key_S, Qt::ControlModifier);
        ConsoleLines([&] { Controller().OpenFile(false, saved, 0); });
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        Object &opened = *Scene::GetCurrent()->m_pObjects;
        EXPECT_EQ(FirstDifference(after, Shape(opened)), "");
        EXPECT_EQ(OutOfStep(opened), "");
        EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
    }
}

// Level 2 of the grid with its polygon made whole again, after part of it was subdivided and
// then the rest, or after some of its faces were removed and all given back: it holds every
// face, and a delete over the base of polygons takes the polygon as it does on levels made
// whole at once.
TEST_F(DeleteFacesTest, ALevelCompletedPartByPartTakesADeleteOverAPolygonBase)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        const char *name;
        int level;  // the level completed
        std::function<void()> complete;
    };
    const Case cases[] = {
        {"subdivided part by part", 3,
         [&] {
             Key(Qt::Key_V);
             Rectangle(At(0.0, 0.0), At(0.5, 0.5));
             Key(Qt::Key_D, Qt::ShiftModifier);
             // The rest of level 2, shown beside level 3, goes up too.
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_D, Qt::ShiftModifier);
         }},
        {"removed and given back", 2,
         [&] {
             Key(Qt::Key_V);
             Rectangle(At(0.0, 0.0), At(0.3, 0.3));
             RunMenu({QStringLiteral("Edit"), QStringLiteral("Remove Selected")});
             RunMenu({QStringLiteral("Edit"), QStringLiteral("Unremove All")});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Object &grid = PolygonGrid();
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(grid.LevelCount(), 3);
        c.complete();
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(grid.LevelCount(), c.level + 1);
        ASSERT_EQ(grid.GetLevel(c.level)->m_iFaceCount, grid.GetLevel(c.level)->m_iTotalFaceCount);

        Key(Qt::Key_V);
        Rectangle(At(0.4, 0.4), At(0.6, 0.6));
        ASSERT_GT(grid.GetLevel(c.level)->m_iSelectedFaces, 0u);
        Recorder().Clear();
        Key(Qt::Key_Delete);
        const QStringList shown = Recorder().boxes + Recorder().messages;
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
        EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
                  QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName()).toStdString() +
                      kWidened);
        EXPECT_FALSE(HasPolygonOf(grid, 16));
        EXPECT_EQ(OutOfStep(grid), "");
    }
}

// A step down from a level that holds part of its faces is refused and changes nothing:
// Ctrl+A after it selects every face shown, also after Ctrl+D, a save and an open. The level
// is partial after a subdivision of part of the grid.
TEST_F(DeleteFacesTest, ARefusedStepDownLeavesNoFaceSelected)
{
    REQUIRE_WINDOW_GL();
    Build();
    struct Case {
        const char *name;
        bool polygon;
        bool deleted;  // level 1 whole, then part of it deleted; else the quarter subdivided
    };
    const Case cases[] = {
        {"a quarter subdivided", false, false},
    };
    const auto shownAndSelected = [] {
        const FaceTotals totals = CountSceneFaces(*Scene::GetCurrent());
        return std::to_string(totals.m_iVisible) + " shown, " + std::to_string(totals.m_iSelected) + " selected";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenGrid(c.polygon);
        Object &grid = *Scene::GetCurrent()->m_pObjects;
        if (c.deleted) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
            Key(Qt::Key_D, Qt::ControlModifier);
        }
        SelectUpperLeft();
        Key(c.deleted ? Qt::Key_Delete : Qt::Key_D, c.deleted ? Qt::NoModifier : Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(grid.LevelCount(), 2);
        const FaceTotals before = CountSceneFaces(*Scene::GetCurrent());
        ASSERT_GT(before.m_iVisible, 0u);
        const std::string all = std::to_string(before.m_iVisible) + " shown, " + std::to_string(before.m_iVisible) + " selected";

        Key(Qt::Key_PageDown);
        ASSERT_TRUE(m_window->GetStatusMessage().startsWith(QStringLiteral("You need to level down fully to mixed levels!")))
            << m_window->GetStatusMessage().toStdString();
        Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(shownAndSelected(), all);

        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_PageDown);
        Key(Qt::Key_D, Qt::ControlModifier);
        const QString saved = File(QStringLiteral("refused.tev"));
        Scene::GetCurrent()->m_sFileName = saved;
        Key(Qt::Key_S, Qt::ControlModifier);
        ConsoleLines([&] { Controller().OpenFile(false, saved, 0); });
        Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(shownAndSelected(), all) << "after Ctrl+D, a save and an open";
    }
}

// A delete on a whole level 1 takes the base faces under it with their whole families, so
// the level stays whole: it steps down and up after the delete, its undo and its redo, and
// after a save and an open; Ctrl+A and Shift+D then make a whole level 2 and show it. (Held
// as a level with part of its faces, it refused every step down for good, and the next
// subdivision made a level 2 that the view did not show.) Over quads and over polygons.
TEST_F(DeleteFacesTest, AWholeLevelStaysWholeThroughADeleteAndStepsAsBefore)
{
    REQUIRE_WINDOW_GL();
    Build();
    for (const bool polygon : {false, true}) {
        SCOPED_TRACE(polygon ? "over polygons" : "over quads");
        OpenGrid(polygon);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        const auto grid = [] { return Scene::GetCurrent()->m_pObjects; };
        ASSERT_EQ(grid()->LevelCount(), 2);
        const std::string beforeDelete = std::to_string(grid()->GetLevel(1)->m_iFaceCount) + " of " +
                                         std::to_string(grid()->GetLevel(1)->m_iFaceCount) + " faces, whole";
        SelectUpperLeft();
        Key(Qt::Key_Delete);
        ASSERT_EQ(grid()->LevelCount(), 2);
        const QString name = grid()->GetObjectName();
        const unsigned left = grid()->GetLevel(1)->m_iFaceCount;
        ASSERT_GT(left, 0u);

        // A level step empties the undo history: the delete's undo and redo come first.
        const auto whole = [&] {
            const SubdivLevel &level = *grid()->GetLevel(1);
            return std::to_string(level.m_iFaceCount) + " of " + std::to_string(level.m_iTotalFaceCount) +
                   (level.m_bFull ? " faces, whole" : " faces, in part");
        };
        const std::string afterDelete = std::to_string(left) + " of " + std::to_string(left) + " faces, whole";
        EXPECT_EQ(whole(), afterDelete);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(whole(), beforeDelete);
        Key(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(whole(), afterDelete);

        const auto stepsDownAndUp = [&](const char *when) {
            SCOPED_TRACE(when);
            Key(Qt::Key_PageDown);
            EXPECT_TRUE(m_window->GetStatusMessage().startsWith(
                QStringLiteral("Stepped %1 down; its active level is 0.").arg(name)))
                << qPrintable(m_window->GetStatusMessage());
            EXPECT_EQ(grid()->m_pActiveLevel ? grid()->m_pActiveLevel->GetLevelIndex() : 0, 0);
            Key(Qt::Key_PageUp);
            EXPECT_TRUE(m_window->GetStatusMessage().startsWith(
                QStringLiteral("Stepped %1 up; its active level is 1.").arg(name)))
                << qPrintable(m_window->GetStatusMessage());
            EXPECT_EQ(grid()->m_pActiveLevel, grid()->GetLevel(1));
        };
        stepsDownAndUp("after the delete, its undo and its redo");

        const QString saved = File(QStringLiteral("deleted.tev"));
        Scene::GetCurrent()->m_sFileName = saved;
        Key(Qt::Key_S, Qt::ControlModifier);
        ConsoleLines([&] { Controller().OpenFile(false, saved, 0); });
        ASSERT_EQ(grid()->LevelCount(), 2);
        EXPECT_EQ(grid()->GetLevel(1)->m_iFaceCount, left);
        stepsDownAndUp("after a save and an open");

        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        EXPECT_TRUE(m_window->GetStatusMessage().startsWith(QStringLiteral("Subdivided %1 to level 2.").arg(name)))
            << qPrintable(m_window->GetStatusMessage());
        ASSERT_EQ(grid()->LevelCount(), 3);
        const SubdivLevel &finest = *grid()->GetLevel(2);
        EXPECT_EQ(grid()->m_pActiveLevel, &finest);
        EXPECT_TRUE(finest.m_bFull);
        EXPECT_EQ(finest.m_iFaceCount, 4 * left);
        EXPECT_EQ(testsupport::NeighbourNotNamingBack(finest), std::optional<std::string>(""));
        Key(Qt::Key_PageDown);
        EXPECT_TRUE(
            m_window->GetStatusMessage().startsWith(QStringLiteral("Stepped %1 down; its active level is 1.").arg(name)))
            << qPrintable(m_window->GetStatusMessage());
    }
}

// A file written while a delete left a whole level counting the faces it had opens with the
// count mended and says so; its level then steps down.
TEST_F(DeleteFacesTest, AWholeLevelSavedCountingDeletedFacesOpensCountingThoseItHolds)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    SelectUpperLeft();
    Key(Qt::Key_Delete);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(grid.GetLevel(1)->m_iFaceCount, 768u);
    grid.GetLevel(1)->m_iTotalFaceCount = 1024;  // as such a file holds it
    const std::string name = grid.GetObjectName().toStdString();
    const QString saved = File(QStringLiteral("counted.tev"));
    Scene::GetCurrent()->m_sFileName = saved;
    Key(Qt::Key_S, Qt::ControlModifier);
    ConsoleLines([&] { Controller().OpenFile(false, saved, 0); });
    const std::string said = m_window->GetStatusMessage().toStdString();
    EXPECT_EQ(said.substr(0, said.find(" now.") + 5),
              "Opened with repairs: Level 1 of " + name +
                  " counted 1024 faces, of which a delete had taken 256; it counts 768 now.");
    Object &opened = *Scene::GetCurrent()->m_pObjects;
    EXPECT_EQ(opened.GetLevel(1)->m_iTotalFaceCount, 768u);
    Key(Qt::Key_PageDown);
    EXPECT_TRUE(m_window->GetStatusMessage().startsWith(QStringLiteral("Stepped ")))
        << qPrintable(m_window->GetStatusMessage());
}

// A finer level that holds part of its faces keeps them by their numbers in the whole
// level, which closing up the faces left would change: over a base of polygons such a
// delete is refused, saying why, and nothing changes.
TEST_F(DeleteFacesTest, ADeleteOverAPolygonBaseWithAPartialLevelIsRefusedAndChangesNothing)
{
    REQUIRE_WINDOW_GL();
    Object &grid = PolygonGrid();
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_V);
    Rectangle(At(0.0, 0.0), At(0.5, 0.5));
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 3);
    ASSERT_FALSE(grid.GetLevel(2)->m_bFull);
    Rectangle(At(0.1, 0.1), At(0.2, 0.2));
    ASSERT_GT(grid.GetLevel(2)->m_iSelectedFaces, 0u);
    const std::vector<std::string> before = Shape(grid);
    Recorder().Clear();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Recorder().messages.filter(QStringLiteral("holds only part of its faces")).size(), 1)
        << qPrintable((Recorder().boxes + Recorder().messages).join(QLatin1Char('\n')));
    EXPECT_EQ(FirstDifference(before, Shape(grid)), "");
}

}  // namespace

}  // namespace apptest

namespace apptest {

namespace {

// Empty when face 4g + c of level 1 is child c of face g of the base (it holds the base
// corner that child holds, at its place), else the first that is not.
std::string ChildOutOfPlace(const Object &grid)
{
    const SubdivLevel &base = grid, &finer = *grid.GetLevel(1);
    if (finer.m_iFaceCount != base.m_iFaceCount * 4)
        return "level 1 holds " + std::to_string(finer.m_iFaceCount) + " faces for " +
               std::to_string(base.m_iFaceCount) + " base faces";
    constexpr unsigned kCornerOfChild[4] = {0, 1, 3, 2};  // quads: the child at corner c is child {0, 1, 3, 2}[c]
    for (unsigned f = 0; f < finer.m_iFaceCount; ++f) {
        const unsigned g = f / 4, corner = kCornerOfChild[f % 4];
        const uint32_t own = finer.m_pQuads[f].m_iIndices[corner] & MeshFlags::kIndexMask;
        const uint32_t parents = base.m_pQuads[g].m_iIndices[corner] & MeshFlags::kIndexMask;
        if (own != parents)
            return "level-1 face " + std::to_string(f) + " holds vertex " + std::to_string(own) +
                   " where child " + std::to_string(f % 4) + " of face " + std::to_string(g) + " holds " +
                   std::to_string(parents);
    }
    return {};
}

}  // namespace

// The grid subdivided whole, then a rectangle of it deleted: the last families of level 1 move
// into the deleted ones' places child by child, so each child of a base face stays at 4g + c
// with the base corner that child holds (taken family by family in order, the moved family
// came back reversed: face 4g held the corner of child 3, and whatever reads child c there,
// texture coordinates made anew or detail carried down, read another corner). Undo and redo
// keep it so, and a save opens again alike.
TEST_F(DeleteFacesTest, AWholeFinerLevelKeepsEveryChildAtItsPlaceThroughADelete)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_TRUE(grid.GetLevel(1)->m_bFull);
    ASSERT_EQ(ChildOutOfPlace(grid), "");

    SelectUpperLeft();
    const unsigned selected = grid.GetLevel(1)->m_iSelectedFaces;
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid.m_iFaceCount, 192u);  // the quarter's 64 base faces, with all 256 of their children
    // The rectangle's edge on the view may leave out a row of children: the words say that
    // the rest of their families went too.
    EXPECT_EQ(m_window->GetStatusMessage().toStdString(),
              QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName()).toStdString() +
                  (selected < 256 ? kWidened : ""));
    EXPECT_EQ(ChildOutOfPlace(grid), "");
    const std::vector<std::string> after = Shape(grid);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    EXPECT_EQ(ChildOutOfPlace(grid), "");
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(FirstDifference(after, Shape(grid)), "");

    const QString saved = File(QStringLiteral("children.tev"));
    Scene::GetCurrent()->m_sFileName = saved;
    Key(Qt::Key_S, Qt::ControlModifier);
    ConsoleLines([&] { Controller().OpenFile(false, saved, 0); });
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    EXPECT_EQ(ChildOutOfPlace(*Scene::GetCurrent()->m_pObjects), "");
}

}  // namespace apptest
