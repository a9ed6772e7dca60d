// Office Open XML decoder: the workbook, shared strings and worksheet parts of an .xlsx zip.

#include <QDate>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>

#include "core/base/trace.h"
#include "core/formats/workbook_cells.h"

namespace workbook {
namespace {

// Turns one worksheet of an .xlsx zip into a SheetCells map. ReadOoxmlSheet follows relationships
// from the package root to the workbook part, picks the sheet by its name, loads the shared
// strings and then streams the worksheet part cell by cell. Package finds and reads the parts, and
// Xml wraps the stream reader so that damage ends in an Error instead of a partial sheet. The
// shared strings and the 1904 flag have to be known before the first cell is read, because
// ReadCell resolves string indexes and dates on the spot.
const QString kXmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Zip entry names are compared without letter case, as spreadsheet programs do.
GsfRef<GsfInput> FindPart(GsfInfile* zip, const QString& path) {
  // Empty segments are dropped, so a leading or doubled slash does not matter; an empty path finds
  // nothing.
  const QStringList names = path.split('/', Qt::SkipEmptyParts);
  GsfRef<GsfInput> current;
  GsfInfile* dir = zip;
  for (int level = 0; level < names.size(); ++level) {
    // The path goes on below an entry that is not a container, so there is no such part.
    if (!dir) return {};
    GsfRef<GsfInput> next;
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
      const char* child = gsf_infile_name_by_index(dir, i);
      if (child && QString::fromUtf8(child).compare(names[level], Qt::CaseInsensitive) == 0) {
        next = GsfRef<GsfInput>(gsf_infile_child_by_index(dir, i));
        break;
      }
    }
    if (!next) return {};
    // The move assignment swaps, so the parent folder now sits in `next` and is released at the
    // end of this pass, after `dir` has been pointed at the child.
    current = std::move(next);
    // `dir` only borrows from `current`, which must keep its reference while the next level is
    // searched.
    dir = GSF_IS_INFILE(current.get()) ? GSF_INFILE(current.get()) : nullptr;
  }
  return current;
}

// Borrows the zip container, which must outlive this object; the file name serves the error texts.
class Package {
 public:
  Package(GsfInfile* zip, const QString& file) : zip_(zip), file_(file) {}

  // Also true for a folder entry, which Part() then refuses.
  bool Has(const QString& path) const { return bool(FindPart(zip_, path)); }

  QByteArray Part(const QString& path) const {
    GsfRef<GsfInput> in = FindPart(zip_, path);
    // Being an infile does not rule an entry out; only one that has children is taken for a
    // folder.
    if (!in || (GSF_IS_INFILE(in.get()) && gsf_infile_num_children(GSF_INFILE(in.get())) > 0))
      throw Error(QStringLiteral("workbook %1 lacks its part %2").arg(file_, path));
    return ReadWholeInput(in.get(), QStringLiteral("part %1 of %2").arg(path, file_));
  }

  [[noreturn]] void Fail(const QString& path, const QString& why) const {
    throw Error(QStringLiteral("workbook %1 is damaged: %2: %3").arg(file_, path, why));
  }

  const QString& file() const { return file_; }

