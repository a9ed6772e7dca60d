#pragma once
// The envelope of a dialog's option string: its kind, "|" and the payload.

#include <QString>

namespace option_string {

// The payload of `option` when its kind (the text before the first "|") is `kind`: the text
// after the first "|", up to the next one. Throws Error when there is no "|" or the kind differs,
// so a dialog never edits another kind's string.
QString PayloadOf(const QString& option, const QString& kind);

}  // namespace option_string
