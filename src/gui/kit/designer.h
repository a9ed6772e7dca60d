#pragma once
// Designer classes: each window is built from its designer file beside the program.
// The files are read once at start-up (ReadDesignerFiles); setupUi builds the widgets.

#include <QAbstractButton>
#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/base/trace.h"

// The sixteen designer files, in the order start-up reads them.
extern const char* const DESIGNER_FILES[16];

// Reads every designer file from APP_PATH; throws Error naming the first missing one.
void ReadDesignerFiles();

// The designer class of one file: setupUi creates the file's widgets on a window.
class DesignerUi {
 public:
  explicit DesignerUi(const char* file) : file_(file) {}
  // Creates every widget of the file on `window` and gives it the file's size and title.
  void setupUi(QMainWindow* window);
  const char* designerFile() const { return file_; }

 private:
  const char* file_;
};

struct Ui_MainWindow : DesignerUi {
  Ui_MainWindow() : DesignerUi("LumoKNX.ui") {}
};
struct Ui_EsfWindow : DesignerUi {
  Ui_EsfWindow() : DesignerUi("_esf.ui") {}
};
struct Ui_ProjWindow : DesignerUi {
  Ui_ProjWindow() : DesignerUi("_proj.ui") {}
};
struct Ui_MacroWindow : DesignerUi {
  Ui_MacroWindow() : DesignerUi("_macro.ui") {}
};
struct Ui_TtsWindow : DesignerUi {
  Ui_TtsWindow() : DesignerUi("_tts.ui") {}
};
struct Ui_TsWindow : DesignerUi {
  Ui_TsWindow() : DesignerUi("_ts.ui") {}
};
struct Ui_SonosWindow : DesignerUi {
  Ui_SonosWindow() : DesignerUi("_sonos.ui") {}
};
struct Ui_KnxWindow : DesignerUi {
  Ui_KnxWindow() : DesignerUi("_knx.ui") {}
};
struct Ui_ModeWindow : DesignerUi {
  Ui_ModeWindow() : DesignerUi("_mode.ui") {}
};
struct Ui_RgbWindow : DesignerUi {
  Ui_RgbWindow() : DesignerUi("_rgb.ui") {}
};
struct Ui_ScaleWindow : DesignerUi {
  Ui_ScaleWindow() : DesignerUi("_scale.ui") {}
};
struct Ui_KelvWindow : DesignerUi {
  Ui_KelvWindow() : DesignerUi("_kelv.ui") {}
};
struct Ui_IpmWindow : DesignerUi {
  Ui_IpmWindow() : DesignerUi("_ipm.ui") {}
};
struct Ui_DlWindow : DesignerUi {
  Ui_DlWindow() : DesignerUi("_dl.ui") {}
};
struct Ui_SpeedWindow : DesignerUi {
  Ui_SpeedWindow() : DesignerUi("_speed.ui") {}
};
struct Ui_TmsWindow : DesignerUi {
  Ui_TmsWindow() : DesignerUi("_tms.ui") {}
};

// The one checked lookup of a widget by object name: throws when the designer file lacks it.
template <class T>
T* W(const QObject* root, const char* name) {
  T* w = root->findChild<T*>(QString::fromLatin1(name));
  if (!w) throw Error(QStringLiteral("widget '%1' missing in %2").arg(QLatin1String(name), root->objectName()));
  return w;
}

// Constructor steps shared by the window classes: window icon "icon.png" from APP_PATH.
void SetWindowIcon(QMainWindow* window);
// Removes minimise, maximise and close buttons from a dialog's title bar.
void ClearTitleButtons(QMainWindow* window);
// The frame of a dialog: the window icon, a title bar without its buttons, and the window
// system's ways out routed through the dialog's own: a close it asks for (Alt+F4, a button the
// window manager draws all the same) hands any open cell editor's text to its table and then
// runs `own_close`, as a press of the dialog's closing button would; a minimised dialog is
// shown again, since while it holds all input nothing else of the program can be used.
void FrameDialog(QMainWindow* window, std::function<void()> own_close);

// A dialog built in its frame: its designer layout, FrameDialog, and the button `Close`
// wired to the dialog's Close_clicked.
template <class D>
void BuildFrame(D* dialog) {
  dialog->setupUi(dialog);
  FrameDialog(dialog, [dialog] { dialog->Close_clicked(); });
  QObject::connect(::W<QAbstractButton>(dialog, "Close"), &QAbstractButton::clicked, dialog,
                   [dialog] { dialog->Close_clicked(); });
}
