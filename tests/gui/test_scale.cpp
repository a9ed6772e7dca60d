// Interface scale: the step from the scale file or the screen, the factor text, the dialog and
// the restart; and the Linux restart itself, with a real child process.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/base/state.h"
#include "gui/kit/appearance.h"
#include "gui/platform/platform.h"
#include "gui/shell/scale.h"
#include "recording_platform.h"
#include "test_support.h"

using testing_support::RecordingPlatform;

// QString lives in the global namespace and GoogleTest finds PrintTo through the argument's
// namespace, so this has to stay outside the unnamed namespace below. It makes failed comparisons
// show readable text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The trailing space belongs to the expected label text: the tests append only the factor, such as
// "1.3".
const QString kLabel = QStringLiteral("Масштабирование интерфейса ");

// The application-data folder of one test, through $APPDATA.
class AppData {
 public:
  // The old value is read in the initialiser list, before the body overwrites it. The separate
  // flag is needed because qgetenv returns an empty array both for an unset variable and for an
  // empty one.
  AppData() : old_(qgetenv("APPDATA")), hadOld_(qEnvironmentVariableIsSet("APPDATA")) {
    qputenv("APPDATA", dir_.path().toLocal8Bit());
    // This comes after qputenv because the folder path follows $APPDATA. The folder is created
    // here since opening a QFile for writing does not create missing directories.
    QDir().mkpath(platform::AppDataFolder());
  }
  // Puts the variable back exactly as found, unset or with its old value, so later tests in the
  // same process see the original environment.
  ~AppData() {
    if (hadOld_)
      qputenv("APPDATA", old_);
    else
      qunsetenv("APPDATA");
  }
  QString ScaleFile() const { return platform::AppDataFolder() + QStringLiteral("/LumoKNX2.res"); }
  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
  // calling test.
  void WriteScaleFile(const QByteArray& content) const {
    QFile f(ScaleFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // The marker text keeps a missing file apart from an existing empty one, which would read as an
  // empty array.
  QByteArray ReadScaleFile() const {
    QFile f(ScaleFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

 private:
  QTemporaryDir dir_;
  QByteArray old_;
  bool hadOld_;
};

// Answers every message box that shows up with its first button and keeps its text.
class BoxWatcher {
 public:
  // A modal message box holds up the code that opened it while it runs its own event loop. A timer
  // still fires inside that loop, so the box can be answered from here. Create the watcher before
  // the action that opens the box.
  BoxWatcher() {
    timer_.setInterval(10);
    // The lambda captures this, which is fine because the connection ends with timer_, a member of
    // the same object.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        // The text is copied before the click, since the click can close the box and let its owner
        // destroy it.
        texts.append(box->text());
        box->buttons().first()->click();
      }
    });
    timer_.start();
  }
  QStringList texts;

 private:
  QTimer timer_;
};

// Runs the reference script for a kind and a range, and maps each "number text" line of its output
// to an entry. Lines without exactly two parts, such as the empty one after the last line end, are
// skipped silently, so callers check the table's size themselves.
QMap<int, QString> PythonTable(const QString& kind, int from, int to) {
  const auto r = testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/scale_reference.py")),
                                         {kind, QString::number(from), QString::number(to)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  QMap<int, QString> table;
  for (const QByteArray& line : r.out.split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 2) table.insert(parts[0].toInt(), QString::fromLatin1(parts[1]));
  }
  return table;
}

}  // namespace

