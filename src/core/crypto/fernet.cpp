#include "core/crypto/fernet.h"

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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "core/base/settings.h"
#include "core/base/trace.h"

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

qint64 EncodedLength(qint64 n) { return 4 * ((n + 2) / 3); }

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

// The value of each character already shifted to its place in a group of four; kBad marks
// "=" and skipped characters, which leave the fast path.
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

// Room that Decode needs for n characters: 3 bytes per 4, and 16 for the wide stores.
qint64 DecodedRoom(qint64 n) { return n / 4 * 3 + 16; }

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LUMO_BASE64_SSSE3 1
// Sixteen characters to twelve bytes per step while all of them are alphabet characters;
// returns the characters used (a multiple of 16). Writes 16 bytes per step.
// Validity and value come from table look-ups by the two halves of each character: every
// high half that holds alphabet characters has a class bit, and the low half's table says
// for which classes it is an alphabet character.
__attribute__((target("ssse3"))) qint64 DecodeWide(const unsigned char* in, qint64 n, unsigned char* out) {
  // Classes: 0x2_ "+-/", 0x3_ digits, 0x4_ and 0x6_ "A-O" "a-o", 0x5_ "P-Z_", 0x7_ "p-z".
  const __m128i classOfHigh = _mm_setr_epi8(0, 0, 1, 2, 4, 8, 4, 16, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i classesOfLow = _mm_setr_epi8(26, 30, 30, 30, 30, 30, 30, 30, 30, 30, 28, 5, 4, 5, 4, 13);
  const __m128i shiftOfHigh = _mm_setr_epi8(0, 0, 0, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i shiftOfSymbol = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19, 0, 17, 0, 16);  // + - /
  const __m128i nibble = _mm_set1_epi8(0x0F);
  qint64 i = 0;
  for (; i + 16 <= n; i += 16, out += 12) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i high = _mm_and_si128(_mm_srli_epi32(x, 4), nibble);
    const __m128i low = _mm_and_si128(x, nibble);
    const __m128i fits = _mm_and_si128(_mm_shuffle_epi8(classOfHigh, high), _mm_shuffle_epi8(classesOfLow, low));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(fits, _mm_setzero_si128())) != 0) break;
    const __m128i symbol = _mm_cmpeq_epi8(high, _mm_set1_epi8(2));
    const __m128i underscore = _mm_cmpeq_epi8(x, _mm_set1_epi8('_'));
    __m128i shift = _mm_shuffle_epi8(shiftOfHigh, high);
    shift = _mm_add_epi8(shift, _mm_and_si128(symbol, _mm_shuffle_epi8(shiftOfSymbol, low)));
    shift = _mm_add_epi8(shift, _mm_and_si128(underscore, _mm_set1_epi8(33)));  // "_" is 63, not 30
    const __m128i v = _mm_add_epi8(x, shift);
    // 6-bit values to 12-bit pairs to 24-bit groups, then the three bytes of each group in order.
    __m128i merged = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
    merged = _mm_madd_epi16(merged, _mm_set1_epi32(0x00011000));
    merged = _mm_shuffle_epi8(merged, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), merged);
  }
  return i;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// Decodes into out (room: DecodedRoom); returns the byte count, or -1.
