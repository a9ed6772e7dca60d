#pragma once
// Shared helpers of the test executables.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

// Absolute path of a file in the source tree (tests/data/..., tests/peers/...).
QString SourcePath(const QString& relative);
// The built program folder (build/bin), followed by "/".
QString ProgramFolder();
// The folder of the build's command-line tools, followed by "/".
QString ToolsFolder();

struct ProcessResult {
  int exitCode = -1;
  bool crashed = false;
  bool timedOut = false;
  QByteArray out;
  QByteArray err;
};

// Runs a program to its end (with a time limit) and collects its output.
ProcessResult Run(const QString& program, const QStringList& args, const QByteArray& input = {},
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 60000, const QString& workingDir = QString());

// Runs Debian's /usr/bin/python3 on a script (path) with arguments.
ProcessResult Python(const QString& script, const QStringList& args = {}, const QByteArray& input = {});

}  // namespace testing_support
