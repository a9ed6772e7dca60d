// The IP and IP/MAC dialog opened from the port table on a television and a Sonos player of
// the sample library: the table, the address rules of edited cells, the flag that makes Close
// only re-arm after an unreadable text, and the stored option strings; and a saved project that
// holds the values of the climate-mode, fan-speed and address dialogs.

#include <QTemporaryDir>

#include "core/crypto/fernet.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "option_dialog_fixture.h"
#include "support/test_support.h"

namespace {

class IpmDialog : public option_fixture::SampleDevices {
 protected:
  void SetUp() override {
    SampleDevices::SetUp();
    tv = Add(QStringLiteral("+TV Телевизор"));     // kind "ipm"
    player = Add(QStringLiteral("+Sonos Плеер"));  // kind "ip"
  }
  void Use(const QString& device) {
    PROJECT.Device_Cur = device;
    M().Show();
  }
  void TypeCell(int row, const QString& text, bool commit = true) { Type(ipm, row, 1, text, false, commit); }

  QString tv, player;
};

}  // namespace

TEST_F(IpmDialog, StoredStringsInStringsOut) {
  struct Case {
    bool tv;
    const char* in;
    const char* ip;   // shown
    const char* mac;  // shown
    const char* out;
  };
  const Case cases[] = {
      {true, "ipm|,", "", "", "ipm|,"},
      {true, "ipm|", "", "", "ipm|,"},
      {true, "ipm|10.0.0.5", "10.0.0.5", "", "ipm|10.0.0.5,"},
      {true, "ipm|10.0.0.5,AA:bb:0c:1d:2e:3f", "10.0.0.5", "AA:bb:0c:1d:2e:3f", "ipm|10.0.0.5,AA:bb:0c:1d:2e:3f"},
      {true, "ipm|1.2.3.4,aa:bb:cc:dd:ee:ff,extra", "1.2.3.4", "aa:bb:cc:dd:ee:ff", "ipm|1.2.3.4,aa:bb:cc:dd:ee:ff"},
      {true, "ipm|1.2.3.4,m|x", "1.2.3.4", "m", "ipm|1.2.3.4,m"},
      {false, "ip|", "", "", "ip|"},
      {false, "ip|192.168.001.020", "192.168.001.020", "", "ip|192.168.001.020"},
      {false, "ip|10.0.0.7,aa:bb:cc:dd:ee:ff", "10.0.0.7", "aa:bb:cc:dd:ee:ff", "ip|10.0.0.7"},
      {false, "ip", "", "", "ip|"},  // unreadable: opens empty, with a trace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Use(c.tv ? tv : player);
    Given("on", {{"OPT", c.in}});
    const std::string out = Traced([&] { OpenFromPort("on"); });
    ASSERT_TRUE(ipm->isVisible());
    EXPECT_EQ(ipm->typ, c.tv ? "ipm" : "ip");
    EXPECT_EQ(HasTrace(out), !QString::fromLatin1(c.in).contains('|')) << out;
    EXPECT_EQ(Text(ipm, 0, 1), c.ip);
    EXPECT_EQ(Text(ipm, 1, 1), c.mac);
    PressClose(ipm);
    EXPECT_FALSE(ipm->isVisible());
    EXPECT_EQ(Opt("on"), c.out);
  }
}

