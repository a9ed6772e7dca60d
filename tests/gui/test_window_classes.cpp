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
#include <functional>
#include <memory>

#include "gui/app/appearance.h"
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
#include "gui/link/controls.h"
#include "gui/link/knx.h"
#include "gui/link/threads.h"
#include "gui/pages/ts_window.h"
#include "gui/main/main_window.h"
#include "gui/app/instances.h"
#include "gui/app/scale.h"
#include "core/base/state.h"

namespace {

bool HasTitleButtons(const QMainWindow& w, Qt::WindowFlags buttons) { return (w.windowFlags() & buttons) != 0; }

constexpr Qt::WindowFlags kButtons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                     Qt::WindowCloseButtonHint;

// The main window with what its constructor may rely on: the scale dialog, a scale from the
// scale file (no dialog at construction) and the controller connection.
class MainWindowTest : public ::testing::Test {
 protected:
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
  void TearDown() override {
    window = nullptr;
    scale = nullptr;
    UP = nullptr;
    TCP_KNX = nullptr;
  }

  std::unique_ptr<Scale> scaleDialog;
  std::unique_ptr<Uploader> uploader;
  std::unique_ptr<TCP_Knx> knxMonitor;
  std::unique_ptr<Main> main;
};

}  // namespace

TEST(WindowClasses, TwelveDialogsHaveNoTitleButtonsTheOthersKeepTheDefault) {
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
  QMainWindow* cleared[] = {&macroW, &ttsW, &tsW, &sonosW, &knxW, &modeW, &rgbW, &scaleW, &kelvW, &ipmW, &speedW, &tmsW};
  for (QMainWindow* w : cleared) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(HasTitleButtons(*w, kButtons));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(w->windowIcon().isNull());
  }
  Esf esfW;
  Proj projW;
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{&esfW, &projW}) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowIcon().isNull());
  }
}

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
  main->Model.Devices["Zone1"]["Кухня"] = Ordered::object();  // the page editor opens on a project with rooms
  struct Case {
    QMainWindow* w;
    std::function<void()> init;
  };
  const Case cases[] = {
      {&macroW, [&] { macroW.Init(); }}, {&ttsW, [&] { ttsW.Init(); }},
      {&tsW, [&] { tsW.Init(); }},       {&knxW, [&] { knxW.Init(); }},
      {&projW, [&] { projW.Init(QStringLiteral("macro")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->objectName().toStdString());
    EXPECT_FALSE(c.w->isVisible());
    c.init();
    EXPECT_TRUE(c.w->isVisible());
    if (c.w == &tsW)
      c.w->close();  // the page editor has no Close button of its own
    else
      QTest::mouseClick(::W<QPushButton>(c.w, "Close"), Qt::LeftButton);
    EXPECT_FALSE(c.w->isVisible());
    c.init();
    EXPECT_TRUE(c.w->isVisible());
    c.w->hide();
  }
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
  EXPECT_EQ(tsW.Top, port->y());
  EXPECT_EQ(tsW.Bottom, port->y() + port->height());
  EXPECT_LT(tsW.Top, tsW.Bottom);
}

TEST_F(MainWindowTest, KnxLinkRingFollowsTheControllerOptions) {
  Knx knxW;
  EXPECT_FALSE(knxW.Changing);
  EXPECT_FALSE(knxW.Type.has_value());
  const QMap<QString, QString> tp{{"TP", "TP Server"}, {"TP Server", "IP"}, {"IP", "Multicast"}, {"Multicast", "TP"}};
  const QMap<QString, QString> ip{{"TP", "Multicast"}, {"TP Server", "Multicast"}, {"IP", "Multicast"}, {"Multicast", "IP"}};
  EXPECT_EQ(knxW.TypeTP, tp);
  EXPECT_EQ(knxW.TypeIP, ip);
  struct Case {
    const char* options;
    bool ipRing;
  };
  for (const Case c : {Case{"150,TP", false}, Case{"150,IP", true}, Case{"", false}, Case{"TP Server", false}}) {
    SCOPED_TRACE(c.options);
    OPTIONS = QString::fromLatin1(c.options);
    knxW.Init();
    ASSERT_TRUE(knxW.Type.has_value());
    EXPECT_EQ(*knxW.Type, c.ipRing ? ip : tp);
    knxW.Close_clicked();
  }
  OPTIONS.clear();
}

TEST(WindowClasses, EsfPickerFillsSortedAndOpenRefills) {
  Esf esfW;
  ESF = QStringList{"2/1/1 Licht Küche", "1/0/0 Alles aus", "10/2/3 Jalousie"};
  esfW.Fill();
  QListWidget* list = ::W<QListWidget>(&esfW, "Esf");
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "1/0/0 Alles aus");
  EXPECT_EQ(list->item(1)->text(), "10/2/3 Jalousie");
  EXPECT_EQ(list->item(2)->text(), "2/1/1 Licht Küche");
  esfW.Fill();
  EXPECT_EQ(list->count(), 3) << "Fill empties the list first";
  // Open starts a new import: the old entries are gone (no file is chosen here).
  QTest::mouseClick(::W<QPushButton>(&esfW, "Open"), Qt::LeftButton);
  EXPECT_TRUE(ESF.isEmpty());
  EXPECT_EQ(list->count(), 0);
  esfW.show();
  QTest::mouseClick(::W<QPushButton>(&esfW, "Close"), Qt::LeftButton);
  EXPECT_FALSE(esfW.isVisible());
}

