/*
 * Checks the upload password and assembles the upload message as bytes. Build does not call
 * PasswordAllowed, so that check is the caller's to make first.
 */
#include "core/link/upload_message.h"

#include "core/formats/printed.h"
#include "core/link/link_message.h"

namespace upload_message {

bool PasswordAllowed(const QString& password) {
  if (password.size() < 6) return false;
  bool digit = false, capital = false, small = false;
  for (const QChar c : password) {
    if (PASS_NUM.contains(c)) {
      digit = true;
    } else if (PASS_L.contains(c)) {
      capital = true;
    } else if (PASS_l.contains(c)) {
      small = true;
    } else {
      // One character outside the three sets rejects the whole password, whatever else it holds.
      return false;
    }
  }
  return digit && capital && small;
}

QByteArray PrintedMapText(const Ordered& record) {
  QByteArray text = QByteArray::fromStdString(Printed(record));
  text.replace('\'', '"');
  return text;
}

QByteArray Build(const QString& password, const QString& knxLink, const Ordered& devices, const Ordered& pages,
                 const QByteArray& pics) {
  const QByteArray split(link_message::kSplit);
  // The order is fixed, and an empty part still keeps its place between two separators. The
  // picture bytes go in last, unconverted.
  return QByteArray("UP") + split + password.toUtf8() + split + knxLink.toUtf8() + split + PrintedMapText(devices) +
         split + PrintedMapText(pages) + split + pics;
}

}  // namespace upload_message
