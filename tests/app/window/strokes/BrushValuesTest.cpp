// The brush's size and strength as a person sets them in the running window, on meshes of
// any size: each road (a typed strength, a click on a slider's groove, the step keys, a tool
// file) holds the value in the tool's own unit, a length for the tools that push by their
// strength and a share for the others, so that one stroke moves the same share of the mesh
// at 0.002, 2 and 20,000 units. An opened scene fits every tool whose size is a length on
// the mesh and keeps a size the person typed, with its strength, on a scene of like size.
// A default Inflate stroke on a noisy scan shows as a Soft one does and folds no more faces.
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
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    SceneView &View() { return *m_window->GetView(); }
    Scene &TheScene() { return *m_window->GetScene(); }
    // Opens a scene file over the current one, as Ctrl+O does.
    Object *Open(const QString &file)
    {
        TheScene().MatchesFile();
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
    // A default Soft stroke, then a default Inflate stroke (the tray's Bulge), along each
    // line of `mesh` and undone after: the Inflate folds no more faces over than the Soft
    // strokes, summed over the lines, and a person sees it (the view pixels it changes are a
    // fair share of the Soft strokes'). Returns the table's columns: the faces each folded,
    // the pixels each changed, and the Inflate's largest move as a share of `side`. The frame
    // after the last Inflate is saved as `frame` when one is named.
    using Line = std::pair<QPoint, QPoint>;
    std::string StrokeSoftThenInflate(Mesh &mesh, const std::vector<Line> &lines, float side, const QString &frame);
    // Lines along rows of the view `rows` pixels below its middle (negative above), each
    // centred on what of the row shows `mesh` and at most `length` pixels long, from its
    // right to its left as FindStroke gives them; a row that misses the mesh gives none.
    std::vector<Line> LinesAcross(const Mesh *mesh, const std::vector<int> &rows, int length);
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
                float expected = tool.GetStrength();
                switch (road) {
                case kTyped:
                    expected = length ? 0.01f * side : 1.0f;
                    TypeInto(strength->GetEdit(), QString::number(double(expected * unit), 'g', 6));
                    break;
                case kGroove: {
                    GUI::FloatSlider *slider = strength->GetSlider();
                    const float before = tool.GetStrength();
                    // The groove on the far side of the handle: a step of the strength key.
                    const bool up = slider->GetValue() < 0.5f * slider->GetMaximum();
                    const int x = up ? slider->width() - 4 : 4;
                    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
                    QApplication::processEvents();
                    expected = before * (up ? 1.0f + tool.m_fSetting2 : 1.0f - tool.m_fSetting2);
                    break;
                }
                case kKeys:
                    // Down until neither moves: both stop at their floors.
                    for (int i = 0; i < 1000; ++i) {
                        const float size = tool.GetSize(), strength = tool.GetStrength();
                        QTest::keyClick(m_window.get(), Qt::Key_BracketLeft);
                        QTest::keyClick(m_window.get(), Qt::Key_Semicolon);
                        if (tool.GetSize() == size && tool.GetStrength() == strength)
                            break;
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
                EXPECT_NEAR(inEffect, expected, std::abs(expected) * 0.01f);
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
            // The same value, and the same stroke, at every scale.
            const float most = *std::max_element(moves.begin(), moves.end());
            for (size_t i = 1; i < moves.size(); ++i) {
                EXPECT_NEAR(ends[i], ends[0], ends[0] * 0.01f) << name << " " << roadNames[road] << " " << sides[i];
                EXPECT_NEAR(moves[i], moves[0], most * 0.05f + 1e-5f)
                    << name << " " << roadNames[road] << " " << sides[i];
            }
            EXPECT_LE(most, 1.0f) << name << " " << roadNames[road];
        }
    std::printf("%s", table.c_str());
}

// Every brush slider (Size and Strength of a tool that pushes by a length, Soft, and of three
// that read a share of their maximum: Pinch at its default, Smooth and Move typed down to 5) on
// rough balls of 0.002, 0.2 and 20,000
// units, touched as a person does: a click on the groove right and left of the handle, a
// double-click on the handle and just beside it, and the handle pushed to the slider's end.
// The next stroke is within one step key's reach of the stroke before (a groove click is the
// key's step exactly; a double-click on the handle changes no stroke), the page shows the
// value in effect, and at the slider's end a stroke moves a strong share of the mesh, never
// more than its side. The fitted default's handle stands well inside the groove.
TEST_F(BrushValuesTest, EveryTouchOfABrushSliderChangesTheNextStrokeAsTheStepKeysDo)
{
    REQUIRE_WINDOW_GL();
    enum Touch { kGrooveRight, kGrooveLeft, kHandleTwice, kBesideTwice, kEnd };
    const char *const touchNames[] = {"groove right", "groove left", "double-click on the handle",
                                      "double-click beside it", "end"};
    std::string table = "side       tool    slider    touch                        value before -> after   stroke before -> after (share of the side)\n";
    for (const float side : {0.002f, 0.2f, 20000.0f}) {
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("ball.obj")), side, 24, 48, 0.04f);
        Object *object = ImportFirst(File(QStringLiteral("ball.obj")));
        ASSERT_NE(object, nullptr);
        Mesh &mesh = *object;
        QPoint start, end;
        ASSERT_TRUE(FindStroke(&mesh, start, end, 60));
        for (const char *name : {"Soft", "Pinch", "Smooth", "Move"}) {
            Choose(name);
            Brush &tool = *Controller().m_pCurrentTool;
            ASSERT_EQ(tool.m_sName, QLatin1String(name));
            // Smooth and Move start at full strength: a person who wants less types it.
            if (tool.GetStrength() >= tool.m_fStrengthMaximum)
                TypeInto(Row("Strength")->GetEdit(), QString::number(5.0 * double(Scene::LinearUnitScale())));
            Brush fitted;
            fitted = tool;
            const float shared[2] = {Brush::s_fSharedSize[0], Brush::s_fSharedSize[1]};
            const auto restore = [&] {
                tool = fitted;
                std::copy(std::begin(shared), std::end(shared), Brush::s_fSharedSize);
                PropertiesPage<GUI::BrushProperties>("Brush")->Refresh();
                Settle();
            };
            const float before = StrokeShare(mesh, start, end, side, false);
            for (const bool size : {true, false}) {
                const char *rowName = size ? "Size" : "Strength";
                const auto value = [&] { return size ? tool.GetSize() : tool.GetStrength(); };
                // What one key step does to the value and to the stroke, each way.
                float keyValue[2], keyStroke[2];
                for (const bool up : {false, true}) {
                    restore();
                    QTest::keyClick(m_window.get(), size ? (up ? Qt::Key_BracketRight : Qt::Key_BracketLeft)
                                                         : (up ? Qt::Key_Apostrophe : Qt::Key_Semicolon));
                    Settle();
                    keyValue[up] = value();
                    keyStroke[up] = StrokeShare(mesh, start, end, side, false);
                }
                const float reach = std::max({std::abs(keyStroke[0] - before), std::abs(keyStroke[1] - before),
                                              before * 0.01f, 1e-6f});
                for (const Touch touch : {kGrooveRight, kGrooveLeft, kHandleTwice, kBesideTwice, kEnd}) {
                    SCOPED_TRACE(testing::Message() << "side " << side << ", " << name << ", " << rowName << ", "
                                                    << touchNames[touch]);
                    restore();
                    GUI::TextSlider *row = Row(rowName);
                    ASSERT_NE(row, nullptr);
                    GUI::FloatSlider *slider = row->GetSlider();
                    const float from = value();
                    const QRect handle = slider->HandleRect();
                    const int y = slider->height() / 2;
                    if (touch == kGrooveRight || touch == kGrooveLeft) {
                        // The fitted default stands well inside the groove: there is groove on
                        // both sides of its handle.
                        EXPECT_GT(handle.left(), slider->width() / 50) << "the handle in the groove's first fiftieth";
                        EXPECT_LT(handle.right(), slider->width() - 4);
                    }
                    switch (touch) {
                    case kGrooveRight:
                        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
                        break;
                    case kGrooveLeft:
                        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(1, y));
                        break;
                    case kHandleTwice:
                    case kBesideTwice: {
                        // A double-click is a click, then a second press that the window
                        // system reports as the double-click.
                        const QPoint at = touch == kHandleTwice ? handle.center() : QPoint(handle.right() + 3, y);
                        QTest::mouseClick(slider, Qt::LeftButton, {}, at);
                        QTest::mouseDClick(slider, Qt::LeftButton, {}, at);
                        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
                        break;
                    }
                    case kEnd:
                        slider->triggerAction(QAbstractSlider::SliderToMaximum);
                        break;
                    }
                    QApplication::processEvents();
                    Settle();
                    const float to = value();
                    ExpectShown(row, to, Scene::LinearUnitScale());
                    const float after = StrokeShare(mesh, start, end, side, false);
                    table += QStringLiteral("%1 %2 %3 %4 %5 -> %6   %7% -> %8%\n")
                                 .arg(double(side), -10, 'g', 4)
                                 .arg(QLatin1String(name), -7)
                                 .arg(QLatin1String(rowName), -9)
                                 .arg(QLatin1String(touchNames[touch]), -28)
                                 .arg(double(from), 10, 'g', 4)
                                 .arg(double(to), -10, 'g', 4)
                                 .arg(double(before) * 100.0, 8, 'f', 3)
                                 .arg(double(after) * 100.0, 8, 'f', 3)
                                 .toStdString();
                    switch (touch) {
                    case kGrooveRight:
                    case kGrooveLeft:
                        EXPECT_NEAR(to, keyValue[touch == kGrooveRight], from * 1e-4f);
                        EXPECT_NEAR(after, before, reach * 1.05f);
                        break;
                    case kHandleTwice:
                        EXPECT_EQ(to, from);
                        EXPECT_NEAR(after, before, before * 0.01f + 1e-6f);
                        break;
                    case kBesideTwice:
                        EXPECT_NEAR(to, keyValue[1], from * 1e-4f);
                        EXPECT_NEAR(after, before, reach * 1.05f);
                        break;
                    case kEnd:
                        EXPECT_GE(to, from);
                        EXPECT_LE(after, 1.0f) << "a stroke at the slider's end moved more than the mesh's side";
                        break;
                    }
                }
            }
            restore();
        }
    }
    std::printf("%s", table.c_str());
}

