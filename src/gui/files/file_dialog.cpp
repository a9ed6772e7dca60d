/*
 * Asks the user for a file name through Qt's dialogs, or through a replacement function if one is
 * set. The replacement is looked up at each call, and setting an empty function brings Qt's
 * dialogs back.
 */
#include "gui/files/file_dialog.h"

#include <QFileDialog>

namespace files {
namespace {
FileDialogFunction& Replacement() {
  static FileDialogFunction function;
  return function;
}
}  // namespace

void SetFileDialog(FileDialogFunction function) { Replacement() = std::move(function); }

QString AskFileName(FileDialogKind kind, QWidget* parent, const QString& title, const QString& startPath,
                    const QString& filter) {
  if (Replacement()) return Replacement()(kind, parent, title, startPath, filter);
  if (kind == FileDialogKind::Save) return QFileDialog::getSaveFileName(parent, title, startPath, filter);
  return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

}  // namespace files
