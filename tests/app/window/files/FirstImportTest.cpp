// A shipped mesh imported into the empty window, as at a first start: the brush is sized
// to the mesh, the docked Brush page shows it, and one default stroke of each sculpting
// brush changes the mesh visibly but modestly.
#include "BrushFixtures.h"
#include "WindowFixture.h"

#include "app/settings/Preferences.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/dialogs/PropertyList.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "interaction/Interface.h"
#include "mesh/core/PickInfo.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"
#include "scene/ToolFit.h"
#include "support/FileAnswers.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>

using General::Vector;

namespace {

class FirstImportTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The tools belong to the process, and keep what an earlier test in it set, as they
        // keep what a person set across scenes (a size set on a like mesh stays, and so does
        // one that a shared size follows): these tests start from a fresh start's tools.
        apptest::ToolsAsTheTableMakesThem();
        if (apptest::HasGL())
            Build();
    }

    SceneView &View() { return *m_window->GetView(); }
    Interface &Controller() { return *m_window->GetInterface(); }
    static QString Shipped(const char *name)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Meshes/") + QLatin1String(name) +
               QStringLiteral(".obj");
    }
    // The largest move of one default Soft stroke of 120 pixels on the active level of
    // `object`, as a share of its largest side (-1 without a place for it); undone after.
    float SoftStrokeShare(Object &object);
};

using apptest::Positions;
using apptest::FoldedFaces;
using apptest::LargestSide;
using apptest::ToolsAsTheTableMakesThem;
using apptest::WriteScaled;
using apptest::WriteTriangleBall;

// The pixels of two frames of one size whose grey levels differ by more than `tolerance`.
int PixelsApart(const QImage &a, const QImage &b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > tolerance;
    return count;
}

}  // namespace

TEST_F(FirstImportTest, TheDockedBrushPageShowsTheSizeTheImportGaveTheBrush)
{
    REQUIRE_WINDOW_GL();
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    ASSERT_NE(docked->GetPanel(), nullptr);
    ASSERT_NE(ImportFirst(Shipped("Sphere")), nullptr);
    const Brush *tool = Controller().m_pCurrentTool;
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(tool->GetSize(), 0.2f, 1e-3f);
    auto *size = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Size"));
    auto *strength = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Strength"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(strength, nullptr);
    EXPECT_NEAR(size->GetValue(), tool->GetSize(), 1e-4f);
    EXPECT_NEAR(strength->GetValue(), tool->GetStrength(), 1e-4f);
}

// The import size factor of the settings file sizes the brush to the first import.
TEST_F(FirstImportTest, TheSettingsImportSizeFactorSizesTheBrush)
{
    REQUIRE_WINDOW_GL();
    Preferences *preferences = m_window->GetPreferences();
    ASSERT_NE(preferences, nullptr);
    const float kept = preferences->ImportSizeFactor;
    for (const float factor : {0.1f, 0.05f, 0.3f}) {
        SCOPED_TRACE(factor);
        preferences->ImportSizeFactor = factor;
        Object *sphere = ImportFirst(Shipped("Sphere"));
        ASSERT_NE(sphere, nullptr);
        const Brush *tool = Controller().m_pCurrentTool;
        ASSERT_NE(tool, nullptr);
        EXPECT_NEAR(tool->GetSize(), std::min(tool->m_fSizeMaximum, LargestSide(*sphere) * factor), 1e-3f);
    }
    preferences->ImportSizeFactor = kept;
}

// One default stroke of each brush on each shipped mesh, imported as at a first start and
// twice subdivided, dragged 16 and 120 pixels as a person drags (a move every 4 pixels).
// A sculpting brush's largest move, as a share of the mesh's largest side, stays within a
// twentieth for the short drag and a tenth for the long one; the short one moves at least
// a hundredth and the view shows it as a changed patch. Move and Smear carry the surface
// with the pointer: they throw no vertex farther than the pointer went and fold no face over
// (Move on the short drag: dragged past its radius, what it caught slides over the surface
// ahead by its own rule). Smoothing and flattening take away relief, and a pinch or smear on a flat face only
// slides vertices within it: where the bare surface gives them less than a hundredth, their
// default stroke is the one over the rise a default Soft stroke left along the same path
// (the starred rows). Each stroke is undone before the next. The tables are printed for the
// record; the first short strokes on the Sphere are saved. Each mesh is a test of its own, so
// that none waits on the others.
class DefaultStrokeTest : public FirstImportTest, public testing::WithParamInterface<const char *> {};

