#pragma once
// A small device library and a main window with dialogs, shared by the device and port tests.

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/state.h"
#include "core/model/library.h"
#include "gui/dialogs/ipm.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/mode.h"
#include "gui/dialogs/rgb.h"
#include "gui/dialogs/sonos.h"
#include "gui/dialogs/speed.h"
#include "gui/dialogs/tms.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace fixture {

// The cell or item editor open in a view, if any (shown over its viewport).
inline QWidget* OpenEditor(QAbstractItemView* view) {
  for (QWidget* w : view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isVisible()) return w;
  return nullptr;
}

// One sheet row: NAME, CODE, TYPE, SET, STATE, MIN, MAX, STEP, OPT, INST.
inline Ordered Row(const char* name, const char* code, const char* type = "", const char* set = "",
                   const char* state = "", const char* min = "", const char* max = "", const char* step = "",
                   const char* opt = "", const char* inst = "") {
  Ordered r = Ordered::object();
  r["NAME"] = name;
  r["CODE"] = code;
  r["TYPE"] = type;
  r["SET"] = set;
  r["STATE"] = state;
  r["MIN"] = min;
  r["MAX"] = max;
  r["STEP"] = step;
  r["OPT"] = opt;
  r["INST"] = inst;
  return r;
}

// Types of every family the tests need; templates of their parameters; option rows.
inline void FillTestLibrary() {
  std::vector<Ordered> rows = {
      Row("Relay_2 канала", "relay", "", "", "", "", "", "", "", "on,level,"),
      Row("+Player Sonos", "+sonos", "", "", "", "", "", "", "", "channel"),
      Row("Thermostat room", "tms_", "", "", "", "", "", "", "", "temperature,on"),
      Row("Conditioner", "cnd_", "", "", "", "", "", "", "", "on"),
      Row("Button", "button", "", "", "", "", "", "", "", "on,press"),
      Row("Thermo_long", "tms_x", "", "", "", "", "", "", "", "on"),
      Row("Dim.v2 light", "light", "", "", "", "", "", "", "", "level,optx"),
      Row("Broken", "broken", "", "", "", "", "", "", "", "on,nothing"),
      Row("Sensor", "sensor", "", "", "", "", "", "", "", "_temperature"),
      Row("Pult", "xbutton", "", "", "", "", "", "", "", "press"),
      Row("Mixed", "mixed", "", "", "", "", "", "", "", "temperature,level"),
      Row("Kinds", "kinds", "", "", "", "", "", "", "",
          "k_mode,k_speed,k_macro,k_rgb,k_son,k_som,k_kelvin,k_ip,k_ipm,k_tts"),
      Row("PARA", "on", "switchx", "x", "x", "", "", "", "ip"),
      Row("PARA", "level", "dim", "x", "x", "0", "100", "x", "ring3"),
      Row("PARA", "temperature", "temp", "x", "x", "0", "50", "", ""),
      Row("PARA", "channel", "sonos", "", "", "", "", "", "son"),
      Row("PARA", "press", "btn", "x", "x", "0", "255", "x", "btn"),
      Row("PARA", "optx", "xx", "x", "", "", "", "", "fixed_x"),
      Row("PARA", "thermostat", "mode", "x", "x", "", "", "", "mode"),
      Row("PARA", "fan_speed", "speed", "x", "x", "", "", "", "speed"),
      Row("PARA", "_temperature", "temp", "", "x", "x", "x", "", ""),
      Row("MIX", "mixed,temperature", "temp", "x", "x", "5", "30", "", ""),
      Row("MIX", "light,level", "dim", "x", "x", "1", "10", "x", "mixring"),
      Row("CODE", "relay", "", "Команда", "Статус", "Мин", "Макс", "Шаг", "Опция", "Реле<>два канала<>KNX"),
      Row("CODE", "+sonos", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Sonos"),
      Row("CODE", "cnd_", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Кондиционер"),
      Row("CODE", "button", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Кнопка"),
      Row("CODE", "xbutton", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Пульт"),
      Row("CODE", "sensor", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Датчик"),
      Row("CODE", "light", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Свет"),
      Row("CODE", "mixed", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", ""),
      Row("CODE", "kinds", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", ""),
      Row("CODE", "tms_", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Термостат"),
      Row("OPT", "ip", "ip|", "", "", "", "", "", "", "ip"),
      Row("OPT", "son", "son|", "", "", "", "", "", "", "son"),
      Row("OPT", "mode", "mode|auto=1", "", "", "", "", "", "", "mode"),
      Row("OPT", "speed", "speed|low=1", "", "", "", "", "", "", "speed"),
      Row("OPT", "ring3", "first", "", "", "", "", "", "", "first,second,third"),
      Row("OPT", "mixring", "solo", "", "", "", "", "", "", "solo"),
      Row("OPT", "btn", "short", "", "", "", "", "", "", "short,bit,long"),
      Row("OPT", "level", "1", "", "", "", "", "", "", "1,5,10"),
  };
  // One parameter per option kind, each showing its kind in the option cell.
  for (const char* kind : {"mode", "speed", "macro", "rgb", "son", "som", "kelvin", "ip", "ipm", "tts"}) {
    const std::string param = std::string("k_") + kind;
    rows.push_back(Row("PARA", param.c_str(), "opt", "x", "x", "", "", "", (std::string("kind_") + kind).c_str()));
    rows.push_back(Row("OPT", (std::string("kind_") + kind).c_str(), (std::string(kind) + "|data").c_str(), "", "", "",
                       "", "", "", kind));
  }
  FillLibrary(rows);
}

// The dialogs as the start-up makes them: fixed size, application-modal, hidden.
inline void MakeDialogs() {
  auto fix = [](QMainWindow* w) {
    w->setFixedSize(w->size());
    w->setWindowModality(Qt::ApplicationModal);
  };
  if (!tms) fix(tms = new Tms);
  if (!mode) fix(mode = new Mode);
  if (!speed) fix(speed = new Speed);
  if (!rgb) fix(rgb = new Rgb);
  if (!kelv) fix(kelv = new Kelv);
  if (!ipm) fix(ipm = new Ipm);
  if (!son) fix(son = new Sonos);
}

inline void HideDialogs() {
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{mode, speed, rgb, kelv, ipm, son})
    if (w) w->hide();
}

// What a modal message box said before the watcher dismissed it.
struct BoxSeen {
  QString title, text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Dismisses every modal message box that appears while alive, keeping what it said.
class BoxWatcher {
 public:
  BoxWatcher() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen.push_back({box->windowTitle(), box->text(), box->informativeText(), box->icon()});
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  std::vector<BoxSeen> seen;

 private:
  QTimer timer_;
};

// A fresh main window over the test library, published as `window`.
class MainFixture : public ::testing::Test {
 protected:
  // The library the window is made over; the sample library for some tests.
  virtual void FillTables() { FillTestLibrary(); }
  void SetUp() override {
    FillTables();
    MakeDialogs();
    OPTIONS.clear();
    // No modal message box may block a test: each is recorded and dismissed.
    boxes_ = std::make_unique<BoxWatcher>();
    main_ = std::make_unique<Main>();
    window = main_.get();
    main_->resize(1400, 900);
    main_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    HideDialogs();
    if (tms && tms->isVisible()) tms->close();
    window = nullptr;
    main_.reset();
    boxes_.reset();
    OPTIONS.clear();
  }

  // The message boxes seen since the last call.
  std::vector<BoxSeen> TakeBoxes() {
    std::vector<BoxSeen> seen;
    seen.swap(boxes_->seen);
    return seen;
  }

  Main& M() { return *main_; }
  QListWidget* List(const char* name) { return W<QListWidget>(main_.get(), name); }
  QTableWidget* Port() { return W<QTableWidget>(main_.get(), "Port"); }

  // Adds rooms to a zone and makes the first one current.
  void Rooms(const QString& zone, const QStringList& rooms) {
    for (const QString& r : rooms) PROJECT.Devices[S(zone)][S(r)] = Ordered::object();
    PROJECT.Station_Cur = zone;
    PROJECT.Room_Cur = rooms.first();
    M().Show();
  }
  // Selects a device type by its name in the type list.
  void PickType(const QString& name) {
    auto found = List("Device_Type")->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    List("Device_Type")->setCurrentItem(found.first());
  }
  // Adds one device of a type (not a thermostat) and returns its name.
  QString Add(const QString& type) {
    PickType(type);
    M().Device_Add();
    CloseEditors();
    return PROJECT.Device_Cur.value_or(QString());
  }
  // Ends the name editor that creation opens, without committing a new name.
  void CloseEditors() {
    if (QWidget* editor = OpenEditor(List("Device"))) QTest::keyClick(editor, Qt::Key_Escape);
  }
  const Ordered& Room(const QString& zone, const QString& room) { return PROJECT.Devices.at(S(zone)).at(S(room)); }

  std::unique_ptr<BoxWatcher> boxes_;
  std::unique_ptr<Main> main_;
};

// A main window with one room, for the tests of the port table.
class PortFixture : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    Rooms("Zone1", {"Kitchen"});
  }
  // The table row of a parameter of the current device.
  int RowOf(const QString& param) {
    for (int r = 1; r < Port()->rowCount(); ++r)
      if (Port()->item(r, 0) && Port()->item(r, 0)->text() == param) return r;
    ADD_FAILURE() << "no row " << param.toStdString();
    return -1;
  }
  Ordered& Param(const QString& param) {
    return PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)][S(*PROJECT.Device_Cur)]["INST"][S(param)];
  }
  // Sets fields of a parameter record and redraws, as a starting state.
  void Given(const QString& param, std::initializer_list<std::pair<const char*, const char*>> fields) {
    for (const auto& f : fields) Param(param)[f.first] = f.second;
    M().Show();
  }
};

}  // namespace fixture
