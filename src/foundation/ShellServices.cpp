/*
 * Gives the windowless shell its temporary folder, asked from Qt each time.
 */
#include "foundation/ShellServices.h"

#include <QDir>

namespace General {

QString ShellServices::Quiet::TempFolder() const { return QDir::tempPath(); }

}  // namespace General