TEST_P(DefaultStrokeTest, OneDefaultStrokeOfEachBrushChangesTheShippedMeshModestly)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        const char *brush;
        bool overRise;
    };
    const char *const meshName = GetParam();
    static const Case kCases[] = {{"Soft", false},   {"Soft B", false},  {"Scratch", false}, {"Smooth", false},
                                  {"Pinch", false},  {"Bulge", false},   {"Flatten", false}, {"Stamp", false},
                                  {"Smear", false},  {"Move", false},    {"Smooth", true},   {"Flatten", true},
                                  {"Pinch", true},   {"Smear", true}};
    static const int kDrags[] = {16, 120};
    constexpr int kPixelsPerMove = 4;
    // [drag][case]: one figure per mesh.
    std::vector<std::vector<float>> shares[2], seen[2], folds[2];
    for (int d = 0; d < 2; ++d)
        for (auto *figures : {&shares[d], &seen[d], &folds[d]})
            figures->resize(std::size(kCases));
    {
        Object *object = ImportFirst(Shipped(meshName));
        ASSERT_NE(object, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(object->Subdivide());
        Mesh &mesh = *object->m_pActiveLevel;
        const float side = LargestSide(mesh);
        const std::vector<Vector> original = Positions(mesh);
        for (int d = 0; d < 2; ++d) {
            const int drag = kDrags[d];
            SCOPED_TRACE(std::to_string(drag) + " pixels");
            const bool shortDrag = drag == 16;
            QPoint start, end;
            ASSERT_TRUE(FindStroke(&mesh, start, end, drag));
            const int moves = drag / kPixelsPerMove;
            // How far the pointer goes over the surface as it stands.
            const auto pathLength = [&] {
                float path = 0.0f;
                Vector previous(0, 0, 0);
                for (int step = 0; step <= moves; ++step) {
                    Vector hit(0, 0, 0);
                    EXPECT_TRUE(HitAt(start + (end - start) * step / moves, &mesh, hit)) << step;
                    if (step > 0)
                        path += (hit - previous).Length();
                    previous = hit;
                }
                return path;
            };
            std::map<std::string, bool> bareShows;
            for (size_t c = 0; c < std::size(kCases); ++c) {
                const std::string brush = kCases[c].brush, shape = meshName;
                SCOPED_TRACE(brush + (kCases[c].overRise ? " over a rise" : ""));
                Brush *tool = Brush::Find(QLatin1String(kCases[c].brush));
                ASSERT_NE(tool, nullptr);
                if (kCases[c].overRise) {
                    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
                    Stroke(start, end, moves);
                }
                Controller().ApplyTrayItem(tool, false);
                Interface::Redraw();
                Settle();
                const std::vector<Vector> before = Positions(mesh);
                const float path = pathLength();
                Stroke(start, end, moves);
                Interface::Redraw();
                Settle();
                const QImage stroked = View().grabFramebuffer();
                if (shortDrag && shape == "Sphere" && !kCases[c].overRise)
                    stroked.save(QStringLiteral(TEVRIN_SCREENSHOTS "/first_stroke_sphere_%1.png")
                                     .arg(QString::fromStdString(brush).replace(QLatin1Char(' '), QLatin1Char('_'))));
                float largest = 0.0f;
                for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
                    largest = std::max(largest, (mesh.m_pVertices[v].m_vPosition - before[v]).Length());
                const float share = largest / side;
                shares[d][c].push_back(share);
                const int folded = FoldedFaces(mesh, before);
                folds[d][c].push_back(float(folded));
                const bool followsPointer = brush == "Move" || brush == "Smear";
                if (followsPointer) {
                    EXPECT_LE(largest, path * 1.1f) << "the pointer went " << path;
                    // Move sets what it caught at its start plus its weight times the pointer's
                    // travel: dragged past its radius, the caught patch slides over the surface
                    // ahead, a fold of its own rule.
                    if (brush != "Move" || shortDrag)
                        EXPECT_EQ(folded, 0);
                }
                if (!kCases[c].overRise && (shortDrag || !followsPointer))
                    EXPECT_LE(share, shortDrag ? 0.05f : 0.10f);
                Interface::UndoRedo(Interface::UndoStack());
                Interface::Redraw();
                Settle();
                EXPECT_EQ(Positions(mesh), before);
                // Against the undone view, with the cursor where the stroke left it, only the
                // sculpted patch differs.
                const QImage undone = View().grabFramebuffer();
                const float changed = float(apptest::DifferingPixels(undone, stroked)) /
                                      float(std::max(1, stroked.width() * stroked.height()));
                seen[d][c].push_back(changed);
                if (kCases[c].overRise) {
                    Interface::UndoRedo(Interface::UndoStack());
                    Settle();
                }
                ASSERT_EQ(Positions(mesh), original);
                if (!shortDrag || brush == "Move")
                    continue;
                // Where the bare stroke of a relief brush moves and shows as much (a smooth on
                // the Cube's coarse corners), it is its default stroke; elsewhere the one over
                // a rise is.
                const bool relief = brush == "Smooth" || brush == "Flatten" ||
                                    (shape == "Plane" && (brush == "Pinch" || brush == "Smear"));
                const bool enough = share >= 0.01f && changed >= 0.002f;
                if (relief && !kCases[c].overRise)
                    bareShows[brush] = enough;
                // The brush covers a handful of the Cube's level-2 vertices: a plane through
                // them leaves them where they are, a pinch draws them in by a share of their
                // distance, and a spaced stroke lays one dab.
                const bool coarse =
                    shape == "Cube" && (brush == "Flatten" || brush == "Soft B" || brush == "Pinch");
                if (coarse || (relief && kCases[c].overRise == bareShows[brush]))
                    continue;
                EXPECT_LE(share, 0.05f);
                // Sixteen pixels lay one spaced dab, whose pull the wider push-back after it
                // mostly takes back: it shows as a ring rather than as height.
                if (brush != "Soft B")
                    EXPECT_GE(share, 0.01f);
                EXPECT_GE(changed, 0.002f);
            }
        }
    }
    std::string table;
    for (int d = 0; d < 2; ++d) {
        const struct {
            const std::vector<std::vector<float>> *figures;
            const char *title;
            bool percent;
        } kinds[] = {{&shares[d], "largest move, % of the largest side", true},
                     {&seen[d], "view pixels changed, %", true},
                     {&folds[d], "faces folded over", false}};
        for (const auto &kind : kinds) {
            table += QStringLiteral("%1 pixels: %2\nbrush     ")
                         .arg(kDrags[d])
                         .arg(QLatin1String(kind.title))
                         .toStdString();
            table += QStringLiteral(" %1").arg(QLatin1String(meshName).left(8), 8).toStdString();
            table += "\n";
            for (size_t c = 0; c < std::size(kCases); ++c) {
                table += QStringLiteral("%1")
                             .arg(QLatin1String(kCases[c].brush) +
                                      (kCases[c].overRise ? QStringLiteral("*") : QString()),
                                  -10)
                             .toStdString();
                for (float figure : (*kind.figures)[c])
                    table += kind.percent ? QStringLiteral(" %1%").arg(double(figure) * 100.0, 7, 'f', 2).toStdString()
                                          : QStringLiteral(" %1").arg(int(figure), 8).toStdString();
                table += "\n";
            }
        }
    }
    std::printf("%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(ShippedMeshes, DefaultStrokeTest, testing::Values("Cube", "Cylinder", "Plane", "Sphere", "Torus"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The Mask brush paints the active layer's weights: without a layer the stroke changes
// nothing and the status line says what is missing; with one it paints.
TEST_F(FirstImportTest, AMaskStrokeWithoutALayerSaysAMaskNeedsALayer)
{
    REQUIRE_WINDOW_GL();
    Object *object = ImportFirst(Shipped("Sphere"));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Subdivide());
    Mesh &mesh = *object->m_pActiveLevel;
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Mask")), false);
    Settle();
    QPoint start, end;
    ASSERT_TRUE(FindStroke(&mesh, start, end));
    Stroke(start, end);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("A mask needs a layer: make one in the Layers tab."));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_EQ(object->LayerCount(), 0);

    Layer3D *layer = object->CreateLayer(nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    object->SetActiveLayer(layer);
    Stroke(start, end);
    EXPECT_NE(m_window->GetStatusMessage(), QStringLiteral("A mask needs a layer: make one in the Layers tab."));
    int masked = 0;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        masked += mesh.m_pVertices[v].m_cMask != 0;
    EXPECT_GT(masked, 0);
}

// One default Soft stroke on meshes far from the size the tools were made for, each met as
// at a first start with fresh settings: imported, or saved as a scene and opened with the
// tools as the table makes them. The brush is sized to the mesh, and the stroke moves between
// a hundredth and a twentieth of the mesh's largest side: it shows, and wrecks nothing.
TEST_F(FirstImportTest, ADefaultStrokeShowsAndWrecksNothingOnMeshesOfAnyScale)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        const char *shipped;
        float side;
        bool opened;  // saved as a scene and opened, rather than imported
    };
    static const Case kCases[] = {{"Sphere", 0.8f, true}, {"Sphere", 0.8f, false}, {"Cube", 2.0f, false},
                                  {"Cube", 2.0f, true},   {"Cube", 2000.0f, false}, {"Cube", 2000.0f, true},
                                  {"Cube", 200000.0f, false}};
    std::string table = "mesh       side      road     size      moved, % of the side\n";
    for (const Case &c : kCases) {
        const std::string name = std::string(c.shipped) + " of " + std::to_string(c.side) + (c.opened ? ", opened" : "");
        SCOPED_TRACE(name);
        const QString obj = File(QStringLiteral("scaled.obj"));
        WriteScaled(Shipped(c.shipped), obj, c.side);
        ToolsAsTheTableMakesThem();
        Object *object = ImportFirst(obj);
        ASSERT_NE(object, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(object->Subdivide());
        if (c.opened) {
            const QString scene = File(QStringLiteral("scaled.tev"));
            ASSERT_TRUE(m_window->GetScene()->Save(scene, true, QString()));
            m_window->GetScene()->Clear(true);
            ToolsAsTheTableMakesThem();
            Controller().OpenFile(false, scene, 0);
            Interface::Redraw();
            Settle();
            object = m_window->GetScene()->m_pObjects;
            ASSERT_NE(object, nullptr);
        }
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        ASSERT_NE(soft, nullptr);
        Controller().ApplyTrayItem(soft, false);
        Interface::Redraw();
        Settle();
        Mesh &mesh = *object->m_pActiveLevel;
        const float side = LargestSide(mesh);
        QPoint start, end;
        ASSERT_TRUE(FindStroke(&mesh, start, end));
        const std::vector<Vector> before = Positions(mesh);
        Stroke(start, end);
        float largest = 0.0f;
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            largest = std::max(largest, (mesh.m_pVertices[v].m_vPosition - before[v]).Length());
        const float share = largest / side;
        table += QStringLiteral("%1 %2 %3 %4 %5%\n")
                     .arg(QLatin1String(c.shipped), -10)
                     .arg(double(c.side), -9, 'g', 6)
                     .arg(c.opened ? QStringLiteral("opened") : QStringLiteral("imported"), -8)
                     .arg(double(soft->GetSize()), -9, 'g', 4)
                     .arg(double(share) * 100.0, 7, 'f', 3)
                     .toStdString();
        EXPECT_NEAR(soft->GetSize(), 0.1f * c.side, 1e-3f * c.side);
        EXPECT_GE(share, 0.01f);
        EXPECT_LE(share, 0.05f);
        Interface::UndoRedo(Interface::UndoStack());
        EXPECT_EQ(Positions(mesh), before);
    }
    std::printf("%s", table.c_str());
}