// Soft's Size and Strength sliders on balls of 0.002 and 20,000 units, double-clicked on the
// handle: the value becomes the slider's end, where neither a drag nor a groove click to the
// right moves it. The handle then dragged right past that end and let go gives the tool its
// slider's end from before, keeping the value, and the next click on the groove right of the
// handle steps the value up as the step key does.
TEST_F(BrushValuesTest, AHandlePushedPastTheEndADoubleClickGaveWidensTheSliderAgain)
{
    REQUIRE_WINDOW_GL();
    for (const float side : {0.002f, 20000.0f}) {
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("ball.obj")), side, 24, 48, 0.04f);
        ASSERT_NE(ImportFirst(File(QStringLiteral("ball.obj"))), nullptr);
        Choose("Soft");
        Brush &tool = *Controller().m_pCurrentTool;
        for (const bool size : {true, false}) {
            SCOPED_TRACE(testing::Message() << "side " << side << (size ? ", Size" : ", Strength"));
            const auto value = [&] { return size ? tool.GetSize() : tool.GetStrength(); };
            const auto end = [&] { return size ? tool.m_fSizeMaximum : tool.m_fStrengthMaximum; };
            const float from = value(), fittedEnd = end();
            ASSERT_LT(from, fittedEnd);
            GUI::FloatSlider *slider = Row(size ? "Size" : "Strength")->GetSlider();
            const int y = slider->height() / 2;
            QPoint at = slider->HandleRect().center();
            QTest::mouseClick(slider, Qt::LeftButton, {}, at);
            QTest::mouseDClick(slider, Qt::LeftButton, {}, at);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
            Settle();
            ASSERT_FLOAT_EQ(end(), from);
            ASSERT_FLOAT_EQ(value(), from);
            // At the end a click on the groove's right has nowhere to go.
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
            Settle();
            EXPECT_FLOAT_EQ(value(), from);

            at = slider->HandleRect().center();
            const QPoint past(slider->width() + 30, y);
            QTest::mousePress(slider, Qt::LeftButton, {}, at);
            QTest::mouseMove(slider, past);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, past);
            Settle();
            EXPECT_FLOAT_EQ(end(), fittedEnd);
            EXPECT_FLOAT_EQ(value(), from);
            EXPECT_NEAR(slider->GetMaximum(), fittedEnd * Scene::LinearUnitScale(), fittedEnd * 1e-5f);
            ExpectShown(Row(size ? "Size" : "Strength"), from, Scene::LinearUnitScale());

            const float share = size ? tool.m_fSetting1 : tool.m_fSetting2;
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
            Settle();
            EXPECT_NEAR(value(), from * (1.0f + share), from * 1e-4f);
        }
    }
}

