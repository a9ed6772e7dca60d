/*
 * Seals bytes into Fernet tokens and opens them again. A token is the URL-safe Base64 of version,
 * time stamp, IV, AES-128-CBC ciphertext and an HMAC-SHA256 over all that precedes it. Encrypting
 * fills one raw buffer in that order and encodes it last; decrypting decodes first, checks the
 * HMAC, and then decrypts and checks the padding. A malformed or altered token gives InvalidToken,
 * while a failing library call gives Error. The token key itself is rebuilt from a number table
 * and an offset in the settings.
 */
#include "shell/fernet.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "shell/settings.h"
#include "shell/trace.h"

namespace {

constexpr unsigned char kVersion = 0x80;
constexpr int kHeader = 1 + 8 + 16;  // version, time stamp, IV
constexpr int kMac = 32;
constexpr int kBlock = 16;

// ---- Base64 ------------------------------------------------------------------------------
// Tokens run to many megabytes (project files with their pictures), so both directions work
// through tables on raw buffers instead of per-character container calls.

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Two output characters for every 12 input bits.
struct PairTable {
  // Indexed by 12 bits, the high six choosing the first character: 0x041 is 1 * 64 + 1 and gives
  // "BB".
  char pairs[4096][2];
  constexpr PairTable() : pairs() {
    for (int i = 0; i < 4096; ++i) {
      pairs[i][0] = kAlphabet[i >> 6];
      pairs[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Both marks lie above the largest character value, 63, so one OR over four looked-up values and
// one mask show whether a group holds anything but text.
constexpr unsigned char kPad = 0x40;   // "="
constexpr unsigned char kSkip = 0x80;  // not part of the text

struct DecodeTable {
  unsigned char value[256];
  // Every byte starts as skipped and the alphabet then overwrites its own places. "+" and "/" get
  // the values of "-" and "_", so both Base64 alphabets are read.
  constexpr DecodeTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = kSkip;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    value[static_cast<unsigned char>('+')] = 62;
    value[static_cast<unsigned char>('/')] = 63;
    value[static_cast<unsigned char>('=')] = kPad;
  }
};
constexpr DecodeTable kDecode;

// Rounds up to whole groups, padding included: 0 bytes give 0 characters, 1 to 3 give 4, and 4
// give 8.
qint64 EncodedLength(qint64 n) { return 4 * ((n + 2) / 3); }

// Needs EncodedLength(n) characters of room in out and writes no terminating zero.
void Encode(const unsigned char* in, qint64 n, char* out) {
  qint64 i = 0;
  for (; i + 3 <= n; i += 3, out += 4) {
    const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(out, kPairs.pairs[v >> 12], 2);
    std::memcpy(out + 2, kPairs.pairs[v & 0xFFF], 2);
  }
  // One or two bytes are left, and the missing ones count as zero bits. A single 0xFF gives 63 and
  // 48, written "_w==".
  if (i < n) {
    const uint32_t v = (uint32_t(in[i]) << 16) | (i + 1 < n ? uint32_t(in[i + 1]) << 8 : 0);
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out[3] = '=';
  }
}

// Decodes into out (room for 3 bytes per 4 characters); returns the byte count, or -1.
qint64 Decode(const unsigned char* in, qint64 n, unsigned char* out) {
  unsigned char* const start = out;
  unsigned char group[4];
  int filled = 0;    // characters of the current group
  int pads = 0;      // "=" in the current group
  bool ended = false;  // a group completed by padding: nothing may follow
  qint64 i = 0;
  while (i < n) {
    // The fast path takes four characters at once, but only at a group boundary. A group with
    // padding or a skipped byte falls through to the slow path, which takes one character per
    // turn.
    if (filled == 0 && i + 4 <= n) {
      const unsigned char a = kDecode.value[in[i]], b = kDecode.value[in[i + 1]], c = kDecode.value[in[i + 2]],
                          d = kDecode.value[in[i + 3]];
      if (((a | b | c | d) & (kPad | kSkip)) == 0 && !ended) {
        const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
        out[0] = static_cast<unsigned char>(v >> 16);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v);
        out += 3;
        i += 4;
        continue;
      }
    }
    const unsigned char v = kDecode.value[in[i++]];
    // Skipped bytes are dropped before the test for ended, so a line end after the padding is
    // accepted while a further character or "=" is not.
    if (v == kSkip) continue;
    if (ended) return -1;
    if (v == kPad) {
      if (filled < 2) return -1;  // "=" only completes a group of at least two characters
      ++pads;
    } else if (pads > 0) {
      return -1;  // a character after "=" inside the group
    }
    // A pad takes a place in the group too, so "AA==" fills all four. The branches below read only
    // the places that hold data.
    group[filled++] = v;
    if (filled < 4) continue;
    if (pads == 0) {
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out[1] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
      out[2] = static_cast<unsigned char>((group[2] << 6) | group[3]);
      out += 3;
    } else if (pads == 1) {
      // Three characters carry 18 bits for two bytes, so the last two bits must be zero. "ABD="
      // fails, because D is 3.
      if (group[2] & 0x03) return -1;  // bits beyond the data: not the writing of any bytes
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out[1] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
      out += 2;
      ended = true;
    } else {
      // Two characters carry 12 bits for one byte, so four bits must be zero: "AA==" is a zero
      // byte, while "AB==" fails. This leaves one spelling for the final group within an alphabet.
      if (group[1] & 0x0F) return -1;
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out += 1;
      ended = true;
    }
    filled = 0;
    pads = 0;
  }
  // An incomplete group is an error, so text whose padding was cut off is refused.
  if (filled != 0) return -1;
  return out - start;
}

// ---- OpenSSL -------------------------------------------------------------------------------
// The algorithm objects are fetched once and shared (they are immutable); every call makes
// its own contexts.

const EVP_CIPHER* Aes128Cbc() {
  // C++ runs this initialisation once even when threads race for it. A failed fetch is kept as
  // null, so later calls throw as well.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  if (!cipher) throw Error(QStringLiteral("AES-128-CBC is not available"));
  return cipher;
}

EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) throw Error(QStringLiteral("HMAC is not available"));
  return mac;
}

// Frees the context on every way out, exceptions included. The pointer is null if the allocation
// failed, so users test it before the first EVP call.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};
struct MacCtx {
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(HmacAlgorithm());
  ~MacCtx() { EVP_MAC_CTX_free(ctx); }
};

void HmacSha256(const unsigned char key[16], const unsigned char* data, size_t n, unsigned char out[32]) {
  MacCtx mac;
  // A writable array, because the OSSL_PARAM constructor takes a plain char pointer; length 0
  // makes it measure the string.
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  size_t written = 0;
  if (!mac.ctx || !EVP_MAC_init(mac.ctx, key, 16, params) || !EVP_MAC_update(mac.ctx, data, n) ||
      !EVP_MAC_final(mac.ctx, out, &written, kMac) || written != kMac)
    throw Error(QStringLiteral("HMAC-SHA256 failed"));
}

// Feeds a long buffer in pieces that fit the int length of the EVP calls.
bool CipherUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, const unsigned char* in, qint64 n, bool encrypt) {
  // A multiple of the 16-byte block, so a long buffer is split between blocks and each piece must
  // come out at its own size. When decrypting, this needs padding turned off, or EVP would hold
  // back the last block and the size test would fail.
  constexpr qint64 kStep = qint64(1) << 30;
  while (n > 0) {
    const int step = static_cast<int>(n < kStep ? n : kStep);
    int written = 0;
    const int ok = encrypt ? EVP_EncryptUpdate(ctx, out, &written, in, step)
                           : EVP_DecryptUpdate(ctx, out, &written, in, step);
    if (!ok || written != step) return false;
    out += step;
    in += step;
    n -= step;
  }
  return true;
}

