// Keys pressed after a click on a list, a panel's field, a tray or the image browser,
// delivered as the keyboard delivers them: to the widget with the focus, passed on by what
// does not keep them. Each key reaches the commands once, whoever holds the focus, and does
// nothing else there; a field keeps what it edits with (typing, its own undo), also after a
// file window or a question; the image browser keeps its own keys after a click on any of
// its buttons; a click on what takes no keys elsewhere (the Layers list, a tray, a tab) gives
// them back to the window, also from a field that had them. Keys pressed while a step runs
// are not taken, and the status line says so once the step is over.
#include "LevelCommandsTest.h"

#include "app/startup/CommandSwitches.h"
#include "browser/ImageBrowser.h"
#include "browser/ImageBrowserDialog.h"
#include "browser/thumbnails/ThumbnailItem.h"
#include "browser/thumbnails/ThumbnailList.h"
#include "browser/viewer/ImageWidget.h"
#include "foundation/OperationBuffer.h"
#include "foundation/ShellServices.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/dialogs/PropertyList.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/panels/Frame.h"
#include "gui/panels/TabPanel.h"
#include "gui/status/ElidedLabel.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/Interface.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "viewport/view/SceneView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace apptest {

namespace {

// A click as a person's: on the widget at `at` (its middle when not given).
void Click(QWidget *widget, QPoint at = {})
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QApplication::processEvents();
}

// Brings forward, with a click on its tab, the tab of a dock frame that holds `page`.
void ClickTabOf(QWidget *page)
{
    // A tab's page sits in the tab panel's stack of pages.
    for (QWidget *up = page; up && up->parentWidget(); up = up->parentWidget())
        if (auto *panel = qobject_cast<GUI::TabPanel *>(up->parentWidget()->parentWidget());
            panel && panel->indexOf(up) >= 0) {
            const int index = panel->indexOf(up);
            Click(panel->tabBar(), panel->tabBar()->tabRect(index).center());
            ASSERT_EQ(panel->currentIndex(), index);
            return;
        }
    ADD_FAILURE() << "no tab holds " << page->objectName().toStdString();
}

// The panel brought forward by a click on its tab; null (a failure) when there is none.
template <class Panel>
Panel *Shown(Panel *panel)
{
    EXPECT_NE(panel, nullptr);
    if (panel)
        ClickTabOf(panel);
    return panel;
}

struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *handler;
};

// Ctrl+A before the digit: the Properties tab follows the last pick, the brush's page again.
const KeyCase kKeys[] = {{"Space", Qt::Key_Space, Qt::NoModifier, "Speed review mode"},
                         {"CtrlA", Qt::Key_A, Qt::ControlModifier, "Select all"},
                         {"Digit", Qt::Key_2, Qt::NoModifier, "Tool slot 2"},
                         {"Letter", Qt::Key_M, Qt::NoModifier, "Show brush indicator 2"},
                         {"CtrlZ", Qt::Key_Z, Qt::ControlModifier, "Undo"},
                         {"CtrlS", Qt::Key_S, Qt::ControlModifier, "Save scene"},
                         {"ShiftT", Qt::Key_T, Qt::ShiftModifier, "Toggle show textures"}};
constexpr int kKeyCount = int(std::size(kKeys));

// The current row of a list, then its selected rows, by their names.
QStringList RowsOf(const QTreeWidget &tree)
{
    QStringList rows{tree.currentItem() ? tree.currentItem()->text(0) : QString()};
    for (const QTreeWidgetItem *row : tree.selectedItems())
        rows << row->text(0);
    return rows;
}

class FocusKeysTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        CommandSwitches::s_bTest = true;  // the log names each handler a key reaches
    }
    void TearDown() override
    {
        CommandSwitches::s_bTest = false;
        LevelCommandsTest::TearDown();
    }

    // A key as the keyboard gives it: to the focus widget, or the active window without one.
    // How many times its handler ran.
    int Press(const KeyCase &key)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        EXPECT_NE(to, nullptr);
        if (!to)
            return -1;
        const QString ran = QStringLiteral("Handler %1 (").arg(QLatin1String(key.handler));
        return int(LogLines([&] {
                       QTest::keyClick(to, Qt::Key(key.key), key.modifiers);
                       QApplication::processEvents();
                   }).filter(ran).size());
    }
};

