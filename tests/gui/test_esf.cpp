// ETS export reader: real exports in windows-1251 with CRLF and LF, the normalising and cutting
// rules, the code page against Python's cp1251, and the failures that keep the list.

#include <QFile>

#include "core/formats/esf_reader.h"
#include "files_fixture.h"

using files_fixture::FilesTest;
using files_fixture::ReadAll;
using files_fixture::WriteAll;
using testing_support::SourcePath;

namespace {

// Tests the import of ETS exports at two levels: the esf_reader functions on plain strings and
// bytes, and the main window's load command on real files. In the second path the fixture's answer
// stands for the file the user picks, and the result lands in the shared list ESF. A load that
// fails before the lines are read leaves ESF alone; once reading starts, the old entries are gone.
QStringList ExpectedEntries() {
  QString text = QString::fromUtf8(ReadAll(SourcePath(QStringLiteral("tests/data/ets_export_entries.txt"))));
  text.chop(1);  // the file's own last line end
  return text.split(QLatin1Char('\n'));
}

// Follows the reader's order: the text is normalised first, because the line rules expect dots and
// tabs already turned into blanks and runs of blanks reduced to one.
QStringList Entries(const QString& text) {
  QStringList entries;
  esf_reader::ReadEntries(esf_reader::Normalise(text), entries);
  return entries;
}

class EsfReader : public FilesTest {
 protected:
  // The path is handed out as the dialog's answer, so an empty one acts as a cancelled dialog.
  void Load(const QString& path) {
    answer = path;
    main->Esf_Load_Clicked();
  }
  // The counter gives each call its own name, so files made within one test do not overwrite each
  // other.
  QString File(const QByteArray& bytes) {
    const QString path = Path(QStringLiteral("export%1.esf").arg(++files_));
    EXPECT_TRUE(WriteAll(path, bytes));
    return path;
  }
  int files_ = 0;
};

}  // namespace

TEST_F(EsfReader, RealExportsInBothLineEndsGiveTheEntriesInFileOrder) {
  const QStringList expected = ExpectedEntries();
  ASSERT_EQ(expected.size(), 7);
  for (const char* name : {"tests/data/ets_export_crlf.esf", "tests/data/ets_export_lf.esf"}) {
    SCOPED_TRACE(name);
    // A leftover entry shows that a load replaces the list instead of adding to it.
    ESF = QStringList{QStringLiteral("old entry")};
    calls.clear();
    Load(SourcePath(QLatin1String(name)));
    EXPECT_EQ(ESF, expected);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, files::FileDialogKind::Open);
    EXPECT_EQ(calls[0].parent, main.get());
    EXPECT_EQ(calls[0].title, QStringLiteral("Загрузить ETS экспорт"));
    EXPECT_EQ(calls[0].startPath, QString());
    EXPECT_EQ(calls[0].filter, QStringLiteral("ETS экспорт (*.esf);;All Files (*)"));
  }
  EXPECT_EQ(ESF.first(), QStringLiteral("1/0/1 Освещение Первый этаж  Свет кухня EIS 1 'Switching' (1 Bit) Low 1 1 5"));
}

TEST(EsfCodePage, EveryDefinedByteDecodesAsPythonsCp1251) {
  // Takes 223 byte values: 0x20 to 0xFF without 0x98, which cp1251 leaves undefined and Python
  // would refuse to decode.
  QByteArray bytes;
  for (int b = 0x20; b < 0x100; ++b)
    if (b != 0x98) bytes.append(static_cast<char>(b));
  const auto python = testing_support::Run(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), QStringLiteral("import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                                            ".decode('cp1251').encode('utf-8'))")},
      bytes);
  ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
  EXPECT_EQ(esf_reader::DecodeCodePage(bytes), QString::fromUtf8(python.out));
  EXPECT_THROW(esf_reader::DecodeCodePage(QByteArray("ok\x98")), Error);
}

