/*
 * Writes the result of the library's digest comparison and ends the process on a mismatch.
 */
#include "gui/program/digest_test.h"

#include "core/base/trace.h"
#include "core/model/digest.h"
#include "gui/platform/platform.h"

void DigestTest() {
  QString digest;
  if (!DigestFileMatches(&digest)) {
    WriteLine(digest);
    platform::ExitNow(0);
  }
  WriteLine(QStringLiteral(">>>"));
}
