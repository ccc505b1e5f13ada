// The main window's menu bar as the program builds it: every entry's text, shortcut and
// command, the recent files, the Display marks kept in step with the view, expert mode,
// the trays of the settings folder, the Windows menu opening Preferences, the hotkeys
// file at start and close, and the save reminder restarted by a save.
#include "WindowFixture.h"

#include "app/dialogs/PreferencesDialog.h"
#include "app/settings/Preferences.h"
#include "app/startup/CommandSwitches.h"
#include "app/welcome/WelcomeDlg.h"
#include "app/window/WindowSettings.h"
#include "gui/common/HelpFiles.h"
#include "gui/panels/FloatingPanel.h"
#include "gui/panels/TabPanel.h"
#include "mapping/Mapper.h"
#include "mapping/displacement/DisplaceOperation.h"
#include "browser/ImageBrowserDialog.h"
#include "foundation/Globals.h"
#include "foundation/curves/NURBSCurve.h"
#include "gui/common/ModalDialogs.h"
#include "foundation/Diagnostics.h"
#include "foundation/LogFile.h"
#include "gui/dialogs/HotkeyEditor.h"
#include "gui/dialogs/LogWindow.h"
#include "gui/layers/LayerList.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/properties/BrushProperties.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/ImagePlaneProperties.h"
#include "gui/properties/StencilProperties.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"
#include "gui/status/Alarm.h"
#include "gui/trays/MTray.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"
#include "interaction/TrayTargets.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "viewport/view/SceneView.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using apptest::MainWindowTest;