// Each focus holder is reached as a person reaches it; then every key once, counting what
// ran, and what the holder did with them.
TEST_F(FocusKeysTest, EachKeyReachesTheCommandsOnceWhoeverHoldsTheFocus)
{
    REQUIRE_WINDOW_GL();
    testsupport::FileAnswers files;
    UseModals(files);
    Build();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    const QString mesh = File(QStringLiteral("grid.obj"));
    WriteGrid(mesh, 4, 0.0f);
    ConsoleLines([&] { Controller().OpenFile(true, mesh, 0); });
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    FindFirstObject();
    Scene::GetCurrent()->m_sFileName = File(QStringLiteral("keys.tev"));
    // Three strokes, so that an undo has steps to take.
    for (int i = 0; i < 3; ++i)
        Stroke(QPoint(m_grid.left() + m_grid.width() / 4, m_grid.top() + (i + 1) * m_grid.height() / 4),
               QPoint(m_grid.right() - m_grid.width() / 4, m_grid.top() + (i + 1) * m_grid.height() / 4));
    // A folder of pictures in the image browser.
    QDir pictures(File(QStringLiteral("pictures")));
    ASSERT_TRUE(pictures.mkpath(QStringLiteral(".")));
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(pictures.filePath(QLatin1String(name))));
    }
    GUI::ImageBrowserDialog *browserTab = GUI::ImageBrowserDialog::First();
    ASSERT_NE(browserTab, nullptr);
    ImageBrowser &browser = *browserTab->GetBrowser();
    browser.ReadFolder(pictures.absolutePath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.IsFilling() && browser.ItemForPath(pictures.filePath("c.png")); },
                                20000));

    // The brush page's Strength field, after a triple-click as a person selects its text.
    const auto strengthField = [&](QWidget *&holds) {
        // The brush picked in its tray (again, after the first time): the Properties tab turns
        // back to its page from the mesh's, which the selection before the export showed.
        GUI::MTray *tray = Shown(GUI::FindTray(QStringLiteral("My Tools")));
        if (!tray)
            return false;
        Click(tray->GetGrid()->Buttons()[0]);
        GUI::PropertiesDialog *page = GUI::PropertiesDialog::First();
        EXPECT_NE(page, nullptr);
        auto *strength = page ? page->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Strength")) : nullptr;
        EXPECT_NE(strength, nullptr);
        if (!strength)
            return false;
        ClickTabOf(page);
        QLineEdit *edit = strength->GetEdit();
        Click(edit);
        QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
        Click(edit);
        holds = edit;
        return true;
    };
    // Typed over the whole text and Return: the brush takes the value.
    const auto strengthTakesTyping = [&] {
        auto *strength = GUI::PropertiesDialog::First()->GetPanel()->findChild<GUI::TextSlider *>(
            QStringLiteral("Strength"));
        ASSERT_NE(strength, nullptr);
        QLineEdit *edit = strength->GetEdit();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("25"));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(strength->GetValue(), 25.0f);
    };
    const auto exportSelection = [&] {
        files.save = File(QStringLiteral("selection.obj"));
        Key(Qt::Key_A, Qt::ControlModifier);
        ConsoleLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Export Selection")}); });
        Key(Qt::Key_D, Qt::ControlModifier);
    };

    struct Holder {
        std::string name;
        // The clicks a person makes; what should then hold the focus (null: any); false when
        // the holder is not there.
        std::function<bool(QWidget *&)> reach;
        // How many times each key's handler runs, in the order of kKeys.
        std::vector<int> runs;
        // What the holder did with the keys, checked after them.
        std::function<void()> after;
    };
    const std::vector<int> everyKeyOnce(kKeyCount, 1);
    // A field keeps what it edits with: letters, digits and a space type, Ctrl+A selects the
    // text, Ctrl+Z undoes the typing; Ctrl+S is no edit.
    const std::vector<int> fieldKeeps = {0, 0, 0, 0, 0, 1, 0};
    QStringList objectRows;
    std::vector<Holder> holders = {
        {"ObjectList",
         [&](QWidget *&holds) {
             GUI::SceneInfoDialog *list = Shown(GUI::SceneInfoDialog::First());
             if (!list)
                 return false;
             QTreeWidget *tree = list->GetTree();
             for (QTreeWidgetItemIterator row(tree); *row; ++row)
                 if (static_cast<GUI::OutlinerItem *>(*row)->GetType() == QLatin1String("Geometry")) {
                     // On its name, in the first column.
                     const QRect r = tree->visualItemRect(*row);
                     const int x = std::min(r.left() + tree->columnWidth(0) / 2, tree->viewport()->width() / 2);
                     Click(tree->viewport(), QPoint(x, r.center().y()));
                     break;  // the click may build the rows anew
                 }
             objectRows = RowsOf(*tree);
             holds = tree;
             return true;
         },
         everyKeyOnce,
         // No key moved the list's rows: neither type-ahead ("m" for the material), nor
         // Space, nor Ctrl+A; the rows highlighted are those of the meshes selected (Ctrl+Z
         // takes the row's pick back); Page Down runs its command alone; an arrow no command
         // takes moves the current row.
         [&] {
             QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
             const auto rowsOfSelection = [&] {
                 QStringList rows{objectRows.first()};
                 for (const Object *object : Interface::Get()->m_lSelection)
                     rows << object->GetObjectName();
                 return rows;
             };
             EXPECT_EQ(RowsOf(*tree), rowsOfSelection());
             EXPECT_EQ(Press({"PageDown", Qt::Key_PageDown, Qt::NoModifier, "Level down faces"}), 1);
             EXPECT_EQ(RowsOf(*tree), rowsOfSelection());
             QTest::keyClick(tree, Qt::Key_Down);
             EXPECT_NE(RowsOf(*tree).first(), objectRows.first());
         }},
        {"LayersList",
         [&](QWidget *&) {
             GUI::LayerList *layers = Shown(GUI::LayerList::First());
             if (!layers)
                 return false;
             GUI::QTvLayerList *tree = layers->GetTree();
             EXPECT_GT(tree->topLevelItemCount(), 0);
             if (tree->topLevelItemCount() > 0)
                 Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
             return true;
         },
         everyKeyOnce,
         {}},
        {"PanelField",
         [&](QWidget *&holds) {
             // The brush's page, as a click on the tool in use brings it back, whatever the
             // keys before left showing.
             GUI::MTray *tray = GUI::FindTray(QStringLiteral("My Tools"));
             EXPECT_NE(tray, nullptr);
             if (!tray || !tray->GetCurrentButton())
                 return false;
             ClickTabOf(tray);
             Click(tray->GetCurrentButton());
             auto *page = m_window->findChild<GUI::PropertiesDialog *>();
             EXPECT_NE(page, nullptr);
             if (!page)
                 return false;
             ClickTabOf(page);
             for (GUI::TextSlider *slider : page->findChildren<GUI::TextSlider *>())
                 if (slider->GetEdit()->isVisible()) {
                     Click(slider->GetEdit());
                     holds = slider->GetEdit();
                     return true;
                 }
             ADD_FAILURE() << "no field on the Properties page";
             return false;
         },
         fieldKeeps,
         {}},
        {"Tray",
         [&](QWidget *&) {
             GUI::MTray *tray = GUI::FindTray(QStringLiteral("My Tools"));
             EXPECT_NE(tray, nullptr);
             if (!tray)
                 return false;
             ClickTabOf(tray);
             Click(tray->GetGrid()->Buttons()[3]);
             return true;
         },
         everyKeyOnce,
         {}},
        {"BrushFieldAfterFileWindow",
         [&](QWidget *&holds) {
             exportSelection();
             EXPECT_TRUE(QFileInfo::exists(files.save));
             return strengthField(holds);
         },
         fieldKeeps, strengthTakesTyping},
        // The same name again: the file window, then the question whether to overwrite it.
        {"BrushFieldAfterQuestion",
         [&](QWidget *&holds) {
             const int asked = int(Recorder().questionButtons.size());
             exportSelection();
             EXPECT_EQ(int(Recorder().questionButtons.size()), asked + 1);
             return strengthField(holds);
         },
         fieldKeeps, strengthTakesTyping},
        // The name editor of a layer, opened by a double-click on the layer's name: it takes
        // the keys at once, and Return gives them back to the window with the name taken.
        {"LayerNameEditor",
         [&](QWidget *&holds) {
             GUI::LayerList *layers = Shown(GUI::LayerList::First());
             if (!layers)
                 return false;
             GUI::QTvLayerList *tree = layers->GetTree();
             tree->setCurrentItem(tree->topLevelItem(0));
             layers->RunMenuCommand(GUI::LayerList::kNewLayer);
             QApplication::processEvents();
             EXPECT_EQ(grid.LayerCount(), 1);
             if (grid.LayerCount() != 1)
                 return false;
             const QList<QTreeWidgetItem *> rows =
                 tree->findItems(grid.GetLayerByIndex(0)->GetName(), Qt::MatchExactly, GUI::QTvLayerList::kName);
             QTreeWidgetItem *row = rows.value(0);
             EXPECT_NE(row, nullptr);
             if (!row)
                 return false;
             tree->scrollToItem(row);
             const QModelIndex name = tree->indexFromItem(row, GUI::QTvLayerList::kName);
             const QPoint at = tree->visualRect(name).center();
             Click(tree->viewport(), at);
             QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
             QApplication::processEvents();
             holds = tree->indexWidget(name);
             EXPECT_NE(holds, nullptr) << "no name editor";
             return holds != nullptr;
         },
         fieldKeeps,
         [&] {
             auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
             ASSERT_NE(edit, nullptr);
             edit->setText(QStringLiteral("Wrinkles"));
             QTest::keyClick(edit, Qt::Key_Return);
             QApplication::processEvents();
             ASSERT_EQ(grid.LayerCount(), 1);
             EXPECT_EQ(grid.GetLayerByIndex(0)->GetName(), QStringLiteral("Wrinkles"));
             EXPECT_EQ(QApplication::focusWidget(), m_window.get());
             EXPECT_EQ(Press(kKeys[2]), 1);
         }},
    };
    // The image browser with a picture clicked, then one of its buttons, on the browser's
    // tab: its keys step through the pictures and toggle the channels; the others reach the
    // commands. The buttons that leave the folder (open, parent, back, forward, reread) are
    // not tried: the picture clicked goes with the folder.
    ThumbnailItem *picked = nullptr;
    bool greenBefore = true;
    for (const char *button : {"HideShow", "SetStamp", "SetStencil", "SetPlane", "SetTexture", "SetFlatColor",
                               "RefreshImage", "ScaleToFit", "RotateLeft", "RotateRight", "AdditionalFunctions",
                               "UpDown"})
        holders.push_back(
            {std::string("ImageBrowserAfter") + button,
             [&, button](QWidget *&holds) {
                 ClickTabOf(browserTab);
                 // The list of pictures shown again, should a button before have hidden it.
                 if (!browser.GetThumbnailList()->isVisible())
                     browser.slotHideThumbnailList();
                 picked = browser.ItemForPath(pictures.filePath(QStringLiteral("a.png")));
                 Click(picked);
                 auto *pressed = browser.findChild<QToolButton *>(QLatin1String(button));
                 EXPECT_NE(pressed, nullptr) << button;
                 if (!pressed)
                     return false;
                 Click(pressed);
                 holds = nullptr;
                 greenBefore = browser.GetImageWidget()->Channel(1);
                 EXPECT_TRUE(browserTab->isAncestorOf(QApplication::focusWidget()));
                 return true;
             },
             {0, 1, 0, 1, 1, 1, 1},
             [&] {
                 EXPECT_NE(browser.GetThumbnailList()->Current(), picked);
                 EXPECT_NE(browser.GetImageWidget()->Channel(1), greenBefore);
             }});

    for (const Holder &holder : holders) {
        SCOPED_TRACE(holder.name);
        QWidget *holds = nullptr;
        ASSERT_TRUE(holder.reach(holds));
        if (holds)
            ASSERT_EQ(QApplication::focusWidget(), holds)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The pointer goes back over the view, as a person's does before a key.
        if (View().isVisible())
            MoveTo(m_grid.center());
        for (int k = 0; k < kKeyCount; ++k)
            EXPECT_EQ(Press(kKeys[k]), holder.runs[size_t(k)]) << kKeys[k].name;
        if (holder.after)
            holder.after();
    }
}

