#include "gui/dialogs/macro.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/macro_option.h"
#include "core/formats/option_string.h"
#include "core/model/project.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/instances.h"
#include "gui/main/address_menu.h"
#include "gui/main/main_window.h"

namespace {

using macro_option::Step;

constexpr int kSet = 1;
constexpr int kVal = 2;
constexpr int kOpt = 3;
constexpr int kName = 4;

const QString kKind = QStringLiteral("macro");

// Keeps the guard up while the table is rebuilt or read, and drops it however that ends.
struct Guard {
  explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
  ~Guard() { flag_ = false; }
  bool& flag_;
};

// The kind after `kind` in the library's ring of value kinds; "bit" when the ring lacks it.
QString NextKind(const QString& kind) {
  auto ring = OPT_SW.find("bBT2");
  if (ring == OPT_SW.end() || !ring->is_object()) return QStringLiteral("bit");
  auto next = ring->find(S(kind));
  if (next == ring->end() || !next->is_string()) return QStringLiteral("bit");
  return Q(next->get<std::string>());
}

}  // namespace

Macro::Macro() {
  BuildFrame(this);
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Port_Changed(item); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemClicked, this,
          [this](QTableWidgetItem* item) { Port_Clicked(item); });
}

void Macro::Init() {
  show();
  try {
    loaded_ = false;
    const Ordered& on = PROJECT.CurrentParameter(QStringLiteral("on"));
    para = option_string::PayloadOf(Field(on, "OPT"), kKind);
    loaded_ = true;
  } catch (...) {
    WriteTrace();
    para.clear();  // empty rows, never the steps of the device opened before
  }
  Show();
  try {
    W<QTableWidget>(this, "Port")->scrollToTop();
  } catch (...) {
    WriteTrace();
  }
}

void Macro::Show() {
  Guard guard(Changing);
  try {
    auto* port = W<QTableWidget>(this, "Port");
    port->clear();
    const double share = (port->width() - 430) / 4.0;
    for (int c = 0; c < kName; ++c) port->setColumnWidth(c, static_cast<int>(share));
    port->setColumnWidth(kName, static_cast<int>(port->width() - 4 * share - 15));

    const char* captions[] = {"Номер", "SET", "VAL", "OPT", "Название"};
    for (int c = 0; c <= kName; ++c) port->setItem(0, c, LabelCell(QString::fromUtf8(captions[c])));
    for (int r = 1; r <= macro_option::kSteps; ++r) port->setItem(r, 0, LabelCell(QString::number(r)));

    if (!::window) throw Error(QStringLiteral("no main window"));
    const QVector<Step> steps = macro_option::ReadSteps(para);
    for (int r = 1; r <= macro_option::kSteps; ++r) {
      const Step& step = steps[r - 1];
      port->setItem(r, kSet, new QTableWidgetItem(step.set));
      port->setItem(r, kVal, new QTableWidgetItem(step.val));
      port->setItem(r, kOpt, new QTableWidgetItem(step.opt));
      port->setItem(r, kName, new QTableWidgetItem(macro_option::StepName(PROJECT.Devices, step.set)));
      // Looked up again: each write above may have run a handler.
      for (int c : {kOpt, kName})
        if (QTableWidgetItem* cell = port->item(r, c)) cell->setFlags(Qt::ItemFlags());
    }
  } catch (...) {
    WriteTrace();
  }
}

void Macro::Save() {
  err = false;
  Guard guard(Changing);
  auto* port = W<QTableWidget>(this, "Port");
  // The whole table is read before anything is replaced: a missing cell leaves the stored
  // macro and `para` as they were instead of cutting the macro at that row.
  QVector<Step> rows;
  for (int r = 1; r <= macro_option::kSteps; ++r) {
    const QTableWidgetItem* set = port->item(r, kSet);
    if (!set) throw Error(QStringLiteral("step row %1 has no SET cell").arg(r));
    if (set->text().isEmpty()) continue;
    const QTableWidgetItem* val = port->item(r, kVal);
    const QTableWidgetItem* opt = port->item(r, kOpt);
    if (!val || !opt) throw Error(QStringLiteral("step row %1 lacks a cell").arg(r));
    rows.append(Step{set->text(), val->text(), opt->text()});
  }
  const macro_option::Built built = macro_option::BuildPayload(rows);
  err = built.error;
  if (!loaded_) throw Error(QStringLiteral("no macro was loaded for the current device; nothing stored"));

  Ordered& on = PROJECT.CurrentParameter(QStringLiteral("on"));
  auto opt = on.find("OPT");
  if (opt == on.end()) throw Error(QStringLiteral("parameter on has no OPT"));
  option_string::PayloadOf(Field(on, "OPT"), kKind);  // still a macro, or nothing is stored
  *opt = S(kKind + QLatin1Char('|') + built.payload);
  para = built.payload;
}

void Macro::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
  try {
    Save();
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Macro::Port_Clicked(QTableWidgetItem* item) {
  if (!item) return;
  // The clicked cell goes with the first redraw below; only its place and text are kept.
  const int row = item->row();
  const int column = item->column();
  const QString text = item->text();
  try {
    auto* port = W<QTableWidget>(this, "Port");
    if (column == kSet || column == kVal) {
      if (QTableWidgetItem* cell = port->item(row, column)) port->editItem(cell);
    } else if (column == kOpt) {
      port->setItem(row, column, new QTableWidgetItem(NextKind(text)));  // checks, stores, redraws
      if (QTableWidgetItem* cell = port->item(row, column)) cell->setFlags(Qt::ItemFlags());
    }
  } catch (...) {
    WriteTrace();
  }
}

void Macro::contextMenuEvent(QContextMenuEvent* event) {
  try {
    auto* port = W<QTableWidget>(this, "Port");
    if (!address_menu::Inside(this, port, event->pos().x(), event->pos().y())) return;
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) throw Error(QStringLiteral("no step cell selected"));
    if (selected.first()->column() != kSet) return;
    if (!::window) throw Error(QStringLiteral("no main window"));
    address_menu::Run(this, *::window, port, mapToGlobal(event->pos()), kKind, /*offer_project=*/true);
  } catch (...) {
    WriteTrace();
  }
}

void Macro::Close_clicked() {
  try {
    Save();
  } catch (...) {
    // Nothing was stored, and the stored macro is whole: let the installer out.
    WriteTrace();
    close();
    return;
  }
  if (!err) close();
}
