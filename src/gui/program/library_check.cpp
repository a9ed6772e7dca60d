/*
 * Gates the start-up on the library's digest, going on only when the comparison succeeds.
 */
#include "gui/program/library_check.h"

#include "core/base/trace.h"
#include "core/model/digest.h"
#include "gui/platform/platform.h"

void CheckLibrary() {
  QString digest;
  if (!DigestFileMatches(&digest)) {
    WriteLine(digest);
    platform::ExitNow(0);
  }
  WriteLine(QStringLiteral(">>>"));
}
