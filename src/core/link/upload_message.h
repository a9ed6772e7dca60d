#pragma once
// The outgoing "UP" message: the password rules and the printed map text in which the
// project tree and the pages record travel to the controller.

#include <QByteArray>
#include <QString>

#include "core/base/state.h"

namespace upload_message {

// At least 6 characters, only ASCII digits and Latin letters, each of the three kinds present.
bool PasswordAllowed(const QString& password);

// The printed text of the record with every apostrophe turned into a double quote, as UTF-8.
QByteArray PrintedMapText(const Ordered& record);

// "UP", password, KNX link setting, tree, pages, picture store, joined by "{SPLIT}".
QByteArray Build(const QString& password, const QString& knxLink, const Ordered& devices, const Ordered& pages,
                 const QByteArray& pics);

}  // namespace upload_message
