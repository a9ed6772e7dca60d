// Window classes: title bars, the same object on reopen, the wiring of the pickers, the macro,
// speech-service, page-editor and KNX link windows, and the main window's monitor handlers and
// connection controls.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/state.h"
#include "gui/dialogs/ipm.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/mode.h"
#include "gui/dialogs/rgb.h"
#include "gui/dialogs/sonos.h"
#include "gui/dialogs/speed.h"
#include "gui/dialogs/tms.h"
#include "gui/dialogs/tts.h"
#include "gui/files/esf.h"
#include "gui/files/proj.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/link/knx.h"
#include "gui/link/tcp_monitor.h"
#include "gui/link/uploader.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"
#include "gui/shell/scale.h"
#include "support/test_support.h"

namespace {

// True as soon as one of the given bits is set, so false means that all of them are absent. To
// show that all are present, the tests check each flag separately.
bool HasTitleButtons(const QMainWindow& w, Qt::WindowFlags buttons) { return (w.windowFlags() & buttons) != 0; }

constexpr Qt::WindowFlags kButtons =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// One window of every dialog class: the twelve whose title bars lose their buttons, and the
// two pickers, which keep the default title bar.
struct Dialogs {
  Macro macroW;
  Tts ttsW;
  ::Ts tsW;
  Sonos sonosW;
  Knx knxW;
  Mode modeW;
  Rgb rgbW;
  Scale scaleW;
  Kelv kelvW;
  Ipm ipmW;
  Speed speedW;
  Tms tmsW;
  Esf esfW;
  Proj projW;
  // The pointers lead to members of this object, so the lists must not be used after it is gone.
  std::vector<QMainWindow*> Cleared() {
    return {&macroW, &ttsW, &tsW, &sonosW, &knxW, &modeW, &rgbW, &scaleW, &kelvW, &ipmW, &speedW, &tmsW};
  }
  std::vector<QMainWindow*> Pickers() { return {&esfW, &projW}; }
};

// The main window with what its constructor may rely on: the scale dialog, a scale from the
// scale file (no dialog at construction) and the controller connection.
class MainWindowTest : public ::testing::Test {
 protected:
  // The globals are filled before Main is built, because its constructor may read them. They are
  // plain pointers; the objects belong to the fixture's unique_ptr members.
  void SetUp() override {
    RESF = true;
    scaleDialog = std::make_unique<Scale>();
    scale = scaleDialog.get();
    uploader = std::make_unique<Uploader>();
    UP = uploader.get();
    knxMonitor = std::make_unique<TCP_Knx>();
    TCP_KNX = knxMonitor.get();
    main = std::make_unique<Main>();
    window = main.get();
  }
  // Clears the globals while the objects still exist. The objects go afterwards with the fixture,
  // in reverse order of declaration, so the main window is destroyed before the connection and the
  // scale dialog it was built on.
  void TearDown() override {
    window = nullptr;
    scale = nullptr;
    UP = nullptr;
    TCP_KNX = nullptr;
  }

  // The order of these members decides the order of destruction; main has to stay last.
  std::unique_ptr<Scale> scaleDialog;
  std::unique_ptr<Uploader> uploader;
  std::unique_ptr<TCP_Knx> knxMonitor;
  std::unique_ptr<Main> main;
};

}  // namespace

TEST(WindowClasses, TwelveDialogsHaveNoTitleButtonsTheOthersKeepTheDefault) {
  Dialogs d;
  for (QMainWindow* w : d.Cleared()) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(HasTitleButtons(*w, kButtons));
    // The title itself stays; the buttons alone are taken away.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(w->windowIcon().isNull());
  }
  for (QMainWindow* w : d.Pickers()) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowIcon().isNull());
  }
}