// Tool values from a settings file whose pair of the space not in use is damaged (a size of 0
// and a strength that is not a number): once the tool turns to that space, its values are
// within the space's bounds and one stroke moves a modest share of the mesh, in both spaces.
TEST_F(BrushValuesTest, APairFromAFileIsHeldBeforeTheToolTurnsToItsSpace)
{
    REQUIRE_WINDOW_GL();
    const QString settings = File(QStringLiteral("tools.sav"));
    const float side = 2.0f;
    for (const bool toWindow : {true, false}) {
        for (const float damage : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
            SCOPED_TRACE(testing::Message() << (toWindow ? "to window space" : "to world space") << ", " << damage);
            ToolsAsTheTableMakesThem();
            TheScene().Clear(true);
            Brush &saved = *Brush::Find(QStringLiteral("Soft"));
            saved.m_bSharedSize = false;
            saved.m_bWindowSpace = !toWindow;
            saved.m_aPairs[toWindow ? 1 : 0] = {damage, damage};
            ASSERT_TRUE(SaveSettingsFile(settings, SettingsParts{m_window->GetPreferences()}));
            ToolsAsTheTableMakesThem();
            ASSERT_EQ(LoadSettingsFile(settings, SettingsParts{m_window->GetPreferences()}).outcome,
                      SettingsLoad::Loaded);
            WriteTriangleBall(File(QStringLiteral("ball.obj")), side, 24, 48, 0.04f);
            Object *object = ImportFirst(File(QStringLiteral("ball.obj")));
            ASSERT_NE(object, nullptr);
            Choose("Soft");
            Brush &tool = *Controller().m_pCurrentTool;
            tool.m_bWindowSpace = toWindow;
            PropertiesPage<GUI::BrushProperties>("Brush")->Refresh();
            Settle();
            const BrushBounds size = BrushBounds::Size(tool, side), strength = BrushBounds::Strength(tool, side);
            EXPECT_GE(tool.GetSize(), size.lowest);
            EXPECT_LE(tool.GetSize(), size.highest);
            EXPECT_GE(tool.GetStrength(), strength.lowest);
            EXPECT_LE(tool.GetStrength(), strength.highest);
            QPoint start, end;
            ASSERT_TRUE(FindStroke(object, start, end, 60));
            EXPECT_LE(StrokeShare(*object, start, end, side, false), 0.25f);
        }
    }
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
            EXPECT_NEAR(tool->m_fSizeMaximum, c.to, 1e-4f * c.to);
        }
        Choose("Smooth");
        ExpectShown(Row("Size"), smooth.GetSize(), unit);
    }
}

