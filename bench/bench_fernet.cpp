// Token cipher speed beside the limit set by its cryptography alone: raw OpenSSL AES-128-CBC
// and HMAC-SHA256 over the same bytes with a fresh IV per call (no Base64).
//
//   bench_fernet [google benchmark flags]   each loop on its own
//   bench_fernet --table [seconds [sizes]]  ours and raw called in turn, median against median,
//                                           with warmed buffers and then with fresh memory per call;
//                                           sizes in bytes (default 1 KiB, 64 KiB, 1 MiB, 16 MiB)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QByteArray>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/crypto/fernet.h"

namespace {

// The buffer starts uninitialised because RAND_bytes overwrites all n bytes; zeroing 16 MiB first
// would be wasted work.
QByteArray Random(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n);
  return bytes;
}

// Drawn once per process on the first call. The first 16 bytes sign and the last 16 encrypt. Our
// cipher and the raw loops share this key, which is what lets RawDecrypt open a token sealed by
// Cipher().
const QByteArray& RawKey() {
  static const QByteArray key = Random(32);
  return key;
}

// Takes the key as URL-safe Base64 text, 32 bytes becoming 44 characters. Being static, it keeps
// the key setup out of all but the first call.
const Fernet& Cipher() {
  static const Fernet f(QString::fromLatin1(RawKey().toBase64(QByteArray::Base64UrlEncoding)));
  return f;
}

// Signs n bytes with the 16-byte key half and writes 32 bytes to out. The algorithm is fetched
// once, since a provider lookup per call would weigh on the small sizes; the context is made anew
// each time and counts as part of the cost of a token.
void Hmac(const unsigned char* key, const unsigned char* data, size_t n, unsigned char* out) {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  char digest[] = "SHA256";
  // Length 0 makes OpenSSL measure the string itself. The digest name sits in a local array
  // because the constructor takes a non-const pointer.
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  size_t written = 0;
  EVP_MAC_init(ctx, key, 16, params);
  EVP_MAC_update(ctx, data, n);
  EVP_MAC_final(ctx, out, &written, 32);
  EVP_MAC_CTX_free(ctx);
}

const EVP_CIPHER* Aes() {
  static EVP_CIPHER* const aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  return aes;
}

