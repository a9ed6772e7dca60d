/*
 * Appends requests to public lists and answers from public fields, so a test sets the answers
 * first, runs the code and then reads the lists. Construction installs the object and destruction
 * reinstalls its predecessor, so nested objects must end in reverse order of creation. Clicks go
 * further than being logged: they can reach real widgets as synthetic Qt mouse events.
 */
#include "recording_platform.h"

#include <QApplication>
#include <QMouseEvent>

namespace testing_support {

// `previous_` is read before Install replaces the current services; afterwards it would point at
// this object itself.
RecordingPlatform::RecordingPlatform() : previous_(&platform::Current()) { platform::Install(this); }

RecordingPlatform::~RecordingPlatform() { platform::Install(previous_); }

bool RecordingPlatform::RestartSelf(const QString& executable, const QStringList& arguments) {
  restarts.append({executable, arguments});
  return restartSucceeds;
}

bool RecordingPlatform::OpenWithAssociatedProgram(const QString& path) {
  opened.append(path);
  return openSucceeds;
}

void RecordingPlatform::RegistryAdd(const QStringList& arguments) { registryCommands.append(arguments); }

bool RecordingPlatform::VerifySignature(const QString& path, const QString& publisher) {
  verifications.append({path, publisher});
  return signatureValid;
}

bool RecordingPlatform::CanVerifySignatures() { return signaturesCheckable; }

QPoint RecordingPlatform::PointerPos() { return pointer; }

void RecordingPlatform::MovePointer(const QPoint& global) {
  moves.append(global);
  pointer = global;
}

// The result says whether the point lies inside the target, even when `deliverClicks` is off; a
// null target gives false but is still recorded.
bool RecordingPlatform::ClickOwnWidget(QWidget* target, const QPoint& global) {
  Click click{target, global, false};
  const bool onTarget = target && target->rect().contains(target->mapFromGlobal(global));
  if (onTarget && deliverClicks) {
    // childAt returns null where no child covers the point, and the target itself then takes the
    // click.
    QWidget* hit = target->childAt(target->mapFromGlobal(global));
    if (!hit) hit = target;
    const QPoint local = hit->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    QApplication::sendEvent(hit, &release);
    click.delivered = true;
  }
  // Appended after delivery, so a click made by a handler during it comes earlier in the list.
  clicks.append(click);
  return onTarget;
}

QString RecordingPlatform::OwnIPv4() { return ownIPv4; }

void RecordingPlatform::ExitNow(int code) { exits.append(code); }

}  // namespace testing_support
