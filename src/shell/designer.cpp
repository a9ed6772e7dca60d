/*
 * Fills windows from Qt Designer files at run time. The file bytes sit in one shared map, loaded
 * up front or on first use; setupUi builds a temporary form from them and moves its parts into the
 * caller's window.
 */
#include "shell/designer.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QMap>
#include <QMenuBar>
#include <QStatusBar>
#include <QUiLoader>

#include "shell/state.h"

const char* const DESIGNER_FILES[16] = {
    "LumoKNX.ui", "_esf.ui", "_proj.ui", "_macro.ui", "_tts.ui", "_ts.ui", "_sonos.ui", "_knx.ui",
    "_mode.ui",   "_rgb.ui", "_scale.ui", "_kelv.ui", "_ipm.ui", "_dl.ui", "_speed.ui", "_tms.ui"};

namespace {
// Created on the first call, so no start-up order matters. The map has no lock, so calls must not
// overlap.
QMap<QString, QByteArray>& Files() {
  static QMap<QString, QByteArray> files;
  return files;
}

QByteArray ReadOne(const QString& name) {
  QFile f(APP_PATH + name);
  if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("cannot read designer file %1").arg(APP_PATH + name));
  return f.readAll();
}
}  // namespace

// Reading up front makes a missing file throw here and not when its window is built.
void ReadDesignerFiles() {
  for (const char* name : DESIGNER_FILES) Files().insert(QString::fromLatin1(name), ReadOne(QString::fromLatin1(name)));
}

void DesignerUi::setupUi(QMainWindow* window) {
  const QString name = QString::fromLatin1(file_);
  auto it = Files().find(name);
  // A window made outside the start-up (tests) reads its file on first use.
  if (it == Files().end()) it = Files().insert(name, ReadOne(name));
  QByteArray bytes = it.value();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QUiLoader loader;
  // The form has no parent, so this function owns it until it is deleted or reparented below.
  QWidget* form = loader.load(&buffer, nullptr);
  if (!form) throw Error(QStringLiteral("cannot build %1: %2").arg(name, loader.errorString()));

  window->setObjectName(form->objectName());
  window->setWindowTitle(form->windowTitle());
  const QSize size = form->size();
  if (auto* main = qobject_cast<QMainWindow*>(form)) {
    // The parts must leave the form before it is deleted, because a widget deletes its children.
    if (QWidget* central = main->takeCentralWidget()) window->setCentralWidget(central);
    if (main->menuWidget()) {
      QWidget* menu = main->menuWidget();
      menu->setParent(nullptr);
      window->setMenuWidget(menu);
    }
    // Searched for as a child, because QMainWindow::statusBar() would create an empty bar where
    // the form has none.
    if (QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      bar->setParent(nullptr);
      window->setStatusBar(bar);
    }
    delete form;
  } else {
    form->setParent(window);
    window->setCentralWidget(form);
  }
  window->resize(size);
}

void SetWindowIcon(QMainWindow* window) { window->setWindowIcon(QIcon(APP_PATH + QStringLiteral("icon.png"))); }

// Changing window flags hides a visible window, so call this before show().
void ClearTitleButtons(QMainWindow* window) {
  window->setWindowFlags(window->windowFlags() & ~Qt::WindowMinMaxButtonsHint);
  window->setWindowFlags(window->windowFlags() & ~Qt::WindowCloseButtonHint);
}
