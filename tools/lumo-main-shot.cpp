// Shows the main window over the sample library with a small made-up project, to look at it
// under an interface scale (run under a display; QT_SCALE_FACTOR as the start-up would set it):
//   lumo-main-shot <program folder> [seconds shown, default 4] [png of the window]
// With LUMO_SHOT_OPEN set to a project file, that file is then opened as through "Open", and
// the time it took is printed.
// It never connects, scans or writes state files of the real installation.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/base/settings.h"
#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "core/model/library.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumo-main-shot <program folder> [seconds] [out.png]\n");
    return 2;
  }
  QTemporaryDir appData;  // state files go to a scratch folder
  qputenv("APPDATA", QFile::encodeName(appData.path()));
  QApplication application(argc, argv);
  app = &application;
  InitSharedState(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/'));
  InitColours();
  if (qEnvironmentVariableIsEmpty("LUMO_SHOT_PLAIN")) application.setStyleSheet(StyleSheet());  // plain: toolkit look
  try {
    LoadLibrary();
    Main main;
    window = &main;
    main.setFixedSize(main.size());
    main.show();
    // A project as an installer would enter it: rooms in two zones, devices of several families.
    const std::vector<std::pair<QString, QStringList>> rooms = {{"Zone1", {"Гостиная", "Кухня"}},
                                                                {"Zone2", {"Спальня"}}};
    const QStringList types = {"Relay Реле", "Dimmer Диммер", "Curtain Штора", "+Sonos Плеер", "Scene Сцена"};
    int next = 0;
    for (const auto& zone : rooms)
      for (const QString& room : zone.second) {
        PROJECT.Devices[S(zone.first)][S(room)] = Ordered::object();
        PROJECT.Station_Cur = zone.first;
        PROJECT.Room_Cur = room;
        main.Show();
        for (int i = 0; i < 3; ++i) {
          auto found = W<QListWidget>(&main, "Device_Type")->findItems(types[next++ % types.size()], Qt::MatchExactly);
          if (found.isEmpty()) continue;
          W<QListWidget>(&main, "Device_Type")->setCurrentItem(found.first());
          main.Device_Add();
          if (QListWidget* list = W<QListWidget>(&main, "Device")) list->closePersistentEditor(list->currentItem());
        }
      }
    PROJECT.Station_Cur = "Zone1";
    PROJECT.Room_Cur = QStringLiteral("Гостиная");
    PROJECT.Device_Cur = QStringLiteral("Dimmer");  // a device with several parameters
    main.Show();
    main.Device_List_Fill();
    main.Device_Type_Click();
    if (const QString open = qEnvironmentVariable("LUMO_SHOT_OPEN"); !open.isEmpty()) {
      static Fernet cipher(WIN_KEY());  // the installation's key, as the start-up sets it up
      FAR = &cipher;
      files::SetFileDialog(
          [open](files::FileDialogKind, QWidget*, const QString&, const QString&, const QString&) { return open; });
      QElapsedTimer timer;
      timer.start();
      main.Open_Clicked();
      std::printf("opened %s in %lld ms\n", qPrintable(open), static_cast<long long>(timer.elapsed()));
      files::SetFileDialog(nullptr);
    }
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 4;
    const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QTimer::singleShot(seconds * 1000, [&] {
      if (!out.isEmpty()) main.grab().save(out);
      application.quit();
    });
    application.exec();
    window = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