TEST_F(IpmDialog, TheTableOfBothKinds) {
  for (const bool isTv : {true, false}) {
    SCOPED_TRACE(isTv);
    Use(isTv ? tv : player);
    OpenFromPort("on");
    QTableWidget* port = Table(ipm);
    EXPECT_EQ(Text(ipm, 0, 0), "IP");
    EXPECT_EQ(Text(ipm, 1, 0), "MAC");
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(port->item(r, 0)->flags(), Qt::ItemFlags());
      EXPECT_EQ(port->item(r, 0)->background().color(), MENU);
    }
    EXPECT_TRUE(port->item(0, 1)->flags() & Qt::ItemIsEditable);
    if (isTv) {
      EXPECT_TRUE(port->item(1, 1)->flags() & Qt::ItemIsEditable);
    } else {
      EXPECT_EQ(port->item(1, 1)->flags(), Qt::ItemFlags());
      EXPECT_EQ(port->item(1, 1)->background().color(), QColor(244, 244, 244));
      // A click on the grey cell or a label opens nothing while nothing is selected.
      port->clearSelection();
      EXPECT_EQ(OpenEditor(ipm, 1, 1, false), nullptr);
      EXPECT_EQ(OpenEditor(ipm, 0, 0, false), nullptr);
      // With the IP cell selected, the same click opens the IP cell's editor.
      QLineEdit* ipEditor = OpenEditor(ipm, 0, 1, false);
      ASSERT_NE(ipEditor, nullptr);
      QTest::keyClick(ipEditor, Qt::Key_Escape);
      QLineEdit* again = OpenEditor(ipm, 1, 1, false);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(port->currentItem(), port->item(0, 1));
      QTest::keyClick(again, Qt::Key_Escape);
    }
    EXPECT_EQ(port->columnWidth(0), 60);
    EXPECT_EQ(port->columnWidth(1), port->width() - 62);
    ipm->hide();
  }
}

// Typed texts: taken as typed, refused, or unreadable. Both refusals restore the stored value;
// only a text that does not read as numbers makes the next Close press only re-arm the dialog.
TEST_F(IpmDialog, EditedAddressesAreTakenOrRefused) {
  enum Outcome { Taken, Refused, Unreadable };
  struct Case {
    int row;
    const char* text;
    Outcome outcome;
  };
  const Case cases[] = {
      {0, "192.168.1.20", Taken},
      {0, "192.168.001.020", Taken},
      {0, " 10.+0.0.1", Taken},
      {0, "0.1.2.3", Refused},
      {0, "10.0.0.0", Refused},
      {0, "10.256.0.1", Refused},
      {0, "10.0.0.300", Refused},
      {0, "10.-1.0.1", Refused},
      {0, "10.99999999999999999999.0.1", Refused},
      {0, "10.0.0.1.5", Refused},
      {0, "10.0.0.1.x", Refused},
      {0, "10.0.1", Unreadable},
      {0, "a.b.c.d", Unreadable},
      {0, "10.0.0.x", Unreadable},
      {0, "10.0..1", Unreadable},
      {0, "10.0.0.1 5", Unreadable},
      {1, "AA:bb:0c:1d:2e:3f", Taken},
      {1, "aa:bb:cc:dd:ee", Refused},
      {1, "aa:bb:cc:dd:ee:fff", Refused},
      {1, " a:bb:cc:dd:ee:ff", Refused},
      {1, "aa:bb:cc:dd:ee:ff:00", Refused},
      {1, "aa:bb:cc:dd:ee:gg", Unreadable},
      {1, "aa:bb:cc:dd:ee:", Unreadable},
      {1, "aa-bb-cc-dd-ee-ff", Unreadable},
  };
  Use(tv);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* stored = "ipm|10.0.0.9,00:11:22:33:44:55";
    Given("on", {{"OPT", stored}});
    OpenFromPort("on");
    const QString before = Text(ipm, c.row, 1);
    const bool taken = c.outcome == Taken;
    const std::string out = Traced([&] { TypeCell(c.row, QString::fromUtf8(c.text)); });
    EXPECT_FALSE(HasTrace(out));
    EXPECT_EQ(Text(ipm, c.row, 1), taken ? QString::fromUtf8(c.text) : before);
    EXPECT_EQ((c.row == 0 ? ipm->IP : ipm->MAC), taken ? QString::fromUtf8(c.text) : before);
    EXPECT_EQ(ipm->ok, c.outcome != Unreadable);
    PressClose(ipm);
    if (c.outcome == Unreadable) {
      EXPECT_TRUE(ipm->isVisible());  // the first press only re-arms
      EXPECT_EQ(Opt("on"), stored);
      EXPECT_TRUE(ipm->ok);
      PressClose(ipm);
    }
    EXPECT_FALSE(ipm->isVisible());
    QString expected = QString::fromLatin1(stored);
    if (taken)
      expected = c.row == 0 ? "ipm|" + QString::fromUtf8(c.text) + ",00:11:22:33:44:55"
                            : "ipm|10.0.0.9," + QString::fromUtf8(c.text);
    EXPECT_EQ(Opt("on"), expected);
  }
}

