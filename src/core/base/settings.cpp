#include "core/base/settings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "core/base/state.h"

namespace settings {

QString Path() { return APP_PATH + QStringLiteral("LumoKNX.ini"); }

QString Value(const QString& key, const QString& fallback) {
  // A fresh reader per call: QSettings objects are not shared between threads, and a file
  // rewritten by a test or the installer is picked up.
  QSettings file(Path(), QSettings::IniFormat);
  file.setIniCodec("UTF-8");  // the file as a text editor writes it
  const QVariant value = file.value(key);
  if (!value.isValid()) return fallback;
  // The INI form reads "a,b,c" as a list of texts; the settings are plain texts.
  if (value.type() == QVariant::StringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace settings
