// The "Brush" and "Stamp" pages of the Properties window: what they show for each kind of
// tool, and what their widgets write into the tool, the stamp and the stroke preferences.
#include "GuiApplication.h"
#include "InteractionFixtures.h"
#include "foundation/Node.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/common/ModalDialogs.h"
#include "gui/common/PanelServices.h"
#include "gui/common/Trays.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/CurveEditor.h"
#include "gui/editors/FloatSlider.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/properties/BrushProperties.h"
#include "mesh/core/MeshRecords.h"
#include "scene/Brush.h"
#include "scene/SceneServices.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the place of the scene service for as long as the object lives: the constructor installs
// it and the destructor uninstalls it, so nothing may ask for the scene unit through it
// afterwards.
class UnitScene : public SceneServices::Quiet {
public:
    UnitScene() { Install(this); }
    ~UnitScene() override { Install(nullptr); }
    int GetLinearUnit() const override { return unit; }
    // Read on each call, so a test can change it after the fixture is built. The tests set 0 for
    // millimetres and then show or refresh the page so that its sliders pick up the new unit.
    int unit = 1;
};

// Answers the image chooser and the pop-up menus.
class BrushModals : public GUI::ModalDialogs {
public:
    BrushModals() { Install(this); }
    ~BrushModals() override { Install(nullptr); }
    // Records what the page asked for, then answers at once with `file`, so no real dialog blocks
    // the test. An empty `file` plays the part of a cancelled chooser.
    QString GetOpenFileName(QWidget *, const QString &caption, const QString &start, const QString &filter) override
    {
        captions << caption;
        starts << start;
        filters << filter;
        return file;
    }
    // Counts the request and returns no action, as if the menu had been dismissed. Tests can
    // therefore tell that a menu would have opened, but no entry is ever carried out.
    QAction *ExecMenu(QMenu &, const QPoint &) override
    {
        ++menus;
        return nullptr;
    }
    QString file;
    QStringList captions, starts, filters;
    int menus = 0;
};

// Keeps tray selections and image folders in memory. A selection is logged as type, colon, item,
// for example "Tool:Smooth", and a folder kind that was never set reads back as an empty string.
class RecordingTrays : public GUI::TrayServices::Quiet {
public:
    RecordingTrays() { Install(this); }
    ~RecordingTrays() override { Install(nullptr); }
    void CheckTrayItemByName(const QString &type, const QString &item) override { checked << type + ":" + item; }
    QString GetImageFolder(const QString &kind) const override { return folders.value(kind); }
    void SetImageFolder(const QString &kind, const QString &folder) override { folders[kind] = folder; }
    QStringList checked;
    QMap<QString, QString> folders;
};

