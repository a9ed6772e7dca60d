/*
 * Runs the controller link end to end inside one test process, with a Python child process as the
 * far side. SetUp builds the windows and the connection thread and publishes them through the
 * program's global pointers; StartPeer gives the child the same address and token key that the
 * test holds. ConnectTo then starts the link from the main window's address field. What the child
 * received comes back only through its JSON log file, which the waiting helpers read again on each
 * poll.
 */
#pragma once
// The controller link against the scripted controller stand-in (tests/peers/controller_peer.py):
// a main window, the page editor and the KNX link dialog, a running connection thread, a
// token key of the test's own and a loopback address of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/link/knx.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"
#include "gui/shell/scale.h"
#include "support/recording_platform.h"
#include "support/test_support.h"

namespace link_test {

// bounded(256) yields 0 to 255, so any byte value can occur. The 32 bytes become 44 characters of
// URL-safe base64, padding included, and that text serves both Fernet and the peer's command line.
inline QByteArray NewTokenKey() {
  QByteArray raw(32, '\0');
  for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding);
}

// A fresh address of the build's loopback network for each test, so that tests never meet
// each other's peers.
inline QString NewLoopbackAddress() {
  // The upper bound is exclusive: the appended parts run from 6 to 249 and from 2 to 249.
  return testing_support::TestNetwork() + QStringLiteral("%1.%2")
                                              .arg(QRandomGenerator::global()->bounded(6, 250))
                                              .arg(QRandomGenerator::global()->bounded(2, 250));
}

inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  return testing_support::Eventually(done, ms);
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before AppDataPath() is called and before any window is built, so that the test works in
    // its own temporary directory.
    qputenv("APPDATA", appData.path().toLocal8Bit());
    QDir().mkpath(AppDataPath());
    key = NewTokenKey();
    far = std::make_unique<Fernet>(QString::fromLatin1(key));
    FAR = far.get();
    RESF = true;
    scaleDialog = std::make_unique<Scale>();
    scale = scaleDialog.get();
    uploader = std::make_unique<Uploader>();
    UP = uploader.get();
    main = std::make_unique<Main>();
    window = main.get();
    pages = std::make_unique<::Ts>();
    ts = pages.get();
    link = std::make_unique<Knx>();
    knx = link.get();
    // Started only after the key and the window pointers are in place, since the thread runs
    // concurrently from here on.
    uploader->start();
    ip = NewLoopbackAddress();
    SEL_FIRST.reset();
    OPTIONS.clear();
  }

  void TearDown() override {
    uploader->ACTIVE = 0;
    // The thread must have ended before the globals below become null; the objects themselves live
    // until the fixture is destroyed.
    uploader->wait();
    QTest::qWait(20);  // the last hand-overs of the thread
    StopPeer();
    knx = nullptr;
    ts = nullptr;
    window = nullptr;
    UP = nullptr;
    scale = nullptr;
    FAR = nullptr;
    qunsetenv("APPDATA");
  }

  // Starts the stand-in with a script (JSON text) and waits until it listens.
  void StartPeer(const QByteArray& script) {
    QFile f(dir.filePath(QStringLiteral("script.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    peer.setProgram(QStringLiteral("/usr/bin/python3"));
    peer.setArguments({testing_support::SourcePath(QStringLiteral("tests/peers/controller_peer.py")), ip,
                       QString::fromLatin1(key), f.fileName(), LogPath()});
    // Only the error output is forwarded; standard output stays readable here for the "ready"
    // line.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start();
    ASSERT_TRUE(peer.waitForStarted(5000));
    // canReadLine() comes first because waitForReadyRead() reports only new data and would miss a
    // line already buffered.
    ASSERT_TRUE(WaitUntil([this] { return peer.canReadLine() || peer.waitForReadyRead(50); }, 10000));
    ASSERT_EQ(peer.readLine().trimmed(), "ready");
  }

  void StopPeer() {
    // Lets TearDown call this when no peer was started or the test has already stopped it.
    if (peer.state() == QProcess::NotRunning) return;
    peer.kill();
    peer.waitForFinished(5000);
  }

  QString LogPath() const { return dir.filePath(QStringLiteral("log.json")); }

  QJsonObject PeerLog() const {
    QFile f(LogPath());
    // A log not yet written gives an empty object, as does half-written JSON, so a polling caller
    // simply tries again.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
  }

  // The plaintexts the stand-in received, in order.
  QList<QByteArray> Received() const {
    QList<QByteArray> out;
    for (const QJsonValue& v : PeerLog().value(QStringLiteral("messages")).toArray())
      out.append(QByteArray::fromHex(v.toString().toLatin1()));
    return out;
  }

  bool WaitForReceived(int count) {
    return WaitUntil([&] { return Received().size() >= count; });
  }

  void ConnectTo(const QString& address) {
    Line("CNTRL_IP")->setText(address);
    uploader->Connect();
  }

  QLineEdit* Line(const char* name) { return ::W<QLineEdit>(main.get(), name); }
  QString Status() { return ::W<QLabel>(main.get(), "State")->text(); }

  QStringList Zones() const {
    QStringList z;
    for (auto it = PROJECT.Devices.begin(); it != PROJECT.Devices.end(); ++it) z.append(Q(it.key()));
    return z;
  }

  // Members are destroyed in reverse order: the windows go before the uploader and the key object,
  // the directories last.
  QTemporaryDir appData;
  QTemporaryDir dir;
  QByteArray key;
  QString ip;
  QProcess peer;
  testing_support::RecordingPlatform pointer;
  std::unique_ptr<Fernet> far;
  std::unique_ptr<Scale> scaleDialog;
  std::unique_ptr<Uploader> uploader;
  std::unique_ptr<Main> main;
  std::unique_ptr<::Ts> pages;
  std::unique_ptr<Knx> link;
};

// JSON helpers for the scripts.
inline QJsonArray Fields(std::initializer_list<QJsonValue> fields) { return QJsonArray(fields); }
inline QJsonObject Hex(const QByteArray& bytes) { return {{"hex", QString::fromLatin1(bytes.toHex())}}; }
inline QJsonObject Send(const QJsonArray& fields) { return {{"send", fields}}; }
// Script(Send(Fields({1, Hex("A")}))) gives {"send":[1,{"hex":"41"}]}.
inline QByteArray Script(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace link_test