// A ball of triangles whose edges are near 0.001 (a scan in metres) and the same ball a
// hundred times larger, each imported as a first start does and left at level 0: both get
// the same normals, the view shades both alike, and one default Soft stroke moves each
// vertex by the same share of the side in the same direction.
TEST_F(FirstImportTest, ASmallTriangleMeshIsShadedAndSculptedAtLevelZeroAsAtAHundredTimesItsSize)
{
    REQUIRE_WINDOW_GL();
    struct Seen {
        std::vector<Vector> normals, moves;  // moves as shares of the side
        unsigned flatFaces = 0;
        QImage frame;
    };
    std::map<float, Seen> seen;
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    for (const float side : {0.01f, 1.0f}) {
        SCOPED_TRACE(side);
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("ball.obj")), side);
        Object *object = ImportFirst(File(QStringLiteral("ball.obj")));
        ASSERT_NE(object, nullptr);
        Mesh &mesh = *object;
        ASSERT_EQ(object->m_pActiveLevel, object) << "the stroke is made at level 0";
        ASSERT_EQ(mesh.Corners(), 3u);
        Seen &s = seen[side];
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            s.normals.push_back(UnpackNormal(mesh.m_pVertices[v].m_aNormal));
        for (unsigned f = 0; f < mesh.m_iFaceCount; ++f) {
            Vector n;
            mesh.GetFaceNormal(n, f);
            s.flatFaces += n.IsZero();
        }
        s.frame = Frame();

        QPoint start, end;
        ASSERT_TRUE(FindStroke(&mesh, start, end, 120));
        const std::vector<Vector> before = Positions(mesh);
        Stroke(start, end, 30);
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            s.moves.push_back((mesh.m_pVertices[v].m_vPosition - before[v]) * (1.0f / side));
    }
    const Seen &small = seen[0.01f], &large = seen[1.0f];
    EXPECT_EQ(small.flatFaces, 0u);
    EXPECT_EQ(large.flatFaces, 0u);
    ASSERT_EQ(small.normals.size(), large.normals.size());
    float worstNormal = 1.0f, largestMove = 0.0f, worstMove = 0.0f;
    for (size_t v = 0; v < small.normals.size(); ++v) {
        worstNormal = std::min(worstNormal, small.normals[v].Dot(large.normals[v]));
        largestMove = std::max(largestMove, large.moves[v].Length());
        worstMove = std::max(worstMove, (small.moves[v] - large.moves[v]).Length());
    }
    EXPECT_GT(worstNormal, 0.999f);
    ASSERT_GT(largestMove, 0.005f) << "the stroke moved the ball";
    EXPECT_LT(worstMove, 0.02f * largestMove) << "largest move " << largestMove * 100.0f << " % of the side";
    // The view: the small ball is shaded as the large one, not a flat silhouette.
    const int pixels = small.frame.width() * small.frame.height();
    const int apart = PixelsApart(small.frame, large.frame, 8);
    EXPECT_LT(apart, pixels / 100);
    std::printf("pixels apart: %d of %d; largest move %.3f %% of the side\n", apart, pixels,
                double(largestMove) * 100.0);
}

