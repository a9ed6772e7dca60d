// The designer files of the program folder, built through the real designer classes onto a
// QMainWindow as the program does: every object name the code reaches exists once, with the
// widget kind the code uses, and the properties the code leaves to the files are there.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/state.h"
#include "gui/kit/designer.h"

namespace {

struct Widget {
  const char* name;
  const char* kind;  // class the widget must be (or derive from)
};

struct TableSize {
  const char* name;
  int rows;  // -1: rows are the code's business
  int columns;
};

struct WindowCase {
  const char* label;
  const char* file;
  const char* objectName;
  std::function<void(QMainWindow*)> setup;
  std::vector<Widget> widgets;
  std::vector<TableSize> tables;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.file; }

template <class Ui>
std::function<void(QMainWindow*)> Setup() {
  return [](QMainWindow* w) { Ui().setupUi(w); };
}

const std::vector<Widget> kParameterDialog = {{"Port", "QTableWidget"}, {"Close", "QPushButton"}};

std::vector<WindowCase> Cases() {
  return {
      {"Main",
       "LumoKNX.ui",
       "MainWindow",
       Setup<Ui_MainWindow>(),
       {{"Station", "QListWidget"},
        {"Room", "QListWidget"},
        {"Device", "QListWidget"},
        {"Device_Type", "QListWidget"},
        {"Dev_Info", "QLabel"},
        {"Port", "QTableWidget"},
        {"Device_List", "QListWidget"},
        {"Open", "QPushButton"},
        {"Save", "QPushButton"},
        {"Scan", "QPushButton"},
        {"Connections", "QComboBox"},
        {"CNTRL_IP", "QLineEdit"},
        {"Connect", "QPushButton"},
        {"Disconnect", "QPushButton"},
        {"Dl", "QPushButton"},
        {"Up", "QPushButton"},
        {"Controller", "QLineEdit"},
        {"Pass", "QLineEdit"},
        {"Controller_Ver", "QLabel"},
        {"KNX_IP", "QLineEdit"},
        {"KNX_IP_Type", "QPushButton"},
        {"KNX_Tcp", "QListWidget"},
        {"KNX_Start", "QPushButton"},
        {"KNX_Stop", "QPushButton"},
        {"KNX_Refresh", "QPushButton"},
        {"KNX_Clear", "QPushButton"},
        {"KNX_Scroll", "QPushButton"},
        {"LUMO_Tcp", "QListWidget"},
        {"LUMO_Clear", "QPushButton"},
        {"LUMO_Scroll", "QPushButton"},
        {"Add_Device", "QPushButton"},
        {"Del_Device", "QPushButton"},
        {"Add_Room", "QPushButton"},
        {"Del_Room", "QPushButton"},
        {"TS", "QPushButton"},
        {"DPI", "QPushButton"},
        {"State", "QLabel"},
        {"LumoImg", "QLabel"},
        {"LumoVer", "QLabel"},
        {"LumoVer_4", "QLabel"}},
       {{"Port", -1, 7}}},
      {"Esf",
       "_esf.ui",
       "EsfWindow",
       Setup<Ui_EsfWindow>(),
       {{"Esf", "QListWidget"}, {"Open", "QPushButton"}, {"Close", "QPushButton"}},
       {}},
      {"Proj",
       "_proj.ui",
       "ProjWindow",
       Setup<Ui_ProjWindow>(),
       {{"Proj", "QListWidget"}, {"Open", "QPushButton"}, {"Close", "QPushButton"}},
       {}},
      {"Macro", "_macro.ui", "MacroWindow", Setup<Ui_MacroWindow>(), kParameterDialog, {{"Port", 51, 5}}},
      {"Tts", "_tts.ui", "TtsWindow", Setup<Ui_TtsWindow>(), kParameterDialog, {{"Port", 54, 2}}},
      {"Ts",
       "_ts.ui",
       "TsWindow",
       Setup<Ui_TsWindow>(),
       {{"Port", "QTableWidget"},
        {"Name", "QTableWidget"},
        {"Room", "QListWidget"},
        {"Pic", "QLabel"},
        {"Upload", "QPushButton"}},
       {{"Name", 2, 2}, {"Port", -1, 2}}},
      {"Sonos",
       "_sonos.ui",
       "SonosWindow",
       Setup<Ui_SonosWindow>(),
       {{"Port", "QTableWidget"}, {"Close", "QPushButton"}, {"Copy", "QPushButton"}, {"Paste", "QPushButton"}},
       {{"Port", 11, 3}}},
      {"Knx", "_knx.ui", "KnxWindow", Setup<Ui_KnxWindow>(), kParameterDialog, {{"Port", 2, 2}}},
      {"Mode", "_mode.ui", "ModeWindow", Setup<Ui_ModeWindow>(), kParameterDialog, {{"Port", 7, 2}}},
      {"Rgb", "_rgb.ui", "RgbWindow", Setup<Ui_RgbWindow>(), kParameterDialog, {{"Port", 4, 3}}},
      {"Scale",
       "_scale.ui",
       "ScaleWindow",
       Setup<Ui_ScaleWindow>(),
       {{"Slider", "QSlider"}, {"label", "QLabel"}, {"DPI", "QLabel"}, {"Close", "QPushButton"}},
       {}},
      {"Kelv", "_kelv.ui", "KelvWindow", Setup<Ui_KelvWindow>(), kParameterDialog, {{"Port", 3, 3}}},
      {"Ipm", "_ipm.ui", "IpmWindow", Setup<Ui_IpmWindow>(), kParameterDialog, {{"Port", 2, 2}}},
      {"Dl", "_dl.ui", "DlWindow", Setup<Ui_DlWindow>(), {{"label", "QLabel"}, {"Close", "QPushButton"}}, {}},
      {"Speed", "_speed.ui", "SpeedWindow", Setup<Ui_SpeedWindow>(), kParameterDialog, {{"Port", 7, 2}}},
      {"Tms", "_tms.ui", "TmsWindow", Setup<Ui_TmsWindow>(), kParameterDialog, {{"Port", 3, 2}}},
  };
}

// Room left for the title bar and the task bar on a 1366 x 768 screen at scale 1.0.
constexpr int kScreenWidth = 1366;
constexpr int kUsableHeight = 768 - 40 - 32;

class DesignerFile : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DesignerFile, CarriesEveryWidgetTheCodeUses) {
  const WindowCase& c = GetParam();
  QMainWindow window;
  ASSERT_NO_THROW(c.setup(&window)) << c.file;
  EXPECT_EQ(window.objectName(), QLatin1String(c.objectName));
  EXPECT_FALSE(window.windowTitle().trimmed().isEmpty()) << c.file;
  ASSERT_NE(window.centralWidget(), nullptr) << c.file;

