// Remakes the digest file of a device library: reads FOLDER/LumoKNX.xdev and
// FOLDER/LumoKNX.pxm as the program does and writes FOLDER/LumoKNX.xdevc
// (32 lower-case hexadecimal digits, no line end).
// Usage: lumo-digest FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>
#include <exception>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/model/digest.h"
#include "core/model/library.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumo-digest FOLDER\n");
    return 2;
  }
  try {
    APP_PATH = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    LoadLibrary();
    const QByteArray digest = LibraryDigest().toLatin1();
    QSaveFile file(APP_PATH + QStringLiteral("LumoKNX.xdevc"));
    if (!file.open(QIODevice::WriteOnly) || file.write(digest) != digest.size() || !file.commit())
      throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    std::printf("%s\n", digest.constData());
    return 0;
  } catch (const std::exception&) {
    WriteTraceToStderr();
    return 1;
  }
}