// Keys pressed while a subdivision runs are not taken: the level stays the new one, and the
// status line says so once the step is over, once; a step without such keys says nothing of it.
TEST_F(FocusKeysTest, KeysPressedDuringALongStepAreToldOnceItIsOver)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    const QString told =
        QStringLiteral("Keys pressed during the last step were not taken: only Escape acts while a step runs");

    const struct {
        const char *name;
        int keys;  // Page Up presses waiting when the step starts
    } steps[] = {{"TwoKeys", 2}, {"NoKey", 0}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        Tevrin::SetStatusMessage(0, QStringLiteral("before"));
        // The keys wait in the queue from the moment the command starts; its first pass of
        // events takes them in, the pass being due when it starts.
        WaitForPassDue();
        bool posted = false;
        int sawBusy = 0;
        Recorder().onBusyCursor = [&](bool busy) {
            if (busy && !posted)
                for (int i = 0; i < step.keys; ++i)
                    QCoreApplication::postEvent(m_window.get(),
                                                new QKeyEvent(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier));
            posted = true;
        };
        const int levels = grid.LevelCount();
        const QStringList log = LogLines([&] {
            QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ShiftModifier);
            sawBusy = m_window->IsBusy() ? 1 : 0;
        });
        Recorder().onBusyCursor = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(sawBusy, 0);
        ASSERT_EQ(grid.LevelCount(), levels + 1);
        EXPECT_EQ(grid.m_pActiveLevel, grid.GetLevel(levels)) << "a Page Up acted";
        EXPECT_EQ(log.filter(QStringLiteral("Handler Level up faces (")).size(), 0);
        if (step.keys)
            EXPECT_EQ(m_window->GetStatusMessage(), told);
        else
            EXPECT_NE(m_window->GetStatusMessage(), told);
    }
}