  for (const Widget& w : c.widgets) {
    const auto found = window.findChildren<QWidget*>(QLatin1String(w.name));
    ASSERT_EQ(found.size(), 1) << c.file << ": " << w.name << " must exist exactly once";
    EXPECT_TRUE(found.first()->inherits(w.kind))
        << c.file << ": " << w.name << " is a " << found.first()->metaObject()->className() << ", not a " << w.kind;
  }
  for (const TableSize& t : c.tables) {
    auto* table = window.findChild<QTableWidget*>(QLatin1String(t.name));
    ASSERT_NE(table, nullptr) << c.file << ": " << t.name;
    EXPECT_EQ(table->columnCount(), t.columns) << c.file << ": columns of " << t.name;
    if (t.rows >= 0) {
      EXPECT_EQ(table->rowCount(), t.rows) << c.file << ": rows of " << t.name;
    }
  }

  // Windows get a fixed size equal to their designer size: it must fit the smallest screen.
  EXPECT_LE(window.width(), kScreenWidth) << c.file;
  EXPECT_LE(window.height(), kUsableHeight) << c.file;
  // A dialog's labels and buttons must lie inside the window, not be cut off by it.
  window.setFixedSize(window.size());
  window.show();
  QApplication::processEvents();
  for (const Widget& w : c.widgets) {
    QWidget* widget = window.findChild<QWidget*>(QLatin1String(w.name));
    const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(window.rect().contains(inWindow)) << c.file << ": " << w.name << " lies outside the window";
    EXPECT_FALSE(widget->size().isEmpty()) << c.file << ": " << w.name << " has no size";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, DesignerFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.label);
                         });

