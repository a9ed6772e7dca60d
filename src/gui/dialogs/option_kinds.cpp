/*
 * Opens the dialog that belongs to an option kind by calling its Init, and tells the caller
 * whether the kind is known. The dialogs are reached through shared pointers that are checked at
 * each opening.
 */
#include "gui/main/option_dialogs.h"

#include "core/base/trace.h"
#include "gui/dialogs/ipm.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/mode.h"
#include "gui/dialogs/rgb.h"
#include "gui/dialogs/sonos.h"
#include "gui/dialogs/speed.h"
#include "gui/dialogs/tts.h"
#include "gui/kit/instances.h"

namespace {

template <class D>
D* Dialog(D* dialog, const char* name) {
  // Stops a null pointer before Init is called on it; the name serves only the error text.
  if (!dialog) throw Error(QStringLiteral("dialog %1 not made").arg(QLatin1String(name)));
  return dialog;
}

}  // namespace

// True means a known kind, not an open window: `som` opens nothing and still gives true.
bool OpenOptionKind(const QString& kind) {
  if (kind == QLatin1String("mode"))
    Dialog(mode, "mode")->Init();
  else if (kind == QLatin1String("speed"))
    Dialog(speed, "speed")->Init();
  else if (kind == QLatin1String("macro"))
    Dialog(macro, "macro")->Init();
  else if (kind == QLatin1String("rgb"))
    Dialog(rgb, "rgb")->Init();
  else if (kind == QLatin1String("son"))
    Dialog(son, "son")->Init();
  else if (kind == QLatin1String("som")) {
  }  // a kind of its own without a dialog
  else if (kind == QLatin1String("kelvin"))
    Dialog(kelv, "kelv")->Init();
  else if (kind == QLatin1String("ip"))
    Dialog(ipm, "ipm")->Init(QStringLiteral("ip"));
  else if (kind == QLatin1String("ipm"))
    Dialog(ipm, "ipm")->Init(QStringLiteral("ipm"));
  else if (kind == QLatin1String("tts"))
    Dialog(tts, "tts")->Init();
  else
    return false;
  return true;
}
