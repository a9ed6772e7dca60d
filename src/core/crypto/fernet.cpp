#include "core/crypto/fernet.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/base/trace.h"

namespace {

constexpr unsigned char kVersion = 0x80;
constexpr int kHeader = 1 + 8 + 16;  // version, time stamp, IV
constexpr int kMac = 32;
constexpr int kBlock = 16;

// Plaintext bytes per piece of a pass: the piece, its ciphertext and its text stay in the
// first-level cache between the cipher, the MAC and Base64.
constexpr qint64 kPiece = 8 * 1024;
// Characters of text per piece: the Base64 of one piece (a multiple of 4).
constexpr qint64 kText = kPiece / 3 * 4;

// ---- Base64 ------------------------------------------------------------------------------
// Tokens run to many megabytes (project files with their pictures), so both directions work
// through table loops on raw buffers instead of per-character container calls.

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Two output characters for every 12 input bits.
struct PairTable {
  char pairs[4096][2];
  constexpr PairTable() : pairs() {
    for (int i = 0; i < 4096; ++i) {
      pairs[i][0] = kAlphabet[i >> 6];
      pairs[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

constexpr unsigned char kPad = 0x40;   // "="
constexpr unsigned char kSkip = 0x80;  // not part of the text

struct DecodeTable {
  unsigned char value[256];
  constexpr DecodeTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = kSkip;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    value[static_cast<unsigned char>('+')] = 62;
    value[static_cast<unsigned char>('/')] = 63;
    value[static_cast<unsigned char>('=')] = kPad;
  }
};
constexpr DecodeTable kDecode;

// The value of each character already shifted to its place in a group of four; kBad marks
// "=" and skipped characters, which leave the fast loop.
constexpr uint32_t kBad = 0x80000000u;
struct ShiftedTable {
  uint32_t at[4][256];
  constexpr ShiftedTable() : at() {
    for (int p = 0; p < 4; ++p)
      for (int c = 0; c < 256; ++c) {
        const unsigned char v = kDecode.value[c];
        at[p][c] = v < 64 ? uint32_t(v) << (18 - 6 * p) : kBad;
      }
  }
};
constexpr ShiftedTable kShifted;

qint64 EncodedLength(qint64 n) { return 4 * ((n + 2) / 3); }

// Room that Base64Reader::Feed needs for n characters: 3 bytes per 4, a group finished from
// before, and 2 for the 8-byte store of six bytes.
constexpr qint64 DecodedRoom(qint64 n) { return n / 4 * 3 + 3 + 2; }

uint64_t LoadBigEndian64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(v);
#else
  v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
#endif
}

void StoreBigEndian64(unsigned char* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
#else
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<unsigned char>(v);
#endif
}

// Writes exactly EncodedLength(n) characters, "=" padded.
void Encode(const unsigned char* in, qint64 n, char* out) {
  qint64 i = 0;
  // Six bytes to eight characters per step; the 8-byte load needs two bytes beyond them.
  for (; i + 8 <= n; i += 6, out += 8) {
    const uint64_t v = LoadBigEndian64(in + i);
    std::memcpy(out, kPairs.pairs[(v >> 52) & 0xFFF], 2);
    std::memcpy(out + 2, kPairs.pairs[(v >> 40) & 0xFFF], 2);
    std::memcpy(out + 4, kPairs.pairs[(v >> 28) & 0xFFF], 2);
    std::memcpy(out + 6, kPairs.pairs[(v >> 16) & 0xFFF], 2);
  }
  for (; i + 3 <= n; i += 3, out += 4) {
    const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(out, kPairs.pairs[v >> 12], 2);
    std::memcpy(out + 2, kPairs.pairs[v & 0xFFF], 2);
  }
  if (i < n) {
    const uint32_t v = (uint32_t(in[i]) << 16) | (i + 1 < n ? uint32_t(in[i + 1]) << 8 : 0);
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out[3] = '=';
  }
}

// Reads a text that may come in pieces; the groups of four may run across pieces.
// "-" "_" "+" "/" are all alphabet, other characters but "=" are skipped, and "=" only
// completes the last group.
class Base64Reader {
 public:
  // Decodes n more characters into out (room: DecodedRoom(n)); returns the bytes written,
  // or -1 when the text breaks the rules.
  qint64 Feed(const unsigned char* in, qint64 n, unsigned char* out) {
    unsigned char* const start = out;
    qint64 i = 0;
    while (i < n) {
      if (filled_ == 0 && !ended_) {
        // Eight clean characters to six bytes per step (an 8-byte store).
        while (i + 8 <= n) {
          const uint32_t a =
              kShifted.at[0][in[i]] | kShifted.at[1][in[i + 1]] | kShifted.at[2][in[i + 2]] | kShifted.at[3][in[i + 3]];
          const uint32_t b = kShifted.at[0][in[i + 4]] | kShifted.at[1][in[i + 5]] | kShifted.at[2][in[i + 6]] |
                             kShifted.at[3][in[i + 7]];
          if ((a | b) & kBad) break;
          StoreBigEndian64(out, (uint64_t(a) << 40) | (uint64_t(b) << 16));
          out += 6;
          i += 8;
        }
        if (i + 4 <= n) {
          const uint32_t a =
              kShifted.at[0][in[i]] | kShifted.at[1][in[i + 1]] | kShifted.at[2][in[i + 2]] | kShifted.at[3][in[i + 3]];
          if (!(a & kBad)) {
            out[0] = static_cast<unsigned char>(a >> 16);
            out[1] = static_cast<unsigned char>(a >> 8);
            out[2] = static_cast<unsigned char>(a);
            out += 3;
            i += 4;
            continue;
          }
        }
        if (i >= n) break;
      }
      // One character at a time: skipped ones, "=", and groups that run across skipped ones.
      const unsigned char v = kDecode.value[in[i++]];
      if (v == kSkip) continue;
      if (ended_) return -1;
      if (v == kPad) {
        if (filled_ < 2) return -1;  // "=" only completes a group of at least two characters
        ++pads_;
      } else if (pads_ > 0) {
        return -1;  // a character after "=" inside the group
      }
      group_[filled_++] = v;
      if (filled_ < 4) continue;
      if (pads_ == 0) {
        out[0] = static_cast<unsigned char>((group_[0] << 2) | (group_[1] >> 4));
        out[1] = static_cast<unsigned char>((group_[1] << 4) | (group_[2] >> 2));
        out[2] = static_cast<unsigned char>((group_[2] << 6) | group_[3]);
        out += 3;
      } else if (pads_ == 1) {
        if (group_[2] & 0x03) return -1;  // bits beyond the data: not the writing of any bytes
        out[0] = static_cast<unsigned char>((group_[0] << 2) | (group_[1] >> 4));
        out[1] = static_cast<unsigned char>((group_[1] << 4) | (group_[2] >> 2));
        out += 2;
        ended_ = true;
      } else {
        if (group_[1] & 0x0F) return -1;
        out[0] = static_cast<unsigned char>((group_[0] << 2) | (group_[1] >> 4));
        out += 1;
        ended_ = true;
      }
      filled_ = 0;
      pads_ = 0;
    }
    return out - start;
  }

  // Whether the text so far ends on a whole group.
  bool Whole() const { return filled_ == 0; }

  ~Base64Reader() { OPENSSL_cleanse(group_, sizeof group_); }

 private:
  unsigned char group_[4] = {};
  int filled_ = 0;      // characters of the current group
  int pads_ = 0;        // "=" in the current group
  bool ended_ = false;  // a group completed by padding: nothing may follow
};

// Decodes a whole text into out (room: DecodedRoom); returns the byte count, or -1.
qint64 Decode(const unsigned char* in, qint64 n, unsigned char* out) {
  Base64Reader reader;
  const qint64 written = reader.Feed(in, n, out);
  return written >= 0 && reader.Whole() ? written : -1;
}

// ---- OpenSSL -------------------------------------------------------------------------------
// The algorithm objects are fetched once and shared (they are immutable); every call makes
// its own contexts, so one Fernet serves any number of threads at once.

const EVP_CIPHER* Aes128Cbc() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  if (!cipher) throw Error(QStringLiteral("AES-128-CBC is not available"));
  return cipher;
}

EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) throw Error(QStringLiteral("HMAC is not available"));
  return mac;
}

