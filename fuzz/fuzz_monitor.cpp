// The monitor connections: bytes in pieces over a socket pair through the receive function,
// decoded lines into the waiting lines of a monitor, taken out as the drawing step takes them.
// The first byte picks the encoding and the piece size.
#include <QStringList>

#include "core/link/frames.h"
#include "core/link/monitor_buffer.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const MonitorEncoding encoding = data[0] & 1 ? MonitorEncoding::Cp1251 : MonitorEncoding::Utf8;
  const int piece = 1 + (data[0] >> 1) * 9;
  MonitorBuffer buffer;
  buffer.Restart();
  const fuzz::SocketPair pair;
  frames::MonitorPending pending;
  bool closed = false;
  int passes = 0;
  pair.Feed(fuzz::Bytes(data + 1, size - 1), piece, [&] {
    const frames::MonitorPass pass = frames::ReceiveMonitor(pair.near, pending, encoding, 0);
    buffer.Append(pass.lines);
    if (pass.close) {
      closed = true;
      buffer.Discard();
    }
    if (++passes % 3 == 0) (void)buffer.Take(7);
    return !closed;
  });
  (void)buffer.TakeClearRequest();
  while (!buffer.Take(100).isEmpty()) {
  }
  return 0;
}