TEST(ScaleStep, ComputedStepAgreesWithPythonFloatArithmetic) {
  const QMap<int, QString> expected = PythonTable(QStringLiteral("heights"), 1, 4400);
  // Both ends of the range are included. Without this check an empty or short table would let the
  // loop below pass with little or nothing compared.
  ASSERT_EQ(expected.size(), 4400);
  for (auto it = expected.begin(); it != expected.end(); ++it)
    ASSERT_EQ(QString::number(scaling::ComputedStep(it.key())), it.value()) << "height " << it.key();
  // The heights where inexact division lands one step nearer zero, and the common ones.
  const std::pair<int, int> cases[] = {{480, -3},  {576, -1},  {600, -1},  {648, 0},  {720, 0},  {768, 0},
                                       {800, 1},   {864, 1},   {900, 2},   {1008, 3}, {1050, 4}, {1080, 5},
                                       {1440, 10}, {1656, 12}, {2160, 20}, {2952, 30}};
  // The listed steps follow (height / 720 - 1) * 10 in floating point, cut toward zero: 1080 gives
  // 5. Height 1008 would be exactly 4 on paper, but 1.4 - 1 comes out slightly below 0.4, so the
  // step is 3. Rounding or integer arithmetic would break these cases.
  for (const auto& [height, step] : cases) EXPECT_EQ(scaling::ComputedStep(height), step) << height;
}

// The width bound: the largest step whose window still fits, in whole pixels.
TEST(ScaleStep, FittingStepAndTheSmallerOfBothRules) {
  // The pairs sit on both sides of a limit. Step 5 needs 1270 * 1.5 = 1905 pixels, so a 1905 pixel
  // screen gets 5 and a 1904 pixel one gets 4.
  const struct {
    int screen, window, step;
  } fits[] = {
      {1280, 1270, 0},  {1270, 1270, 0},  {1269, 1270, -1}, {1905, 1270, 5}, {1904, 1270, 4}, {1920, 1270, 5},
      {2560, 1270, 10}, {3840, 1270, 20}, {1024, 1270, -2}, {800, 1270, -4}, {1280, 1280, 0}, {1920, 1280, 5},
  };
  for (const auto& c : fits) {
    EXPECT_EQ(scaling::FittingStep(c.screen, c.window), c.step) << c.screen << " / " << c.window;
    // The step fits and the next one does not.
    EXPECT_LE(c.window * (10 + c.step), c.screen * 10);
    // Multiplying by ten keeps the check in whole numbers, free of rounding. For 1904 and 1270,
    // step 4 needs 17780 of 19040 and step 5 would need 19050.
    EXPECT_GT(c.window * (10 + c.step + 1), c.screen * 10);
  }
  // The result is the smaller of the height's step and the width's step. If the window width is
  // unknown or the screen width is 0, the width rule drops out and the height decides alone.
  const struct {
    QSize screen;
    std::optional<int> window;
    int step;
  } computed[] = {
      {{1920, 1080}, 1270, 5},          // the height's step fits
      {{1280, 1024}, 1270, 0},          // the height gives 4: 1,778 pixels on 1,280
      {{1280, 800}, 1270, 0},           // the height gives 1
      {{1366, 768}, 1270, 0},           //
      {{2560, 1440}, 1270, 10},         //
      {{2560, 1600}, 1270, 10},         // the height gives 12
      {{1024, 768}, 1270, -2},          // narrower than the window: below 1.0
      {{1280, 1024}, std::nullopt, 4},  // no window width known: the height alone
      {{0, 1024}, 1270, 4},             //
  };
  for (const auto& c : computed)
    EXPECT_EQ(scaling::ComputedStep(c.screen, c.window), c.step) << c.screen.width() << "x" << c.screen.height();
  // The program folder's main window.
  EXPECT_EQ(scaling::MainWindowWidth(), std::optional<int>(1270));
}

TEST(ScaleStep, FactorTextIsPythonsShortestRepr) {
  const QMap<int, QString> expected = PythonTable(QStringLiteral("steps"), -40, 400);
  // Steps -40 to 400 with zero included make 441 entries.
  ASSERT_EQ(expected.size(), 441);
  for (auto it = expected.begin(); it != expected.end(); ++it)
    ASSERT_EQ(scaling::ScaleText(1.0 + it.key() / 10.0), it.value()) << "step " << it.key();
  EXPECT_EQ(scaling::ScaleText(1.0), QStringLiteral("1.0"));
  EXPECT_EQ(scaling::ScaleText(1.0 + 3 / 10.0), QStringLiteral("1.3"));
  // 1.0 - 0.7 is not the double nearest to 0.3, so the shortest text that reads back as the same
  // value needs all these digits. Formatting with fixed decimals would differ from Python here.
  EXPECT_EQ(scaling::ScaleText(1.0 + -7 / 10.0), QStringLiteral("0.30000000000000004"));
}

