// A shipped mesh imported into the empty window, as at a first start: the brush is sized
// to the mesh, the docked Brush page shows it, and one default stroke of each sculpting
// brush changes the mesh visibly but modestly.
#include "WindowFixture.h"

#include "gui/dialogs/PropertiesDialog.h"
#include "gui/dialogs/PropertyList.h"
#include "gui/editors/TextSlider.h"
#include "interaction/Interface.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>

using General::Vector;

namespace {

class FirstImportTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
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
    // Imports the file into an empty scene, as the first import of a start.
    Object *ImportFirst(const QString &file)
    {
        m_window->GetScene()->Clear(true);
        Controller().OpenFile(true, file, 0);
        Interface::Redraw();
        Settle();
        return m_window->GetScene()->m_pObjects;
    }
};

using apptest::Positions;

float LargestSide(const Mesh &mesh)
{
    Vector low = mesh.m_pVertices[0].m_vPosition, high = low;
    for (unsigned v = 1; v < mesh.m_iVertexCount; ++v) {
        const Vector &p = mesh.m_pVertices[v].m_vPosition;
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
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

// One default stroke of each sculpting brush on each shipped mesh, imported as at a first
// start and twice subdivided: the largest move, as a share of the mesh's largest side, lies
// between a hundredth and a twentieth of the mesh, and the view shows it as a changed patch
// (except where the brush has nothing to do on a flat face). Each stroke is undone before the
// next brush. The tables are printed for the record; the first strokes on the Sphere are saved.
TEST_F(FirstImportTest, OneDefaultStrokeOfEachBrushChangesEachShippedMeshModestly)
{
    REQUIRE_WINDOW_GL();
    static const char *const kMeshes[] = {"Cube", "Cylinder", "Plane", "Sphere", "Torus"};
    static const char *const kBrushes[] = {"Soft",  "Soft B",  "Scratch", "Smooth", "Pinch",
                                           "Bulge", "Flatten", "Stamp",   "Smear"};
    std::string table = "brush     ";
    for (const char *mesh : kMeshes)
        table += QStringLiteral(" %1").arg(QLatin1String(mesh).left(8), 8).toStdString();
    table += "\n";
    std::vector<std::vector<float>> shares(std::size(kBrushes)), seen(std::size(kBrushes));
    for (const char *meshName : kMeshes) {
        SCOPED_TRACE(meshName);
        Object *object = ImportFirst(Shipped(meshName));
        ASSERT_NE(object, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(object->Subdivide());
        Mesh &mesh = *object->m_pActiveLevel;
        const float side = LargestSide(mesh);
        for (size_t b = 0; b < std::size(kBrushes); ++b) {
            const std::string brush = kBrushes[b], shape = meshName;
            SCOPED_TRACE(brush);
            Brush *tool = Brush::Find(QLatin1String(kBrushes[b]));
            ASSERT_NE(tool, nullptr);
            Controller().ApplyTrayItem(tool, false);
            Interface::Redraw();
            Settle();
            QPoint start, end;
            ASSERT_TRUE(FindStroke(&mesh, start, end));
            const std::vector<Vector> before = Positions(mesh);
            Stroke(start, end);
            Interface::Redraw();
            Settle();
            const QImage stroked = View().grabFramebuffer();
            if (shape == "Sphere")
                stroked.save(QStringLiteral(TEVRIN_SCREENSHOTS "/first_stroke_sphere_%1.png")
                                 .arg(QString::fromStdString(brush).replace(QLatin1Char(' '), QLatin1Char('_'))));
            float largest = 0.0f;
            for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
                largest = std::max(largest, (mesh.m_pVertices[v].m_vPosition - before[v]).Length());
            const float share = largest / side;
            shares[b].push_back(share);
            EXPECT_LE(share, 0.05f);
            Interface::UndoRedo(Interface::UndoStack());
            Interface::Redraw();
            Settle();
            EXPECT_EQ(Positions(mesh), before);
            // Against the undone view, with the cursor where the stroke left it, only the
            // sculpted patch differs.
            const QImage undone = View().grabFramebuffer();
            const float changed = float(apptest::DifferingPixels(undone, stroked)) /
                                  float(std::max(1, stroked.width() * stroked.height()));
            seen[b].push_back(changed);
            // A flat face has nothing to smooth or flatten, and a pinch or smear on it only
            // slides vertices within it, which the shading does not show.
            const bool flat = (shape == "Plane" && (brush == "Smooth" || brush == "Flatten")) ||
                              (shape == "Cube" && brush == "Flatten");
            const bool slides = shape == "Plane" && (brush == "Pinch" || brush == "Smear");
            // Smoothing and flattening move only as far as the surface departs from its
            // neighbours or its plane, and Soft B keeps its own size: these are held to less.
            const bool shapeBound = brush == "Smooth" || brush == "Flatten" || brush == "Soft B";
            if (!flat)
                EXPECT_GE(share, shapeBound ? 0.001f : 0.01f);
            if (!flat && !slides)
                EXPECT_GE(changed, 0.002f);
        }
    }
    for (const auto *figures : {&shares, &seen}) {
        table += figures == &shares ? "largest move, % of the largest side\n" : "view pixels changed, %\n";
        for (size_t b = 0; b < std::size(kBrushes); ++b) {
            table += QStringLiteral("%1").arg(QLatin1String(kBrushes[b]), -10).toStdString();
            for (float share : (*figures)[b])
                table += QStringLiteral(" %1%").arg(double(share) * 100.0, 7, 'f', 2).toStdString();
            table += "\n";
        }
    }
    std::printf("%s", table.c_str());
}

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
