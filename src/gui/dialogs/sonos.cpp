/*
 * Edits a list of links kept in one option string, with the table as the working copy. Show parses
 * the stored string into rows, and Save joins the rows back and has the main window redraw. A
 * click in the scheme column moves on to the next scheme, and an accepted click ends in Save.
 * `Changing` keeps the handlers from reacting to cells the code itself writes.
 */
#include "gui/dialogs/sonos.h"

#include <QPushButton>
#include <QTableWidget>

#include "core/base/trace.h"
#include "core/formats/sonos_option.h"
#include "gui/dialogs/dialog_frame.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"

namespace {

QTableWidgetItem* Scheme(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Without flags the cell takes no typing, so its scheme changes only through the cycle in
  // Port_Clicked.
  item->setFlags(Qt::ItemFlags());
  return item;
}

}  // namespace

// Unlike the other dialogs, a failure here is not caught: the start-up reports it and ends.
Sonos::Sonos() {
  BuildFrame(this);
  WirePort(this);
  Type = sonos::SchemeCycle();
  connect(W<QPushButton>(this, "Copy"), &QPushButton::clicked, this, [this] { Copy_clicked(); });
  connect(W<QPushButton>(this, "Paste"), &QPushButton::clicked, this, [this] { Paste_clicked(); });
}

Ordered& Sonos::Channel() { return PROJECT.Parameter(target_, QStringLiteral("channel")); }

QString Sonos::StoredOption() { return Field(Channel(), "OPT"); }

void Sonos::Copy_clicked() {
  try {
    Copy_Str = StoredOption();
  } catch (...) {
    WriteTrace();
  }
}

void Sonos::Paste_clicked() {
  try {
    // An empty copy pastes nothing, so the stored links are not wiped before a first Copy.
    if (!Copy_Str.isEmpty()) Channel()["OPT"] = S(Copy_Str);
  } catch (...) {
    WriteTrace();
  }
  Show();
}

void Sonos::Port_Changed(QTableWidgetItem* item) {
  if (Changing) return;
  Changing = true;
  try {
    if (!item) throw Error(QStringLiteral("no changed cell"));
    // Everything is read before the cell is replaced: replacing frees `item`.
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    // Only the table is tidied here. The new link reaches the option string with the Save of a
    // later click or of Close.
    if (column == 2) {
      W<QTableWidget>(this, "Port")->setItem(row, column, new QTableWidgetItem(sonos::CleanLink(text)));
    }
  } catch (...) {
    WriteTrace();
  }
  Changing = false;
}

void Sonos::Port_Clicked(const QModelIndex& item) {
  if (Changing) return;
  Changing = true;
  try {
    const int row = item.row();
    const int column = item.column();
    auto* port = W<QTableWidget>(this, "Port");
    // The heading row stays as drawn; only the link rows cycle and edit.
    if (row >= 1 && row <= sonos::kRows) {
      if (column == 1) {
        const QTableWidgetItem* cell = port->item(row, 1);
        if (!cell) throw Error(QStringLiteral("no scheme cell in row %1").arg(row));
        // The next scheme is worked out from the old cell's text before setItem frees that cell.
        port->setItem(row, 1, Scheme(sonos::NextScheme(Type, cell->text())));
      } else if (column == 2) {
        QTableWidgetItem* cell = port->item(row, 2);
        if (!cell) throw Error(QStringLiteral("no link cell in row %1").arg(row));
        port->editItem(cell);
      }
    }
  } catch (...) {
    WriteTrace();
  }
  // Runs while `Changing` is still set. An editor opened just above has not delivered its text
  // yet, so this stores the link as it was before the edit.
  Save();
  Changing = false;
}

void Sonos::Init() {
  // Reset first, so that a failed lookup leaves no target rather than the device of the previous
  // opening.
  target_.reset();
  try {
    try {
      target_ = PROJECT.CurrentPath();
    } catch (...) {
      // No device: the drawing below says so in its trace.
    }
    show();
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Sonos::Show() {
  Changing = true;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    port->clearContents();
    port->setColumnWidth(0, 40);
    port->setColumnWidth(1, 150);
    // 193 is the 190 pixels of the first two columns plus 3 to spare: a width of 600 leaves 407.
    port->setColumnWidth(2, port->width() - 193);
    port->setItem(0, 0, LabelCell(QStringLiteral("NUM")));
    port->setItem(0, 1, LabelCell(QStringLiteral("TYPE")));
    port->setItem(0, 2, LabelCell(QStringLiteral("LINK")));
    // If this read throws, the link rows stay without cells; Save then fails on row 1 before it
    // stores anything.
    const sonos::Links links = sonos::ReadLinks(StoredOption());
    for (const QString& line : links.skipped) WriteLine(QStringLiteral("Traceback: skipped: ") + line);
    for (int r = 1; r <= sonos::kRows; ++r) {
      port->setItem(r, 0, LabelCell(QString::number(r)));
      port->setItem(r, 1, Scheme(links.rows[r - 1].scheme));
      port->setItem(r, 2, new QTableWidgetItem(links.rows[r - 1].link));
    }
  } catch (...) {
    WriteTrace();
  }
  Changing = false;
}

void Sonos::Save() {
  try {
    auto* port = W<QTableWidget>(this, "Port");
    QVector<sonos::Entry> rows;
    for (int r = 1; r <= sonos::kRows; ++r) {
      const QTableWidgetItem* scheme = port->item(r, 1);
      const QTableWidgetItem* link = port->item(r, 2);
      if (!scheme || !link) throw Error(QStringLiteral("row %1 of the links is not drawn").arg(r));
      rows.push_back({scheme->text(), link->text()});
    }
    Channel()["OPT"] = S(sonos::LinksOption(rows));
    ::window->Changing = true;
    try {
      ::window->Show();
    } catch (...) {
      ::window->Changing = false;
      // Passed on so that the outer handler traces it and redraws; the option string has already
      // been stored by then.
      throw;
    }
    ::window->Changing = false;
  } catch (...) {
    WriteTrace();
    // Shown again from what is stored, on the same device: never re-aimed at another one.
    show();
    Show();
  }
}

// Save catches its own errors and may show the window again, so close comes after it.
void Sonos::Close_clicked() {
  Save();
  close();
}