bool DecodeKey(const QString& key, unsigned char out[32]) {
  QByteArray text;
  // Reserved in full, so that appending does not reallocate and leave stray copies of the key text
  // in freed memory.
  text.reserve(key.size());
  for (const QChar c : key) {
    // Refused here, because the narrowing cast below would turn such a character into some other
    // byte.
    if (c.unicode() > 0x7F) return false;
    text.append(static_cast<char>(c.unicode()));
  }
  unsigned char buffer[64];
  if (text.size() > 88) return false;  // far more than 32 bytes could need, skipped characters aside
  const qint64 n = Decode(reinterpret_cast<const unsigned char*>(text.constData()), text.size(), buffer);
  const bool ok = n == 32;
  if (ok) std::memcpy(out, buffer, 32);
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
  // again.
  OPENSSL_cleanse(buffer, sizeof buffer);
  OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()));
  return ok;
}

}  // namespace

const char* InvalidToken::what() const noexcept { return ""; }

Fernet::Fernet(const QString& key) {
  unsigned char bytes[32];
  if (!DecodeKey(key, bytes)) throw Error(QStringLiteral("The token key is not URL-safe Base64 of exactly 32 bytes"));
  // The first 16 bytes sign and the last 16 encrypt, as the Fernet format lays down. Swapping them
  // would break exchange with other implementations.
  std::memcpy(signing_, bytes, 16);
  std::memcpy(encryption_, bytes + 16, 16);
  OPENSSL_cleanse(bytes, sizeof bytes);
}

