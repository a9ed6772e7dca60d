#pragma once
// Option strings of the colour-channel parameters: "rgb|R=..,RS=..,G=..,GS=..,B=..,BS=.." and
// "kelvin|W=..,WS=..,C=..,CS=..". Widget-free: the dialogs only draw what these return.

#include <QMap>
#include <QString>
#include <QStringList>

namespace channel_option {

// One family of channel texts: its option kind and its keys in the order they are stored.
struct Kind {
  QString kind;      // "rgb" or "kelvin"
  QStringList keys;  // stored order, e.g. R, RS, G, GS, B, BS
};

const Kind& Rgb();
const Kind& Kelvin();

// What a stored option string gave: one text for every key of the kind (empty when the
// string lacks the key), and a note for each entry that was skipped as malformed.
struct Read {
  QMap<QString, QString> values;
  QStringList skipped;
};

// Reads the payload between the first "|" and the next one (or the end). Entries are cut at
// ","; an entry's key is the text before its first "=", its value the text up to a second "=".
// Keys of no channel are ignored; a channel key without "=" is skipped with a note, and the
// entries after it still load. Throws Error when the text holds no "|".
Read ReadChannels(const Kind& kind, const QString& option);

// The option string of the kind: every key in stored order, also those with empty values.
QString WriteChannels(const Kind& kind, const QMap<QString, QString>& values);

// A channel cell's text is taken when empty (no address) or a group address a/b/c.
bool IsChannelText(const QString& text);

}  // namespace channel_option