// A close of the window that comes while a subdivision runs (the window manager's close, File >
// Exit and Ctrl+Q all reach the window's close) neither asks in the middle of the command nor
// ends unasked: the question comes once the step is over, on a saved scene as on one never
// saved. Answered Cancel, the window stays with the new level.
TEST_F(FocusKeysTest, ACloseDuringALongStepAsksOnceTheStepIsOver)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const QString asked = QStringLiteral("Exit: Scene was modified. Do you wish to save?");
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "never saved");
        if (saved) {
            Scene::GetCurrent()->m_sFileName = File(QStringLiteral("close.tev"));
            ASSERT_TRUE(Controller().SaveScene(false));
            ASSERT_FALSE(Scene::GetCurrent()->DiffersFromFile());
        } else {
            Scene::GetCurrent()->m_sFileName.clear();
        }
        Recorder().Clear();
        Recorder().answers = {2};
        WaitForPassDue();
        bool posted = false;
        int askedDuring = -1;
        Recorder().onBusyCursor = [&](bool busy) {
            if (busy && !posted)
                QCoreApplication::postEvent(m_window.get(), new QCloseEvent);
            posted = true;
            if (!busy && askedDuring < 0)
                askedDuring = int(Recorder().boxes.size());
        };
        const int levels = grid.LevelCount();
        Key(Qt::Key_D, Qt::ShiftModifier);
        Recorder().onBusyCursor = nullptr;
        EXPECT_EQ(askedDuring, 0) << "asked while the step ran";
        ASSERT_EQ(grid.LevelCount(), levels + 1);
        QApplication::processEvents();
        EXPECT_EQ(Recorder().boxes, QStringList{asked});
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_FALSE(m_window->IsQuitting());
    }
}

