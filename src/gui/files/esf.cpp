#include "gui/files/esf.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/rgb.h"
#include "core/formats/esf_reader.h"
#include "gui/files/first_cell.h"
#include "gui/main/main_window.h"
#include "gui/app/instances.h"
#include "core/base/state.h"
#include "core/base/trace.h"

namespace {

// The port table that a picker target names, or nullptr for any other target.
QTableWidget* TargetTable(const QString& target) {
  QMainWindow* owner = nullptr;
  if (target == QLatin1String("main")) owner = ::window;
  else if (target == QLatin1String("macro")) owner = macro;
  else if (target == QLatin1String("rgb")) owner = rgb;
  else if (target == QLatin1String("kelv")) owner = kelv;
  else return nullptr;
  if (!owner) throw Error(QStringLiteral("the window of target '%1' is not made").arg(target));
  return W<QTableWidget>(owner, "Port");
}

}  // namespace

Esf::Esf() {
  setupUi(this);
  SetWindowIcon(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QPushButton>(this, "Open"), &QPushButton::clicked, this, [this] { Open_clicked(); });
  connect(W<QListWidget>(this, "Esf"), &QListWidget::doubleClicked, this, [this] { Esf_doubleClicked(); });
}

void Esf::Open_clicked() {
  try {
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
      if (QTableWidget* table = TargetTable(*Return)) files::WriteIntoFirstSelected(table, address);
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
