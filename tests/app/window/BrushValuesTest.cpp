// The brush's size and strength as a person sets them in the running window, on meshes of
// any size: each road (a typed strength, a click on a slider's groove, the step keys, a tool
// file) holds the value in the tool's own unit, a length for the tools that push by their
// strength and a share for the others, so that one stroke moves the same share of the mesh
// at 0.002, 2 and 20,000 units. An opened scene fits every tool whose size is a length on
// the mesh and keeps a size the person typed, with its strength, on a scene of like size.
// A default Inflate stroke on a noisy scan at level 2 folds no more faces than a default
// Soft stroke.
#include "BrushFixtures.h"
#include "WindowFixture.h"

#include "app/settings/SettingsFile.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/properties/BrushProperties.h"
#include "interaction/Interface.h"
#include "mesh/core/Mesh.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace apptest {

namespace {

using General::Vector;

class BrushValuesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL())
            Build();
    }
    Interface &Controller() { return *m_window->GetInterface(); }
    Scene &TheScene() { return *m_window->GetScene(); }
    // Opens a scene file over the current one, as Ctrl+O does.
    Object *Open(const QString &file)
    {
        TheScene().m_bModified = false;
        Controller().OpenFile(false, file, 0);
        Interface::Redraw();
        Settle();
        return TheScene().m_pObjects;
    }
    // A scene of one ball of that side, saved to `file`.
    void SaveBallScene(const QString &file, float side)
    {
        WriteTriangleBall(File(QStringLiteral("scene_ball.obj")), side);
        ASSERT_NE(ImportFirst(File(QStringLiteral("scene_ball.obj"))), nullptr);
        ASSERT_TRUE(TheScene().Save(file, true, QString()));
    }
    void Choose(const char *tool)
    {
        Controller().ApplyTrayItem(Brush::Find(QLatin1String(tool)), false);
        Interface::Redraw();
        Settle();
    }
    // Picks entry `entry` of the tool's Direction list, as a pick in its list does.
    void PickDirection(const char *tool, int entry)
    {
        Choose(tool);
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        auto *direction = page ? page->findChild<QComboBox *>(QStringLiteral("Direction")) : nullptr;
        ASSERT_NE(direction, nullptr);
        direction->setCurrentIndex(entry);
        emit direction->activated(entry);
    }
    GUI::TextSlider *Row(const char *name)
    {
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        return page ? page->findChild<GUI::TextSlider *>(QLatin1String(name)) : nullptr;
    }
    // What one stroke along start-end did, undone after: the largest move of a vertex as a
    // share of `side`, or for the freeze brush the largest freeze a face took, as a share of
    // the full freeze.
    float StrokeShare(Mesh &mesh, QPoint start, QPoint end, float side, bool freeze)
    {
        const std::vector<Vector> before = Positions(mesh);
        Stroke(start, end, 8);
        float share = 0.0f;
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
            const float moved = (mesh.m_pVertices[v].m_vPosition - before[v]).Length();
            share = std::isfinite(moved) ? std::max(share, moved / side) : 1e30f;
        }
        if (freeze)
            mesh.WithFaces([&](const auto &faces) {
                for (unsigned f = 0; f < mesh.m_iFaceCount; ++f)
                    share = std::max(share, float(faces[f].m_iFreeze & 0xFFu) / 255.0f);
            });
        Interface::UndoRedo(Interface::UndoStack());
        Settle();
        return share;
    }
};

// The field shows what the tool holds, to its last digit.
void ExpectShown(GUI::TextSlider *row, float inEffect, float unit)
{
    ASSERT_NE(row, nullptr);
    const QString text = row->GetEdit()->text();
    bool number = false;
    const float shown = text.toFloat(&number);
    EXPECT_TRUE(number) << qPrintable(text);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    EXPECT_NEAR(shown, inEffect * unit, 0.51f * std::pow(10.0f, -float(decimals)) + std::abs(inEffect * unit) * 1e-4f)
        << qPrintable(text);
}

}  // namespace