// Fixture that shows a real Properties window over replaced services. The service members install
// themselves on construction, before SetUp runs, and go away after TearDown, so the window lives
// entirely within their lifetime.
class BrushPanel : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        // Qt needs an application object before the first widget is constructed, so this has to
        // come before the window is made.
        guitest::Application();
        GUI::PanelServices::Install(&m_settings);
        // The default falloffs and tools.
        Brush::Tools().clear();
        // Runs on an emptied list, so tools left there by earlier code cannot be mistaken for the
        // defaults. The tests then look these tools up by name, "Soft" and "Move" among them.
        CreateDefaultFalloffs();
        m_window = std::make_unique<GUI::PropertiesDialog>(nullptr, "props", true);
        m_window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the tools and the settings service that its page works with
        // still exist. Clearing the tools before it would leave the falloff graph pointing into a
        // deleted curve.
        m_window.reset();
        Brush::Tools().clear();
        GUI::PanelServices::Install(nullptr);
        InteractionTest::TearDown();
    }

    Brush *Tool(const char *name) { return Brush::Find(QLatin1String(name)); }
    // Makes the tool current and opens (or refreshes) the Brush page.
    GUI::BrushProperties *Show(Brush *tool)
    {
        // A null tool leaves the current tool as it is and only shows the page, which is how the
        // test without a tool gets there.
        if (tool)
            m_interface->ApplyTrayItem(tool, false);
        // With no node given, the page follows the interface's current tool, so the tool has to be
        // applied before this call.
        m_window->ShowNode(QStringLiteral("Brush"), nullptr);
        // A person opens the folded groups before using them.
        if (GUI::BrushProperties *panel = Panel())
            for (GUI::CollapsableFrame *group : panel->findChildren<GUI::CollapsableFrame *>())
                if (group->IsFoldable() && !group->IsOpen())
                    group->Toggle();
        return Panel();
    }
    // Gives null when the window shows no page or one of another class. Asked anew each time,
    // because the window may replace its panel.
    GUI::BrushProperties *Panel() const { return dynamic_cast<GUI::BrushProperties *>(m_window->GetPanel()); }
    template <class W>
    W *Child(const char *name) const
    {
        // Searches the whole tree below the page and matches both name and class, so "Size" can be
        // fetched as a TextSlider or as a plain QWidget. A missing widget is recorded as a failure
        // and returned as null; ASSERT_NE cannot be used here because it needs a function
        // returning void.
        W *found = Panel()->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types into a slider's field and presses Return, as a person does.
    void Type(const char *slider, const QString &text)
    {
        QLineEdit *edit = Child<GUI::TextSlider>(slider)->GetEdit();
        // Selecting the old text first makes the typed characters replace it instead of being
        // added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Drags a slider's handle to the position of `value`.
    void Drag(const char *slider, float value)
    {
        GUI::FloatSlider *handle = Child<GUI::TextSlider>(slider)->GetSlider();
        // The handle is held down while it moves, so the slider goes through press, move and
        // release as in a real drag. The value is in the unit the slider shows: 40 on "Size" in
        // millimetres stores 4.0 in the tool.
        handle->setSliderDown(true);
        handle->setSliderPosition(handle->ToPosition(value));
        handle->setSliderDown(false);
    }
    // Picks the combo entry of that text from its open list with the mouse.
    void Choose(const char *combo, const QString &text)
    {
        auto *box = Child<QComboBox>(combo);
        const int index = box->findText(text);
        // A failed ASSERT leaves only this helper; the calling test carries on with the combo
        // unchanged.
        ASSERT_GE(index, 0) << qPrintable(text);
        box->showPopup();
        QAbstractItemView *view = box->view();
        const QRect cell = view->visualRect(view->model()->index(index, 0));
        // Item views take mouse input on their viewport, and visualRect gives the cell in viewport
        // coordinates, so the click has to go there and not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(box->currentIndex(), index);
    }
    // Clicks near the top left corner, over the box itself. The centre of a check box stretched
    // across a row can lie beyond its text, where a click does not toggle it.
    void Click(const char *box) { QTest::mouseClick(Child<QCheckBox>(box), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Saves a plain grey square of `side` pixels in the test's temporary folder and returns its
    // full path. The image format follows from the extension in `name`.
    QString WriteStamp(const QString &name, int side)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(QColor(200, 200, 200));
        const QString path = m_temp.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    UnitScene m_units;
    GUI::PanelServices::Quiet m_settings;
    RecordingTrays m_trays;
    BrushModals m_modals;
    // Declared last, so it would be destroyed before the services above even if TearDown had not
    // already reset it.
    std::unique_ptr<GUI::PropertiesDialog> m_window;
};

// One line per tool: which groups show and which widgets are shown or enabled.
QString Summary(const GUI::BrushProperties &panel)
{
    // isHidden looks at the widget's own flag and not at its parents. That is why the "Translate"
    // row expects no groups and still strength1: the groups are hidden, the slider inside was not
    // hidden itself.
    const auto shown = [&panel](const char *name) {
        QWidget *widget = panel.findChild<QWidget *>(QLatin1String(name));
        return widget && !widget->isHidden() ? 1 : 0;
    };
    // Unlike the hidden flag, the enabled state does follow the parents: a widget inside a
    // disabled group counts as disabled.
    const auto enabled = [&panel](const char *name) {
        QWidget *widget = panel.findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isEnabled() ? 1 : 0;
    };
    QString groups;
    // Stamp and Stroke share an initial, so "FSSPA" means that all five groups show and "FA" that
    // only Falloff and Advanced do.
    for (const char *group : {"Falloff", "Stamp", "Stroke", "Pen Pressure", "Advanced"})
        if (shown(group))
            groups += QLatin1Char(group[0]);
    const auto *direction = panel.findChild<QComboBox *>(QStringLiteral("Direction"));
    // Two-digit entries pack two flags, the first as tens: plane11 means UpdatePlane and
    // WholeStroke are both enabled, overlap10 that PreventOverlap is shown but disabled. The
    // direction entry is count:index, with count 0 when the combo is hidden or disabled, so dir5:3
    // is the fourth of five entries and dir0:1 an unusable combo that still holds index 1.
    return QStringLiteral("%1 strength%2 invert%3 select%4 dir%5:%6 size%7 flood%8 stamp%9 plane%10 through%11 "
                          "layers%12 overlap%13 buildup%14 smooth%15 min%16")
        .arg(groups.isEmpty() ? QStringLiteral("-") : groups)
        .arg(shown("Strength"))
        .arg(shown("InvertFunction"))
        .arg(shown("SelectionMode"))
        .arg(shown("Direction") && enabled("Direction") ? direction->count() : 0)
        .arg(direction->currentIndex())
        .arg(enabled("Size"))
        .arg(enabled("Flood"))
        .arg(enabled("ImportButton"))
        .arg(enabled("UpdatePlane") * 10 + enabled("WholeStroke"))
        .arg(enabled("ProjectThrough"))
        .arg(enabled("AffectAllLayers"))
        .arg(shown("PreventOverlap") * 10 + enabled("PreventOverlap"))
        .arg(shown("BuildupRate") * 10 + enabled("BuildupRate"))
        .arg(shown("SmoothValues"))
        .arg(enabled("MinSize"));
}

// Runs every row through one window, so whatever the page hid or disabled for one tool must be
// restored for the next. The order of the rows is therefore part of the test.
TEST_F(BrushPanel, ShowsAndEnablesWhatEachKindOfToolUses)
{
    // The rows differ by type, group and stamp flag. Only the stamp-capable rows expect stamp1,
    // only the "selection" group swaps Strength for SelectionMode, and only "Flatten" gets the
    // plane boxes and loses ProjectThrough.
    struct Row {
        const char *name;
        int type;
        const char *group;
        // The stored direction number, which is not always the combo index: 11 on the "Move" row
        // is expected at index 3.
        int direction;
        bool stampCapable;
        const char *expected;
    };
    // Groups by initial: Falloff, Stamp, Stroke, Pen Pressure, Advanced.
    const Row rows[] = {
        {"Soft", 1, "sculpting", 1, true,
         "FSSPA strength1 invert1 select0 dir9:1 size1 flood1 stamp1 plane0 through1 layers0 overlap11 buildup11 "
         "smooth0 min1"},
        {"Move", 3, "deform", 11, false,
         "FA strength1 invert0 select0 dir5:3 size1 flood0 stamp0 plane0 through1 layers0 overlap0 buildup0 smooth0 "
         "min0"},
        {"Smooth", 4, "sculpting", 1, false,
         "FSSPA strength1 invert1 select0 dir0:1 size1 flood1 stamp0 plane0 through1 layers1 overlap10 buildup10 "
         "smooth0 min1"},
        {"Objects", 5, "selection", 1, false,
         "A strength0 invert1 select1 dir0:1 size0 flood1 stamp0 plane0 through1 layers0 overlap0 buildup0 smooth0 "
         "min0"},
        {"Faces", 6, "selection", 1, false,
         "A strength0 invert1 select1 dir0:1 size1 flood1 stamp0 plane0 through1 layers0 overlap0 buildup0 smooth0 "
         "min0"},
        {"Flatten", 18, "sculpting", 2, false,
         "FSSPA strength1 invert1 select0 dir9:2 size1 flood1 stamp0 plane11 through0 layers0 overlap10 buildup10 "
         "smooth0 min1"},
        {"Pinch", 2, "deform", 1, false,
         "FA strength1 invert0 select0 dir0:1 size1 flood1 stamp0 plane0 through1 layers0 overlap0 buildup0 smooth0 "
         "min1"},
        {"Mask", 13, "propPaint", 1, true,
         "FSSPA strength1 invert1 select0 dir0:1 size1 flood1 stamp1 plane0 through1 layers0 overlap0 buildup0 "
         "smooth1 min1"},
        {"Translate", 22, "transform", 1, false,
         "- strength1 invert1 select0 dir0:1 size1 flood1 stamp0 plane0 through1 layers0 overlap0 buildup0 smooth0 "
         "min1"},
        // Back from a transform tool, the page shows again.
        {"Soft B", 1, "sculpting", 1, true,
         "FSSPA strength1 invert1 select0 dir9:1 size1 flood1 stamp1 plane0 through1 layers0 overlap11 buildup11 "
         "smooth0 min1"},
    };
    // The rows reuse names of default tools such as "Soft", so the defaults are removed and the
    // list holds just the tools added below.
    Brush::Tools().clear();
    for (const Row &row : rows) {
        // Adds the row's name to each failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        Brush *tool = AddTool(0, QLatin1String(row.name), QString(), row.type, QLatin1String(row.group),
                              row.direction, 25, 15, row.stampCapable, true, false, false);
        ASSERT_NE(tool, nullptr);
        GUI::BrushProperties *panel = Show(tool);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Summary(*panel).toStdString(), row.expected);
        EXPECT_EQ(m_window->GetShownName(), QLatin1String(row.name));
    }
}

TEST_F(BrushPanel, WithoutAToolShowsAnEmptyPageAndWritesNoTool)
{
    GUI::BrushProperties *panel = Show(nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_interface->m_pCurrentTool, nullptr);
    EXPECT_EQ(m_window->GetShownName(), QString());
    EXPECT_FALSE(Child<QWidget>("Size")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("Falloff")->isEnabled());
    // The stroke preferences still apply: they belong to no tool.
    Type("PositionJitter", QStringLiteral("30"));
    // Jitter is typed as a percentage and stored as a fraction, so 30 becomes 0.3.
    EXPECT_FLOAT_EQ(m_settings.GetBrushPanelSettings().stroke.positionJitter, 0.3f);
    Click("CurvedStroke");
    // No result is checked for the box click, this call or the update: with no current tool there
    // is nothing to write into, and they only have to return.
    panel->SetBrushSize(10.0f);
    panel->Update();

    Show(Tool("Soft"));
    EXPECT_TRUE(Child<QWidget>("Size")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("Falloff")->isEnabled());
    // Compares addresses: the graph edits the tool's own curve in place, not a copy of it.
    EXPECT_EQ(Child<GUI::CurveEditor>("FalloffCurve")->GetCurve(), &Tool("Soft")->m_falloff);

    // The tool goes: the graph keeps no pointer into it.
    m_interface->m_pCurrentTool = nullptr;
    // The tool was cleared directly in the interface, so this refresh is what makes the page look
    // at the current tool again.
    m_window->GetPanel()->Refresh();
    EXPECT_EQ(Child<GUI::CurveEditor>("FalloffCurve")->GetCurve(), nullptr);
}

// A tray falloff replaces the points of the tool's own curve: the graph follows at the next
// refresh, its handles included.
TEST_F(BrushPanel, TheGraphFollowsAFalloffCopiedIntoTheSameCurve)
{
    Brush *soft = Tool("Soft");
    Show(soft);
    auto *graph = Child<GUI::CurveEditor>("FalloffCurve");
    // Establishes that the graph already holds this curve. The copy below keeps the same address,
    // so comparing pointers alone could not reveal the change.
    ASSERT_EQ(graph->GetCurve(), &soft->m_falloff);
    General::NURBSCurve picked(3);
    for (General::Vector p : {General::Vector(0.0f, 1.0f, 0.0f), General::Vector(0.2f, 0.2f, 0.0f),
                              General::Vector(0.5f, 0.8f, 0.0f), General::Vector(0.8f, 0.1f, 0.0f),
                              General::Vector(1.0f, 0.0f, 0.0f)})
        picked.InsertControlPoint(p, -1);
    soft->m_falloff = picked;
    m_window->GetPanel()->Refresh();
    // One handle for each of the five points inserted above. A stale graph would still hold the
    // handles of the default falloff.
    ASSERT_EQ(int(graph->GetHandles().size()), 5);
    for (const GUI::CPBox *handle : graph->GetHandles()) {
        const General::Vector point = soft->m_falloff.GetControlPoint(handle->m_iIndex);
        const QPoint expected = graph->PointToPixel(point.x, point.y);
        // A few pixels are allowed because the centre of a widget is rounded to whole pixels.
        EXPECT_LE((handle->geometry().center() - expected).manhattanLength(), 3) << handle->m_iIndex;
    }
}

TEST_F(BrushPanel, SizeAndStrengthAreShownInTheUsersLengthUnit)
{
    Brush *soft = Tool("Soft");
    // The flag that the RememberSize box clears.
    soft->m_bSharedSize = false;
    soft->SetSize(2.5f);
    m_units.unit = 0;  // millimetres: 10 to the centimetre
    Show(soft);
    // The tool stores centimetres and the page shows millimetres: 2.5 becomes 25, and the slider's
    // top of 1000 stands for 100 in the tool.
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Size")->GetValue(), 25.0f);
    EXPECT_EQ(Child<GUI::TextSlider>("Size")->GetEdit()->text(), QStringLiteral("25.000"));
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Size")->GetSlider()->GetMaximum(), 1000.0f);

    Drag("Size", 40.0f);
    EXPECT_FLOAT_EQ(soft->GetSize(), 4.0f);
    Type("Size", QStringLiteral("40"));
    EXPECT_FLOAT_EQ(soft->GetSize(), 4.0f);
    // Strength is converted like a length too, so 50 typed is stored as 5.0.
    Type("Strength", QStringLiteral("50"));
    EXPECT_FLOAT_EQ(soft->GetStrength(), 5.0f);

    // Beyond the range: the tool's range widens to the typed size, up to the end a stroke
    // on the scene can use (100 without a mesh, as on the 2 units the tools were made for).
    soft->m_fSizeMaximum = soft->m_fStrengthMaximum = 50.0f;
    // The maxima were set directly in the tool, so the sliders learn of the narrower range of 50
    // only through this refresh.
    Panel()->Refresh();
    // 800 mm is 80 in the tool, above the maximum of 50, so both the size and the maximum become
    // 80 and the slider's top becomes 800.
    Type("Size", QStringLiteral("800"));
    EXPECT_FLOAT_EQ(soft->GetSize(), 80.0f);
    EXPECT_FLOAT_EQ(soft->m_fSizeMaximum, 80.0f);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Size")->GetSlider()->GetMaximum(), 800.0f);
    // 2000 mm would be 200, above the limit of 100, so size and maximum stop at 100 and the field
    // is rewritten to match. Its text keeps five digits, which gives "1000.0" here and "25.000"
    // earlier.
    Type("Size", QStringLiteral("2000"));
    EXPECT_FLOAT_EQ(soft->GetSize(), 100.0f);
    EXPECT_FLOAT_EQ(soft->m_fSizeMaximum, 100.0f);
    EXPECT_EQ(Child<GUI::TextSlider>("Size")->GetEdit()->text(), QStringLiteral("1000.0"));
    Type("Strength", QStringLiteral("1500"));
    EXPECT_FLOAT_EQ(soft->GetStrength(), 100.0f);
    EXPECT_FLOAT_EQ(soft->m_fStrengthMaximum, 100.0f);

    // A double click makes the current size the top of the range.
    soft->SetSize(3.0f);
    // Called directly in place of the double click. A size of 3.0 becomes the maximum, shown as 30
    // mm.
    Panel()->OnSizeReset();
    EXPECT_FLOAT_EQ(soft->m_fSizeMaximum, 3.0f);
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("Size")->GetSlider()->GetMaximum(), 30.0f);
}

