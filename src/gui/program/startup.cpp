#include "gui/program/startup.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>

#include "core/base/settings.h"
#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "core/model/digest.h"
#include "core/model/library.h"
#include "gui/dialogs/ipm.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/mode.h"
#include "gui/dialogs/rgb.h"
#include "gui/dialogs/sonos.h"
#include "gui/dialogs/speed.h"
#include "gui/dialogs/tms.h"
#include "gui/dialogs/tts.h"
#include "gui/files/esf.h"
#include "gui/files/proj.h"
#include "gui/kit/appearance.h"
#include "gui/kit/designer.h"
#include "gui/kit/instances.h"
#include "gui/link/knx.h"
#include "gui/link/screen.h"
#include "gui/link/tcp_monitor.h"
#include "gui/link/uploader.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"
#include "gui/platform/platform.h"
#include "gui/program/display_guard.h"
#include "gui/program/library_check.h"
#include "gui/shell/scale.h"
#include "gui/shell/update.h"

namespace {

// One folder, its parent is not made; an existing folder or any failure is no concern.
void MakeAppDataFolder() {
  try {
    QDir().mkdir(platform::AppDataFolder());
  } catch (...) {
  }
}

// Construct, fix the size, make application-modal (all but the main window).
template <class T>
T* MakeWindow(bool modal = true) {
  T* w = new T();
  w->setFixedSize(w->size());
  if (modal) w->setWindowModality(Qt::ApplicationModal);
  return w;
}

void MakeWindows() {
  scale = MakeWindow<Scale>();
  Main* main = MakeWindow<Main>(false);
  main->show();
  // A dialog that the constructor opened (the scale dialog at a first start) was mapped before
  // the main window; without this the main window would cover it while it holds all input.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
  window = main;  // the drawing steps see the main window only once it is complete
  esf = MakeWindow<Esf>();
  proj = MakeWindow<Proj>();
  mode = MakeWindow<Mode>();
  macro = MakeWindow<Macro>();
  speed = MakeWindow<Speed>();
  tms = MakeWindow<Tms>();
  tts = MakeWindow<Tts>();
  rgb = MakeWindow<Rgb>();
  kelv = MakeWindow<Kelv>();
  ipm = MakeWindow<Ipm>();
  son = MakeWindow<Sonos>();
  knx = MakeWindow<Knx>();
  ts = MakeWindow<::Ts>();
  dl = MakeWindow<Dl>();
  dl->setWindowFlags(Qt::WindowMinMaxButtonsHint);
}

// Test hook: LUMOKNX_TEST_CLOSE_MS=N closes the program's windows N ms after the windows are up
// (as soon as an event loop runs then: the update check's wait for its server counts), as
// a user would (the window in front first, the main window last), after writing the object
// name of the window in front as "front: <name>" and that of the window the screen shows at
// its centre as "on top: <name>" and the main window's size on the screen as "main window:
// <width>x<height> pixels at <scale>" to standard error. Without the variable nothing happens.
void ArmCloseHook() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("LUMOKNX_TEST_CLOSE_MS", &ok);
  if (!ok || ms < 0) return;
  QTimer::singleShot(ms, [] {
    QWidget* front = QApplication::activeModalWidget();
    if (!front) front = QApplication::activeWindow();
    if (!front) front = window;
    std::fprintf(stderr, "front: %s\n", front ? qPrintable(front->objectName()) : "");
    QWidget* top = front ? QApplication::topLevelAt(front->geometry().center()) : nullptr;
    std::fprintf(stderr, "on top: %s\n", top ? qPrintable(top->objectName()) : "");
    if (window) {
      const qreal ratio = window->devicePixelRatioF();
      std::fprintf(stderr, "main window: %dx%d pixels at %s\n", qRound(window->width() * ratio),
                   qRound(window->height() * ratio), qPrintable(scaling::ScaleText(RE)));
    }
    std::fflush(stderr);
    while (QWidget* modal = QApplication::activeModalWidget()) {
      if (modal == window || !modal->close()) break;
    }
    if (window) window->close();
  });
}

// Every thread that exists stops its loop; nobody waits for them.
[[noreturn]] void Shutdown() {
  auto stop = [](auto* thread) {
    try {
      if (thread) thread->ACTIVE = 0;
    } catch (...) {
    }
  };
  stop(SCR);
  stop(UP);
  stop(TCP_KNX);
  stop(TCP_LUMO);
  platform::ExitNow(0);
}

void StartThreads() {
  SCR = new Screen();
  SCR->start();
  UP = new Uploader();
  UP->start();
  TCP_KNX = new TCP_Knx();
  TCP_KNX->start();
  TCP_LUMO = new TCP_Lumo();
  TCP_LUMO->start();
}

}  // namespace

QLocale QtPartsLocale(const QLocale& system) {
  if (system.language() == QLocale::C) return QLocale(QLocale::Russian, QLocale::Russia);
  return system;
}

void LoadQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QtPartsLocale(QLocale::system()), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
    application.installTranslator(translator);
  else
    delete translator;
}

void RunProgram(int argc, char** argv) {
  // Unprotected start-up: any failure here ends the process with its trace on standard error.
  try {
    const QString appPath = platform::ProgramFolder();
    InitSharedState(appPath);
    MakeAppDataFolder();
    {
      const DisplayGuard noDisplay(argc, argv);
      const QSize screen = MeasureScreen(argc, argv);
      WorkOutScale(screen);
      SetHighDpiAttributes();
      app = new QApplication(argc, argv);
    }
    LoadQtTranslations(*app);
    InitColours();
    StartThreads();
    ReadDesignerFiles();
    FAR = new Fernet(WIN_KEY());
    MakeAppDataFolder();
  } catch (...) {
    WriteTraceToStderr();
    platform::ExitNow(1);
  }

  try {
    LoadLibrary();
    CheckLibrary();
    MakeWindows();
    CSS = StyleSheet();
    app->setStyleSheet(CSS);
    Key_Disable();
    ArmCloseHook();
    window->Check_Ver();
    WriteLine(QStringLiteral("<<<"));
    // The update check waits for its server on a local event loop; a main window closed during
    // that wait has spent its request to end the loop already, so none is started.
    if (window->isVisible()) app->exec();
  } catch (...) {
    WriteTrace();
  }
  Shutdown();
}
