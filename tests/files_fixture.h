/*
 * Each test gets a temporary folder as APPDATA, a fresh cipher behind FAR, emptied state trees and
 * a newly built window. The folder must be in place before AppDataPath is first asked and the
 * cipher before Main is constructed, so SetUp runs in that order. A test presets answer, triggers
 * an action, then looks at calls, the state file or the status label. TearDown takes the dialog
 * hook out first, because it captures the fixture.
 */
#pragma once
// A main window with the token cipher, an application-data folder of its own and answered
// file dialogs, for the project-file, ETS and picker tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "support/test_support.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own, global
// namespace; failed comparisons then show readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace files_fixture {

// A fresh random token key (44 characters of URL-safe Base64).
inline QString RandomKey() {
  QByteArray raw(32, '\0');
  for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  // 32 bytes encode to 43 characters plus one '=', which stays because OmitTrailingEquals is not
  // given.
  return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
}

// One call of a file dialog.
struct DialogCall {
  files::FileDialogKind kind;
  QWidget* parent;
  QString title;
  QString startPath;
  QString filter;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // The marker keeps a missing file distinct from an existing empty one.
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    previousAppData = qgetenv("APPDATA");
    qputenv("APPDATA", dir.path().toLocal8Bit());
    QDir().mkpath(AppDataPath());
    key = RandomKey();
    cipher = std::make_unique<Fernet>(key);
    // FAR only borrows the cipher; the unique_ptr owns it.
    FAR = cipher.get();
    DEVICES = Ordered::object();
    CODE = Ordered::object();
    PARA = Ordered::object();
    MIX = Ordered::object();
    OPT_DEF = Ordered::object();
    OPT_SW = Ordered::object();
    RESF = true;
    main = std::make_unique<Main>();
    window = main.get();
    files::SetFileDialog([this](files::FileDialogKind kind, QWidget* parent, const QString& title, const QString& start,
                                const QString& filter) {
      calls.push_back({kind, parent, title, start, filter});
      return answer;
    });
  }
  void TearDown() override {
    files::SetFileDialog(nullptr);
    window = nullptr;
    main.reset();
    FAR = nullptr;
    qputenv("APPDATA", previousAppData);
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString StateFile() const { return AppDataPath() + QStringLiteral("/LumoKNX.file"); }
  QString Status() const { return main->findChild<QLabel*>(QStringLiteral("State"))->text(); }

  // Declared first and so destroyed last: the folder outlives the window and the cipher.
  QTemporaryDir dir;
  QByteArray previousAppData;
  QString key;
  std::unique_ptr<Fernet> cipher;
  std::unique_ptr<Main> main;
  QString answer;  // what the next file dialog returns; empty: cancelled
  std::vector<DialogCall> calls;
};

}  // namespace files_fixture