// A length tool (Soft), a share tool (Smooth) and a mask brush (Freeze) on noisy balls of
// 0.002, 2 and 20,000 units, each value brought by one road: a typed strength (a hundredth of
// the side for Soft, 1 for the others), a click on the Strength groove away from the handle,
// a hundred presses of [ and ; (down to the floor, never 0), and a tool file with a size of 0,
// a strength of -1 and maximums of 0. The value in effect is as the road asks, held within the
// tool's bounds, and the field shows it; one stroke then moves (or freezes) the same share of
// the mesh at every scale.
TEST_F(BrushValuesTest, EveryRoadHoldsABrushValueInTheToolsOwnUnitAtAnyScale)
{
    REQUIRE_WINDOW_GL();
    enum Road { kTyped, kGroove, kKeys, kFile };
    const char *const roadNames[] = {"typed", "groove", "keys", "file"};
    const char *const tools[] = {"Soft", "Smooth", "Freeze"};
    const float sides[] = {0.002f, 2.0f, 20000.0f};
    // [tool][road][side]: the stroke's share, and the strength's share of its slider's end.
    std::map<std::string, std::map<int, std::vector<float>>> strokes, ofEnd;
    const QString settings = File(QStringLiteral("tools.sav"));
    for (const float side : sides) {
        for (const char *name : tools) {
            for (const Road road : {kTyped, kGroove, kKeys, kFile}) {
                SCOPED_TRACE(testing::Message() << name << ", " << roadNames[road] << ", side " << side);
                ToolsAsTheTableMakesThem();
                if (road == kFile) {
                    // The tool as a damaged tool file brings it, read as at a start.
                    Brush &damaged = *Brush::Find(QLatin1String(name));
                    damaged.m_bSharedSize = false;
                    damaged.SetSize(0.0f);
                    damaged.SetStrength(-1.0f);
                    damaged.m_fSizeMaximum = damaged.m_fStrengthMaximum = 0.0f;
                    TheScene().Clear(true);
                    ASSERT_TRUE(SaveSettingsFile(settings, SettingsParts{m_window->GetPreferences()}));
                    ToolsAsTheTableMakesThem();
                    ASSERT_EQ(LoadSettingsFile(settings, SettingsParts{m_window->GetPreferences()}).outcome,
                              SettingsLoad::Loaded);
                    const Brush &read = *Brush::Find(QLatin1String(name));
                    EXPECT_GT(read.GetSize(), 0.0f);
                    EXPECT_GT(read.m_fSizeMaximum, 0.0f);
                    EXPECT_GT(read.m_fStrengthMaximum, 0.0f);
                    EXPECT_GT(read.GetStrength(), 0.0f);
                }
                WriteTriangleBall(File(QStringLiteral("ball.obj")), side, 24, 48, 0.04f);
                Object *object = ImportFirst(File(QStringLiteral("ball.obj")));
                ASSERT_NE(object, nullptr);
                Mesh &mesh = *object;
                Choose(name);
                Brush &tool = *Controller().m_pCurrentTool;
                ASSERT_EQ(tool.m_sName, QLatin1String(name));
                const float unit = Scene::LinearUnitScale();
                GUI::TextSlider *strength = Row("Strength");
                ASSERT_NE(strength, nullptr);
                const bool length = tool.StrengthIsALength();
                float expected = tool.GetStrength(), tolerance = 0.0f;
                switch (road) {
                case kTyped:
                    expected = length ? 0.01f * side : 1.0f;
                    TypeInto(strength->GetEdit(), QString::number(double(expected * unit), 'g', 6));
                    break;
                case kGroove: {
                    GUI::FloatSlider *slider = strength->GetSlider();
                    const float before = tool.GetStrength(), tenth = slider->GetMaximum() / unit * 0.1f;
                    // The groove on the far side of the handle.
                    const bool up = slider->GetValue() < 0.5f * slider->GetMaximum();
                    const int x = up ? slider->width() - 4 : 4;
                    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
                    QApplication::processEvents();
                    expected = up ? before + tenth : before - tenth;
                    // From the handle's position: a value finer than the slider's positions
                    // (on the mesh of 0.002 units, a thousandth of a unit) starts from the
                    // position below it.
                    tolerance = float(1.0 / slider->GetPositionsPerUnit()) / unit;
                    break;
                }
                case kKeys:
                    for (int i = 0; i < 100; ++i) {
                        QTest::keyClick(m_window.get(), Qt::Key_BracketLeft);
                        QTest::keyClick(m_window.get(), Qt::Key_Semicolon);
                    }
                    expected = BrushBounds::Strength(tool, side).lowest;
                    EXPECT_NEAR(tool.GetSize(), BrushBounds::Size(tool, side).lowest, 1e-3f * side);
                    EXPECT_GT(tool.GetSize(), 0.0f);
                    break;
                case kFile:
                    break;
                }
                Interface::Redraw();
                Settle();
                const float inEffect = tool.GetStrength();
                EXPECT_NEAR(inEffect, expected, std::abs(expected) * 0.01f + tolerance);
                const BrushBounds bounds = BrushBounds::Strength(tool, side);
                EXPECT_GE(inEffect, bounds.lowest);
                EXPECT_LE(inEffect, bounds.highest);
                ExpectShown(strength, inEffect, unit);
                ExpectShown(Row("Size"), tool.GetSize(), unit);
                ofEnd[name][road].push_back(inEffect / (length ? BrushBounds::EndFor(side) : tool.m_fStrengthMaximum));

                QPoint start, end;
                ASSERT_TRUE(FindStroke(&mesh, start, end, 60));
                strokes[name][road].push_back(StrokeShare(mesh, start, end, side, !std::strcmp(name, "Freeze")));
            }
        }
    }
    std::string table = "tool     road     strength, share of its end (0.002 / 2 / 20,000)   stroke, share of the side\n";
    for (const char *name : tools)
        for (int road = kTyped; road <= kFile; ++road) {
            const std::vector<float> &ends = ofEnd[name][road], &moves = strokes[name][road];
            ASSERT_EQ(moves.size(), std::size(sides));
            table += QStringLiteral("%1 %2").arg(QLatin1String(name), -8).arg(QLatin1String(roadNames[road]), -8).toStdString();
            for (const float e : ends)
                table += QStringLiteral(" %1").arg(double(e), 10, 'g', 4).toStdString();
            table += "   ";
            for (const float m : moves)
                table += QStringLiteral(" %1%").arg(double(m) * 100.0, 9, 'f', 4).toStdString();
            table += "\n";
            // The same value, and the same stroke, at every scale (after a groove click, to a
            // position of the slider: a hundredth of its end on the mesh of 0.002 units).
            const float most = *std::max_element(moves.begin(), moves.end());
            const bool groove = road == kGroove;
            for (size_t i = 1; i < moves.size(); ++i) {
                EXPECT_NEAR(ends[i], ends[0], ends[0] * 0.01f + (groove ? 0.01f : 0.0f))
                    << name << " " << roadNames[road] << " " << sides[i];
                EXPECT_NEAR(moves[i], moves[0], most * (groove ? 0.1f : 0.05f) + 1e-5f)
                    << name << " " << roadNames[road] << " " << sides[i];
            }
            EXPECT_LE(most, 1.0f) << name << " " << roadNames[road];
        }
    std::printf("%s", table.c_str());
}

