#pragma once
// Finding the section markers in plaintexts and messages.

#include <QByteArray>
#include <string_view>

// Where `needle` first stands in `text` from `from` on, as an index: -1 when it is not there.
int IndexOf(const QByteArray& text, std::string_view needle, int from);
