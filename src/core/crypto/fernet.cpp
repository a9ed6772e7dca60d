#include "core/crypto/fernet.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "core/base/parallel.h"
#include "core/base/trace.h"

namespace {

constexpr unsigned char kVersion = 0x80;
constexpr int kHeader = 1 + 8 + 16;  // version, time stamp, IV
constexpr int kMac = 32;
constexpr int kBlock = 16;

// ---- Base64 ------------------------------------------------------------------------------
// Tokens run to many megabytes (project files with their pictures), so both directions work
// through vector or table loops on raw buffers instead of per-character container calls.

using fernet_detail::Base64Path;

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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LUMO_BASE64_X86 1

// Encoding: each 32-bit lane gets the three bytes a b c of one group as b a c b, so that its
// two 16-bit halves are ab and bc; two masks and two multiplications move the four 6-bit
// fields to the low bits of the lane's four bytes. The letter of a value is the value plus
// an offset chosen by its range: A-Z, a-z, 0-9, "-" and "_".
#define LUMO_ENCODE_STEP(V, SET1, AND, OR, MULHI, MULLO, SUBS, CMPGT, ADD, SHUFFLE, LUT)             \
  do {                                                                                             \
    const auto high = MULHI(AND(V, SET1(0x0FC0FC00)), SET1(0x04000040));                           \
    const auto low = MULLO(AND(V, SET1(0x003F03F0)), SET1(0x01000010));                            \
    const auto index = OR(high, low);                                                              \
    auto range = SUBS(index, SET1##_8(51));                                                        \
    range = OR(range, AND(CMPGT(SET1##_8(26), index), SET1##_8(13)));                              \
    V = ADD(index, SHUFFLE(LUT, range));                                                           \
  } while (0)

// Offsets by range: 0 a-z, 1-10 digits, 11 "-", 12 "_", 13 A-Z.
#define LUMO_LETTER_OFFSETS 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -17, 32, 65, 0, 0
#define LUMO_SPREAD 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10

inline __attribute__((target("ssse3"))) __m128i Set1Ssse3(int v) { return _mm_set1_epi32(v); }
inline __attribute__((target("ssse3"))) __m128i Set1Ssse3_8(char v) { return _mm_set1_epi8(v); }
inline __attribute__((target("avx2"))) __m256i Set1Avx2(int v) { return _mm256_set1_epi32(v); }
inline __attribute__((target("avx2"))) __m256i Set1Avx2_8(char v) { return _mm256_set1_epi8(v); }

// Twelve bytes to sixteen characters per step; reads 16 bytes. Returns the bytes used.
__attribute__((target("ssse3"))) qint64 EncodeSsse3(const unsigned char* in, qint64 n, char* out) {
  const __m128i spread = _mm_setr_epi8(LUMO_SPREAD);
  const __m128i offsets = _mm_setr_epi8(LUMO_LETTER_OFFSETS);
  qint64 i = 0;
  for (; i + 16 <= n; i += 12, out += 16) {
    __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread);
    LUMO_ENCODE_STEP(v, Set1Ssse3, _mm_and_si128, _mm_or_si128, _mm_mulhi_epu16, _mm_mullo_epi16, _mm_subs_epu8,
                     _mm_cmpgt_epi8, _mm_add_epi8, _mm_shuffle_epi8, offsets);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
  return i;
}

// Twenty-four bytes to thirty-two characters per step, twelve bytes in each half of the
// register; reads 28 bytes. Returns the bytes used.
__attribute__((target("avx2"))) qint64 EncodeAvx2(const unsigned char* in, qint64 n, char* out) {
  const __m256i spread = _mm256_setr_epi8(LUMO_SPREAD, LUMO_SPREAD);
  const __m256i offsets = _mm256_setr_epi8(LUMO_LETTER_OFFSETS, LUMO_LETTER_OFFSETS);
  qint64 i = 0;
  for (; i + 28 <= n; i += 24, out += 32) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12));
    __m256i v = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), spread);
    LUMO_ENCODE_STEP(v, Set1Avx2, _mm256_and_si256, _mm256_or_si256, _mm256_mulhi_epu16, _mm256_mullo_epi16,
                     _mm256_subs_epu8, _mm256_cmpgt_epi8, _mm256_add_epi8, _mm256_shuffle_epi8, offsets);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
  return i;
}

// Decoding: validity and value come from table look-ups by the two halves of each
// character: every high half that holds alphabet characters has a class bit, and the low
// half's table says for which classes it is an alphabet character. Classes: 0x2_ "+-/",
// 0x3_ digits, 0x4_ and 0x6_ "A-O" "a-o", 0x5_ "P-Z_", 0x7_ "p-z". Then 6-bit values to
// 12-bit pairs to 24-bit groups, and the three bytes of each group in order.
#define LUMO_CLASS_OF_HIGH 0, 0, 1, 2, 4, 8, 4, 16, 0, 0, 0, 0, 0, 0, 0, 0
#define LUMO_CLASSES_OF_LOW 26, 30, 30, 30, 30, 30, 30, 30, 30, 30, 28, 5, 4, 5, 4, 13
#define LUMO_SHIFT_OF_HIGH 0, 0, 0, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0
#define LUMO_SHIFT_OF_SYMBOL 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19, 0, 17, 0, 16  // + - /
#define LUMO_GATHER 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

// Sixteen characters to twelve bytes per step while all of them are alphabet characters;
// returns the characters used (a multiple of 16). Writes 16 bytes per step.
__attribute__((target("ssse3"))) qint64 DecodeSsse3(const unsigned char* in, qint64 n, unsigned char* out) {
  const __m128i classOfHigh = _mm_setr_epi8(LUMO_CLASS_OF_HIGH);
  const __m128i classesOfLow = _mm_setr_epi8(LUMO_CLASSES_OF_LOW);
  const __m128i shiftOfHigh = _mm_setr_epi8(LUMO_SHIFT_OF_HIGH);
  const __m128i shiftOfSymbol = _mm_setr_epi8(LUMO_SHIFT_OF_SYMBOL);
  const __m128i gather = _mm_setr_epi8(LUMO_GATHER);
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
    __m128i merged = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
    merged = _mm_madd_epi16(merged, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(merged, gather));
  }
  return i;
}