// A close taken while a step runs says on the status line, on yellow, that Exit comes once the
// step is over and asks first, and the words of each later phase of the step (its progress
// names them) keep that note on yellow; once the step is over the question comes, and after a
// Cancel the line no longer says the program will exit. The step is given as the program's long steps give it to the shell:
// busy, phases of progress with event passes between them, words of its outcome.
TEST_F(FocusKeysTest, AClosesNoteStaysOnTheStatusLineWhileTheStepRuns)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const QString waits = QStringLiteral(
        "Exit comes when the step is over, asking first if there are changes to save; Escape stops the step.");
    const QString said = QStringLiteral("Subdivided grid to level 1.");
    const auto shown = [this] { return m_window->GetStatusLabel()->text(); };
    // At a window 1280 pixels wide the note shows whole beside the progress and the face
    // counts of a large mesh, which show whole as well.
    m_window->resize(1280, m_window->height());
    Tevrin::SetInfoText(QStringLiteral("Visible polys: 4456448  Selected polys: 4456448"));
    QApplication::processEvents();
    const auto whole = [this] {
        const GUI::ElidedLabel &label = *m_window->GetStatusLabel();
        return ::testing::Message() << label.width() << " px for "
                                    << label.fontMetrics().horizontalAdvance(label.text()) << " px of text beside "
                                    << m_window->GetInfoLabel()->width() << " px of view words, a window "
                                    << m_window->width() << " px wide";
    };
    Recorder().Clear();
    Recorder().answers = {2};
    General::ShellServices &shell = General::Shell();
    shell.SetBusyCursor(true);
    shell.ProgressStart(QStringLiteral("mapping..."), 4);
    QCoreApplication::postEvent(m_window.get(), new QCloseEvent);
    // The step's event passes are spaced in time: some, as a step runs, until one takes the close.
    for (int pass = 0; pass < 500 && !shown().contains(waits); ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shell.ProcessEvents();
    }
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("mapping... ") + waits);
    EXPECT_EQ(m_window->GetStatusState(), 1);
    for (const char *phase : {"subdividing...", "calculating normals...", "unmapping..."}) {
        shell.ProgressStart(QLatin1String(phase), 4);
        shell.ProcessEvents();
        EXPECT_EQ(shown(), QLatin1String(phase) + QLatin1Char(' ') + waits);
        EXPECT_EQ(m_window->GetStatusState(), 1) << phase;
        EXPECT_FALSE(m_window->GetStatusLabel()->IsElided()) << phase << ": " << whole();
        EXPECT_FALSE(m_window->GetInfoLabel()->IsElided()) << phase << ": " << whole();
    }
    shell.ProgressEnd();
    EXPECT_EQ(shown(), waits);
    EXPECT_EQ(m_window->GetStatusState(), 1);
    shell.SetStatusMessage(said, 0);
    EXPECT_EQ(shown(), said + QLatin1Char(' ') + waits);
    EXPECT_EQ(m_window->GetStatusState(), 1);
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << "asked while the step ran";
    shell.SetBusyCursor(false);
    QApplication::processEvents();
    EXPECT_EQ(Recorder().boxes, QStringList{QStringLiteral("Exit: Scene was modified. Do you wish to save?")});
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(shown(), said);
    EXPECT_EQ(m_window->GetStatusState(), 0);
    EXPECT_FALSE(m_window->GetInfoLabel()->IsElided()) << "the face counts beside a short message";
}