TEST(ScaleStep, ScaleFileContentParsing) {
  // Blanks and line ends around the number are accepted, and so is a sign directly before the
  // digits. Anything else, including a value too large for int, gives no step, which is distinct
  // from step 0. The byte-order-mark literal is split in two because a hex escape would otherwise
  // take in the digit 3 after it. The explicit length 2 keeps the zero byte in the last case.
  const struct {
    QByteArray content;
    std::optional<int> step;
  } cases[] = {
      {"3", 3},
      {"3\n", 3},
      {"3\r\n", 3},
      {"  3  ", 3},
      {"\t-2\n", -2},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"12", 12},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"2.5", std::nullopt},
      {"abc", std::nullopt},
      {"3 4", std::nullopt},
      {"- 3", std::nullopt},
      {"3a", std::nullopt},
      {"0x3", std::nullopt},
      {"\xef\xbb\xbf"
       "3",
       std::nullopt},
      {"\xff\xfe", std::nullopt},
      {"99999999999", std::nullopt},
      {QByteArray("3\0", 2), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(scaling::ParseStep(c.content), c.step) << c.content.toStdString();
  // The written form has no line end and no plus sign, and ParseStep accepts it back.
  EXPECT_EQ(scaling::StepFileText(7), QByteArray("7"));
  EXPECT_EQ(scaling::StepFileText(-2), QByteArray("-2"));
  EXPECT_EQ(scaling::StepFileText(0), QByteArray("0"));
}

TEST(ScaleStep, ScreenTextTruncatesTheDotsPerInch) {
  EXPECT_EQ(scaling::ScreenText(1366, 768, 96.0), QStringLiteral("Screen 1366x768 96DPI"));
  EXPECT_EQ(scaling::ScreenText(1366, 768, 141.9), QStringLiteral("Screen 1366x768 141DPI"));
  EXPECT_EQ(scaling::ScreenText(1920, 1080, 96.7), QStringLiteral("Screen 1920x1080 96DPI"));
}

TEST(ScaleStep, SliderRangeReadFromTheDesignerFileMatchesTheBuiltSlider) {
  const std::optional<scaling::StepRange> range = scaling::SliderRange();
  // A fatal check, because the optional is dereferenced below.
  ASSERT_TRUE(range.has_value());
  Scale dialog;
  auto* slider = W<QSlider>(&dialog, "Slider");
  EXPECT_EQ(range->minimum, slider->minimum());
  EXPECT_EQ(range->maximum, slider->maximum());
  // The steps of common screens lie inside it.
  EXPECT_LE(range->minimum, -3);
  EXPECT_GE(range->maximum, 10);
}