namespace {

// The pixels of two frames that a person sees differ: a channel apart by more than a shade.
int VisiblyDifferingPixels(const QImage &a, const QImage &b)
{
    constexpr int kShade = 8;
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > kShade || std::abs(qGreen(p) - qGreen(q)) > kShade ||
                     std::abs(qBlue(p) - qBlue(q)) > kShade;
        }
    return count;
}

std::string BrushValuesTest::StrokeSoftThenInflate(Mesh &mesh, const std::vector<Line> &lines, float side,
                                                   const QString &frame)
{
    int folds[2] = {0, 0}, pixels[2] = {0, 0};
    float moved = 0.0f;
    for (const Line &line : lines)
        for (int t = 0; t < 2; ++t) {
            Choose(t == 0 ? "Soft" : "Bulge");
            const std::vector<Vector> before = Positions(mesh);
            const QImage shown = View().grabFramebuffer();
            Stroke(line.first, line.second, 30);
            Interface::Redraw();
            Settle();
            const QImage stroked = View().grabFramebuffer();
            pixels[t] += VisiblyDifferingPixels(shown, stroked);
            if (t == 1 && !frame.isEmpty() && &line == &lines.back())
                stroked.save(QStringLiteral(TEVRIN_SCREENSHOTS "/") + frame);
            folds[t] += FoldedFaces(mesh, before);
            for (unsigned v = 0; v < mesh.m_iVertexCount && t == 1; ++v)
                moved = std::max(moved, (mesh.m_pVertices[v].m_vPosition - before[v]).Length() / side);
            Interface::UndoRedo(Interface::UndoStack());
            Settle();
            EXPECT_EQ(Positions(mesh), before);
        }
    EXPECT_LE(folds[1], folds[0]);
    EXPECT_GT(pixels[1], pixels[0] / 4) << "a person sees the Inflate as the Soft stroke";
    return QStringLiteral("%1 %2 %3 %4 %5%\n")
        .arg(folds[0], -6)
        .arg(folds[1], -13)
        .arg(pixels[0], -6)
        .arg(pixels[1], -14)
        .arg(double(moved) * 100.0, 7, 'f', 3)
        .toStdString();
}

