#pragma once
// Text rules of typed cells: whole numbers and KNX group addresses.

#include <QString>
#include <optional>

// A whole number: optional blanks, an optional sign, decimal digits, optional blanks.
// None for anything else, and for a number too wide for 64 bits.
std::optional<qint64> WholeNumber(const QString& text);
// A three-level group address a/b/c: a 0..31, b 0..7, c 0..255, each part a whole number.
bool IsGroupAddress(const QString& text);