// The whole start-up step: scale file (or height) to RES, RESF, RE and QT_SCALE_FACTOR.
TEST(ScaleStep, WorkOutScaleFromFileOrHeight) {
  const std::optional<scaling::StepRange> range = scaling::SliderRange();
  ASSERT_TRUE(range.has_value());
  // One past each end, taken from the real range, so these cases stay just outside if the slider's
  // limits change.
  const QByteArray above = QByteArray::number(range->maximum + 1);
  const QByteArray below = QByteArray::number(range->minimum - 1);
  const struct {
    const char* name;
    // No value means the file is not created at all, while an empty array creates an empty file.
    // Both fall back to the computed step.
    std::optional<QByteArray> file;  // none: no scale file
    int height;
    int step;
    bool fromFile;
    const char* factor;
    // Cases that leave this out get 10000 pixels, where a 1270 pixel window could grow to step 68,
    // far beyond any height used here.
    int width = 10000;  // screen width; wide enough not to bound the step unless given
  } cases[] = {
      {"missing, 1080 high", std::nullopt, 1080, 5, false, "1.5"},
      {"missing, 768 high", std::nullopt, 768, 0, false, "1.0"},
      {"missing, 600 high", std::nullopt, 600, -1, false, "0.9"},
      {"3", QByteArray("3"), 1080, 3, true, "1.3"},
      {"3 and a line end", QByteArray("3\n"), 1080, 3, true, "1.3"},
      {"3 with blanks", QByteArray("  3 \t"), 1080, 3, true, "1.3"},
      {"-3", QByteArray("-3"), 1080, -3, true, "0.7"},
      {"-2", QByteArray("-2"), 1080, -2, true, "0.8"},
      {"12", QByteArray("12"), 1080, 12, true, "2.2"},
      {"2.5", QByteArray("2.5"), 1080, 5, false, "1.5"},
      {"garbage", QByteArray("abc"), 1080, 5, false, "1.5"},
      {"empty", QByteArray(""), 900, 2, false, "1.2"},
      {"above the slider", above, 1080, 5, false, "1.5"},
      {"below the slider", below, 1080, 5, false, "1.5"},
      {"missing, 1920 x 1080", std::nullopt, 1080, 5, false, "1.5", 1920},
      {"missing, 1280 x 1024", std::nullopt, 1024, 0, false, "1.0", 1280},
      {"4 on 1280 x 1024: as stored", QByteArray("4"), 1024, 4, true, "1.4", 1280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so a scale file from the previous one cannot be picked up.
    AppData appData;
    if (c.file) appData.WriteScaleFile(*c.file);
    // Both globals start out wrong on purpose, so the checks pass only if WorkOutScale assigns
    // them in every case.
    RES = 99;
    RESF = !c.fromFile;
    // The width bound limits computed steps only. On 1280 x 1024 a stored 4 stays 4, while a
    // missing file gives 0.
    WorkOutScale(QSize(c.width, c.height));
    EXPECT_EQ(RES, c.step);
    EXPECT_EQ(RESF, c.fromFile);
    EXPECT_DOUBLE_EQ(RE, 1.0 + c.step / 10.0);
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray(c.factor));
  }
  // A computed step the slider cannot show is held at the nearest end of its range.
  for (const auto& [height, step] : {std::pair<int, int>{2952, range->maximum}, {100, range->minimum}}) {
    // Height 2952 computes to step 30, as in the table of heights above, and the huge width keeps
    // the width rule out of play.
    AppData appData;
    WorkOutScale(QSize(100000, height));
    EXPECT_EQ(RES, step) << height;
    EXPECT_FALSE(RESF);
  }
  // Qt reads this variable at start-up and child processes inherit it, so it must not outlive the
  // test.
  qunsetenv("QT_SCALE_FACTOR");
}

class ScaleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals stand in for the start-up work and must be set before Open, because Init takes
    // the text and the step from them.
    DPI = QStringLiteral("Screen 1920x1080 96DPI");
    RES = 3;
    RE = 1.3;
    dialog = std::make_unique<Scale>();
    slider = W<QSlider>(dialog.get(), "Slider");
    label = W<QLabel>(dialog.get(), "label");
    closeButton = W<QAbstractButton>(dialog.get(), "Close");
  }
  // A failed wait ends only this helper. Waiting for exposure makes sure the window is really up
  // before tests send it keys and clicks.
  void Open() {
    dialog->Init();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }

  // The order of members matters: they are destroyed in reverse, so the dialog goes first, while
  // the recording platform and the temporary folder still exist.
  AppData appData;
  RecordingPlatform recording;
  std::unique_ptr<Scale> dialog;
  // These point at widgets inside the dialog and must not be used once it is gone.
  QSlider* slider = nullptr;
  QLabel* label = nullptr;
  QAbstractButton* closeButton = nullptr;
};

