// The start-up sequence and shutdown, run as the real program in a copy of the program folder.
// Windows are closed through the program's test hook LUMOKNX_TEST_CLOSE_MS, which also names
// the window in front on standard error.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "support/test_support.h"

using testing_support::ProcessResult;

namespace {

constexpr int kOffset = 137;

// A fresh random token key: URL-safe Base64 of 32 bytes.
QByteArray RandomKey() {
  QByteArray raw(32, '\0');
  for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding);
}

// The key table of a key: one three-digit entry per character, then the empty last entry.
QByteArray KeyTable(const QByteArray& key) {
  QStringList entries;
  for (char c : key) entries << QString::number(static_cast<unsigned char>(c) + kOffset);
  entries << QString();
  return entries.join(QLatin1Char(',')).toLatin1();
}

class Installation {
 public:
  Installation() {
    const QDir source(testing_support::ProgramFolder());
    for (const QFileInfo& f : source.entryInfoList(QDir::Files)) {
      if (f.fileName() == QLatin1String("LumoKNX.ini")) continue;
      QFile::copy(f.absoluteFilePath(), Bin(f.fileName()));
    }
    key_ = RandomKey();
    WriteIni(KeyTable(key_), QByteArray::number(kOffset));
  }

  QString Bin(const QString& name) const { return program_.path() + QLatin1Char('/') + name; }
  QString AppDataFolder() const { return appdata_.path() + QStringLiteral("/LumoKNX"); }
  const QByteArray& Key() const { return key_; }

  void WriteIni(const QByteArray& table, const QByteArray& offset, const QByteArray& updateServer = {}) const {
    QByteArray text = "[General]\n";
    if (!table.isNull()) text += "TokenKeyTable=" + table + "\n";
    if (!offset.isNull()) text += "TokenKeyOffset=" + offset + "\n";
    text += "Password=Kiwo\nUpdateServer=" + updateServer + "\nPublisher=\n";
    Write(Bin(QStringLiteral("LumoKNX.ini")), text);
  }

  // A scale file, so that the main window comes up without the scale dialog.
  void WriteScaleFile(const QByteArray& step) const {
    QDir().mkpath(AppDataFolder());
    Write(AppDataFolder() + QStringLiteral("/LumoKNX2.res"), step);
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
  }

  ProcessResult Start(int closeAfterMs = -1, int timeoutMs = 60000) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return StartWith(env, {}, closeAfterMs, timeoutMs);
  }

  // With the platform named only on the command line and no display at all.
  ProcessResult StartWithPlatformArgument(int closeAfterMs) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return StartWith(env, {QStringLiteral("-platform"), QStringLiteral("offscreen")}, closeAfterMs, 60000);
  }

  ProcessResult StartWith(QProcessEnvironment env, const QStringList& arguments, int closeAfterMs,
                          int timeoutMs) const {
    env.insert(QStringLiteral("APPDATA"), appdata_.path());
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (closeAfterMs >= 0) env.insert(QStringLiteral("LUMOKNX_TEST_CLOSE_MS"), QString::number(closeAfterMs));
    return testing_support::Run(Bin(QStringLiteral("LumoKNX")), arguments, {}, env, timeoutMs, program_.path());
  }

  // The same on a real X server of 1920 x 1080 pixels (Xvfb, no window manager), where the
  // stacking of the windows is the X server's own.
  ProcessResult StartOnX(int closeAfterMs, int timeoutMs = 60000, const QString& screen = "1920x1080") const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("APPDATA"), appdata_.path());
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.insert(QStringLiteral("LUMOKNX_TEST_CLOSE_MS"), QString::number(closeAfterMs));
    // The X11 plugin keeps allocations to the end under a sanitizer build.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    return testing_support::Run(QStringLiteral("/usr/bin/xvfb-run"),
                                {QStringLiteral("-a"), QStringLiteral("-s"),
                                 QStringLiteral("-screen 0 %1x24").arg(screen), Bin(QStringLiteral("LumoKNX"))},
                                {}, env, timeoutMs, program_.path());
  }

 private:
  QTemporaryDir program_;
  QTemporaryDir appdata_;
  QByteArray key_;
};

std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

TEST(Startup, NormalStartWritesBothMarkersAndClosingTheMainWindowEndsWithZero) {
  Installation inst;
  inst.WriteScaleFile("0");  // an application-data folder that exists already
  const ProcessResult r = inst.Start(1500);
  ASSERT_FALSE(r.timedOut) << Text(r.err);
  EXPECT_FALSE(r.crashed);
  EXPECT_EQ(r.exitCode, 0) << Text(r.err);
  EXPECT_EQ(Text(r.out), ">>>\n<<<\n");
  EXPECT_NE(r.err.indexOf("front: MainWindow"), -1) << Text(r.err);
}