Fernet::~Fernet() {
  OPENSSL_cleanse(signing_, sizeof signing_);
  OPENSSL_cleanse(encryption_, sizeof encryption_);
}

// Padding adds 1 to 16 bytes, so a full block is added when n is already a multiple of 16. For n =
// 0 the raw token is 25 + 16 + 32 = 73 bytes, which makes 100 characters.
qint64 Fernet::TokenLength(qint64 n) { return EncodedLength(kHeader + kBlock * (n / kBlock + 1) + kMac); }

QByteArray Fernet::encrypt(const QByteArray& data) const {
  const qint64 n = data.size();
  const qint64 cipherLength = kBlock * (n / kBlock + 1);
  const qint64 rawLength = kHeader + cipherLength + kMac;
  // Tested before anything is allocated, because the QByteArray sizes below are cast to int.
  if (TokenLength(n) > INT_MAX - 1) throw Error(QStringLiteral("Too many bytes for one token"));

  std::unique_ptr<unsigned char[]> raw(new unsigned char[static_cast<size_t>(rawLength)]);
  raw[0] = kVersion;
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  // Big-endian, as the format requires: the highest byte of the time goes first.
  for (int i = 0; i < 8; ++i) raw[1 + i] = static_cast<unsigned char>(now >> (56 - 8 * i));
  unsigned char* const iv = raw.get() + 9;
  // A fresh random IV for each token makes equal plaintexts give different ciphertexts.
  if (RAND_bytes(iv, kBlock) != 1) throw Error(QStringLiteral("The secure random source failed"));

  CipherCtx cipher;
  unsigned char* const body = raw.get() + kHeader;
  int last = 0;
  if (!cipher.ctx || !EVP_EncryptInit_ex2(cipher.ctx, Aes128Cbc(), encryption_, iv, nullptr) ||
      !CipherUpdate(cipher.ctx, body, reinterpret_cast<const unsigned char*>(data.constData()),
                    n / kBlock * kBlock, true))
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));
  // The last, padded block: EVP holds back the partial block and pads it in the final call.
  const qint64 whole = n / kBlock * kBlock;
  // For n = 20 the first 16 bytes are already done, 4 are held back here, and the final call
  // writes one block, 32 bytes in total. For n = 16 the final call writes a whole block of
  // padding.
  int tail = 0;
  if (n > whole && !EVP_EncryptUpdate(cipher.ctx, body + whole, &tail,
                                      reinterpret_cast<const unsigned char*>(data.constData()) + whole,
                                      static_cast<int>(n - whole)))
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));
  if (!EVP_EncryptFinal_ex(cipher.ctx, body + whole + tail, &last) || whole + tail + last != cipherLength)
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));

  // Runs after the encryption, because the HMAC covers the header and the finished ciphertext.
  HmacSha256(signing_, raw.get(), static_cast<size_t>(kHeader + cipherLength), body + cipherLength);

  QByteArray token(static_cast<int>(TokenLength(n)), Qt::Uninitialized);
  Encode(raw.get(), rawLength, token.data());
  return token;
}