// Return in any field of any Properties page, docked or floating, ends the edit and gives the
// keys to the commands: the next key runs its command.
TEST_F(FocusKeysTest, ReturnInAnyPageFieldGivesTheKeysToTheCommands)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (const char *page : {"Brush", "Camera", "Geometry", "Light", "Material"})
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QLatin1String(page)});
    QApplication::processEvents();
    const KeyCase command = kKeys[6];
    int windows = 0;
    for (auto *window = GUI::PropertiesDialog::First(); window;
         window = static_cast<GUI::PropertiesDialog *>(window->GetNext())) {
        SCOPED_TRACE(window->GetTypeName().toStdString() + (window->window() == m_window.get() ? " docked" : ""));
        ++windows;
        if (window->window() == m_window.get() && !window->isVisible())
            ClickTabOf(window);
        std::vector<QWidget *> fields;
        for (QWidget *field : window->findChildren<QWidget *>()) {
            const auto *edit = qobject_cast<QLineEdit *>(field);
            const bool spin = qobject_cast<QAbstractSpinBox *>(field) != nullptr;
            // A spin box's own line edit is reached through the box.
            if ((!edit && !spin) || (edit && qobject_cast<QAbstractSpinBox *>(edit->parentWidget())))
                continue;
            if (field->isVisible() && field->isEnabled() && (field->focusPolicy() & Qt::ClickFocus) &&
                !(edit && edit->isReadOnly()))
                fields.push_back(field);
        }
        // The Geometry page shows the object's figures and holds no field.
        if (window->GetNode() && window->GetTypeName() != QLatin1String("Geometry"))
            EXPECT_FALSE(fields.empty());
        for (QWidget *field : fields) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + field->metaObject()->className() + " in " +
                         field->parentWidget()->metaObject()->className());
            // A floating page counts as active while the main window is (they share the
            // activation), so the wait is for the page's own window; and the X server tells of an
            // activation after the fact, so a window shown or raised before may take it back after
            // the wait. Only a click while the page's window stays the active one counts.
            QWidget *holder = field->window();
            const auto holds = [holder] { return QApplication::activeWindow() == holder; };
            for (int attempt = 0; attempt < 5; ++attempt) {
                holder->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor(holds, 5000));
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
                QApplication::processEvents();
                if (QApplication::focusWidget() == field || holds())
                    break;
            }
            if (QApplication::focusWidget() != field) {
                ADD_FAILURE() << "the click gave the keys to "
                              << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                              : "nothing");
                continue;
            }
            QTest::keyClick(field, Qt::Key_Return);
            // From a floating page the keys come back once the X server has moved the
            // activation to the main window, which it tells after the fact.
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == m_window.get(); }, 5000))
                << "the keys stayed with "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            EXPECT_EQ(Press(command), 1) << "the key after Return runs its command";
        }
    }
    EXPECT_GE(windows, 5);
}

