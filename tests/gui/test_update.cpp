// Update check and setup-file download against a local HTTP server (tests/peers/update_server.py).
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <functional>

#include "core/base/state.h"
#include "gui/kit/instances.h"
#include "gui/platform/platform.h"
#include "gui/shell/update.h"
#include "recording_platform.h"
#include "test_support.h"

using testing_support::RecordingPlatform;

// Lets gtest print a QString as readable text in a failing EXPECT_EQ. The lookup goes by the
// argument's namespace, and QString lives in the global one, so this must stay outside the unnamed
// namespace below; inside it, gtest would not find it.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Written into LumoKNX.ini as the publisher and expected back, unchanged, in the recorded
// signature verification.
const QString kPublisher = QStringLiteral("Lumo Test Publisher");
const QString kError = QStringLiteral("Ошибка загрузки");

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on, with byte 36 at 255 and byte 37 wrapping to
// 6. As 7 is odd, the values repeat after 256 bytes and not sooner, so swapped or shifted pieces
// of a download show up unless the shift is a multiple of 256. The rule has to match the bytes the
// test server sends for the setup file.
QByteArray Pattern(qint64 size) {
  QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[static_cast<int>(i)] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

// A file that is missing or cannot be opened reads as empty, the same as an empty file. Requests()
// relies on this after the log has been removed.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Standard output of the code under test, through the real file descriptor.
class StdoutCapture {
 public:
  // Swaps descriptor 1 itself, so whatever writes to standard output in this process is caught,
  // whether through stdio or not. The flush comes first: text still buffered from before would
  // otherwise end up in the capture.
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(1);
    file_ = std::tmpfile();
    dup2(fileno(file_), 1);
  }
  // Puts standard output back even when a test leaves early without calling Finish.
  ~StdoutCapture() { Finish(); }
  // Ends the capture and returns the text. The flush must come before descriptor 1 is restored, or
  // buffered output would go to the real standard output instead of the temporary file.
  QByteArray Finish() {
    if (file_) {
      std::fflush(stdout);
      dup2(saved_, 1);
      close(saved_);
      // The duplicated descriptor shares its file position with file_, so after the writes the
      // position is at the end and reading has to start over.
      std::rewind(file_);
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, static_cast<int>(n));
      std::fclose(file_);
      // A null file_ marks the capture as finished: a second call, such as the one from the
      // destructor, skips the restoring and just returns the collected text.
      file_ = nullptr;
    }
    return text_;
  }

 private:
  int saved_ = -1;
  FILE* file_ = nullptr;
  QByteArray text_;
};

// Copied out of a message box while it is open, so that a test can look at it after the check has
// returned.
struct Question {
  QString title;
  QString text;
  QString styleSheet;
  QMessageBox::StandardButtons buttons;
};

// What one run of the update check showed and wrote.
struct CheckRun {
  QList<Question> questions;
  // Texts of boxes with a title other than the update one; Check closes them so that the run can
  // go on.
  QStringList otherBoxes;
  QStringList labels;  // the download window's label texts, in order, without repeats
  // How often the check called the function it was handed; the tests expect one call when a box
  // about a new version appears and none otherwise.
  int focusMoves = 0;
  QByteArray out;
};

// One server process serves the whole suite. A test writes the scenario file to set the answers,
// Check runs the real update check against the server, and the request log, the recording platform
// and the CheckRun tell what happened. The program folder with its settings file is shared by the
// tests, while the application data folder and the platform belong to one test each.
class UpdateCheck : public ::testing::Test {
 protected:
  // The order matters: the folder and an empty scenario exist before the server starts, and the
  // settings come last because the port is known only once the server has reported it.
  static void SetUpTestSuite() {
    root_ = new QTemporaryDir;
    program_ = root_->filePath(QStringLiteral("program")) + QLatin1Char('/');
    QDir().mkpath(program_);
    // The suite works in a program folder of its own, so writing LumoKNX.ini never touches the
    // real one.
    for (const char* name : {"_dl.ui", "icon.png"})
      QFile::copy(testing_support::ProgramFolder() + QLatin1String(name), program_ + QLatin1String(name));
    scenario_ = root_->filePath(QStringLiteral("scenario.json"));
    log_ = root_->filePath(QStringLiteral("requests.log"));
    WriteScenario(QJsonObject{});
    server_ = new QProcess;
    // The server's error output appears with the test output, while its standard output stays
    // readable here for the port line.
    server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_->start(QStringLiteral("/usr/bin/python3"),
                   {testing_support::SourcePath(QStringLiteral("tests/peers/update_server.py")), scenario_, log_});
    ASSERT_TRUE(server_->waitForStarted(10000));
    ASSERT_TRUE(server_->waitForReadyRead(10000));
    // The server's first line is its port. toInt gives 0 for text that is no number, which the
    // next check turns into a failure.
    port_ = server_->readLine().trimmed().toInt();
    ASSERT_GT(port_, 0);
    WriteSettings(QStringLiteral("127.0.0.1:%1").arg(port_), kPublisher);
  }

