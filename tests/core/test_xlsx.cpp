// The workbook reader against xlrd (an independent reader) and against the table rules.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "core/base/trace.h"
#include "core/formats/workbook_cells.h"
#include "core/formats/xlsx.h"
#include "test_support.h"

using testing_support::Python;
using testing_support::SourcePath;

namespace {

std::string Dump(const std::vector<Ordered>& table) {
  Ordered all = Ordered::array();
  for (const Ordered& row : table) all.push_back(row);
  return all.dump();
}

class XlsxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    const auto made = Python(SourcePath("tests/peers/make_workbooks.py"), {dir_->path()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static QString Fixture(const QString& name) { return dir_->filePath(name); }

  // The table xlrd reads from the same sheet, as the JSON text our tables dump to.
  static std::string Xlrd(const QString& file, const QString& sheet) {
    const auto r = Python(SourcePath("tests/peers/xlrd_cells.py"), {Fixture(file), sheet});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Ordered::parse(r.out.toStdString()).dump();
  }

  static std::string Ours(const QString& file, const QString& sheet) { return Dump(Xlsx(Fixture(file), sheet)); }

  static std::unique_ptr<QTemporaryDir> dir_;
};
std::unique_ptr<QTemporaryDir> XlsxTest::dir_;

TEST(NumberText, PrintsAsPythonRepr) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1, "1.0"},
      {150, "150.0"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {1e16, "1e+16"},
      {1.5e-05, "1.5e-05"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.0 / 3, "0.3333333333333333"},
      {0.00012, "0.00012"},
      {1e-05, "1e-05"},
      {1e100, "1e+100"},
      {12345678901234567890.0, "1.2345678901234567e+19"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1e-300, "-1e-300"},
      {123.45, "123.45"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(NumberText, AgreesWithPythonOnManyDoubles) {
  std::mt19937_64 rng(20240601);
  std::vector<double> values = {
      1e16, std::nextafter(1e16, 0.0), 1e-4, std::nextafter(1e-4, 0.0), -1e16, 2.0e-308, 1e21, 1e22,
      4.35, 0.30000000000000004};
  for (int i = 0; i < 1500; ++i) {
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    values.push_back(d);  // every magnitude, NaN and infinities included
    values.push_back(double(std::int64_t(bits >> 20)) / double(1u << (bits & 31)));  // ordinary sizes
  }
  QByteArray input;
  for (double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    input += QByteArray::number(qulonglong(bits), 16) + "\n";
  }
  const auto r = testing_support::Run("/usr/bin/python3",
                                      {"-c",
                                       "import sys,struct\nfor l in sys.stdin:\n"
                                       " print(repr(struct.unpack('<d', struct.pack('<Q', int(l, 16)))[0]))"},
                                      input);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(NumberText(values[i]), lines[int(i)].toStdString());
}

TEST_F(XlsxTest, AgreesWithXlrd) {
  const struct {
    const char* file;
    const char* sheet;
  } cases[] = {
      {"library.xls", "DEVICES"},     {"library.xlsx", "DEVICES"},   {"library.xls", "Устройства"},
      {"library.xlsx", "Устройства"}, {"library.xls", "Long"},       {"library.xlsx", "Long"},
      {"library.xls", "Zeros"},       {"library.xlsx", "Zeros"},     {"raw_records.xls", "Cells"},
      {"raw_markup.xlsx", "Markup"},  {"raw_markup.xlsx", "Second"}, {"library_xls.xlsx", "DEVICES"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ours(c.file, c.sheet), Xlrd(c.file, c.sheet)) << c.file << " " << c.sheet;
}

TEST_F(XlsxTest, SameSheetGivesSameTableInBothForms) {
  for (const char* sheet : {"DEVICES", "Устройства", "Long", "Zeros"})
    EXPECT_EQ(Ours("library.xls", sheet), Ours("library.xlsx", sheet)) << sheet;
}

// The used range ends at the last cell holding a value, in both forms. (xlrd widens the range
// of an .xlsx sheet to its merged ranges, but not that of an .xls sheet.)
TEST_F(XlsxTest, MergedRangesDoNotWidenTheTable) {
  EXPECT_EQ(Ours("library.xls", "Merged"), R"([{"A":"x"}])");
  EXPECT_EQ(Ours("library.xlsx", "Merged"), R"([{"A":"x"}])");
  EXPECT_EQ(Xlrd("library.xls", "Merged"), R"([{"A":"x"}])");
}

TEST_F(XlsxTest, LibrarySheetFollowsTheTableRules) {
  for (const char* file : {"library.xls", "library.xlsx"}) {
    const std::vector<Ordered> t = Xlsx(Fixture(file), "DEVICES");
    // Title row in the third row from the third column: a 0 before it is passed over, and
    // the column left of it (with text in every data row) takes no part.
    ASSERT_EQ(t.size(), 14u) << file;
    EXPECT_EQ(t[0].dump(), R"({"NAME":"PARA","CODE":"0.5","TYPE":"1.0","":"","ИМЯ":"x","1.0":"Свет в зале"})");
    EXPECT_EQ(t[1].dump(), R"({"NAME":"lamp","CODE":"-2.5","TYPE":"150.0","":"","ИМЯ":"1","1.0":"Лампа"})");
    EXPECT_EQ(t[2]["TYPE"], "1.5e-05");
    EXPECT_EQ(t[2]["ИМЯ"], "0.0001");
    EXPECT_EQ(t[2]["1.0"], "1e+22");
    EXPECT_EQ(t[4]["TYPE"], "1");        // TRUE
    EXPECT_EQ(t[4]["1.0"], "0");         // the text "0"
    EXPECT_EQ(t[5]["TYPE"], "36525.0");  // dates are numbers
    const char* codes[] = {"0", "7", "15", "23", "29", "36", "42"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t[6 + i]["TYPE"], codes[i]) << file << " error " << i;
    // A value right of the last title belongs to a column with the empty title, whose
    // entry already stands at the empty-titled column's place: the later column wins.
    EXPECT_EQ(t[13].dump(), R"({"NAME":"wide","CODE":"","TYPE":"","":"past the last title","ИМЯ":"","1.0":""})");
  }
}

TEST_F(XlsxTest, BiffRecordsGiveTheirValues) {
  const std::vector<Ordered> t = Xlsx(Fixture("raw_records.xls"), "Cells");
  std::map<std::string, Ordered> byKey;
  for (const Ordered& row : t) byKey[row["KEY"].get<std::string>()] = row;
  const struct {
    const char* key;
    const char* column;
    const char* text;
  } cases[] = {
      {"rk-int", "ЗНАЧЕНИЕ", "150.0"},  {"rk-int100", "ЗНАЧЕНИЕ", "123.45"},
      {"rk-float", "ЗНАЧЕНИЕ", "0.5"},  {"rk-float100", "ЗНАЧЕНИЕ", "0.125"},
      {"rk-neg", "ЗНАЧЕНИЕ", "-7.0"},   {"mulrk", "C", "2.5"},
      {"mulrk", "D", "-0.25"},          {"f-num", "ЗНАЧЕНИЕ", "42.0"},
      {"f-str", "ЗНАЧЕНИЕ", "формула"}, {"f-str-shared", "ЗНАЧЕНИЕ", "shared"},
      {"f-bool", "ЗНАЧЕНИЕ", "1"},      {"f-err", "ЗНАЧЕНИЕ", "7"},
      {"f-empty", "ЗНАЧЕНИЕ", ""},      {"boolerr", "ЗНАЧЕНИЕ", "1"},
      {"boolerr", "C", "42"},           {"label-wide", "ЗНАЧЕНИЕ", "Датчик движения"},
      {"rstring", "ЗНАЧЕНИЕ", "rich"},  {"sst", "C", "rich текст"},
      {"blank", "ЗНАЧЕНИЕ", ""},        {"date", "C", "-0.0"},
      {"date", "D", "1e-300"},          {"after-chart", "ЗНАЧЕНИЕ", "1.0"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(byKey.count(c.key)) << c.key;
    EXPECT_EQ(byKey[c.key][c.column], c.text) << c.key << " " << c.column;
  }
  // Blanks far right and far down and the embedded chart's cells do not widen the table.
  EXPECT_EQ(t.front().size(), 4u);
  EXPECT_EQ(t.back()["KEY"], "after-chart");
}

TEST_F(XlsxTest, BiffStringsContinueAcrossRecords) {
  EXPECT_EQ(Ours("raw_continue.xls", "Cells"), R"([{"KEY":"string","V":"abcdжзий"},{"KEY":"label","V":"Да-yes"},)"
                                               R"({"KEY":"sst","V":"ШШШШШШШШШШ"},{"KEY":"sst-rich","V":"two"}])");
  // Long string tables, split by the writer over many CONTINUE records.
  const std::vector<Ordered> t = Xlsx(Fixture("library.xls"), "Long");
  ASSERT_EQ(t.size(), 400u);
  EXPECT_EQ(t[2]["TEXT"].get<std::string>(), std::string(9002, 'x'));
  EXPECT_EQ(t[398]["TEXT"].get<std::string>(), std::string(9398, 'x'));
  std::string cyr396;
  for (int i = 0; i < 396 % 50 + 1; ++i) cyr396 += "Строка 396 ";
  EXPECT_EQ(t[396]["TEXT"], cyr396);
}

TEST_F(XlsxTest, XlsxMarkupRules) {
  const std::vector<Ordered> t = Xlsx(Fixture("raw_markup.xlsx"), "Markup");
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0]["KEY"], "padded");                    // blanks, tab and line end dropped
  EXPECT_EQ(t[0]["VALUE"], "  kept  ");                // xml:space="preserve"
  EXPECT_EQ(t[1]["KEY"], "Rich text");                 // runs joined, each by its own rule; phonetic text left out
  EXPECT_EQ(t[1]["VALUE"], "aA\rb _x0042_ _x12_ 킴");  // escapes in one pass from the left
  EXPECT_EQ(t[2]["KEY"], "Кириллица");
  EXPECT_EQ(t[3].dump(), R"({"KEY":"inline","VALUE":"inline run ","":""})");
  EXPECT_EQ(t[4]["KEY"], "formula text");  // cached text result
  EXPECT_EQ(t[4]["VALUE"], "2.0");         // cached number result
  EXPECT_EQ(t[6]["VALUE"], "7");
  // Cells without references follow each other; the two untitled columns share one entry,
  // which holds the later column's (empty) text.
  EXPECT_EQ(t[7].dump(), R"({"KEY":"no refs","VALUE":"3.25","":""})");
  EXPECT_EQ(t[8]["VALUE"], "");  // a formula without a cached value is empty
  EXPECT_EQ(t[9].dump(), R"({"KEY":"numbers","VALUE":"1e+16","":"0.1"})");
}

TEST_F(XlsxTest, XlsxPartsFoundThroughRelationships) {
  // Dates stored as ISO text come out as the serial numbers other date cells hold.
  EXPECT_EQ(
      Ours("raw_extras.xlsx", "Dates"),
      R"([{"K":"date","V":"43831.5"},{"K":"early","V":"1.0"},{"K":"time","V":"0.25"},{"K":"spill","V":"#SPILL!"}])");
  EXPECT_THROW(Xlsx(Fixture("raw_extras.xlsx"), "Chart"), Error);  // a chart sheet holds no table
}

TEST_F(XlsxTest, ZerosOnlyGiveAnEmptyTable) {
  EXPECT_TRUE(Xlsx(Fixture("library.xls"), "Zeros").empty());
  EXPECT_TRUE(Xlsx(Fixture("library.xlsx"), "Zeros").empty());
  EXPECT_TRUE(Xlsx(Fixture("raw_markup.xlsx"), "Second").empty());  // title row only
}

TEST_F(XlsxTest, RefusesWhatIsNotATable) {
  const struct {
    const char* file;
    const char* sheet;
  } cases[] = {
      {"library.xls", "devices"},  // sheet names are exact
      {"library.xlsx", "devices"},   {"library.xls", "DEVICES "},     {"library.xls", "Empty"},
      {"library.xlsx", "Empty"},     {"library.xls", "Blank"},        {"library.xlsx", "Blank"},
      {"raw_records.xls", "Chart1"}, {"no-such-file.xls", "DEVICES"}, {"garbage.xls", "DEVICES"},
      {"garbage.txt", "DEVICES"},    {"empty.xls", "DEVICES"},
  };
  for (const auto& c : cases) EXPECT_THROW(Xlsx(Fixture(c.file), c.sheet), Error) << c.file << " " << c.sheet;
  EXPECT_THROW(Xlsx(dir_->path(), "DEVICES"), Error);  // a folder
}

TEST_F(XlsxTest, RefusesDamagedFiles) {
  // Each damaged file, with a piece of the reason it must be refused for.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"bad_truncated.xls", "truncated"},
      {"bad_reclen.xls", "truncated record"},
      {"bad_sstcount.xls", "claims 5 strings"},
      {"bad_sstbig.xls", "claims 4294967295"},
      {"bad_sstchars.xls", "ends inside"},
      {"bad_sstindex.xls", "not in the string table"},
      {"bad_sheetpos.xls", "sheet position"},
      {"bad_mulrk.xls", "MULRK"},
      {"bad_short.xls", "short record"},
      {"bad_biff5.xls", "BIFF8"},
      {"bad_filepass.xls", "encrypted"},
      {"bad_noeof.xls", "truncated"},
      {"bad_dtd.xlsx", "document type"},
      {"bad_xml.xlsx", "damaged"},
      {"bad_nopart.xlsx", "lacks its part"},
      {"bad_noworkbook.xlsx", "not a workbook"},
      {"bad_ref.xlsx", "XFE3"},
      {"bad_row.xlsx", "1048577"},
      {"bad_rowzero.xlsx", "bad row number"},
      {"bad_sstindex.xlsx", "shared string"},
      {"bad_number.xlsx", "no number"},
      {"bad_type.xlsx", "unknown type"},
      {"bad_huge.xlsx", "too large"},
      {"bad_zip.xlsx", "cannot open"},
  };
  for (const auto& c : cases) {
    const QString sheet = QString(c.file).endsWith(".xls") ? "Cells" : "S";
    try {
      Xlsx(Fixture(c.file), sheet);
      ADD_FAILURE() << c.file << " was read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.file << ": " << e.what();
    }
  }
}

// Writes a compound file holding one "Workbook" stream.
void WriteCompound(const QString& path, const QByteArray& stream) {
  GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
  ASSERT_TRUE(sink);
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
  gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.constData()));
  gsf_output_close(child);
  g_object_unref(child);
  gsf_output_close(GSF_OUTPUT(ole));
  g_object_unref(ole);
  g_object_unref(sink);  // closed with the compound file
}

QByteArray WorkbookStream(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  workbook::GsfRef<GsfInput> in(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
  workbook::GsfRef<GsfInfile> ole(gsf_infile_msole_new(in.get(), nullptr));
  workbook::GsfRef<GsfInput> s(gsf_infile_child_by_name(ole.get(), "Workbook"));
  return workbook::ReadWholeInput(s.get(), "stream");
}

// Cut and scrambled input must end in a table or an Error, never in a crash or a hang.
TEST_F(XlsxTest, RefusesDamagedFilesFoundByFuzzing) {
  // Inputs that showed a fault under the fuzzer, kept in tests/data/fuzz. The compound file's
  // directory repeats an entry: the container library drops entries (its own leak, suppressed
  // for the sanitizers) and the file must still come out as refused, not as a table.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"damaged_directory.xls", "holds no workbook stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      Xlsx(SourcePath(QStringLiteral("tests/data/fuzz/") + c.file), QStringLiteral("DEVICES"));
      ADD_FAILURE() << "was read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(XlsxTest, SurvivesCutAndScrambledBiff) {
  const QByteArray stream = WorkbookStream(Fixture("raw_continue.xls"));
  ASSERT_GT(stream.size(), 100);
  const QString path = Fixture("fuzz.xls");
  std::mt19937 rng(7);
  int read = 0, refused = 0;
  auto attempt = [&](const QByteArray& s) {
    WriteCompound(path, s);
    try {
      Xlsx(path, "Cells");
      ++read;
    } catch (const Error&) {
      ++refused;
    }
  };
  for (int cut = 0; cut < stream.size(); cut += 3) attempt(stream.left(cut));
  for (int i = 0; i < 600; ++i) {
    QByteArray s = stream;
    for (int k = 0; k < 1 + int(rng() % 4); ++k) s[int(rng() % s.size())] = char(rng());
    attempt(s);
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

TEST_F(XlsxTest, SurvivesScrambledXlsx) {
  QFile f(Fixture("raw_markup.xlsx"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray good = f.readAll();
  const QString path = Fixture("fuzz.xlsx");
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) {
    QByteArray s = good;
    if (i % 4 == 0)
      s.truncate(int(rng() % s.size()));
    else
      for (int k = 0; k < 1 + int(rng() % 3); ++k) s[int(rng() % s.size())] = char(rng());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(s);
    out.close();
    try {
      Xlsx(path, "Markup");
    } catch (const Error&) {
    }
  }
}

}  // namespace