TEST_F(ScaleDialog, OpensWithTheStepInForce) {
  EXPECT_FALSE(dialog->isVisible());
  // The dialog has its own RES, separate from the global one. It stays 0 until Init copies the
  // step in force, 3.
  EXPECT_EQ(dialog->RES, 0);
  Open();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(W<QLabel>(dialog.get(), "DPI")->text(), QStringLiteral("Screen 1920x1080 96DPI"));
  EXPECT_EQ(slider->value(), 3);
  EXPECT_EQ(dialog->RES, 3);
  EXPECT_EQ(label->text(), kLabel + QStringLiteral("1.3"));
}

TEST_F(ScaleDialog, SliderMovesUpdateTheLabel) {
  Open();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 4);
  EXPECT_EQ(label->text(), kLabel + QStringLiteral("1.4"));
  // Four presses from step 4 lead to step 0, whose text must be "1.0" and not "1".
  for (int i = 0; i < 4; ++i) QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(label->text(), kLabel + QStringLiteral("1.0"));
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(label->text(), kLabel + scaling::ScaleText(1 + slider->minimum() / 10.0));
}

TEST_F(ScaleDialog, CloseWithoutChangeHidesAndWritesNothing) {
  Open();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_Left);  // away and back: unchanged
  QTest::mouseClick(closeButton, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // What counts is the step at closing compared with the step in force, not whether the slider was
  // moved.
  EXPECT_FALSE(QFile::exists(appData.ScaleFile()));
  EXPECT_TRUE(recording.restarts.isEmpty());
  EXPECT_TRUE(recording.exits.isEmpty());
  // It opens again, as often as asked.
  Open();
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ScaleDialog, CloseWithANewStepWritesItAndRestarts) {
  const struct {
    int keyPresses;  // right (positive) or left (negative) from step 3
    QByteArray file;
  } cases[] = {{4, "7"}, {-5, "-2"}, {-3, "0"}};
  // Each round starts at 3 again, because Open runs Init and the global step is still 3: 3 + 4 =
  // 7, 3 - 5 = -2, 3 - 3 = 0. The last case shows that 0 is written like any other step.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // All rounds share one recorder, so old entries would spoil the count of one restart.
    recording.restarts.clear();
    recording.exits.clear();
    Open();
    slider->setFocus();
    for (int i = 0; i < std::abs(c.keyPresses); ++i)
      QTest::keyClick(slider, c.keyPresses > 0 ? Qt::Key_Right : Qt::Key_Left);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(appData.ReadScaleFile(), c.file);
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(recording.restarts.size(), 1);
    EXPECT_EQ(recording.restarts[0].executable, platform::ExecutablePath());
    EXPECT_TRUE(recording.restarts[0].arguments.isEmpty());
    EXPECT_EQ(recording.exits, QList<int>{0});
    // The process ends with the dialog still on screen.
    EXPECT_TRUE(dialog->isVisible());
    // The recorded exit does not end the process, so the dialog is hidden by hand before the next
    // round opens it.
    dialog->hide();
  }
}

