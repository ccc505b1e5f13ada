/*
 * Carries out file, window and menu commands on behalf of the main window. Questions to the user
 * go through the modal dialogs and return their answers to the caller, with a cancelled options
 * dialog changing nothing. Folder and saving choices are read from the window's preferences.
 * Property, baking and material windows are created here and left open, and displacement
 * operations stay in the global node list until they are deleted there or by the destructor.
 */
#include "app/services/AppFileServices.h"

#include "app/dialogs/MapperDlg.h"
#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/OptionDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layouts/CollapsableContainer.h"
#include "gui/panels/FloatingPanel.h"
#include "gui/panels/PanelWindow.h"
#include "mapping/displacement/DisplaceOperation.h"
#include "mesh/object/MeshHost.h"

#include <QDir>
#include <QMenu>

#include <memory>

namespace {
// Calls itself for nested rows, to any depth. The tests run in order: a row without text is a
// separator even if it has children, and a row with children becomes a submenu whose own id and
// enabled state are not used.
void AddRows(QMenu &menu, const QList<MenuRow> &rows)
{
    for (const MenuRow &row : rows) {
        if (row.text.isEmpty()) {
            menu.addSeparator();
        } else if (!row.rows.isEmpty()) {
            QMenu *sub = menu.addMenu(row.text);
            AddRows(*sub, row.rows);
        } else {
            QAction *action = menu.addAction(row.text);
            // The id travels in the action's data, where ChooseFromMenu reads it back.
            action->setData(row.id);
            action->setEnabled(row.enabled);
        }
    }
}
}  // namespace

QString AppFileServices::GetSaveFileName(const QString &caption, const QString &folder, const QString &filter,
                                         QString &chosenFilter)
{
    return GUI::Modals().GetSaveFileName(&m_rWindow, caption, folder, filter, chosenFilter);
}

QString AppFileServices::GetOpenFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return GUI::Modals().GetOpenFileName(&m_rWindow, caption, folder, filter);
}

QStringList AppFileServices::GetOpenFileNames(const QString &caption, const QString &folder, const QString &filter)
{
    return GUI::Modals().GetOpenFileNames(&m_rWindow, caption, folder, filter);
}

bool AppFileServices::AskImportOptions(bool uv, ImportChoice &choice)
{
    // A UV import matches by position; a layer import by vertex id or UV position.
    GUI::ImportOptions dialog(&m_rWindow, uv, choice.tolerance);
    // The caller's tolerance is the dialog's starting value; choice is written only after the
    // dialog is accepted, so a cancel leaves it as it was.
    if (!GUI::Modals().Run(dialog))
        return false;
    choice.matchMode = dialog.m_iMatchMode;
    choice.tolerance = dialog.m_fTolerance;
    choice.isolate = dialog.m_bDeltaToBase;
    return true;
}

bool AppFileServices::AskExportOptions(bool severalLevels, bool uv, ExportChoice &choice)
{
    // The dialog takes uv before severalLevels, the reverse of this method's order. Both are bool,
    // so the compiler would not notice a swap.
    GUI::ExportOptions dialog(&m_rWindow, uv, severalLevels);
    if (!GUI::Modals().Run(dialog))
        return false;
    choice.texCoords = dialog.m_bExportUVs;
    choice.perLevelFiles = dialog.m_bSeparateFiles;
    return true;
}

int AppFileServices::ChooseFromMenu(const QList<MenuRow> &rows, const QPoint &globalPosition)
{
    QMenu menu(&m_rWindow);
    AddRows(menu, rows);
    const QAction *chosen = GUI::Modals().ExecMenu(menu, globalPosition);
    // A menu closed without a pick gives -1, so no row may use -1 as its id. A picked row with id
    // 7 gives 7. The action belongs to the local menu, so its id is read before the return
    // destroys both.
    return chosen ? chosen->data().toInt() : -1;
}

QString AppFileServices::GetSceneFolder() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences ? preferences->LastSceneFolder : QString();
}

void AppFileServices::SetSceneFolder(const QString &folder)
{
    // The preferences keep folders with their separator.
    if (Preferences *preferences = m_rWindow.GetPreferences())
        preferences->LastSceneFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString AppFileServices::GetExportFolder() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences ? preferences->LastExportFolder : QString();
}

bool AppFileServices::KeepsBackup() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    // Missing preferences mean no backup.
    return preferences && preferences->CreateBackup;
}

bool AppFileServices::CompressesScenes() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences && preferences->SmallFileSize;
}

void AppFileServices::AddRecentFile(const QString &file) { m_rWindow.GetRecentFiles().Add(file); }

void AppFileServices::ToggleFullScreen()
{
    // Between full screen and maximised, never back to a plain window.
    if (m_rWindow.isFullScreen())
        m_rWindow.showMaximized();
    else
        m_rWindow.showFullScreen();
    // Runs after either switch, so that the menu is updated from the window's new state.
    m_rWindow.UpdateDisplayMenu();
}

void AppFileServices::Quit() { m_rWindow.Quit(); }

AppFileServices::~AppFileServices()
{
    // The displacement operations the user left end with the window.
    for (General::Node *node = General::Node::GetHead(); node;) {
        // The next node is fetched before the delete, as node can no longer be read afterwards.
        General::Node *next = node->GetNext();
        // The type must match exactly: other nodes in the list, including those of a derived type
        // with its own type info, are left alone.
        if (node->GetTypeInfo() == &Displacement::DisplaceOperation::s_typeInfo)
            delete node;
        node = next;
    }
}

void AppFileServices::ShowMeshDisplace()
{
    // The node lives in the node list until its "Delete Operation" or the window's end.
    auto *operation = new Displacement::DisplaceOperation;
    operation->m_pScene = m_rWindow.GetScene();
    // With no active object the target keeps the value the constructor gave it, and the operation
    // is still created.
    if (Object *active = MeshHost::Get().GetActiveObject())
        operation->m_aTargetMesh.SetValue(active);
    // Made current last, so whatever reacts to the change finds the scene and target already set.
    GUI::CurrentNode().SetValue(operation);
}

void AppFileServices::ShowTextureBake()
{
    auto *dialog = new GUI::MapperDlg(&m_rWindow);
    dialog->show();
    dialog->MakeFloating();
}

void AppFileServices::ShowProperties(const QString &type, General::Node *node, bool lock)
{
    if (!node)
        return;
    auto *window = new GUI::PropertiesDialog(&m_rWindow, "Properties", true);
    // Qt hides a widget when its window flags change, so the flags are set before show.
    window->setWindowFlags(GUI::kFloatingPanelFlags);
    // Qt deletes the window when it closes, so no pointer to it is kept here.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->move(100, 100);
    window->show();
    window->MakeFloating();
    window->BuildPanel(type, node);
    // The size is fitted only once BuildPanel has added the contents it depends on.
    window->adjustSize();
    // The lock comes last, when the window already holds the node it is to stay on.
    if (lock)
        window->OnSetLock(GUI::PropertiesDialog::kLockObject);
}

void AppFileServices::EditMaterial(General::Node *material)
{
    if (!material)
        return;
    // The page starts without a parent and is filled with the material before it is handed to the
    // floating panel.
    auto *page = new GUI::CollapsableContainer(nullptr, true);
    page->AddNode(material);
    auto *panel = new GUI::FloatingPanel(&m_rWindow, page, material->GetName(), false);
    panel->setAttribute(Qt::WA_DeleteOnClose);
}