namespace {

// What a window's Motif hints (the _MOTIF_WM_HINTS property, read by xprop) let the window
// manager offer. A function the hints leave unnamed is the window manager's to offer, so only
// hints that name the functions can take a button away.
struct Offered {
  bool minimise = true, maximise = true, close = true;
};
// Reads a line such as "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x1, 0x6, 0x0": flags, functions and
// decorations come first, in hex. On a problem it sets error and leaves it alone otherwise, so the
// caller has to pass an empty string and check it afterwards.
Offered OfferedByMotifHints(const QString& xpropLine, QString* error) {
  const int equals = xpropLine.indexOf(QLatin1Char('='));
  QList<quint32> values;
  for (const QString& part : xpropLine.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    values << part.trimmed().toUInt(&ok, 16);
    if (!ok) break;
  }
  Offered offered;
  // xprop prints no values when the window lacks the property. The result then still says that all
  // is offered, and the error text is what tells the two cases apart.
  if (equals < 0 || values.size() < 3) {
    *error = QStringLiteral("no Motif hints: ") + xpropLine;
    return offered;
  }
  const quint32 flags = values[0], functions = values[1], decorations = values[2];
  constexpr quint32 kFunctions = 1, kDecorations = 2, kAll = 1;
  // The lowest bit turns the meaning round: with it set, the other bits name what is taken away.
  // Functions 0x6 allow neither 8, 16 nor 32, so no button is offered; 0x1 allows all of them, and
  // 0x9 all but 8, the minimise function.
  auto allowed = [](quint32 set, quint32 bit) { return (set & kAll) ? !(set & bit) : (set & bit) != 0; };
  // Without this flag the functions value carries no meaning, and the defaults stay at true.
  if (flags & kFunctions) {
    offered.minimise = allowed(functions, 8);
    offered.maximise = allowed(functions, 16);
    offered.close = allowed(functions, 32);
  }
  // Decorations may only ask for less than the functions allow.
  if ((flags & kDecorations) &&
      ((allowed(decorations, 32) && !offered.minimise) || (allowed(decorations, 64) && !offered.maximise)))
    *error = QStringLiteral("a button decorated for a function not allowed: ") + xpropLine;
  return offered;
}

}  // namespace

