#include "gui/main/controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "core/base/trace.h"
#include "gui/kit/instances.h"
#include "gui/kit/on_gui_thread.h"
#include "gui/main/main_window.h"

namespace {
Main& MainWindow() {
  if (!window) throw Error(QStringLiteral("no main window yet"));
  return *window;
}

// The connection controls in the order they change; `true` marks those enabled while
// disconnected.
struct Control {
  const char* name;
  bool whileDisconnected;
};
constexpr Control kControls[] = {
    {"Scan", true},  {"Connect", true},      {"Disconnect", false},  {"CNTRL_IP", true},    {"Connections", true},
    {"Up", false},   {"Dl", false},          {"KNX_IP_Type", false}, {"KNX_Start", false},  {"KNX_Stop", false},
    {"Pass", false}, {"KNX_Refresh", false}, {"KNX_Scroll", false},  {"LUMO_Scroll", false}};

void SetControls(bool connected) {
  if (!IsGuiThread()) {
    // From a worker thread: the main window switches them, in the order asked, without waiting.
    OnGuiThread(window, [connected] {
      try {
        SetControls(connected);
      } catch (...) {
        WriteTrace();
      }
    });
    return;
  }
  Main& w = MainWindow();
  for (const Control& c : kControls) W<QWidget>(&w, c.name)->setEnabled(c.whileDisconnected != connected);
  // The controller password is never shown in the clear, whatever the designer file says.
  W<QLineEdit>(&w, "Pass")->setEchoMode(QLineEdit::Password);
}
}  // namespace

void State(const QString& data) {
  if (!IsGuiThread()) {
    OnGuiThread(window, [data] { State(data); });
    return;
  }
  try {
    QLabel* label = W<QLabel>(&MainWindow(), "State");
    // Texts from the controller are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(data);
    QApplication::processEvents();
  } catch (...) {
    // A status text that cannot be shown is simply not shown.
  }
}

void Key_Disable() { SetControls(false); }

void Key_Enable() { SetControls(true); }
