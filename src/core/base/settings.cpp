#include "core/base/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"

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

QString WIN_KEY() {
  const QString file = QDir::toNativeSeparators(settings::Path());
  const auto fail = [&file](const QString& setting, const QString& what) {
    return Error(QStringLiteral("%1: [General] %2 %3").arg(file, setting, what));
  };
  if (!QFileInfo(settings::Path()).isFile())
    throw Error(
        QStringLiteral("%1: the settings file is missing; it must hold TokenKeyTable and TokenKeyOffset").arg(file));

  const QString table = settings::Value(QStringLiteral("TokenKeyTable"));
  if (table.trimmed().isEmpty()) throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("is missing"));
  bool ok = false;
  const int offset = settings::Value(QStringLiteral("TokenKeyOffset")).trimmed().toInt(&ok);
  if (!ok) throw fail(QStringLiteral("TokenKeyOffset"), QStringLiteral("is missing or not a whole number"));

  QString key;
  for (const QString& entry : table.split(QLatin1Char(','))) {
    const QString number = entry.trimmed();
    if (number.isEmpty()) continue;
    const int value = number.toInt(&ok);
    if (!ok) throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("holds an entry that is not a whole number"));
    const long code = long(value) - offset;
    if (code < 1 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("with TokenKeyOffset gives no character"));
    key.append(QChar(static_cast<ushort>(code)));
  }
  // A token key is what the cipher takes as one.
  try {
    const Fernet check(key);
  } catch (const Error&) {
    throw fail(QStringLiteral("TokenKeyTable"),
               QStringLiteral("with TokenKeyOffset gives no token key (URL-safe Base64 of 32 bytes)"));
  }
  return key;
}
