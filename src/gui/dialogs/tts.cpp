/*
 * Edits the speech settings of the current device in a two-column table. Init reads the payload of
 * OPT into para, Show spreads it over one row per key, and Close_clicked joins the cells again and
 * writes them back behind the prefix "tts|". The password travels apart from its visible text: the
 * cell shows a mask, kPasswordRole holds the real characters, and PasswordDelegate moves them
 * between cell and editor.
 */
#include "gui/dialogs/tts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <optional>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/option_string.h"
#include "core/formats/speech_option.h"
#include "core/model/project.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"

namespace {

constexpr int kPasswordRow = 1;
const QString kKind = QStringLiteral("tts");

// One mask character per character of `text`, in the style's password character.
QString Masked(const QString& text, const QWidget* widget) {
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QChar mask(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, widget));
  // Counted in code points, so a character that takes two QChars gets one mask character: "ab"
  // plus an emoji is 4 QChars but 3 mask characters.
  return QString(text.toUcs4().size(), mask);
}

QTableWidgetItem* PasswordCell(const QString& password, const QWidget* table) {
  auto* item = new QTableWidgetItem(Masked(password, table));
  item->setData(kPasswordRole, password);
  return item;
}

}  // namespace

QWidget* PasswordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // The delegate is set for the whole row, so the column is checked here too; an editor that is no
  // line edit stays as the base class made it.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == column_)
    line->setEchoMode(QLineEdit::Password);
  return editor;
}

void PasswordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line || index.column() != column_) return QStyledItemDelegate::setEditorData(editor, index);
  // The base class would put the cell's text, the mask, into the editor, and the next commit would
  // store the mask as the password.
  line->setText(index.data(kPasswordRole).toString());
}

void PasswordDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line || index.column() != column_) return QStyledItemDelegate::setModelData(editor, model, index);
  // The role goes first, so a handler woken by the new mask already finds the new password.
  // Changing "abc" to "xyz" leaves the same three-character mask; only the role tells them apart.
  model->setData(index, line->text(), kPasswordRole);
  model->setData(index, Masked(line->text(), line), Qt::EditRole);
}

Tts::Tts() {
  BuildFrame(this);
  auto* port = W<QTableWidget>(this, "Port");
  connect(port, &QTableWidget::clicked, this, [this] { Port_Clicked(); });
  // The table does not take ownership of a delegate, so port is also its parent and deletes it.
  port->setItemDelegateForRow(kPasswordRow, new PasswordDelegate(1, port));
}

void Tts::Init() {
  show();
  try {
    // Dropped before the read, so an exception on the way leaves Close_clicked with nothing to
    // store.
    loaded_ = false;
    const Ordered& param = PROJECT.CurrentParameter(kKind);
    para = option_string::PayloadOf(Field(param, "OPT"), kKind);
    loaded_ = true;
  } catch (...) {
    WriteTrace();
    para.clear();  // an empty value column, never the values of the device opened before
  }
  Show();
  try {
    W<QTableWidget>(this, "Port")->scrollToTop();
  } catch (...) {
    WriteTrace();
  }
}

void Tts::Show() {
  Changing = true;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    port->clear();
    port->setColumnWidth(0, 60);
    port->setColumnWidth(1, port->width() - 60 - 15);
    const QStringList& keys = speech_option::RowKeys();
    // clear() deletes the items but keeps the rows. Both columns are filled before the payload is
    // parsed, so a parse that throws still leaves the labels and empty cells to type into.
    for (int row = 0; row < keys.size(); ++row) {
      port->setItem(row, 0, LabelCell(keys[row]));
      port->setItem(row, 1, new QTableWidgetItem());
    }
    const speech_option::Read read = speech_option::ReadPayload(para);
    for (int row = 0; row < keys.size(); ++row) {
      // An empty value keeps its plain cell; an empty password cell has no kPasswordRole data,
      // which Close_clicked reads back as an empty string.
      if (read.values[row].isEmpty()) continue;
      port->setItem(
          row, 1, row == kPasswordRow ? PasswordCell(read.values[row], port) : new QTableWidgetItem(read.values[row]));
    }
    // The piece's text is not quoted: it may hold the password.
    for (int piece : read.skipped)
      WriteLine(
          TraceText(Error(QStringLiteral("speech settings: piece %1 has no readable key and was skipped").arg(piece))));
  } catch (...) {
    WriteTrace();
  }
  Changing = false;
}

void Tts::Port_Clicked() {
  try {
    auto* port = W<QTableWidget>(this, "Port");
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) throw Error(QStringLiteral("no selected cell"));
    port->editItem(selected.first());
  } catch (...) {
    WriteTrace();
  }
}

void Tts::Close_clicked() {
  try {
    close();
    auto* port = W<QTableWidget>(this, "Port");
    QVector<std::optional<QString>> cells;
    for (int row = 0; row < speech_option::RowKeys().size(); ++row) {
      const QTableWidgetItem* label = port->item(row, 0);
      const QTableWidgetItem* value = port->item(row, 1);
      // A row that lacks an item is passed on as nullopt, which keeps it apart from a cell that is
      // there but empty.
      if (label && value)
        cells.append(row == kPasswordRow ? value->data(kPasswordRole).toString() : value->text());
      else
        cells.append(std::nullopt);
    }
    const QString payload = speech_option::BuildPayload(cells);
    if (!loaded_) throw Error(QStringLiteral("no speech settings were loaded for the current device; nothing stored"));
    Ordered& param = PROJECT.CurrentParameter(kKind);
    auto opt = param.find("OPT");
    if (opt == param.end()) throw Error(QStringLiteral("parameter tts has no OPT"));
    option_string::PayloadOf(Field(param, "OPT"), kKind);  // still speech settings, or nothing is stored
    *opt = S(kKind + QLatin1Char('|') + payload);
  } catch (...) {
    WriteTrace();
    // Shown again and reloaded; after a failed load the next Close lets the installer out.
    if (loaded_) Init();
  }
}
