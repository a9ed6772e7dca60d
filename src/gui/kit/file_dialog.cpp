#include "gui/kit/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "core/formats/file_name.h"

namespace files {
namespace {
FileDialogFunction& Replacement() {
  static FileDialogFunction function;
  return function;
}

// The save dialog completes a bare name with the extension of the chosen filter, as the
// native dialogs of the program's home desktop do; the widget dialog then also asks about
// replacing a file under the completed name.
QString AskSaveName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) {
  QFileDialog dialog(parent, title, startPath, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(file_name::FilterSuffix(dialog.selectedNameFilter()));
  QObject::connect(&dialog, &QFileDialog::filterSelected,
                   [&dialog](const QString& chosen) { dialog.setDefaultSuffix(file_name::FilterSuffix(chosen)); });
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QString chosen = dialog.selectedFiles().value(0);
  if (chosen.isEmpty()) return QString();
  // A dialog that left the name bare (a native one, or a typed path through a folder with a dot
  // in its name) is completed here, and an existing file under the completed name is not
  // replaced unasked.
  const QString completed = file_name::Completed(chosen, dialog.defaultSuffix());
  if (completed != chosen && QFileInfo::exists(completed)) {
    const auto answer = QMessageBox::warning(
        parent, title, QStringLiteral("%1 уже существует.\nЗаменить его?").arg(QFileInfo(completed).fileName()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return QString();
  }
  return completed;
}
}  // namespace

void SetFileDialog(FileDialogFunction function) { Replacement() = std::move(function); }

QString AskFileName(FileDialogKind kind, QWidget* parent, const QString& title, const QString& startPath,
                    const QString& filter) {
  if (Replacement()) return Replacement()(kind, parent, title, startPath, filter);
  if (kind == FileDialogKind::Save) return AskSaveName(parent, title, startPath, filter);
  return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

}  // namespace files
