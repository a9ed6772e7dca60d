// Reads one sheet of a workbook into the table the device library is built from.

#include "core/formats/xlsx.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "core/formats/workbook_cells.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-input-memory.h>

namespace workbook {

// Loads a workbook file and returns one sheet as a list of rows that map titles to texts. Xlsx
// calls ReadSheet, which reads the file within the size limit, tells .xls from .xlsx by the
// leading bytes and hands the opened container to the matching decoder. The resulting SheetCells
// is filled through Put, which enforces the limits while the sheet is still being decoded. Xlsx
// then looks for the start of the table and turns its cells into text with CellText and
// NumberText.
void SheetCells::Put(std::uint32_t row, std::uint32_t column, Value value) {
  if (row >= kMaxUsedRows) throw Error(QStringLiteral("sheet uses more than %1 rows").arg(kMaxUsedRows));
  if (column >= kMaxUsedColumns) throw Error(QStringLiteral("sheet uses more than %1 columns").arg(kMaxUsedColumns));
  // Replacing a cell does not add to the count, so only a newly inserted one is checked against
  // the limit.
  auto [it, inserted] = cells_.insert_or_assign(Key(row, column), std::move(value));
  (void)it;
  if (inserted && cells_.size() > kMaxCells)
    throw Error(QStringLiteral("sheet holds more than %1 cells").arg(kMaxCells));
  // Any stored value widens the range, even an empty text. The checks above keep row + 1 from
  // overflowing.
  rows_ = std::max(rows_, row + 1);
  columns_ = std::max(columns_, column + 1);
}

// Null when the place holds no value. The pointer leads into the map and must not outlive the
// sheet.
const Value* SheetCells::At(std::uint32_t row, std::uint32_t column) const {
  auto it = cells_.find(Key(row, column));
  return it == cells_.end() ? nullptr : &it->second;
}

QByteArray ReadWholeInput(GsfInput* input, const QString& what) {
  const gsf_off_t size = gsf_input_size(input);
  // Checked before the buffer is allocated; the limit also makes the size fit the int that
  // QByteArray takes.
  if (size < 0 || size > kMaxPartBytes)
    throw Error(QStringLiteral("%1 is too large (%2 bytes)").arg(what).arg(qint64(size)));
  QByteArray data(int(size), Qt::Uninitialized);
  if (size > 0 && !gsf_input_read(input, size_t(size), reinterpret_cast<guint8*>(data.data())))
    throw Error(QStringLiteral("%1 cannot be read").arg(what));
  return data;
}

}  // namespace workbook

using workbook::Kind;
using workbook::SheetCells;
using workbook::Value;

std::string NumberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest digits that read back as the same double, then laid out as Python's repr does.
  char buf[64];
  // 1234.5 comes out as "1.2345e+03", which is split below into the digits "12345" and the
  // exponent 3.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const auto e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::stoi(sci.substr(e + 1));

  // Plain notation covers exponents from -4 to 15: 0.0001 stays as it is, while 0.00001 becomes
  // "1e-05" and 1e16 becomes "1e+16".
  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + ex;
  }
  // 0.05 has the digit "5" and exponent -2, so one zero goes between the point and the digit.
  if (exponent < 0) return sign + "0." + std::string(size_t(-exponent - 1), '0') + digits;
  const size_t whole = size_t(exponent) + 1;
  // Whole numbers are padded with zeros and keep a ".0": 120 has the digits "12" and three whole
  // places, which gives "120.0".
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0') + ".0";
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

