// The token cipher's decrypt on any bytes; what decrypts must be what was sealed.
#include <QByteArray>
#include <cstdlib>

#include "core/crypto/fernet.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Fernet cipher(QString::fromLatin1(fuzz::kTokenKey));
  const QByteArray input = fuzz::Bytes(data, size);
  try {
    (void)cipher.decrypt(input);
  } catch (...) {
  }
  // Sealing any bytes gives a token that opens to them again.
  if (size <= 4096 && cipher.decrypt(cipher.encrypt(input)) != input) std::abort();
  return 0;
}