// A window closed while a person is typing into one of its fields: the value typed reaches the
// tool while the window is still whole, not while it is being taken apart.
TEST_F(BrushPanel, AWindowClosedWhileAFieldIsTypedInKeepsTheValueTyped)
{
    Brush *soft = Tool("Soft");
    soft->m_bSharedSize = false;
    soft->SetSize(2.5f);
    m_units.unit = 0;  // millimetres
    Show(soft);
    m_window->activateWindow();
    // A field gets keyboard focus only in an active window, and without focus there would be no
    // edit in progress when the window closes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QLineEdit *edit = Child<GUI::TextSlider>("Size")->GetEdit();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("40"));
    // Return was never pressed, so the text is still pending here and closing the window has to
    // commit it. The tool is not owned by the window, so it can still be read afterwards: 40 mm is
    // 4.0.
    m_window.reset();
    EXPECT_FLOAT_EQ(soft->GetSize(), 4.0f);
}

TEST_F(BrushPanel, MoveDirectionsMapToTheirOwnListAndBack)
{
    Brush *move = Tool("Move");
    Show(move);
    auto *direction = Child<QComboBox>("Direction");
    ASSERT_EQ(direction->count(), 5);
    EXPECT_EQ(direction->currentIndex(), 0);  // "Screen", direction 9
    Choose("Direction", QStringLiteral("XZ"));
    EXPECT_EQ(move->m_iDirection, 11);
    Panel()->Refresh();
    // Direction 11 has to be translated back to index 3 of the move list; used directly as an
    // index it would lie outside the five entries.
    EXPECT_EQ(Child<QComboBox>("Direction")->currentIndex(), 3);
    // A direction the move list lacks shows no entry.
    move->m_iDirection = 5;
    Panel()->Refresh();
    // -1 is Qt's index for no selection.
    EXPECT_EQ(Child<QComboBox>("Direction")->currentIndex(), -1);

    Brush *soft = Tool("Soft");
    Show(soft);
    // The same combo is refilled for the new kind of tool. Here "Y" stores 6, so entries have to
    // be translated through the list that belongs to the tool shown.
    EXPECT_EQ(Child<QComboBox>("Direction")->count(), 9);
    Choose("Direction", QStringLiteral("Y"));
    EXPECT_EQ(soft->m_iDirection, 6);
}

