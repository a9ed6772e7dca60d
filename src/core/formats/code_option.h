#pragma once
// Code lists of six named modes: "mode|auto=0,cool=3" for the climate modes of parameter
// `thermostat`, "speed|auto=0,low=1" for the fan speeds of parameter `fan_speed`.

#include <QString>
#include <QStringList>

namespace formats {

// The names of one code list, as the table shows them and in the order they are stored.
struct CodeNames {
  QString kind;        // the option kind before "|"
  QString parameter;   // the parameter whose option string holds the list
  QStringList rows;    // table rows 1 to 6
  QStringList stored;  // entry order of a written list: the same six names
};
const CodeNames& ModeNames();
const CodeNames& SpeedNames();

// The six values an option string holds, in row order (empty where the string has none), and
// a note for each item that was skipped because a known name had no "=".
struct CodesRead {
  QStringList values;
  QStringList skipped;
};
// Reads the payload between the first "|" and the next one (or the end). Throws Error when
// the text holds no "|". A later item of the same name wins; other names are ignored.
CodesRead ReadCodes(const CodeNames& names, const QString& option);
// The kind, "|" and name=value for every non-empty value (row order in, stored order out),
// joined by ","; each value exactly as typed.
QString WriteCodes(const CodeNames& names, const QStringList& values);

// A code: a whole number from 0 to 255 (blanks around it and a sign are allowed).
bool IsCode(const QString& text);
// The index of the first text that fails: one that is neither empty nor a code, or a code
// whose number a text above it already holds ("5" and "05" are one code). -1 when all pass.
int FirstBadCode(const QStringList& texts);

}  // namespace formats
