// The main window's set-up: designer widgets, project state, signal wiring.

#include "gui/main/main_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>

#include "core/base/settings.h"
#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/main/link_calls.h"

Main::Main() : QMainWindow(nullptr) {
  try {
    setupUi(this);
    SetWindowIcon(this);
    W<QLabel>(this, "LumoImg")->setPixmap(QPixmap(APP_PATH + QStringLiteral("LumoKNX.pxm")));
    W<QLabel>(this, "LumoVer")->setText(settings::Value(QStringLiteral("WebAddress")));
    W<QLabel>(this, "LumoVer_4")->setText(QStringLiteral("Lumo.KNX ver ") + VER);
    PROJECT.ReplaceAll(Ordered::object(), Ordered::object(), QByteArray());
    KNX_IsScroll = true;
    LUMO_IsScroll = true;
    W<QLineEdit>(this, "Controller")
        ->setText(settings::Value(QStringLiteral("ControllerName"), QStringLiteral("LumoController")));
    // The default password is a setting of the installation, never built in.
    W<QLineEdit>(this, "Pass")->setText(settings::Value(QStringLiteral("Password")));
    for (int i = 1; i <= 5; ++i) PROJECT.Devices[S(QStringLiteral("Zone%1").arg(i))] = Ordered::object();
    Changing = false;
    PROJECT.Station_Cur = QStringLiteral("Zone1");
    PROJECT.Room_Cur.reset();
    PROJECT.Device_Cur.reset();

    auto click = [this](const char* name, void (Main::*handler)()) {
      connect(W<QPushButton>(this, name), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    auto list = [this](const char* name) { return W<QListWidget>(this, name); };
    auto port = W<QTableWidget>(this, "Port");
    // The long lists: one row height for all, so that drawing them measures no row's text.
    list("Device_Type")->setUniformItemSizes(true);
    list("Device_List")->setUniformItemSizes(true);

    click("Open", &Main::Open_Clicked);
    click("Save", &Main::Save_Clicked);
    click("Scan", &Main::Scan_Clicked);
    click("Dl", &Main::Dl_Clicked);
    click("Up", &Main::Up_Clicked);
    // The connection worker's own operations; absent only where no worker was started.
    WireLinkButtons(this);
    connect(W<QComboBox>(this, "Connections"), &QComboBox::currentTextChanged, this, [this] { Connections_Changed(); });
    click("Add_Device", &Main::Device_Add);
    click("Del_Device", &Main::Device_Del);
    click("Add_Room", &Main::Room_Add);
    click("Del_Room", &Main::Room_Del);
    connect(list("Station"), &QListWidget::clicked, this, [this] { Station_Click(); });
    connect(list("Station"), &QListWidget::currentItemChanged, this, [this] { Station_Click(); });
    connect(list("Room"), &QListWidget::clicked, this, [this] { Room_Click(); });
    connect(list("Room"), &QListWidget::itemChanged, this, [this] { Room_Changed(); });
    connect(list("Room"), &QListWidget::currentItemChanged, this, [this] { Room_Click(); });
    connect(list("Device"), &QListWidget::clicked, this, [this] { Device_Click(); });
    connect(list("Device"), &QListWidget::itemChanged, this, [this] { Device_Changed(); });
    connect(list("Device"), &QListWidget::currentItemChanged, this, [this] { Device_Click(); });
    connect(list("Device_Type"), &QListWidget::doubleClicked, this, [this] { Device_Add(); });
    connect(list("Device_Type"), &QListWidget::clicked, this, [this] { Device_Type_Click(); });
    connect(list("Device_Type"), &QListWidget::currentItemChanged, this, [this] { Device_Type_Click(); });
    connect(port, &QTableWidget::itemChanged, this, [this] { Port_Changed(); });
    connect(port, &QTableWidget::clicked, this, [this] { Port_Clicked(); });
    connect(list("Device_List"), &QListWidget::clicked, this, [this] { Device_List_Click(); });
    connect(list("Device_List"), &QListWidget::currentItemChanged, this, [this] { Device_List_Click(); });
    connect(list("KNX_Tcp"), &QListWidget::itemClicked, this, [this] { KNX_Tcp_Click(); });
    connect(list("LUMO_Tcp"), &QListWidget::itemClicked, this, [this] { LUMO_Tcp_Click(); });
    click("KNX_Clear", &Main::KNX_Clear_Click);
    click("KNX_Scroll", &Main::KNX_Scroll_Click);
    click("LUMO_Clear", &Main::LUMO_Clear_Click);
    click("LUMO_Scroll", &Main::LUMO_Scroll_Click);
    click("KNX_Refresh", &Main::KNX_Refresh_Click);
    click("KNX_Stop", &Main::KNX_Stop_Click);
    click("KNX_Start", &Main::KNX_Start_Click);
    click("KNX_IP_Type", &Main::KNX_IP_Type_Click);
    click("TS", &Main::TS_Click);
  } catch (...) {
    WriteLine(QStringLiteral("---------------"));
    WriteTrace();
  }

  // An existing folder is the normal case; nothing here is worth a message.
  QDir().mkpath(AppDataPath());

  try {
    QFile stored(AppDataPath() + QStringLiteral("/Controller_IP"));
    // An address is short: a file far longer is damaged and shows nothing.
    if (stored.open(QIODevice::ReadOnly))
      if (const std::optional<QByteArray> address = ReadAtMost(stored, 4096))
        W<QLineEdit>(this, "CNTRL_IP")->setText(QString::fromUtf8(*address));
  } catch (...) {
  }

  Show();
  setFocusPolicy(Qt::StrongFocus);
  connect(W<QPushButton>(this, "DPI"), &QPushButton::clicked, this, [this] { DPI_Click(); });
  // The start-up always makes the scale dialog first; a window made without one skips it.
  if (!RESF && scale) DPI_Click();
}

void Main::focusInEvent(QFocusEvent*) {
  // Deliberately nothing: no focus repaint, no base-class handling.
}