 private:
  GsfInfile* zip_;
  QString file_;
};

// A reader that refuses document type declarations: no part of a workbook has one, and
// entity definitions are the way to blow a small part up.
class Xml : public QXmlStreamReader {
 public:
  Xml(const QByteArray& data, const Package& pkg, const QString& path)
      : QXmlStreamReader(data), pkg_(pkg), path_(path) {
    setNamespaceProcessing(true);
  }
  // The helpers below advance through this method and not through readNext(), so that malformed
  // XML and document type declarations throw wherever they turn up.
  TokenType Next() {
    const TokenType t = readNext();
    if (t == DTD) pkg_.Fail(path_, QStringLiteral("document type declarations are not allowed"));
    if (t == Invalid) pkg_.Fail(path_, errorString());
    return t;
  }
  // The text of the current element; fails on child elements.
  QString Text() {
    // Expects the reader on the start tag and leaves it on the matching end tag. The text is
    // appended piece by piece because one element may deliver several Characters tokens, for
    // example around a CDATA section or a comment.
    QString text;
    for (;;) {
      const TokenType t = Next();
      if (t == Characters)
        text += this->text();
      else if (t == EndElement)
        return text;
      else if (t == StartElement)
        pkg_.Fail(path_, QStringLiteral("unexpected element <%1>").arg(name()));
      else if (t == EndDocument)
        pkg_.Fail(path_, QStringLiteral("unexpected end"));
    }
  }
  void SkipElement() {
    // The start tag of the element to skip has already been read, hence depth 1. For <f><a/></f>
    // the depth runs 1, 2, 1, 0, and the reader stops on </f>.
    int depth = 1;
    while (depth > 0) {
      const TokenType t = Next();
      if (t == StartElement)
        ++depth;
      else if (t == EndElement)
        --depth;
      else if (t == EndDocument)
        pkg_.Fail(path_, QStringLiteral("unexpected end"));
    }
  }
  // Looks at the current start tag only: the attributes are gone once the reader moves on, and a
  // setting on an outer element is not seen.
  bool Preserve() const {
    const QXmlStreamAttributes a = attributes();
    return a.value(kXmlNs, QStringLiteral("space")) == QLatin1String("preserve") ||
           a.value(QStringLiteral("xml:space")) == QLatin1String("preserve");
  }
  [[noreturn]] void Fail(const QString& why) const { pkg_.Fail(path_, why); }

 private:
  // Held by reference, so the package must outlive the reader.
  const Package& pkg_;
  QString path_;
};

// "_xHHHH_" stands for the character with that code, in one pass from the left.
QString Unescape(const QString& s) {
  if (!s.contains('_')) return s;
  static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  int from = 0;
  // Matches do not overlap, which lets an escaped underscore protect what follows: "_x005F_x000D_"
  // becomes the literal text "_x000D_", not a carriage return.
  auto it = escape.globalMatch(s);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += s.midRef(from, m.capturedStart() - from);
    // Each escape yields one UTF-16 unit, so a character beyond the basic plane takes two escapes
    // in a row that form a surrogate pair.
    out += QChar(ushort(m.capturedRef(1).toUShort(nullptr, 16)));
    from = m.capturedEnd();
  }
  out += s.midRef(from);
  return out;
}

// A stored text: blanks, tabs and line ends at both ends are dropped unless xml:space="preserve".
QString Cooked(Xml& xml) {
  // Has to be read before Text() moves the reader off the start tag.
  const bool preserve = xml.Preserve();
  QString t = xml.Text();
  if (!preserve) {
    auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    int b = 0, e = t.size();
    while (b < e && blank(t[b])) ++b;
    while (e > b && blank(t[e - 1])) --e;
    t = t.mid(b, e - b);
  }
  // Unescaping comes after trimming, so a blank or line end written as an escape, such as
  // "_x000A_" at the end, survives.
  return Unescape(t);
}

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The text of an <si> or <is> element: its own <t> and the <t> of its runs; phonetic
// guides (<rPh>) are not part of the text.
QString RichText(Xml& xml) {
  // Each child is consumed up to its own end tag, so an end tag seen by this loop closes the <si>
  // or <is> itself. Two runs holding "AB" and "12" give "AB12".
  QString text;
  for (;;) {
    const auto t = xml.Next();
    if (t == QXmlStreamReader::EndElement) return text;
    if (t == QXmlStreamReader::EndDocument) xml.Fail(QStringLiteral("unexpected end"));
    if (t != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("t")) {
      text += Cooked(xml);
    } else if (xml.name() == QLatin1String("r")) {
      // The same scheme one level down: the end tag seen here closes the run, and its formatting
      // properties are skipped whole.
      for (;;) {
        const auto u = xml.Next();
        if (u == QXmlStreamReader::EndElement) break;
        if (u == QXmlStreamReader::EndDocument) xml.Fail(QStringLiteral("unexpected end"));
        if (u != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("t"))
          text += Cooked(xml);
        else
          xml.SkipElement();
      }
    } else {
      xml.SkipElement();
    }
  }
}

struct Relation {
  QString type;  // last segment of the relationship type
  QString target;
};

