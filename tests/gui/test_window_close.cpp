// Every dialog closed by the window system (the close a window manager asks for on Alt+F4 or
// its own title-bar button) ends as its own closing button ends it: one table of dialogs and
// outcomes, each run once with the button and once with the window system's close, with the
// last edit still open in its cell editor. And a dialog the window system minimises comes back.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "gui/dialogs/macro.h"
#include "gui/dialogs/tts.h"
#include "gui/pages/ts_window.h"
#include "option_dialog_fixture.h"
#include "support/test_support.h"

namespace {

using testing_support::Eventually;

// How a use of a dialog ends: a click on its own closing button, or the window system's close.
using Closer = std::function<void(QMainWindow*)>;

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

void PressOwnButton(QMainWindow* dialog) {
  auto* button = dialog->findChild<QPushButton*>(QStringLiteral("Close"));
  if (!button) button = dialog->findChild<QPushButton*>(QStringLiteral("Upload"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  Settle();
}

// What the window manager's close request becomes in Qt: a close of the platform window, which
// the widget receives as a spontaneous close event.
void CloseFromWindowSystem(QMainWindow* dialog) {
  ASSERT_NE(dialog->windowHandle(), nullptr);
  dialog->windowHandle()->close();
  Settle();
}

// Opens the editor of a cell as the installer does (a click, or a double click where a click
// does nothing) and types over its text, leaving the editor open.
void TypeOpen(QTableWidget* table, int row, int column, const QString& text, bool doubleClick = false) {
  table->scrollTo(table->model()->index(row, column));
  const QPoint at = table->visualRect(table->model()->index(row, column)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  if (doubleClick) QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  auto* line = qobject_cast<QLineEdit*>(fixture::OpenEditor(table));
  ASSERT_NE(line, nullptr) << "no editor at " << row << "," << column;
  line->selectAll();
  line->del();
  line->insert(text);
}

// Makes a dialog the active window, so that a click on its button takes the focus from an open
// cell editor. (The offscreen platform keeps a hidden window as its focus window, so a request
// to activate it again alone changes nothing.)
void Activate(QMainWindow* dialog) {
  dialog->activateWindow();
  QApplication::setActiveWindow(dialog);
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
  EXPECT_EQ(QApplication::activeWindow(), dialog);
}

class WindowSystemClose : public option_fixture::SampleDevices {
 protected:
  void SetUp() override {
    SampleDevices::SetUp();
    for (QMainWindow* w : std::initializer_list<QMainWindow*>{macroW.get(), ttsW.get(), tsW.get()}) {
      w->setFixedSize(w->size());
      w->setWindowModality(Qt::ApplicationModal);
    }
    macro = macroW.get();
    tts = ttsW.get();
    ts = tsW.get();
    conditioner = AddConditioner();
    light = Add(QStringLiteral("RGB RGB-лента"));
    white = Add(QStringLiteral("Tunable_white Светильник CCT"));
    player = Add(QStringLiteral("+Sonos Плеер"));
    tv = Add(QStringLiteral("+TV Телевизор"));
    scene = Add(QStringLiteral("Macro Макрос"));
    voice = Add(QStringLiteral("+Voice Голосовой сервис"));
    W<QLabel>(&M(), "Controller_Ver")->setText(QStringLiteral("3.1"));  // no version notice
  }
  void TearDown() override {
    for (QMainWindow* w : std::initializer_list<QMainWindow*>{macro, tts, ts}) w->hide();
    macro = nullptr;
    tts = nullptr;
    ts = nullptr;
    SampleDevices::TearDown();
  }
  void Use(const QString& device) {
    PROJECT.Device_Cur = device;
    M().Show();
  }
  // Gives a parameter of a device its option string and opens its dialog from the port table,
  // the dialog active as under the installer's hands.
  QMainWindow* Open(const QString& device, const char* param, const char* option, QMainWindow* dialog) {
    Use(device);
    Given(param, {{"OPT", option}});
    OpenFromPort(param);
    EXPECT_TRUE(dialog->isVisible()) << param;
    Activate(dialog);
    return dialog;
  }
  QString OptOf(const QString& device, const char* param) {
    return Q(
        Room(PROJECT.Station_Cur, *PROJECT.Room_Cur).at(S(device)).at("INST").at(param).at("OPT").get<std::string>());
  }

  std::unique_ptr<Macro> macroW = std::make_unique<Macro>();
  std::unique_ptr<Tts> ttsW = std::make_unique<Tts>();
  std::unique_ptr<::Ts> tsW = std::make_unique<::Ts>();
  QString conditioner, light, white, player, tv, scene, voice;
};

}  // namespace

TEST_F(WindowSystemClose, EndsAsTheDialogsOwnButtonEndsIt) {
  struct Case {
    const char* what;
    QMainWindow* dialog;
    std::function<void(const Closer&)> run;  // opens, edits, ends with the closer
    std::function<QString()> result;         // what the project holds afterwards
    QString expected;
    bool staysOpen;
  };
  const QString codes = QStringLiteral("mode|auto=0,cool=3,fan_only=9,heat=1,eco=2,dry=14");
  const Case cases[] = {
      {"rgb: a typed address is stored", rgb,
       [&](const Closer& close) {
         Open(light, "rgb", "rgb|R=1/1/1", rgb);
         TypeOpen(Table(rgb), 2, 1, QStringLiteral("1/2/3"));
         close(rgb);
       },
       [&] { return OptOf(light, "rgb"); }, QStringLiteral("rgb|R=1/1/1,RS=,G=1/2/3,GS=,B=,BS="), false},
      {"rgb: a refused address keeps the stored one", rgb,
       [&](const Closer& close) {
         Open(light, "rgb", "rgb|R=1/1/1", rgb);
         TypeOpen(Table(rgb), 1, 1, QStringLiteral("1/2/300"));
         close(rgb);
       },
       [&] { return OptOf(light, "rgb"); }, QStringLiteral("rgb|R=1/1/1,RS=,G=,GS=,B=,BS="), false},
      {"kelvin: a typed address is stored", kelv,
       [&](const Closer& close) {
         Open(white, "temperature_k", "kelvin|", kelv);
         TypeOpen(Table(kelv), 2, 2, QStringLiteral("3/4/5"));
         close(kelv);
       },
       [&] { return OptOf(white, "temperature_k"); }, QStringLiteral("kelvin|W=,WS=,C=,CS=3/4/5"), false},
      {"mode: a typed code is stored", mode,
       [&](const Closer& close) {
         Open(conditioner, "thermostat", qPrintable(codes), mode);
         TypeOpen(Table(mode), 2, 1, QStringLiteral(" 17"), true);
         close(mode);
       },
       [&] { return OptOf(conditioner, "thermostat"); },
       QStringLiteral("mode|auto=0,cool= 17,fan_only=9,heat=1,eco=2,dry=14"), false},
      {"mode: a code that is no number keeps it open", mode,
       [&](const Closer& close) {
         Open(conditioner, "thermostat", qPrintable(codes), mode);
         TypeOpen(Table(mode), 2, 1, QStringLiteral("x"), true);
         close(mode);
         EXPECT_EQ(Text(mode, 2, 1), "ошибка");
       },
       [&] { return OptOf(conditioner, "thermostat"); }, codes, true},
      {"speed: a typed code is stored", speed,
       [&](const Closer& close) {
         Open(conditioner, "fan_speed", "speed|low=1", speed);
         TypeOpen(Table(speed), 6, 1, QStringLiteral("+6"), true);
         close(speed);
       },
       [&] { return OptOf(conditioner, "fan_speed"); }, QStringLiteral("speed|low=1,turbo=+6"), false},
      {"speed: two equal codes keep it open", speed,
       [&](const Closer& close) {
         Open(conditioner, "fan_speed", "speed|low=1", speed);
         TypeOpen(Table(speed), 3, 1, QStringLiteral("1"), true);
         close(speed);
       },
       [&] { return OptOf(conditioner, "fan_speed"); }, QStringLiteral("speed|low=1"), true},
      {"sonos: a typed link is stored", son,
       [&](const Closer& close) {
         Open(player, "channel", "son|", son);
         TypeOpen(Table(son), 1, 2, QStringLiteral("radio.example/one"));
         close(son);
       },
       [&] { return OptOf(player, "channel"); }, QStringLiteral("son|x-rincon-mp3radio://radio.example/one"), false},
      {"ipm: typed addresses are stored", ipm,
       [&](const Closer& close) {
         Open(tv, "on", "ipm|10.0.0.9,00:11:22:33:44:55", ipm);
         TypeOpen(Table(ipm), 0, 1, QStringLiteral("10.0.0.10"));
         close(ipm);
       },
       [&] { return OptOf(tv, "on"); }, QStringLiteral("ipm|10.0.0.10,00:11:22:33:44:55"), false},
      {"ipm: an unreadable address keeps it open, storing nothing", ipm,
       [&](const Closer& close) {
         Open(tv, "on", "ipm|10.0.0.9,00:11:22:33:44:55", ipm);
         TypeOpen(Table(ipm), 0, 1, QStringLiteral("10.0.1"));
         close(ipm);
         EXPECT_EQ(Text(ipm, 0, 1), "10.0.0.9");
       },
       [&] { return OptOf(tv, "on"); }, QStringLiteral("ipm|10.0.0.9,00:11:22:33:44:55"), true},
      {"ip: an address out of range is refused and the stored one kept", ipm,
       [&](const Closer& close) {
         Open(player, "on", "ip|10.0.0.7", ipm);
         TypeOpen(Table(ipm), 0, 1, QStringLiteral("10.256.0.1"));
         close(ipm);
       },
       [&] { return OptOf(player, "on"); }, QStringLiteral("ip|10.0.0.7"), false},
      {"macro: a good step is stored", macro,
       [&](const Closer& close) {
         Open(scene, "on", "macro|1/1/1:1:bit", macro);
         TypeOpen(Table(macro), 2, 1, QStringLiteral("1/2/3"));
         close(macro);
       },
       [&] { return OptOf(scene, "on"); }, QStringLiteral("macro|1/1/1:1:bit,1/2/3:0:bit"), false},
      {"macro: a failing step keeps it open", macro,
       [&](const Closer& close) {
         Open(scene, "on", "macro|1/1/1:1:bit", macro);
         TypeOpen(Table(macro), 1, 1, QStringLiteral("32/0/0"));
         close(macro);
       },
       [&] { return OptOf(scene, "on"); }, QStringLiteral("macro|ошибка:1:bit"), true},
      {"tts: a typed password is stored as typed", tts,
       [&](const Closer& close) {
         Open(voice, "tts", "tts|Login:op", tts);
         TypeOpen(Table(tts), 1, 1, QStringLiteral("s3cr:et x"));
         close(tts);
       },
       [&] { return OptOf(voice, "tts"); }, QStringLiteral("tts|Login:op&Password:s3cr:et x"), false},
      {"page editor: a typed title is applied", ts,
       [&](const Closer& close) {
         M().TS_Click();
         ASSERT_TRUE(ts->isVisible());
         Activate(ts);
         TypeOpen(W<QTableWidget>(ts, "Name"), 1, 0, QStringLiteral("Кухня"));
         close(ts);
       },
       [&] { return Q(PROJECT.Ts.at("Zone1.Kitchen").at("NAME").get<std::string>()); }, QStringLiteral("Кухня"), false},
      {"thermostat make-up: the choices shape the new device", tms,
       [&](const Closer& close) {
         QTimer::singleShot(50, [&] {
           QTableWidget* port = Table(tms);
           QTest::mouseClick(port->viewport(), Qt::LeftButton, {},
                             port->visualRect(port->model()->index(1, 1)).center());
           close(tms);
         });
         PickType(QStringLiteral("Conditioner Кондиционер"));
         M().Device_Add();
         CloseEditors();
       },
       [&] {
         return Q(
             Room(PROJECT.Station_Cur, *PROJECT.Room_Cur).at(S(*PROJECT.Device_Cur)).at("CODE").get<std::string>());
       },
       QStringLiteral("cnd_ms"), false},
  };
  const std::pair<const char*, Closer> closers[] = {{"own button", PressOwnButton},
                                                    {"window system", CloseFromWindowSystem}};
  for (const Case& c : cases) {
    for (const auto& [how, closer] : closers) {
      SCOPED_TRACE(std::string(c.what) + ", closed by the " + how);
      c.run(closer);
      EXPECT_EQ(c.dialog->isVisible(), c.staysOpen);
      EXPECT_EQ(c.result(), c.expected);
      EXPECT_EQ(fixture::OpenEditor(Table(c.dialog)), nullptr) << "no editor left open";
      c.dialog->hide();
      Settle();
    }
  }
}

// A dialog that the window system minimises is shown again: while it holds all input, a
// minimised dialog would leave the program frozen with nothing on screen to say why.
TEST_F(WindowSystemClose, AMinimisedDialogComesBack) {
  const std::pair<QMainWindow*, std::function<void()>> uses[] = {
      {rgb, [&] { Open(light, "rgb", "rgb|", rgb); }},
      {ipm, [&] { Open(tv, "on", "ipm|", ipm); }},
      {macro, [&] { Open(scene, "on", "macro|", macro); }},
      {ts, [&] { M().TS_Click(); }},
  };
  for (const auto& [dialog, open] : uses) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    open();
    ASSERT_TRUE(dialog->isVisible());
    // On this platform as on X11, the platform window reports the new state back to the widget.
    dialog->windowHandle()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(Eventually([&] { return !dialog->isMinimized(); }, 2000));
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
    Settle();
  }
  // A hidden dialog stays as it is.
  rgb->hide();
  rgb->setWindowState(Qt::WindowMinimized);
  Settle();
  EXPECT_FALSE(rgb->isVisible());
  rgb->setWindowState(Qt::WindowNoState);
}