std::vector<BrushValuesTest::Line> BrushValuesTest::LinesAcross(const Mesh *mesh, const std::vector<int> &rows,
                                                                int length)
{
    const QRect view = View().rect();
    std::vector<Line> lines;
    for (const int row : rows) {
        const int y = view.center().y() + row;
        int first = -1, last = -1;
        for (int x = 0; x < view.width(); x += 2)
            if (Hits(QPoint(x, y), mesh)) {
                first = first < 0 ? x : first;
                last = x;
            }
        if (first < 0)
            continue;
        const int middle = (first + last) / 2, half = std::min(length, last - first) / 2;
        lines.emplace_back(QPoint(middle + half, y), QPoint(middle - half, y));
    }
    return lines;
}

}  // namespace

// One default Inflate stroke (the tray's Bulge) and one default Soft stroke along the same
// 120 pixels of a noisy ball of fine triangles (a scan's kind of mesh) at levels 0 to 2, at
// two scales and two roughnesses: the Inflate folds no more faces over than the Soft stroke
// does, and a person sees it (the pixels it changes are a fair share of the Soft stroke's).
// Its strength is fitted as the ball is imported, the same when the ball is opened as a
// scene.
TEST_F(BrushValuesTest, ADefaultInflateStrokeOnANoisyScanShowsAndFoldsNoMoreThanASoftOne)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        float side, roughness;
    };
    constexpr Case kCases[] = {{0.02f, 0.06f}, {2000.0f, 0.03f}};
    std::string table = "side      roughness  level  folds Soft, Inflate  pixels Soft, Inflate  Inflate moved, % of the side\n";
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.side << " rough " << c.roughness);
        ToolsAsTheTableMakesThem();
        WriteTriangleBall(File(QStringLiteral("scan.obj")), c.side, 80, 160, c.roughness);
        Object *object = ImportFirst(File(QStringLiteral("scan.obj")));
        ASSERT_NE(object, nullptr);
        const Brush &bulge = *Brush::Find(QStringLiteral("Bulge"));
        const float fitted = bulge.GetStrength();

        const QString scene = File(QStringLiteral("scan.tev"));
        ASSERT_TRUE(TheScene().Save(scene, true, QString()));
        ToolsAsTheTableMakesThem();
        object = Open(scene);
        ASSERT_NE(object, nullptr);
        EXPECT_NEAR(bulge.GetStrength(), fitted, 1e-4f * c.side) << "opened as imported";

        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            if (level > 0)
                ASSERT_TRUE(object->Subdivide());
            Mesh &mesh = *object->m_pActiveLevel;
            Interface::Redraw();
            Settle();
            QPoint start, end;
            ASSERT_TRUE(FindStroke(&mesh, start, end, 120));
            table += QStringLiteral("%1 %2 %3 ")
                         .arg(double(c.side), -9, 'g', 4)
                         .arg(double(c.roughness), -10, 'g', 3)
                         .arg(level, -6)
                         .toStdString() +
                     StrokeSoftThenInflate(mesh, {{start, end}}, c.side,
                                           c.side < 1.0f ? QStringLiteral("inflate_on_scan_level_%1.png").arg(level)
                                                         : QString());
        }
    }
    std::printf("%s", table.c_str());
}