// A size typed for a ball of 2 units, then a scene opened over it: on another ball of 2 units
// the size stays with the strength it was used with, and one stroke moves a modest share of
// the mesh; on a ball of 0.2 (not of like size) both are fitted to it.
TEST_F(BrushValuesTest, ASizeTypedForAMeshOfLikeSizeKeepsItsStrength)
{
    REQUIRE_WINDOW_GL();
    const struct {
        float side;
        bool kept;
    } cases[] = {{2.0f, true}, {0.2f, false}};
    std::string table = "opened    size      strength  stroke, share of the side\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        const QString scene = File(QStringLiteral("other.tev"));
        SaveBallScene(scene, c.side);
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("ball.obj")), 2.0f);
        ASSERT_NE(ImportFirst(File(QStringLiteral("ball.obj"))), nullptr);
        Choose("Soft");
        Brush &soft = *Controller().m_pCurrentTool;
        const float unit = Scene::LinearUnitScale();
        const float fittedSize = soft.GetSize(), strength = soft.GetStrength();
        TypeInto(Row("Size")->GetEdit(), QString::number(double(3.0f * unit)));
        ASSERT_NEAR(soft.GetSize(), 3.0f, 1e-5f);
        ASSERT_FLOAT_EQ(soft.GetStrength(), strength);

        Object *opened = Open(scene);
        ASSERT_NE(opened, nullptr);
        if (c.kept) {
            EXPECT_FLOAT_EQ(soft.GetSize(), 3.0f);
            EXPECT_FLOAT_EQ(soft.GetStrength(), strength);
        } else {
            EXPECT_NEAR(soft.GetSize(), 0.1f * c.side, 1e-4f * c.side);
            EXPECT_NEAR(soft.GetStrength(), strength / fittedSize * 0.1f * c.side, 1e-3f * strength);
        }
        ExpectShown(Row("Size"), soft.GetSize(), unit);
        ExpectShown(Row("Strength"), soft.GetStrength(), unit);
        Mesh &mesh = *opened;
        QPoint start, end;
        ASSERT_TRUE(FindStroke(&mesh, start, end, 120));
        const float share = StrokeShare(mesh, start, end, LargestSide(mesh), false);
        table += QStringLiteral("%1 %2 %3 %4%\n")
                     .arg(double(c.side), -9, 'g', 4)
                     .arg(double(soft.GetSize()), -9, 'g', 4)
                     .arg(double(soft.GetStrength()), -9, 'g', 4)
                     .arg(double(share) * 100.0, 7, 'f', 3)
                     .toStdString();
        EXPECT_GT(share, 0.001f);
        EXPECT_LT(share, 0.05f);
    }
    std::printf("%s", table.c_str());
}

