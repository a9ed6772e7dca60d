#pragma once
// Error traces: every handler catches at its edge and writes the trace here.

#include <QString>
#include <exception>
#include <stdexcept>

// The error type of the program's own failures.
class Error : public std::runtime_error {
 public:
  explicit Error(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The text of an error trace: the exception's type and message.
QString TraceText(const std::exception& e);
QString TraceText(std::exception_ptr e);

// Writes the trace of the current exception (call inside a catch) to standard output.
void WriteTrace();
// The same to standard error (errors outside every error scope of the start-up).
void WriteTraceToStderr();
// Writes one line to standard output and flushes it, so markers survive a pipe.
void WriteLine(const QString& line);
