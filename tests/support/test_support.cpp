/*
 * Runs child processes for the tests and waits on conditions while events are handled. Python and
 * RunTestOnX only build a command line; Run does the starting, feeding, time limit and collecting
 * for both. An X test calls RunTestOnX in the parent and ChildPassed on the result, while
 * OnXChild, true in the re-run, lets the test body take the other branch instead of starting a
 * further child.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace testing_support {

QString SourcePath(const QString& relative) { return QStringLiteral(LUMO_SOURCE_DIR "/") + relative; }
QString ProgramFolder() { return QStringLiteral(LUMO_BIN_DIR "/"); }
QString ToolsFolder() { return QStringLiteral(LUMO_TOOLS_DIR "/"); }
QString TestNetwork() { return QStringLiteral("127.%1.").arg(LUMO_TEST_OCTET); }

ProcessResult Run(const QString& program, const QStringList& args, const QByteArray& input,
                  const QProcessEnvironment& env, int timeoutMs, const QString& workingDir) {
  ProcessResult result;
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(program, args);
  // A program that cannot start keeps `exitCode` at -1 with `crashed` and `timedOut` false; only
  // `err` tells why.
  if (!p.waitForStarted(10000)) {
    result.err = p.errorString().toUtf8();
    return result;
  }
  if (!input.isEmpty()) p.write(input);
  // Gives the child end of file once the input is written; a program reading to the end of its
  // input would otherwise wait until the time limit.
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    // The kill can make the exit count as a crash too, so check `timedOut` first to tell the two
    // apart.
    result.timedOut = true;
    p.kill();
    p.waitForFinished(5000);
  }
  result.out = p.readAllStandardOutput();
  result.err = p.readAllStandardError();
  result.crashed = p.exitStatus() == QProcess::CrashExit;
  result.exitCode = p.exitCode();
  return result;
}

bool Eventually(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a limit
  // of 0.
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(5);
  }
  return true;
}

ProcessResult RunTestOnX(const QString& testName, const QString& screen, const QProcessEnvironment& env) {
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys()) all.insert(name, env.value(name));
  // Set after the caller's entries, so `env` cannot override the child mark or the platform.
  all.insert(QStringLiteral("LUMO_X_CHILD"), QStringLiteral("1"));
  all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // The X11 plugin keeps allocations to the end under a sanitizer build; the leak checks run
  // in the offscreen tests.
  all.insert(QStringLiteral("ASAN_OPTIONS"),
             all.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  return Run(QStringLiteral("/usr/bin/xvfb-run"),
             {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
              QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName},
             {}, all, 120000);
}

bool OnXChild() { return !qEnvironmentVariableIsEmpty("LUMO_X_CHILD"); }

bool ChildPassed(const ProcessResult& r) {
  // The text is needed besides the exit code: a filter that matches no test also exits with 0, but
  // reports 0 tests passed.
  return !r.timedOut && r.exitCode == 0 && r.out.contains("[  PASSED  ] 1 test");
}

ProcessResult Python(const QString& script, const QStringList& args, const QByteArray& input) {
  return Run(QStringLiteral("/usr/bin/python3"), QStringList{script} + args, input);
}

}  // namespace testing_support
