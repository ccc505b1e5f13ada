/*
 * Takes an import from pairing to the changed coordinates, with a way out at each stage: nothing
 * paired, the question declined, or no memory. The UVImport made at the start holds the pairing,
 * and its counts feed the messages; the target's coordinates change only in Apply. The undo
 * history is emptied after Apply has succeeded, so an import that ends early leaves it usable.
 */
#include "interaction/files/ImportUVCommand.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/files/FileServices.h"
#include "mesh/object/Object.h"
#include "mesh/object/UVImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }
}  // namespace

bool ImportUVFrom(Object &target, Object &copy, const QString &file, const ImportChoice &choice, bool ask)
{
    General::ShellServices &shell = General::Shell();
    const QString object = target.GetObjectName(), name = QFileInfo(file).fileName();
    UVImport import(target, copy, choice.matchMode, choice.tolerance);
    if (!import.Paired()) {
        const QString none = Tr("Import UV: no face of %1 took the coordinates of %2.").arg(object, name);
        Log("%s\n", qPrintable(none));
        shell.SetStatusMessage(none, 2);
        shell.CriticalMessage(Tr("No face of %1 can take the texture coordinates of %2. %3")
                                  .arg(object, QDir::toNativeSeparators(file), import.Refusal()));
        return false;
    }
    // The numbers go in first and both names in a single call, so a "%1" inside a file or object
    // name is not taken for a place marker.
    const QString took = Tr("Import UV: %1 of %2 faces of %3 took the coordinates of %4.")
                             .arg(import.Paired())
                             .arg(import.Faces())
                             .arg(object, name);
    // With 90 of 100 faces paired, others is 10 and the second sentence is added; with all 100
    // paired it is 0 and the text stays empty. Unsigned, so it relies on Paired() not exceeding
    // Faces().
    const unsigned others = import.Faces() - import.Paired();
    const QString rest = others ? QStringLiteral(" ") + Tr("The other %1 keep their own.").arg(others) : QString();
    // Answer 0 is the first button, "Import"; any other answer cancels. With `ask` clear the
    // question is skipped and the import goes on.
    if (ask && shell.AskQuestion(Tr("Import UV"),
                                 Tr("%1 of %2 faces of %3 will take the texture coordinates of %4.%5\n\nImport UV "
                                    "cannot be undone, and it empties the undo history.")
                                     .arg(import.Paired())
                                     .arg(import.Faces())
                                     .arg(object, name, rest),
                                 {Tr("Import"), Tr("Cancel")}, 0, 1) != 0) {
        shell.SetStatusMessage(Tr("Import UV cancelled: the texture coordinates of %1 are as they were.").arg(object),
                               1);
        return false;
    }
    if (!import.Apply()) {
        const QString failed =
            Tr("Not enough memory for the texture coordinates of %1: those of %2 are as they were.").arg(name, object);
        shell.SetStatusMessage(failed, 2);
        shell.CriticalMessage(failed);
        return false;
    }
    // The records of the history name faces whose coordinates changed.
    Interface::ClearHistory();
    Log("%s\n", qPrintable(took + rest));
    shell.SetStatusMessage(took + rest, 0);
    return true;
}
