// The KNX link dialog: reading the setting, the type ring, the address check, the table and
// what closing writes. Sending is checked at the controller stand-in in test_controller_link.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/base/state.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/link/knx.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"
#include "gui/shell/scale.h"

namespace {

// Every test drives a real main window and a real Knx dialog that meet through shared globals.
// Open puts a setting text into the main window's KNX_IP field and calls that window's own click
// handler, which shows the dialog; the test then clicks or types in the dialog's table, and
// closing writes the result back to KNX_IP. Row 0 of the table holds captions, row 1 the type and
// the address. The globals are bare pointers to objects the fixture owns.
class KnxDialog : public ::testing::Test {
 protected:
  // Main is built here and not in a member initializer, so that scale and UP already point at live
  // objects when its constructor runs.
  void SetUp() override {
    RESF = true;
    scale = scaleDialog.get();
    UP = uploader.get();
    main = std::make_unique<Main>();
    window = main.get();
    knx = dialog.get();
    OPTIONS.clear();
  }
  // Runs before the members are destroyed, so no global is left pointing at a freed window.
  void TearDown() override {
    knx = nullptr;
    window = nullptr;
    UP = nullptr;
    scale = nullptr;
    OPTIONS.clear();
  }
  // OPTIONS is overwritten on each call, so a case without options cannot inherit those of the
  // case before it.
  void Open(const QString& setting, const QString& options = QString()) {
    OPTIONS = options;
    KnxIp()->setText(setting);
    main->KNX_IP_Type_Click();
  }
  QLineEdit* KnxIp() { return ::W<QLineEdit>(main.get(), "KNX_IP"); }
  QTableWidget* Port() { return ::W<QTableWidget>(dialog.get(), "Port"); }
  QString Cell(int r, int c) { return Port()->item(r, c) ? Port()->item(r, c)->text() : QStringLiteral("<none>"); }
  void ClickType() { dialog->Port_Clicked(Port()->model()->index(1, 0)); }
  // Changing the item's text raises the table's change signal without opening an editor, so the
  // address check runs at once. The item must exist, so call Open first.
  void Type(const QString& text) { Port()->item(1, 1)->setText(text); }

