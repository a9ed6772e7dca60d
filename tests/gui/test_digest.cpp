// The library digest and the start-up's library check.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/model/digest.h"
#include "core/model/library.h"
#include "gui/program/library_check.h"
#include "library_rows.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Checks the digest of the device library and the start-up check built on it, with a Python peer
// script and the committed data files as references. The tables and APP_PATH are shared state: a
// test fills the tables, Check() renders them as text followed by the picture's size, and
// LibraryDigest() gives 32 hex digits. The DigestFolder tests use a small made-up library in a
// temporary folder. Because the start-up check can end the process, it runs in a forked child,
// which inherits the filled tables and reports through a pipe and its exit code.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function, and a failure returns from this helper alone: the caller
// carries on without the file, in a test already marked as failed.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Supplies the fixed headings, so a row is just its cells in column order. Rows may stop early:
// the fixture's rows end at INST, the tenth of eleven headings, and leave NOTE out.
std::vector<Ordered> DeviceRows(std::initializer_list<std::vector<std::string>> rows) {
  return SheetRows({"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "INST", "NOTE"}, rows);
}

// What Python's repr and hashlib make of the same tables and picture.
QString PythonDigest() {
  Ordered request = Ordered::object();
  // The peer gets the tables as they stand in memory, so agreement covers the rendering and
  // hashing, not the loading of the sheet.
  request["tables"] = Ordered::array({DEVICES, OPT_SW, OPT_DEF, PARA, MIX, CODE});
  request["picture"] = S(APP_PATH + "LumoKNX.pxm");
  request["suffix"] = std::string(DIGEST_SUFFIX);
  // The last dump argument escapes non-ASCII characters, so Cyrillic names reach the peer intact
  // whatever encoding its standard input has.
  const auto result =
      Python(SourcePath("tests/peers/digest_peer.py"), {}, QByteArray::fromStdString(request.dump(-1, ' ', true)));
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  return QString::fromLatin1(result.out);
}

// Beyond the codes noted on the field, 10 stands for an exception other than Error, and -1 for a
// failed pipe or a child ended by a signal.
struct ChildResult {
  int exitCode = -1;  // 0: ended by the test; 7: CheckLibrary returned; 9: it threw Error
  QByteArray out;
};

// Runs CheckLibrary in a forked child, as the start-up runs it, and collects its
// standard output and exit code.
ChildResult RunLibraryCheckInChild() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // Text still buffered here would be copied into the child by fork and flushed into the pipe
  // ahead of the check's own output.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    try {
      CheckLibrary();
      // _exit does not flush stdio, so the output has to be pushed out first. It also skips the
      // exit handlers inherited from the test program.
      std::fflush(stdout);
      _exit(7);
    } catch (const Error&) {
      std::fflush(stdout);
      _exit(9);
    } catch (...) {
      _exit(10);
    }
  }
  // The parent has to drop its own write end, or read would never report end of file and the loop
  // would hang. Draining the pipe before waitpid keeps a child with a lot of output from blocking
  // on a full pipe.
  close(fds[1]);
  ChildResult result;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<int>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class DigestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    APP_PATH = dir_.path() + "/";
    // The size is what counts: these 1234 bytes are the "1234" that ends the expected check texts
    // below.
    WriteFile(APP_PATH + "LumoKNX.pxm", QByteArray(1234, 'p'));
    FillLibrary(DeviceRows({
        {"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
        {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
        {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
        {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
        {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"},
    }));
  }
  // Without this, later tests would inherit an APP_PATH that names the temporary folder, which
  // dir_ deletes when the fixture is destroyed.
  void TearDown() override { InitSharedState(ProgramFolder()); }

  QTemporaryDir dir_;
};

}  // namespace

TEST(Digest, SuffixIsThreeCharacters) { EXPECT_EQ(std::string(DIGEST_SUFFIX).size(), 3u); }

TEST(Digest, ShippedLibraryAgreesWithItsDigestFile) {
  InitSharedState(ProgramFolder());
  LoadLibrary();
  const QByteArray shipped = ReadFile(ProgramFolder() + "LumoKNX.xdevc");
  // exactMatch covers the whole content, so the shipped file may not even end in a line feed.
  EXPECT_TRUE(QRegExp("[0-9a-f]{32}").exactMatch(QString::fromLatin1(shipped))) << shipped.toStdString();
  EXPECT_EQ(LibraryDigest().toLatin1(), shipped);
  EXPECT_EQ(LibraryDigest(), PythonDigest());
  // The program folder holds the committed files.
  EXPECT_EQ(shipped, ReadFile(SourcePath("data/LumoKNX.xdevc")));
  EXPECT_EQ(ReadFile(ProgramFolder() + "LumoKNX.xdev"), ReadFile(SourcePath("data/LumoKNX.xdev")));
  EXPECT_EQ(ReadFile(ProgramFolder() + "LumoKNX.pxm"), ReadFile(SourcePath("data/LumoKNX.pxm")));
}

TEST_F(DigestFolder, CheckTextAndDigestMatchPython) {
  const QString check = Check();
  // The text starts with the devices although the CODE row comes first in the sheet. A device's
  // INST is a list, here ['on'], while the CODE row's INST stays a single string.
  EXPECT_TRUE(check.startsWith("{'Relay Реле': {'CODE': 'light', 'INST': ['on']}, 'Dimmer': "));
  EXPECT_TRUE(check.endsWith("'INST': 'Свет<>реле'}}1234"));
  EXPECT_EQ(LibraryDigest(), PythonDigest());
  EXPECT_TRUE(QRegExp("[0-9a-f]{32}").exactMatch(LibraryDigest()));

  // Texts that need quotes, escapes and non-printable characters.
  FillLibrary(DeviceRows({
      {"it's", "a\"b", "", "", "", "", "", "", "", "x'y\"z,\\,\nline,\u00a0,\u00ad,\u2028,\U0001F600,\U000E0001"},
      {"OPT", "k", "v'", "", "", "", "", "", "", "\t,\x7f"},
  }));
  // Python's repr chooses quotes by content: it's gets double quotes, but a text with both kinds
  // gets single quotes with the inner one escaped. U+00A0 and U+00AD become escapes, while the
  // emoji stays as it is.
  EXPECT_EQ(LibraryDigest(), PythonDigest());
}

TEST_F(DigestFolder, EmptyLibraryIsSixPairsOfBracesAndTheSize) {
  FillLibrary({});
  EXPECT_EQ(Check(), "{}{}{}{}{}{}1234");
  EXPECT_EQ(LibraryDigest(), PythonDigest());
}

TEST_F(DigestFolder, WhatChangesTheDigest) {
  const QString base = LibraryDigest();
  // The picture's size counts, its content does not.
  WriteFile(APP_PATH + "LumoKNX.pxm", QByteArray(1234, 'q'));
  EXPECT_EQ(LibraryDigest(), base);
  WriteFile(APP_PATH + "LumoKNX.pxm", QByteArray(1235, 'p'));
  EXPECT_NE(LibraryDigest(), base);
  // Back to 1234 bytes; otherwise the size alone would make every case below differ from base.
  WriteFile(APP_PATH + "LumoKNX.pxm", QByteArray(1234, 'p'));

  struct Case {
    const char* what;
    std::vector<Ordered> rows;
    bool changes;
  };
  // Each case repeats the fixture's rows with one kind of edit. Template fields are cut at the
  // first dot, so "1.0" and "x.5" count as "1" and "x". Devices are keyed by name: a repeated row
  // with equal content changes nothing, one with another CODE replaces the entry, and swapping two
  // rows changes the order of the text and so the digest.
  const std::vector<Case> cases = {
      {"a column the load does not read",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле", "n"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on", "note"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"PARA", "on", "1", "x", "x", "", "", "", "", "unused"},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"}}),
       false},
      {"what follows the first dot of a template field",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"PARA", "on", "1.0", "x.5", "x", "", "", "", "", ""},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"}}),
       false},
      {"swapped device rows",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
                   {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"}}),
       true},
      {"a second row with the same content",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"}}),
       false},
      {"a second row with other content",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "up,down"},
                   {"Relay Реле", "_relay", "", "", "", "", "", "", "", "on"}}),
       true},
      {"the ring's order",
       DeviceRows({{"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
                   {"Relay Реле", "light", "", "", "", "", "", "", "", "on"},
                   {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
                   {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
                   {"OPT", "dir", "up", "", "", "", "", "", "", "down,up"}}),
       true},
  };
  for (const Case& c : cases) {
    // FillLibrary replaces the earlier tables rather than adding to them, so the cases do not
    // affect one another.
    FillLibrary(c.rows);
    EXPECT_EQ(LibraryDigest() != base, c.changes) << c.what;
  }
}

TEST_F(DigestFolder, LibraryCheckInAChildProcess) {
  const QByteArray digest = LibraryDigest().toLatin1();
  struct Case {
    const char* what;
    QByteArray file;
    bool agrees;
  };
  // The comparison is byte for byte: the file must hold the 32 lower-case digits and nothing else,
  // with no trimming and no case folding.
  const std::vector<Case> cases = {
      {"the digest itself", digest, true},
      {"a trailing line end", digest + "\n", false},
      {"a trailing CR LF", digest + "\r\n", false},
      {"upper-case digits", digest.toUpper(), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + digest, false},
      {"a leading blank", " " + digest, false},
      {"another digest", QByteArray(32, '0'), false},
      {"an empty file", QByteArray(), false},
  };
  for (const Case& c : cases) {
    WriteFile(APP_PATH + "LumoKNX.xdevc", c.file);
    const ChildResult r = RunLibraryCheckInChild();
    if (c.agrees) {
      EXPECT_EQ(r.exitCode, 7) << c.what;  // returned to the start-up
      EXPECT_EQ(r.out, QByteArray(">>>\n")) << c.what;
    } else {
      EXPECT_EQ(r.exitCode, 0) << c.what;  // ended at once with exit code 0
      // On a mismatch the output is the digest computed from the tables, not the content of the
      // file.
      EXPECT_EQ(r.out, digest + "\n") << c.what;
    }
  }
}

TEST_F(DigestFolder, MissingFilesAreErrors) {
  WriteFile(APP_PATH + "LumoKNX.xdevc", LibraryDigest().toLatin1());
  QFile::remove(APP_PATH + "LumoKNX.xdevc");
  // With no digest file the check throws before printing anything, unlike an empty file, which
  // counts as a mismatch and ends with code 0.
  ChildResult r = RunLibraryCheckInChild();
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(r.out, QByteArray());

  // The digest has to be taken while the picture still exists, since its size is part of the text.
  // With a matching digest file in place, the missing picture is the sole cause of the error.
  WriteFile(APP_PATH + "LumoKNX.xdevc", LibraryDigest().toLatin1());
  QFile::remove(APP_PATH + "LumoKNX.pxm");
  EXPECT_THROW(Check(), Error);
  r = RunLibraryCheckInChild();
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(r.out, QByteArray());
}

// Only the library and the picture are copied, so the digest file compared at the end must come
// from the tool.
TEST(DigestTool, RemakesTheDigestFileOfAFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QFile::copy(SourcePath("data/LumoKNX.xdev"), dir.filePath("LumoKNX.xdev")));
  ASSERT_TRUE(QFile::copy(SourcePath("data/LumoKNX.pxm"), dir.filePath("LumoKNX.pxm")));
  const auto result = testing_support::Run(ToolsFolder() + "lumo-digest", {dir.path()});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(ReadFile(dir.filePath("LumoKNX.xdevc")), ReadFile(SourcePath("data/LumoKNX.xdevc")));

  // A folder without a library fails and leaves no digest file behind.
  QTemporaryDir empty;
  const auto failed = testing_support::Run(ToolsFolder() + "lumo-digest", {empty.path()});
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_FALSE(QFile::exists(empty.filePath("LumoKNX.xdevc")));
}
