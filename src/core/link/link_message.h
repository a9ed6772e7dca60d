#pragma once
// The plaintext of link messages: fields joined by "{SPLIT}", the first one the keyword.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/base/state.h"

namespace link_message {

inline constexpr char kSplit[] = "{SPLIT}";
inline constexpr int kSplitSize = static_cast<int>(sizeof kSplit - 1);

// Every occurrence of the separator separates; no field can hold it.
QList<QByteArray> Fields(const QByteArray& plaintext);

// A field as strict UTF-8 text; none when the field is missing or not valid UTF-8.
std::optional<QString> Text(const QList<QByteArray>& fields, int index);

// The controller version of an options text: after the first "VER=" up to the next ",";
// "2.0" when the text holds no "VER=".
QString ControllerVersion(const QString& options);

// Zones in the controller's list: far above any building.
inline constexpr int kMaxZones = 10000;

// Keeps the zones of the project tree in step with the controller's list: missing zones are
// appended empty in list order, zones not on the list are removed with their content. Takes
// time in proportion to the zones, so a long list from the controller cannot stall the window.
void SyncZones(Ordered& devices, const QStringList& zones);

}  // namespace link_message