namespace {

// Titles are compared whole and case-sensitively, and an entry without a menu of its own is
// skipped even if its text matches. The first match wins; null comes back when there is none, and
// the callers dereference the result without a check.
QMenu *MenuNamed(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// "text|data" per entry, "-" per separator, "<title>" for a sub-menu.
QStringList Entries(const QMenu *menu)
{
    // The separator test comes first, then the sub-menu test, so data is read for plain entries
    // only. The text keeps its tab and shortcut: Undo with the data "Undo" becomes
    // "Undo\tCtrl+Z|Undo". An entry without data ends in a bare bar, as in "Exit|".
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (action->menu())
            entries << QLatin1Char('<') + action->text() + QLatin1Char('>');
        else
            entries << action->text() + QLatin1Char('|') + action->data().toString();
    }
    return entries;
}

// The text must match whole, including the tab and the shortcut shown after it: "Select All" does
// not find the entry "Select All\tCtrl+A". Many callers chain a call onto the result, so a renamed
// entry shows up as a null pointer there.
QAction *ActionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Missing parent folders are made first, since opening a file for writing does not create them.
// The assertion leaves only this helper, not the test that called it. The file is flushed and
// closed as the function returns, so a window built afterwards reads the full text.
void WriteFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The helpers read the fixture's window and the running interface at the moment of the call, so
// they belong after Build() and not between m_window.reset() and the next Build().
class MainMenuTest : public MainWindowTest {
protected:
    QMenuBar *Bar() { return m_window->menuBar(); }
    QMenu *Menu(const char *title) { return MenuNamed(Bar(), QLatin1String(title)); }
    // Tests that destroy the window take this path into a local string first, then change files in
    // the folder while no window is open.
    QString Settings() const { return WindowSettings::Current().settingFolder; }
    // Null comes back for a name the handler table does not know, which is what the check of the
    // menu commands relies on. Names are the data strings of the menu entries, such as "Save
    // scene".
    Handler *H(const char *name) { return Interface::Get()->m_cEventHandler.FindHandlerByName(name); }
};

// The help the program ships: a What's-This page for every File, Edit and Mesh entry, the
// documentation Help > Documentation opens and the About text.
TEST_F(MainMenuTest, TheShippedHelpCoversTheMenusTheDocumentationAndAbout)
{
    REQUIRE_WINDOW_GL();
    // The current folder belongs to the whole process, so it is kept here and set back at the end
    // for the tests that run afterwards.
    const QString current = QDir::currentPath();
    // The source tree's help folder, as the build places it beside the program.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(TEVRIN_TEST_DATA "/../..")));
    // The window is built after the folder change, so that anything it looks up relative to the
    // current folder while starting is looked up in the source tree.
    Build();
    for (const char *title : {"File", "Edit", "Mesh"})
        for (QAction *action : Menu(title)->actions()) {
            // Exit and Export Levels have no page of their own.
            if (action->isSeparator() || action->menu() || action->text().startsWith(QStringLiteral("Exit")) ||
                action->text() == QStringLiteral("Export Levels"))
                continue;
            EXPECT_FALSE(action->whatsThis().isEmpty()) << title << " > " << action->text().toStdString();
        }
    // Move Levels Data says what it moves and where: the levels' data, between memory and the drive.
    QString moveLevels;
    // The Mesh menu keeps its rows as QTvAction objects reached through Actions(). If the cast
    // fails or the row is missing, moveLevels stays empty and the next check fails instead of
    // being passed over.
    if (auto *mesh = qobject_cast<QTvMenu *>(Menu("Mesh")))
        for (QTvAction *action : mesh->Actions())
            if (action->text() == QStringLiteral("Move Levels Data"))
                moveLevels = action->whatsThis();
    EXPECT_TRUE(moveLevels.contains(QStringLiteral("between memory and the hard drive"))) << moveLevels.toStdString();
    EXPECT_TRUE(QFileInfo(WelcomeDlg::DocumentationIndex()).isFile());
    QFile about(GUI::HelpFile(QStringLiteral("about.html")));
    ASSERT_TRUE(about.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(about.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Orvexa Tevrin 1.0.7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Licence")));
    QDir::setCurrent(current);
}

// Every menu path the shipped pages name ("Display &gt; Expert Mode") is one in the menus.
TEST_F(MainMenuTest, EveryMenuPathTheHelpPagesNameIsInTheMenus)
{
    REQUIRE_WINDOW_GL();
    Build();
    // A step is one or more capitalised words with single spaces between them, and a path is at
    // least two steps joined by the escaped ">". A capitalised word directly before a path is
    // taken into its first step: "Choose Display &gt; Grid" starts with "Choose Display". A dot
    // counts as part of a word, so a full stop straight after the path is taken too.
    const QRegularExpression path(QStringLiteral("[A-Z][\\w.']*(?: [A-Z][\\w.']*)*(?: &gt; [A-Z][\\w.']*(?: [A-Z][\\w.']*)*)+"));
    // Only the part before the tab is compared, because the pages name an entry without its
    // shortcut: "Expert Mode\tT" is found as "Expert Mode".
    const auto entry = [](const QList<QAction *> &actions, const QString &text) -> QAction * {
        for (QAction *action : actions)
            if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        return nullptr;
    };
    QStringList pages;
    // The folder that holds about.html is the root of the search, and the pages in its subfolders
    // are read as well.
    QDirIterator it(QFileInfo(GUI::HelpFile(QStringLiteral("about.html"))).path(), {QStringLiteral("*.html")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // Without this bound, a help folder that was not found would give no pages, and the loop below
    // would pass without checking anything.
    ASSERT_GT(pages.size(), 2);
    int named = 0;
    for (const QString &page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Collapsing runs of white space to one space lets a path that is broken over two lines of
        // HTML still match the single spaces in the expression.
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        for (const QRegularExpressionMatch &match : path.globalMatch(text)) {
            ++named;
            // Each path is walked from the menu bar down. For "Display &gt; Expert Mode" the first
            // step finds Display in the bar, the list is then replaced by Display's entries, and
            // the second step is looked for there.
            QList<QAction *> actions = Bar()->actions();
            QAction *found = nullptr;
            for (const QString &step : match.captured().split(QStringLiteral(" &gt; "))) {
                found = entry(actions, step);
                if (!found)
                    break;
                // The list is emptied before it is filled again, so an entry without a sub-menu
                // leaves nothing to search and a further step after it fails.
                actions.clear();
                // Rows of a QTvMenu come from Actions() and are added one by one, because a list
                // of QTvAction pointers cannot be assigned to a list of QAction pointers. Other
                // menus hand over their list directly.
                if (auto *rows = qobject_cast<QTvMenu *>(found->menu()))
                    for (QTvAction *row : rows->Actions())
                        actions << row;
                else if (found->menu())
                    actions = found->menu()->actions();
            }
            EXPECT_NE(found, nullptr) << QFileInfo(page).fileName().toStdString() << ": "
                                      << match.captured().toStdString();
        }
    }
    // At least one path has to be found, so an expression that no longer matches the pages' markup
    // cannot pass unnoticed.
    EXPECT_GT(named, 0);
}

// The shipped base meshes and curves are listed and load wherever the program was started
// from; the documentation without a program to open it is named on the status line, in red.
TEST_F(MainMenuTest, ShippedMeshesAndCurvesAreFoundFromAnyFolder)
{
    REQUIRE_WINDOW_GL();
    const QString current = QDir::currentPath();
    // The current folder is the test's own temporary one, so the shipped meshes cannot be found
    // through a path relative to the source or build folder.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    Build();
    QMenu *meshes = ActionNamed(Menu("Create"), QStringLiteral("Mesh"))->menu();
    QMenu *curves = ActionNamed(Menu("Create"), QStringLiteral("Curves"))->menu();
    QStringList names;
    // The entry's text is the bare name and its data is the extension: "Cube" and ".obj" are
    // joined to "Cube.obj". That is why the entry is looked up below as "Cube".
    for (QAction *action : meshes->actions())
        names << action->text() + action->data().toString();
    // Sorting takes the order of the entries out of the comparison; only the set of names is
    // checked.
    names.sort();
    EXPECT_EQ(names, QStringList({"Cube.obj", "Cylinder.obj", "Plane.obj", "Sphere.obj", "Torus.obj"}));
    EXPECT_GE(curves->actions().size(), 1);

    Scene &scene = *Scene::GetCurrent();
    m_window->OnCreate(ActionNamed(meshes, QStringLiteral("Cube")));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(Interface::Get()->m_pActiveObject, scene.m_pObjects);
    // The cube has six four-sided faces, and one texture coordinate for each face corner makes 6 *
    // 4 = 24.
    EXPECT_EQ(scene.m_pObjects->m_iFaceCount, 6u);
    EXPECT_EQ(scene.m_pObjects->m_pTCs.GetItemCount(), 24u);
    // The scene keeps its curves as a linked list, so the count walks it from the head each time.
    // An empty list gives 0.
    const auto curveCount = [&scene] {
        int count = 0;
        for (General::NURBSCurve *curve = scene.m_pCurves; curve; curve = curve->GetNext())
            ++count;
        return count;
    };
    // The count is taken again before each entry, so a curve file that loads nothing, or more than
    // one curve, is reported under its own name.
    for (QAction *action : curves->actions()) {
        const int before = curveCount();
        m_window->OnCreate(action);
        EXPECT_EQ(curveCount(), before + 1) << action->text().toStdString();
    }

    // No launcher on the path: the page to open by hand is named.
    const QByteArray path = qgetenv("PATH");
    // With the test's folder as the whole search path, no program to open the page is found and
    // the failure branch runs. The old value goes back right after the call, since the environment
    // is shared by the whole process.
    qputenv("PATH", m_dir.path().toLocal8Bit());
    m_window->OnDocumentation();
    qputenv("PATH", path);
    // The path in the message has to be absolute: with the current folder changed, a relative one
    // would not lead the user to the page.
    EXPECT_TRUE(m_window->GetStatusMessage().contains(QFileInfo(WelcomeDlg::DocumentationIndex()).absoluteFilePath()))
        << m_window->GetStatusMessage().toStdString();
    EXPECT_EQ(m_window->GetStatusState(), 2) << "a failure, in red";
    QDir::setCurrent(current);
}

// The lists here are the full specification of the menus, compared in order with their separators.
// An entry that is added, renamed or moved has to be changed here as well.
TEST_F(MainMenuTest, EveryEntryHasItsTextShortcutAndCommand)
{
    REQUIRE_WINDOW_GL();
    Build();
    QStringList titles;
    for (QAction *action : Bar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Create", "Mesh", "Curves", "Display", "Utilities", "Windows",
                                   "Help"}));

    // In each string the tab part is the shortcut as shown to the user, and the part after the bar
    // is the name under which the handler is looked up. Exit has no handler name, hence its bare
    // bar.
    const QStringList file = {"New Scene\tCtrl+N|New scene", "Open\tCtrl+O|Open", "Save Scene\tCtrl+S|Save scene",
                              "Save Scene As\tCtrl+Shift+S|Save scene as", "-", "Import|Import",
                              "Import As Layer|Import as layer", "Import UV|Import UV",
                              "Export Selection|Export faces", "Export Levels|Export levels", "-",
                              "<Recent Files>", "-", "Exit|"};
    const QStringList edit = {"Undo\tCtrl+Z|Undo", "Redo\tShift+Z|Redo", "-",
                              "Delete Selected\tDel|Delete faces", "Remove Hidden|Remove hidden faces",
                              "Remove Selected|Remove faces", "Unremove All|Unremove faces",
                              "Unremove Selected|Unremove selected", "-", "Select All\tCtrl+A|Select all",
                              "Invert Selection\tCtrl+Shift+I|Select invert", "Deselect All\tCtrl+D|Deselect all",
                              "Grow Selection\tCtrl+]|Grow selection", "Select Border|Select border edge", "-",
                              "Lock Selected\tShift+F|Lock selected", "Invert Locked|Invert locked",
                              "Unlock All\tCtrl+Shift+F|Unlock all", "-", "Freeze Selected\tShift+M|Freeze selected",
                              "Invert Freeze\tShift+I|Invert freeze", "Unfreeze All\tShift+U|Unfreeze all"};
    const QStringList curves = {"New Curve\tCtrl+C|Create NURBS curve", "End Curve\tEnter|Finish curve",
                                "Close Curve|Close curve", "Stroke On Curve\tShift+C|Draw on curve",
                                "Duplicate Curve|Duplicate curve"};
    const QStringList display = {
        "Hide Selected\tH|Hide selected", "Hide Unselected|Hide unselected", "Hide All|Hide all",
        "Hide All Curves\tCtrl+H|Hide curves", "-", "Show Selected\tCtrl+U|Unhide selected",
        "Show All\tU|Unhide all", "-", "Smooth Shade|Toggle shading", "Wireframe|Toggle wireframe",
        "Points|Toggle point render", "Textures|Toggle show textures", "-", "Lighting\tCtrl+L|Toggle light",
        "Light Both Sides|Toggle 2-sided light", "Show Both Sides|Toggle culling", "-", "Grid|Toggle grid display",
        "Meshes|Toggle object display", "Curves|Toggle curve display", "-",
        "Gradient Background|Toggle gradient background", "Full Screen\tCtrl+T|Full screen",
        "Expert Mode\tT|Expert mode"};
    EXPECT_EQ(Entries(Menu("File")), file);
    EXPECT_EQ(Entries(Menu("Edit")), edit);
    EXPECT_EQ(Entries(Menu("Curves")), curves);
    EXPECT_EQ(Entries(Menu("Display")), display);
    // Sub-menus are checked by title only here; Entries() does not go down into them.
    EXPECT_EQ(Entries(Menu("Create")),
              QStringList({"<Mesh>", "<Curves>", "Camera|Camera", "Light|Light", "Material|Material",
                           "Selection Set|SelectionSet"}));
    EXPECT_EQ(Entries(Menu("Utilities")), QStringList({"<Texture Baking>", "<Mesh Displacement>", "-",
                                                        "Texture Baking Window|Texture bake"}));
    // The Help entries carry no data, so their strings end at the bar.
    EXPECT_EQ(Entries(Menu("Help")), QStringList({"Help Tool\tAlt+F1|", "Documentation\tF1|", "-", "System Info|",
                                                  "-", "About Orvexa Tevrin|"}));
    // The registered tool windows, then the Properties pages and the trays.
    const QStringList windows = Entries(Menu("Windows"));
    // Here the data is the class name of the dialog to open, not the name of a handler, so these
    // entries are left out of the handler check at the end.
    EXPECT_EQ(windows, QStringList({"Hotkeys|HotkeyEditor", "Image Browser|ImageBrowserDialog", "Layers|LayerList",
                                    "Log|LogWindow", "Object List|SceneInfoDialog", "Preferences|PreferencesDialog",
                                    "<Properties>", "<Trays>"}));
    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    // Every page has the same dialog class as its data, so the entry's text is what tells the
    // pages apart.
    EXPECT_EQ(Entries(properties),
              QStringList({"Brush|PropertiesDialog", "Camera|PropertiesDialog", "Geometry|PropertiesDialog",
                           "Light|PropertiesDialog", "Material|PropertiesDialog", "Stencil|PropertiesDialog",
                           "ImagePlane|PropertiesDialog"}));

    // Only Exit has a real shortcut; every other entry's shortcut is text the handler table serves.
    for (QAction *action : Bar()->actions())
        for (QAction *entry : action->menu()->actions())
            EXPECT_EQ(entry->shortcut().isEmpty(), entry->text() != QLatin1String("Exit")) << entry->text().toStdString();
    // Exit shows no tab part in its text; its key is set on the action itself, where Qt acts on
    // it.
    EXPECT_EQ(ActionNamed(Menu("File"), QStringLiteral("Exit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // The Mesh menu: rows with a shown shortcut, never a bound one.
    auto *mesh = qobject_cast<QTvMenu *>(Menu("Mesh"));
    // The rest of the test dereferences the pointer, so a Mesh menu of another type has to stop it
    // here.
    ASSERT_NE(mesh, nullptr);
    // Four fields per row: text, shown shortcut, "box" if the row has an option box, and handler
    // name. "Step Level Up|PgUp||Level up faces" has an empty third field because that row has no
    // option box.
    QStringList meshEntries;
    for (QTvAction *action : mesh->Actions())
        meshEntries << QStringLiteral("%1|%2|%3|%4")
                           .arg(action->text(), action->ShownShortcut().toString(),
                                action->HasOptionBox() ? QStringLiteral("box") : QString(), action->data().toString());
    EXPECT_EQ(meshEntries, QStringList({"Subdivide Selection|Shift+D|box|Subdivide faces",
                                        "Step Level Up|PgUp||Level up faces", "Step Level Down|PgDown||Level down faces",
                                        "Delete Highest Level|||Delete highest level",
                                        "Recreate Level UVs|||Recreate UVs", "Move Levels Data|||Move Levels Data",
                                        "Set Topological Axis|Ctrl+V||Set symmetry"}));
    QList<QAction *> commands;
    // Exit is passed over because its data is empty and no handler could be found for it.
    for (const char *title : {"File", "Edit", "Curves", "Display"})
        for (QAction *action : Menu(title)->actions())
            if (!action->isSeparator() && !action->menu() && action->text() != QLatin1String("Exit"))
                commands << action;
    for (QTvAction *action : mesh->Actions())
        commands << action;
    // This ties the menus to the handler table: a name spelled differently in the two places, even
    // in upper or lower case, would leave an entry that does nothing when chosen.
    for (QAction *action : commands)
        EXPECT_NE(H(action->data().toString().toLatin1().constData()), nullptr) << action->text().toStdString();
}

// The handlers' bodies are replaced by recorders, so the test sees which handler an entry reaches
// and with which event number, without selecting or subdividing anything.
TEST_F(MainMenuTest, EntriesRunTheirHandlersAndRecentFilesAreNewestFirst)
{
    REQUIRE_WINDOW_GL();
    Build();
    QStringList log;
    // The recorder copies the name pointer, which points at a string literal and stays valid, but
    // holds the log by reference, so the entries must be triggered while the log is alive.
    for (const char *name : {"Select all", "Subdivide faces"})
        Interface::Get()->m_cEventHandler.SetBody(name, [name, &log](int event) -> Function * {
            log << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(event);
            return nullptr;
        });
    ActionNamed(Menu("Edit"), QStringLiteral("Select All\tCtrl+A"))->trigger();
    auto *mesh = qobject_cast<QTvMenu *>(Menu("Mesh"));
    // Row 0 is Subdivide Selection, the one Mesh row with an option box, so both ways of choosing
    // a row can be tried on it.
    mesh->Actions().at(0)->trigger();
    mesh->Actions().at(0)->activateOptionBox();
    // Choosing an entry reaches the handler with event 5, from an ordinary menu and from the Mesh
    // menu alike; the option box reaches the same handler with event 6.
    EXPECT_EQ(log, QStringList({"Select all 5", "Subdivide faces 5", "Subdivide faces 6"}));

    RecentFiles &recent = m_window->GetRecentFiles();
    // Files an earlier test of this process left in the shared settings folder are not this test's.
    recent.Clear();
    // The paths are added oldest first, so the menu has to show them in reverse.
    for (const char *name : {"/a/first.tev", "/b/second.obj", "/c/last.tev"})
        recent.Add(QLatin1String(name));
    // The menu is filled when it is about to open. Emitting the signal runs that step without
    // putting a menu on the screen.
    emit m_window->GetRecentMenu()->aboutToShow();
    // The number is part of the text only; the data is the plain path.
    EXPECT_EQ(Entries(m_window->GetRecentMenu()),
              QStringList({"1. /c/last.tev|/c/last.tev", "2. /b/second.obj|/b/second.obj",
                           "3. /a/first.tev|/a/first.tev"}));
    // The list outlives this window through the settings folder, so the made-up paths are taken
    // out again.
    recent.Clear();
}

// An operation made earlier is listed above "New Operation" each time the sub-menu opens,
// and choosing it shows its page again; one deleted meanwhile is gone from the list.
TEST_F(MainMenuTest, UtilitiesListTheOperationsMadeAndOpenTheirPages)
{
    REQUIRE_WINDOW_GL();
    Build();
    // Each case gives the sub-menu's title, the handler name its "New Operation" entry carries
    // (none for Texture Baking) and a function that makes an operation. The test owns the
    // operation and deletes it itself.
    const struct {
        const char *menu;
        const char *handler;
        std::function<General::Node *()> make;
    } cases[] = {
        {"Texture Baking", "", [] { return new MapExtraction::Mapper; }},
        {"Mesh Displacement", "Mesh displace", [] { return new Displacement::DisplaceOperation; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        QMenu *menu = ActionNamed(Menu("Utilities"), QLatin1String(c.menu))->menu();
        ASSERT_NE(menu, nullptr);
        const QString create = QStringLiteral("New Operation|") + QLatin1String(c.handler);
        emit menu->aboutToShow();
        // With no operation there is no separator either: the create entry stands alone.
        EXPECT_EQ(Entries(menu), QStringList({create}));

        // Constructing the node is enough for the menu to list it; nothing else is called before
        // the sub-menu is asked to open.
        General::Node *operation = c.make();
        const QString name = operation->GetName();
        ASSERT_FALSE(name.isEmpty());
        emit menu->aboutToShow();
        // The operation's own entry has no data, so the handler lookup by name plays no part in
        // opening its page.
        EXPECT_EQ(Entries(menu), QStringList({name + QLatin1Char('|'), QStringLiteral("-"), create}));

        ActionNamed(menu, name)->trigger();
        // The page is recognised by its title, which is the operation's name, among the floating
        // panels below the main window.
        GUI::FloatingPanel *shown = nullptr;
        for (auto *panel : m_window->findChildren<GUI::FloatingPanel *>())
            if (panel->windowTitle() == name)
                shown = panel;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // The operation may go while its page is open.
        delete operation;
        // Work that was posted when the operation went away is run here, while the panel still
        // exists; only then is the panel deleted.
        QApplication::processEvents();
        delete shown;
        emit menu->aboutToShow();
        EXPECT_EQ(Entries(menu), QStringList({create}));
    }
}

// Texture Baking's "New Operation" makes a baking operation of its own, named in turn, shows
// its page and lists it from then on.
TEST_F(MainMenuTest, NewTextureBakingOperationsAreMadeNamedListedAndShown)
{
    REQUIRE_WINDOW_GL();
    Build();
    QMenu *menu = ActionNamed(Menu("Utilities"), QStringLiteral("Texture Baking"))->menu();
    ASSERT_NE(menu, nullptr);
    // The expected list grows with each round. After the second it holds "Baker #1|" and then
    // "Baker #0|", followed by the separator and the create entry.
    QStringList listed;
    for (const char *expected : {"Baker #0", "Baker #1"}) {
        const QString name = QLatin1String(expected);
        // The sub-menu is refreshed before the entry is looked up, and the entry is looked up anew
        // in each round, because a refresh may replace the actions.
        emit menu->aboutToShow();
        ActionNamed(menu, QStringLiteral("New Operation"))->trigger();
        General::Node *made = nullptr;
        // All nodes of the program are in one linked list. Comparing the type record's address as
        // well as the name keeps a node of another type with the same name from counting.
        for (General::Node *node = General::Node::GetHead(); node; node = node->GetNext())
            if (node->GetTypeInfo() == &MapExtraction::Mapper::s_typeInfo && node->GetName() == name)
                made = node;
        ASSERT_NE(made, nullptr) << expected;
        // The panel of the round before may still be open, so the result is gathered over all
        // panels instead of being taken from the last one seen.
        bool shown = false;
        for (auto *panel : m_window->findChildren<GUI::FloatingPanel *>())
            shown = shown || (panel->windowTitle() == name && panel->isVisible());
        EXPECT_TRUE(shown) << expected;
        listed.prepend(name + QLatin1Char('|'));  // the node list holds the newest first
        emit menu->aboutToShow();
        EXPECT_EQ(Entries(menu), listed + QStringList({QStringLiteral("-"), QStringLiteral("New Operation|")}));
    }
    // The baking window stays a command of its own.
    ActionNamed(Menu("Utilities"), QStringLiteral("Texture Baking Window"))->trigger();
    // The window is searched for by title and visibility among all child widgets, so the test does
    // not depend on its class.
    bool window = false;
    for (QWidget *widget : m_window->findChildren<QWidget *>())
        window = window || (widget->windowTitle() == QLatin1String("Texture Baking") && widget->isVisible());
    EXPECT_TRUE(window);
}

// The first half changes the view's flags behind the menu's back and checks the marks. The second
// half goes in and out of expert mode twice, once with a key bound to it and once without.
TEST_F(MainMenuTest, DisplayMarksFollowTheViewAndExpertModeKeepsAWayOut)
{
    REQUIRE_WINDOW_GL();
    Build();
    QMenu *display = Menu("Display");
    // This is a reference into the view, so the assignments below change what the view draws and
    // not a copy.
    ViewToggles &toggles = m_window->GetView()->m_cToggles;
    toggles.m_bWireframe = true;
    toggles.m_bCulling = false;
    // The marks are brought up to date as the menu opens; setting a flag directly does not touch
    // the entry until then.
    emit display->aboutToShow();
    EXPECT_TRUE(ActionNamed(display, QStringLiteral("Wireframe"))->isChecked());
    // This entry is the opposite of its flag: with culling off both sides are drawn, so the entry
    // is marked.
    EXPECT_TRUE(ActionNamed(display, QStringLiteral("Show Both Sides"))->isChecked());
    // Choosing the entry runs its command: the flag flips and the mark follows it.
    ActionNamed(display, QStringLiteral("Wireframe"))->trigger();
    EXPECT_FALSE(toggles.m_bWireframe);
    EXPECT_FALSE(ActionNamed(display, QStringLiteral("Wireframe"))->isChecked());
    // Assigning a fresh value through the reference puts every toggle of the view back to its
    // default before the expert mode part.
    toggles = ViewToggles();

    Preferences &prefs = *m_window->GetPreferences();
    // With both preferences on, expert mode may hide both bars, which is the case where a user
    // could be left without a way back.
    prefs.ExpertStatusBar = true;
    prefs.ExpertMenuBar = true;
    QAction *expert = ActionNamed(display, QStringLiteral("Expert Mode\tT"));
    // 0x54 is the letter T, the key shown in the entry's text; 0 means that no key is bound.
    for (const uint32_t key : {0x54u, 0u}) {
        SCOPED_TRACE(key);
        H("Expert mode")->m_iKey = key;
        expert->trigger();
        EXPECT_TRUE(m_window->IsExpertMode());
        EXPECT_TRUE(expert->isChecked());
        EXPECT_TRUE(m_window->statusBar()->isHidden());
        // Without a key to leave by, the menu stays.
        EXPECT_EQ(m_window->menuBar()->isHidden(), key != 0);
        // The same entry leads out again, and both bars have to come back whichever key was set.
        expert->trigger();
        EXPECT_FALSE(m_window->IsExpertMode());
        EXPECT_FALSE(expert->isChecked());
        EXPECT_FALSE(m_window->statusBar()->isHidden());
        EXPECT_FALSE(m_window->menuBar()->isHidden());
    }
}

// Of the four files written here two become entries: Stamp.txt has the name of a built-in tray and
// is listed once, as that one, and notes.dat is not a .txt file.
TEST_F(MainMenuTest, TraysComeFromTheSettingsFolder)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString trays = Settings() + QStringLiteral("/trays");
    // The window is destroyed before the folder is emptied, so the next Build() starts from the
    // files written below.
    m_window.reset();
    // The first window wrote its own trays; this folder holds only the ones below.
    QDir(trays).removeRecursively();
    WriteFile(trays + QStringLiteral("/Stamp.txt"), "Tool;Soft;;Soft\n");
    // This name differs from the one above only in its first letter's case and still has to be
    // listed as a tray of the user's. The check needs a file system that tells the two names
    // apart.
    WriteFile(trays + QStringLiteral("/stamp.txt"), "Tool;Soft;;Soft\n");
    WriteFile(trays + QStringLiteral("/Mine.txt"), "Tool;Soft;;Soft\n");
    WriteFile(trays + QStringLiteral("/notes.dat"), "x");
    // A "Trays" folder under the current folder is not the user's.
    const QString current = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    WriteFile(m_dir.filePath(QStringLiteral("Trays/Elsewhere.txt")), "x");
    // TrayItemTypes() hands out a reference to the program's own list. A copy is kept, the list is
    // cut to two kinds so the expected entries are known, and the copy goes back once the menu has
    // been read.
    const QStringList kinds = General::TrayItemTypes();
    General::TrayItemTypes() = QStringList({"Tool", "Stamp"});
    Build();
    // The second window of the process fills the dialog registry again, Preferences included.
    EXPECT_NE(ActionNamed(Menu("Windows"), QStringLiteral("Preferences")), nullptr);
    QMenu *menu = ActionNamed(Menu("Windows"), QStringLiteral("Trays"))->menu();
    // The entries are copied out as strings before the kinds, the current folder and the trays
    // folder are put back, so the checks below do not depend on any of them.
    QStringList entries = Entries(menu);
    General::TrayItemTypes() = kinds;
    QDir::setCurrent(current);
    QDir(trays).removeRecursively();
    // Seven entries: Tool, Stamp, a separator, Mine, stamp, a separator and Custom. The size is
    // asserted first because the checks below cut the list by position.
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries.mid(0, 3), QStringList({"Tool|MTray", "Stamp|MTray", "-"}));
    // The order in which the folder's files are listed is left open: the two are sorted before
    // comparing, and capital letters sort before small ones.
    QStringList own = entries.mid(3, 2);
    own.sort();
    EXPECT_EQ(own, QStringList({"Mine|MTray", "stamp|MTray"}));
    EXPECT_EQ(entries.mid(5), QStringList({"-", "Custom|MTray"}));
}

TEST_F(MainMenuTest, TheTraysMenuBringsAnOpenTrayForwardAndNamesASecondCustomFreely)
{
    REQUIRE_WINDOW_GL();
    Build();
    QMenu *menu = ActionNamed(Menu("Windows"), QStringLiteral("Trays"))->menu();
    // Adding the comparison counts the matching trays, as true adds 1 and false adds 0. The search
    // covers docked trays and those in windows of their own, as long as they are below the main
    // window.
    auto traysNamed = [this](const QString &name) {
        int count = 0;
        for (GUI::MTray *tray : m_window->findChildren<GUI::MTray *>())
            count += tray->objectName() == name;
        return count;
    };
    // One Stamp tray is there from the start, so choosing its entry must leave the count at one.
    ASSERT_EQ(traysNamed(QStringLiteral("Stamp")), 1);
    ActionNamed(menu, QStringLiteral("Stamp"))->trigger();
    EXPECT_EQ(traysNamed(QStringLiteral("Stamp")), 1);
    // Custom behaves differently from a named tray: choosing it a second time makes another tray,
    // and the number added to its name keeps the two apart.
    ActionNamed(menu, QStringLiteral("Custom"))->trigger();
    ActionNamed(menu, QStringLiteral("Custom"))->trigger();
    EXPECT_EQ(traysNamed(QStringLiteral("Custom")), 1);
    EXPECT_EQ(traysNamed(QStringLiteral("Custom 2")), 1);
}

TEST_F(MainMenuTest, WindowsMenuOpensPreferencesWhichPlacesTheSaveReminder)
{
    REQUIRE_WINDOW_GL();
    Build();
    // The reminder starts switched off in both the preference and the status bar, so ticking the
    // box below is a real change and not a repeat of the current state.
    m_window->GetPreferences()->SaveReminder = false;
    m_window->ShowSaveReminder(false);
    // No Preferences dialog may exist yet; otherwise the one found after the trigger might not be
    // the one the menu opened.
    ASSERT_EQ(GUI::PreferencesDialog::First(), nullptr);
    ActionNamed(Menu("Windows"), QStringLiteral("Preferences"))->trigger();
    GUI::PreferencesDialog *dialog = GUI::PreferencesDialog::First();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog is a window of its own although the main window is its parent, so the parent
    // still owns it and deletes it.
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(dialog->parentWidget(), m_window.get());

    auto *reminder = dialog->findChild<QCheckBox *>(QStringLiteral("SaveReminder"));
    ASSERT_NE(reminder, nullptr);
    // The box takes effect at once: the preference and the status bar are checked right after it,
    // with no button to apply the change.
    reminder->setChecked(true);
    EXPECT_TRUE(m_window->GetPreferences()->SaveReminder);
    EXPECT_TRUE(m_window->IsSaveReminderShown());
    // isVisibleTo() asks whether the indicator would show if the status bar did, so the answer
    // does not depend on the main window being on the screen.
    EXPECT_TRUE(m_window->GetSaveReminderHost()->isVisibleTo(m_window->statusBar()));
    reminder->setChecked(false);
    EXPECT_FALSE(m_window->IsSaveReminderShown());
    // The style's check boxes and gradients, for a person to look at.
    dialog->resize(420, 700);
    // The short wait lets the new size and the first painting go through before the picture is
    // taken. The picture is saved and not compared with anything.
    QTest::qWait(50);
    dialog->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/preferences.png"));
    dialog->close();
}

TEST_F(MainMenuTest, WindowsMenuOpensAnImageBrowserWindow)
{
    REQUIRE_WINDOW_GL();
    Build();
    // A browser already exists after the start. A new one goes to the head of the chain, so
    // First() returning another pointer shows that the menu made one.
    GUI::ImageBrowserDialog *tab = GUI::ImageBrowserDialog::First();
    ASSERT_NE(tab, nullptr);
    ActionNamed(Menu("Windows"), QStringLiteral("Image Browser"))->trigger();
    GUI::ImageBrowserDialog *opened = GUI::ImageBrowserDialog::First();
    ASSERT_NE(opened, tab);
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("Image Browser"));
    EXPECT_NE(opened->GetBrowser(), nullptr);
    opened->close();
}

TEST_F(MainMenuTest, WindowsMenuOpensTheSceneWindowsAndThePropertiesPages)
{
    REQUIRE_WINDOW_GL();
    Build();
    // The checks shared by the windows opened below. Each is guarded by the pointer, so a null is
    // reported as a failure instead of crashing. EXPECT is used because an ASSERT cannot stand in
    // a function that returns a value; the callers assert on the result.
    const auto newest = [this](auto *first) {
        EXPECT_NE(first, nullptr);
        EXPECT_TRUE(first && first->isWindow());
        EXPECT_TRUE(first && first->parentWidget() == m_window.get());
        // A tool window, kept above the main window when the main window is clicked.
        EXPECT_TRUE(first && first->windowType() == Qt::Tool);
        return first;
    };
    ActionNamed(Menu("Windows"), QStringLiteral("Object List"))->trigger();
    // First() is evaluated right after the trigger, while the new window is still at the head of
    // its chain.
    GUI::SceneInfoDialog *list = newest(GUI::SceneInfoDialog::First());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Object List"));
    EXPECT_EQ(list->GetTree()->topLevelItem(0)->text(0), QStringLiteral("Scene"));
    // The dock has its own list, older in the chain.
    EXPECT_NE(list->GetNext(), nullptr);


    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    ActionNamed(properties, QStringLiteral("Camera"))->trigger();
    GUI::PropertiesDialog *page = newest(GUI::PropertiesDialog::First());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetTypeName(), QStringLiteral("Camera"));
    // The entry names only a type; the page picks the node itself, and for Camera that is the
    // scene's active camera.
    EXPECT_EQ(page->GetNode(), m_window->GetScene()->m_pActiveCamera);
    EXPECT_TRUE(dynamic_cast<GUI::CameraProperties *>(page->GetPanel()));
    QTest::qWait(50);
    list->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/object_list.png"));
    page->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/camera_page.png"));
    // Both pointers are cast to QWidget because the elements of a braced list in a loop must share
    // one type.
    for (QWidget *window : {static_cast<QWidget *>(list), static_cast<QWidget *>(page)})
        window->close();
}

// New Tab > Properties > a page type: the page shows that type's node and is locked to it.
TEST_F(MainMenuTest, ANewPropertiesTabShowsItsNodeLocked)
{
    REQUIRE_WINDOW_GL();
    Build();
    // AddDialog() takes the dialog's class name and the page type, and the cast gives null if it
    // made something else.
    auto *page = qobject_cast<GUI::PropertiesDialog *>(
        m_window->GetTabPanel()->AddDialog(QStringLiteral("PropertiesDialog"), QStringLiteral("Camera")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNode(), m_window->GetScene()->m_pActiveCamera);
    EXPECT_TRUE(dynamic_cast<GUI::CameraProperties *>(page->GetPanel()));
    // The lock is there without anyone touching the lock box, unlike the page docked at the start,
    // which other tests see following the tool.
    EXPECT_EQ(page->GetLockMode(), GUI::PropertiesDialog::kLockObject);
}

// Windows > Properties > Brush is one window that follows the current tool: a tool chosen
// after it opened is what it shows, and asking for it again brings that window forward.
TEST_F(MainMenuTest, TheFloatingBrushWindowFollowsTheToolAndOpensOnce)
{
    REQUIRE_WINDOW_GL();
    Build();
    // The chain holds docked pages as well, so a page counts only if it is a window of its own and
    // its current type is Brush. The list is built anew at each call, since windows come and go.
    const auto floatingBrushWindows = [] {
        std::vector<GUI::PropertiesDialog *> found;
        for (auto *page = GUI::PropertiesDialog::First(); page;
             page = static_cast<GUI::PropertiesDialog *>(page->GetNext()))
            if (page->isWindow() && page->GetTypeName() == QLatin1String("Brush"))
                found.push_back(page);
        return found;
    };
    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    // Each tool is picked as a tray button picks it, then the window is asked for again.
    for (const char *name : {"Soft", "Pinch", "Flatten"}) {
        Brush *tool = Brush::Find(QLatin1String(name));
        ASSERT_NE(tool, nullptr) << name;
        TrayTargets::ApplyTool(tool);
        Settle();
        // In the first round no window is open and this loop does nothing. In the second and third
        // rounds it checks that the window opened earlier has already changed to the new tool
        // before it is asked for again.
        for (GUI::PropertiesDialog *page : floatingBrushWindows())
            EXPECT_EQ(page->GetShownName(), QLatin1String(name));
        ActionNamed(properties, QStringLiteral("Brush"))->trigger();
        Settle();
        // Three requests must still leave one window. The assertion also protects front(), which
        // may not be called on an empty list.
        ASSERT_EQ(floatingBrushWindows().size(), 1u) << name;
        EXPECT_EQ(floatingBrushWindows().front()->GetShownName(), QLatin1String(name));
    }
    floatingBrushWindows().front()->close();
}

// Windows > Properties > Brush floating on Pinch, Lock Window To: Object: a tool picked from
// the tray afterwards leaves the window on Pinch, its title and its size slider, and a size
// typed into it goes to Pinch; unlocked, it follows the current tool again.
TEST_F(MainMenuTest, ABrushWindowLockedToItsObjectKeepsItsBrush)
{
    REQUIRE_WINDOW_GL();
    Build();
    Brush *pinch = Brush::Find(QStringLiteral("Pinch"));
    Brush *softB = Brush::Find(QStringLiteral("Soft B"));
    ASSERT_NE(pinch, nullptr);
    ASSERT_NE(softB, nullptr);
    // Each with a size of its own, given back at the end: the tool table outlives the window.
    const bool shared[] = {pinch->m_bSharedSize, softB->m_bSharedSize};
    const float sizes[] = {pinch->GetSize(), softB->GetSize()};
    // Sharing is switched off before the sizes are set, so that 3 and 7 can be held side by side
    // and a size that lands on the wrong brush shows.
    softB->m_bSharedSize = pinch->m_bSharedSize = false;
    pinch->SetSize(3.0f);
    softB->SetSize(7.0f);
    TrayTargets::ApplyTool(pinch);
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Brush")});
    GUI::PropertiesDialog *window = nullptr;
    // The chain is searched instead of taking its head, because the docked page is in it too and
    // may be showing a brush.
    for (auto *page = GUI::PropertiesDialog::First(); page; page = static_cast<GUI::PropertiesDialog *>(page->GetNext()))
        if (page->isWindow() && page->GetTypeName() == QLatin1String("Brush"))
            window = page;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetLockCombo(), nullptr);
    Settle();
    // Lock Window To: Object, chosen in the window's combo.
    window->GetLockCombo()->setCurrentIndex(GUI::PropertiesDialog::kLockObject);
    // Qt sends activated() only when a user picks an entry, not for setCurrentIndex(), so it is
    // emitted by hand to reach the code that sets the lock.
    emit window->GetLockCombo()->activated(GUI::PropertiesDialog::kLockObject);
    TrayTargets::ApplyTool(softB);
    Settle();
    EXPECT_EQ(window->GetShownName(), QStringLiteral("Pinch"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Properties: Pinch"));
    auto *size = window->findChild<GUI::TextSlider *>(QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    // 3 is Pinch's size; 7 here would mean that the page had gone over to Soft B, the current
    // tool.
    EXPECT_FLOAT_EQ(size->GetValue(), 3.0f);
    // The size goes from 3 to 4 while Soft B is the current tool, so the checks below show that
    // the page writes to the brush it displays and not to the tool in use.
    size->setValue(4.0f);
    emit size->valueChanged(4.0f);
    EXPECT_FLOAT_EQ(pinch->GetSize(), 4.0f);
    EXPECT_FLOAT_EQ(softB->GetSize(), 7.0f);

    window->GetLockCombo()->setCurrentIndex(GUI::PropertiesDialog::kLockNone);
    emit window->GetLockCombo()->activated(GUI::PropertiesDialog::kLockNone);
    // The tool is applied once more after unlocking; this call is what the window is expected to
    // follow.
    TrayTargets::ApplyTool(softB);
    Settle();
    EXPECT_EQ(window->GetShownName(), QStringLiteral("Soft B"));
    window->close();
    // The sizes are given back while sharing is still off, so each goes to its own brush; the
    // flags follow last.
    pinch->SetSize(sizes[0]);
    softB->SetSize(sizes[1]);
    pinch->m_bSharedSize = shared[0];
    softB->m_bSharedSize = shared[1];
}

// Ctrl+A turns the floating brush window and the docked page to the mesh page; each tool
// then picked from the tray turns them back to the brush page of that tool. A window locked
// by Lock Window To keeps its page.
TEST_F(MainMenuTest, EveryUnlockedPropertiesWindowShowsTheToolJustPicked)
{
    REQUIRE_WINDOW_GL();
    Build();
    // The mesh gives Ctrl+A something to select and the Geometry page an object to show.
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    // The docked page is taken before the other two are made, because each new page goes in front
    // of it in the chain.
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    auto *locked = qobject_cast<GUI::PropertiesDialog *>(
        m_window->GetTabPanel()->AddDialog(QStringLiteral("PropertiesDialog"), QStringLiteral("Camera")));
    ASSERT_NE(locked, nullptr);
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Brush")});
    GUI::PropertiesDialog *floating = nullptr;
    // The floating window is recognised by being a window, not by its page type, since the type
    // changes during the test. The docked page and the tab are not windows.
    for (auto *page = GUI::PropertiesDialog::First(); page; page = static_cast<GUI::PropertiesDialog *>(page->GetNext()))
        if (page->isWindow())
            floating = page;
    ASSERT_NE(floating, nullptr);
    Settle();

    SceneView &view = *m_window->GetView();
    QTest::mouseMove(&view, view.rect().center());
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    Settle();
    // The loop below needs this state: only after the page has gone to Geometry does the return to
    // Brush prove anything.
    ASSERT_EQ(floating->GetTypeName(), QStringLiteral("Geometry")) << qPrintable(floating->windowTitle());
    // The first tool turns the page from Geometry back to Brush; the second finds a brush page
    // already there and only changes which brush it shows.
    for (const char *name : {"Smooth", "Bulge"}) {
        SCOPED_TRACE(name);
        Brush *tool = Brush::Find(QLatin1String(name));
        ASSERT_NE(tool, nullptr);
        TrayTargets::ApplyTool(tool);
        Settle();
        for (GUI::PropertiesDialog *page : {floating, docked}) {
            EXPECT_EQ(page->GetTypeName(), QStringLiteral("Brush")) << qPrintable(page->windowTitle());
            EXPECT_EQ(page->GetShownName(), QLatin1String(name));
            EXPECT_TRUE(dynamic_cast<GUI::BrushProperties *>(page->GetPanel()));
        }
        // The tab was added locked to the camera, so neither the selection nor the two tools may
        // change its type or its node.
        EXPECT_EQ(locked->GetTypeName(), QStringLiteral("Camera"));
        EXPECT_EQ(locked->GetNode(), m_window->GetScene()->m_pActiveCamera);
    }
    floating->close();
}

// Every choice box of the pages and windows shows each entry whole in its list, the lock
// box of a docked and a floating Properties window among them: the list is as wide as its
// widest entry asks.
TEST_F(MainMenuTest, EveryChoiceListShowsEachEntryWhole)
{
    REQUIRE_WINDOW_GL();
    Build();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    // The pages and the Preferences window are opened for their choice boxes; they are children of
    // the main window, so the search below reaches them.
    for (const char *page : {"Camera", "Brush", "Material", "Geometry"})
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QLatin1String(page)});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Preferences")});
    Settle();
    int seen = 0;
    for (QComboBox *box : m_window->findChildren<QComboBox *>()) {
        // Hidden boxes, editable ones and empty ones are passed over. They do not add to the count
        // checked at the end.
        if (!box->isVisible() || box->isEditable() || box->count() == 0)
            continue;
        SCOPED_TRACE(qPrintable(box->objectName() + QLatin1Char('/') + box->window()->windowTitle()));
        ++seen;
        box->showPopup();
        QAbstractItemView *list = box->view();
        EXPECT_TRUE(list->isVisible());
        // The viewport is what remains for the text beside frame and scroll bar, and the column's
        // size hint is the width of its widest entry. A smaller viewport would cut that entry off.
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
        if (box == GUI::PropertiesDialog::First()->GetLockCombo())
            list->window()->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/lock_list.png"));
        box->hidePopup();
    }
    // The count keeps the test from passing when no box, or hardly any, was visible.
    EXPECT_GT(seen, 3);
    // The windows opened above are closed by their relation to the main window: visible top-level
    // widgets whose parent it is.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != m_window.get() && window->isVisible() && window->parentWidget() == m_window.get())
            window->close();
}

// A Properties window of its own grows as its groups are opened by their buttons, and what
// the screen cannot hold it scrolls.
TEST_F(MainMenuTest, AFloatingPropertiesWindowShowsTheGroupsItOpens)
{
    REQUIRE_WINDOW_GL();
    Build();
    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    ActionNamed(properties, QStringLiteral("Brush"))->trigger();
    GUI::PropertiesDialog *page = GUI::PropertiesDialog::First();
    ASSERT_TRUE(page && page->isWindow());
    Settle();
    auto *area = page->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // The page is wholly shown when the scroll area's viewport is at least as high as its contents
    // ask for. The answer is worked out at each call, so the same check serves before and after
    // the groups are opened.
    const auto wholePageShown = [area] { return area->viewport()->height() >= area->widget()->sizeHint().height(); };
    EXPECT_TRUE(wholePageShown());
    const int before = page->height();
    int opened = 0;
    // Only groups that can fold, are closed and are visible at that moment are clicked, so a click
    // can never close a group that was open.
    for (GUI::CollapsableFrame *frame : page->findChildren<GUI::CollapsableFrame *>())
        if (frame->IsFoldable() && !frame->IsOpen() && frame->isVisible()) {
            QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
            ++opened;
        }
    // At least two groups must have been opened; otherwise the growth checked below would say
    // little.
    ASSERT_GE(opened, 2);
    Settle();
    EXPECT_GT(page->height(), before);
    const QRect screen = page->screen()->availableGeometry();
    // The frame's geometry includes the title bar, and the available area leaves out the desktop's
    // panels, so the whole window has to be within reach.
    EXPECT_LE(page->frameGeometry().bottom(), screen.bottom());
    EXPECT_GE(page->frameGeometry().top(), screen.top());
    // Either all of it is in view or the rest is a scroll away.
    if (!wholePageShown()) {
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        // The scroll range must cover what is out of view: contents of 1200 in a viewport of 900
        // need a maximum of at least 300.
        EXPECT_GE(area->verticalScrollBar()->maximum(), area->widget()->sizeHint().height() - area->viewport()->height());
    }
    page->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/brush_page_open_groups.png"));
    page->close();
}

TEST_F(MainMenuTest, WindowsMenuOpensTheBrushPageWhoseSettingsTheStrokesRead)
{
    REQUIRE_WINDOW_GL();
    Build();
    Interface *controller = Interface::Get();
    // The docked Properties window shows the start-up tool's page; a tool picked from a tray
    // takes its place.
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    ASSERT_NE(controller->m_pCurrentTool, nullptr);
    EXPECT_TRUE(dynamic_cast<GUI::BrushProperties *>(docked->GetPanel()));
    EXPECT_EQ(docked->GetShownName(), controller->m_pCurrentTool->m_sName);
    // A tool applied through the interface has to reach the docked page within the call; no events
    // are processed before the checks.
    controller->ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
    EXPECT_TRUE(dynamic_cast<GUI::BrushProperties *>(docked->GetPanel()));
    EXPECT_EQ(docked->GetShownName(), QStringLiteral("Soft"));
    // A page the user chose gives way to the tool picked next, as it gives way to a picked
    // object: only a window locked by Lock Window To keeps it.
    docked->BuildPanel(QStringLiteral("Camera"), m_window->GetScene()->m_pActiveCamera);
    // The Camera page was built directly and not locked, so the next tool has to replace both its
    // type and its name.
    controller->ApplyTrayItem(Brush::Find(QStringLiteral("Smooth")), true);
    EXPECT_EQ(docked->GetTypeName(), QStringLiteral("Brush"));
    EXPECT_EQ(docked->GetShownName(), QStringLiteral("Smooth"));
    // Soft is made current again, because the window opened next is expected to show the current
    // tool.
    controller->ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);

    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    ActionNamed(properties, QStringLiteral("Brush"))->trigger();
    GUI::PropertiesDialog *page = GUI::PropertiesDialog::First();
    ASSERT_NE(page, nullptr);
    auto *panel = dynamic_cast<GUI::BrushProperties *>(page->GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(page->GetShownName(), QStringLiteral("Soft"));

    // "Local Y" and a position jitter of 30 reach the preferences the strokes read.
    panel->UpdateMirror(5);
    // The slider counts in percent: 30 is read back below as 0.3.
    panel->findChild<GUI::TextSlider *>(QStringLiteral("PositionJitter"))->setValue(30.0f);
    // The settings are read after both changes, in the form the strokes receive them. Local Y
    // arrives as one mirror along the y axis, with the local flag kept in the preferences.
    const StrokePreferences stroke = InteractionServices::Get().GetStrokePreferences();
    EXPECT_EQ(stroke.mirrorCount, 1);
    EXPECT_EQ(stroke.mirrorAxis.y, 1.0f);
    EXPECT_FLOAT_EQ(stroke.positionJitter, 0.3f);
    EXPECT_TRUE(Preferences::Get()->MirrorLocal);

    // Choosing another tool shows it on the open page.
    controller->ApplyTrayItem(Brush::Find(QStringLiteral("Smooth")), true);
    EXPECT_EQ(page->GetShownName(), QStringLiteral("Smooth"));
    page->close();
}

// The values go in through the page's own controls, are checked in the preferences and in the live
// stencil, and are then read from the stencil of a second window.
TEST_F(MainMenuTest, StencilSettingsOfThePageAreKeptInThePreferencesAndReachTheStencilAtTheNextStart)
{
    REQUIRE_WINDOW_GL();
    Build();
    // A small picture of one colour is enough: the test looks at the stencil's name, state and
    // settings, not at its pixels.
    QImage grey(16, 16, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const QString file = File(QStringLiteral("grey.png"));
    ASSERT_TRUE(grey.save(file));

    QMenu *properties = ActionNamed(Menu("Windows"), QStringLiteral("Properties"))->menu();
    ActionNamed(properties, QStringLiteral("ImagePlane"))->trigger();
    GUI::PropertiesDialog *plane = GUI::PropertiesDialog::First();
    ASSERT_TRUE(plane);
    // An image plane has no node of its own on this page; the active camera stands for it.
    EXPECT_EQ(plane->GetNode(), m_window->GetScene()->m_pActiveCamera);
    EXPECT_TRUE(dynamic_cast<GUI::ImagePlaneProperties *>(plane->GetPanel()));
    plane->close();

    ActionNamed(properties, QStringLiteral("Stencil"))->trigger();
    GUI::PropertiesDialog *page = GUI::PropertiesDialog::First();
    ASSERT_TRUE(page);
    ASSERT_TRUE(dynamic_cast<GUI::StencilProperties *>(page->GetPanel()));
    // A stencil chosen in a tray shows on the open page.
    TrayTargets::SetStencil(file);
    // This refers to the first window's interface, so it must not be used once that window is
    // destroyed further down.
    StencilImage &stencil = m_window->GetInterface()->m_cStencil;
    ASSERT_TRUE(stencil.m_bState);
    // The field shows the file's name alone, without its folder.
    EXPECT_EQ(page->GetPanel()->findChild<QLineEdit *>(QStringLiteral("ImageName"))->text(),
              QStringLiteral("grey.png"));
    // The box is worded the other way round from the state: with the stencil on, "Off" is not
    // ticked.
    EXPECT_FALSE(page->GetPanel()->findChild<QCheckBox *>(QStringLiteral("Off"))->isChecked());
    // The value is typed into the slider's line edit and confirmed with Return, as a user does it.
    // The 50 on the page is stored as 0.5.
    QLineEdit *multiplier = page->GetPanel()->findChild<GUI::TextSlider *>(QStringLiteral("Multiplier"))->GetEdit();
    multiplier->selectAll();
    QTest::keyClicks(multiplier, QStringLiteral("50"));
    QTest::keyClick(multiplier, Qt::Key_Return);
    // Qt lets a check box react to clicks on its mark and label only. The middle of a wide box may
    // lie beyond both, so the click goes near the left edge.
    QTest::mouseClick(page->GetPanel()->findChild<QCheckBox *>(QStringLiteral("FlipHorizontal")), Qt::LeftButton,
                      Qt::NoModifier, QPoint(8, 8));
    const Preferences &preferences = *m_window->GetPreferences();
    EXPECT_FLOAT_EQ(preferences.StencilMultiplier, 0.5f);
    EXPECT_TRUE(preferences.StencilFlipHorizontal);
    EXPECT_FLOAT_EQ(stencil.m_cSettings.multiplier, 0.5f);
    EXPECT_TRUE(stencil.m_cSettings.flipHorizontal);
    page->close();

    // The window is quit before it is destroyed, and the second Build() has to find the settings
    // saved by then.
    apptest::ConsoleLines([this] { m_window->Quit(); });
    m_window.reset();
    Build();
    const StencilSettings &loaded = m_window->GetInterface()->m_cStencil.m_cSettings;
    EXPECT_FLOAT_EQ(loaded.multiplier, 0.5f);
    EXPECT_TRUE(loaded.flipHorizontal);
    // This flag was never touched, so it shows that the settings are restored one by one and not
    // all switched on.
    EXPECT_FALSE(loaded.flipVertical);
}

TEST_F(MainMenuTest, WindowsMenuOpensTheHotkeysOfTheRunningTable)
{
    REQUIRE_WINDOW_GL();
    Build();
    ActionNamed(Menu("Windows"), QStringLiteral("Hotkeys"))->trigger();
    auto *editor = m_window->findChild<GUI::HotkeyEditor *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Hotkeys"));
    // Each hotkey field has its handler's name as its object name, so the field can be found by
    // that name.
    QLineEdit *save = editor->findChild<QLineEdit *>(QStringLiteral("Save scene"));
    ASSERT_NE(save, nullptr);
    // The field holds the bare key, while Ctrl is kept apart from it although the menu shows
    // Ctrl+S.
    EXPECT_EQ(save->text(), QStringLiteral("S"));
    save->setText(QStringLiteral("F5"));
    // Setting the text from code does not send editingFinished(), which is what passes the new key
    // on.
    emit save->editingFinished();
    // 0x1000034 is Qt's code for F5 and 0x40000 is the Ctrl bit, as in the default 0x40053 for
    // Ctrl+S. Typing a new key replaces the key and keeps the modifier.
    EXPECT_EQ(H("Save scene")->m_iKey, 0x40000u | 0x1000034u);
    editor->close();
}

TEST_F(MainMenuTest, ASaveRestartsTheReminder)
{
    REQUIRE_WINDOW_GL();
    Build();
    GUI::Alarm *alarm = m_window->GetSaveReminder();
    // The interval is cut to 150 ms and the idle time is fixed at 0, so the 250 ms wait below is
    // enough to make the reminder due and the machine's real idle time has no say.
    alarm->SetInterval([] { return 150; });
    alarm->SetIdleTime([] { return int64_t(0); });
    QTest::qWait(250);
    EXPECT_TRUE(alarm->Face().due);
    // Hiding and showing the indicator is no save: the count goes on.
    m_window->ShowSaveReminder(false);
    m_window->ShowSaveReminder(true);
    EXPECT_TRUE(alarm->Face().due);
    // With a file name set, the save can go ahead without asking for one.
    m_window->GetScene()->m_sFileName = File(QStringLiteral("saved.tev"));
    ASSERT_TRUE(Interface::Get()->SaveScene(false));
    EXPECT_FALSE(alarm->Face().due);
    // The reminder is made due once more, so that the failed save below has a state it could
    // wrongly clear.
    QTest::qWait(250);
    // A failed save (no name, and the save dialog cancelled) leaves the count running.
    struct CancelledSave : GUI::ModalDialogs {
        QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString &) override
        {
            // An empty name is what a cancelled file dialog returns.
            return {};
        }
    } cancelled;
    // The replacement lives on this test's stack, so it has to be taken out again before the block
    // ends; passing null does that.
    GUI::ModalDialogs::Install(&cancelled);
    // Clearing the name forces the save to ask for one, and the answer is the cancelled dialog.
    m_window->GetScene()->m_sFileName.clear();
    Recorder().Clear();
    EXPECT_FALSE(Interface::Get()->SaveScene(false));
    GUI::ModalDialogs::Install(nullptr);
    EXPECT_TRUE(alarm->Face().due);
}

TEST_F(MainMenuTest, HotkeysAreReadAtStartAndWrittenAtCloseUnlessABenchmarkSkippedThem)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString path = Settings() + QStringLiteral("/hotkeys.txt");
    // The first window has to be gone before the file is written, since closing a window may write
    // the same file.
    m_window.reset();
    // Keys are decimal numbers: 83 is S and 84 is T, both without a modifier. The second line
    // differs from the first only in the case of its name, and the third is not an entry at all.
    WriteFile(path, "Save scene: 83\nsave scene: 84\nnonsense\n");

    // A recording run writes "benchmark" in the current folder: the test's own folder here.
    const QString folder = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    CommandSwitches::s_bSaveBenchmark = true;
    Build();
    // The switch is on only while the window is being built. It is off again before the close, so
    // the close has to remember by itself that the file was not read.
    CommandSwitches::s_bSaveBenchmark = false;
    QDir::setCurrent(folder);
    // 0x40053 is the default, the Ctrl bit 0x40000 plus S, 0x53. Had the file been read, the value
    // would be 83.
    EXPECT_EQ(H("Save scene")->m_iKey, 0x40053u);
    EXPECT_TRUE(m_window->close());
    m_window.reset();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The file must be the same to the last byte, bad line included: a window that did not read it
    // must not write its own table over it.
    EXPECT_EQ(kept.readAll(), QByteArray("Save scene: 83\nsave scene: 84\nnonsense\n"));
    kept.close();

    Build();
    // The number in the file replaces the whole value, so Ctrl is gone. It is 83 and not 84, so
    // the line spelled "save scene" does not count for "Save scene".
    EXPECT_EQ(H("Save scene")->m_iKey, 83u);
    // The unreadable line must not bring up a message box at the start.
    EXPECT_TRUE(Recorder().boxes.isEmpty());
    // 0x1000030 is Qt's code for F1. The file holds it in decimal: 16777216 + 48 = 16777264.
    H("Undo")->m_iKey = 0x1000030;
    EXPECT_TRUE(m_window->close());
    m_window.reset();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray written = kept.readAll();
    // The line breaks on both sides make the check match a whole line, with its exact name and
    // nothing after the number.
    EXPECT_TRUE(written.contains("\nSave scene: 83\n"));
    EXPECT_TRUE(written.contains("\nUndo: 16777264\n"));
    // The file is written from the table in memory, so a line that matched no handler is not
    // carried over.
    EXPECT_FALSE(written.contains("nonsense"));
    // The settings folder is shared with other tests, which expect the default keys.
    QFile::remove(path);
}

TEST_F(MainMenuTest, AHotkeysFileRefusedAtStartIsNotReplacedAtClose)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString path = Settings() + QStringLiteral("/hotkeys.txt");
    m_window.reset();
    // One line past the bound: the defaults are used, and the file stays for the user.
    const QByteArray refused = "Save scene: 83\n" + QByteArray(5000, ' ') + "\n";
    // The first line is valid by itself. If the reader kept what came before the long line, Save
    // scene would be 83, so the default found below shows that the file was refused as a whole.
    WriteFile(path, refused);
    Build();
    EXPECT_EQ(H("Save scene")->m_iKey, 0x40053u);
    EXPECT_TRUE(m_window->close());
    m_window.reset();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing all the bytes, including the 5000 spaces, shows that the close did not write the
    // file at all.
    EXPECT_EQ(kept.readAll(), refused);
    kept.close();
    QFile::remove(path);
}

TEST_F(MainMenuTest, ScreenshotsOfAnOpenMenuInTheStyle)
{
    REQUIRE_WINDOW_GL();
    Build();
    // One toggle is switched on so that the picture shows a marked entry beside unmarked ones.
    m_window->GetView()->m_cToggles.m_bWireframe = true;
    QMenu *display = Menu("Display");
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    display->popup(m_window->mapToGlobal(QPoint(120, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display));
    QTest::qWait(100);
    // Grid is highlighted for the picture, and its shading is measured at the end of the test.
    display->setActiveAction(ActionNamed(display, QStringLiteral("Grid")));
    QTest::qWait(100);
    // The image is kept in memory because its pixels are read after the menu has been hidden.
    const QImage menu = display->grab().toImage();
    menu.save(QStringLiteral(TEVRIN_SCREENSHOTS "/display_menu.png"));
    // There may be no primary screen, and then this picture is left out. Window 0 stands for the
    // whole screen, so the menu is caught together with the window below it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QStringLiteral(TEVRIN_SCREENSHOTS "/window_with_menu.png"));
    display->hide();

    auto *mesh = qobject_cast<QTvMenu *>(Menu("Mesh"));
    mesh->popup(m_window->mapToGlobal(QPoint(160, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mesh));
    QTest::qWait(100);
    mesh->grab().save(QStringLiteral(TEVRIN_SCREENSHOTS "/mesh_menu.png"));
    // The rows' own drawing: as tall as its rows, not Qt's empty menu.
    EXPECT_GE(mesh->height(), 7 * 20);
    mesh->hide();

    // The highlighted entry is shaded from the highlight colour, top lighter than bottom.
    const QRect grid = display->actionGeometry(ActionNamed(display, QStringLiteral("Grid")));
    // The samples are taken two pixels inside the entry's upper and lower edges, so that a border
    // line is not measured instead of the shading.
    const QColor top = menu.pixelColor(grid.center().x(), grid.top() + 2);
    const QColor bottom = menu.pixelColor(grid.center().x(), grid.bottom() - 2);
    EXPECT_GT(top.lightness(), bottom.lightness());
}

// The Log window shows the log file the program writes (its name carries the copy's suffix)
// and every line logged after; Layers opens another layer window beside the East dock's.
TEST_F(MainMenuTest, WindowsMenuOpensTheLogOfTheFileWrittenAndTheLayers)
{
    REQUIRE_WINDOW_GL();
    Build();
    const QString path = General::GetLogFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(m_window->GetPreferences()->LogFiles));
    ActionNamed(Menu("Windows"), QStringLiteral("Log"))->trigger();
    GUI::LogWindow *log = nullptr;
    // A log shown inside the main window would be found as well, so only one that is a window of
    // its own is taken.
    for (GUI::LogWindow *window : m_window->findChildren<GUI::LogWindow *>())
        if (window->isWindow())
            log = window;
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Log"));
    Log("a line for the log window\n");
    QFile file(path);
    // The file is read while the program still has its log open, so the line has to be on the disk
    // already and not in a buffer.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromLocal8Bit(file.readAll());
    EXPECT_TRUE(written.endsWith(QStringLiteral("a line for the log window\n")));
    // The window must hold the same text as the file: what was logged before it opened and the
    // line added since.
    EXPECT_EQ(log->GetText(), written);
    log->close();

    ASSERT_NE(GUI::LayerList::First(), nullptr);
    // The search finds docked lists too, so the one in the dock is part of the count and the menu
    // has to add exactly one.
    const auto before = m_window->findChildren<GUI::LayerList *>().size();
    ActionNamed(Menu("Windows"), QStringLiteral("Layers"))->trigger();
    EXPECT_EQ(m_window->findChildren<GUI::LayerList *>().size(), before + 1);
}

}  // namespace