// The relationships of a part, targets resolved against the part's folder.
QHash<QString, Relation> Relations(const Package& pkg, const QString& part) {
  // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels"; the empty part name stands for the
  // package itself and leads to "_rels/.rels".
  const int slash = part.lastIndexOf('/');
  const QString folder = slash < 0 ? QString() : part.left(slash);
  const QString relsPath = (folder.isEmpty() ? QString() : folder + "/") + "_rels/" + part.mid(slash + 1) + ".rels";
  QHash<QString, Relation> rels;
  // A part without relationships is no error; the caller gets an empty table and decides what that
  // means.
  if (!pkg.Has(relsPath)) return rels;
  Xml xml(pkg.Part(relsPath), pkg, relsPath);
  while (xml.Next() != QXmlStreamReader::EndDocument) {
    if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
    const auto a = xml.attributes();
    // External targets lie outside the zip and cannot name a part.
    if (a.value(QStringLiteral("TargetMode")) == QLatin1String("External")) continue;
    QString target = a.value(QStringLiteral("Target")).toString().replace('\\', '/');
    // A leading slash means the package root; anything else is relative to the part's folder, so
    // "worksheets/sheet1.xml" seen from "xl" becomes "xl/worksheets/sheet1.xml".
    target = target.startsWith('/') ? target.mid(1) : (folder.isEmpty() ? target : folder + "/" + target);
    // Folding inner ".." segments first brings those that leave the package to the front, where
    // the next test looks for them.
    target = QDir::cleanPath(target);
    if (target.startsWith(QLatin1String("../"))) continue;  // outside the package
    // A repeated Id keeps its last entry. Cutting the type down to its last segment makes the
    // transitional and strict namespaces compare equal.
    rels.insert(a.value(QStringLiteral("Id")).toString(),
                Relation{a.value(QStringLiteral("Type")).toString().section('/', -1), target});
  }
  return rels;
}

// Empty when no relation has the type, which the callers take as the cue to try the standard path.
QString FirstTarget(const QHash<QString, Relation>& rels, const QString& type) {
  for (const Relation& r : rels)
    if (r.type == type) return r.target;
  return {};
}

// The position in the result is the index that cells refer to, so an empty <si> must still add an
// entry, or every later index would shift.
std::vector<std::string> SharedStrings(const Package& pkg, const QString& path) {
  std::vector<std::string> strings;
  Xml xml(pkg.Part(path), pkg, path);
  while (xml.Next() != QXmlStreamReader::EndDocument) {
    if (!xml.isStartElement() || xml.name() != QLatin1String("si")) continue;
    if (strings.size() >= kMaxStrings) xml.Fail(QStringLiteral("too many shared strings"));
    strings.push_back(Utf8(RichText(xml)));
  }
  return strings;
}

// "B12" or "$B$12": column and row, both from 0. Rows may be left out (`row` stays unset).
bool ParseReference(const QString& ref, std::uint32_t* column, std::int64_t* row) {
  // Letters count as digits 1 to 26 without a zero: "AB" gives 1, then 1 * 26 + 2 = 28, and is
  // stored as column 27.
  std::uint32_t c = 0;
  int i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  const int letters = i;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    c = c * 26 + std::uint32_t(ref[i].unicode() - 'A' + 1);
    // Checking inside the loop keeps a long run of letters from overflowing `c`.
    if (c > kMaxColumns) return false;
    ++i;
  }
  // No capital letter at the start; lower case ends up here too.
  if (i == letters) return false;
  if (i < ref.size() && ref[i] == '$') ++i;
  *column = c - 1;
  if (i == ref.size()) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  // The sign test is needed because toLongLong() would read the row of "A+5" as 5.
  if (!ok || r < 1 || r > kMaxRows || ref[i] == '+' || ref[i] == '-') return false;
  *row = r - 1;
  return true;
}

// A number as Python's float() reads it: blanks around, an optional sign, inf and nan.
bool ParseNumber(const QString& text, double* out) {
  // Characters outside Latin-1 turn into question marks, which the parser then rejects.
  QByteArray s = text.trimmed().toLatin1();
  // from_chars takes a minus sign but no plus sign, so one plus is removed by hand; a second one
  // is refused.
  if (s.startsWith('+')) s.remove(0, 1);
  if (s.isEmpty() || s.startsWith('+')) return false;
  const char* b = s.constData();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, *out);
  // The whole text must be used up, so "12abc" fails instead of reading as 12.
  return ec == std::errc() && p == e;
}

