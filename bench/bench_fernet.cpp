// Token cipher speed beside the limit set by its cryptography alone: raw OpenSSL AES-128-CBC
// and HMAC-SHA256 over the same bytes, into buffers made beforehand (no Base64, no allocation).
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <vector>

#include "core/crypto/fernet.h"

namespace {

QByteArray Random(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n);
  return bytes;
}

const QByteArray& RawKey() {
  static const QByteArray key = Random(32);
  return key;
}

const Fernet& Cipher() {
  static const Fernet f(QString::fromLatin1(RawKey().toBase64(QByteArray::Base64UrlEncoding)));
  return f;
}

void Hmac(const unsigned char* key, const unsigned char* data, size_t n, unsigned char* out) {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  char digest[] = "SHA256";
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
  std::vector<unsigned char> raw(25 + n + 16 + 32);
  RAND_bytes(raw.data(), 25);
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    EVP_EncryptInit_ex2(ctx, Aes(), key + 16, raw.data() + 9, nullptr);
    EVP_EncryptUpdate(ctx, raw.data() + 25, &written, reinterpret_cast<const unsigned char*>(plain.constData()), n);
    EVP_EncryptFinal_ex(ctx, raw.data() + 25 + written, &last);
    EVP_CIPHER_CTX_free(ctx);
    Hmac(key, raw.data(), static_cast<size_t>(25 + written + last), raw.data() + 25 + written + last);
    benchmark::DoNotOptimize(raw.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RawDecrypt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto* key = reinterpret_cast<const unsigned char*>(RawKey().constData());
  const QByteArray token = Cipher().encrypt(Random(n));
  const QByteArray raw = QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding);
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
  const int cipherLength = raw.size() - 57;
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

void Base64Decode(benchmark::State& state) {
  const QByteArray text = fernet_detail::EncodeBase64Url(Random(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    QByteArray bytes;
    benchmark::DoNotOptimize(fernet_detail::DecodeBase64(text, &bytes));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20); }

}  // namespace

BENCHMARK(FernetEncrypt)->Apply(Sizes);
BENCHMARK(RawEncrypt)->Apply(Sizes);
BENCHMARK(FernetDecrypt)->Apply(Sizes);
BENCHMARK(RawDecrypt)->Apply(Sizes);
BENCHMARK(Base64Encode)->Apply(Sizes);
BENCHMARK(Base64Decode)->Apply(Sizes);
BENCHMARK_MAIN();