TEST(Startup, FirstStartWithoutScaleFileShowsTheScaleDialogInFront) {
  Installation inst;
  ASSERT_FALSE(QFileInfo::exists(inst.AppDataFolder()));
  const ProcessResult r = inst.Start(1500);
  ASSERT_FALSE(r.timedOut) << Text(r.err);
  EXPECT_EQ(r.exitCode, 0) << Text(r.err);
  EXPECT_EQ(Text(r.out), ">>>\n<<<\n");
  EXPECT_NE(r.err.indexOf("front: ScaleWindow"), -1) << Text(r.err);
  EXPECT_TRUE(QFileInfo(inst.AppDataFolder()).isDir());
}

// The main window closed while the update check still waits for its server: the program ends
// once the check has given up, as it would had the loop been running.
TEST(Startup, ClosingTheMainWindowDuringTheUpdateCheckEndsTheProgram) {
  QTemporaryDir dir;
  const QString scenario = dir.filePath(QStringLiteral("scenario.json"));
  Installation::Write(scenario, R"({"ver": {"stall": true}})");
  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(QStringLiteral("/usr/bin/python3"),
               {testing_support::SourcePath(QStringLiteral("tests/peers/update_server.py")), scenario,
                dir.filePath(QStringLiteral("requests.log"))});
  ASSERT_TRUE(server.waitForStarted(10000));
  ASSERT_TRUE(server.waitForReadyRead(10000));
  const QByteArray port = server.readLine().trimmed();
  Installation inst;
  inst.WriteScaleFile("0");
  inst.WriteIni(KeyTable(inst.Key()), QByteArray::number(kOffset), "127.0.0.1:" + port);
  const ProcessResult r = inst.Start(300, 20000);
  server.kill();
  server.waitForFinished(5000);
  ASSERT_FALSE(r.timedOut) << "the program went on without a window";
  EXPECT_EQ(r.exitCode, 0) << Text(r.err);
  EXPECT_EQ(Text(r.out), ">>>\n<<<\n");
  EXPECT_NE(r.err.indexOf("front: MainWindow"), -1) << Text(r.err);
}

// Both application objects get the command line as it was given: the toolkit's own options
// reach the one that runs the program, not only the one that measures the screen.
TEST(Startup, ToolkitOptionsOnTheCommandLineReachTheRunningApplication) {
  Installation inst;
  inst.WriteScaleFile("0");
  const ProcessResult r = inst.StartWithPlatformArgument(1500);
  ASSERT_FALSE(r.timedOut) << Text(r.err);
  EXPECT_FALSE(r.crashed) << Text(r.err);
  EXPECT_EQ(r.exitCode, 0) << Text(r.err);
  EXPECT_EQ(Text(r.out), ">>>\n<<<\n");
  EXPECT_NE(r.err.indexOf("front: MainWindow"), -1) << Text(r.err);
}

// On a real X server the dialog that holds all input is also the window the screen shows, not
// hidden behind the main window that was shown after it.
TEST(Startup, FirstStartScaleDialogIsOnTopOnARealScreen) {
  if (!QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))) GTEST_SKIP() << "needs xvfb-run";
  Installation inst;
  const ProcessResult r = inst.StartOnX(2500);
  ASSERT_FALSE(r.timedOut) << Text(r.err);
  EXPECT_EQ(r.exitCode, 0) << Text(r.err);
  EXPECT_EQ(Text(r.out), ">>>\n<<<\n");
  EXPECT_NE(r.err.indexOf("front: ScaleWindow"), -1) << Text(r.err);
  EXPECT_NE(r.err.indexOf("on top: ScaleWindow"), -1) << Text(r.err);
}

// Without a scale file the step follows the screen's height, but never so far that the main
// window would be wider than the screen.
TEST(Startup, ComputedScaleKeepsTheMainWindowOnTheScreen) {
  if (!QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))) GTEST_SKIP() << "needs xvfb-run";
  const struct {
    const char* screen;
    int width;
    const char* scale;
  } cases[] = {{"1920x1080", 1920, "1.5"}, {"1280x1024", 1280, "1.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    Installation inst;
    const ProcessResult r = inst.StartOnX(2500, 60000, QString::fromLatin1(c.screen));
    ASSERT_FALSE(r.timedOut) << Text(r.err);
    EXPECT_EQ(r.exitCode, 0) << Text(r.err);
    const QRegularExpression shown(QStringLiteral("main window: (\\d+)x(\\d+) pixels at ([0-9.]+)"));
    const QRegularExpressionMatch m = shown.match(QString::fromUtf8(r.err));
    ASSERT_TRUE(m.hasMatch()) << Text(r.err);
    EXPECT_EQ(m.captured(3), QString::fromLatin1(c.scale));
    EXPECT_LE(m.captured(1).toInt(), c.width);
    EXPECT_GE(m.captured(1).toInt(), c.width * 9 / 10);  // and not needlessly small
  }
}