// `known` is reported separately because 0 is a real code, that of #NULL!.
int ErrorCode(const QString& text, bool* known) {
  static const QHash<QString, int> codes{{"#NULL!", 0},  {"#DIV/0!", 7}, {"#VALUE!", 15}, {"#REF!", 23},
                                         {"#NAME?", 29}, {"#NUM!", 36},  {"#N/A", 42},    {"#GETTING_DATA", 43}};
  auto it = codes.find(text);
  *known = it != codes.end();
  return *known ? *it : 0;
}

// An ISO 8601 date cell (t="d") as the serial day number other cells store for dates.
bool DateSerial(const QString& text, bool date1904, double* out) {
  // Date, time and zone are each optional, so the pattern alone would also match an empty text;
  // the test after it demands a date or a time. A zone suffix is accepted but does not shift the
  // result.
  static const QRegularExpression iso(QStringLiteral(
      R"(^(?:(\d{4})-(\d{2})-(\d{2}))?(?:T?(\d{2}):(\d{2})(?::(\d{2}(?:\.\d+)?))?)?(?:Z|[+-]\d{2}:\d{2})?$)"));
  const auto m = iso.match(text.trimmed());
  if (!m.hasMatch() || (m.capturedRef(1).isEmpty() && m.capturedRef(4).isEmpty())) return false;
  double days = 0;
  if (!m.capturedRef(1).isEmpty()) {
    const QDate d(m.capturedRef(1).toInt(), m.capturedRef(2).toInt(), m.capturedRef(3).toInt());
    if (!d.isValid()) return false;
    // The 1900 system counts a 29 February 1900 that never was: serials from 1 March 1900 on are one higher.
    const QDate base = date1904 ? QDate(1904, 1, 1) : d < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // In the 1900 system 28 February 1900 gives 59 and 1 March 1900 gives 61, which leaves 60 for
    // the day that never was. In the 1904 system 1 January 1904 gives 0.
    days = double(base.daysTo(d));
  }
  if (!m.capturedRef(4).isEmpty()) {
    // The time becomes a fraction of a day: 12:00 is 43200 / 86400 = 0.5. Without a date it stands
    // alone, counted from day 0.
    const double seconds = m.capturedRef(4).toInt() * 3600.0 + m.capturedRef(5).toInt() * 60.0 +
                           (m.capturedRef(6).isEmpty() ? 0.0 : m.capturedRef(6).toDouble());
    days += seconds / 86400.0;
  }
  *out = days;
  return true;
}

// `strings` is a reference, so the vector must live until the worksheet has been read.
struct CellContext {
  const std::vector<std::string>& strings;
  bool date1904;
};