TEST_F(BrushPanel, MirrorChoicesSetModeAxisAndLocalFlag)
{
    Show(Tool("Soft"));
    // Expected settings for one Mirror entry. The mode is 1 for an axis, -1 for "Tangent" and 0
    // for "Off"; the last two expect a zero axis and no local flag.
    struct Case {
        const char *entry;
        int mode;
        General::Vector axis;
        bool local;
    };
    for (const Case &c : {Case{"Local Y", 1, {0, 1, 0}, true}, Case{"X", 1, {1, 0, 0}, false},
                          Case{"Tangent", -1, {0, 0, 0}, false}, Case{"Local Z", 1, {0, 0, 1}, true},
                          Case{"Off", 0, {0, 0, 0}, false}}) {
        SCOPED_TRACE(c.entry);
        Choose("Mirror", QLatin1String(c.entry));
        const GUI::BrushPanelSettings settings = m_settings.GetBrushPanelSettings();
        EXPECT_EQ(settings.stroke.mirrorCount, c.mode);
        EXPECT_EQ(settings.stroke.mirrorAxis.x, c.axis.x);
        EXPECT_EQ(settings.stroke.mirrorAxis.y, c.axis.y);
        EXPECT_EQ(settings.stroke.mirrorAxis.z, c.axis.z);
        EXPECT_EQ(settings.mirrorLocal, c.local);
        // A refresh reads the same entry back.
        Child<QComboBox>("Mirror")->setCurrentIndex(0);
        // The combo was just moved to its first entry from code, which must not write to the
        // settings; only a person's choice does. If it did, this refresh would read back that
        // first entry and not the chosen one.
        Panel()->Refresh();
        EXPECT_EQ(Child<QComboBox>("Mirror")->currentText(), QLatin1String(c.entry));
    }
}

