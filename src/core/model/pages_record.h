#pragma once
// The pages record and the picture store: the reconciliation of the pages with the project
// and the two ends of the picture store.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/base/state.h"

// The page editor's pictures: room page key -> PNG bytes, in the order of their arrival. A
// replaced picture keeps its place, a new one goes last.
class PictureMap {
 public:
  void Set(const QString& key, const QByteArray& png);
  bool Contains(const QString& key) const { return bytes_.contains(key); }
  QByteArray Value(const QString& key) const { return bytes_.value(key); }
  void Remove(const QString& key);
  const QStringList& Keys() const { return keys_; }
  int Size() const { return keys_.size(); }
  bool IsEmpty() const { return keys_.isEmpty(); }

 private:
  QStringList keys_;
  QHash<QString, QByteArray> bytes_;
};

namespace pages_record {

inline const QString kCameras = QStringLiteral("Камеры");
inline const QString kFavourites = QStringLiteral("Избранное");

struct Reconciled {
  Ordered pages = Ordered::object();
  PictureMap pictures;
  QStringList keys;
};

// Builds the working pages record and the picture map from the project tree, the main
// window's pages record and its picture store. Throws Error on stored data of the wrong
// shape, leaving `into` as far as it was built.
void Reconcile(const Ordered& devices, const Ordered& mainPages, const QByteArray& store, Reconciled& into);

// The picture store of a picture map: key "{FILE}" PNG, entries joined by "{PIC}".
QByteArray Pack(const PictureMap& pictures);

}  // namespace pages_record