// AES-128-CBC without padding (the token's own PKCS#7 is made and checked here).
class Cipher {
 public:
  explicit Cipher(bool encrypt) : encrypt_(encrypt) {
    if (!ctx_) Fail();
  }
  ~Cipher() { EVP_CIPHER_CTX_free(ctx_); }
  Cipher(const Cipher&) = delete;
  Cipher& operator=(const Cipher&) = delete;

  void Start(const unsigned char key[16], const unsigned char iv[16]) {
    const int ok = encrypt_ ? EVP_EncryptInit_ex2(ctx_, Aes128Cbc(), key, iv, nullptr)
                            : EVP_DecryptInit_ex2(ctx_, Aes128Cbc(), key, iv, nullptr);
    if (!ok || !EVP_CIPHER_CTX_set_padding(ctx_, 0)) Fail();
  }

  // n bytes of whole blocks (one piece, well inside an int) from in to out.
  void Update(unsigned char* out, const unsigned char* in, qint64 n) {
    int written = 0;
    const int ok = encrypt_ ? EVP_EncryptUpdate(ctx_, out, &written, in, static_cast<int>(n))
                            : EVP_DecryptUpdate(ctx_, out, &written, in, static_cast<int>(n));
    if (!ok || written != n) Fail();
  }

 private:
  [[noreturn]] void Fail() const {
    throw Error(encrypt_ ? QStringLiteral("AES-128-CBC encryption failed")
                         : QStringLiteral("AES-128-CBC decryption failed"));
  }

