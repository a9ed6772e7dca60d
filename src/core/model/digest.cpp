#include "core/model/digest.h"

#include <openssl/evp.h>
#include <QFile>

#include <memory>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "core/formats/printed.h"

const char DIGEST_SUFFIX[] = "kv7";
static_assert(sizeof(DIGEST_SUFFIX) == 4, "the digest suffix is exactly three characters");

namespace {

qint64 PictureSize() {
  QFile picture(APP_PATH + QStringLiteral("LumoKNX.pxm"));
  if (!picture.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Cannot read %1: %2").arg(picture.fileName(), picture.errorString()));
  return picture.size();
}

QByteArray Md5Hex(const QByteArray& data) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.constData(), static_cast<size_t>(data.size())) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
    throw Error(QStringLiteral("MD5 is not available"));
  return QByteArray(reinterpret_cast<const char*>(md), static_cast<int>(len)).toHex();
}

}  // namespace

QString Check() {
  std::string text = Printed(DEVICES);
  text += Printed(OPT_SW);
  text += Printed(OPT_DEF);
  text += Printed(PARA);
  text += Printed(MIX);
  text += Printed(CODE);
  text += std::to_string(PictureSize());
  return QString::fromStdString(text);
}

QString LibraryDigest() {
  // The printed text escapes every character that is not printable, so it is always
  // well-formed UTF-8 and the detour through QString keeps its bytes.
  return QString::fromLatin1(Md5Hex(Check().toUtf8() + QByteArray(DIGEST_SUFFIX)));
}

bool DigestFileMatches(QString* digest) {
  const QString made = LibraryDigest();
  QFile file(APP_PATH + QStringLiteral("LumoKNX.xdevc"));
  if (!file.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
  // The whole content, nothing stripped: a line end, a byte-order mark or upper-case
  // digits make it differ. A file far longer than a digest differs without being read whole.
  const std::optional<QByteArray> expected = ReadAtMost(file, 4096);
  if (digest) *digest = made;
  return expected && *expected == made.toLatin1();
}
