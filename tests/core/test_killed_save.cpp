// A save killed at a random moment leaves the complete old or the complete new project file.
// The save runs in a small tool through the program's own save step and is killed with SIGKILL.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "core/crypto/fernet.h"
#include "core/formats/project_file.h"
#include "test_support.h"

namespace {

constexpr int kZones = 300;  // 30,000 devices: a few megabytes to write

QByteArray NewKey() {
  QByteArray raw(32, Qt::Uninitialized);
  for (char& c : raw) c = char(QRandomGenerator::global()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding);
}

// The mark every zone of the file carries, or an error text when the file is not a whole project
// of one save.
std::string MarkOf(const Fernet& cipher, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<no file>";
  try {
    const project_file::Content content = project_file::Read(cipher.decrypt(file.readAll()));
    if (content.devices.size() != kZones) return "<zones missing>";
    std::string mark;
    for (auto it = content.devices.begin(); it != content.devices.end(); ++it) {
      const std::string m = it.key().substr(it.key().rfind(' ') + 1);
      if (!mark.empty() && m != mark) return "<two saves mixed>";
      mark = m;
    }
    return mark;
  } catch (const std::exception& e) {
    return std::string("<unreadable: ") + e.what() + ">";
  } catch (...) {
    return "<unreadable>";
  }
}

struct SaveRun {
  qint64 saveMs = 0;  // from the start of the save to the end of the process
  bool finished = false;
};

// Starts a save of `mark`; kills it `killAfterMs` after the save began (never when negative).
SaveRun Save(const QByteArray& key, const QString& path, const std::string& mark, qint64 killAfterMs) {
  QProcess tool;
  tool.start(testing_support::ToolsFolder() + QStringLiteral("lumo-save"),
             {QString::fromLatin1(key), path, QString::fromStdString(mark), QString::number(kZones)});
  SaveRun run;
  if (!tool.waitForStarted(5000)) return run;
  while (!tool.canReadLine() && tool.waitForReadyRead(10000)) {
  }
  EXPECT_EQ(tool.readLine(), "saving\n");
  QElapsedTimer t;
  t.start();
  if (killAfterMs >= 0) {
    while (t.elapsed() < killAfterMs && tool.state() == QProcess::Running) QThread::usleep(200);
    if (tool.state() == QProcess::Running) ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
  }
  tool.waitForFinished(30000);
  run.saveMs = t.elapsed();
  run.finished = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  return run;
}

TEST(KilledSave, FileIsAlwaysTheWholeOldOrTheWholeNewOne) {
  QTemporaryDir dir;
  const QByteArray key = NewKey();
  const Fernet cipher(QString::fromLatin1(key));
  const QString path = dir.filePath(QStringLiteral("big.lumoknx"));

  const SaveRun first = Save(key, path, "m0", -1);
  ASSERT_TRUE(first.finished);
  ASSERT_EQ(MarkOf(cipher, path), "m0");
  ASSERT_GT(QFile(path).size(), 1000000);

  std::string current = "m0";
  int killed = 0, replaced = 0;
  for (int i = 1; i <= 40; ++i) {
    const std::string mark = "m" + std::to_string(i);
    SCOPED_TRACE(mark);
    // Anywhere from the start of the save to a little past its usual end.
    const qint64 at = QRandomGenerator::global()->bounded(static_cast<int>(first.saveMs * 6 / 5 + 2));
    const SaveRun run = Save(key, path, mark, at);
    killed += run.finished ? 0 : 1;
    const std::string found = MarkOf(cipher, path);
    EXPECT_TRUE(found == current || found == mark) << "after a kill at " << at << " ms: " << found;
    if (found == mark) {
      ++replaced;
      current = mark;
    }
  }
  EXPECT_GT(killed, 10);
  std::printf("killed %d of 40 saves; %d left the new file\n", killed, replaced);
}

}  // namespace