  // Replaces the whole file, as WriteOnly truncates it. An empty argument leaves the key in place
  // with no value, for example "UpdateServer=", which is how the tests switch a setting off.
  static void WriteSettings(const QString& server, const QString& publisher) {
    QFile ini(program_ + QStringLiteral("LumoKNX.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[General]\nUpdateServer=%1\nPublisher=%2\n").arg(server, publisher).toUtf8());
  }

  static void TearDownTestSuite() {
    server_->kill();
    // The server keeps its log in the temporary folder, so it has to be gone before root_ is
    // deleted and the folder removed.
    server_->waitForFinished(5000);
    delete server_;
    delete root_;
  }

  // The file is closed, and so written out, when the function returns; a check started afterwards
  // meets the new scenario.
  static void WriteScenario(const QJsonObject& scenario) {
    QFile f(scenario_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(scenario).toJson());
  }

  // The body travels as hex because JSON cannot carry arbitrary bytes: "2.34\xff" becomes
  // "322e3334ff" and reaches the client byte for byte.
  static QJsonObject Version(const QByteArray& body, int status = 200) {
    return QJsonObject{{QStringLiteral("body_hex"), QString::fromLatin1(body.toHex())},
                       {QStringLiteral("status"), status}};
  }

  // Describes the setup file's answer by its real size, its declared length and how much is sent.
  // Setup(6553600, Undefined, 4000000) declares 6553600 bytes and breaks off after 4000000. A
  // negative send leaves the key out, so the scenario sets no limit.
  static QJsonObject Setup(qint64 size, QJsonValue length = QJsonValue::Undefined, qint64 send = -1) {
    QJsonObject exe{{QStringLiteral("size"), size}};
    // An undefined length means the true size, while null must pass through untouched, since it
    // asks for an answer without the header. Testing for null here would lose that case.
    if (length.isUndefined()) length = QString::number(size);
    exe.insert(QStringLiteral("length"), length);  // null: no header
    if (send >= 0) exe.insert(QStringLiteral("send"), send);
    return exe;
  }

  static void Serve(const QJsonObject& ver, const QJsonObject& exe = {}) {
    WriteScenario(QJsonObject{{QStringLiteral("ver"), ver}, {QStringLiteral("exe"), exe}});
  }