namespace {

// Two noisy balls of radius 1 whose centres lie 2 * `joint` apart on the x axis (or the y
// axis), joined as one mesh of triangles along the circle where they meet: a concave seam
// where the surface turns by 116 degrees at a joint of 0.85, as where a scanned arm meets a
// shoulder, and by 152 degrees at 0.97. Its largest side is `side`; each vertex lies off its
// ball by up to `roughness` of the radius, seeded.
void WriteNoisyJoinedBalls(const QString &file, float side, bool alongY, float roughness, float joint)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    constexpr int kRings = 40, kSegments = 160;  // rings of each ball up to the seam
    const double c = double(joint), scale = double(side) / (2.0 * (1.0 + c)), pi = 3.14159265358979323846;
    const double seam = std::acos(-c);
    unsigned state = 777u;
    const auto bump = [&] {
        state = state * 1664525u + 1013904223u;
        return std::min(1.0, 1.0 + double(roughness) * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0));
    };
    const auto vertex = [&](double axial, double ring, double phi) {
        const double a = axial * scale, u = ring * std::cos(phi) * scale, w = ring * std::sin(phi) * scale;
        const double x = alongY ? -u : a, y = alongY ? a : u;  // a quarter turn about z
        out.write(QStringLiteral("v %1 %2 %3\n").arg(x, 0, 'g', 9).arg(y, 0, 'g', 9).arg(w, 0, 'g', 9).toLatin1());
    };
    // From the pole of the ball at -x over the seam to the pole of the one at +x; the poles
    // stay on the balls, so that the largest side stays `side`.
    vertex(-(1.0 + c), 0.0, 0.0);
    const int rings = 2 * kRings - 1;
    for (int i = 1; i <= rings; ++i) {
        const bool first = i <= kRings;
        const double theta = seam * double(first ? i : rings + 1 - i) / kRings, centre = first ? -c : c;
        for (int j = 0; j < kSegments; ++j) {
            const double k = bump(), phi = 2.0 * pi * j / kSegments;
            vertex(centre + (first ? -1.0 : 1.0) * k * std::cos(theta), k * std::sin(theta), phi);
        }
    }
    vertex(1.0 + c, 0.0, 0.0);
    const int south = 2 + rings * kSegments;
    const auto at = [&](int ring, int j) { return 2 + (ring - 1) * kSegments + (j % kSegments); };
    const auto face = [&](int a, int b, int d) {
        out.write(QStringLiteral("f %1 %2 %3\n").arg(a).arg(b).arg(d).toLatin1());
    };
    for (int j = 0; j < kSegments; ++j) {
        face(1, at(1, j + 1), at(1, j));
        for (int i = 1; i < rings; ++i) {
            face(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            face(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
        face(south, at(rings, j), at(rings, j + 1));
    }
}

// A closed loop of points (x, z), counterclockwise with x to the right and z up, so that the
// surface swept from it along y faces out.
using Profile = std::vector<std::pair<double, double>>;

// The loop through `corners` with points about `spacing` apart along each side.
Profile LoopThrough(const Profile &corners, double spacing)
{
    Profile loop;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [ax, az] = corners[i];
        const auto [bx, bz] = corners[(i + 1) % corners.size()];
        const double length = std::hypot(bx - ax, bz - az);
        const int steps = std::max(1, int(std::lround(length / spacing)));
        for (int k = 0; k < steps; ++k) {
            const double t = (double(k) + 0.5) / steps;
            loop.emplace_back(ax + (bx - ax) * t, az + (bz - az) * t);
        }
    }
    return loop;
}

// The loop `profile` swept along y from -1 to 1, closed at both ends by rings that shrink
// toward the profile's centre over the last 0.1 to a pole (as a finger's tip, so the ends
// hold no flat cap), as one mesh of triangles. Rings lie `spacing` apart; each vertex lies
// off its place by up to `roughness` along each axis, seeded (a scan's noise).
void WriteSwept(const QString &file, const Profile &profile, double spacing, double roughness)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    double cx = 0.0, cz = 0.0;
    for (const auto &[x, z] : profile) {
        cx += x / double(profile.size());
        cz += z / double(profile.size());
    }
    unsigned state = 4242u;
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return roughness * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0);
    };
    const auto vertex = [&](double x, double y, double z) {
        out.write(QStringLiteral("v %1 %2 %3\n")
                      .arg(x + noise(), 0, 'g', 9)
                      .arg(y + noise(), 0, 'g', 9)
                      .arg(z + noise(), 0, 'g', 9)
                      .toLatin1());
    };
    constexpr double kTip = 0.1;
    constexpr int kTipRings = 5;
    const int straight = int(std::lround((2.0 - 2.0 * kTip) / spacing));
    // Each ring's place along y and its scale about the centre.
    std::vector<std::pair<double, double>> rings;
    const auto tip = [&](int k) { return std::make_pair(kTip * (1.0 - std::cos(1.5707963 * k / kTipRings)),
                                                        std::sin(1.5707963 * k / kTipRings)); };
    for (int k = 1; k <= kTipRings; ++k)
        rings.emplace_back(-1.0 + tip(k).first, tip(k).second);
    for (int k = 1; k < straight; ++k)
        rings.emplace_back(-1.0 + kTip + (2.0 - 2.0 * kTip) * k / straight, 1.0);
    for (int k = kTipRings; k >= 1; --k)
        rings.emplace_back(1.0 - tip(k).first, tip(k).second);
    out.write(QStringLiteral("v %1 -1 %2\n").arg(cx, 0, 'g', 9).arg(cz, 0, 'g', 9).toLatin1());
    for (const auto &[y, scale] : rings)
        for (const auto &[x, z] : profile)
            vertex(cx + (x - cx) * scale, y, cz + (z - cz) * scale);
    out.write(QStringLiteral("v %1 1 %2\n").arg(cx, 0, 'g', 9).arg(cz, 0, 'g', 9).toLatin1());
    const int n = int(profile.size()), count = int(rings.size()), north = 2 + count * n;
    const auto at = [&](int ring, int j) { return 2 + ring * n + (j % n); };
    const auto face = [&](int a, int b, int c) {
        out.write(QStringLiteral("f %1 %2 %3\n").arg(a).arg(b).arg(c).toLatin1());
    };
    for (int j = 0; j < n; ++j) {
        face(1, at(0, j), at(0, j + 1));
        for (int i = 0; i + 1 < count; ++i) {
            face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
        face(north, at(count - 1, j + 1), at(count - 1, j));
    }
}

}  // namespace

