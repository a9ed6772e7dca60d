// The main window's project files (Save, Open) and the ETS import.

#include <QFile>
#include <QSaveFile>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "core/formats/bounded_read.h"
#include "core/formats/esf_reader.h"
#include "core/formats/project_file.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "gui/kit/instances.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"

namespace {

const QString kProjectFilter = QStringLiteral("Lumo.KNX (*.lumoknx)");
constexpr qint64 kMaxStateFileSize = 64 * 1024;

QString StateFilePath() { return AppDataPath() + QStringLiteral("/LumoKNX.file"); }

// The path of the last project file, or empty when there is none to read.
QString LastPath() {
  QFile file(StateFilePath());
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const std::optional<QByteArray> bytes = ReadAtMost(file, kMaxStateFileSize);
  if (!bytes) return QString();
  // Decoded with the same local 8-bit encoding in which RememberPath writes it.
  return QString::fromLocal8Bit(*bytes);
}

// Remembers the path; a failure is of no concern to the user.
void RememberPath(const QString& path) {
  // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
  // leaves the earlier path readable.
  QSaveFile file(StateFilePath());
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(path.toLocal8Bit());
  file.commit();
}

// Callers get a reference and need no null test; without a cipher the exception ends Save or Open
// in their error message.
const Fernet& Cipher() {
  if (!FAR) throw Error(QStringLiteral("the token cipher is not set up"));
  return *FAR;
}

QByteArray ReadProjectFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("cannot open '%1': %2").arg(path, file.errorString()));
  // Turns an oversized file away before any of it is read. The read below is bounded as well,
  // because the file can grow after this test.
  if (file.size() > project_file::kMaxFileSize)
    throw Error(QStringLiteral("'%1' is too large for a project file").arg(path));
  const std::optional<QByteArray> bytes = ReadAtMost(file, project_file::kMaxFileSize);
  // Tested before the missing result, so that a failed read is reported with its own cause and not
  // as a file that is too large.
  if (file.error() != QFileDevice::NoError)
    throw Error(QStringLiteral("cannot read '%1': %2").arg(path, file.errorString()));
  if (!bytes) throw Error(QStringLiteral("'%1' is too large for a project file").arg(path));
  return *bytes;
}

}  // namespace

void Main::Save_Clicked() {
  try {
    // A picture store holding the section marker would make the file unreadable.
    if (project_file::PicturesHoldMarker(PROJECT.Pics)) {
      State(QStringLiteral("Ошибка сохранения файла: изображения страниц содержат метку {FILE_VER3}"));
      return;
    }
    const QString path = files::AskFileName(files::FileDialogKind::Save, this, QStringLiteral("Сохранить конфигурацию"),
                                            LastPath(), kProjectFilter);
    if (path.isEmpty()) return;
    project_file::Save(path, Cipher(), PROJECT.Devices, PROJECT.Ts, PROJECT.Pics);
    State(QStringLiteral("Сохранено"));
    // Comes after the save, so a path that could not be written does not become the next start
    // path.
    RememberPath(path);
  } catch (...) {
    // The status message may throw as well, and nothing may leave this handler, so that second
    // error goes to the trace.
    try {
      State(QStringLiteral("Ошибка сохранения файла"));
    } catch (...) {
      WriteTrace();
    }
  }
}

void Main::Open_Clicked() {
  try {
    const QString path = files::AskFileName(files::FileDialogKind::Open, this, QStringLiteral("Загрузить конфигурацию"),
                                            LastPath(), kProjectFilter);
    if (path.isEmpty()) {
      State(QStringLiteral("Ошибка чтения файла"));
    } else {
      RememberPath(path);
      // Everything is decrypted, parsed and checked before any of the project is replaced.
      project_file::Content content = project_file::Read(Cipher().decrypt(ReadProjectFile(path)));
      // A file that brings no pictures leaves the present ones in place: they are handed back in
      // as the new value.
      PROJECT.ReplaceAll(std::move(content.devices), std::move(content.ts),
                         content.pics ? std::move(*content.pics) : std::move(PROJECT.Pics));
      State(QStringLiteral("OK"));
      Changing = true;
      const std::optional<QStringList> paths = Device_List_Fill();
      if (!paths) throw Error(QStringLiteral("the device list could not be filled"));
      // The last path of the refilled list becomes the current one; a project without devices
      // selects nothing.
      if (!paths->isEmpty()) PROJECT.SelectPath(paths->last());
      Show();
    }
  } catch (...) {
    WriteTrace();
    try {
      State(QStringLiteral("Ошибка чтения файла"));
    } catch (...) {
      WriteTrace();
    }
  }
  // Reached on every way through the function, so after a cancelled or failed open it works on the
  // devices that were there before.
  project_file::UpgradeOldRecords(PROJECT.Devices);
}

void Main::Esf_Load_Clicked() {
  try {
    const QString path = files::AskFileName(files::FileDialogKind::Open, this, QStringLiteral("Загрузить ETS экспорт"),
                                            QString(), QStringLiteral("ETS экспорт (*.esf);;All Files (*)"));
    if (path.isEmpty()) return;
    // The file is read and normalised before ESF is passed on, so a file that cannot be read
    // leaves ESF as it was. Errors end in the trace; callers have to look at ESF itself to learn
    // whether there is anything to show.
    const QString text = esf_reader::Normalise(esf_reader::ReadExport(path));
    esf_reader::ReadEntries(text, ESF);
  } catch (...) {
    WriteTrace();
  }
}
