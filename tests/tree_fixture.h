#pragma once
// A main window over a small device library, for the project-tree and redraw tests.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "core/base/state.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tree {

// A parameter template or record of the six fields.
inline Ordered Fields(const char* set, const char* state, const char* opt, const char* min, const char* max,
                      const char* step) {
  Ordered r = Ordered::object();
  r["SET"] = set;
  r["STATE"] = state;
  r["MIN"] = min;
  r["MAX"] = max;
  r["STEP"] = step;
  r["TYPE"] = "t";
  r["OPT"] = opt;
  return r;
}

inline Ordered Captions(const char* info) {
  Ordered c = Ordered::object();
  for (const char* key : {"SET", "STATE", "MIN", "MAX", "STEP", "OPT"}) c[key] = std::string("c_") + key;
  c["INST"] = info;
  return c;
}

inline Ordered Type(const char* code, std::initializer_list<const char*> params) {
  Ordered t = Ordered::object();
  t["CODE"] = code;
  t["INST"] = Ordered::array();
  for (const char* p : params) t["INST"].push_back(p);
  return t;
}

// Library tables filled directly: a few families, one shared code, a MIX template.
inline void FillTables() {
  DEVICES = Ordered::object();
  DEVICES["Relay"] = Type("relay", {"on", "level"});
  DEVICES["Dimmer light"] = Type("light", {"level"});
  DEVICES["Thermostat A"] = Type("tms_", {"temperature"});
  DEVICES["Thermostat B"] = Type("tms_", {"temperature"});
  DEVICES["Sonos"] = Type("+sonos", {"channel"});
  DEVICES["Samsung"] = Type("+samsung_tv", {"on"});
  DEVICES["Plain"] = Type("plain", {"on"});
  CODE = Ordered::object();
  for (const char* code : {"relay", "light", "tms_", "+sonos", "+samsung_tv", "plain"}) CODE[code] = Captions(code);
  PARA = Ordered::object();
  PARA["on"] = Fields("x", "x", "ip", "", "", "");
  PARA["level"] = Fields("x", "", "ring", "0", "100", "x");
  PARA["temperature"] = Fields("x", "x", "", "0", "50", "");
  PARA["channel"] = Fields("", "", "son", "", "", "");
  MIX = Ordered::object();
  MIX["tms_,temperature"] = Fields("", "x", "mode", "5", "30", "1");
  OPT_DEF = Ordered::object();
  OPT_SW = Ordered::object();
}

// A device record of a code whose parameters take values from their names.
inline Ordered Device(const char* code, std::initializer_list<const char*> params) {
  Ordered d = Ordered::object();
  d["INST"] = Ordered::object();
  for (const char* p : params) {
    const std::string n(p);
    d["INST"][n] = Fields(("1/1/" + std::to_string(n.size())).c_str(), "", "ip|10.0.0.1", "0", "9", "1");
  }
  d["CODE"] = code;
  return d;
}

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appData_.isValid());
    qputenv("APPDATA", QFile::encodeName(appData_.path()));
    FillTables();
    OPTIONS.clear();
    ESF.clear();
  }
  void TearDown() override {
    window = nullptr;
    main_.reset();
    QApplication::processEvents();
    qunsetenv("APPDATA");
  }

  // Makes the window (shown, as the start-up does) and publishes it as `window`.
  Main& Make() {
    main_ = std::make_unique<Main>();
    window = main_.get();
    main_->show();
    QApplication::processEvents();
    return *main_;
  }
  Main& M() { return *main_; }
  QListWidget* List(const char* name) { return W<QListWidget>(main_.get(), name); }
  QTableWidget* Port() { return W<QTableWidget>(main_.get(), "Port"); }

  static QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  static QString Current(const QListWidget* list) {
    return list->currentItem() ? list->currentItem()->text() : QStringLiteral("<none>");
  }
  static QStringList Keys(const Ordered& map) {
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys << Q(it.key());
    return keys;
  }
  Ordered& Zone(const char* zone) { return PROJECT.Devices[zone]; }

  // A project: Zone1 with rooms A (relay r1, light l1) and B (empty), Zone2 with room C.
  void Sample() {
    Zone("Zone1")["A"]["r1"] = Device("relay", {"on", "level"});
    Zone("Zone1")["A"]["l1"] = Device("light", {"level"});
    Zone("Zone1")["B"] = Ordered::object();
    Zone("Zone2")["C"]["p1"] = Device("plain", {"on"});
    M().Show();
    M().Device_List_Fill();
  }

  // Clicks an item of a list the way the installer does.
  void ClickItem(QListWidget* list, const QString& text) {
    auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QRect rect = list->visualItemRect(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
  }

  // The in-place editor open over a view, if any.
  static QWidget* Editor(QAbstractItemView* view) {
    for (QWidget* w : view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible()) return w;
    return nullptr;
  }

  // Types a new text into the current item's editor and commits it with Return.
  void EditCurrent(QListWidget* list, const QString& text) {
    ASSERT_NE(list->currentItem(), nullptr);
    list->editItem(list->currentItem());
    QApplication::processEvents();
    QWidget* editor = Editor(list);
    ASSERT_NE(editor, nullptr);
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->insert(text);  // typed in one go: QTest types ASCII keys only
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  QTemporaryDir appData_;
  std::unique_ptr<Main> main_;
};

}  // namespace tree