// One default Inflate stroke and one default Soft stroke along the same 120 pixels of two
// noisy balls joined at a concave seam, at levels 0 to 2: across the seam, and along it, and
// across a narrow crease whose sides nearly face each other (as under a scan's chin). Where
// the two sides' normals turn toward each other the Inflate folds no more faces over than the
// Soft stroke does, and a person still sees it.
TEST_F(BrushValuesTest, ADefaultInflateStrokeOverAConcaveSeamFoldsNoMoreThanASoftOne)
{
    REQUIRE_WINDOW_GL();
    struct Case {
        const char *name;
        bool alongY;  // the balls' axis upright: the stroke, level in the view, runs along the seam
        float joint;  // half the distance between the balls' centres, in radii
    };
    constexpr Case kCases[] = {{"across", false, 0.85f}, {"along", true, 0.85f}, {"crease", false, 0.97f}};
    constexpr float kSide = 2.0f, kRoughness = 0.06f;
    std::string table = "stroke  level  folds Soft, Inflate  pixels Soft, Inflate  Inflate moved, % of the side\n";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ToolsAsTheTableMakesThem();
        WriteNoisyJoinedBalls(File(QStringLiteral("seam.obj")), kSide, c.alongY, kRoughness, c.joint);
        Object *object = ImportFirst(File(QStringLiteral("seam.obj")));
        ASSERT_NE(object, nullptr);
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            if (level > 0)
                ASSERT_TRUE(object->Subdivide());
            Mesh &mesh = *object->m_pActiveLevel;
            Interface::Redraw();
            Settle();
            QPoint start, end;
            ASSERT_TRUE(FindStroke(&mesh, start, end, 120));
            const QString frame = QStringLiteral("inflate_%1_seam_level_%2.png").arg(QLatin1String(c.name)).arg(level);
            table += QStringLiteral("%1 %2 ").arg(QLatin1String(c.name), -7).arg(level, -6).toStdString() +
                     StrokeSoftThenInflate(mesh, {{start, end}}, kSide, frame);
        }
    }
    std::printf("%s", table.c_str());
}

