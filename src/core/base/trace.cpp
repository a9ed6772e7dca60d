/*
 * Turns exceptions into trace texts and writes them, as UTF-8 with a line end, to standard output
 * or standard error. The trace writers ask for the current exception themselves, so outside a
 * catch they print "no error".
 */
#include "core/base/trace.h"

#include <cxxabi.h>
#include <cstdio>
#include <memory>
#include <typeinfo>

namespace {
QString TypeName(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : t.name());
}

void Put(FILE* out, const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.append('\n');
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
  std::fflush(out);
}
}  // namespace

QString TraceText(const std::exception& e) {
  // typeid looks through the reference to the thrown class, so an Error is not reported as
  // std::exception.
  return QStringLiteral("Traceback: %1: %2").arg(TypeName(typeid(e)), QString::fromUtf8(e.what()));
}

QString TraceText(std::exception_ptr e) {
  try {
    // An exception_ptr can only be inspected by rethrowing it; a null one falls through to the
    // last return.
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return TraceText(ex);
  } catch (...) {
    return QStringLiteral("Traceback: unknown error");
  }
  return QStringLiteral("Traceback: no error");
}

void WriteTrace() { Put(stdout, TraceText(std::current_exception())); }
void WriteTraceToStderr() { Put(stderr, TraceText(std::current_exception())); }
void WriteLine(const QString& line) { Put(stdout, line); }