// The Brush page shows the size and strength of a brush fitted to a tiny mesh with digits
// enough to read them, and those of a brush fitted to a mesh of a few units as ever.
TEST_F(FirstImportTest, TheBrushPageShowsTheSizeAndStrengthOfATinyBrushWithTheirDigits)
{
    REQUIRE_WINDOW_GL();
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    ASSERT_NE(docked->GetPanel(), nullptr);
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    struct Case {
        float side;
        const char *size, *strength;
    };
    const Case cases[] = {{0.002f, "0.00020", "0.00072"}, {2.0f, "0.200", "0.720"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        ToolsAsTheTableMakesThem();
        WriteScaled(Shipped("Sphere"), File(QStringLiteral("scaled.obj")), c.side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("scaled.obj"))), nullptr);
        auto *size = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Size"));
        auto *strength = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Strength"));
        ASSERT_NE(size, nullptr);
        ASSERT_NE(strength, nullptr);
        EXPECT_EQ(size->GetEdit()->text(), QLatin1String(c.size));
        EXPECT_EQ(strength->GetEdit()->text(), QLatin1String(c.strength));
    }
}

float FirstImportTest::SoftStrokeShare(Object &object)
{
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    Interface::Redraw();
    Settle();
    Mesh &mesh = object.m_pActiveLevel ? *object.m_pActiveLevel : object;
    QPoint start, end;
    if (!FindStroke(&mesh, start, end, 120))
        return -1.0f;
    const std::vector<Vector> before = Positions(mesh);
    Stroke(start, end, 30);
    float largest = 0.0f;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        largest = std::max(largest, (mesh.m_pVertices[v].m_vPosition - before[v]).Length());
    Interface::UndoRedo(Interface::UndoStack());
    return largest / LargestSide(mesh);
}