TEST_F(BrushPanel, StrokeAndStampSlidersConvertTheirValues)
{
    Show(Tool("Soft"));
    // Stroke Quality applies to curved strokes, Visibility to stamp drags.
    Click("CurvedStroke");
    Click("StampDrag");
    Type("StrokeQuality", QStringLiteral("100"));
    // Quality runs against spacing: 100 gives the smallest spacing, 0.005, and 0 the largest,
    // 0.505. Even the best quality keeps the spacing above zero.
    EXPECT_FLOAT_EQ(m_interface->m_fStrokeSpacing, 0.005f);
    Type("StrokeQuality", QStringLiteral("0"));
    EXPECT_FLOAT_EQ(m_interface->m_fStrokeSpacing, 0.505f);
    m_interface->m_fStrokeSpacing = 0.005f;
    // Checks the opposite direction: a spacing set directly must be turned back into its quality
    // on refresh, 0.005 into 100.
    Panel()->Refresh();
    EXPECT_FLOAT_EQ(Child<GUI::TextSlider>("StrokeQuality")->GetValue(), 100.0f);

    Type("StampVisibility", QStringLiteral("50"));
    EXPECT_FLOAT_EQ(m_interface->m_cStamp.GetFactor(), 0.5f);
    Type("StampRotate", QStringLiteral("180"));
    // Degrees are stored as radians, with 3.1415 for a half turn. The tolerance of 1e-6 is tighter
    // than the gap to 3.14159, so a conversion with more digits of pi would fail here.
    EXPECT_NEAR(m_interface->m_cStamp.m_fRotation, 3.1415f, 1e-6f);

    Type("ScaleJitter", QStringLiteral("25"));
    Click("FlipRandomizeY");
    Type("BuildupRate", QStringLiteral("12"));
    const GUI::BrushPanelSettings settings = m_settings.GetBrushPanelSettings();
    EXPECT_FLOAT_EQ(settings.stroke.scaleJitter, 0.25f);
    EXPECT_TRUE(settings.stroke.flipRandomizeY);
    // Unlike the jitter, which goes from 25 to 0.25, the build-up rate is stored as typed.
    EXPECT_EQ(settings.buildupRate, 12);
}

