// The main window's controller commands: download, upload, the KNX link dialog and the
// choice of a found controller.

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>

#include "core/base/trace.h"
#include "core/link/upload_message.h"
#include "gui/kit/instances.h"
#include "gui/kit/message_box.h"
#include "gui/link/knx.h"
#include "gui/link/uploader.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"

namespace {
template <class F>
void Handler(F body) {
  try {
    body();
  } catch (...) {
    WriteTrace();
  }
}

void RefusePassword() {
  Message refusal;
  refusal.title = QStringLiteral("LumoController");
  refusal.text = QStringLiteral("Ошибка");
  refusal.informative = QStringLiteral(
      "Пароль должен содержать цифры, заглавные и прописные латинские символы и быть длиной не менее 6 символов");
  refusal.icon = QMessageBox::Critical;
  ShowMessage(refusal);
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

void Main::Dl_Clicked() {
  Handler([] {
    SEL_FIRST = QStringLiteral("dl");
    State(QStringLiteral("Скачиваю..."));
    if (!UP) throw Error(QStringLiteral("controller connection not made"));
    UP->Send(QStringLiteral("DL"));
  });
}

void Main::Up_Clicked() {
  Handler([this] {
    if (!ts) throw Error(QStringLiteral("page editor not made"));
    ts->Check();
    // Only the pages record is taken over: the picture store travels as it stands, pictures of
    // rooms gone from the project included, until the page editor's own upload packs it anew.
    PROJECT.Ts = ts->Ts_;
    const QString password = W<QLineEdit>(this, "Pass")->text();
    if (!upload_message::PasswordAllowed(password)) {
      RefusePassword();
      return;
    }
    State(QStringLiteral("Загружаю..."));
    const QByteArray message = upload_message::Build(password, W<QLineEdit>(this, "KNX_IP")->text(), PROJECT.Devices,
                                                     PROJECT.Ts, PROJECT.Pics);
    if (!UP) throw Error(QStringLiteral("controller connection not made"));
    UP->SendBytes(message);
  });
}