// The plaintext is made before the loop, while allocating and freeing the token fall inside it.
// The rate counts plaintext bytes, not the longer token, so that it compares directly with
// RawEncrypt.
void FernetEncrypt(benchmark::State& state) {
  const QByteArray plain = Random(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QByteArray token = Cipher().encrypt(plain);
    benchmark::DoNotOptimize(token.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FernetDecrypt(benchmark::State& state) {
  const QByteArray token = Cipher().encrypt(Random(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    QByteArray plain = Cipher().decrypt(token);
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RawEncrypt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QByteArray plain = Random(n);
  const auto* key = reinterpret_cast<const unsigned char*>(RawKey().constData());
  // Layout: 25 bytes of header (version 1, time 8, IV 16), ciphertext with at most 16 bytes of
  // padding, then the 32-byte HMAC. For n = 1024 that is 25 + 1040 + 32 = 1097 bytes, an exact
  // fit.
  std::vector<unsigned char> raw(25 + n + 16 + 32);
  // Nothing opens this buffer, so random bytes do for the version and time; only the IV at offset
  // 9 is redrawn in each pass.
  RAND_bytes(raw.data(), 25);
  for (auto _ : state) {
    RAND_bytes(raw.data() + 9, 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    EVP_EncryptInit_ex2(ctx, Aes(), key + 16, raw.data() + 9, nullptr);
    EVP_EncryptUpdate(ctx, raw.data() + 25, &written, reinterpret_cast<const unsigned char*>(plain.constData()), n);
    // The padding block goes right behind what the update wrote: for n = 1024, written is 1024 and
    // last is 16.
    EVP_EncryptFinal_ex(ctx, raw.data() + 25 + written, &last);
    EVP_CIPHER_CTX_free(ctx);
    // The HMAC covers header and ciphertext, so it can only run once the final block is in place.
    Hmac(key, raw.data(), static_cast<size_t>(25 + written + last), raw.data() + 25 + written + last);
    benchmark::DoNotOptimize(raw.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RawDecrypt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto* key = reinterpret_cast<const unsigned char*>(RawKey().constData());
  const QByteArray token = Cipher().encrypt(Random(n));
  // Decoded once outside the loop, which keeps Base64 out of the raw figure.
  const QByteArray raw = QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding);
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
  // 57 is the 25-byte header plus the 32-byte HMAC: a raw token of 1097 bytes holds 1040 bytes of
  // ciphertext.
  const int cipherLength = raw.size() - 57;
  // OpenSSL asks for one block of room beyond the input length when decrypting.
  std::vector<unsigned char> out(static_cast<size_t>(cipherLength) + 16);
  for (auto _ : state) {
    unsigned char mac[32];
    Hmac(key, bytes, static_cast<size_t>(raw.size() - 32), mac);
    benchmark::DoNotOptimize(CRYPTO_memcmp(mac, bytes + raw.size() - 32, 32));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    EVP_DecryptInit_ex2(ctx, Aes(), key + 16, bytes + 9, nullptr);
    EVP_DecryptUpdate(ctx, out.data(), &written, bytes + 25, cipherLength);
    EVP_DecryptFinal_ex(ctx, out.data() + written, &last);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Base64 alone, the part of the token cipher that is not cryptography.
void Base64Encode(benchmark::State& state) {
  const QByteArray bytes = Random(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QByteArray text = fernet_detail::EncodeBase64Url(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The rate counts decoded bytes rather than characters of text, in line with the other loops.
void Base64Decode(benchmark::State& state) {
  const QByteArray text = fernet_detail::EncodeBase64Url(Random(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    QByteArray bytes;
    benchmark::DoNotOptimize(fernet_detail::DecodeBase64(text, &bytes));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same four sizes as the default list of --table in main; change both together to keep the two
// modes comparable.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20); }

// ---- The table: ours and raw in turn -------------------------------------------------------

// The raw cryptography of one token into out (room n + 73): header, ciphertext, HMAC.
void RawSeal(const unsigned char* plain, int n, unsigned char* out) {
  const auto* key = reinterpret_cast<const unsigned char*>(RawKey().constData());
  out[0] = 0x80;
  // The time field stays zero: tokens sealed here are only opened by RawOpen, which authenticates
  // the field but does not interpret it.
  std::memset(out + 1, 0, 8);
  RAND_bytes(out + 9, 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0, last = 0;
  EVP_EncryptInit_ex2(ctx, Aes(), key + 16, out + 9, nullptr);
  EVP_EncryptUpdate(ctx, out + 25, &written, plain, n);
  EVP_EncryptFinal_ex(ctx, out + 25 + written, &last);
  EVP_CIPHER_CTX_free(ctx);
  Hmac(key, out, static_cast<size_t>(25 + written + last), out + 25 + written + last);
}

// Checks the HMAC of a raw token of length bytes and decrypts it into out; the plaintext length.
int RawOpen(const unsigned char* raw, int length, unsigned char* out) {
  const auto* key = reinterpret_cast<const unsigned char*>(RawKey().constData());
  unsigned char mac[32];
  // The last 32 bytes are the HMAC itself and stay out of the sum. The caller must pass at least
  // 57 bytes, or the lengths here and below turn negative.
  Hmac(key, raw, static_cast<size_t>(length - 32), mac);
  if (CRYPTO_memcmp(mac, raw + length - 32, 32) != 0) return -1;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0, last = 0;
  EVP_DecryptInit_ex2(ctx, Aes(), key + 16, raw + 9, nullptr);
  EVP_DecryptUpdate(ctx, out, &written, raw + 25, length - 57);
  const int ok = EVP_DecryptFinal_ex(ctx, out + written, &last);
  EVP_CIPHER_CTX_free(ctx);
  // Bad padding gives -1 and not 0, because 0 is the valid length of an empty plaintext.
  return ok ? written + last : -1;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Works on its own copy, so the caller's order survives the sort. The input must not be empty. An
// even count averages the middle two: {3, 1, 2, 10} sorts to 1, 2, 3, 10 and gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Seconds per call of a and of b, called in turn in batches of at least 200 microseconds
// for about the given time: the median batch of each.
std::pair<double, double> InTurn(const std::function<void()>& a, const std::function<void()>& b, double seconds) {
  // One untimed call of each gets the one-time algorithm fetches and the first touch of reused
  // buffers out of the way.
  a();
  b();
  int batch = 1;
  // Doubles the batch until one run of a passes 200 microseconds: at 30 per call, 4 calls take 120
  // and 8 take 240, so the batch is 8. Only a is timed here; b gets the same batch size.
  for (;;) {
    const double start = Now();
    for (int i = 0; i < batch; ++i) a();
    if (Now() - start > 200e-6) break;
    batch *= 2;
  }
  std::vector<double> ta, tb;
  const double end = Now() + seconds;
  // At least seven batches of each run even when the time is already up, so large sizes still get
  // a usable median.
  while (Now() < end || ta.size() < 7) {
    // Alternating the two lets a drift in clock speed or load fall on both alike.
    double t = Now();
    for (int i = 0; i < batch; ++i) a();
    ta.push_back((Now() - t) / batch);
    t = Now();
    for (int i = 0; i < batch; ++i) b();
    tb.push_back((Now() - t) / batch);
  }
  return {Median(ta), Median(tb)};
}

// One line per size, direction and memory: "size direction memory ours_seconds raw_seconds".
int Table(double seconds, const std::vector<int>& sizes) {
  // Warm has to come first: the mallopt settings below last for the rest of the process and would
  // spoil any warm measurement made after them.
  for (const bool fresh : {false, true}) {
    // Fresh memory: every block of 64 KiB and more comes from the system and goes back to it,
    // so each call writes into pages it has never touched; smaller blocks come from the heap.
    if (fresh) {
      // Setting this threshold by hand also stops glibc from raising it by itself after large
      // blocks are freed, which would bring reused memory back.
      mallopt(M_MMAP_THRESHOLD, 64 * 1024);
      mallopt(M_TRIM_THRESHOLD, 64 * 1024);
    }
    for (const int n : sizes) {
      const QByteArray plain = Random(n);
      const auto* bytes = reinterpret_cast<const unsigned char*>(plain.constData());
      // Padding always adds 1 to 16 bytes: n = 1000 gives 992 + 16 + 57 = 1065, and n = 1024,
      // already whole blocks, gives 1040 + 57 = 1097.
      const size_t rawLength = static_cast<size_t>(n / 16 * 16 + 16 + 57);
      std::vector<unsigned char> sealed(rawLength);
      std::vector<unsigned char> opened(rawLength);
      RawSeal(bytes, n, sealed.data());
      const QByteArray token = Cipher().encrypt(plain);
      // Both sides must prove their round trip before anything is timed; a failed RawOpen returns
      // -1, which never equals n.
      if (Cipher().decrypt(token) != plain || RawOpen(sealed.data(), static_cast<int>(rawLength), opened.data()) != n) {
        std::fprintf(stderr, "bench_fernet: a round trip failed at %d bytes\n", n);
        return 1;
      }
      const auto ours = InTurn([&] { benchmark::DoNotOptimize(Cipher().encrypt(plain).constData()); },
                               [&] {
                                 if (fresh) {
                                   // Plain new[] leaves the bytes unset, so the pages are first
                                   // touched by the sealing itself. A vector would zero them
                                   // beforehand.
                                   std::unique_ptr<unsigned char[]> out(new unsigned char[rawLength]);
                                   RawSeal(bytes, n, out.get());
                                   benchmark::DoNotOptimize(out.get());
                                 } else {
                                   RawSeal(bytes, n, sealed.data());
                                   benchmark::DoNotOptimize(sealed.data());
                                 }
                               },
                               seconds);
      std::printf("%d encrypt %s %.9g %.9g\n", n, fresh ? "fresh" : "warm", ours.first, ours.second);
      const auto back =
          InTurn([&] { benchmark::DoNotOptimize(Cipher().decrypt(token).constData()); },
                 [&] {
                   if (fresh) {
                     std::unique_ptr<unsigned char[]> out(new unsigned char[rawLength]);
                     benchmark::DoNotOptimize(RawOpen(sealed.data(), static_cast<int>(rawLength), out.get()));
                   } else {
                     benchmark::DoNotOptimize(RawOpen(sealed.data(), static_cast<int>(rawLength), opened.data()));
                   }
                 },
                 seconds);
      std::printf("%d decrypt %s %.9g %.9g\n", n, fresh ? "fresh" : "warm", back.first, back.second);
      // Pushes the finished lines out at once when the output goes to a pipe or file, as later
      // sizes can take a while.
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

BENCHMARK(FernetEncrypt)->Apply(Sizes);
BENCHMARK(RawEncrypt)->Apply(Sizes);
BENCHMARK(FernetDecrypt)->Apply(Sizes);
BENCHMARK(RawDecrypt)->Apply(Sizes);
BENCHMARK(Base64Encode)->Apply(Sizes);
BENCHMARK(Base64Decode)->Apply(Sizes);

int main(int argc, char** argv) {
  // Handled before the library sees the arguments, and only as the first one, because the library
  // would report --table as unknown.
  if (argc >= 2 && std::strcmp(argv[1], "--table") == 0) {
    std::vector<int> sizes;
    // Sizes start at argument 3, after the seconds. Text that is no number becomes 0 here and is
    // turned away by the check below.
    for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1 << 10, 64 << 10, 1 << 20, 16 << 20};
    for (const int n : sizes) {
      if (n <= 0) {
        std::fprintf(stderr, "bench_fernet: sizes are whole numbers of bytes above 0\n");
        return 1;
      }
    }
    // The seconds apply to each pair of loops: by default 4 sizes, 2 directions and 2 kinds of
    // memory make 16 pairs, at least 4 s in all.
    return Table(argc >= 3 ? std::atof(argv[2]) : 0.25, sizes);
  }
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever remains is a mistake and ends the
  // run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