TEST_F(BrushPanel, BoxesWriteTheToolAndEnableWhatDependsOnThem)
{
    Brush *soft = Tool("Soft");
    Show(soft);
    // RadiusPercentage depends on PreventOverlap, and StretchStamp on StampDrag. Each is checked
    // as disabled before its box is clicked, so the enabling can only come from that click.
    EXPECT_FALSE(Child<QWidget>("RadiusPercentage")->isEnabled());
    Click("PreventOverlap");
    EXPECT_TRUE(soft->m_bSpacedDab);
    EXPECT_TRUE(Child<QWidget>("RadiusPercentage")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("StretchStamp")->isEnabled());
    Click("StampDrag");
    EXPECT_TRUE(soft->m_bDeferredStroke);
    EXPECT_TRUE(Child<QWidget>("StretchStamp")->isEnabled());
    Click("RememberSize");
    // The box and the flag are opposites: ticking RememberSize clears the shared flag.
    EXPECT_FALSE(soft->m_bSharedSize);
    Click("InvertFunction");
    EXPECT_TRUE(soft->m_bInvert);
    Type("MinSize", QStringLiteral("60"));
    EXPECT_EQ(soft->m_iMinSizePercent, 60);
}

// A tool other than flatten never takes the plane settings, whatever the widgets hold.
TEST_F(BrushPanel, PlaneSettingsAreWrittenOnlyForTheFlattenTool)
{
    Brush *flatten = Tool("Flatten");
    Show(flatten);
    Click("WholeStroke");
    EXPECT_TRUE(flatten->m_bSurface);
    Click("UpdatePlane");
    // UpdatePlane starts ticked and WholeStroke unticked, so one click on each moves both away
    // from their defaults. The soft tool's values can then be told apart from these.
    EXPECT_FALSE(flatten->m_bPlaneUpdate);

    // The boxes keep the flatten tool's values while the soft tool is shown.
    Brush *soft = Tool("Soft");
    Show(soft);
    EXPECT_TRUE(Child<QCheckBox>("WholeStroke")->isChecked());
    // Clicking an unrelated box makes the page write to the soft tool. The smooth-stroke flag
    // proves that the write happened, and the two plane flags below that it left them out.
    Click("CurvedStroke");
    EXPECT_TRUE(soft->m_bSmoothStroke);
    EXPECT_FALSE(soft->m_bSurface);
    EXPECT_TRUE(soft->m_bPlaneUpdate);
}