// One <c> element: stores its value, if it holds one.
void ReadCell(Xml& xml, std::uint32_t row, std::uint32_t column, const CellContext& ctx, SheetCells& cells) {
  // Copied now because the attributes are lost when the reader moves on to the children.
  const QString type = xml.attributes().value(QStringLiteral("t")).toString();
  bool hasValue = false;
  QString value;       // the <v> text, cooked for formula texts
  QString inlineText;  // the <is> text
  bool hasInline = false;
  // Collects the children first and converts after the end tag, so their order within the cell
  // does not matter.
  for (;;) {
    const auto t = xml.Next();
    if (t == QXmlStreamReader::EndElement) break;
    if (t == QXmlStreamReader::EndDocument) xml.Fail(QStringLiteral("unexpected end"));
    if (t != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("v")) {
      // Only formula texts get trimming and unescaping here; the other types trim or compare the
      // raw text themselves.
      value = type == QLatin1String("str") ? Cooked(xml) : xml.Text();
      hasValue = true;
    } else if (xml.name() == QLatin1String("is")) {
      inlineText = RichText(xml);
      hasInline = true;
    } else {
      xml.SkipElement();  // formula text, extensions
    }
  }

  const QString where = QStringLiteral("cell at row %1, column %2").arg(row + 1).arg(column + 1);
  if (type.isEmpty() || type == QLatin1String("n")) {
    // Returning without Put() also keeps a cell that is merely formatted from widening the used
    // range.
    if (value.isEmpty()) return;  // formatting only
    double d;
    if (!ParseNumber(value, &d)) xml.Fail(QStringLiteral("%1 holds no number").arg(where));
    cells.Put(row, column, Value::OfNumber(d));
  } else if (type == QLatin1String("s")) {
    if (value.isEmpty()) return;
    bool ok = false;
    const qulonglong index = value.trimmed().toULongLong(&ok);
    // Also catches an index in a workbook without shared strings, where the vector is empty.
    if (!ok || index >= ctx.strings.size())
      xml.Fail(QStringLiteral("%1 names a shared string that does not exist").arg(where));
    cells.Put(row, column, Value::OfText(ctx.strings[index]));
  } else if (type == QLatin1String("str")) {
    // Stored even when empty, so it counts towards the used range, unlike the empty inline text
    // below.
    cells.Put(row, column, Value::OfText(Utf8(value)));
  } else if (type == QLatin1String("inlineStr")) {
    // Falls back to the <v> text when the cell has no <is> element.
    const QString text = hasInline ? inlineText : value;
    if (!text.isEmpty()) cells.Put(row, column, Value::OfText(Utf8(text)));
  } else if (type == QLatin1String("b")) {
    const QString v = value.trimmed();
    // A boolean cell without a value is stored as FALSE, not left out.
    if (v.isEmpty() || v == "0" || v == "false" || v == "off")
      cells.Put(row, column, Value::OfBoolean(false));
    else if (v == "1" || v == "true" || v == "on")
      cells.Put(row, column, Value::OfBoolean(true));
    else
      xml.Fail(QStringLiteral("%1 holds no truth value").arg(where));
  } else if (type == QLatin1String("e")) {
    // An error cell without a value counts as #N/A, which is stored as code 42.
    const QString v = hasValue ? value : QStringLiteral("#N/A");
    bool known = false;
    const int code = ErrorCode(v, &known);
    // Error kinds newer than the BIFF codes keep their text.
    cells.Put(row, column, known ? Value::OfError(code) : Value::OfText(Utf8(v)));
  } else if (type == QLatin1String("d")) {
    if (value.isEmpty()) return;
    double d;
    if (!DateSerial(value, ctx.date1904, &d)) xml.Fail(QStringLiteral("%1 holds no date").arg(where));
    cells.Put(row, column, Value::OfNumber(d));
  } else {
    // An unknown type stops the read, since skipping the cell would silently lose data.
    xml.Fail(QStringLiteral("%1 has the unknown type \"%2\"").arg(where, type));
  }
}