// A scene opened over another, as Ctrl+O does: the brush the program fitted to a ball of 2
// units follows the cube of the new scene, and one default Soft stroke moves between a
// hundredth and a twentieth of its side. A size or strength the person stepped to (] or ')
// stays on a mesh of like size and gives way on one ten times smaller or larger.
TEST_F(FirstImportTest, AnOpenedSceneRefitsTheBrushFittedToTheSceneItReplaces)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        float side;
        Qt::Key stepped;  // the key the person pressed once on the ball (0: none)
        bool kept;        // the stepped value stays
    };
    const Qt::Key none = Qt::Key(0);
    const Case cases[] = {{0.002f, none, false},
                          {2000.0f, none, false},
                          {0.002f, Qt::Key_BracketRight, false},
                          {2000.0f, Qt::Key_BracketRight, false},
                          {0.2f, Qt::Key_BracketRight, false},
                          {20.0f, Qt::Key_BracketRight, false},
                          {0.2f, Qt::Key_Apostrophe, false},
                          {2.0f, Qt::Key_BracketRight, true},
                          {2.0f, Qt::Key_Apostrophe, true},
                          {3.0f, Qt::Key_BracketRight, true}};
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    std::string table = "side      stepped  size      strength  moved, % of the side\n";
    for (const Case &c : cases) {
        const char *key = c.stepped == Qt::Key_BracketRight ? "]" : c.stepped == Qt::Key_Apostrophe ? "'" : "";
        SCOPED_TRACE(testing::Message() << c.side << " after " << key);
        // The cube's scene, saved at level 2.
        WriteScaled(Shipped("Cube"), File(QStringLiteral("cube.obj")), c.side);
        Object *cube = ImportFirst(File(QStringLiteral("cube.obj")));
        ASSERT_NE(cube, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(cube->Subdivide());
        const QString scene = File(QStringLiteral("cube.tev"));
        ASSERT_TRUE(m_window->GetScene()->Save(scene, true, QString()));

        // The ball of 2 units, its brush fitted by the program (and stepped when asked).
        ToolsAsTheTableMakesThem();
        WriteScaled(Shipped("Sphere"), File(QStringLiteral("ball.obj")), 2.0f);
        ASSERT_NE(ImportFirst(File(QStringLiteral("ball.obj"))), nullptr);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        ASSERT_EQ(Controller().m_pCurrentTool, soft);
        ASSERT_NEAR(soft->GetSize(), 0.2f, 1e-4f);
        const float fitted = soft->GetStrength();
        if (c.stepped)
            QTest::keyClick(m_window.get(), c.stepped);
        const float size = soft->GetSize(), strength = soft->GetStrength();
        if (c.stepped == Qt::Key_BracketRight)
            ASSERT_NEAR(size, 0.22f, 1e-4f);
        if (c.stepped == Qt::Key_Apostrophe)
            ASSERT_NEAR(strength, fitted * 1.1f, fitted * 1e-4f);

        m_window->GetScene()->MatchesFile();
        Controller().OpenFile(false, scene, 0);
        Interface::Redraw();
        Settle();
        Object *opened = m_window->GetScene()->m_pObjects;
        ASSERT_NE(opened, nullptr);
        if (c.kept) {
            EXPECT_FLOAT_EQ(c.stepped == Qt::Key_BracketRight ? soft->GetSize() : soft->GetStrength(),
                            c.stepped == Qt::Key_BracketRight ? size : strength);
            continue;
        }
        EXPECT_NEAR(soft->GetSize(), 0.1f * c.side, 1e-3f * c.side);
        // The strength the fit gives a brush of that size, as on a mesh met first.
        EXPECT_NEAR(soft->GetStrength(), fitted * 0.5f * c.side, fitted * 1e-3f * c.side);
        const float share = SoftStrokeShare(*opened);
        table += QStringLiteral("%1 %2 %3 %4 %5%\n")
                     .arg(double(c.side), -9, 'g', 6)
                     .arg(QLatin1String(*key ? key : "-"), -8)
                     .arg(double(soft->GetSize()), -9, 'g', 4)
                     .arg(double(soft->GetStrength()), -9, 'g', 4)
                     .arg(double(share) * 100.0, 7, 'f', 3)
                     .toStdString();
        EXPECT_GE(share, 0.01f);
        EXPECT_LE(share, 0.05f);
    }
    std::printf("%s", table.c_str());
}

