// Renders designer files the way the program builds its windows and saves each as a PNG,
// so a layout can be looked at without a display:
//   QT_QPA_PLATFORM=offscreen lumo-ui-shot [--sample] <ui folder> <out folder> [file.ui ...]
// Without file names every designer file of the program is drawn. --sample puts a few
// made-up rows into empty lists and tables, to judge how filled windows look.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>
#include <cstdio>

#include "core/base/state.h"
#include "gui/kit/appearance.h"
#include "gui/kit/designer.h"

namespace {

void FillSamples(QMainWindow* window) {
  for (QListWidget* list : window->findChildren<QListWidget*>()) {
    if (list->count() > 0) continue;
    for (int i = 1; i <= 4; ++i) list->addItem(QStringLiteral("%1 %2").arg(list->objectName()).arg(i));
  }
  for (QTableWidget* table : window->findChildren<QTableWidget*>()) {
    if (table->columnCount() == 0) continue;
    if (table->rowCount() == 0) table->setRowCount(4);
    // Share the width out as the windows' own redraws roughly do.
    const int width = table->viewport()->width() / table->columnCount();
    for (int c = 0; c < table->columnCount(); ++c) table->setColumnWidth(c, width);
    for (int r = 0; r < table->rowCount(); ++r)
      for (int c = 0; c < table->columnCount(); ++c) {
        if (table->item(r, c)) continue;
        auto* item = new QTableWidgetItem(r == 0   ? QStringLiteral("Заголовок %1").arg(c)
                                          : c == 0 ? QStringLiteral("строка %1").arg(r)
                                                   : QStringLiteral("1/2/%1").arg(r * 10 + c));
        if (r == 0 || c == 0) {
          item->setFlags(Qt::NoItemFlags);
          item->setBackground(MENU);
        }
        table->setItem(r, c, item);
      }
  }
}

bool Shoot(const QString& file, const QString& outFolder, bool sample) {
  const QByteArray name = file.toLatin1();
  QMainWindow window;
  try {
    DesignerUi(name.constData()).setupUi(&window);
  } catch (const Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  window.setFixedSize(window.size());
  if (sample) FillSamples(&window);
  window.show();
  QApplication::processEvents();
  const QString out = QDir(outFolder).filePath(QString(file).replace(QStringLiteral(".ui"), QStringLiteral(".png")));
  if (!window.grab().save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return false;
  }
  std::printf("%s %dx%d \"%s\"\n", qPrintable(out), window.width(), window.height(), qPrintable(window.windowTitle()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app = &application;
  QStringList args = application.arguments().mid(1);
  const bool sample = args.removeAll(QStringLiteral("--sample")) > 0;
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: lumo-ui-shot [--sample] <ui folder> <out folder> [file.ui ...]\n");
    return 2;
  }
  APP_PATH = QDir(args.takeFirst()).absolutePath() + QLatin1Char('/');
  const QString outFolder = args.takeFirst();
  QDir().mkpath(outFolder);
  if (args.isEmpty())
    for (const char* f : DESIGNER_FILES) args << QString::fromLatin1(f);
  InitColours();
  application.setStyleSheet(StyleSheet());
  bool ok = true;
  for (const QString& f : args) ok = Shoot(f, outFolder, sample) && ok;
  return ok ? 0 : 1;
}