  // One requested path per line, in the order of arrival. The piece after the last line break is
  // dropped, and a missing log gives an empty list.
  static QStringList Requests() {
    return QString::fromLatin1(ReadFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // APPDATA is set before the platform is asked for its folder, and APP_PATH before the download
  // window is built. Removing the log makes Requests() cover this test alone.
  void SetUp() override {
    savedAppPath_ = APP_PATH;
    APP_PATH = program_;
    qputenv("APPDATA", appData_.path().toLocal8Bit());
    QDir().mkpath(platform::AppDataFolder());
    QFile::remove(log_);
    // A platform that checks signatures, so that the download runs; one test takes it away.
    recording_.signaturesCheckable = true;
    dl = new Dl;
    label_ = W<QLabel>(dl, "label");
  }

  void TearDown() override {
    // Some tests blank a setting in the shared LumoKNX.ini; writing the defaults back keeps them
    // from affecting the next test.
    WriteSettings(QStringLiteral("127.0.0.1:%1").arg(port_), kPublisher);
    delete dl;
    // dl is a global, so it is cleared to leave no pointer to the deleted window.
    dl = nullptr;
    APP_PATH = savedAppPath_;
    qunsetenv("APPDATA");
  }

  // Runs the check, answering the question with `answer`; `onLabel` sees every new label text.
  CheckRun Check(QMessageBox::StandardButton answer, const std::function<void(const QString&)>& onLabel = {}) {
    CheckRun run;
    QTimer watch;
    // With interval 0 the timer fires whenever an event loop has nothing else to do, including the
    // nested loop of a modal box. That is how the boxes get answered while RunUpdateCheck has not
    // yet returned.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Records a text when it differs from the last one seen, so the first tick adds the window's
      // initial text. A text that is replaced before the next tick does not appear.
      if (run.labels.isEmpty() || run.labels.last() != label_->text()) {
        run.labels.append(label_->text());
        if (onLabel) onLabel(label_->text());
      }
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A box already answered and hidden may still be among the top-level widgets; skipping it
        // keeps it from being recorded twice.
        if (!box || !box->isVisible()) continue;
        // The window title separates the update question and notice from any other box.
        if (box->windowTitle() == QStringLiteral("Обновление")) {
          run.questions.append({box->windowTitle(), box->text(), box->styleSheet(), box->standardButtons()});
          // A box without the answer's button (the notice) is closed with the one it has.
          if (QAbstractButton* button = box->button(answer))
            button->click();
          else
            box->buttons().first()->click();
        } else {
          run.otherBoxes.append(box->text());
          box->buttons().first()->click();
        }
      }
    });
    // Has to run before the check is called, because the check returns only when its boxes have
    // been answered.
    watch.start();
    StdoutCapture capture;
    update::RunUpdateCheck([&] { ++run.focusMoves; });
    // Ends the capture before the tests make their assertions, so gtest's own messages go to the
    // real standard output.
    run.out = capture.Finish();
    return run;
  }

  // Keeps the progress texts and drops the rest, such as the window's initial text and the
  // download error.
  static QStringList Progress(const CheckRun& run) {
    QStringList progress;
    for (const QString& text : run.labels)
      if (text.startsWith(QStringLiteral("Загружаю"))) progress.append(text);
    return progress;
  }

  QString SetupFile() const { return platform::AppDataFolder() + QStringLiteral("/LumoKNX_Setup.exe"); }

  // Starting the setup file leaves three traces: the registry command, the opened file and the
  // program's exit. Verifications are left out on purpose, since a file may be verified and then
  // refused.
  void ExpectNothingStarted() {
    EXPECT_TRUE(recording_.registryCommands.isEmpty());
    EXPECT_TRUE(recording_.opened.isEmpty());
    EXPECT_TRUE(recording_.exits.isEmpty());
  }

  static inline QTemporaryDir* root_ = nullptr;
  static inline QString program_;
  static inline QString scenario_;
  static inline QString log_;
  static inline QProcess* server_ = nullptr;
  static inline int port_ = 0;

  // A new folder for each test, so no setup file is left over from the test before.
  QTemporaryDir appData_;
  RecordingPlatform recording_;
  QString savedAppPath_;
  QLabel* label_ = nullptr;
};