TEST_F(MainWindowTest, ConnectionControlsFollowTheConnectionState) {
  const char* const onWhileDisconnected[] = {"Scan", "Connect", "CNTRL_IP", "Connections"};
  const char* const offWhileDisconnected[] = {"Disconnect", "Up",      "Dl",       "KNX_IP_Type", "KNX_Start",
                                              "KNX_Stop",   "Pass",    "KNX_Refresh", "KNX_Scroll", "LUMO_Scroll"};
  for (bool connected : {true, false, true}) {
    SCOPED_TRACE(connected ? "connected" : "disconnected");
    connected ? Key_Enable() : Key_Disable();
    for (const char* n : onWhileDisconnected) EXPECT_EQ(::W<QWidget>(main.get(), n)->isEnabled(), !connected) << n;
    for (const char* n : offWhileDisconnected) EXPECT_EQ(::W<QWidget>(main.get(), n)->isEnabled(), connected) << n;
  }
}

TEST(WindowClasses, ConnectionControlsNeedTheMainWindow) {
  window = nullptr;
  EXPECT_THROW(Key_Disable(), Error);
  EXPECT_THROW(Key_Enable(), Error);
}

TEST_F(MainWindowTest, StatusLineShowsTheText) {
  State(QStringLiteral("Сканирую..."));
  EXPECT_EQ(::W<QLabel>(main.get(), "State")->text(), QStringLiteral("Сканирую..."));
}

TEST_F(MainWindowTest, MonitorClearAndScrollButtons) {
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
    ASSERT_TRUE(main.get()->*c.scrolling);
    (main.get()->*c.scroll)();
    EXPECT_FALSE(main.get()->*c.scrolling);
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
  main->Connections_Changed();
  EXPECT_EQ(::W<QLineEdit>(main.get(), "CNTRL_IP")->text(), "127.0.0.9");
}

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
      main->Model.Station_Cur = QStringLiteral("Zone1");
      main->Model.Room_Cur.reset();
      main->Model.Device_Cur.reset();
      main->Changing = c.changing;
      QListWidget* list = ::W<QListWidget>(main.get(), l.name);
      list->clear();
      list->addItem(QString::fromUtf8(c.line));
      list->setCurrentRow(0);
      (main.get()->*l.click)();
      main->Changing = false;
      EXPECT_EQ(main->Model.Station_Cur, QString::fromLatin1(c.station));
      EXPECT_EQ(main->Model.Room_Cur, c.room);
      EXPECT_EQ(main->Model.Device_Cur, c.device);
    }
  }
}

TEST_F(MainWindowTest, KnxTypeButtonOpensTheLinkDialog) {
  Knx knxW;
  knx = &knxW;
  main->KNX_IP_Type_Click();
  EXPECT_TRUE(knxW.isVisible());
  EXPECT_TRUE(knxW.Type.has_value());
  knxW.hide();
  knx = nullptr;
}

TEST_F(MainWindowTest, PagesButtonOpensThePageEditor) {
  ::Ts tsW;
  ts = &tsW;
  main->Model.Devices["Zone1"]["Кухня"] = Ordered::object();
  main->TS_Click();
  EXPECT_TRUE(tsW.isVisible());
  tsW.hide();
  ts = nullptr;
}
