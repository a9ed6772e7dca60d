#pragma once
// Shared helpers of the test executables.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace testing_support {

// How many times slower the sanitizer builds run the same work: time bounds that are about
// how work grows divide by it, not about the instrumentation.
#if defined(__SANITIZE_THREAD__)
inline constexpr qint64 kSanitizerSlowdown = 5;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kSanitizerSlowdown = 3;
#else
inline constexpr qint64 kSanitizerSlowdown = 1;
#endif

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
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000,
                  const QString& workingDir = QString());

// Lets events run until `done` holds or `timeoutMs` passed; whether it held. (QtTest's
// QTRY_* macros report to QtTest's log, which GoogleTest does not see.)
bool Eventually(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs one test of the running test executable again, in a child process on a real X server
// (xvfb-run with one screen of `screen`, e.g. "1920x1080"), with `env` added to this process's
// environment and LUMO_X_CHILD set; the child's result and output. Tests check
// OnXChild() to tell the child's run from their own.
ProcessResult RunTestOnX(const QString& testName, const QString& screen,
                         const QProcessEnvironment& env = QProcessEnvironment());
bool OnXChild();
// Whether the child run of RunTestOnX passed its one test.
bool ChildPassed(const ProcessResult& r);

// "127.N." with N chosen per build folder: the stand-in peers listen on the controller's fixed
// ports, so test runs of two build folders at the same time must not share their addresses.
QString TestNetwork();

// Runs Debian's /usr/bin/python3 on a script (path) with arguments.
ProcessResult Python(const QString& script, const QStringList& args = {}, const QByteArray& input = {});

}  // namespace testing_support
