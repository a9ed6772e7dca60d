#pragma once
// The cell model shared by the two workbook decoders (BIFF8 and Office Open XML).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

namespace workbook {

// Bounds on outside input: a device library is small, so anything near these is damage or abuse.
constexpr qint64 kMaxFileBytes = 256LL << 20;      // the workbook file itself
constexpr qint64 kMaxPartBytes = 64LL << 20;       // one decompressed stream or XML part
constexpr std::size_t kMaxCells = 1000000;         // cells holding a value, per sheet
constexpr std::size_t kMaxTableEntries = 4000000;  // rows x columns of the returned table
constexpr std::size_t kMaxStrings = 4000000;       // shared strings
constexpr std::uint32_t kMaxRows = 1u << 20;       // the .xlsx grid
constexpr std::uint32_t kMaxColumns = 1u << 14;
// The used range of a sheet we read: the .xls grid, far beyond any device library, and refused
// at the first cell outside it, before the rest of the sheet is read.
constexpr std::uint32_t kMaxUsedRows = 1u << 16;
constexpr std::uint32_t kMaxUsedColumns = 256;

enum class Kind { Text, Number, Boolean, Error };

struct Value {
  Kind kind = Kind::Text;
  std::string text;   // Text: UTF-8
  double number = 0;  // Number
  int code = 0;       // Boolean (0/1) and Error (the BIFF error code)

  static Value OfText(std::string t) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(t);
    return v;
  }
  static Value OfNumber(double d) {
    Value v;
    v.kind = Kind::Number;
    v.number = d;
    return v;
  }
  static Value OfBoolean(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.code = b ? 1 : 0;
    return v;
  }
  static Value OfError(int c) {
    Value v;
    v.kind = Kind::Error;
    v.code = c;
    return v;
  }
};

// The cells of one sheet that hold a value, ordered by row, then column (both from 0).
// A later cell at the same place replaces the earlier one, as a spreadsheet program reads it.
class SheetCells {
 public:
  void Put(std::uint32_t row, std::uint32_t column, Value value);
  const std::map<std::uint64_t, Value>& Cells() const { return cells_; }
  const Value* At(std::uint32_t row, std::uint32_t column) const;
  std::uint32_t Rows() const { return rows_; }        // used range: last row holding a value + 1
  std::uint32_t Columns() const { return columns_; }  // used range: last column holding a value + 1

  static std::uint64_t Key(std::uint32_t row, std::uint32_t column) { return (std::uint64_t(row) << 32) | column; }

 private:
  std::map<std::uint64_t, Value> cells_;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
};

// Owns one reference to a libgsf object.
template <typename T>
class GsfRef {
 public:
  GsfRef() = default;
  explicit GsfRef(T* p) : p_(p) {}
  GsfRef(const GsfRef&) = delete;
  GsfRef& operator=(const GsfRef&) = delete;
  GsfRef(GsfRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  GsfRef& operator=(GsfRef&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~GsfRef() {
    if (p_) g_object_unref(p_);
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The whole content of a stream or part, refused beyond kMaxPartBytes. Throws Error.
QByteArray ReadWholeInput(GsfInput* input, const QString& what);

// The decoders. `file` only names the workbook in error texts. Throw Error.
SheetCells ReadBiffSheet(GsfInfile* compound, const QString& name, const QString& file);
SheetCells ReadOoxmlSheet(GsfInfile* zip, const QString& name, const QString& file);

}  // namespace workbook
