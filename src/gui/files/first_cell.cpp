/*
 * Finds the Port table of the window that a picker's target word names, reading the global window
 * pointers anew at each call.
 */
#include "gui/files/first_cell.h"

#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/rgb.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"

namespace files {

QTableWidget* TargetTable(const QString& target) {
  QMainWindow* owner = nullptr;
  if (target == QLatin1String("main"))
    owner = ::window;
  else if (target == QLatin1String("macro"))
    owner = macro;
  else if (target == QLatin1String("rgb"))
    owner = rgb;
  else if (target == QLatin1String("kelv"))
    owner = kelv;
  else
    return nullptr;
  // Only a known target gets here, so a null owner means its window has not been created.
  if (!owner) throw Error(QStringLiteral("the window of target '%1' is not made").arg(target));
  return W<QTableWidget>(owner, "Port");
}

}  // namespace files
