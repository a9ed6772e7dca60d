#include "test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace testing_support {

QString SourcePath(const QString& relative) { return QStringLiteral(LUMO_SOURCE_DIR "/") + relative; }
QString ProgramFolder() { return QStringLiteral(LUMO_BIN_DIR "/"); }
QString ToolsFolder() { return QStringLiteral(LUMO_TOOLS_DIR "/"); }

ProcessResult Run(const QString& program, const QStringList& args, const QByteArray& input,
                  const QProcessEnvironment& env, int timeoutMs, const QString& workingDir) {
  ProcessResult result;
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(program, args);
  if (!p.waitForStarted(10000)) {
    result.err = p.errorString().toUtf8();
    return result;
  }
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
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
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(5);
  }
  return true;
}

ProcessResult Python(const QString& script, const QStringList& args, const QByteArray& input) {
  return Run(QStringLiteral("/usr/bin/python3"), QStringList{script} + args, input);
}

}  // namespace testing_support