// A default Inflate stroke and a default Soft stroke along the same lines of parts thinner
// than the brush, whose far side or facing wall lies within its reach, at levels 1 and 2: a
// plate stroked on one face (through its middle and over its rim), a limb stroked across, and
// a groove whose walls face each other, stroked across. Summed over the lines, the Inflate
// folds no more faces over than the Soft strokes do, and a person still sees it.
// One shape a case, each a test process of its own: a stroke over hundreds of thousands of faces
// is slow under the sanitizers.
enum class ThinPart { kPlate, kLimb, kGroove };

class InflateThinPartTest : public BrushValuesTest, public testing::WithParamInterface<ThinPart> {};

TEST_P(InflateThinPartTest, ADefaultInflateStrokeOverAThinPartFoldsNoMoreThanASoftOne)
{
    REQUIRE_WINDOW_GL();
    constexpr double kRoughness = 0.003;
    const double pi = 3.14159265358979323846;
    Profile limb;
    for (int k = 0; k < 16; ++k)
        limb.emplace_back(0.03 * std::cos(2.0 * pi * k / 16), 0.03 * std::sin(2.0 * pi * k / 16));
    struct Case {
        const char *name;
        Profile profile;
        double spacing;         // between the rings along y
        std::vector<int> rows;  // the lines' rows from the view's middle, in pixels
    };
    const Case cases[] = {
        // 0.06 thick against the brush's 0.2 radius, its broad faces toward the view.
        {"plate", LoopThrough({{-0.6, -0.03}, {0.6, -0.03}, {0.6, 0.03}, {-0.6, 0.03}}, 0.02), 0.02, {0, -60, 90}},
        // 0.06 across, as a finger.
        {"limb", limb, 0.03, {0, -50, 70}},
        // A slab 0.6 thick whose face toward the view has a slot 0.02 wide and 0.4 deep.
        {"groove",
         LoopThrough({{-0.5, -0.3}, {0.5, -0.3}, {0.5, 0.3}, {0.01, 0.3}, {0.01, -0.1}, {-0.01, -0.1}, {-0.01, 0.3},
                      {-0.5, 0.3}},
                     0.03),
         0.03, {0, -60, 90}},
    };
    const Case &c = cases[int(GetParam())];
    std::string table = "shape   level  folds Soft, Inflate  pixels Soft, Inflate  Inflate moved, % of the side\n";
    ToolsAsTheTableMakesThem();
    WriteSwept(File(QStringLiteral("part.obj")), c.profile, c.spacing, kRoughness);
    Object *object = ImportFirst(File(QStringLiteral("part.obj")));
    ASSERT_NE(object, nullptr);
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        ASSERT_TRUE(object->Subdivide());
        Mesh &mesh = *object->m_pActiveLevel;
        Interface::Redraw();
        Settle();
        const std::vector<Line> lines = LinesAcross(&mesh, c.rows, 120);
        ASSERT_EQ(lines.size(), c.rows.size());
        const QString frame = QStringLiteral("inflate_%1_level_%2.png").arg(QLatin1String(c.name)).arg(level);
        table += QStringLiteral("%1 %2 ").arg(QLatin1String(c.name), -7).arg(level, -6).toStdString() +
                 StrokeSoftThenInflate(mesh, lines, 2.0f, frame);
    }
    std::printf("%s", table.c_str());
}

std::string ThinPartName(const testing::TestParamInfo<ThinPart> &info)
{
    static const char *const names[] = {"Plate", "Limb", "Groove"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Shapes, InflateThinPartTest,
                         testing::Values(ThinPart::kPlate, ThinPart::kLimb, ThinPart::kGroove), ThinPartName);

}  // namespace apptest