// The Brush page shows the same by every road to a scene of balls of 0.002, 2 and 2,000 units:
// imported at a fresh start, opened from its saved file (File > Open after New Scene) and
// imported again after New Scene, its fields and handles show what the fitted tool holds.
TEST_F(FirstImportTest, TheBrushPageShowsTheSameByEveryRoadToAScene)
{
    REQUIRE_WINDOW_GL();
    testsupport::FileAnswers files;
    UseModals(files);
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    const auto shown = [&] {
        Interface::Redraw();
        Settle();
        QStringList rows;
        for (const char *name : {"Size", "Strength"}) {
            auto *slider = docked->GetPanel()->findChild<GUI::TextSlider *>(QLatin1String(name));
            if (!slider)
                return QStringLiteral("no %1 slider").arg(QLatin1String(name));
            rows << QStringLiteral("%1 %2, handle at %3 of %4")
                        .arg(QLatin1String(name), slider->GetEdit()->text())
                        .arg(double(slider->GetSlider()->GetValue()), 0, 'g', 4)
                        .arg(double(slider->GetSlider()->GetMaximum()), 0, 'g', 4);
        }
        const Brush &tool = *Controller().m_pCurrentTool;
        rows << QStringLiteral("the tool %1, %2").arg(double(tool.GetSize()), 0, 'g', 4).arg(double(tool.GetStrength()), 0, 'g', 4);
        return rows.join(QStringLiteral("; "));
    };
    for (const float side : {0.002f, 2.0f, 2000.0f}) {
        SCOPED_TRACE(side);
        ToolsAsTheTableMakesThem();
        files.import = File(QStringLiteral("ball.obj"));
        WriteScaled(Shipped("Sphere"), files.import, side);
        ASSERT_NE(ImportFirst(files.import), nullptr);
        const QString fresh = shown();
        files.open = File(QStringLiteral("ball.tev"));
        ASSERT_TRUE(m_window->GetScene()->Save(files.open, true, QString()));

        RunMenu({QStringLiteral("File"), QStringLiteral("New Scene\tCtrl+N")});
        RunMenu({QStringLiteral("File"), QStringLiteral("Open\tCtrl+O")});
        ASSERT_NE(m_window->GetScene()->m_pObjects, nullptr);
        EXPECT_EQ(shown().toStdString(), fresh.toStdString()) << "opened";

        RunMenu({QStringLiteral("File"), QStringLiteral("New Scene\tCtrl+N")});
        RunMenu({QStringLiteral("File"), QStringLiteral("Import")});
        ASSERT_NE(m_window->GetScene()->m_pObjects, nullptr);
        EXPECT_EQ(shown().toStdString(), fresh.toStdString()) << "imported after New Scene";
    }
}

