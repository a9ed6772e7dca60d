// The installation settings: reading "LumoKNX.ini", the token key from its key table, and the
// settings file that lumo-keygen writes for a new installation.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

#include "core/base/settings.h"
#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "test_support.h"

namespace {

namespace ts = testing_support;

// Runs the settings reader, the assembly of the token key and the lumo-keygen program against real
// files in temporary folders. A Folder points the global APP_PATH at itself, a file is written
// there by hand or by the program, and settings::Value and WIN_KEY, which take no path, then read
// from wherever APP_PATH points at that moment. That global is shared, so these tests cannot run
// side by side in one process, and nested folders must end in reverse order. Keys are drawn at
// random, 32 bytes as 44 characters of URL-safe Base64, so the source holds no fixed key.
QByteArray RandomKey() {
  QByteArray raw(32, '\0');
  for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding);
}

// Writes a key as the settings file stores it: the character codes plus the offset, in decimal.
// The empty last entry makes the join end with a comma, so "AB" with offset 137 gives "202,203,".
QByteArray KeyTable(const QByteArray& key, int offset) {
  QStringList entries;
  for (char c : key) entries << QString::number(static_cast<unsigned char>(c) + offset);
  entries << QString();
  return entries.join(QLatin1Char(',')).toLatin1();
}

// A program folder of its own for one test: APP_PATH points into it while the test runs.
class Folder {
 public:
  // The old path is saved before the body replaces it. The slash at the end matters, as file names
  // are simply appended to APP_PATH.
  Folder() : old_(APP_PATH) { APP_PATH = dir_.path() + QLatin1Char('/'); }
  // This body runs before dir_ is destroyed, so APP_PATH has left the folder by the time its files
  // are deleted.
  ~Folder() { APP_PATH = old_; }
  QString Ini() const { return APP_PATH + QStringLiteral("LumoKNX.ini"); }
  // A failed ASSERT returns from this function only: the failure is recorded, but the calling test
  // goes on. The file is closed on return, so a read that follows sees the whole text.
  void Write(const QByteArray& text) const {
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }

 private:
  QTemporaryDir dir_;
  // With two folders alive, this is the path of the outer one.
  QString old_;
};

// Catches Error alone; other exceptions reach the test. The text for "no error" names neither file
// nor setting, so callers that search the message for them fail when nothing was thrown.
QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return QString::fromUtf8(e.what());
  }
  return QStringLiteral("<no error>");
}

TEST(Settings, ValuesOfTheGeneralSection) {
  Folder folder;
  EXPECT_EQ(settings::Path(), APP_PATH + QStringLiteral("LumoKNX.ini"));
  EXPECT_EQ(settings::Value(QStringLiteral("Password"), QStringLiteral("fallback")), QStringLiteral("fallback"))
      << "no file yet";
  // QSettings by itself would split an unquoted value with commas into a list; the table has to
  // come back as one string, its last comma included. The escaped bytes of Text are UTF-8.
  folder.Write(
      "[General]\nTokenKeyTable=101,102,\nPassword=Kiwo\nUpdateServer=127.0.0.1:8080\nPublisher=\"Lumo, Ltd\"\n"
      "Empty=\nText=\xd0\x9a\xd0\xb8\xd0\xb2\xd0\xbe\n");
  EXPECT_EQ(settings::Value(QStringLiteral("TokenKeyTable")), QStringLiteral("101,102,"));
  EXPECT_EQ(settings::Value(QStringLiteral("Password")), QStringLiteral("Kiwo"));
  EXPECT_EQ(settings::Value(QStringLiteral("UpdateServer")), QStringLiteral("127.0.0.1:8080"));
  EXPECT_EQ(settings::Value(QStringLiteral("Publisher")), QStringLiteral("Lumo, Ltd"));
  // A setting that is present but empty wins over the fallback.
  EXPECT_EQ(settings::Value(QStringLiteral("Empty"), QStringLiteral("x")), QString());
  EXPECT_EQ(settings::Value(QStringLiteral("Text")), QStringLiteral("Киво"));
  EXPECT_EQ(settings::Value(QStringLiteral("Missing"), QStringLiteral("x")), QStringLiteral("x"));
  // A rewritten file is read anew.
  folder.Write("[General]\nPassword=Other\n");
  EXPECT_EQ(settings::Value(QStringLiteral("Password")), QStringLiteral("Other"));
}