TEST(EsfRules, LinesGiveTheirAddressAndTheRestOfTheLine) {
  // An entry is the address, a blank, then the line without the address. The address runs from the
  // last blank before the first slash to the next blank or slash after the second. "Kitchen.light
  // 1/2/3 Switch" leaves "Kitchen light " and " Switch", hence two blanks in the middle. In
  // "on/off 1/2/3" the first slash belongs to the name, so the address becomes "on/off 1/2".
  // Numbers are not range-checked: 32/8/256 passes.
  struct Case {
    const char* name;
    const char* text;
    QStringList entries;
  } cases[] = {
      {"worked example", "Kitchen.light\t1/2/3\tSwitch", {"1/2/3 Kitchen light  Switch"}},
      {"empty text", "", {}},
      {"no slash anywhere", "Project\nMain group\t\t\n", {}},
      {"empty lines and blank lines", "\n\n   \n\t\t\n", {}},
      {"dotted address", "Name 1.2.3 x", {}},
      {"dotted name", "a.b.c 1/1/1", {"1/1/1 a b c "}},
      {"tab before the address", "Name\t1/2/3", {"1/2/3 Name "}},
      {"blank in front of the first slash", "Name 1 /2/3", {"/2/3 Name 1 "}},
      {"blank behind the second slash", "1/2/ 3", {"1/2/  3"}},
      {"middle part with blanks", "1/ 2 /3", {"1/ 2 /3 "}},
      {"slash inside the name in front", "on/off 1/2/3", {"on/off 1/2 /3"}},
      {"more than two slashes", "1/2/3/4 X", {"1/2/3 /4 X"}},
      {"address twice loses what follows the second", "A 1/2/3 B 1/2/3 C", {"1/2/3 A  B "}},
      {"duplicate lines", "x 1/1/1\nx 1/1/1\n", {"1/1/1 x ", "1/1/1 x "}},
      {"addresses at their bounds",
       "lo 0/0/0\nhi 31/7/255\nover 32/8/256",
       {"0/0/0 lo ", "31/7/255 hi ", "32/8/256 over "}},
      {"runs of blanks become one", "a   b\t\t1/1/1  \t c", {"1/1/1 a b  c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Entries(QString::fromUtf8(c.text)), c.entries);
  }
}

TEST_F(EsfReader, EveryLineEndFormSeparatesLinesAlike) {
  // Mixes a lone CR, CR LF, a lone LF and a run of several; the empty lines in the run add no
  // entries.
  Load(File("a 1/1/1\rb 1/1/2\r\nc 1/1/3\nd 1/1/4\r\r\n\n\re 1/1/5"));
  EXPECT_EQ(ESF, (QStringList{"1/1/1 a ", "1/1/2 b ", "1/1/3 c ", "1/1/4 d ", "1/1/5 e "}));
}

TEST_F(EsfReader, ALineWithASingleSlashEndsTheImport) {
  ESF = QStringList{QStringLiteral("old")};
  // Lines without a slash are skipped, but one slash stops the reading: the first entry stays, and
  // the valid third line is never reached.
  Load(File("first 1/1/1\r\nsecond 1/2\r\nthird 1/1/3\r\n"));
  EXPECT_EQ(ESF, QStringList{QStringLiteral("1/1/1 first ")});
}

TEST_F(EsfReader, AFileWithoutAddressesEmptiesTheList) {
  // An empty file and one without slashes both count as successful loads, so the old list is
  // cleared.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("Project\r\nMain\tMiddle\r\n")}) {
    ESF = QStringList{QStringLiteral("old")};
    Load(File(bytes));
    EXPECT_TRUE(ESF.isEmpty());
  }
}

TEST_F(EsfReader, FailuresBeforeTheLinesAreReadKeepTheList) {
  const QStringList old{QStringLiteral("1/1/1 old")};
  QFile big(Path(QStringLiteral("big.esf")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(esf_reader::kMaxFileSize + 1));  // sparse: cheap to make
  big.close();
  const QString cases[] = {
      QString(),                               // cancelled dialog
      Path(QStringLiteral("missing.esf")),     // no such file
      File("ok 1/1/1\r\nbad \x98 1/1/2\r\n"),  // a byte windows-1251 leaves undefined
      big.fileName(),                          // too large
      dir.path(),                              // a folder
  };
  for (const QString& path : cases) {
    SCOPED_TRACE(path.toStdString());
    // Seeded anew for each path, so one case cannot hide a list lost in another.
    ESF = old;
    Load(path);
    EXPECT_EQ(ESF, old);
  }
}
