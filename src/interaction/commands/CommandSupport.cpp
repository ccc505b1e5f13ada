/*
 * Shared plumbing for the command bodies: translated status lines, the running of operations and
 * walks over the subdivision levels. A command that may empty the undo history builds a
 * BeforeCommand first, does its work, then hands that snapshot to SayDone, which compares it with
 * the present state. Commands that fill the levels' working lists run their operation through
 * RunAction and then call ClearWorkingLists.
 */
#include "interaction/commands/CommandSupport.h"

#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/Object.h"

#include <QCoreApplication>
#include <QStringList>

namespace Commands {

// Every text is looked up in the one context "Interface"; Qt gives the source text back when no
// translation is found.
QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }

void Status(const char *text, int state) { General::Shell().SetStatusMessage(Tr(text), state); }

QString Names(const std::vector<Object *> &objects)
{
    QStringList names;
    for (const Object *object : objects)
        names << object->GetObjectName();
    return names.join(QStringLiteral(", "));
}

// Must be built before the command acts, since a later snapshot would already count the emptying
// and hide it from SayDone.
BeforeCommand::BeforeCommand() : emptyings(Interface::HistoryEmptyings())
{
    said = General::Shell().GetStatusMessage(state);
}

void SayDone(const BeforeCommand &before, const QString &text, int sayState)
{
    int state = 0;
    const QString said = General::Shell().GetStatusMessage(state);
    // A red line counts as the command's own if its text changed or the line was not red before.
    // The same red text as before is taken for the old one and replaced.
    if (state == 2 && (said != before.said || before.state != 2))
        return;
    // Emptied although the command recorded an action after it (a Delete's objects): the
    // history no longer reaches what came before.
    const bool emptied = Interface::HistoryEmptyings() != before.emptyings;
    General::Shell().SetStatusMessage(
        emptied ? text + QLatin1Char(' ') +
                      Tr("The undo history was emptied: earlier changes can no longer be undone or redone.")
                : text,
        sayState);
}

std::vector<Object *> TakeLocked(std::vector<Object *> &objects) { return LockRule::TakeLocked(objects); }

void SayLocked(const char *what, const std::vector<Object *> &locked) { LockRule::SayLocked(what, locked); }

void PickTraySlot(const QString &tray, int slot)
{
    const TrayPick pick = InteractionHost().SelectTrayItem(tray, slot);
    switch (pick.kind) {
    case TrayPick::kPicked:
        return;  // the item says what it became
    case TrayPick::kAlreadyPicked:
        General::Shell().SetStatusMessage(
            Tr("%1 is already picked: slot %2 of the %3 tray.").arg(pick.name).arg(slot).arg(tray), 0);
        return;
    case TrayPick::kEmpty:
        General::Shell().SetStatusMessage(
            Tr("Slot %1 of the %2 tray is empty: nothing was picked.").arg(slot).arg(tray), 1);
        return;
    case TrayPick::kNoTray:
        General::Shell().SetStatusMessage(
            Tr("There is no %1 tray: nothing was picked for slot %2.").arg(tray).arg(slot), 1);
        return;
    }
}

void SayNoTarget(const char *what)
{
    // `what` is translated here on its own, so callers pass the source text.
    General::Shell().SetStatusMessage(
        Tr("%1: no object is selected, active or under the pointer.").arg(Tr(what)), 1);
}

bool RunAction(Operations::Operation &operation, char kind)
{
    // Kind 0 passes true and starts a new action; kind 1 passes false, so one undo takes both.
    return Interface::ExecuteOperation(&operation, Interface::UndoStack(), kind == 0, kind, true);
}

void ClearWorkingLists(Scene &scene)
{
    ForEachSceneLevel(scene, [](Object &, SubdivLevel &level) {
        level.m_aSelectedFaces.Clear();
        level.m_aMaskedFaces.Clear();
        level.m_aFaceVisibility.Clear();
    });
}

bool SelectionOnDrive(const Object &object, bool counted)
{
    // With no selected faces counted but one selected on the drive, a level is skipped when
    // `counted` is true and answers true otherwise.
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        if ((!counted || level->m_iSelectedFaces) && level->m_cParked.AnySelected())
            return true;
    return false;
}

}  // namespace Commands