  // Members are destroyed in reverse order: the dialog and Main go before the uploader and the
  // scale dialog.
  std::unique_ptr<Scale> scaleDialog = std::make_unique<Scale>();
  std::unique_ptr<Uploader> uploader = std::make_unique<Uploader>();
  std::unique_ptr<Main> main;
  std::unique_ptr<Knx> dialog = std::make_unique<Knx>();
};

TEST_F(KnxDialog, OpeningReadsTheSetting) {
  struct Case {
    const char* setting;
    const char* type;
    const char* address;
    bool editable;
  };
  // An empty or unknown type opens as Multicast but gets no default address, and anything after a
  // second colon is dropped.
  const Case cases[] = {
      {"IP:10.1.2.3", "IP", "10.1.2.3", true},       {"TP", "TP", "", false},
      {"TP Server", "TP Server", "", false},         {"", "Multicast", "", true},
      {"XYZ:1.2.3.4", "Multicast", "1.2.3.4", true}, {"IP:1.2.3.4:99", "IP", "1.2.3.4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Open(QString::fromLatin1(c.setting));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Cell(0, 0), "KNX bus");
    EXPECT_EQ(Cell(0, 1), "IP");
    EXPECT_EQ(Port()->item(0, 0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(Port()->item(0, 1)->background().color(), MENU);
    EXPECT_EQ(Cell(1, 0), c.type);
    EXPECT_EQ(Cell(1, 1), c.address);
    QTableWidgetItem* address = Port()->item(1, 1);
    EXPECT_EQ(address->flags() != Qt::NoItemFlags, c.editable);
    EXPECT_EQ(address->background().color(), c.editable ? QColor(255, 255, 255) : QColor(244, 244, 244));
    EXPECT_EQ(Port()->columnWidth(0), Port()->width() / 2 - 1);
    EXPECT_FALSE(dialog->Changing);
    dialog->close();
  }
}

TEST_F(KnxDialog, TypeClicksFollowTheRingOfTheOptions) {
  struct Case {
    const char* options;
    const char* start;
    std::vector<std::pair<const char*, const char*>> steps;  // type and address after each click
  };
  // In the second case TP is not in the ring: the first click leaves it for Multicast, and later
  // clicks alternate with IP without coming back.
  const Case cases[] = {
      {"150,TP", "TP", {{"TP Server", ""}, {"IP", "192.168.1.2"}, {"Multicast", "224.0.23.12"}, {"TP", ""}}},
      {"200,IP,VER=3.1", "TP", {{"Multicast", "224.0.23.12"}, {"IP", "192.168.1.2"}, {"Multicast", "224.0.23.12"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Open(QString::fromLatin1(c.start), QString::fromLatin1(c.options));
    EXPECT_EQ(Cell(1, 0), c.start);
    for (const auto& [type, address] : c.steps) {
      ClickType();
      EXPECT_EQ(Cell(1, 0), type);
      EXPECT_EQ(Cell(1, 1), address);
    }
  }
  // A "TP" type keeps the address without writing it.
  Open(QStringLiteral("IP:10.0.0.1"));
  ClickType();  // Multicast, default address
  ClickType();  // TP
  EXPECT_EQ(dialog->IP, "224.0.23.12");
  QTest::mouseClick(::W<QPushButton>(dialog.get(), "Close"), Qt::LeftButton);
  EXPECT_EQ(KnxIp()->text(), "TP");
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(KnxDialog, OtherClicksChangeNothing) {
  Open(QStringLiteral("IP:10.1.2.3"));
  // The slot is called directly, so even the caption cells, which take no flags, reach the
  // handler.
  for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 1}}) {
    dialog->Port_Clicked(Port()->model()->index(r, c));
    EXPECT_EQ(Cell(1, 0), "IP");
    EXPECT_EQ(Cell(1, 1), "10.1.2.3");
  }
}

TEST_F(KnxDialog, AddressEditsAreChecked) {
  struct Case {
    const char* type;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"IP", "0.10.20.30", "192.168.1.2"},
      {"IP", "1.2.3", "192.168.1.2"},
      {"IP", "1.2.3.256", "192.168.1.2"},
      {"IP", "a.b.c.d", "192.168.1.2"},
      {"IP", "1.-2.3.4", "192.168.1.2"},
      {"IP", "10.0.0.5.6", "192.168.1.2"},
      {"IP", "255.255.255.255", "255.255.255.255"},
      {"IP", "1.0.0.0", "1.0.0.0"},
      {"IP", " 10. 0.0.9 ", " 10. 0.0.9 "},
      {"IP", "99999999999999999999.1.1.1", "192.168.1.2"},
      {"Multicast", "10.0.0.1", "10.0.0.1"},
      {"Multicast", "300.1.1.1", "224.0.23.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.typed);
    Open(QString::fromLatin1(c.type) + QStringLiteral(":10.9.9.9"));
    Type(QString::fromLatin1(c.typed));
    EXPECT_EQ(Cell(1, 1), c.kept);
    EXPECT_EQ(dialog->IP, c.kept);
    dialog->Close_clicked();
    EXPECT_EQ(KnxIp()->text(), QString::fromLatin1(c.type) + ":" + c.kept);
  }
  // An edit of the type cell is undone by the redraw.
  Open(QStringLiteral("IP:10.0.0.1"));
  Port()->item(1, 0)->setText("Foo");
  EXPECT_EQ(Cell(1, 0), "IP");
}

TEST_F(KnxDialog, ClosingUnchangedWritesTheSameSetting) {
  for (const char* setting : {"IP:10.1.2.3", "TP", "TP Server", "Multicast:224.0.23.12"}) {
    Open(QString::fromLatin1(setting));
    dialog->Close_clicked();
    EXPECT_EQ(KnxIp()->text(), setting);
  }
  // The part dropped on reading is not written back, so this setting comes out shorter than it
  // went in.
  Open(QStringLiteral("IP:1.2.3.4:99"));
  dialog->Close_clicked();
  EXPECT_EQ(KnxIp()->text(), "IP:1.2.3.4");
}

}  // namespace
