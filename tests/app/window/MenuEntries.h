#pragma once
// The entries of the window's menus as a person finds them, submenus and the Mesh menu's own
// rows among them, for the tests that run every entry.
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <utility>
#include <vector>

namespace apptest {

// An entry of a menu: its texts from the menu's top down, and its action.
using Entry = std::pair<QStringList, QAction *>;

// An entry's text as the walk names it: without its accelerator marks and its shortcut.
inline QString Text(const QAction &action) { return action.text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0); }

// Every entry of the menu and its submenus; a submenu filled as it opens is filled first.
inline void Leaves(QMenu &menu, const QStringList &path, std::vector<Entry> &out)
{
    emit menu.aboutToShow();
    QList<QAction *> actions = menu.actions();
    // The Mesh menu draws rows of its own; its entries run through them.
    if (auto *rows = qobject_cast<QTvMenu *>(&menu))
        for (QTvAction *row : rows->Actions())
            actions << row;
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        const QStringList here = path + QStringList{Text(*action)};
        if (action->menu())
            Leaves(*action->menu(), here, out);
        else
            out.emplace_back(here, action);
    }
}

}  // namespace apptest