// The same with thirty-two characters to twenty-four bytes per step; writes 28 bytes.
__attribute__((target("avx2"))) qint64 DecodeAvx2(const unsigned char* in, qint64 n, unsigned char* out) {
  const __m256i classOfHigh = _mm256_setr_epi8(LUMO_CLASS_OF_HIGH, LUMO_CLASS_OF_HIGH);
  const __m256i classesOfLow = _mm256_setr_epi8(LUMO_CLASSES_OF_LOW, LUMO_CLASSES_OF_LOW);
  const __m256i shiftOfHigh = _mm256_setr_epi8(LUMO_SHIFT_OF_HIGH, LUMO_SHIFT_OF_HIGH);
  const __m256i shiftOfSymbol = _mm256_setr_epi8(LUMO_SHIFT_OF_SYMBOL, LUMO_SHIFT_OF_SYMBOL);
  const __m256i gather = _mm256_setr_epi8(LUMO_GATHER, LUMO_GATHER);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  qint64 i = 0;
  for (; i + 32 <= n; i += 32, out += 24) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(x, 4), nibble);
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i fits =
        _mm256_and_si256(_mm256_shuffle_epi8(classOfHigh, high), _mm256_shuffle_epi8(classesOfLow, low));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(fits, _mm256_setzero_si256())) != 0) break;
    const __m256i symbol = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(2));
    const __m256i underscore = _mm256_cmpeq_epi8(x, _mm256_set1_epi8('_'));
    __m256i shift = _mm256_shuffle_epi8(shiftOfHigh, high);
    shift = _mm256_add_epi8(shift, _mm256_and_si256(symbol, _mm256_shuffle_epi8(shiftOfSymbol, low)));
    shift = _mm256_add_epi8(shift, _mm256_and_si256(underscore, _mm256_set1_epi8(33)));
    const __m256i v = _mm256_add_epi8(x, shift);
    __m256i merged = _mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140));
    merged = _mm256_madd_epi16(merged, _mm256_set1_epi32(0x00011000));
    merged = _mm256_shuffle_epi8(merged, gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(merged));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(merged, 1));
  }
  return i;
}
// With AVX-512 VBMI the alphabet and the reading table fit in one and two registers, so a
// step of 64 characters is a few whole-register byte permutations.
#define LUMO_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