  EVP_CIPHER_CTX* ctx_ = EVP_CIPHER_CTX_new();
  bool encrypt_;
};

class Hmac {
 public:
  explicit Hmac(const unsigned char key[16]) {
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (!ctx_ || !EVP_MAC_init(ctx_, key, 16, params)) {
      EVP_MAC_CTX_free(ctx_);  // no destructor after a throwing constructor
      Fail();
    }
  }
  ~Hmac() { EVP_MAC_CTX_free(ctx_); }
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;

  void Update(const unsigned char* data, qint64 n) {
    if (!EVP_MAC_update(ctx_, data, static_cast<size_t>(n))) Fail();
  }
  void Final(unsigned char out[kMac]) {
    size_t written = 0;
    if (!EVP_MAC_final(ctx_, out, &written, kMac) || written != kMac) Fail();
  }

 private:
  [[noreturn]] static void Fail() { throw Error(QStringLiteral("HMAC-SHA256 failed")); }

  EVP_MAC_CTX* ctx_ = EVP_MAC_CTX_new(HmacAlgorithm());
};

// The 32 bytes of a key as the tokens' Base64 reads it.
bool DecodeKey(const QString& key, unsigned char out[32]) {
  if (key.size() > 88) return false;  // far more than 32 bytes could need, skipped characters aside
  unsigned char text[88];
  for (int i = 0; i < key.size(); ++i) {
    if (key[i].unicode() > 0x7F) {
      OPENSSL_cleanse(text, sizeof text);
      return false;
    }
    text[i] = static_cast<unsigned char>(key[i].unicode());
  }
  unsigned char bytes[DecodedRoom(88)];
  const bool ok = Decode(text, key.size(), bytes) == 32;
  if (ok) std::memcpy(out, bytes, 32);
  OPENSSL_cleanse(bytes, sizeof bytes);
  OPENSSL_cleanse(text, sizeof text);
  return ok;
}

}  // namespace

