#pragma once
// The token cipher: Fernet tokens (AES-128-CBC, HMAC-SHA256, URL-safe Base64) under the token key.

#include <QByteArray>
#include <QString>
#include <exception>

// The one error of a token that cannot be decrypted, whatever is wrong with it.
class InvalidToken : public std::exception {
 public:
  const char* what() const noexcept override;
};

class Fernet {
 public:
  // Throws Error when the key is not URL-safe Base64 of exactly 32 bytes.
  explicit Fernet(const QString& key);
  ~Fernet();
  Fernet(const Fernet&) = default;
  Fernet& operator=(const Fernet&) = default;

  // The token of the bytes, as ASCII text without line end. New IV and time stamp every call.
  QByteArray encrypt(const QByteArray& data) const;
  // The bytes of a token; throws InvalidToken for every token that is not one of ours.
  // The time stamp is not looked at.
  QByteArray decrypt(const QByteArray& token) const;

  // Characters of the token of n plaintext bytes.
  static qint64 TokenLength(qint64 n);

 private:
  unsigned char signing_[16];
  unsigned char encryption_[16];
};

namespace fernet_detail {
// URL-safe Base64 with "=" padding, as tokens are written.
QByteArray EncodeBase64Url(const QByteArray& bytes);
// Decoding as tokens are read: "-" "_" "+" "/" are all alphabet, other characters but "="
// are skipped, the rest must be whole groups of four with "=" only completing the last one.
// False when the text breaks these rules.
bool DecodeBase64(const QByteArray& text, QByteArray* out);
}  // namespace fernet_detail