qint64 Decode(const unsigned char* in, qint64 n, unsigned char* out) {
  unsigned char* const start = out;
  unsigned char group[4];
  int filled = 0;    // characters of the current group
  int pads = 0;      // "=" in the current group
  bool ended = false;  // a group completed by padding: nothing may follow
  qint64 i = 0;
  while (i < n) {
    if (filled == 0 && !ended) {
#ifdef LUMO_BASE64_SSSE3
      if (HasSsse3()) {
        const qint64 used = DecodeWide(in + i, n - i, out);
        i += used;
        out += used / 16 * 12;
      }
#endif
      // Eight clean characters to six bytes per step (an 8-byte store).
      while (i + 8 <= n) {
        const uint32_t a = kShifted.at[0][in[i]] | kShifted.at[1][in[i + 1]] | kShifted.at[2][in[i + 2]] |
                           kShifted.at[3][in[i + 3]];
        const uint32_t b = kShifted.at[0][in[i + 4]] | kShifted.at[1][in[i + 5]] | kShifted.at[2][in[i + 6]] |
                           kShifted.at[3][in[i + 7]];
        if ((a | b) & kBad) break;
        StoreBigEndian64(out, (uint64_t(a) << 40) | (uint64_t(b) << 16));
        out += 6;
        i += 8;
      }
      if (i + 4 <= n) {
        const uint32_t a = kShifted.at[0][in[i]] | kShifted.at[1][in[i + 1]] | kShifted.at[2][in[i + 2]] |
                           kShifted.at[3][in[i + 3]];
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
    const unsigned char v = kDecode.value[in[i++]];
    if (v == kSkip) continue;
    if (ended) return -1;
    if (v == kPad) {
      if (filled < 2) return -1;  // "=" only completes a group of at least two characters
      ++pads;
    } else if (pads > 0) {
      return -1;  // a character after "=" inside the group
    }
    group[filled++] = v;
    if (filled < 4) continue;
    if (pads == 0) {
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out[1] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
      out[2] = static_cast<unsigned char>((group[2] << 6) | group[3]);
      out += 3;
    } else if (pads == 1) {
      if (group[2] & 0x03) return -1;  // bits beyond the data: not the writing of any bytes
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out[1] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
      out += 2;
      ended = true;
    } else {
      if (group[1] & 0x0F) return -1;
      out[0] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
      out += 1;
      ended = true;
    }
    filled = 0;
    pads = 0;
  }
  if (filled != 0) return -1;
  return out - start;
}

// ---- OpenSSL -------------------------------------------------------------------------------
// The algorithm objects are fetched once and shared (they are immutable); every call makes
// its own contexts.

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

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};
struct MacCtx {
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(HmacAlgorithm());
  ~MacCtx() { EVP_MAC_CTX_free(ctx); }
};

class Hmac {
 public:
  explicit Hmac(const unsigned char key[16]) {
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (!mac_.ctx || !EVP_MAC_init(mac_.ctx, key, 16, params)) throw Error(QStringLiteral("HMAC-SHA256 failed"));
  }
  void Update(const unsigned char* data, size_t n) {
    if (!EVP_MAC_update(mac_.ctx, data, n)) throw Error(QStringLiteral("HMAC-SHA256 failed"));
  }
  void Final(unsigned char out[32]) {
    size_t written = 0;
    if (!EVP_MAC_final(mac_.ctx, out, &written, kMac) || written != kMac)
      throw Error(QStringLiteral("HMAC-SHA256 failed"));
  }

 private:
  MacCtx mac_;
};

// Feeds a long buffer in pieces that fit the int length of the EVP calls.
bool CipherUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, const unsigned char* in, qint64 n, bool encrypt) {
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
  text.reserve(key.size());
  for (const QChar c : key) {
    if (c.unicode() > 0x7F) return false;
    text.append(static_cast<char>(c.unicode()));
  }
  unsigned char buffer[88 / 4 * 3 + 16];
  if (text.size() > 88) return false;  // far more than 32 bytes could need, skipped characters aside
  const qint64 n = Decode(reinterpret_cast<const unsigned char*>(text.constData()), text.size(), buffer);
  const bool ok = n == 32;
  if (ok) std::memcpy(out, buffer, 32);
  OPENSSL_cleanse(buffer, sizeof buffer);
  OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()));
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