// The table shows that versions compare as decimal numbers against 2.33, not part by part: 2.4 is
// above it, while 2.100 equals 2.1 and is below. An accepted text goes into the question as it was
// served, so " 3 " keeps its blanks and yields two spaces in a row.
TEST_F(UpdateCheck, OnlyANewerVersionIsOffered) {
  const struct {
    const char* name;
    QJsonObject ver;
    const char* question;  // nullptr: nothing happens
  } cases[] = {
      {"newer", Version("2.34"), "Загрузить версию 2.34?"},
      {"newer, line break kept", Version("2.34\n"), "Загрузить версию 2.34\n?"},
      {"2.4 is above 2.33", Version("2.4"), "Загрузить версию 2.4?"},
      {"blanks around", Version(" 3 "), "Загрузить версию  3 ?"},
      {"exponent", Version("2.5e0"), "Загрузить версию 2.5e0?"},
      {"equal", Version("2.33"), nullptr},
      {"2.100 is below 2.33", Version("2.100"), nullptr},
      {"older", Version("1.9"), nullptr},
      {"two points", Version("2.33.1"), nullptr},
      {"empty", Version(""), nullptr},
      {"byte-order mark",
       Version("\xef\xbb\xbf"
               "2.34"),
       nullptr},
      {"not UTF-8", Version("2.34\xff"), nullptr},
      {"words", Version("version 3"), nullptr},
      {"not found", Version("2.34", 404), nullptr},
      {"server error", Version("2.34", 500), nullptr},
      {"connection dropped", QJsonObject{{QStringLiteral("drop"), true}}, nullptr},
      {"no answer", QJsonObject{{QStringLiteral("stall"), true}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(log_);
    // The setup file is on offer in all cases, so a request for it would succeed and show up in
    // the log.
    Serve(c.ver, Setup(20000));
    // The answer is No, so the cases are about the question alone and nothing may be downloaded
    // after it.
    const CheckRun run = Check(QMessageBox::No);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(Requests().contains(QStringLiteral("/software/LumoKNX_Setup.exe")));
    EXPECT_FALSE(dl->isVisible());
    if (!c.question) {
      EXPECT_TRUE(run.questions.isEmpty());
      EXPECT_EQ(run.focusMoves, 0);
      continue;
    }
    // An ASSERT, because the lines below read element 0 and must not run on an empty list.
    ASSERT_EQ(run.questions.size(), 1);
    EXPECT_EQ(run.questions[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(run.questions[0].styleSheet, QStringLiteral("font-size: 13px;"));
    EXPECT_EQ(run.questions[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(run.focusMoves, 1);
  }
  // The recordings were not cleared between the cases, so this one call covers the whole table.
  ExpectNothingStarted();
}

// The full good path: question, redirect, download, signature, registry entry, start and exit.
TEST_F(UpdateCheck, DownloadsVerifiesAndStartsTheSetupFile) {
  recording_.signatureValid = true;
  QJsonObject exe = Setup(6553600);
  exe.insert(QStringLiteral("redirect"), true);
  Serve(Version("2.34"), exe);
  const CheckRun run = Check(QMessageBox::Yes);

  // This size is reported in two steps of 3276800 bytes, giving exactly 50% and 100%.
  EXPECT_EQ(Progress(run), (QStringList{QStringLiteral("Загружаю LumoKNX Ver.2.34 50%"),
                                        QStringLiteral("Загружаю LumoKNX Ver.2.34 100%")}));
  EXPECT_EQ(run.out, ("Downloading " + SetupFile() + "\n").toUtf8());
  // Compared inside EXPECT_TRUE, so that a failure does not print more than six million bytes.
  EXPECT_TRUE(ReadFile(SetupFile()) == Pattern(6553600));
  // The setup file is the one file in the folder, so no temporary download file stays behind.
  EXPECT_TRUE(QDir(platform::AppDataFolder()).entryList(QDir::Files) ==
              QStringList{QStringLiteral("LumoKNX_Setup.exe")});
  ASSERT_EQ(recording_.verifications.size(), 1);
  EXPECT_EQ(recording_.verifications[0].path, SetupFile());
  EXPECT_EQ(recording_.verifications[0].publisher, kPublisher);
  // The registry value is named by the Windows form of the path, with backslashes, while
  // SetupFile() joins with a forward slash. The two strings differ although they mean the same
  // file.
  const QString registryName =
      QString::fromLocal8Bit(qgetenv("APPDATA")) + QStringLiteral("\\LumoKNX\\LumoKNX_Setup.exe");
  ASSERT_EQ(recording_.registryCommands.size(), 1);
  EXPECT_EQ(
      recording_.registryCommands[0],
      (QStringList{QStringLiteral("REG"), QStringLiteral("ADD"),
                   QStringLiteral("HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"),
                   QStringLiteral("/V"), registryName, QStringLiteral("/T"), QStringLiteral("REG_SZ"),
                   QStringLiteral("/D"), QStringLiteral("~HIGHDPIAWARE"), QStringLiteral("/F")}));
  EXPECT_EQ(recording_.opened, QStringList{SetupFile()});
  EXPECT_EQ(recording_.exits, QList<int>{0});
  EXPECT_TRUE(run.otherBoxes.isEmpty());
  // This path appears in the log only if the client followed the redirect.
  EXPECT_TRUE(Requests().contains(QStringLiteral("/files/setup-latest")));
}

// signatureValid is left at its default here, and the platform then reports the signature as not
// valid. The single verification and the 100% label show that the refusal comes after the complete
// download.
TEST_F(UpdateCheck, AFileWithoutTheSignatureIsNotStarted) {
  Serve(Version("2.34"), Setup(40000));
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_EQ(label_->text(), kError);
  EXPECT_TRUE(dl->isVisible());
  EXPECT_TRUE(run.otherBoxes.isEmpty()) << "the label alone tells";
  EXPECT_EQ(recording_.verifications.size(), 1);
  ExpectNothingStarted();
  EXPECT_FALSE(run.out.contains("Traceback"));
  EXPECT_EQ(Progress(run), QStringList{QStringLiteral("Загружаю LumoKNX Ver.2.34 100%")});
}

// Where no signature can be checked nothing downloaded could be started: a newer version is
// named, and the setup file is never asked for; an older one still passes unnoticed.
TEST_F(UpdateCheck, WithoutASignatureCheckANewerVersionIsOnlyNamed) {
  recording_.signaturesCheckable = false;
  Serve(Version("2.34"), Setup(20000));
  // The notice has no Yes button, so Check falls back to the one it has, Ok.
  const CheckRun run = Check(QMessageBox::Yes);
  ASSERT_EQ(run.questions.size(), 1);
  EXPECT_EQ(run.questions[0].text, QStringLiteral("Доступна новая версия 2.34"));
  EXPECT_EQ(run.questions[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(run.questions[0].styleSheet, QStringLiteral("font-size: 13px;"));
  EXPECT_EQ(run.focusMoves, 1);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_FALSE(dl->isVisible());
  EXPECT_FALSE(QFile::exists(SetupFile()));
  // Compares the whole log: the version file is the single request.
  EXPECT_EQ(Requests(), QStringList{QStringLiteral("/software/LumoKNX_Setup.ver")});
  EXPECT_TRUE(recording_.verifications.isEmpty());
  ExpectNothingStarted();

  QFile::remove(log_);
  // 2.33 is equal to the running version, so even the notice must stay away.
  Serve(Version("2.33"), Setup(20000));
  EXPECT_TRUE(Check(QMessageBox::Yes).questions.isEmpty());
}

// The server offers 9.0, which would certainly be asked about, so an empty request log proves that
// the blank setting stopped the check before any connection.
TEST_F(UpdateCheck, NoUpdateServerSetMeansNoCheck) {
  Serve(Version("9.0"), Setup(20000));
  WriteSettings(QString(), kPublisher);
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_TRUE(run.questions.isEmpty());
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(Requests().isEmpty());
}

// The platform would accept the signature, yet no verification is recorded: without a publisher to
// compare with, the file is refused before the platform is asked.
TEST_F(UpdateCheck, NoPublisherSetMeansNothingIsTrusted) {
  recording_.signatureValid = true;
  Serve(Version("2.34"), Setup(20000));
  WriteSettings(QStringLiteral("127.0.0.1:%1").arg(port_), QString());
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_EQ(label_->text(), kError);
  EXPECT_TRUE(run.otherBoxes.isEmpty());
  EXPECT_TRUE(recording_.verifications.isEmpty());
  ExpectNothingStarted();
}

// The limit lies at 10000 bytes: a declared 9999 is refused and 10000 goes through. A refusal
// shows the error label without a Traceback in the output, unlike a length that is no number.
TEST_F(UpdateCheck, DeclaredLengthDecidesWhetherToDownload) {
  recording_.signatureValid = true;
  const struct {
    const char* name;
    QJsonObject exe;
    bool refused;
  } cases[] = {
      {"no content-length", Setup(20000, QJsonValue::Null), true},
      {"9999", Setup(9999), true},
      {"zero", Setup(0), true},
      {"negative", Setup(20000, QStringLiteral("-20000"), 0), true},
      {"10000", Setup(10000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one recording platform, so its traces are cleared for each. Verifications
    // are not cleared, which works because the one accepted case comes last; a refused case placed
    // after it would fail on the earlier entry.
    recording_.exits.clear();
    recording_.opened.clear();
    recording_.registryCommands.clear();
    // Removed so that an existing setup file can only come from the current case.
    QFile::remove(SetupFile());
    Serve(Version("2.34"), c.exe);
    const CheckRun run = Check(QMessageBox::Yes);
    EXPECT_FALSE(run.out.contains("Traceback")) << run.out.toStdString();
    // The line is printed before the declared length is judged, so refused downloads show it too.
    EXPECT_TRUE(run.out.startsWith("Downloading "));
    if (c.refused) {
      EXPECT_EQ(label_->text(), kError);
      EXPECT_FALSE(QFile::exists(SetupFile()));
      EXPECT_TRUE(recording_.verifications.isEmpty());
      ExpectNothingStarted();
    } else {
      EXPECT_EQ(label_->text(), QStringLiteral("Загружаю LumoKNX Ver.2.34 100%"));
      EXPECT_EQ(ReadFile(SetupFile()).size(), 10000);
      EXPECT_EQ(recording_.exits, QList<int>{0});
    }
  }
}

TEST_F(UpdateCheck, ADownloadCutOffLeavesNoHalfFileAndStartsNothing) {
  recording_.signatureValid = true;
  {
    // The inner block closes the file, so the old content is on disk before the download begins.
    QFile old(SetupFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous setup file");
  }
  // 4000000 of 6553600 bytes are past the first step at 3276800 but short of the second, so the
  // label stops at 50%.
  Serve(Version("2.34"), Setup(6553600, QJsonValue::Undefined, 4000000));
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_TRUE(run.out.contains("Traceback")) << run.out.toStdString();
  EXPECT_EQ(label_->text(), QStringLiteral("Загружаю LumoKNX Ver.2.34 50%"));
  // The earlier setup file survives a broken download unchanged, and the folder check below shows
  // that no partial file lies next to it.
  EXPECT_EQ(ReadFile(SetupFile()), QByteArray("the previous setup file"));
  EXPECT_TRUE(QDir(platform::AppDataFolder()).entryList(QDir::Files) ==
              QStringList{QStringLiteral("LumoKNX_Setup.exe")});
  EXPECT_TRUE(recording_.verifications.isEmpty());
  ExpectNothingStarted();
}

// A header that is present but not a number ends in a Traceback, whereas a missing header is
// refused with the error label alone.
TEST_F(UpdateCheck, AContentLengthThatIsNoNumberIsAnError) {
  recording_.signatureValid = true;
  Serve(Version("2.34"), Setup(20000, QStringLiteral("lots")));
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_TRUE(run.out.contains("Traceback")) << run.out.toStdString();
  EXPECT_FALSE(QFile::exists(SetupFile()));
  ExpectNothingStarted();
}

TEST_F(UpdateCheck, AServerThatNeverAnswersEndsTheDownload) {
  recording_.signatureValid = true;
  // The version answer arrives normally and the setup file's request is the one that stalls, so
  // the time limit tested is that of the download.
  Serve(Version("2.34"), QJsonObject{{QStringLiteral("stall"), true}});
  QElapsedTimer clock;
  clock.start();
  const CheckRun run = Check(QMessageBox::Yes);
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_TRUE(run.out.contains("Traceback")) << run.out.toStdString();
  EXPECT_FALSE(QFile::exists(SetupFile()));
  ExpectNothingStarted();
}

TEST_F(UpdateCheck, CloseDuringTheDownloadHidesTheWindowOnly) {
  recording_.signatureValid = true;
  Serve(Version("2.34"), Setup(6553600));
  const CheckRun run = Check(QMessageBox::Yes, [&](const QString& text) {
    // Clicked from within the label callback, so the window closes while the download is still
    // running, halfway through.
    if (text.endsWith(QStringLiteral(" 50%"))) QTest::mouseClick(W<QAbstractButton>(dl, "Close"), Qt::LeftButton);
  });
  EXPECT_FALSE(dl->isVisible());
  // The label went on to 100% after the window was hidden, and the setup file was opened as usual.
  EXPECT_EQ(Progress(run).size(), 2);
  EXPECT_EQ(recording_.opened, QStringList{SetupFile()});
  EXPECT_EQ(recording_.exits, QList<int>{0});
}

// An empty URL stands for a refused setting. Blanks around the address are trimmed, while a path,
// a user name, a query, a port that is no number and one above 65535, such as 99999, are refused.
TEST(UpdateServerSetting, HostAndPortOnly) {
  const QString path = QStringLiteral("/software/LumoKNX_Setup.ver");
  const struct {
    const char* setting;
    const char* url;  // empty: no update check
  } cases[] = {
      {"127.0.0.1", "http://127.0.0.1/software/LumoKNX_Setup.ver"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/software/LumoKNX_Setup.ver"},
      {" update.example:81 ", "http://update.example:81/software/LumoKNX_Setup.ver"},
      {"", ""},
      {"   ", ""},
      {"host/other", ""},
      {"user@host", ""},
      {"host:99999", ""},
      {"host:port", ""},
      {"host?x=1", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(update::ServerUrlFor(QString::fromUtf8(c.setting), path).toString(), QString::fromUtf8(c.url))
        << c.setting;
}

// The whole text must be one decimal number, with blanks allowed around it: "2.33.1" gives nothing
// instead of being cut to 2.33, and a comma does not pass as a decimal point. Forms that general
// number parsers often accept, such as "inf", "nan" and "0x10", are refused as well.
TEST(UpdateVersionNumber, DecimalNumbersOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.34", 2.34},
      {" 2.34\n", 2.34},
      {"+3", 3.0},
      {"-1", -1.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"2E1", 20.0},
      {"2.33.1", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"2,34", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"2 34", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(update::VersionNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace
