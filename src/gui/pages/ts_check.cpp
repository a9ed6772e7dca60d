// The page editor's working copies, rebuilt from the main window's project.

#include "core/base/trace.h"
#include "core/model/project.h"
#include "gui/pages/ts_window.h"

QStringList Ts::Check() {
  pages_record::Reconciled made;
  // The editor's copies are replaced as far as they were built, also when the stored data fail.
  struct Publish {
    Ts& editor;
    pages_record::Reconciled& made;
    ~Publish() {
      editor.Ts_ = std::move(made.pages);
      editor.Pics = std::move(made.pictures);
    }
  } publish{*this, made};
  pages_record::Reconcile(PROJECT.Devices, PROJECT.Ts, PROJECT.Pics, made);
  return made.keys;
}