// Tools that remember their own size (Smooth and Pinch, with Remember Size ticked on the
// page) on a scene of 20,000 units, then a scene of 0.2 opened over it: every tool whose size
// is a length on the mesh is fitted to the new scene, a tenth of its side, as the current one
// is; a size the person typed for a scene of like size stays.
TEST_F(BrushValuesTest, ToolsThatRememberTheirSizeAreFittedToAnOpenedScene)
{
    REQUIRE_WINDOW_GL();
    const struct {
        float from, to;
        bool typed;  // Smooth's size typed on the first scene
    } cases[] = {{20000.0f, 0.2f, false}, {20000.0f, 0.2f, true}, {2.0f, 2.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.typed ? ", typed" : ""));
        const QString scene = File(QStringLiteral("other.tev"));
        SaveBallScene(scene, c.to);
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("ball.obj")), c.from);
        ASSERT_NE(ImportFirst(File(QStringLiteral("ball.obj"))), nullptr);
        const float unit = Scene::LinearUnitScale();
        for (const char *name : {"Smooth", "Pinch"}) {
            Choose(name);
            auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
            auto *remember = page->findChild<QCheckBox *>(QStringLiteral("RememberSize"));
            ASSERT_NE(remember, nullptr);
            if (!remember->isChecked())
                remember->click();
            ASSERT_FALSE(Brush::Find(QLatin1String(name))->m_bSharedSize);
        }
        Brush &smooth = *Brush::Find(QStringLiteral("Smooth"));
        const float typed = 0.15f * c.from;
        if (c.typed) {
            Choose("Smooth");
            TypeInto(Row("Size")->GetEdit(), QString::number(double(typed * unit), 'g', 6));
            ASSERT_NEAR(smooth.GetSize(), typed, 1e-4f * c.from);
        }
        Choose("Soft");
        ASSERT_NE(Open(scene), nullptr);
        const bool like = c.from == c.to;
        for (const std::unique_ptr<Brush> &tool : Brush::Tools()) {
            if (!tool->SizeIsALength())
                continue;
            SCOPED_TRACE(qPrintable(tool->m_sName));
            const float expected = like && c.typed && tool.get() == &smooth ? typed : 0.1f * c.to;
            EXPECT_NEAR(tool->GetSize(), expected, 1e-4f * c.to);
            EXPECT_NEAR(tool->m_fSizeMaximum, 50.0f * c.to, 1e-4f * c.to);
        }
        Choose("Smooth");
        ExpectShown(Row("Size"), smooth.GetSize(), unit);
    }
}

