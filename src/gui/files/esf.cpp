/*
 * Lists the entries of the shared list ESF and writes the address of the picked one into the table
 * that Return names. Main::Esf_Load_Clicked fills ESF from a file, and Fill copies it into the
 * widget, so Fill has to follow each load.
 */
#include "gui/files/esf.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/esf_reader.h"
#include "gui/files/first_cell.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "gui/main/pickers.h"

Esf::Esf() {
  setupUi(this);
  SetWindowIcon(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QPushButton>(this, "Open"), &QPushButton::clicked, this, [this] { Open_clicked(); });
  connect(W<QListWidget>(this, "Esf"), &QListWidget::doubleClicked, this, [this] { Esf_doubleClicked(); });
}

void Esf::Open_clicked() {
  try {
    // Emptied before the load, so entries of an earlier import cannot stay behind when the new one
    // fails.
    ESF.clear();
    if (::window) ::window->Esf_Load_Clicked();
    Fill();
  } catch (...) {
    WriteTrace();
  }
}

void Esf::Esf_doubleClicked() {
  try {
    const QListWidgetItem* entry = W<QListWidget>(this, "Esf")->currentItem();
    if (!entry) throw Error(QStringLiteral("no entry picked"));
    const QString address = esf_reader::Address(entry->text());
    if (Return) {
      if (QTableWidget* table = files::TargetTable(*Return)) files::WriteIntoFirstSelected(table, address);
    }
  } catch (...) {
    WriteTrace();
  }
  close();
}

void Esf::Close_clicked() { close(); }

void Esf::Fill() {
  QListWidget* list = W<QListWidget>(this, "Esf");
  list->clear();
  list->addItems(ESF);
  list->sortItems(Qt::AscendingOrder);
}

void pickers::FromEsf(Main& main, const QString& target) {
  if (!esf) throw Error(QStringLiteral("the ETS picker does not exist"));
  esf->Return = target;
  // The import dialog comes up only while ESF is empty; if it is still empty afterwards, the
  // picker is not shown.
  if (ESF.isEmpty()) main.Esf_Load_Clicked();
  if (!ESF.isEmpty()) {
    esf->Fill();
    esf->show();
  }
}
