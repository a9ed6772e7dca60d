#pragma once
// Update check against the maker's update server, and the download window of the setup file.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "gui/kit/designer.h"

class Dl : public QMainWindow, public Ui_DlWindow {
  Q_OBJECT

 public:
  Dl();

  // Shows the window and fetches, verifies and starts the setup file of version `ver`. Returns
  // after "Ошибка загрузки"; other failures are thrown to the caller.
  void Init(const QString& ver);
  void Close_clicked();
};

namespace update {

// The body is streamed to the file in pieces of this size.
constexpr qint64 kPiece = 3276800;
// A reply that declares fewer bytes than this is no setup file.
constexpr qint64 kMinSetupLength = 10000;

// "http://<address><path>"; empty when the address is empty or not host[:port].
QUrl ServerUrlFor(const QString& address, const QString& path);
// The same for the installation's "UpdateServer" setting.
QUrl ServerUrl(const QString& path);
// The setup file in the application-data folder (forward slashes).
QString SetupFilePath();
// The same path as the registry names it: %APPDATA%\LumoKNX\LumoKNX_Setup.exe.
QString SetupFileRegistryName();
// "REG ADD" with its arguments: the per-user compatibility flag of the setup file.
QStringList RegistryCommand();
// The number a version text stands for: a decimal number with blanks around it, else none.
std::optional<double> VersionNumber(const QString& text);
// The version text on the update server; none on any failure (no server, time-out, HTTP error
// status, a body that is not UTF-8).
std::optional<QString> FetchVersion();
// The whole check: asks about a newer version and downloads it on Yes; where the platform
// cannot check signatures, only says that the version exists. `beforeQuestion` runs right
// before the box. Never throws; failures from the box on are traced.
void RunUpdateCheck(const std::function<void()>& beforeQuestion);

}  // namespace update