// One default Inflate stroke (the tray's Bulge) and one default Soft stroke along the same
// 120 pixels of a noisy ball of fine triangles (a scan's kind of mesh) at level 2, at two
// scales and two roughnesses: the Inflate folds no more faces over than the Soft stroke does,
// and still shows. Its strength is fitted as the ball is imported, the same when the ball is
// opened as a scene, and a tool the person turned to push along each vertex's normal (Soft B
// here) is fitted as the Bulge is.
TEST_F(BrushValuesTest, ADefaultInflateStrokeOnANoisyScanFoldsNoMoreThanASoftOne)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        float side, roughness;
    };
    constexpr Case kCases[] = {{0.02f, 0.06f}, {2000.0f, 0.03f}};
    std::string table = "side      roughness  Bulge strength, % of the side  Soft folds  Inflate folds  Inflate moved, % of the side\n";
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.side << " rough " << c.roughness);
        ToolsAsTheTableMakesThem();
        PickDirection("Soft B", 2);
        ASSERT_EQ(Brush::Find(QStringLiteral("Soft B"))->m_iDirection, 2) << "Vertex Normal";
        WriteTriangleBall(File(QStringLiteral("scan.obj")), c.side, 80, 160, c.roughness);
        Object *object = ImportFirst(File(QStringLiteral("scan.obj")));
        ASSERT_NE(object, nullptr);
        const Brush &bulge = *Brush::Find(QStringLiteral("Bulge"));
        const float fitted = bulge.GetStrength();
        EXPECT_LT(fitted, Brush::Find(QStringLiteral("Soft"))->GetStrength()) << "the same table strength";
        EXPECT_NEAR(Brush::Find(QStringLiteral("Soft B"))->GetStrength(), fitted, 1e-4f * c.side);

        const QString scene = File(QStringLiteral("scan.tev"));
        ASSERT_TRUE(TheScene().Save(scene, true, QString()));
        ToolsAsTheTableMakesThem();
        object = Open(scene);
        ASSERT_NE(object, nullptr);
        EXPECT_NEAR(bulge.GetStrength(), fitted, 1e-4f * c.side) << "opened as imported";

        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(object->Subdivide());
        Mesh &mesh = *object->m_pActiveLevel;
        Interface::Redraw();
        Settle();
        QPoint start, end;
        ASSERT_TRUE(FindStroke(&mesh, start, end, 120));
        int folds[2] = {0, 0};
        float moved = 0.0f;
        for (int t = 0; t < 2; ++t) {
            Choose(t == 0 ? "Soft" : "Bulge");
            const std::vector<Vector> before = Positions(mesh);
            Stroke(start, end, 30);
            folds[t] = FoldedFaces(mesh, before);
            for (unsigned v = 0; v < mesh.m_iVertexCount && t == 1; ++v)
                moved = std::max(moved, (mesh.m_pVertices[v].m_vPosition - before[v]).Length() / c.side);
            Interface::UndoRedo(Interface::UndoStack());
            Settle();
            ASSERT_EQ(Positions(mesh), before);
        }
        table += QStringLiteral("%1 %2 %3 %4 %5 %6%\n")
                     .arg(double(c.side), -9, 'g', 4)
                     .arg(double(c.roughness), -10, 'g', 3)
                     .arg(double(fitted / c.side) * 100.0, -30, 'f', 3)
                     .arg(folds[0], -11)
                     .arg(folds[1], -14)
                     .arg(double(moved) * 100.0, 7, 'f', 3)
                     .toStdString();
        EXPECT_LE(folds[1], folds[0]);
        EXPECT_GT(moved, 0.002f);
    }
    PickDirection("Soft B", 1);
    std::printf("%s", table.c_str());
}

}  // namespace apptest
