#pragma once
// The file dialogs of the project files and the ETS import, behind one seam so that tests
// can answer them without a modal dialog.

#include <QString>
#include <functional>

class QWidget;

namespace files {

enum class FileDialogKind { Open, Save };

// Returns the chosen path, or an empty text when the user cancelled.
using FileDialogFunction = std::function<QString(FileDialogKind kind, QWidget* parent, const QString& title,
                                                 const QString& startPath, const QString& filter)>;

// Replaces the dialogs (tests); an empty function goes back to QFileDialog.
void SetFileDialog(FileDialogFunction function);

// QFileDialog::getOpenFileName with default options; for saving, a save dialog that appends the
// chosen filter's extension to a name without one and asks before replacing a file under the
// completed name; or the replacement.
QString AskFileName(FileDialogKind kind, QWidget* parent, const QString& title, const QString& startPath,
                    const QString& filter);

}  // namespace files
