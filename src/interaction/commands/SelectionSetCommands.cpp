#include "interaction/commands/SelectionSetCommands.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/InteractionServices.h"
#include "interaction/commands/CommandSupport.h"
#include "operations/selection/SelectionSetOperation.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"

namespace Commands {

namespace {

void Say(const QString &text, int state)
{
    // A refusal goes to the log as well.
    if (state == 2)
        Log("%s\n", qPrintable(text));
    General::Shell().SetStatusMessage(text, state);
}

// Refuses a name that no set may take: an empty one names nothing, and a second set of a name
// would hide the first in every list (names read without the spaces at their ends, as a
// person reads them). `own` is the set being renamed, null for a new set.
bool RefuseName(const Scene &scene, const QString &name, const SelectionSet *own)
{
    const SelectionSet *holder = scene.FindSelectionSet(name);
    if (name.isEmpty())
        Say(own ? Tr("Nothing renamed: a selection set needs a name.")
                : Tr("Nothing created: a selection set needs a name."),
            2);
    else if (holder && holder != own)
        Say((own ? Tr("Nothing renamed: there is a selection set named %1 already.")
                 : Tr("Nothing created: there is a selection set named %1 already."))
                .arg(name),
            2);
    else
        return false;
    return true;
}

}  // namespace

void CreateSelectionSet(Scene &scene)
{
    if (!scene.HasSelectedFaces()) {
        Say(Tr("Nothing created: no face is selected; a selection set keeps the faces selected."), 1);
        return;
    }
    QString name;
    if (!InteractionHost().AskText(Tr("Enter name:"), scene.NewSelectionSetName(), name))
        return;
    name = name.trimmed();
    if (RefuseName(scene, name, nullptr))
        return;
    scene.CreateSelectionSet(name, true);
    InteractionHost().RefreshObjectList();
    Say(Tr("Created the selection set %1.").arg(name), 0);
}

void RenameSelectionSet(Scene &scene, SelectionSet &set)
{
    const QString old = set.m_sSetName;
    QString name;
    if (!InteractionHost().AskText(Tr("Enter new name:"), old, name))
        return;
    name = name.trimmed();
    if (RefuseName(scene, name, &set))
        return;
    if (name == old) {
        Say(Tr("Nothing renamed: the selection set is named %1 already.").arg(name), 1);
        return;
    }
    set.m_sSetName = name;
    InteractionHost().RefreshObjectList();
    Say(Tr("Renamed the selection set %1 to %2.").arg(old, name), 0);
}

void DeleteSelectionSet(SelectionSet &set)
{
    Operations::SelectionSetOperation operation(set);
    if (!RunAction(operation)) {
        Say(Tr("Nothing deleted: the selection set %1 is not in the scene.").arg(operation.GetName()), 2);
        return;
    }
    InteractionHost().RefreshObjectList();
    Say(Tr("Deleted the selection set %1.").arg(operation.GetName()), 0);
}

}  // namespace Commands