// A refusal leaves `ok` as it was: after an unreadable text, a later refused or taken one does
// not re-arm Close; only Close itself or an emptied cell does.
TEST_F(IpmDialog, OnlyCloseOrAnEmptiedCellReArms) {
  Use(tv);
  Given("on", {{"OPT", "ipm|10.0.0.9,00:11:22:33:44:55"}});
  OpenFromPort("on");
  TypeCell(0, "10.0.1");
  EXPECT_FALSE(ipm->ok);
  TypeCell(0, "10.256.0.1");
  EXPECT_FALSE(ipm->ok);
  TypeCell(0, "10.0.0.10");
  EXPECT_FALSE(ipm->ok);
  PressClose(ipm);
  EXPECT_TRUE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ipm|10.0.0.9,00:11:22:33:44:55");
  PressClose(ipm);
  EXPECT_FALSE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ipm|10.0.0.10,00:11:22:33:44:55");
}

// An emptied cell empties what Close stores, and re-arms Close after a refusal.
TEST_F(IpmDialog, EmptyingACellClearsTheStoredValue) {
  Use(tv);
  Given("on", {{"OPT", "ipm|10.0.0.9,00:11:22:33:44:55"}});
  OpenFromPort("on");
  TypeCell(1, "zz");
  EXPECT_FALSE(ipm->ok);
  TypeCell(0, QString());
  EXPECT_TRUE(ipm->ok);
  EXPECT_TRUE(ipm->IP.isEmpty());
  EXPECT_EQ(Text(ipm, 0, 1), "");
  PressClose(ipm);
  EXPECT_FALSE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ipm|,00:11:22:33:44:55");
}

// Pressing Close while a refused text is still in its editor commits it first: the dialog
// stays open with the stored value; the next press stores that value.
TEST_F(IpmDialog, CloseWhileEditingARefusedText) {
  Use(player);
  Given("on", {{"OPT", "ip|10.0.0.7"}});
  OpenFromPort("on");
  ipm->activateWindow();
  TypeCell(0, "10.0.1", false);
  ASSERT_NE(fixture::OpenEditor(Table(ipm)), nullptr);
  PressClose(ipm);
  EXPECT_TRUE(ipm->isVisible());
  EXPECT_EQ(Text(ipm, 0, 1), "10.0.0.7");
  EXPECT_EQ(Opt("on"), "ip|10.0.0.7");
  PressClose(ipm);
  EXPECT_FALSE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ip|10.0.0.7");
}

// Close stores into the device the dialog was opened for; with that device gone it traces,
// stores nothing and hides.
TEST_F(IpmDialog, CloseStoresIntoTheOpenedDeviceOrLetsGo) {
  Use(tv);
  OpenFromPort("on");
  TypeCell(0, "10.1.1.1");
  Use(player);
  PressClose(ipm);
  EXPECT_FALSE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ip|");
  Use(tv);
  EXPECT_EQ(Opt("on"), "ipm|10.1.1.1,");

  OpenFromPort("on");
  TypeCell(0, "10.2.2.2");
  PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)].erase(S(tv));
  Use(player);
  EXPECT_TRUE(HasTrace(Traced([&] { PressClose(ipm); })));
  EXPECT_FALSE(ipm->isVisible());
  EXPECT_EQ(Opt("on"), "ip|");

  // A device without the parameter: opening and closing trace; Close still lets go.
  Add(QStringLiteral("Sensor Датчик"));
  EXPECT_TRUE(HasTrace(Traced([] { ipm->Init(QStringLiteral("ip")); })));
  EXPECT_EQ(Text(ipm, 0, 1), "");
  EXPECT_TRUE(HasTrace(Traced([&] { PressClose(ipm); })));
  EXPECT_FALSE(ipm->isVisible());
}

