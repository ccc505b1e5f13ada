/*
 * Tests objects for their lock and words the refusal. For one object, Refuses asks Holds and, when
 * locked, reports through SayLocked, which shows the text Refusal builds. For several, TakeLocked
 * splits the list and returns the locked ones, in the form SayLocked takes.
 */
#include "mesh/object/LockRule.h"

#include "foundation/ShellServices.h"
#include "mesh/object/Object.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace LockRule {

namespace {

// The words are the command's words: they share the commands' translations.
QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }

}  // namespace

bool Holds(const Object *object) { return object && object->m_bLocked; }

std::vector<Object *> TakeLocked(std::vector<Object *> &objects)
{
    std::vector<Object *> locked;
    // Null entries count as unlocked and stay in the list.
    std::erase_if(objects, [&locked](Object *object) {
        if (Holds(object))
            locked.push_back(object);
        return Holds(object);
    });
    return locked;
}

QString Refusal(const char *what, const std::vector<Object *> &locked)
{
    QStringList names;
    for (const Object *object : locked)
        names << object->GetObjectName();
    // Both texts go in through one arg call, so a "%1" or "%2" inside an object's name is not
    // substituted again.
    return (locked.size() == 1 ? Tr("%1: %2 is locked (Edit > Unlock All unlocks it).")
                               : Tr("%1: %2 are locked (Edit > Unlock All unlocks them)."))
        .arg(Tr(what), names.join(QStringLiteral(", ")));
}

void SayLocked(const char *what, const std::vector<Object *> &locked)
{
    General::Shell().SetStatusMessage(Refusal(what, locked), 2);
}

bool Refuses(Object *object, const char *what)
{
    if (!Holds(object))
        return false;
    SayLocked(what, {object});
    return true;
}

}  // namespace LockRule