const char* InvalidToken::what() const noexcept { return ""; }

Fernet::Fernet(const QString& key) {
  unsigned char bytes[32];
  if (!DecodeKey(key, bytes)) throw Error(QStringLiteral("The token key is not URL-safe Base64 of exactly 32 bytes"));
  std::memcpy(signing_, bytes, 16);
  std::memcpy(encryption_, bytes + 16, 16);
  OPENSSL_cleanse(bytes, sizeof bytes);
}

Fernet::~Fernet() {
  OPENSSL_cleanse(signing_, sizeof signing_);
  OPENSSL_cleanse(encryption_, sizeof encryption_);
}

qint64 Fernet::TokenLength(qint64 n) { return EncodedLength(kHeader + kBlock * (n / kBlock + 1) + kMac); }

// ---- Making a token ------------------------------------------------------------------------

QByteArray Fernet::encrypt(const QByteArray& data) const {
  const qint64 n = data.size();
  const qint64 tokenLength = TokenLength(n);
  if (tokenLength > INT_MAX - 1) throw Error(QStringLiteral("Too many bytes for one token"));
  const auto* plain = reinterpret_cast<const unsigned char*>(data.constData());

  // The raw token (version, time stamp, IV, ciphertext, HMAC) goes through a small buffer a
  // piece at a time: encrypted into it, signed there, then written out as Base64. Up to two
  // bytes of a group of three wait at the front for the next piece.
  unsigned char buffer[2 + kHeader + kPiece + kBlock + kMac];
  buffer[0] = kVersion;
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  for (int i = 0; i < 8; ++i) buffer[1 + i] = static_cast<unsigned char>(now >> (56 - 8 * i));
  if (RAND_bytes(buffer + 9, kBlock) != 1) throw Error(QStringLiteral("The secure random source failed"));
  qint64 held = kHeader;

  Cipher cipher(true);
  cipher.Start(encryption_, buffer + 9);
  Hmac mac(signing_);
  mac.Update(buffer, kHeader);

  QByteArray token(static_cast<int>(tokenLength), Qt::Uninitialized);
  char* out = token.data();
  const auto seal = [&](const unsigned char* in, qint64 step) {
    unsigned char* const at = buffer + held;
    cipher.Update(at, in, step);
    mac.Update(at, step);
    held += step;
    // Every whole group of three out as Base64; the rest waits.
    const qint64 whole = held / 3 * 3;
    Encode(buffer, whole, out);
    out += whole / 3 * 4;
    std::memmove(buffer, buffer + whole, static_cast<size_t>(held - whole));
    held -= whole;
  };
  const qint64 whole = n / kBlock * kBlock;
  for (qint64 done = 0; done < whole; done += kPiece) seal(plain + done, qMin(kPiece, whole - done));

  // PKCS#7: the last block is the rest of the bytes and k bytes of value k, 1 <= k <= 16.
  unsigned char last[kBlock];
  const qint64 rest = n - whole;
  std::memcpy(last, plain + whole, static_cast<size_t>(rest));
  std::memset(last + rest, static_cast<int>(kBlock - rest), static_cast<size_t>(kBlock - rest));
  seal(last, kBlock);
  OPENSSL_cleanse(last, sizeof last);

  mac.Final(buffer + held);
  held += kMac;
  Encode(buffer, held, out);
  out += EncodedLength(held);
  if (out != token.constData() + tokenLength) throw Error(QStringLiteral("Token length mismatch"));
  return token;
}

// ---- Reading a token -----------------------------------------------------------------------