QByteArray Fernet::decrypt(const QByteArray& token) const {
  // Three bytes for each whole group of four characters, plus one spare group for the remainder of
  // the division.
  const qint64 room = token.size() / 4 * 3 + 3;
  std::unique_ptr<unsigned char[]> raw(new unsigned char[static_cast<size_t>(room)]);
  const qint64 length = Decode(reinterpret_cast<const unsigned char*>(token.constData()), token.size(), raw.get());
  // Also catches the -1 of a failed Decode, and keeps raw[0] from being read when nothing was
  // decoded. The time stamp is not examined, so a token of any age opens.
  if (length < 9 || raw[0] != kVersion) throw InvalidToken();
  // At least one block: the padding is never empty.
  if (length < kHeader + kBlock + kMac) throw InvalidToken();

  unsigned char mac[kMac];
  HmacSha256(signing_, raw.get(), static_cast<size_t>(length - kMac), mac);
  // The HMAC is checked before any decryption, so altered ciphertext does not reach the cipher.
  // CRYPTO_memcmp takes the same time wherever the first difference lies.
  if (CRYPTO_memcmp(mac, raw.get() + length - kMac, kMac) != 0) throw InvalidToken();

  const qint64 cipherLength = length - kHeader - kMac;
  if (cipherLength % kBlock != 0) throw InvalidToken();

  QByteArray plain(static_cast<int>(cipherLength), Qt::Uninitialized);
  unsigned char* const out = reinterpret_cast<unsigned char*>(plain.data());
  CipherCtx cipher;
  // Padding is turned off so that CipherUpdate gets every byte back, and so that bad padding is
  // reported below as InvalidToken and not as a cipher failure.
  if (!cipher.ctx || !EVP_DecryptInit_ex2(cipher.ctx, Aes128Cbc(), encryption_, raw.get() + 9, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0) ||
      !CipherUpdate(cipher.ctx, out, raw.get() + kHeader, cipherLength, false))
    throw Error(QStringLiteral("AES-128-CBC decryption failed"));

  // PKCS#7: k bytes of value k, 1 <= k <= 16.
  const unsigned k = out[cipherLength - 1];
  // Must come before the loop: a k above 16 could make the loop read ahead of the buffer.
  if (k < 1 || k > kBlock) throw InvalidToken();
  for (unsigned i = 1; i <= k; ++i)
    if (out[cipherLength - i] != k) throw InvalidToken();
  plain.resize(static_cast<int>(cipherLength - k));
  return plain;
}

// Rebuilds the key text: each table entry minus the offset is one UTF-16 code unit, so entry 75
// with offset 10 gives 65, "A". Every error names the file and the setting but not the key.
QString WIN_KEY() {
  const QString file = QDir::toNativeSeparators(settings::Path());
  const auto fail = [&file](const QString& setting, const QString& what) {
    return Error(QStringLiteral("%1: [General] %2 %3").arg(file, setting, what));
  };
  if (!QFileInfo(settings::Path()).isFile())
    throw Error(QStringLiteral("%1: the settings file is missing; it must hold TokenKeyTable and TokenKeyOffset").arg(file));

  const QString table = settings::Value(QStringLiteral("TokenKeyTable"));
  if (table.trimmed().isEmpty()) throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("is missing"));
  bool ok = false;
  const int offset = settings::Value(QStringLiteral("TokenKeyOffset")).trimmed().toInt(&ok);
  if (!ok) throw fail(QStringLiteral("TokenKeyOffset"), QStringLiteral("is missing or not a whole number"));

  QString key;
  for (const QString& entry : table.split(QLatin1Char(','))) {
    const QString number = entry.trimmed();
    // Empty entries are passed over, so a trailing comma or a doubled one does no harm.
    if (number.isEmpty()) continue;
    const int value = number.toInt(&ok);
    if (!ok) throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("holds an entry that is not a whole number"));
    const long code = long(value) - offset;
    // Zero, negative numbers, values over 16 bits and surrogate halves are refused, since none of
    // them is a character by itself.
    if (code < 1 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("with TokenKeyOffset gives no character"));
    key.append(QChar(static_cast<ushort>(code)));
  }
  unsigned char check[32];
  // Decoded only to prove that the text is a usable key; the bytes are wiped and the text is
  // returned.
  const bool valid = DecodeKey(key, check);
  OPENSSL_cleanse(check, sizeof check);
  if (!valid)
    throw fail(QStringLiteral("TokenKeyTable"),
               QStringLiteral("with TokenKeyOffset gives no token key (URL-safe Base64 of 32 bytes)"));
  return key;
}

namespace fernet_detail {

QByteArray EncodeBase64Url(const QByteArray& bytes) {
  QByteArray text(static_cast<int>(EncodedLength(bytes.size())), Qt::Uninitialized);
  Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), text.data());
  return text;
}

// On failure *out keeps its old value.
bool DecodeBase64(const QByteArray& text, QByteArray* out) {
  QByteArray bytes(text.size() / 4 * 3 + 3, Qt::Uninitialized);
  const qint64 n = Decode(reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                          reinterpret_cast<unsigned char*>(bytes.data()));
  if (n < 0) return false;
  bytes.resize(static_cast<int>(n));
  *out = bytes;
  return true;
}

}  // namespace fernet_detail
