#include "core/model/library.h"

#include <string>

#include "core/base/trace.h"
#include "core/formats/xlsx.h"

namespace {

const char* const kTemplateFields[] = {"TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT"};
const char* const kCodeFields[] = {"SET", "STATE", "MIN", "MAX", "STEP", "OPT", "INST"};

// The text of a column of one row. Every row map holds every column of the sheet,
// so a missing entry means the sheet has no such column.
const std::string& Cell(const Ordered& row, size_t number, const char* column) {
  const auto it = row.find(column);
  if (it == row.end())
    throw Error(
        QStringLiteral("Device library row %1: the sheet has no column %2").arg(number).arg(QLatin1String(column)));
  if (!it->is_string())
    throw Error(
        QStringLiteral("Device library row %1: column %2 holds no text").arg(number).arg(QLatin1String(column)));
  return it->get_ref<const std::string&>();
}

// Pieces between commas; nothing trimmed, empty pieces kept ("" gives one piece).
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// Template fields keep what stands before the first "." (a number cell "15.0" gives "15").
std::string UpToDot(const std::string& text) { return text.substr(0, text.find('.')); }

Ordered Template(const Ordered& row, size_t number) {
  Ordered entry = Ordered::object();
  for (const char* field : kTemplateFields) entry[field] = UpToDot(Cell(row, number, field));
  return entry;
}

// Each value leads to the next, the last back to the first; the last value is
// inserted first, so it is the ring's first key. A repeated value keeps its first
// position and the last successor stored under it.
Ordered Ring(const std::string& text) {
  const std::vector<std::string> values = Split(text);
  Ordered ring = Ordered::object();
  ring[values.back()] = values.front();
  for (size_t i = 0; i + 1 < values.size(); ++i) ring[values[i]] = values[i + 1];
  return ring;
}

}  // namespace

void FillLibrary(const std::vector<Ordered>& rows) {
  DEVICES = Ordered::object();
  PARA = Ordered::object();
  MIX = Ordered::object();
  CODE = Ordered::object();
  OPT_DEF = Ordered::object();
  OPT_SW = Ordered::object();
  // A key met again has its whole entry replaced in place: first position, last content.
  for (size_t i = 0; i < rows.size(); ++i) {
    const Ordered& row = rows[i];
    const size_t number = i + 1;
    const std::string& name = Cell(row, number, "NAME");
    if (name == "PARA") {
      const std::string& key = Cell(row, number, "CODE");
      PARA[key] = Template(row, number);
    } else if (name == "MIX") {
      const std::string& key = Cell(row, number, "CODE");
      MIX[key] = Template(row, number);
    } else if (name == "CODE") {
      const std::string& key = Cell(row, number, "CODE");
      Ordered entry = Ordered::object();
      for (const char* field : kCodeFields) entry[field] = Cell(row, number, field);
      CODE[key] = std::move(entry);
    } else if (name == "OPT") {
      const std::string& key = Cell(row, number, "CODE");
      const std::string& def = Cell(row, number, "TYPE");
      const std::string& values = Cell(row, number, "INST");
      OPT_DEF[key] = def;
      OPT_SW[key] = Ring(values);
    } else {
      Ordered type = Ordered::object();
      type["CODE"] = Cell(row, number, "CODE");
      type["INST"] = Split(Cell(row, number, "INST"));
      DEVICES[name] = std::move(type);
    }
  }
}

void LoadLibrary() { FillLibrary(Xlsx(APP_PATH + QStringLiteral("LumoKNX.xdev"), QStringLiteral("DEVICES"))); }