QByteArray Fernet::decrypt(const QByteArray& token) const {
  // One pass: a piece of text is decoded into a small buffer, signed and decrypted there
  // while it is in the cache, and the plaintext written straight into the result. The last
  // 32 bytes seen could be the HMAC, so they wait in the buffer until the text ends. Nothing
  // leaves this function unless the Base64, the HMAC and the padding are right.
  const qint64 n = token.size();
  const auto* text = reinterpret_cast<const unsigned char*>(token.constData());
  // Every 4 characters give at most 3 bytes, of which the header and HMAC are not plaintext.
  const qint64 room = n / 4 * 3 - kHeader - kMac;
  if (room < kBlock) throw InvalidToken();
  QByteArray result(static_cast<int>(room), Qt::Uninitialized);
  auto* const plain = reinterpret_cast<unsigned char*>(result.data());
  qint64 written = 0;

  // Before each piece the buffer holds less than a header, or at most the HMAC and a block.
  unsigned char buffer[kMac + kBlock + DecodedRoom(kText)];
  qint64 held = 0;
  bool headerRead = false;
  Base64Reader reader;
  Hmac mac(signing_);
  Cipher cipher(false);
  const auto refuse = [&]() -> InvalidToken {
    OPENSSL_cleanse(plain, static_cast<size_t>(written));
    OPENSSL_cleanse(buffer, sizeof buffer);
    return InvalidToken();
  };
  // Signs and decrypts the first step bytes of the buffer, whole blocks of ciphertext.
  const auto open = [&](qint64 step) {
    if (written + step > room) throw refuse();
    mac.Update(buffer, step);
    cipher.Update(plain + written, buffer, step);
    written += step;
    held -= step;
    std::memmove(buffer, buffer + step, static_cast<size_t>(held));
  };
  for (qint64 at = 0; at < n; at += kText) {
    const qint64 got = reader.Feed(text + at, qMin(kText, n - at), buffer + held);
    if (got < 0) throw refuse();
    held += got;
    if (!headerRead && held >= kHeader) {
      if (buffer[0] != kVersion) throw refuse();
      cipher.Start(encryption_, buffer + 9);
      mac.Update(buffer, kHeader);
      held -= kHeader;
      std::memmove(buffer, buffer + kHeader, static_cast<size_t>(held));
      headerRead = true;
    }
    if (headerRead && held > kMac + kBlock) open((held - kMac) / kBlock * kBlock);
  }
  if (!reader.Whole() || !headerRead) throw refuse();
  // What is left is whole blocks and the HMAC; at least one block (the padding is never empty).
  const qint64 rest = held - kMac;
  if (rest < 0 || rest % kBlock != 0 || written + rest < kBlock) throw refuse();
  if (rest > 0) open(rest);
  unsigned char expected[kMac];
  mac.Final(expected);
  const bool signedRight = CRYPTO_memcmp(expected, buffer, kMac) == 0;
  OPENSSL_cleanse(expected, sizeof expected);
  if (!signedRight) throw refuse();

  // PKCS#7: k bytes of value k, 1 <= k <= 16.
  const unsigned k = plain[written - 1];
  bool padded = k >= 1 && k <= kBlock;
  for (unsigned i = 1; padded && i <= k; ++i) padded = plain[written - i] == k;
  if (!padded) throw refuse();
  OPENSSL_cleanse(buffer, sizeof buffer);
  result.resize(static_cast<int>(written - k));
  return result;
}

namespace fernet_detail {

QByteArray EncodeBase64Url(const QByteArray& bytes) {
  QByteArray text(static_cast<int>(EncodedLength(bytes.size())), Qt::Uninitialized);
  Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), text.data());
  return text;
}

bool DecodeBase64(const QByteArray& text, QByteArray* out) {
  QByteArray bytes(static_cast<int>(DecodedRoom(text.size())), Qt::Uninitialized);
  const qint64 n = Decode(reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                          reinterpret_cast<unsigned char*>(bytes.data()));
  if (n < 0) return false;
  bytes.resize(static_cast<int>(n));
  *out = bytes;
  return true;
}

}  // namespace fernet_detail