// The size and strength steps (] and ') and both Brush page sliders' ends on meshes of 0.002,
// 2 and 200,000 units: a step adds a tenth of the value whatever the scale, and the ends sit
// as far from the fitted default at every scale (the side for the size, twice it for Soft's
// strength).
TEST_F(FirstImportTest, TheStepsAndTheSlidersEndsFollowTheMeshsScale)
{
    REQUIRE_WINDOW_GL();
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    for (const float side : {0.002f, 2.0f, 200000.0f}) {
        SCOPED_TRACE(side);
        ToolsAsTheTableMakesThem();
        WriteScaled(Shipped("Sphere"), File(QStringLiteral("scaled.obj")), side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("scaled.obj"))), nullptr);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        ASSERT_EQ(Controller().m_pCurrentTool, soft);
        const float size = soft->GetSize(), strength = soft->GetStrength();
        const float scale = side / 2.0f;
        EXPECT_NEAR(soft->m_fSizeMaximum, 2.0f * scale, 1e-3f * scale);
        EXPECT_NEAR(soft->m_fStrengthMaximum, 4.0f * scale, 1e-3f * scale);
        auto *sizeSlider = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Size"));
        auto *strengthSlider = docked->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Strength"));
        ASSERT_NE(sizeSlider, nullptr);
        ASSERT_NE(strengthSlider, nullptr);
        const float unit = sizeSlider->GetSlider()->GetMaximum() / soft->m_fSizeMaximum;
        EXPECT_NEAR(strengthSlider->GetSlider()->GetMaximum(), soft->m_fStrengthMaximum * unit,
                    1e-3f * scale * unit);

        QTest::keyClick(m_window.get(), Qt::Key_BracketRight);
        EXPECT_NEAR(soft->GetSize(), size * 1.1f, size * 1e-4f);
        QTest::keyClick(m_window.get(), Qt::Key_Apostrophe);
        EXPECT_NEAR(soft->GetStrength(), strength * 1.1f, strength * 1e-4f);
        // From far down, a step goes to the least size a stroke on the mesh takes.
        const float least = BrushBounds::Size(*soft, side).lowest;
        soft->SetSize(least * 1e-3f);
        QTest::keyClick(m_window.get(), Qt::Key_BracketRight);
        EXPECT_NEAR(soft->GetSize(), least, least * 1e-4f);
    }
}

