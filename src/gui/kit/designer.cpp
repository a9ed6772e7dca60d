#include "gui/kit/designer.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUiLoader>

#include "core/base/state.h"

const char* const DESIGNER_FILES[16] = {"LumoKNX.ui", "_esf.ui", "_proj.ui",  "_macro.ui", "_tts.ui",   "_ts.ui",
                                        "_sonos.ui",  "_knx.ui", "_mode.ui",  "_rgb.ui",   "_scale.ui", "_kelv.ui",
                                        "_ipm.ui",    "_dl.ui",  "_speed.ui", "_tms.ui"};

namespace {
QMap<QString, QByteArray>& Files() {
  static QMap<QString, QByteArray> files;
  return files;
}

QByteArray ReadOne(const QString& name) {
  QFile f(APP_PATH + name);
  if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("cannot read designer file %1").arg(APP_PATH + name));
  return f.readAll();
}
// The part of QT_SCALE_FACTOR that Qt itself leaves undone. Qt 5 paints no device pixel ratio
// below 1 (its painter takes it for 1 while sizes and clips shrink), so below 1 the start-up
// cancels the factor with QT_SCREEN_SCALE_FACTORS (WorkOutScale) and the forms shrink here.
qreal FormScale() {
  const qreal wanted = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (wanted <= 0 || !screen) return 1;
  return qMin(qreal(1), wanted / screen->devicePixelRatio());
}

int Scaled(int v, qreal f) { return v >= QWIDGETSIZE_MAX ? v : qRound(v * f); }
QSize Scaled(const QSize& s, qreal f) { return {Scaled(s.width(), f), Scaled(s.height(), f)}; }

void ScaleLayout(QLayout* layout, qreal f) {
  const QMargins m = layout->contentsMargins();
  layout->setContentsMargins(Scaled(m.left(), f), Scaled(m.top(), f), Scaled(m.right(), f), Scaled(m.bottom(), f));
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    if (grid->horizontalSpacing() > 0) grid->setHorizontalSpacing(Scaled(grid->horizontalSpacing(), f));
    if (grid->verticalSpacing() > 0) grid->setVerticalSpacing(Scaled(grid->verticalSpacing(), f));
  } else if (layout->spacing() > 0) {
    layout->setSpacing(Scaled(layout->spacing(), f));
  }
}

// Shrinks a form as QT_SCALE_FACTOR would: positions, sizes, size limits and spacings. Fonts
// follow by themselves: the screens' factor lowers the logical dots per inch.
void ScaleForm(QWidget* form, qreal f) {
  QList<QWidget*> widgets = form->findChildren<QWidget*>();
  widgets.prepend(form);
  for (QWidget* w : widgets) {
    const QRect g = w->geometry();
    w->setMinimumSize(Scaled(w->minimumSize(), f));
    w->setMaximumSize(Scaled(w->maximumSize(), f));
    w->setGeometry(Scaled(g.x(), f), Scaled(g.y(), f), Scaled(g.width(), f), Scaled(g.height(), f));
    if (auto* table = qobject_cast<QTableView*>(w))
      for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setMinimumSectionSize(Scaled(header->minimumSectionSize(), f));
        header->setDefaultSectionSize(Scaled(header->defaultSectionSize(), f));
      }
  }
  for (QLayout* layout : form->findChildren<QLayout*>()) ScaleLayout(layout, f);
}
}  // namespace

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
  QWidget* form = loader.load(&buffer, nullptr);
  if (!form) throw Error(QStringLiteral("cannot build %1: %2").arg(name, loader.errorString()));

  const qreal scale = FormScale();
  if (scale < 1) ScaleForm(form, scale);

  window->setObjectName(form->objectName());
  window->setWindowTitle(form->windowTitle());
  const QSize size = form->size();
  if (auto* main = qobject_cast<QMainWindow*>(form)) {
    if (QWidget* central = main->takeCentralWidget()) window->setCentralWidget(central);
    if (main->menuWidget()) {
      QWidget* menu = main->menuWidget();
      menu->setParent(nullptr);
      window->setMenuWidget(menu);
    }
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

namespace {

// Ends the cell edit that holds the window's focus the way an editor ends when a click on a
// button takes its focus: the editor's text goes into its cell, then the editor closes.
void CommitFocusedEditor(QWidget* window) {
  QWidget* focus = window->focusWidget();
  if (!focus) return;
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* model = view->model();
    if (!model || !view->viewport()->isAncestorOf(focus)) continue;
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
      for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
        const QModelIndex index = model->index(r, c, view->rootIndex());
        QPointer<QWidget> editor = view->indexWidget(index);
        if (!editor || (editor != focus && !editor->isAncestorOf(focus))) continue;
        QAbstractItemDelegate* delegate = view->itemDelegate(index);
        emit delegate->commitData(editor);
        // The commit may have redrawn the table, which closes its editors by itself.
        if (editor) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
      }
  }
}

// Routes the window system's close and minimise of one framed dialog (see FrameDialog).
class WindowSystemExits : public QObject {
 public:
  WindowSystemExits(QMainWindow* window, std::function<void()> own_close)
      : QObject(window), window_(window), own_close_(std::move(own_close)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Close && event->spontaneous()) {
      // The window stays as it is; the dialog's own closing decides, after the window system's
      // close has returned, so that it may close the window itself or keep it open.
      event->ignore();
      QTimer::singleShot(0, this, [this] {
        if (!window_->isVisible()) return;  // ended meanwhile
        CommitFocusedEditor(window_);
        own_close_();
      });
      return true;
    }
    if (event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
      QTimer::singleShot(0, this, [this] {
        if (!window_->isVisible() || !window_->isMinimized()) return;
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->raise();
        window_->activateWindow();
      });
    }
    return false;
  }

 private:
  QMainWindow* window_;
  std::function<void()> own_close_;
};

}  // namespace

void FrameDialog(QMainWindow* window, std::function<void()> own_close) {
  SetWindowIcon(window);
  ClearTitleButtons(window);
  new WindowSystemExits(window, std::move(own_close));
}

void ClearTitleButtons(QMainWindow* window) {
  // With the hint the flags name every button the title bar has; without it the X11 platform
  // names no functions in the window's Motif hints, and the window manager offers them all.
  window->setWindowFlags((window->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMinMaxButtonsHint);
  window->setWindowFlags(window->windowFlags() & ~Qt::WindowCloseButtonHint);
}
