// The controller link as the connection thread runs it: bytes in pieces over a socket pair
// through the receive function, each complete line opened with the token cipher and applied to
// a main window (with the page editor and the KNX link dialog) on the offscreen platform. A line
// that is no token is applied as a plaintext as well, so that every message kind is reached
// without a token being guessed. The first byte picks the piece size.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "core/link/frames.h"
#include "core/model/library.h"
#include "fuzz_common.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/link/knx.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"
#include "gui/shell/scale.h"

namespace {

struct Program {
  QTemporaryDir appData;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Fernet> cipher;
  std::unique_ptr<Scale> scaleWindow;
  std::unique_ptr<Uploader> uploader;
  std::unique_ptr<Main> main;
  std::unique_ptr<::Ts> pages;
  std::unique_ptr<Knx> link;

  Program() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("APPDATA", appData.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "fuzz_link";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    app = application.get();
    InitSharedState(QStringLiteral(LUMO_BIN_DIR "/"));
    InitColours();
    QDir().mkpath(AppDataPath());
    try {
      LoadLibrary();
    } catch (...) {
    }
    cipher = std::make_unique<Fernet>(QString::fromLatin1(fuzz::kTokenKey));
    FAR = cipher.get();
    RESF = true;
    scaleWindow = std::make_unique<Scale>();
    scale = scaleWindow.get();
    uploader = std::make_unique<Uploader>();
    UP = uploader.get();
    main = std::make_unique<Main>();
    window = main.get();
    pages = std::make_unique<::Ts>();
    ts = pages.get();
    link = std::make_unique<Knx>();
    knx = link.get();
  }
};

Program& TheProgram() {
  static Program* program = new Program();  // lives to the end of the process
  return *program;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Program& p = TheProgram();
  PROJECT.Devices = Ordered::parse(R"({"Z": {"R": {"D": {"CODE": "L", "INST": {}}}}})");
  PROJECT.Ts = Ordered::object();
  PROJECT.Pics.clear();

  const int piece = 1 + data[0] * 37;
  const fuzz::SocketPair pair;
  QByteArray pending;
  QList<QByteArray> lines;
  bool closed = false;
  pair.Feed(fuzz::Bytes(data + 1, size - 1), piece, [&] {
    const frames::LinkPass pass = frames::ReceiveLink(pair.near, pending, frames::kLinkMaxPending, 0);
    lines += pass.lines;
    closed = pass.overflow || pass.got == frames::Got::Closed || pass.got == frames::Got::Failed;
    return !closed;
  });
  for (const QByteArray& line : lines) {
    QByteArray plaintext;
    try {
      plaintext = p.cipher->decrypt(line);
    } catch (...) {
      plaintext = line;
    }
    p.uploader->Rcv(plaintext);
  }
  QApplication::processEvents();
  return 0;
}
