// The option-string codecs of the dialogs: every reader on any text, and what a reader gives
// written back by its writer.
#include <QMap>
#include <QVector>

#include "core/formats/address_option.h"
#include "core/formats/channel_option.h"
#include "core/formats/code_option.h"
#include "core/formats/macro_option.h"
#include "core/formats/option_string.h"
#include "core/formats/sonos_option.h"
#include "core/formats/speech_option.h"
#include "fuzz_common.h"

using namespace formats;

// Hands one text to each group of readers in turn; results are dropped, so a run fails only by a
// crash, a hang or a sanitizer report, not by a wrong value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The explicit size keeps NUL bytes inside the text; invalid UTF-8 becomes replacement
  // characters instead of failing.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  // A reader that throws ends only its own group: the calls after it there are skipped, the later
  // groups still run.
  auto guarded = [](auto f) {
    try {
      f();
    } catch (...) {
    }
  };
  guarded([&] { (void)option_string::PayloadOf(text, QStringLiteral("ip")); });
  guarded([&] {
    (void)DottedQuad(text);
    (void)AddressParts(text);
    (void)IsDeviceAddress(text);
    (void)IsMacAddress(text);
    const Addresses read = ReadAddresses(text);
    (void)WriteAddresses(QStringLiteral("ipm"), read);
  });
  guarded([&] {
    (void)channel_option::ReadChannels(channel_option::Rgb(), text);
    (void)channel_option::ReadChannels(channel_option::Kelvin(), text);
    (void)channel_option::IsChannelText(text);
  });
  guarded([&] {
    (void)ReadCodes(ModeNames(), text);
    (void)ReadCodes(SpeedNames(), text);
    (void)FirstBadCode(text.split(QLatin1Char(',')));
  });
  guarded([&] {
    // The check and the writer see only steps that ReadSteps made; if CheckStep throws on one,
    // BuildPayload is not reached.
    const QVector<macro_option::Step> steps = macro_option::ReadSteps(text);
    for (const macro_option::Step& s : steps) (void)macro_option::CheckStep(s);
    (void)macro_option::BuildPayload(steps);
  });
  guarded([&] {
    (void)sonos::ReadLinks(text);
    (void)sonos::CleanLink(text);
    (void)sonos::NextScheme(sonos::SchemeCycle(), text);
  });
  guarded([&] {
    (void)speech_option::ReadPayload(text);
    (void)speech_option::Clean(text);
  });
  return 0;
}