// Failures inside the protected part: the trace on standard output, exit code 0, "<<<" never.
TEST(Startup, ProtectedFailuresEndWithZeroAndNoEventLoop) {
  struct Case {
    const char* name;
    void (*spoil)(const Installation&);
    bool digestPassed;
  };
  const Case cases[] = {
      {"workbook missing", [](const Installation& i) { QFile::remove(i.Bin(QStringLiteral("LumoKNX.xdev"))); }, false},
      {"digest file missing", [](const Installation& i) { QFile::remove(i.Bin(QStringLiteral("LumoKNX.xdevc"))); },
       false},
      {"page editor lacks its Upload button",
       [](const Installation& i) {
         QFile f(i.Bin(QStringLiteral("_ts.ui")));
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         QByteArray ui = f.readAll();
         f.close();
         ASSERT_NE(ui.indexOf("name=\"Upload\""), -1);
         ui.replace("name=\"Upload\"", "name=\"UploadGone\"");
         Installation::Write(i.Bin(QStringLiteral("_ts.ui")), ui);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    inst.WriteScaleFile("0");
    c.spoil(inst);
    const ProcessResult r = inst.Start(3000, 30000);
    ASSERT_FALSE(r.timedOut) << Text(r.err);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.startsWith(">>>\n"), c.digestPassed) << Text(r.out);
    EXPECT_EQ(r.out.indexOf("<<<"), -1) << Text(r.out);
    EXPECT_NE(r.out.indexOf("Traceback"), -1) << Text(r.out);
  }
}

TEST(Startup, DigestMismatchEndsWithZeroBeforeAnyWindow) {
  Installation inst;
  inst.WriteScaleFile("0");
  Installation::Write(inst.Bin(QStringLiteral("LumoKNX.xdevc")), "00000000000000000000000000000000");
  const ProcessResult r = inst.Start(3000, 30000);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.indexOf(">>>"), -1) << Text(r.out);
  EXPECT_EQ(r.out.indexOf("<<<"), -1) << Text(r.out);
}

TEST(Startup, MissingDesignerFileEndsWithOneAndItsTraceOnStandardError) {
  Installation inst;
  inst.WriteScaleFile("0");
  ASSERT_TRUE(QFile::remove(inst.Bin(QStringLiteral("_tms.ui"))));
  const ProcessResult r = inst.Start(3000, 20000);
  ASSERT_FALSE(r.timedOut) << "the running worker threads kept the process alive";
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.isEmpty()) << Text(r.out);
  EXPECT_NE(r.err.indexOf("_tms.ui"), -1) << Text(r.err);
}

TEST(Startup, MissingOrInvalidTokenKeyEndsWithOne) {
  struct Case {
    const char* name;
    QByteArray table;
    QByteArray offset;
    const char* named;  // the setting the trace names, when missing
  };
  const QByteArray key = RandomKey();
  const Case cases[] = {
      {"no key table", QByteArray(), QByteArray::number(kOffset), "TokenKeyTable"},
      {"no key offset", KeyTable(key), QByteArray(), "TokenKeyOffset"},
      {"one character short", KeyTable(key.left(42) + "="), QByteArray::number(kOffset), nullptr},
      {"not Base64", KeyTable(QByteArray(43, '*') + "="), QByteArray::number(kOffset), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    inst.WriteScaleFile("0");
    inst.WriteIni(c.table, c.offset);
    const ProcessResult r = inst.Start(3000, 20000);  // a key taken by mistake still ends
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << Text(r.out) << Text(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << Text(r.out);
    EXPECT_FALSE(r.err.isEmpty());
    if (c.named) {
      EXPECT_NE(r.err.indexOf("LumoKNX.ini"), -1) << Text(r.err);
      EXPECT_NE(r.err.indexOf(c.named), -1) << Text(r.err);
    }
    EXPECT_EQ(r.err.indexOf(key.left(43)), -1) << "the key must not be printed";
  }
}

// Without a display the program says so in one line and ends with 1, rather than aborting in
// the toolkit: no display named at all, and a display that nobody serves.
TEST(Startup, WithoutADisplayOneLineAndExitCodeOne) {
  // A display number without an X server behind it.
  int unused = 700;
  while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))) ++unused;
  struct Case {
    const char* name;
    QString display;  // empty: not set
    const char* line;
  };
  const Case cases[] = {
      {"no display", QString(), "LumoKNX: no display to show the windows on (DISPLAY is not set)\n"},
      {"nobody at the display", QStringLiteral(":%1").arg(unused), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    inst.WriteScaleFile("0");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    if (!c.display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), c.display);
    const ProcessResult r = inst.StartWith(env, {}, -1, 20000);
    ASSERT_FALSE(r.timedOut);
    EXPECT_FALSE(r.crashed) << Text(r.err);
    EXPECT_EQ(r.exitCode, 1) << Text(r.err);
    EXPECT_EQ(r.err.count('\n'), 1) << Text(r.err);
    EXPECT_TRUE(r.err.endsWith('\n')) << Text(r.err);
    const QByteArray expected =
        c.line ? QByteArray(c.line)
               : QStringLiteral("LumoKNX: the display \"%1\" cannot be opened\n").arg(c.display).toUtf8();
    EXPECT_EQ(Text(r.err), Text(expected));
  }
}

}  // namespace