namespace {

// A missing cell reads as the empty text, TRUE as "1" and the error #N/A as "42".
std::string CellText(const Value* v) {
  if (!v) return "";
  switch (v->kind) {
    case Kind::Text:
      return v->text;
    case Kind::Number:
      return NumberText(v->number);
    case Kind::Boolean:
    case Kind::Error:
      return std::to_string(v->code);
  }
  return "";
}

// The empty text, 0, FALSE and error code 0 do not count as filled.
bool Filled(const Value* v) {
  if (!v) return false;
  switch (v->kind) {
    case Kind::Text:
      return !v->text.empty();
    case Kind::Number:
      return v->number != 0;
    case Kind::Boolean:
    case Kind::Error:
      return v->code != 0;
  }
  return false;
}

SheetCells ReadSheet(const QString& file, const QString& name) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("cannot open workbook %1: %2").arg(file, f.errorString()));
  if (f.size() > workbook::kMaxFileBytes) throw Error(QStringLiteral("workbook %1 is too large").arg(file));
  const std::optional<QByteArray> read = ReadAtMost(f, workbook::kMaxFileBytes);
  // Tested before the result is looked at, so that a failed read is not reported as a file that is
  // too large.
  if (f.error() != QFileDevice::NoError)
    throw Error(QStringLiteral("cannot read workbook %1: %2").arg(file, f.errorString()));
  if (!read) throw Error(QStringLiteral("workbook %1 is too large").arg(file));
  const QByteArray& bytes = *read;
  f.close();

  static const char kOle2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // The content decides which decoder runs, not the file's extension.
  const bool ole2 = bytes.startsWith(QByteArray(kOle2, 8));
  const bool zip = bytes.startsWith(QByteArray("PK\x03\x04", 4));
  if (!ole2 && !zip) throw Error(QStringLiteral("%1 is not a workbook (.xls or .xlsx)").arg(file));

  // The memory input borrows `bytes`, which outlives every libgsf object made here.
  workbook::GsfRef<GsfInput> input(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
  if (!input) throw Error(QStringLiteral("cannot open workbook %1").arg(file));
  GError* err = nullptr;
  workbook::GsfRef<GsfInfile> container(ole2 ? gsf_infile_msole_new(input.get(), &err)
                                             : gsf_infile_zip_new(input.get(), &err));
  if (!container) {
    const QString why = err ? QString::fromUtf8(err->message) : QStringLiteral("damaged container");
    if (err) g_error_free(err);
    throw Error(QStringLiteral("cannot open workbook %1: %2").arg(file, why));
  }
  // The error object belongs to this function and is released even when opening succeeded.
  if (err) g_error_free(err);
  // The returned cells own their texts, so the container, the input and the bytes can go when this
  // function ends.
  return ole2 ? workbook::ReadBiffSheet(container.get(), name, file)
              : workbook::ReadOoxmlSheet(container.get(), name, file);
}

}  // namespace

std::vector<Ordered> Xlsx(const QString& file, const QString& name) {
  const SheetCells sheet = ReadSheet(file, name);
  const std::uint32_t rows = sheet.Rows();
  const std::uint32_t columns = sheet.Columns();
  if (rows == 0 || columns == 0)
    throw Error(QStringLiteral("sheet \"%1\" of %2 has no rows or no columns").arg(name, file));

  // Start cell: the first filled cell, rows first; else the last cell of the used range.
  std::uint32_t y = rows - 1, x = columns - 1;
  // The keys carry the row in the upper 32 bits, so the map's order visits the cells row by row,
  // and the first hit is the topmost, then leftmost, filled cell.
  for (const auto& [key, value] : sheet.Cells()) {
    if (Filled(&value)) {
      y = std::uint32_t(key >> 32);
      x = std::uint32_t(key & 0xFFFFFFFFu);
      break;
    }
  }
  // The table ends at the first row whose cell in the start column is not filled; a 0 or FALSE
  // there ends it too.
  std::uint32_t end = y + 1;
  while (end < rows && Filled(sheet.At(end, x))) ++end;

  const std::size_t width = columns - x;
  // Data rows only, without the title row. A title row with nothing below it gives an empty table,
  // not an error.
  const std::size_t height = end - y - 1;
  if (width * (height + 1) > workbook::kMaxTableEntries)
    throw Error(QStringLiteral("sheet \"%1\" of %2 is too large").arg(name, file));

  std::vector<std::string> titles;
  titles.reserve(width);
  // Titles run to the right edge of the used range, so a column without one gets the empty text as
  // its key.
  for (std::uint32_t c = x; c < columns; ++c) titles.push_back(CellText(sheet.At(y, c)));

  std::vector<Ordered> table;
  table.reserve(height);
  for (std::uint32_t r = y + 1; r < end; ++r) {
    // Each title gets an entry even where the cell is missing, so all rows share the same keys in
    // the same order.
    Ordered row = Ordered::object();
    // Same title twice: the entry keeps the first position and takes the last text.
    for (std::uint32_t c = x; c < columns; ++c) row[titles[c - x]] = CellText(sheet.At(r, c));
    table.push_back(std::move(row));
  }
  return table;
}