struct VbmiTables {
  alignas(64) unsigned char spread[64];   // group g's bytes a b c to lane g as c b a a
  alignas(64) char letters[64];
  alignas(64) unsigned char values[128];  // character & 0x7F to its value, 0x80 if none
  alignas(64) unsigned char gather[64];   // the three bytes of each merged group in order
  constexpr VbmiTables() : spread(), letters(), values(), gather() {
    for (int g = 0; g < 16; ++g) {
      spread[4 * g] = static_cast<unsigned char>(3 * g + 2);
      spread[4 * g + 1] = static_cast<unsigned char>(3 * g + 1);
      spread[4 * g + 2] = static_cast<unsigned char>(3 * g);
      spread[4 * g + 3] = static_cast<unsigned char>(3 * g);
    }
    for (int i = 0; i < 64; ++i) letters[i] = kAlphabet[i];
    for (int c = 0; c < 128; ++c) values[c] = kDecode.value[c] < 64 ? kDecode.value[c] : 0x80;
    for (int j = 0; j < 64; ++j) gather[j] = static_cast<unsigned char>(j < 48 ? 4 * (j / 3) + 2 - j % 3 : 0);
  }
};
constexpr VbmiTables kVbmi;

// Forty-eight bytes to sixty-four characters per step; reads only the 48. Returns the bytes used.
LUMO_VBMI qint64 EncodeVbmi(const unsigned char* in, qint64 n, char* out) {
  const __m512i spread = _mm512_load_si512(kVbmi.spread);
  const __m512i letters = _mm512_load_si512(kVbmi.letters);
  // The bit offsets of the four 6-bit fields of the 24-bit group in each 32-bit lane.
  const __m512i fields = _mm512_set1_epi64(0x20262c3200060c12);
  qint64 i = 0;
  for (; i + 48 <= n; i += 48, out += 64) {
    const __m512i x = _mm512_maskz_loadu_epi8(0x0000FFFFFFFFFFFFull, in + i);
    const __m512i index = _mm512_multishift_epi64_epi8(fields, _mm512_permutexvar_epi8(spread, x));
    _mm512_storeu_si512(out, _mm512_permutexvar_epi8(index, letters));
  }
  return i;
}

// Sixty-four characters to forty-eight bytes per step while all are alphabet characters;
// writes 64 bytes. Returns the characters used.
LUMO_VBMI qint64 DecodeVbmi(const unsigned char* in, qint64 n, unsigned char* out) {
  const __m512i low = _mm512_load_si512(kVbmi.values);
  const __m512i high = _mm512_load_si512(kVbmi.values + 64);
  const __m512i gather = _mm512_load_si512(kVbmi.gather);
  qint64 i = 0;
  for (; i + 64 <= n; i += 64, out += 48) {
    const __m512i x = _mm512_loadu_si512(in + i);
    const __m512i v = _mm512_permutex2var_epi8(low, x, high);
    if (_mm512_movepi8_mask(_mm512_or_si512(v, x)) != 0) break;  // no value, or not ASCII
    __m512i merged = _mm512_maddubs_epi16(v, _mm512_set1_epi32(0x01400140));
    merged = _mm512_madd_epi16(merged, _mm512_set1_epi32(0x00011000));
    _mm512_storeu_si512(out, _mm512_permutexvar_epi8(gather, merged));
  }
  return i;
}
#endif

bool Runs(Base64Path path) {
#ifdef LUMO_BASE64_X86
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool vbmi = avx2 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  switch (path) {
    case Base64Path::Scalar: return true;
    case Base64Path::Ssse3: return ssse3;
    case Base64Path::Avx2: return avx2;
    case Base64Path::Avx512Vbmi: return vbmi;
  }
  return false;
#else
  return path == Base64Path::Scalar;
#endif
}

Base64Path Widest() {
  static const Base64Path widest = Runs(Base64Path::Avx512Vbmi) ? Base64Path::Avx512Vbmi
                                   : Runs(Base64Path::Avx2)    ? Base64Path::Avx2
                                   : Runs(Base64Path::Ssse3) ? Base64Path::Ssse3
                                                             : Base64Path::Scalar;
  return widest;
}