TEST_F(BrushPanel, StampPreviewIsReadOnlyWhenTheStampChanges)
{
    const QString path = WriteStamp(QStringLiteral("dots.png"), 16);
    Show(Tool("Soft"));
    ASSERT_TRUE(m_interface->SetStamp(path));
    GUI::BrushProperties *panel = Panel();
    panel->Refresh();
    auto *image = Child<QLabel>("Image");
    // The 16-pixel image is scaled to the fixed preview size.
    EXPECT_EQ(image->pixmap().size(), QSize(130, 130));
    EXPECT_EQ(Child<QLineEdit>("ImageName")->text(), QStringLiteral("dots"));
    EXPECT_TRUE(Child<QWidget>("Off")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("Off")->isChecked());
    // The read count and the pixmap's cache key are kept as a baseline. Qt gives a new key to new
    // pixmap contents, so an unchanged key means the picture was not rebuilt.
    const int reads = panel->GetPreviewReads();
    const qint64 key = image->pixmap().cacheKey();

    // Dragging sliders refreshes the panel many times; the file is gone and never read.
    ASSERT_TRUE(QFile::remove(path));
    // Each drag refreshes the page while the stamp file no longer exists, so a preview that went
    // back to the disk would raise the count or change the picture.
    for (float strength : {10.0f, 20.0f, 30.0f})
        Drag("Strength", strength);
    Type("StampVisibility", QStringLiteral("40"));
    EXPECT_EQ(panel->GetPreviewReads(), reads);
    EXPECT_EQ(image->pixmap().cacheKey(), key);

    // A new stamp makes a new picture.
    const QString other = WriteStamp(QStringLiteral("grid.png"), 8);
    m_modals.file = other;
    m_trays.folders[QStringLiteral("Stamp")] = QStringLiteral("/start");
    QTest::mouseClick(Child<QPushButton>("ImportButton"), Qt::LeftButton);
    // The chooser opens in the folder remembered for stamps. After a successful pick the folder of
    // the chosen file takes its place, as checked below.
    EXPECT_EQ(m_modals.starts, QStringList{QStringLiteral("/start")});
    EXPECT_EQ(m_interface->m_pCurrentTool->m_sStampFile, other);
    EXPECT_EQ(m_trays.folders[QStringLiteral("Stamp")], m_temp.path());
    // Exactly one more read: the refreshes set off by the import must not load the picture again.
    EXPECT_EQ(panel->GetPreviewReads(), reads + 1);
    EXPECT_NE(image->pixmap().cacheKey(), key);
    EXPECT_EQ(Child<QLineEdit>("ImageName")->text(), QStringLiteral("grid"));

    // "Off" switches the stamp off.
    Click("Off");
    EXPECT_FALSE(m_interface->m_cStamp.m_bEnabled);
    EXPECT_TRUE(Recorder().LogContains(QStringLiteral("Stamp deactivated")));

    // A cancelled chooser changes nothing.
    m_modals.file.clear();
    QTest::mouseClick(Child<QPushButton>("ImportButton"), Qt::LeftButton);
    EXPECT_EQ(m_interface->m_pCurrentTool->m_sStampFile, other);
}

TEST_F(BrushPanel, StoreToWithoutAStampOpensNothingButTakesThePress)
{
    Show(Tool("Soft"));
    m_interface->m_cStamp.Release();
    Panel()->Refresh();
    EXPECT_FALSE(Child<QWidget>("Off")->isEnabled());
    auto *store = Child<QPushButton>("StampStore");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), store->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The filter is called directly with a made-up press. True means the event is consumed and
    // does not reach the button, even though no menu opens.
    EXPECT_TRUE(Panel()->eventFilter(store, &press));
    EXPECT_EQ(m_modals.menus, 0);
    // The falloff's menu opens for the current tool, the stamp's once there is a stamp.
    EXPECT_TRUE(Panel()->eventFilter(Child<QPushButton>("FalloffStore"), &press));
    EXPECT_EQ(m_modals.menus, 1);
    ASSERT_TRUE(m_interface->SetStamp(WriteStamp(QStringLiteral("kept.png"), 4)));
    EXPECT_TRUE(Panel()->eventFilter(store, &press));
    EXPECT_EQ(m_modals.menus, 2);
}

TEST_F(BrushPanel, AdoptingABrushNodeMakesThatToolCurrent)
{
    m_interface->ApplyTrayItem(Tool("Soft"), false);
    // The page finds the tool through the node's name, so the node has to carry the exact name of
    // an existing tool.
    General::Node smooth(QStringLiteral("Smooth"));
    m_window->BuildPanel(QStringLiteral("Brush"), &smooth);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(m_interface->m_pCurrentTool, Tool("Smooth"));
    EXPECT_TRUE(m_trays.checked.contains(QStringLiteral("Tool:Smooth")));
    EXPECT_EQ(m_window->GetShownName(), QStringLiteral("Smooth"));

    // A page of the tool already current selects nothing again.
    m_window->ReleaseNode();
    m_trays.checked.clear();
    m_window->BuildPanel(QStringLiteral("Brush"), &smooth);
    EXPECT_TRUE(m_trays.checked.isEmpty());
    // The node is a local variable and the window lives until TearDown, so it has to be released
    // before the test returns.
    m_window->ReleaseNode();
}

TEST_F(BrushPanel, AdoptingAStampNodeLoadsThatStampOnce)
{
    m_interface->ApplyTrayItem(Tool("Soft"), false);
    const QString path = WriteStamp(QStringLiteral("spots.png"), 8);
    // A stamp node is identified by its image path, which serves as its name.
    General::Node stamp(path);
    m_window->BuildPanel(QStringLiteral("Stamp"), &stamp);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(m_interface->m_cStamp.GetFileName(), path);
    EXPECT_TRUE(m_interface->m_cStamp.m_bEnabled);
    EXPECT_EQ(Tool("Soft")->m_sStampFile, path);
    EXPECT_TRUE(m_trays.checked.contains(QStringLiteral("Stamp:") + path));

    // The same path again: no reload, the active flag stays as the user left it.
    m_interface->m_cStamp.m_bEnabled = false;
    // The serial marks the loaded pixels, so an equal value afterwards shows that they were not
    // loaded again. The flag was switched off first because loading a stamp switches it on.
    const unsigned serial = m_interface->m_cStamp.GetPixelSerial();
    m_window->ReleaseNode();
    m_window->BuildPanel(QStringLiteral("Stamp"), &stamp);
    EXPECT_EQ(m_interface->m_cStamp.GetPixelSerial(), serial);
    EXPECT_FALSE(m_interface->m_cStamp.m_bEnabled);
    m_window->ReleaseNode();
}

