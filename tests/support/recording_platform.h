#pragma once
// A recording stand-in for the platform services. While one exists it is the installed
// platform (platform::Current()); its destructor puts the previous services back.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "gui/platform/platform.h"

namespace testing_support {

class RecordingPlatform : public platform::Services {
 public:
  RecordingPlatform();
  ~RecordingPlatform() override;
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  struct Restart {
    QString executable;
    QStringList arguments;
  };
  struct Verification {
    QString path;
    QString publisher;
  };
  struct Click {
    QPointer<QWidget> target;
    QPoint global;
    bool delivered = false;
  };

  bool RestartSelf(const QString& executable, const QStringList& arguments) override;
  bool OpenWithAssociatedProgram(const QString& path) override;
  void RegistryAdd(const QStringList& arguments) override;
  bool VerifySignature(const QString& path, const QString& publisher) override;
  bool CanVerifySignatures() override;
  QPoint PointerPos() override;
  void MovePointer(const QPoint& global) override;
  bool ClickOwnWidget(QWidget* target, const QPoint& global) override;
  QString OwnIPv4() override;
  void ExitNow(int code) override;

  // What happened, in order.
  QList<Restart> restarts;
  QStringList opened;
  QList<QStringList> registryCommands;
  QList<Verification> verifications;
  QList<QPoint> moves;
  QList<Click> clicks;
  QList<int> exits;

  // Injected answers.
  bool restartSucceeds = true;
  bool openSucceeds = true;
  bool signatureValid = false;       // as on Linux: nothing is trusted unless a test says so
  bool signaturesCheckable = false;  // as on Linux: no signature service
  QString ownIPv4 = QStringLiteral("127.0.0.1");
  QPoint pointer;             // the pointer position PointerPos reports; MovePointer sets it
  bool deliverClicks = true;  // send the press and release to the widget under the point
                              // (a click off the target is recorded, not delivered)

 private:
  platform::Services* previous_;
};

}  // namespace testing_support
