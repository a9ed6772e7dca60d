/*
 * Writes the status line and switches the connection controls between the disconnected and
 * connected states. Key_Disable and Key_Enable share SetControls and one table, so the two states
 * stay exact opposites. Without a main window, MainWindow throws before anything is touched.
 */
#include "link/controls.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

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
    {"Scan", true},         {"Connect", true},     {"Disconnect", false}, {"CNTRL_IP", true},
    {"Connections", true},  {"Up", false},         {"Dl", false},         {"KNX_IP_Type", false},
    {"KNX_Start", false},   {"KNX_Stop", false},   {"Pass", false},       {"KNX_Refresh", false},
    {"KNX_Scroll", false},  {"LUMO_Scroll", false}};

void SetControls(bool connected) {
  Main& w = MainWindow();
  // Scan (true) is enabled while `connected` is false and disabled once it is true; Up (false)
  // goes the other way.
  for (const Control& c : kControls) W<QWidget>(&w, c.name)->setEnabled(c.whileDisconnected != connected);
}
}  // namespace

void State(const QString& data) {
  W<QLabel>(&MainWindow(), "State")->setText(data);
  // Other handlers may run here, before the caller continues.
  QApplication::processEvents();
}

void Key_Disable() { SetControls(false); }

void Key_Enable() { SetControls(true); }