// Escape in any field, of every kind (a slider's field, a list's cell, a page's field, a tool
// window's field): the field shows again what it showed before the typing, the keys are the
// commands' at once, and a click on the Layers list then applies nothing: the page read anew
// shows the value before, the history and the scene stay as they were.
TEST_F(FocusKeysTest, EscapeInAnyFieldPutsBackTheValueBeforeAndAppliesNothing)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (const char *page : {"Brush", "Camera", "Light", "Material"})
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QLatin1String(page)});
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    GUI::QTvLayerList *tree = layers->GetTree();
    tree->setCurrentItem(tree->topLevelItem(0));
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    QApplication::processEvents();
    ASSERT_EQ(grid.LayerCount(), 1);
    const Layer3D &layer = *grid.GetLayerByIndex(0);
    const QString layerName = layer.GetName();
    m_window->GetInterface()->RunCommand("Texture bake");
    QApplication::processEvents();
    const QList<QDialog *> bakes = m_window->findChildren<QDialog *>(QStringLiteral("MapperDlg"));
    // A key whose command leaves the scene as it is.
    const KeyCase command = kKeys[3];

    // The row of the layer, found anew (the list rebuilds its rows).
    const auto layerRow = [&] {
        const QList<QTreeWidgetItem *> rows = tree->findItems(layerName, Qt::MatchExactly, GUI::QTvLayerList::kName);
        return rows.isEmpty() ? QModelIndex() : tree->indexFromItem(rows[0], GUI::QTvLayerList::kName);
    };
    struct Field {
        std::string name;
        QWidget *widget;
        // What the field's owner holds now, read anew.
        std::function<QString()> held;
    };
    std::vector<Field> fields;
    const auto addFields = [&](QWidget *window, const std::string &owner, const std::function<void()> &reread) {
        for (QWidget *field : window->findChildren<QWidget *>()) {
            auto *edit = qobject_cast<QLineEdit *>(field);
            const bool spin = qobject_cast<QAbstractSpinBox *>(field) != nullptr;
            if ((!edit && !spin) || (edit && qobject_cast<QAbstractSpinBox *>(edit->parentWidget())) ||
                !field->isEnabled() || !(field->focusPolicy() & Qt::ClickFocus) || (edit && edit->isReadOnly()))
                continue;
            QLineEdit *shown = edit ? edit : field->findChild<QLineEdit *>();
            fields.push_back({owner + " " + field->objectName().toStdString() + " in " +
                                  field->parentWidget()->objectName().toStdString(),
                              field, [shown, reread] {
                                  reread();
                                  return shown->text();
                              }});
        }
    };
    for (auto *window = GUI::PropertiesDialog::First(); window;
         window = static_cast<GUI::PropertiesDialog *>(window->GetNext()))
        addFields(window, window->GetTypeName().toStdString(), [window] { window->GetPanel()->Refresh(); });
    for (QDialog *bake : bakes)
        addFields(bake, "bake", [] {});
    EXPECT_GE(fields.size(), 10u);
    EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [](const Field &f) { return f.name == "Brush  in Size"; }))
        << "the brush's Size field";
    // The list's cells: the layer's transparency, and its name in the editor a double-click opens.
    const QModelIndex transparencyCell = layerRow().siblingAtColumn(GUI::QTvLayerList::kTransparency);
    if (auto *slider = qobject_cast<GUI::TextSlider *>(tree->indexWidget(transparencyCell)))
        fields.push_back(
            {"layer transparency", slider->GetEdit(), [&layer] { return QString::number(layer.GetStrength()); }});
    else
        ADD_FAILURE() << "no transparency cell";
    fields.push_back({"layer name", nullptr, [&layer] { return layer.GetName(); }});

    for (Field &f : fields) {
        SCOPED_TRACE(f.name);
        if (!f.widget) {  // the name editor, opened as a person opens it
            ClickTabOf(layers);
            const QPoint at = tree->visualRect(layerRow()).center();
            Click(tree->viewport(), at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            f.widget = tree->indexWidget(layerRow());
            ASSERT_NE(f.widget, nullptr) << "no name editor";
        }
        QWidget *field = f.widget;
        QWidget *holder = field->window();
        if (holder == m_window.get() && !field->isVisible())
            ClickTabOf(field);
        if (!field->isVisible())
            continue;  // a row the page hides for this node
        holder->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([holder] { return QApplication::activeWindow() == holder; }, 5000));
        if (QApplication::focusWidget() != field)
            Click(field, QPoint(4, field->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), field);
        QLineEdit *edit = qobject_cast<QLineEdit *>(field) ? static_cast<QLineEdit *>(field)
                                                            : field->findChild<QLineEdit *>();
        const QString shown = edit->text(), held = f.held();
        const uint64_t depth = Interface::UndoStack()->Tell();
        Scene::GetCurrent()->MatchesFile();
        edit->selectAll();
        QTest::keyClicks(field, QStringLiteral("7"));
        ASSERT_NE(edit->text(), shown) << "the typing took";
        QTest::keyClick(field, Qt::Key_Escape);
        QApplication::processEvents();
        if (tree->indexWidget(layerRow()) == field)
            EXPECT_EQ(edit->text(), shown);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == m_window.get(); }, 5000))
            << "the keys stayed with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        // A click elsewhere, where the typed value was taken before.
        ClickTabOf(layers);
        Click(tree->viewport(), QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4));
        EXPECT_EQ(f.held(), held);
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "nothing recorded";
        EXPECT_FALSE(Scene::GetCurrent()->DiffersFromFile());
        EXPECT_EQ(Press(command), 1) << "the key after Escape runs its command";
    }
    EXPECT_EQ(tree->indexWidget(layerRow()), nullptr) << "the name editor stays open";
}
}  // namespace

}  // namespace apptest
