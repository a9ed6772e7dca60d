#pragma once
// Stand-ins for the desktop-shell services the configurator relies on.
// One interface, a Linux implementation, and room for a recording fake in tests.

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class Services {
 public:
  virtual ~Services() = default;

  // Restarts the own executable with the given arguments (no shell); the new
  // process does not inherit our own QT_SCALE_FACTOR.
  virtual bool RestartSelf(const QString& executable, const QStringList& arguments) = 0;
  // Starts a file with the program associated with it.
  virtual bool OpenWithAssociatedProgram(const QString& path) = 0;
  // The "REG ADD" command, as an argument list. Recorded on Linux, never run.
  virtual void RegistryAdd(const QStringList& arguments) = 0;
  // Whether the file carries a valid code signature of the named publisher.
  virtual bool VerifySignature(const QString& path, const QString& publisher) = 0;
  // Whether VerifySignature can ever say yes: where it cannot, no downloaded file can be started.
  virtual bool CanVerifySignatures() = 0;

  // Pointer input, delivered to our own widgets only.
  virtual QPoint PointerPos() = 0;
  virtual void MovePointer(const QPoint& global) = 0;
  // A left click at a global position, only when it falls on `target` (one of ours).
  virtual bool ClickOwnWidget(QWidget* target, const QPoint& global) = 0;

  // The PC's own IPv4 address as text, or empty when unknown.
  virtual QString OwnIPv4() = 0;

  // Ends the process at once (platform::ExitNow). A test stand-in records the call and
  // returns instead, so callers return right after it.
  virtual void ExitNow(int code);
};

// The services in force; the Linux implementation unless a test installed another.
Services& Current();
// Installs other services (tests); nullptr goes back to the Linux implementation.
void Install(Services* services);

// Folders.
QString ProgramFolder();   // absolute folder of the executable, followed by "/"
QString ExecutablePath();  // absolute path of the executable
QString AppDataFolder();   // "$APPDATA/LumoKNX", else the user's configuration folder + "/LumoKNX"

// Ends the process at once, after flushing standard output and error.
[[noreturn]] void ExitNow(int code);

}  // namespace platform