TEST(TokenKey, AssembledFromTableAndOffset) {
  Folder folder;
  const QByteArray key = RandomKey();
  // KeyTable added 137 to the codes, so WIN_KEY gets the key back only by subtracting the same
  // offset.
  folder.Write("[General]\nTokenKeyTable=" + KeyTable(key, 137) + "\nTokenKeyOffset=137\n");
  EXPECT_EQ(WIN_KEY(), QString::fromLatin1(key));
  // Blanks around entries, as a hand-edited file may have them.
  folder.Write("[General]\nTokenKeyTable=\"" + KeyTable(key, 300).replace(",", " , ") + "\"\nTokenKeyOffset= 300\n");
  EXPECT_EQ(WIN_KEY(), QString::fromLatin1(key));
}

TEST(TokenKey, MissingOrInvalidSettingsNameFileAndSettingNotValue) {
  const QByteArray key = RandomKey();
  const QByteArray table = KeyTable(key, 137);
  struct Case {
    const char* name;
    QByteArray text;  // null: no file at all
    // The setting that the error message has to name.
    const char* setting;
  };
  // A wrong offset is blamed on the table, because it shows only in the result: "A" is stored as
  // 202, and 202 - 200 = 2 is no Base64 character. The last two cases fail on the assembled key:
  // 43 characters instead of 44, then the right length with characters outside the alphabet.
  const Case cases[] = {
      {"no file", QByteArray(), "TokenKeyTable"},
      {"no table", "[General]\nTokenKeyOffset=137\n", "TokenKeyTable"},
      {"empty table", "[General]\nTokenKeyTable=\nTokenKeyOffset=137\n", "TokenKeyTable"},
      {"no offset", "[General]\nTokenKeyTable=" + table + "\n", "TokenKeyOffset"},
      {"offset not a number", "[General]\nTokenKeyTable=" + table + "\nTokenKeyOffset=13x\n", "TokenKeyOffset"},
      {"entry not a number", "[General]\nTokenKeyTable=1a1," + table + "\nTokenKeyOffset=137\n", "TokenKeyTable"},
      {"wrong offset", "[General]\nTokenKeyTable=" + table + "\nTokenKeyOffset=200\n", "TokenKeyTable"},
      {"one character short", "[General]\nTokenKeyTable=" + KeyTable(key.left(43), 137) + "\nTokenKeyOffset=137\n",
       "TokenKeyTable"},
      {"not Base64", "[General]\nTokenKeyTable=" + KeyTable(QByteArray(43, '*') + "=", 137) + "\nTokenKeyOffset=137\n",
       "TokenKeyTable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case, so that no file of an earlier case can be read.
    Folder folder;
    if (!c.text.isNull()) folder.Write(c.text);
    const QString message = ErrorOf([] { WIN_KEY(); });
    EXPECT_TRUE(message.contains(QStringLiteral("LumoKNX.ini"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QLatin1String(c.setting))) << qPrintable(message);
    // The first ten characters are enough to catch a message that quotes just part of the key.
    EXPECT_FALSE(message.contains(QString::fromLatin1(key.left(10)))) << "the key must not be shown";
    // Entries have three digits here, so twelve characters are the first three with their commas.
    EXPECT_FALSE(message.contains(QString::fromLatin1(table.left(12)))) << "the table must not be shown";
  }
}

// ---- lumo-keygen ------------------------------------------------------------------------------

QString Keygen() { return testing_support::ToolsFolder() + QStringLiteral("lumo-keygen"); }

// Permission bits without the file type. A file that cannot be examined gives 0, which matches
// none of the modes expected below.
mode_t ModeOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(Keygen, WritesAPrivateCompleteSettingsFileWithAWorkingKey) {
  Folder folder;
  // Even under a permissive umask the file must come out private.
  const auto r = ts::Run(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("umask 000; exec \"$0\" --if-missing \"$1\""), Keygen(), folder.Ini()});
  // The shell receives the program as $0 and the file as $1, and exec replaces the shell, so this
  // is the exit code of lumo-keygen itself.
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(ModeOf(folder.Ini()), mode_t(0600));

  QSettings ini(folder.Ini(), QSettings::IniFormat);
  const QStringList entries = settings::Value(QStringLiteral("TokenKeyTable")).split(QLatin1Char(','));
  // 44 key characters, plus the empty text after the last comma.
  ASSERT_EQ(entries.size(), 45);
  EXPECT_TRUE(entries.last().isEmpty());
  // Both checks are needed: "099" has three characters but is below 100, while "0100" is in range
  // but too long. Text that is no number converts to 0 and fails the range.
  for (int i = 0; i < 44; ++i) {
    EXPECT_EQ(entries[i].size(), 3) << i;
    EXPECT_TRUE(entries[i].toInt() >= 100 && entries[i].toInt() <= 999) << i;
  }
  EXPECT_EQ(settings::Value(QStringLiteral("Password")), QStringLiteral("Kiwo"));
  EXPECT_TRUE(ini.contains(QStringLiteral("UpdateServer")));
  // An empty result despite the fallback "x" shows that the setting is written, but blank.
  EXPECT_EQ(settings::Value(QStringLiteral("UpdateServer"), QStringLiteral("x")), QString());
  EXPECT_FALSE(settings::Value(QStringLiteral("Publisher")).isEmpty());

  const QString key = WIN_KEY();
  EXPECT_EQ(key.size(), 44);
  // 32 bytes take eleven groups of four characters, the last one padded: 44 in all.
  EXPECT_EQ(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
  const Fernet far(key);
  // The key works with the independent implementation too.
  const auto peer = testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/fernet_peer.py")),
                                            {QStringLiteral("decrypt"), key}, far.encrypt("installed"));
  EXPECT_EQ(peer.exitCode, 0);
  EXPECT_EQ(peer.out, "installed");

  // Nothing secret on either output.
  for (const QByteArray& out : {r.out, r.err}) {
    EXPECT_EQ(out.indexOf(key.left(8).toLatin1()), -1);
    EXPECT_EQ(out.indexOf(entries.mid(0, 3).join(QLatin1Char(',')).toLatin1()), -1);
  }
}

TEST(Keygen, EveryRunMakesANewKey) {
  Folder a;
  ASSERT_EQ(ts::Run(Keygen(), {QStringLiteral("--if-missing"), a.Ini()}).exitCode, 0);
  // Read before the second folder is made, as that one moves APP_PATH to itself.
  const QString first = WIN_KEY();
  Folder b;
  ASSERT_EQ(ts::Run(Keygen(), {QStringLiteral("--if-missing"), b.Ini()}).exitCode, 0);
  EXPECT_NE(WIN_KEY(), first);
}

TEST(Keygen, AnExistingFileIsLeftUntouched) {
  Folder folder;
  folder.Write("[General]\nPassword=mine\n");
  // Mode 0644 differs from the 0600 of a new file, so a program that tightened an existing file
  // would be noticed.
  ASSERT_TRUE(
      QFile::setPermissions(folder.Ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const QDateTime modified = QFileInfo(folder.Ini()).lastModified();
  const auto r = ts::Run(Keygen(), {QStringLiteral("--if-missing"), folder.Ini()});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  QFile f(folder.Ini());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "[General]\nPassword=mine\n");
  EXPECT_EQ(ModeOf(folder.Ini()), mode_t(0644));
  // The time can reveal a rewrite with identical bytes, which the comparison of contents would
  // miss.
  EXPECT_EQ(QFileInfo(folder.Ini()).lastModified(), modified);
}

// Exit code 2 stands for wrong arguments, a path without --if-missing among them; 1 means that the
// file could not be written.
TEST(Keygen, RefusesWrongArgumentsAndUnwritablePlaces) {
  EXPECT_EQ(ts::Run(Keygen(), {}).exitCode, 2);
  EXPECT_EQ(ts::Run(Keygen(), {QStringLiteral("LumoKNX.ini")}).exitCode, 2);
  Folder folder;
  const auto r = ts::Run(Keygen(), {QStringLiteral("--if-missing"), APP_PATH + QStringLiteral("no/such/LumoKNX.ini")});
  EXPECT_EQ(r.exitCode, 1);
  // The folders leading to the file must not be created along the way.
  EXPECT_FALSE(QFileInfo::exists(APP_PATH + QStringLiteral("no")));
}

}  // namespace