TEST(MainWindowFile, LeavesContextMenusAndTypingToTheWindow) {
  QMainWindow window;
  Ui_MainWindow().setupUi(&window);
  // The window's own context-menu event serves the lists and the port table.
  for (const char* name : {"Station", "Room", "Device", "Device_Type", "Port", "Device_List"})
    EXPECT_EQ(W<QWidget>(&window, name)->contextMenuPolicy(), Qt::DefaultContextMenu) << name;
  // A click opens address and limit cells; a STEP of a button device can only be typed.
  auto* port = W<QTableWidget>(&window, "Port");
  EXPECT_TRUE(port->editTriggers() & (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed));
  // Row 0 of the port table is its own header.
  EXPECT_TRUE(port->horizontalHeader()->isHidden());
  // The selection after a connect or download offsets Device_List from Connect and Dl unmapped.
  QWidget* list = W<QWidget>(&window, "Device_List");
  EXPECT_EQ(W<QWidget>(&window, "Connect")->parentWidget(), list->parentWidget());
  EXPECT_EQ(W<QWidget>(&window, "Dl")->parentWidget(), list->parentWidget());
  // The password is not shown in the clear.
  EXPECT_NE(W<QLineEdit>(&window, "Pass")->echoMode(), QLineEdit::Normal);
}

// The page editor's window receives presses on the picture; it compares them with Pic's own
// position, so Pic must sit on a central widget that starts at the window's corner.
class PressRecorder : public QMainWindow {
 public:
  QPoint last{-1, -1};

 protected:
  void mousePressEvent(QMouseEvent* event) override { last = event->pos(); }
};

TEST(PageEditorFile, PictureClicksReachTheWindowInItsOwnCoordinates) {
  PressRecorder window;
  Ui_TsWindow().setupUi(&window);
  window.setFixedSize(window.size());
  window.show();
  QApplication::processEvents();
  QLabel* pic = W<QLabel>(&window, "Pic");
  ASSERT_EQ(pic->parentWidget(), window.centralWidget());
  EXPECT_EQ(window.centralWidget()->pos(), QPoint(0, 0));
  const QPoint inside(pic->width() / 2, pic->height() / 3);
  QTest::mouseClick(pic, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(window.last, pic->pos() + inside);

  // The favourites and cameras pages move Port up over Name and keep its lower edge.
  auto* name = W<QTableWidget>(&window, "Name");
  auto* port = W<QTableWidget>(&window, "Port");
  EXPECT_EQ(name->parentWidget(), port->parentWidget());
  EXPECT_EQ(name->x(), port->x());
  EXPECT_GE(port->y(), name->y() + name->height());
  EXPECT_GT(port->parentWidget()->children().indexOf(port), port->parentWidget()->children().indexOf(name))
      << "Port must be stacked above Name";
}

TEST(ScaleFile, SliderOffersTheUsualStepsAroundOne) {
  QMainWindow window;
  Ui_ScaleWindow().setupUi(&window);
  auto* slider = W<QSlider>(&window, "Slider");
  // Steps of the common screens (0.7 at 480 lines, 1.0, 2.0 at 1440 lines) are reachable.
  EXPECT_LE(slider->minimum(), -3);
  EXPECT_GE(slider->maximum(), 10);
  EXPECT_EQ(slider->singleStep(), 1);
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
}

}  // namespace