SheetCells ReadWorksheet(const Package& pkg, const QString& path, const CellContext& ctx) {
  SheetCells cells;
  Xml xml(pkg.Part(path), pkg, path);
  // Starts one before the first row, so that a first <row> without a number becomes row 0.
  std::int64_t row = -1;
  bool inData = false;
  while (xml.Next() != QXmlStreamReader::EndDocument) {
    if (xml.isEndElement() && xml.name() == QLatin1String("sheetData")) inData = false;
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("sheetData")) {
      inData = true;
      continue;
    }
    if (!inData) continue;
    if (xml.name() != QLatin1String("row")) {
      // Skipped whole, so that nothing nested in a foreign element is taken for a row.
      xml.SkipElement();
      continue;
    }
    const QStringRef r = xml.attributes().value(QStringLiteral("r"));
    if (r.isEmpty()) {
      // A row without a number follows the one before it: after r="5", stored as 4, it becomes 5.
      ++row;
    } else {
      bool ok = false;
      const qint64 number = r.toLongLong(&ok);
      if (!ok || number < 1 || number > kMaxRows) xml.Fail(QStringLiteral("bad row number \"%1\"").arg(r));
      row = number - 1;
    }
    // Can only trigger for rows counted on, since explicit numbers were checked above.
    if (row >= std::int64_t(kMaxRows)) xml.Fail(QStringLiteral("too many rows"));
    // Columns start over in each row and are counted like rows: a cell without a reference after
    // C3 lands in column D.
    std::int64_t column = -1;
    for (;;) {
      const auto t = xml.Next();
      if (t == QXmlStreamReader::EndElement) break;
      if (t == QXmlStreamReader::EndDocument) xml.Fail(QStringLiteral("unexpected end"));
      if (t != QXmlStreamReader::StartElement) continue;
      if (xml.name() != QLatin1String("c")) {
        xml.SkipElement();
        continue;
      }
      const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
      if (ref.isEmpty()) {
        ++column;
      } else {
        std::uint32_t c;
        std::int64_t refRow;
        if (!ParseReference(ref, &c, &refRow)) xml.Fail(QStringLiteral("bad cell reference \"%1\"").arg(ref));
        // Only the column is taken from the reference; the row is the one set by the enclosing
        // <row>.
        column = c;
      }
      if (column >= std::int64_t(kMaxColumns)) xml.Fail(QStringLiteral("too many columns"));
      // Consumes the cell up to </c>, so the end tag seen by this loop closes the row. Put()
      // applies the tighter limits of the used range.
      ReadCell(xml, std::uint32_t(row), std::uint32_t(column), ctx, cells);
    }
  }
  return cells;
}

}  // namespace

SheetCells ReadOoxmlSheet(GsfInfile* zip, const QString& name, const QString& file) {
  const Package pkg(zip, file);
  // The empty part name asks for the relationships of the package itself, which name the workbook
  // part.
  QString workbookPath = FirstTarget(Relations(pkg, QString()), QStringLiteral("officeDocument"));
  if (workbookPath.isEmpty()) workbookPath = QStringLiteral("xl/workbook.xml");
  if (!pkg.Has(workbookPath)) throw Error(QStringLiteral("%1 is not a workbook (.xlsx)").arg(file));
  const QHash<QString, Relation> rels = Relations(pkg, workbookPath);

  QString sheetPath;
  bool date1904 = false;
  {
    Xml xml(pkg.Part(workbookPath), pkg, workbookPath);
    // The loop runs to the end of the part even once the sheet is found, so the date system is
    // picked up wherever it stands.
    while (xml.Next() != QXmlStreamReader::EndDocument) {
      if (!xml.isStartElement()) continue;
      const auto a = xml.attributes();
      if (xml.name() == QLatin1String("workbookPr")) {
        const QStringRef v = a.value(QStringLiteral("date1904"));
        date1904 = v == QLatin1String("1") || v == QLatin1String("true");
      }
      // The first entry that has the name and leads to a worksheet wins.
      if (xml.name() != QLatin1String("sheet") || !sheetPath.isEmpty()) continue;
      if (Unescape(a.value(QStringLiteral("name")).toString()) != name) continue;
      QString id;
      // The relationship id is recognised by its local name and by having a namespace at all,
      // because the prefix is free and the namespace differs between transitional and strict
      // files.
      for (const QXmlStreamAttribute& at : a)
        if (at.name() == QLatin1String("id") && !at.namespaceUri().isEmpty()) id = at.value().toString();
      const auto rel = rels.find(id);
      // Chart sheets and dialog sheets share the list but hold no cells.
      if (rel != rels.end() && rel->type == QLatin1String("worksheet")) sheetPath = rel->target;
    }
  }
  if (sheetPath.isEmpty()) throw Error(QStringLiteral("workbook %1 has no sheet \"%2\"").arg(file, name));

  std::vector<std::string> strings;
  QString stringsPath = FirstTarget(rels, QStringLiteral("sharedStrings"));
  // Having no shared strings is legal: the vector stays empty, and only a cell that refers to one
  // fails.
  if (stringsPath.isEmpty() && pkg.Has(QStringLiteral("xl/sharedStrings.xml")))
    stringsPath = QStringLiteral("xl/sharedStrings.xml");
  if (!stringsPath.isEmpty()) strings = SharedStrings(pkg, stringsPath);

  return ReadWorksheet(pkg, sheetPath, CellContext{strings, date1904});
}

}  // namespace workbook