// Writes exactly EncodedLength(n) characters, "=" padded.
void Encode(const unsigned char* in, qint64 n, char* out, Base64Path path = Widest()) {
  qint64 i = 0;
#ifdef LUMO_BASE64_X86
  if (path == Base64Path::Avx512Vbmi) {
    i = EncodeVbmi(in, n, out);
    out += i / 3 * 4;
  }
  if (path == Base64Path::Avx2 || path == Base64Path::Avx512Vbmi) {
    const qint64 used = EncodeAvx2(in + i, n - i, out);
    i += used;
    out += used / 3 * 4;
  }
  if (path != Base64Path::Scalar) {
    const qint64 used = EncodeSsse3(in + i, n - i, out);
    i += used;
    out += used / 3 * 4;
  }
#else
  (void)path;
#endif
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

// Room that Feed needs for n characters: 3 bytes per 4, a group finished from before, and 16
// for the wide stores (the widest writes 64 bytes for 48).
constexpr qint64 DecodedRoom(qint64 n) { return n / 4 * 3 + 3 + 16; }

// Reads a text that may come in pieces; the groups of four may run across pieces.
class Base64Reader {
 public:
  explicit Base64Reader(Base64Path path = Widest()) : path_(path) {}

  // Decodes n more characters into out (room: DecodedRoom(n)); returns the bytes written,
  // or -1 when the text breaks the rules.
  qint64 Feed(const unsigned char* in, qint64 n, unsigned char* out) {
    unsigned char* const start = out;
    qint64 i = 0;
    while (i < n) {
      if (filled_ == 0 && !ended_) {
#ifdef LUMO_BASE64_X86
        if (path_ == Base64Path::Avx512Vbmi) {
          const qint64 used = DecodeVbmi(in + i, n - i, out);
          i += used;
          out += used / 4 * 3;
        }
        if (path_ == Base64Path::Avx2 || path_ == Base64Path::Avx512Vbmi) {
          const qint64 used = DecodeAvx2(in + i, n - i, out);
          i += used;
          out += used / 4 * 3;
        }
        if (path_ != Base64Path::Scalar) {
          const qint64 used = DecodeSsse3(in + i, n - i, out);
          i += used;
          out += used / 4 * 3;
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
  Base64Path path_;
  unsigned char group_[4] = {};
  int filled_ = 0;       // characters of the current group
  int pads_ = 0;         // "=" in the current group
  bool ended_ = false;   // a group completed by padding: nothing may follow
};

// Decodes a whole text into out (room: DecodedRoom); returns the byte count, or -1.
qint64 Decode(const unsigned char* in, qint64 n, unsigned char* out, Base64Path path = Widest()) {
  Base64Reader reader(path);
  const qint64 written = reader.Feed(in, n, out);
  return written >= 0 && reader.Whole() ? written : -1;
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
  unsigned char buffer[88 / 4 * 3 + 3 + 16];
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

// Plaintext bytes per piece of the single pass: the piece, its ciphertext and its text stay
// in the first-level cache between the cipher, the MAC and Base64.
constexpr qint64 kPiece = 8 * 1024;

namespace {

// ---- Two threads for large tokens ------------------------------------------------------------
// On one core the cipher, the MAC and Base64 run in turn; past these sizes a worker thread
// takes the MAC (and its own reading of the text), and the two share nothing but the token
// text. Below them waking a worker (some 50 microseconds there and back) costs more than it
// saves. Reading runs as a pipeline on three threads (below), from where it stays ahead of
// the single pass on a loaded machine too, whose stages then wait for each other.
constexpr qint64 kSplitPlain = 256 * 1024;  // plaintext bytes of a token made
constexpr qint64 kSplitToken = (512 << 10) / 3 * 4;  // characters of a token read

// Characters of text per piece: the Base64 of one piece of plaintext (a multiple of 4).
constexpr qint64 kText = kPiece / 3 * 4;

void WriteHeader(unsigned char header[kHeader]) {
  header[0] = kVersion;
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  for (int i = 0; i < 8; ++i) header[1 + i] = static_cast<unsigned char>(now >> (56 - 8 * i));
  if (RAND_bytes(header + 9, kBlock) != 1) throw Error(QStringLiteral("The secure random source failed"));
}

struct SplitSeal {
  const unsigned char* plain;
  qint64 n;
  const unsigned char* encryption;
  char* token;
  // Task 0's: the raw token a piece at a time; at the end the 0-2 bytes short of a group.
  unsigned char* buffer;
  qint64 held;
  // Task 1's until both are done, then the caller's for the tail.
  Hmac* mac;
  qint64 groups;  // characters of the whole groups before the tail
  std::atomic<qint64> published{0};  // characters task 0 has written, all of whole groups
  std::atomic<bool> failed{false};   // task 0 gave up: task 1 stops waiting
};

// Task 0: encrypts, and writes the Base64 of every whole group at once.
void SealPieces(SplitSeal& s) {
  CipherCtx cipher;
  if (!cipher.ctx || !EVP_EncryptInit_ex2(cipher.ctx, Aes128Cbc(), s.encryption, s.buffer + 9, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0))
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));
  char* out = s.token;
  const auto seal = [&](const unsigned char* in, qint64 step) {
    if (!CipherUpdate(cipher.ctx, s.buffer + s.held, in, step, true))
      throw Error(QStringLiteral("AES-128-CBC encryption failed"));
    s.held += step;
    const qint64 whole = s.held / 3 * 3;
    Encode(s.buffer, whole, out);
    out += whole / 3 * 4;
    std::memmove(s.buffer, s.buffer + whole, static_cast<size_t>(s.held - whole));
    s.held -= whole;
    s.published.store(out - s.token, std::memory_order_release);
  };
  const qint64 whole = s.n / kBlock * kBlock;
  for (qint64 done = 0; done < whole; done += kPiece) seal(s.plain + done, qMin(kPiece, whole - done));
  unsigned char last[kBlock];
  const qint64 rest = s.n - whole;
  std::memcpy(last, s.plain + whole, static_cast<size_t>(rest));
  std::memset(last + rest, static_cast<int>(kBlock - rest), static_cast<size_t>(kBlock - rest));
  try {
    seal(last, kBlock);
  } catch (...) {
    OPENSSL_cleanse(last, sizeof last);
    throw;
  }
  OPENSSL_cleanse(last, sizeof last);
}

// Task 1: reads back what task 0 has published and signs it.
void SignPublished(SplitSeal& s) {
  unsigned char bytes[DecodedRoom(kText)];
  const auto* text = reinterpret_cast<const unsigned char*>(s.token);
  qint64 read = 0;
  while (read < s.groups) {
    const qint64 ready = s.published.load(std::memory_order_acquire);
    if (ready == read) {
      if (s.failed.load(std::memory_order_acquire)) return;
      std::this_thread::yield();
      continue;
    }
    const qint64 step = qMin(ready - read, kText);
    if (Decode(text + read, step, bytes) != step / 4 * 3) throw Error(QStringLiteral("Token text mismatch"));
    s.mac->Update(bytes, static_cast<size_t>(step / 4 * 3));
    read += step;
  }
}

QByteArray EncryptOnTwoThreads(const QByteArray& data, qint64 tokenLength, const unsigned char* signing,
                               const unsigned char* encryption) {
  const qint64 n = data.size();
  unsigned char buffer[2 + kHeader + kPiece + kBlock + kMac];
  WriteHeader(buffer);
  Hmac mac(signing);
  QByteArray token(static_cast<int>(tokenLength), Qt::Uninitialized);
  SplitSeal s;
  s.plain = reinterpret_cast<const unsigned char*>(data.constData());
  s.n = n;
  s.encryption = encryption;
  s.token = token.data();
  s.buffer = buffer;
  s.held = kHeader;
  s.mac = &mac;
  s.groups = (kHeader + kBlock * (n / kBlock + 1)) / 3 * 4;
  parallel::For(2, [&s](std::size_t i) {
    if (i == 1) return SignPublished(s);
    try {
      SealPieces(s);
    } catch (...) {
      s.failed.store(true, std::memory_order_release);
      throw;
    }
  });
  // The tail: the last ciphertext bytes, short of a group, and the HMAC.
  mac.Update(buffer, static_cast<size_t>(s.held));
  mac.Final(buffer + s.held);
  s.held += kMac;
  Encode(buffer, s.held, token.data() + s.groups);
  if (s.groups + EncodedLength(s.held) != tokenLength) throw Error(QStringLiteral("Token length mismatch"));
  return token;
}

// ---- Reading large tokens as a pipeline ---------------------------------------------------
// Task 0 decodes the text into the result, task 1 signs behind it and task 2 decrypts in place
// behind task 1, so the three overlap and the MAC, the longest, sets the pace. Each publishes
// how far it has come; a task waits only on a lower one, so run in turn on one thread they
// still finish. The header is decoded beside the buffer: the ciphertext lands at its front and
// its plaintext stays there.
struct Pipeline {
  const unsigned char* text;
  qint64 n;
  const unsigned char* signing;
  const unsigned char* encryption;
  unsigned char* body;  // ciphertext and HMAC as decoded; then plaintext and HMAC
  unsigned char header[kHeader];
  std::atomic<qint64> decoded{-1};  // body bytes written by task 0; -1 until the header is in
  std::atomic<bool> decodedAll{false};
  std::atomic<qint64> signedUpTo{0};  // body bytes signed by task 1
  std::atomic<bool> signedAll{false};
  // A task refused the token or threw: the ones behind it stop waiting.
  std::atomic<bool> failed{false};
  std::atomic<bool> refused{false};
  unsigned char expected[kMac];
};

// Body bytes a task handles between two publications: small enough that the next task starts
// early and reads them while they are still in a shared cache.
constexpr qint64 kStage = 16 * 1024;

void Refuse(Pipeline& s) {
  s.refused.store(true, std::memory_order_relaxed);
  s.failed.store(true, std::memory_order_release);
}

// Task 0: the Base64 text into the header and the body.
void DecodeStage(Pipeline& s) {
  // The first groups go to a small buffer until the header is whole; the group that runs
  // across its end is carried over into the body.
  constexpr qint64 kStart = 64;
  unsigned char head[kHeader + DecodedRoom(kStart)];
  Base64Reader reader;
  qint64 at = 0;
  qint64 held = 0;
  while (held < kHeader && at < s.n) {
    const qint64 step = qMin(kStart, s.n - at);
    const qint64 got = reader.Feed(s.text + at, step, head + held);
    if (got < 0) return Refuse(s);
    held += got;
    at += step;
  }
  if (held < kHeader || head[0] != kVersion) return Refuse(s);
  std::memcpy(s.header, head, kHeader);
  qint64 out = held - kHeader;
  std::memcpy(s.body, head + kHeader, static_cast<size_t>(out));
  s.decoded.store(out, std::memory_order_release);
  while (at < s.n) {
    if (s.failed.load(std::memory_order_relaxed)) return;
    const qint64 step = qMin(kStage / 3 * 4, s.n - at);
    const qint64 got = reader.Feed(s.text + at, step, s.body + out);
    if (got < 0) return Refuse(s);
    out += got;
    at += step;
    s.decoded.store(out, std::memory_order_release);
  }
  if (!reader.Whole()) return Refuse(s);
  s.decodedAll.store(true, std::memory_order_release);
}

// Task 1: the HMAC over the header and the ciphertext, which is all but the last 32 bytes.
void SignStage(Pipeline& s) {
  Hmac mac(s.signing);
  bool headerSigned = false;
  qint64 done = 0;
  for (;;) {
    if (s.failed.load(std::memory_order_relaxed)) return;
    // The flag first: once it is seen, the count read after it is the final one.
    const bool all = s.decodedAll.load(std::memory_order_acquire);
    const qint64 ready = s.decoded.load(std::memory_order_acquire);
    if (ready >= 0 && !headerSigned) {
      mac.Update(s.header, kHeader);
      headerSigned = true;
    }
    // Until task 0 ends, the last 32 bytes so far could be the HMAC.
    const qint64 ciphertext = ready - kMac;
    if (ciphertext > done) {
      const qint64 step = qMin(ciphertext - done, kStage);
      mac.Update(s.body + done, static_cast<size_t>(step));
      done += step;
      s.signedUpTo.store(done, std::memory_order_release);
      continue;
    }
    if (all) {
      // Whole blocks, at least one (the padding is never empty).
      if (ciphertext < kBlock || ciphertext % kBlock != 0) return Refuse(s);
      break;
    }
    if (s.failed.load(std::memory_order_acquire)) return;
    std::this_thread::yield();
  }
  mac.Final(s.expected);
  s.signedAll.store(true, std::memory_order_release);
}

// Task 2: decrypts in place what task 1 has signed.
void OpenStage(Pipeline& s) {
  CipherCtx cipher;
  if (!cipher.ctx) throw Error(QStringLiteral("AES-128-CBC decryption failed"));
  qint64 done = 0;
  for (;;) {
    if (s.failed.load(std::memory_order_relaxed)) return;
    const bool all = s.signedAll.load(std::memory_order_acquire);
    const qint64 ready = s.signedUpTo.load(std::memory_order_acquire) / kBlock * kBlock;
    if (ready > done) {
      if (done == 0 && (!EVP_DecryptInit_ex2(cipher.ctx, Aes128Cbc(), s.encryption, s.header + 9, nullptr) ||
                        !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0)))
        throw Error(QStringLiteral("AES-128-CBC decryption failed"));
      const qint64 step = qMin(ready - done, kStage);
      if (!CipherUpdate(cipher.ctx, s.body + done, s.body + done, step, false))
        throw Error(QStringLiteral("AES-128-CBC decryption failed"));
      done += step;
      continue;
    }
    if (all) return;
    if (s.failed.load(std::memory_order_acquire)) return;
    std::this_thread::yield();
  }
}

QByteArray DecryptAsPipeline(const QByteArray& token, const unsigned char* signing, const unsigned char* encryption) {
  const qint64 n = token.size();
  // The body is at most 3 bytes per 4 characters less the header; Feed's wide stores need
  // DecodedRoom's margin beyond it.
  const qint64 room = DecodedRoom(n) - kHeader;
  QByteArray result(static_cast<int>(room), Qt::Uninitialized);
  Pipeline s;
  s.text = reinterpret_cast<const unsigned char*>(token.constData());
  s.n = n;
  s.signing = signing;
  s.encryption = encryption;
  s.body = reinterpret_cast<unsigned char*>(result.data());
  const auto wipe = [&s, room] {
    OPENSSL_cleanse(s.body, static_cast<size_t>(room));
    OPENSSL_cleanse(s.expected, kMac);
  };
  try {
    parallel::For(3, [&s](std::size_t i) {
      try {
        i == 0 ? DecodeStage(s) : i == 1 ? SignStage(s) : OpenStage(s);
      } catch (...) {
        s.failed.store(true, std::memory_order_release);
        throw;
      }
    });
  } catch (...) {
    wipe();
    throw;
  }
  const qint64 written = s.decoded.load(std::memory_order_relaxed) - kMac;
  if (s.refused.load(std::memory_order_relaxed) || CRYPTO_memcmp(s.expected, s.body + written, kMac) != 0) {
    wipe();
    throw InvalidToken();
  }
  // PKCS#7: k bytes of value k, 1 <= k <= 16.
  const unsigned k = s.body[written - 1];
  bool padded = k >= 1 && k <= kBlock;
  for (unsigned i = 1; padded && i <= k; ++i) padded = s.body[written - i] == k;
  if (!padded) {
    wipe();
    throw InvalidToken();
  }
  OPENSSL_cleanse(s.expected, kMac);
  result.resize(static_cast<int>(written - k));
  return result;
}

}  // namespace

QByteArray Fernet::encrypt(const QByteArray& data) const {
  const qint64 n = data.size();
  const qint64 tokenLength = TokenLength(n);
  if (tokenLength > INT_MAX - 1) throw Error(QStringLiteral("Too many bytes for one token"));
  if (n >= kSplitPlain && parallel::Threads() > 1) return EncryptOnTwoThreads(data, tokenLength, signing_, encryption_);
  const auto* plain = reinterpret_cast<const unsigned char*>(data.constData());

  // The raw token (version, time stamp, IV, ciphertext, HMAC) goes through a small buffer a
  // piece at a time: encrypted into it, signed there, then written out as Base64. Up to two
  // bytes of a group of three wait at the front for the next piece.
  unsigned char buffer[2 + kHeader + kPiece + kBlock + kMac];
  qint64 held = kHeader;
  WriteHeader(buffer);

  CipherCtx cipher;
  if (!cipher.ctx || !EVP_EncryptInit_ex2(cipher.ctx, Aes128Cbc(), encryption_, buffer + 9, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0))
    throw Error(QStringLiteral("AES-128-CBC encryption failed"));
  Hmac mac(signing_);

  QByteArray token(static_cast<int>(tokenLength), Qt::Uninitialized);
  char* out = token.data();
  const auto flush = [&buffer, &held, &out] {
    const qint64 whole = held / 3 * 3;
    Encode(buffer, whole, out);
    out += whole / 3 * 4;
    std::memmove(buffer, buffer + whole, static_cast<size_t>(held - whole));
    held -= whole;
  };
  const auto seal = [&](const unsigned char* in, qint64 step) {
    unsigned char* const at = buffer + held;
    if (!CipherUpdate(cipher.ctx, at, in, step, true)) throw Error(QStringLiteral("AES-128-CBC encryption failed"));
    held += step;
    mac.Update(at, static_cast<size_t>(step));
  };
  mac.Update(buffer, kHeader);
  const qint64 whole = n / kBlock * kBlock;
  for (qint64 done = 0; done < whole; done += kPiece) {
    seal(plain + done, qMin(kPiece, whole - done));
    flush();
  }
  // PKCS#7: the last block is the rest of the bytes and k bytes of value k, 1 <= k <= 16.
  unsigned char last[kBlock];
  const qint64 rest = n - whole;
  std::memcpy(last, plain + whole, static_cast<size_t>(rest));
  std::memset(last + rest, static_cast<int>(kBlock - rest), static_cast<size_t>(kBlock - rest));
  seal(last, kBlock);
  mac.Final(buffer + held);
  held += kMac;
  Encode(buffer, held, out);
  out += EncodedLength(held);
  OPENSSL_cleanse(last, sizeof last);
  if (out != token.constData() + tokenLength) throw Error(QStringLiteral("Token length mismatch"));
  return token;
}

QByteArray Fernet::decrypt(const QByteArray& token) const {
  // One pass: a piece of text is decoded into a small buffer, signed and decrypted there
  // while it is in the cache, and the plaintext written straight into the result. The last
  // 32 bytes seen could be the HMAC, so they wait in the buffer until the text ends. Nothing
  // leaves this function unless the Base64, the HMAC and the padding are right.
  const qint64 n = token.size();
  if (n >= kSplitToken && parallel::Threads() > 1) return DecryptAsPipeline(token, signing_, encryption_);
  const auto* text = reinterpret_cast<const unsigned char*>(token.constData());
  // Every 4 characters give at most 3 bytes, of which the header and HMAC are not plaintext.
  const qint64 room = n / 4 * 3 - kHeader - kMac;
  if (room < kBlock) throw InvalidToken();
  QByteArray result(static_cast<int>(room), Qt::Uninitialized);
  auto* const plain = reinterpret_cast<unsigned char*>(result.data());
  qint64 written = 0;

  constexpr qint64 kText = kPiece / 3 * 4;
  unsigned char buffer[kHeader + kMac + kBlock + kText / 4 * 3 + 3 + 16];
  qint64 held = 0;
  bool headerRead = false;
  Base64Reader reader;
  Hmac mac(signing_);
  CipherCtx cipher;
  if (!cipher.ctx) throw Error(QStringLiteral("AES-128-CBC decryption failed"));
  const auto refuse = [&]() -> InvalidToken {
    OPENSSL_cleanse(plain, static_cast<size_t>(written));
    OPENSSL_cleanse(buffer, sizeof buffer);
    return InvalidToken();
  };
  const auto open = [&](qint64 step) {
    if (written + step > room) throw refuse();
    mac.Update(buffer, static_cast<size_t>(step));
    if (!CipherUpdate(cipher.ctx, plain + written, buffer, step, false))
      throw Error(QStringLiteral("AES-128-CBC decryption failed"));
    written += step;
    held -= step;
    std::memmove(buffer, buffer + step, static_cast<size_t>(held));
  };
  for (qint64 at = 0; at < n; at += kText) {
    const qint64 got = reader.Feed(text + at, qMin(kText, n - at), buffer + held);
    if (got < 0) throw refuse();
    held += got;
    // The next piece of text is fetched into the cache while this one is signed and decrypted.
    for (qint64 line = at + kText; line < qMin(n, at + 2 * kText); line += 64) __builtin_prefetch(text + line);
    if (!headerRead && held >= kHeader) {
      if (buffer[0] != kVersion) throw refuse();
      if (!EVP_DecryptInit_ex2(cipher.ctx, Aes128Cbc(), encryption_, buffer + 9, nullptr) ||
          !EVP_CIPHER_CTX_set_padding(cipher.ctx, 0))
        throw Error(QStringLiteral("AES-128-CBC decryption failed"));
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
  if (CRYPTO_memcmp(expected, buffer, kMac) != 0) throw refuse();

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

QByteArray EncodeBase64Url(const QByteArray& bytes) { return EncodeBase64Url(bytes, Widest()); }

bool DecodeBase64(const QByteArray& text, QByteArray* out) { return DecodeBase64(text, out, Widest()); }

bool Base64PathRuns(Base64Path path) { return Runs(path); }

QByteArray EncodeBase64Url(const QByteArray& bytes, Base64Path path) {
  if (!Runs(path)) throw Error(QStringLiteral("This processor cannot run that Base64 loop"));
  QByteArray text(static_cast<int>(EncodedLength(bytes.size())), Qt::Uninitialized);
  Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), text.data(), path);
  return text;
}

bool DecodeBase64(const QByteArray& text, QByteArray* out, Base64Path path) {
  if (!Runs(path)) throw Error(QStringLiteral("This processor cannot run that Base64 loop"));
  QByteArray bytes(static_cast<int>(DecodedRoom(text.size())), Qt::Uninitialized);
  const qint64 n = Decode(reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                          reinterpret_cast<unsigned char*>(bytes.data()), path);
  if (n < 0) return false;
  bytes.resize(static_cast<int>(n));
  *out = bytes;
  return true;
}

}  // namespace fernet_detail
