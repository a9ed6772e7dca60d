// The main window's controller commands: download, upload, the KNX link dialog and the
// choice of a found controller.

#include <QComboBox>
#include <QLineEdit>

#include "link/knx.h"
#include "link/threads.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

namespace {
template <class F>
void Handler(F body) {
  try {
    body();
  } catch (...) {
    WriteTrace();
  }
}
}  // namespace

void Main::KNX_IP_Type_Click() {
  Handler([] {
    if (!knx) throw Error(QStringLiteral("KNX link dialog not made"));
    knx->Init();
  });
}

void Main::Connections_Changed() {
  Handler([this] { W<QLineEdit>(this, "CNTRL_IP")->setText(W<QComboBox>(this, "Connections")->currentText()); });
}

// The download and the upload come with the controller link; the buttons stay disabled
// until a connection exists.
void Main::Dl_Clicked() {}

void Main::Up_Clicked() {}