// Work done at level 2 and carried down with Page Down reaches levels 1 and 0 alike on a ball
// of 0.002 units and on one of 2: the same share of each level's vertices moves, by the same
// share of its side. Smooth moves a little everywhere it passes and a faint Soft stroke less
// still: neither is rounding, so none of it may be lost on the small ball.
TEST_F(FirstImportTest, WorkCarriedDownReachesTheLevelsBelowAlikeAtAnyScale)
{
    REQUIRE_WINDOW_GL();
    struct Moves {
        float share = 0.0f, largest = 0.0f;
    };
    // Per side, per level below (1, then 0).
    std::vector<std::array<Moves, 2>> results;
    for (const float side : {0.002f, 2.0f}) {
        SCOPED_TRACE(side);
        ToolsAsTheTableMakesThem();
        WriteScaled(Shipped("Sphere"), File(QStringLiteral("scaled.obj")), side);
        Object *ball = ImportFirst(File(QStringLiteral("scaled.obj")));
        ASSERT_NE(ball, nullptr);
        ASSERT_TRUE(ball->Subdivide());
        SubdivLevel *one = ball->m_pActiveLevel;
        ASSERT_NE(one, nullptr);
        const std::vector<Vector> before[2] = {Positions(*one), Positions(*ball)};
        ASSERT_TRUE(ball->Subdivide());
        Interface::Redraw();
        Settle();
        ASSERT_EQ(ball->m_pActiveLevel->GetLevelIndex(), 2);
        QPoint start, end;
        ASSERT_TRUE(FindStroke(ball->m_pActiveLevel, start, end, 120));
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Smooth")), false);
        Stroke(start, end, 30);
        Brush *soft = Brush::Find(QStringLiteral("Soft"));
        Controller().ApplyTrayItem(soft, false);
        // Wide and faint: most of what it moves, it moves by less than a two-hundredth of the side.
        soft->SetSize(soft->GetSize() * 4.0f);
        soft->SetStrength(soft->GetStrength() * 0.02f);
        Stroke(start + QPoint(0, 8), end + QPoint(0, 8), 30);
        std::array<Moves, 2> levels;
        for (int below = 0; below < 2; ++below) {
            QTest::keyClick(m_window.get(), Qt::Key_PageDown);
            const Mesh &mesh = below == 0 ? static_cast<Mesh &>(*one) : static_cast<Mesh &>(*ball);
            ASSERT_EQ(mesh.m_iVertexCount, before[below].size());
            int moved = 0;
            for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
                const float move = (mesh.m_pVertices[v].m_vPosition - before[below][v]).Length() / side;
                moved += move > 1e-6f;
                levels[below].largest = std::max(levels[below].largest, move);
            }
            levels[below].share = float(moved) / float(mesh.m_iVertexCount);
            std::printf("side %g, level %d: %d of %u vertices moved, the largest by %.4f %% of the side\n",
                        double(side), 1 - below, moved, mesh.m_iVertexCount, double(levels[below].largest) * 100.0);
        }
        results.push_back(levels);
    }
    ASSERT_EQ(results.size(), 2u);
    for (int below = 0; below < 2; ++below) {
        SCOPED_TRACE(1 - below);
        const Moves &small = results[0][below], &large = results[1][below];
        EXPECT_GT(large.share, 0.0f);
        EXPECT_NEAR(small.share, large.share, 0.05f * large.share);
        EXPECT_NEAR(small.largest, large.largest, 0.05f * large.largest);
    }
}
