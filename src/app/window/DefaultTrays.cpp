/*
 * Gives trays their starting items and completes trays that already hold some. Tools come from
 * Brush's table, falloffs from its list of curves and images from a folder. What a tray holds
 * decides what happens: FillCategory leaves a filled tray alone, FillFalloffs and FillMyTools add
 * items whose names are absent, and FillImages then restores only its "OFF" item. The built-in
 * names also serve to tell which files in the "trays" folder stand for extra trays.
 */
#include "app/window/DefaultTrays.h"

#include "gui/trays/MTray.h"
#include "gui/trays/TrayFile.h"
#include "gui/trays/TrayItem.h"
#include "scene/Brush.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace DefaultTrays {

namespace {

// The default tool table keeps a tool's category word in its group; its icon is named by it.
QString Category(const Brush &tool) { return tool.m_sIconName.isEmpty() ? tool.m_sGroup : tool.m_sIconName; }

std::unique_ptr<GUI::TrayItem> ToolItem(const Brush &tool, const QString &tip)
{
    return std::make_unique<GUI::BrushItem>(tool.m_sName, tool.IconPath(), QString(), tip);
}

// The comparison is exact, capitals included: an item called "Off" does not count as "OFF".
bool HasName(const GUI::MTray &tray, const QString &name)
{
    for (const GUI::TrayItem *item : tray.GetItems())
        if (item->GetName() == name)
            return true;
    return false;
}

}  // namespace

void FillFalloffs(GUI::MTray &tray)
{
    const int curves = int(Brush::Falloffs().size());
    // A tray with at least as many items as curves is taken as complete, without a look at the
    // names. Otherwise the names "0", "1" and so on are tried in turn: with ten curves and items
    // "0" to "7", "8" and "9" are added.
    if (!tray.GetItems().empty() && int(tray.GetItems().size()) >= curves)
        return;
    for (int i = 0; i < curves; ++i)
        if (!HasName(tray, QString::number(i)))
            tray.AddItem(std::make_unique<GUI::FalloffItem>(QString::number(i), QString(), QString()));
}

void FillImages(GUI::MTray &tray, const QString &kind, const QString &folder)
{
    // Must be noted before "OFF" goes in; afterwards the tray is no longer empty and the folder
    // would not be read.
    const bool empty = tray.GetItems().empty();
    if (!HasName(tray, QStringLiteral("OFF")))
        tray.InsertItem(GUI::CreateTrayItem(kind, QStringLiteral("OFF"), GUI::OffIcon(), QStringLiteral("Off")), 0);
    // A tray that held anything is not filled from the folder again, so an image taken out of it
    // does not come back from here.
    if (!empty || folder.isEmpty())
        return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    // A file of the folder that is no picture is left out with its log line: the person
    // chose the folder, not that file.
    QString unreadable;
    // baseName stops at the first dot: "rock.old.png" gives "rock".
    for (const QFileInfo &file : files)
        tray.AddItem(GUI::CreateTrayItem(kind, file.filePath(), file.filePath(), file.baseName()), &unreadable);
}

void FillMyTools(GUI::MTray &tray)
{
    if (tray.GetItems().empty()) {
        for (const auto &tool : Brush::Tools())
            if (!tool->m_bHidden)
                tray.AddItem(ToolItem(*tool, tool->m_sDescription));
        return;
    }
    // The tools added since the first trays were written, at their places (-1: appended).
    static const std::pair<const char *, int> kPlaces[] = {{"Flatten", 5}, {"Stamp", 6},      {"Erase", -1},
                                                            {"Soft B", 1},  {"Smear", 8},      {"Translate", 12},
                                                            {"Rotate", 13}, {"Scale", 14}};
    // The order of the table matters, since each place counts the items put in before it. With all
    // of them absent and enough items in the tray, Flatten goes to 5 and Stamp to 6; Soft B at 1
    // then moves both up by one, and Smear at 8 lands right behind Stamp.
    for (const auto &[name, place] : kPlaces) {
        const QString toolName = QString::fromLatin1(name);
        if (HasName(tray, toolName))
            continue;
        // A name that the tool table does not have is skipped, so the list may name tools that are
        // not loaded.
        const Brush *tool = Brush::Find(toolName);
        if (!tool)
            continue;
        if (place < 0)
            tray.AddItem(ToolItem(*tool, QString()));
        else
            tray.InsertItem(ToolItem(*tool, QString()), place);
    }
}

void FillCategory(GUI::MTray &tray, const QStringList &iconNames)
{
    // One item is enough to stop the fill, so a tool removed from a tray that still holds others
    // stays out.
    if (!tray.GetItems().empty())
        return;
    for (const auto &tool : Brush::Tools())
        if (iconNames.contains(Category(*tool)))
            tray.AddItem(ToolItem(*tool, tool->m_sDescription));
}

const QStringList &BuiltInTrayNames()
{
    // ExtraTrayNames compares with these texts exactly; after a change here, a tray file under the
    // old name would be listed as an extra tray.
    static const QStringList names = {QStringLiteral("Falloff"),           QStringLiteral("My Tools"),
                                      QStringLiteral("Sculpting Tools"),   QStringLiteral("Selection Tools"),
                                      QStringLiteral("Value Paint Tools"), QStringLiteral("Texture Paint Tools"),
                                      QStringLiteral("Stamp"),             QStringLiteral("Stencil")};
    return names;
}

QStringList ExtraTrayNames(const QString &folder)
{
    QStringList names;
    // A missing folder gives an empty list, and so no extra trays. Sorting by file name fixes the
    // order of the result.
    const QStringList files = QDir(folder + QStringLiteral("/trays")).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = GUI::TrayNameOfFile(file);
        // The last test keeps a name from appearing twice when two files yield the same one.
        if (GUI::IsValidTrayName(name) && !BuiltInTrayNames().contains(name) && !names.contains(name))
            names << name;
    }
    return names;
}

}  // namespace DefaultTrays