TEST_F(BrushPanel, GroupsAndNamesAreLaidOutOnce)
{
    GUI::BrushProperties *panel = Show(Tool("Soft"));
    // Takes direct children only, so frames nested inside a group are left out. They come in the
    // order they were added to the page, which is what the title list checks.
    const QList<GUI::CollapsableFrame *> groups =
        panel->findChildren<GUI::CollapsableFrame *>(Qt::FindDirectChildrenOnly);
    QStringList titles;
    for (GUI::CollapsableFrame *group : groups)
        titles << group->objectName();
    EXPECT_EQ(titles, (QStringList{QString(), QStringLiteral("Falloff"), QStringLiteral("Stamp"),
                                   QStringLiteral("Stroke"), QStringLiteral("Pen Pressure"),
                                   QStringLiteral("Advanced")}));
    // The first frame has no name and its title row is hidden, so a person would have no way to
    // open it again; it must not fold.
    EXPECT_FALSE(groups[0]->IsFoldable());
    EXPECT_TRUE(groups[0]->GetTitleRow()->isHidden());
    for (int i = 1; i < groups.size(); ++i)
        EXPECT_TRUE(groups[i]->IsFoldable());
    // Every named widget is there once.
    QStringList seen;
    // Searches all levels, because findChild returns a single match and a second widget of the
    // same name would make every lookup by name ambiguous.
    for (QObject *child : panel->findChildren<QObject *>())
        // The frames' own title rows and the curve editor's point handles repeat by design.
        if (!child->objectName().isEmpty() && child->isWidgetType() &&
            !QStringList{QStringLiteral("hbox"), QStringLiteral("button"), QStringLiteral("cp")}.contains(
                child->objectName()))
            seen << child->objectName();
    for (const QString &name : seen)
        EXPECT_EQ(seen.count(name), 1) << qPrintable(name);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("Size_label"))->minimumWidth(),
              GUI::CollapsableFrame::kLabelWidth);

    // Renders the page into a picture for viewing by eye. The check needs a writable /tmp.
    EXPECT_TRUE(panel->grab().save(QStringLiteral("/tmp/brush_panel.png")));
}

TEST_F(BrushPanel, FloodButtonsAndTheUnconnectedSlotsActOnTheCurrentTool)
{
    Brush *soft = Tool("Soft");
    GUI::BrushProperties *panel = Show(soft);
    QTest::mouseClick(Child<QPushButton>("Flood"), Qt::LeftButton);
    EXPECT_TRUE(Recorder().statusMessages.contains(QStringLiteral("flooding...")));

    const size_t falloffs = Brush::Falloffs().size();
    panel->KeepFalloff();
    // Has to hold before back() is read, because only then is the last entry the one just added.
    ASSERT_EQ(Brush::Falloffs().size(), falloffs + 1);
    EXPECT_EQ(Brush::Falloffs().back()->GetControlPointCount(), soft->m_falloff.GetControlPointCount());
    // The falloff list is shared by the whole program, so the added entry is removed to leave it
    // as it was for later tests.
    Brush::Falloffs().resize(falloffs);

    auto *curve = Child<GUI::CurveEditor>("FalloffCurve");
    General::NURBSCurve other(3);
    // Points the graph at a foreign curve, so that the reset has something to undo. `other` is
    // local, and the reset also takes the graph off it before it goes out of scope.
    curve->SetCurve(&other);
    panel->ResetFalloff();
    EXPECT_EQ(curve->GetCurve(), &soft->m_falloff);

    // The argument is a position in a list of operations, not a tool type: position 1 sets type 7.
    // A position beyond the list leaves the type alone.
    panel->UpdateOperation(1);
    EXPECT_EQ(soft->m_iType, 7);
    panel->UpdateOperation(7);  // past the list: nothing
    EXPECT_EQ(soft->m_iType, 7);

    // Announces that the failure below is intended. The count is compared with the one taken
    // before the call, so only what MakeSymmetrical adds is measured.
    Recorder().ExpectAssertionFailures();
    const int failures = Recorder().AssertionFailures();
    panel->MakeSymmetrical();
    EXPECT_EQ(Recorder().AssertionFailures(), failures + 1);
}

// Covers the case with nothing selected: the log still reports a count of 0, and the status line
// gets a message of its own.
TEST_F(BrushPanel, SetTopologyCountsTheAxesOfObjectsWithTwoSelectedFaces)
{
    GUI::BrushProperties *panel = Show(Tool("Soft"));
    panel->SetTopology();
    EXPECT_TRUE(Recorder().LogContains(QStringLiteral("0 topological axes found.")));
    // Guards the last() below, which must not be called on an empty list.
    ASSERT_FALSE(Recorder().statusMessages.isEmpty());
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("No topological axis found."));
}

}  // namespace