QByteArray Fernet::encrypt(const QByteArray& data) const {
  const qint64 n = data.size();
  const qint64 cipherLength = kBlock * (n / kBlock + 1);
  const qint64 rawLength = kHeader + cipherLength + kMac;
  if (TokenLength(n) > INT_MAX - 1) throw Error(QStringLiteral("Too many bytes for one token"));

  std::unique_ptr<unsigned char[]> raw(new unsigned char[static_cast<size_t>(rawLength)]);
  raw[0] = kVersion;
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  for (int i = 0; i < 8; ++i) raw[1 + i] = static_cast<unsigned char>(now >> (56 - 8 * i));
  unsigned char* const iv = raw.get() + 9;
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
  int tail = 0;
  if (n > whole && !EVP_EncryptUpdate(cipher.ctx, body + whole, &tail,
                                      reinterpret_cast<const unsigned char*>(data.constData()) + whole,
                                      static_cast<int>(n - whole)))
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));
  if (!EVP_EncryptFinal_ex(cipher.ctx, body + whole + tail, &last) || whole + tail + last != cipherLength)
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));

  Hmac mac(signing_);
  mac.Update(raw.get(), static_cast<size_t>(kHeader + cipherLength));
  mac.Final(body + cipherLength);

  QByteArray token(static_cast<int>(TokenLength(n)), Qt::Uninitialized);
  Encode(raw.get(), rawLength, token.data());
  return token;
}

QByteArray Fernet::decrypt(const QByteArray& token) const {
  // The token is decoded into the buffer that becomes the plaintext; the ciphertext is then
  // authenticated and decrypted piece by piece while each piece is in the cache, and the
  // plaintext written 25 bytes further forward over bytes already used. Nothing leaves this
  // function unless the HMAC and the padding are right.
  QByteArray buffer(static_cast<int>(DecodedRoom(token.size())), Qt::Uninitialized);
  unsigned char* const raw = reinterpret_cast<unsigned char*>(buffer.data());
  const qint64 length = Decode(reinterpret_cast<const unsigned char*>(token.constData()), token.size(), raw);
  if (length < 9 || raw[0] != kVersion) throw InvalidToken();
  // At least one block (the padding is never empty), and whole blocks.
  const qint64 cipherLength = length - kHeader - kMac;
  if (cipherLength < kBlock || cipherLength % kBlock != 0) throw InvalidToken();

  unsigned char iv[kBlock];
  std::memcpy(iv, raw + 9, kBlock);
  Hmac mac(signing_);
  mac.Update(raw, kHeader);
  CipherCtx cipher;
  if (!cipher.ctx || !EVP_DecryptInit_ex2(cipher.ctx, Aes128Cbc(), encryption_, iv, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0))
    throw Error(QStringLiteral("AES-128-CBC decryption failed"));
  constexpr qint64 kPiece = 16 * 1024;
  unsigned char piece[kPiece];
  for (qint64 done = 0; done < cipherLength; done += kPiece) {
    const qint64 step = qMin(kPiece, cipherLength - done);
    const unsigned char* const in = raw + kHeader + done;
    mac.Update(in, static_cast<size_t>(step));
    if (!CipherUpdate(cipher.ctx, piece, in, step, false)) throw Error(QStringLiteral("AES-128-CBC decryption failed"));
    std::memcpy(raw + done, piece, static_cast<size_t>(step));
  }
  OPENSSL_cleanse(piece, static_cast<size_t>(qMin(kPiece, cipherLength)));
  unsigned char expected[kMac];
  mac.Final(expected);
  if (CRYPTO_memcmp(expected, raw + length - kMac, kMac) != 0) {
    OPENSSL_cleanse(raw, static_cast<size_t>(cipherLength));
    throw InvalidToken();
  }

  // PKCS#7: k bytes of value k, 1 <= k <= 16.
  const unsigned k = raw[cipherLength - 1];
  bool padded = k >= 1 && k <= kBlock;
  for (unsigned i = 1; padded && i <= k; ++i) padded = raw[cipherLength - i] == k;
  if (!padded) {
    OPENSSL_cleanse(raw, static_cast<size_t>(cipherLength));
    throw InvalidToken();
  }
  buffer.resize(static_cast<int>(cipherLength - k));
  return buffer;
}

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
    if (number.isEmpty()) continue;
    const int value = number.toInt(&ok);
    if (!ok) throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("holds an entry that is not a whole number"));
    const long code = long(value) - offset;
    if (code < 1 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw fail(QStringLiteral("TokenKeyTable"), QStringLiteral("with TokenKeyOffset gives no character"));
    key.append(QChar(static_cast<ushort>(code)));
  }
  unsigned char check[32];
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