TEST_F(ScaleDialog, FailedRestartTellsTheUserAndKeepsRunning) {
  recording.restartSucceeds = false;
  Open();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  // Must exist before the click, which may not return until the message box is answered.
  BoxWatcher boxes;
  QTest::mouseClick(closeButton, Qt::LeftButton);
  // The new step stays stored although the restart failed, so it can take effect at the next
  // start.
  EXPECT_EQ(appData.ReadScaleFile(), QByteArray("4"));
  EXPECT_EQ(recording.restarts.size(), 1);
  // The process may end only once its successor has started, otherwise the user would be left with
  // no program.
  EXPECT_TRUE(recording.exits.isEmpty());
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("перезапустить")));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ScaleDialog, ScaleFileThatCannotBeWrittenStillRestarts) {
  // The application-data folder is a file: the step cannot be stored.
  QTemporaryDir other;
  // Opening for writing creates an ordinary file at the path where the folder should be, so no
  // file can be made beneath it.
  QFile blocker(other.path() + QStringLiteral("/LumoKNX"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Replaces the value set by the fixture's AppData, whose destructor still restores the one from
  // before the test.
  qputenv("APPDATA", other.path().toLocal8Bit());
  Open();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::mouseClick(closeButton, Qt::LeftButton);
  EXPECT_EQ(recording.restarts.size(), 1);
  EXPECT_EQ(recording.exits, QList<int>{0});
}

// The Linux restart: a detached child, no shell, and without our own QT_SCALE_FACTOR.
TEST(LinuxPlatform, RestartStartsTheProgramWithoutOurScaleFactorAndWithoutAShell) {
  // This test needs the real platform, because a child process has to start.
  platform::Install(nullptr);
  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("child.json"));
  const QString marker = dir.filePath(QStringLiteral("shell-ran"));
  const QString script = dir.filePath(QStringLiteral("child.py"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The report is written under a temporary name and then renamed. Renaming is a single step, so
    // the polling loop below never finds a half-written file.
    f.write(
        "import json, os, sys\n"
        "json.dump({'argv': sys.argv[1:], 'scale': os.environ.get('QT_SCALE_FACTOR'),\n"
        "           'other': os.environ.get('LUMO_RESTART_PROBE')}, open(sys.argv[1] + '.tmp', 'w'))\n"
        "os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n");
  }
  qputenv("QT_SCALE_FACTOR", "1.7");
  // A second variable shows that the child still inherits the rest of the environment and that
  // only the scale factor is removed.
  qputenv("LUMO_RESTART_PROBE", "kept");
  // If a shell handled this argument, either touch command would create the marker file. Without
  // one, the text reaches the child unchanged.
  const QString tricky = QStringLiteral("$(touch %1); `touch %1` | ; &").arg(marker);
  const bool started = platform::Current().RestartSelf(QStringLiteral("/usr/bin/python3"), {script, report, tricky});
  // Both variables are cleared before the assertion, so a failed start does not leave them set for
  // later tests.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("LUMO_RESTART_PROBE");
  ASSERT_TRUE(started);
  QElapsedTimer clock;
  // A detached child cannot be waited for, so its report file is polled for up to 20 seconds.
  clock.start();
  while (!QFile::exists(report) && clock.elapsed() < 20000) QTest::qWait(20);
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject child = QJsonDocument::fromJson(f.readAll()).object();
  // Python's None is written as JSON null. A missing key would be undefined and fail this check,
  // so it also proves that the child reported the variable.
  EXPECT_TRUE(child.value(QStringLiteral("scale")).isNull());
  EXPECT_EQ(child.value(QStringLiteral("other")).toString(), QStringLiteral("kept"));
  const QJsonArray argv = child.value(QStringLiteral("argv")).toArray();
  // The script's own name is already cut off by sys.argv[1:], which leaves the report path and the
  // tricky text.
  ASSERT_EQ(argv.size(), 2);
  EXPECT_EQ(argv[1].toString(), tricky);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(LinuxPlatform, NothingDownloadedIsTrusted) {
  platform::Install(nullptr);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("LumoKNX_Setup.exe"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("MZ");
  f.close();
  // This platform reports that it cannot verify signatures, and VerifySignature then answers false
  // even for a file that exists, so false does not mean a bad signature was found.
  EXPECT_FALSE(platform::Current().CanVerifySignatures());
  EXPECT_FALSE(platform::Current().VerifySignature(path, QStringLiteral("Lumo")));
  // A program that does not exist must give false, since the dialog relies on this result to keep
  // running.
  EXPECT_FALSE(platform::Current().RestartSelf(dir.filePath(QStringLiteral("no-such-program")), {}));
}

TEST(LinuxPlatform, AppDataFolderFollowsTheEnvironment) {
  AppData appData;
  EXPECT_TRUE(platform::AppDataFolder().endsWith(QStringLiteral("/LumoKNX")));
  // Ties the file name spelled out in the AppData helper to the path the program uses. If they
  // differed, the dialog tests would look at the wrong file.
  EXPECT_EQ(scaling::StepFilePath(), platform::AppDataFolder() + QStringLiteral("/LumoKNX2.res"));
}