// On X11 the title bars reach the window manager as Motif hints: the twelve dialogs offer no
// minimise, maximise or close, the pickers all three. Run on Xvfb, read back by xprop.
TEST(WindowClasses, TitleBarsReachTheX11WindowManager) {
  // The test has two halves. Outside X11 it starts itself again on a virtual X server and passes
  // on the result; the rest of the body runs in that child process.
  if (!testing_support::OnXChild()) {
    if (!QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))) GTEST_SKIP() << "needs xvfb-run";
    if (!QFile::exists(QStringLiteral("/usr/bin/xprop"))) GTEST_SKIP() << "needs xprop (x11-utils)";
    // The filter has to name this very test; after a rename it must be changed here as well.
    const auto r = testing_support::RunTestOnX(QStringLiteral("WindowClasses.TitleBarsReachTheX11WindowManager"),
                                               QStringLiteral("1280x1024"));
    EXPECT_TRUE(testing_support::ChildPassed(r)) << r.out.toStdString() << r.err.toStdString();
    return;
  }
  // Makes sure that the child really talks to X11, since no other platform plugin would set the
  // property.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  Dialogs d;
  struct Case {
    QMainWindow* w;
    bool buttons;
  };
  std::vector<Case> cases;
  for (QMainWindow* w : d.Cleared()) cases.push_back({w, false});
  for (QMainWindow* w : d.Pickers()) cases.push_back({w, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->objectName().toStdString());
    // As the start-up makes them: a fixed size, application-modal.
    c.w->setFixedSize(c.w->size());
    // Limited to the twelve dialogs; the pickers are shown without modality.
    if (!c.buttons) c.w->setWindowModality(Qt::ApplicationModal);
    c.w->show();
    // The window has to be up before xprop reads its property from the X server.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.w));
    const auto read = testing_support::Run(
        QStringLiteral("/usr/bin/xprop"),
        {QStringLiteral("-id"), QStringLiteral("0x%1").arg(c.w->winId(), 0, 16), QStringLiteral("_MOTIF_WM_HINTS")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QString error;
    const Offered offered = OfferedByMotifHints(QString::fromLatin1(read.out).trimmed(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(offered.minimise, c.buttons) << read.out.toStdString();
    EXPECT_EQ(offered.maximise, c.buttons) << read.out.toStdString();
    EXPECT_EQ(offered.close, c.buttons) << read.out.toStdString();
    // Hidden again, so that no application-modal window is still up when the next one is shown.
    c.w->hide();
  }
}

// The counterpart to the dialogs: the hints that are cleared there must remain on the main window.
TEST_F(MainWindowTest, MainWindowKeepsTheDefaultTitleBar) {
  EXPECT_TRUE(main->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(main->windowFlags() & Qt::WindowCloseButtonHint);
}

// Init shows the window, its Close button hides it, and the next Init shows the same object.
TEST_F(MainWindowTest, DialogsClosedAndReopenedAreTheSameObject) {
  Macro macroW;
  Tts ttsW;
  ::Ts tsW;
  Knx knxW;
  Proj projW;
  PROJECT.Devices["Zone1"]["Кухня"] = Ordered::object();  // the page editor opens on a project with rooms
  struct Case {
    QMainWindow* w;
    std::function<void()> init;
  };
  const Case cases[] = {
      {&macroW, [&] { macroW.Init(); }},
      {&ttsW, [&] { ttsW.Init(); }},
      {&tsW, [&] { tsW.Init(); }},
      {&knxW, [&] { knxW.Init(); }},
      {&projW, [&] { projW.Init(QStringLiteral("macro")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->objectName().toStdString());
    // Building a window must not show it; that is left to Init.
    EXPECT_FALSE(c.w->isVisible());
    c.init();
    EXPECT_TRUE(c.w->isVisible());
    if (c.w == &tsW)
      c.w->close();  // the page editor has no Close button of its own
    else
      QTest::mouseClick(::W<QPushButton>(c.w, "Close"), Qt::LeftButton);
    EXPECT_FALSE(c.w->isVisible());
    // The second Init runs on the same object, so anything the first one filled or connected has
    // to bear being done again.
    c.init();
    EXPECT_TRUE(c.w->isVisible());
    c.w->hide();
  }
  // Init stored the name of the window the picker was opened for, and closing and reopening kept
  // it.
  EXPECT_EQ(projW.Return, QStringLiteral("macro"));
}

// The page editor measures the vertical extent of its table once it is built; the pickers start
// with no target.
TEST(WindowClasses, PageEditorMeasuresItsTableAndPickersStartWithoutTarget) {
  Esf esfW;
  EXPECT_FALSE(esfW.Return.has_value());
  Proj projW;
  EXPECT_FALSE(projW.Return.has_value());
  ::Ts tsW;
  QTableWidget* port = ::W<QTableWidget>(&tsW, "Port");
  // Top is the table's upper edge and Bottom its lower one: with y at 50 and a height of 300 they
  // would be 50 and 350.
  EXPECT_EQ(tsW.Top, port->y());
  EXPECT_EQ(tsW.Bottom, port->y() + port->height());
  EXPECT_LT(tsW.Top, tsW.Bottom);
}

// The maps give the link type that follows the current one. The TP ring runs through all four: TP,
// TP Server, IP, Multicast and back to TP. The IP ring switches between IP and Multicast, and the
// two TP types lead into it through Multicast.
TEST_F(MainWindowTest, KnxLinkRingFollowsTheControllerOptions) {
  Knx knxW;
  EXPECT_FALSE(knxW.Changing);
  EXPECT_FALSE(knxW.Type.has_value());
  const QMap<QString, QString> tp{{"TP", "TP Server"}, {"TP Server", "IP"}, {"IP", "Multicast"}, {"Multicast", "TP"}};
  const QMap<QString, QString> ip{
      {"TP", "Multicast"}, {"TP Server", "Multicast"}, {"IP", "Multicast"}, {"Multicast", "IP"}};
  EXPECT_EQ(knxW.TypeTP, tp);
  EXPECT_EQ(knxW.TypeIP, ip);
  struct Case {
    const char* options;
    bool ipRing;
  };
  // Only the options with "IP" after the comma select the IP ring; empty options fall back to the
  // TP ring.
  for (const Case c : {Case{"150,TP", false}, Case{"150,IP", true}, Case{"", false}, Case{"TP Server", false}}) {
    SCOPED_TRACE(c.options);
    OPTIONS = QString::fromLatin1(c.options);
    knxW.Init();
    ASSERT_TRUE(knxW.Type.has_value());
    EXPECT_EQ(*knxW.Type, c.ipRing ? ip : tp);
    knxW.Close_clicked();
  }
  // OPTIONS is a global, so it is emptied to keep the last case out of later tests.
  OPTIONS.clear();
}

TEST(WindowClasses, EsfPickerFillsSortedAndOpenRefills) {
  Esf esfW;
  ESF = QStringList{"2/1/1 Licht Küche", "1/0/0 Alles aus", "10/2/3 Jalousie"};
  esfW.Fill();
  QListWidget* list = ::W<QListWidget>(&esfW, "Esf");
  ASSERT_EQ(list->count(), 3);
  // Sorted as text, not by number: "10/2/3" comes before "2/1/1" because 1 sorts before 2.
  EXPECT_EQ(list->item(0)->text(), "1/0/0 Alles aus");
  EXPECT_EQ(list->item(1)->text(), "10/2/3 Jalousie");
  EXPECT_EQ(list->item(2)->text(), "2/1/1 Licht Küche");
  esfW.Fill();
  EXPECT_EQ(list->count(), 3) << "Fill empties the list first";
  // Open starts a new import: the old entries are gone (no file is chosen here).
  QTest::mouseClick(::W<QPushButton>(&esfW, "Open"), Qt::LeftButton);
  // Both the global list and the displayed one are emptied, even though no file follows.
  EXPECT_TRUE(ESF.isEmpty());
  EXPECT_EQ(list->count(), 0);
  esfW.show();
  QTest::mouseClick(::W<QPushButton>(&esfW, "Close"), Qt::LeftButton);
  EXPECT_FALSE(esfW.isVisible());
}

TEST_F(MainWindowTest, ConnectionControlsFollowTheConnectionState) {
  // These controls serve to find and choose a controller, so they are disabled while connected;
  // the second list works exactly the other way round.
  const char* const onWhileDisconnected[] = {"Scan", "Connect", "CNTRL_IP", "Connections"};
  const char* const offWhileDisconnected[] = {"Disconnect", "Up",   "Dl",          "KNX_IP_Type", "KNX_Start",
                                              "KNX_Stop",   "Pass", "KNX_Refresh", "KNX_Scroll",  "LUMO_Scroll"};
  // Runs through both changes, to disconnected and back, so a control that is switched in one
  // direction only gets noticed.
  for (bool connected : {true, false, true}) {
    SCOPED_TRACE(connected ? "connected" : "disconnected");
    connected ? Key_Enable() : Key_Disable();
    for (const char* n : onWhileDisconnected) EXPECT_EQ(::W<QWidget>(main.get(), n)->isEnabled(), !connected) << n;
    for (const char* n : offWhileDisconnected) EXPECT_EQ(::W<QWidget>(main.get(), n)->isEnabled(), connected) << n;
  }
}

TEST(WindowClasses, ConnectionControlsNeedTheMainWindow) {
  // Set here explicitly, because window is a global and the test must not depend on what ran
  // before it.
  window = nullptr;
  EXPECT_THROW(Key_Disable(), Error);
  EXPECT_THROW(Key_Enable(), Error);
}

TEST_F(MainWindowTest, StatusLineShowsTheText) {
  State(QStringLiteral("Сканирую..."));
  EXPECT_EQ(::W<QLabel>(main.get(), "State")->text(), QStringLiteral("Сканирую..."));
}

TEST_F(MainWindowTest, MonitorClearAndScrollButtons) {
  // Both monitors go through the same steps; the member pointers choose the list, the flag and the
  // handlers.
  struct Case {
    const char* list;
    const char* button;
    bool Main::*scrolling;
    void (Main::*clear)();
    void (Main::*scroll)();
  };
  const Case cases[] = {
      {"KNX_Tcp", "KNX_Scroll", &Main::KNX_IsScroll, &Main::KNX_Clear_Click, &Main::KNX_Scroll_Click},
      {"LUMO_Tcp", "LUMO_Scroll", &Main::LUMO_IsScroll, &Main::LUMO_Clear_Click, &Main::LUMO_Scroll_Click},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    QListWidget* list = ::W<QListWidget>(main.get(), c.list);
    list->addItems({"a", "b"});
    (main.get()->*c.clear)();
    EXPECT_EQ(list->count(), 0);
    QPushButton* button = ::W<QPushButton>(main.get(), c.button);
    // Scrolling is on from the start, so the first click has to switch it off.
    ASSERT_TRUE(main.get()->*c.scrolling);
    (main.get()->*c.scroll)();
    EXPECT_FALSE(main.get()->*c.scrolling);
    // The button shows the present state: "||" while scrolling is stopped and the arrow while it
    // runs.
    EXPECT_EQ(button->text(), "||");
    (main.get()->*c.scroll)();
    EXPECT_TRUE(main.get()->*c.scrolling);
    EXPECT_EQ(button->text(), QStringLiteral("▶"));
  }
}

TEST_F(MainWindowTest, ChosenControllerGoesIntoTheAddressField) {
  QComboBox* connections = ::W<QComboBox>(main.get(), "Connections");
  connections->addItems({"127.0.0.5", "127.0.0.9"});
  connections->setCurrentIndex(1);
  // Called directly, so the address is taken from the entry selected above.
  main->Connections_Changed();
  EXPECT_EQ(::W<QLineEdit>(main.get(), "CNTRL_IP")->text(), "127.0.0.9");
}

// A line is split at its dots: "Zone2.Кухня.Свет.1 ON" gives the zone, the room and the device,
// and the rest is ignored. A line with fewer than three parts, such as "Zone3.Hall", changes
// nothing, not even the zone. While Changing is set, a complete line has no effect either.
TEST_F(MainWindowTest, MonitorLineSelectsItsDevice) {
  struct Case {
    const char* line;
    bool changing;
    const char* station;
    std::optional<QString> room;
    std::optional<QString> device;
  };
  const Case cases[] = {
      {"Zone2.Кухня.Свет.1 ON", false, "Zone2", QStringLiteral("Кухня"), QStringLiteral("Свет")},
      {"Zone3.Hall", false, "Zone1", std::nullopt, std::nullopt},
      {"Zone2.Кухня.Свет", true, "Zone1", std::nullopt, std::nullopt},
  };
  struct List {
    const char* name;
    void (Main::*click)();
  };
  for (const List l : {List{"KNX_Tcp", &Main::KNX_Tcp_Click}, List{"LUMO_Tcp", &Main::LUMO_Tcp_Click}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.name) + " " + c.line);
      // Starts each case from the same selection, so that an ignored click can be told from one
      // that selected something.
      PROJECT.Station_Cur = QStringLiteral("Zone1");
      PROJECT.Room_Cur.reset();
      PROJECT.Device_Cur.reset();
      main->Changing = c.changing;
      QListWidget* list = ::W<QListWidget>(main.get(), l.name);
      list->clear();
      list->addItem(QString::fromUtf8(c.line));
      list->setCurrentRow(0);
      (main.get()->*l.click)();
      // Reset at once, as the flag belongs to the main window that all cases share.
      main->Changing = false;
      EXPECT_EQ(PROJECT.Station_Cur, QString::fromLatin1(c.station));
      EXPECT_EQ(PROJECT.Room_Cur, c.room);
      EXPECT_EQ(PROJECT.Device_Cur, c.device);
    }
  }
}

TEST_F(MainWindowTest, KnxTypeButtonOpensTheLinkDialog) {
  Knx knxW;
  // The button reaches the dialog through this global. It points to a local object here and is
  // cleared at the end of the test, before that object is destroyed.
  knx = &knxW;
  main->KNX_IP_Type_Click();
  EXPECT_TRUE(knxW.isVisible());
  // A set ring shows that the dialog was opened through Init and not just made visible.
  EXPECT_TRUE(knxW.Type.has_value());
  knxW.hide();
  knx = nullptr;
}

TEST_F(MainWindowTest, PagesButtonOpensThePageEditor) {
  ::Ts tsW;
  // The same arrangement as for the link dialog: a local window lent to the global and taken back
  // before it is destroyed.
  ts = &tsW;
  PROJECT.Devices["Zone1"]["Кухня"] = Ordered::object();
  main->TS_Click();
  EXPECT_TRUE(tsW.isVisible());
  tsW.hide();
  ts = nullptr;
}