// A project saved with values from every one of these dialogs: Python reads the option
// strings from the file, and the project opens again into the same dialog values.
TEST_F(IpmDialog, ASavedProjectKeepsTheDialogValues) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray previous = qgetenv("APPDATA");
  qputenv("APPDATA", dir.path().toLocal8Bit());
  QDir().mkpath(AppDataPath());
  QByteArray raw(32, '\0');
  for (int i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i * 7 + 3);
  const QString key = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
  Fernet cipher(key);
  FAR = &cipher;
  QString answer;
  files::SetFileDialog(
      [&answer](files::FileDialogKind, QWidget*, const QString&, const QString&, const QString&) { return answer; });

  const QString conditioner = AddConditioner();
  OpenFromPort("thermostat");
  Type(mode, 2, 1, " 17", true);
  Type(mode, 6, 1, "", true);
  PressClose(mode);
  OpenFromPort("fan_speed");
  Type(speed, 6, 1, "+6", true);
  PressClose(speed);
  Use(tv);
  OpenFromPort("on");
  TypeCell(0, "192.168.001.020");
  TypeCell(1, "AA:bb:0c:1d:2e:3f");
  PressClose(ipm);
  Use(player);
  OpenFromPort("on");
  TypeCell(0, "10.0.0.7");
  PressClose(ipm);
  struct Stored {
    QString device, param, opt;
  };
  const std::vector<Stored> stored = {
      {conditioner, "thermostat", "mode|auto=0,cool= 17,heat=1,eco=2,dry=14"},
      {conditioner, "fan_speed", "speed|auto=0,low=1,medium=2,high=3,turbo=+6"},
      {tv, "on", "ipm|192.168.001.020,AA:bb:0c:1d:2e:3f"},
      {player, "on", "ip|10.0.0.7"},
  };
  const Ordered& room = Room(PROJECT.Station_Cur, *PROJECT.Room_Cur);
  for (const Stored& s : stored)
    EXPECT_EQ(Q(room.at(S(s.device)).at("INST").at(S(s.param)).at("OPT").get<std::string>()), s.opt);

  answer = dir.filePath(QStringLiteral("Проект.lumoknx"));
  M().Save_Clicked();
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto r =
      testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/project_file_peer.py")),
                              {QStringLiteral("read"), key}, file.readAll());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const Ordered report = Ordered::parse(r.out.toStdString());
  const Ordered& read = report.at("devices").at(S(PROJECT.Station_Cur)).at(S(*PROJECT.Room_Cur));
  for (const Stored& s : stored)
    EXPECT_EQ(Q(read.at(S(s.device)).at("INST").at(S(s.param)).at("OPT").get<std::string>()), s.opt);

  PROJECT.Devices = Ordered::object();
  M().Show();
  M().Open_Clicked();
  PROJECT.Room_Cur = QStringLiteral("Kitchen");
  Use(conditioner);
  OpenFromPort("thermostat");
  EXPECT_EQ(Column(mode, 1, 1, 6), QStringList({"0", " 17", "1", "14", "2", ""}));
  mode->hide();
  OpenFromPort("fan_speed");
  EXPECT_EQ(Column(speed, 1, 1, 6), QStringList({"0", "1", "2", "3", "", "+6"}));
  speed->hide();
  Use(tv);
  OpenFromPort("on");
  EXPECT_EQ(Column(ipm, 1, 0, 1), QStringList({"192.168.001.020", "AA:bb:0c:1d:2e:3f"}));
  ipm->hide();
  Use(player);
  OpenFromPort("on");
  EXPECT_EQ(Column(ipm, 1, 0, 1), QStringList({"10.0.0.7", ""}));
  ipm->hide();

  files::SetFileDialog(nullptr);
  FAR = nullptr;
  qputenv("APPDATA", previous);
}
