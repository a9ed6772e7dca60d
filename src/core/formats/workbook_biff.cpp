// BIFF8 decoder: the "Workbook" stream of an Excel 97-2003 compound file.

#include <QVector>
#include <cstring>
#include <vector>

#include "core/base/trace.h"
#include "core/formats/workbook_cells.h"

namespace workbook {
namespace {

// Record types the decoder acts on. kSharedFormula, kArray and kTable carry no value here; they
// are listed because they may stand between a formula and its text.
enum : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kArray = 0x0221,
  kTable = 0x0236,
  kRk = 0x027E,
  kSharedFormula = 0x04BC,
  kBof = 0x0809,
};

struct Record {
  std::uint16_t type = 0;
  // The record's data and that of the CONTINUE records after it, one piece each.
  std::vector<QByteArray> pieces;
  // The first piece only. Next always adds one, so front() is valid; fields at fixed offsets are
  // read from here, and strings go through PieceReader.
  const QByteArray& data() const { return pieces.front(); }
};

// Little-endian on any host and at any alignment. The casts to unsigned matter: a byte such as
// 0x85 in a signed char would otherwise set all the higher bits.
std::uint16_t U16(const char* p) { return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)); }
std::uint32_t U32(const char* p) { return U16(p) | (std::uint32_t(U16(p + 2)) << 16); }
double F64(const char* p) {
  std::uint64_t bits = U32(p) | (std::uint64_t(U32(p + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Walks the records of the stream; every length is checked against what the stream holds.
class RecordReader {
 public:
  // Stream and file name are held by reference and must outlive the reader.
  RecordReader(const QByteArray& stream, const QString& file) : s_(stream), file_(file) {}

  void Seek(qint64 pos) {
    if (pos < 0 || pos >= s_.size()) Fail(QStringLiteral("sheet position outside the stream"));
    pos_ = pos;
  }
  bool AtEnd() const { return pos_ >= s_.size(); }

  // Gathers a record with its CONTINUE records, so callers see one logical record and the position
  // ends up at the next one that is not a CONTINUE.
  Record Next() {
    Record r;
    r.pieces.push_back(Raw(&r.type));
    while (PeekType() == kContinue) {
      std::uint16_t t;
      r.pieces.push_back(Raw(&t));
    }
    return r;
  }

  [[noreturn]] void Fail(const QString& why) const {
    throw Error(QStringLiteral("workbook %1 is damaged: %2").arg(file_, why));
  }

 private:
  int PeekType() const {
    // Fewer than four bytes left is no record type, so Next stops gathering; the following Raw
    // call reports the cut header.
    if (s_.size() - pos_ < 4) return -1;
    return U16(s_.constData() + pos_);
  }
  QByteArray Raw(std::uint16_t* type) {
    if (s_.size() - pos_ < 4) Fail(QStringLiteral("truncated record header"));
    const char* p = s_.constData() + pos_;
    *type = U16(p);
    const std::uint16_t len = U16(p + 2);
    // Checked before the copy because mid() would silently return a shorter array.
    if (s_.size() - pos_ - 4 < len) Fail(QStringLiteral("truncated record 0x%1").arg(*type, 4, 16, QChar('0')));
    QByteArray data = s_.mid(int(pos_ + 4), len);
    pos_ += 4 + len;
    return data;
  }

  const QByteArray& s_;
  const QString& file_;
  qint64 pos_ = 0;
};

// Reads across the pieces of a record, as strings continue into CONTINUE records.
class PieceReader {
 public:
  // Borrows the record, which must outlive this reader. An offset equal to the size is accepted:
  // the first read then moves on to the next piece.
  PieceReader(const Record& r, int offset, const RecordReader& rr) : r_(r), rr_(rr), pos_(offset) {
    if (offset > r.data().size()) rr_.Fail(QStringLiteral("short record 0x%1").arg(r.type, 4, 16, QChar('0')));
  }

  std::uint8_t Byte() {
    Settle();
    return std::uint8_t(r_.pieces[piece_][pos_++]);
  }
  // Built from single bytes, so a number split between two pieces is still read correctly.
  std::uint16_t Word() {
    const std::uint8_t lo = Byte();
    return std::uint16_t(lo | (Byte() << 8));
  }
  std::uint32_t Long() {
    const std::uint16_t lo = Word();
    return lo | (std::uint32_t(Word()) << 16);
  }
  // Crosses pieces as needed. A length beyond the data ends in the failure raised by Settle, after
  // at most one pass over the pieces. The 64-bit count holds runs * 4 + phonetic without overflow.
  void Skip(std::uint64_t n) {
    while (n > 0) {
      Settle();
      const std::uint64_t here = std::min<std::uint64_t>(n, r_.pieces[piece_].size() - pos_);
      pos_ += int(here);
      n -= here;
    }
  }
  bool AtEnd() {
    while (piece_ < r_.pieces.size() && pos_ >= r_.pieces[piece_].size()) {
      ++piece_;
      pos_ = 0;
    }
    return piece_ >= r_.pieces.size();
  }

  // An Excel unicode string: count (8 or 16 bits), option flags, optional rich-text and
  // phonetic sizes, the characters, then the rich-text runs and phonetic data (skipped).
  QString String(bool shortCount) {
    const std::uint32_t count = shortCount ? Byte() : Word();
    const std::uint8_t flags = Byte();
    std::uint32_t runs = 0, phonetic = 0;
    if (flags & 0x08) runs = Word();
    if (flags & 0x04) phonetic = Long();
    QString text;
    text.reserve(int(count));
    bool wide = flags & 0x01;
    std::uint32_t left = count;
    while (left > 0) {
      // Settle cannot be used here, because it would leave the flags byte of the new piece to be
      // read as a character. piece_ is a valid index, since the flags were just read from it.
      if (pos_ >= r_.pieces[piece_].size()) {
        // Characters going on in the next piece start with a fresh flags byte.
        ++piece_;
        pos_ = 0;
        if (piece_ >= r_.pieces.size() || r_.pieces[piece_].isEmpty()) Truncated();
        // The width may change in mid-string: the first part can hold one byte per character and
        // the rest two.
        wide = std::uint8_t(r_.pieces[piece_][pos_++]) & 0x01;
        continue;
      }
      const QByteArray& p = r_.pieces[piece_];
      const int room = p.size() - pos_;
      // Takes whole characters only. With 5 wide characters left and 7 bytes of room it takes 3,
      // and the odd byte then makes the next round fail.
      const std::uint32_t fits = std::min<std::uint32_t>(left, std::uint32_t(wide ? room / 2 : room));
      if (fits == 0) Truncated();  // half a character before the piece ends
      const char* at = p.constData() + pos_;
      if (wide) {
        for (std::uint32_t i = 0; i < fits; ++i) text.append(QChar(U16(at + 2 * i)));
        pos_ += int(2 * fits);
      } else {
        text.append(QString::fromLatin1(at, int(fits)));
        pos_ += int(fits);
      }
      left -= fits;
    }
    // Runs and phonetic data have to be passed over even though they are unused, as the next
    // string of the table starts right after them.
    Skip(std::uint64_t(runs) * 4 + phonetic);
    return text;
  }

 private:
  void Settle() {
    // A loop, since a piece may be empty.
    while (piece_ < r_.pieces.size() && pos_ >= r_.pieces[piece_].size()) {
      ++piece_;
      pos_ = 0;
    }
    if (piece_ >= r_.pieces.size()) Truncated();
  }
  [[noreturn]] void Truncated() const {
    rr_.Fail(QStringLiteral("record 0x%1 ends inside its data").arg(r_.type, 4, 16, QChar('0')));
  }

  const Record& r_;
  const RecordReader& rr_;
  std::size_t piece_ = 0;
  int pos_;
};

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Unpacks a number squeezed into 32 bits. Bit 1 selects a whole number over the top 30 bits of a
// double, and bit 0 divides by 100. For example 0xC0E7 has both set: 0xC0E7 >> 2 = 12345, giving
// 123.45. 0x3FF00000 has neither and is the double 1.0.
double RkNumber(std::uint32_t rk) {
  double d;
  if (rk & 0x02) {
    d = double(std::int32_t(rk) >> 2);  // 30-bit signed whole number
  } else {
    const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  return (rk & 0x01) ? d / 100.0 : d;
}

struct SheetEntry {
  QString name;
  std::uint32_t position;
};

// Guards reads at fixed offsets from data(); it counts the first piece only, not the CONTINUE
// data.
void NeedSize(const Record& r, int size, const RecordReader& rr) {
  if (r.data().size() < size) rr.Fail(QStringLiteral("short record 0x%1").arg(r.type, 4, 16, QChar('0')));
}

// Fills the table that LABELSST cells index into, so the order must be kept. The three bytes used
// in the check are a 16-bit character count and the flags of an empty string.
void ReadSst(const Record& r, const RecordReader& rr, std::vector<std::string>& strings) {
  NeedSize(r, 8, rr);
  const std::uint32_t unique = U32(r.data().constData() + 4);
  qint64 bytes = 0;
  for (const auto& p : r.pieces) bytes += p.size();
  // Every string takes at least three bytes: a count that claims more is damage.
  if (unique > kMaxStrings || qint64(unique) * 3 > bytes - 8)
    rr.Fail(QStringLiteral("string table claims %1 strings").arg(unique));
  PieceReader in(r, 8, rr);
  // The count comes from the file; the check above bounds it before memory is reserved.
  strings.reserve(unique);
  for (std::uint32_t i = 0; i < unique; ++i) strings.push_back(Utf8(in.String(false)));
}

// Reads cells from just after the sheet's BOF up to its matching EOF. The text result of a formula
// comes in a later record, so the cell's place is remembered until then.
SheetCells ReadCells(RecordReader& in, const std::vector<std::string>& strings) {
  SheetCells cells;
  bool stringPending = false;
  std::uint32_t pendingRow = 0, pendingColumn = 0;
  int embedded = 0;  // chart substreams inside the sheet, each BOF ... EOF
  while (!in.AtEnd()) {
    const Record r = in.Next();
    const char* d = r.data().constData();
    if (embedded > 0) {
      if (r.type == kBof) ++embedded;
      if (r.type == kEof) --embedded;
      continue;
    }
    if (r.type == kEof) return cells;
    // A formula's text may follow after a shared formula, array or table record. Any other record
    // drops the wait, so a later STRING record is not put into the wrong cell.
    if (r.type != kString && r.type != kSharedFormula && r.type != kArray && r.type != kTable) stringPending = false;
    switch (r.type) {
      case kBof:
        ++embedded;
        break;
      case kNumber:
        // Row, column and format index take two bytes each, then the double takes eight: 14 in
        // all.
        NeedSize(r, 14, in);
        cells.Put(U16(d), U16(d + 2), Value::OfNumber(F64(d + 6)));
        break;
      case kRk:
        NeedSize(r, 10, in);
        cells.Put(U16(d), U16(d + 2), Value::OfNumber(RkNumber(U32(d + 6))));
        break;
      case kMulRk: {
        NeedSize(r, 6, in);
        // Layout: row, first column, n entries of six bytes (format index and RK number), last
        // column. 24 bytes give n = 3, with the last column at offset 4 + 18 = 22.
        const int n = (r.data().size() - 6) / 6;
        const std::uint16_t first = U16(d + 2);
        const std::uint16_t last = U16(d + 4 + 6 * n);
        // Refuses leftover bytes and a column span other than n, so the loop writes just the
        // columns the record names. A record with n = 0 always fails here.
        if ((r.data().size() - 6) % 6 != 0 || last < first || last - first + 1 != n)
          in.Fail(QStringLiteral("MULRK record does not match its columns"));
        for (int i = 0; i < n; ++i) cells.Put(U16(d), first + i, Value::OfNumber(RkNumber(U32(d + 4 + 6 * i + 2))));
        break;
      }
      case kLabelSst: {
        NeedSize(r, 10, in);
        const std::uint32_t index = U32(d + 6);
        if (index >= strings.size()) in.Fail(QStringLiteral("string %1 is not in the string table").arg(index));
        cells.Put(U16(d), U16(d + 2), Value::OfText(strings[index]));
        break;
      }
      case kLabel:
      case kRString: {
        NeedSize(r, 6, in);
        PieceReader text(r, 6, in);
        cells.Put(U16(d), U16(d + 2), Value::OfText(Utf8(text.String(false))));
        break;
      }
      case kBoolErr:
        NeedSize(r, 8, in);
        // Byte 7 tells whether byte 6 is an error code or a boolean.
        cells.Put(U16(d), U16(d + 2), d[7] ? Value::OfError(std::uint8_t(d[6])) : Value::OfBoolean(d[6] != 0));
        break;
      case kFormula: {
        NeedSize(r, 14, in);
        const std::uint16_t row = U16(d), column = U16(d + 2);
        // The result fills bytes 6 to 13. Only when its top two bytes are both 0xFF is it not a
        // number; as a double that pattern would be a NaN. Byte 6 then gives the kind and byte 8
        // the value.
        if (std::uint8_t(d[12]) != 0xFF || std::uint8_t(d[13]) != 0xFF) {
          cells.Put(row, column, Value::OfNumber(F64(d + 6)));
          break;
        }
        switch (std::uint8_t(d[6])) {
          case 0:  // the text follows in a STRING record
            // Put at once, without waiting for the STRING record, which may not come.
            cells.Put(row, column, Value::OfText(""));
            stringPending = true;
            pendingRow = row;
            pendingColumn = column;
            break;
          case 1:
            cells.Put(row, column, Value::OfBoolean(d[8] != 0));
            break;
          case 2:
            cells.Put(row, column, Value::OfError(std::uint8_t(d[8])));
            break;
          case 3:
            cells.Put(row, column, Value::OfText(""));
            break;
          default:
            in.Fail(QStringLiteral("unknown formula result kind %1").arg(std::uint8_t(d[6])));
        }
        break;
      }
      case kString:
        // A STRING record that no formula waits for is passed over.
        if (stringPending) {
          PieceReader text(r, 0, in);
          cells.Put(pendingRow, pendingColumn, Value::OfText(Utf8(text.String(false))));
          stringPending = false;
        }
        break;
      default:
        break;  // blanks, formats and everything else carry no value
    }
  }
  in.Fail(QStringLiteral("sheet ends without its end record"));
}

}  // namespace

// Works in two stages: the workbook globals give the sheet positions and the shared strings, then
// the wanted sheet is read from its position. The globals must be finished first, as cells refer
// to strings by index.
SheetCells ReadBiffSheet(GsfInfile* compound, const QString& name, const QString& file) {
  GsfRef<GsfInput> stream;
  // "Workbook" is looked for among all children before "Book" is tried, whatever their order in
  // the file.
  for (const char* wanted : {"Workbook", "Book"}) {
    const int n = gsf_infile_num_children(compound);
    for (int i = 0; i < n && !stream; ++i) {
      const char* child = gsf_infile_name_by_index(compound, i);
      if (child && QString::fromUtf8(child).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
        stream = GsfRef<GsfInput>(gsf_infile_child_by_index(compound, i));
    }
    if (stream) break;
  }
  if (!stream) throw Error(QStringLiteral("%1 holds no workbook stream").arg(file));
  const QByteArray data = ReadWholeInput(stream.get(), QStringLiteral("the workbook stream of %1").arg(file));

  RecordReader in(data, file);
  Record bof = in.Next();
  if (bof.type != kBof || bof.data().size() < 4) in.Fail(QStringLiteral("the stream does not start with a BOF record"));
  if (U16(bof.data().constData()) != 0x0600)
    throw Error(QStringLiteral("%1 is not an Excel 97 or later workbook (BIFF8)").arg(file));

  std::vector<SheetEntry> sheets;
  std::vector<std::string> strings;
  for (;;) {
    if (in.AtEnd()) in.Fail(QStringLiteral("the workbook globals end without their end record"));
    const Record r = in.Next();
    if (r.type == kEof) break;
    // Stops here because the record contents that follow would be unreadable without decryption.
    if (r.type == kFilePass) throw Error(QStringLiteral("workbook %1 is encrypted").arg(file));
    if (r.type == kBoundSheet) {
      // Position in bytes 0 to 3, sheet type in byte 5, name from byte 6 with an 8-bit count.
      // Eight bytes cover the count and flags of an empty name.
      NeedSize(r, 8, in);
      PieceReader n(r, 6, in);
      const SheetEntry entry{n.String(true), U32(r.data().constData())};
      if (std::uint8_t(r.data()[5]) == 0) sheets.push_back(entry);  // worksheets only
    } else if (r.type == kSst) {
      strings.clear();
      ReadSst(r, in, strings);
    }
  }

  for (const SheetEntry& s : sheets) {
    // The comparison is exact, including case.
    if (s.name != name) continue;
    in.Seek(s.position);
    const Record sheetBof = in.Next();
    // The second word of a BOF record is the substream type; 0x0010 is a worksheet. This BOF is
    // consumed here, so a further one met by ReadCells opens an embedded substream.
    if (sheetBof.type != kBof || sheetBof.data().size() < 4 || U16(sheetBof.data().constData() + 2) != 0x0010)
      in.Fail(QStringLiteral("sheet \"%1\" does not start with a worksheet BOF record").arg(name));
    return ReadCells(in, strings);
  }
  throw Error(QStringLiteral("workbook %1 has no sheet \"%2\"").arg(file, name));
}

}  // namespace workbook
