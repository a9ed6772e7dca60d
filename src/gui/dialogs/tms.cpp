/*
 * Asks three yes/no questions and makes the caller wait for the answers. MakeUpThermostat hands in
 * a code and a list, then runs the event loop until `Active` drops. Clicks flip the choices, and
 * closeEvent turns them into code letters and list entries. Init raises `Active` and closeEvent
 * clears it, which is what releases the waiting loop.
 */
#include "gui/dialogs/tms.h"
#include "gui/kit/cells.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/dialogs/dialog_frame.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/main/option_dialogs.h"

namespace {
const char* const LABELS[3] = {"режим", "вентилятор", "датчик"};
}

Tms::Tms() {
  try {
    BuildFrame(this);
    connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
            [this](const QModelIndex& index) { Port_Clicked(index); });
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Tms::Show() {
  try {
    auto* port = W<QTableWidget>(this, "Port");
    port->clearContents();
    port->setColumnWidth(0, 100);
    port->setColumnWidth(1, port->width() - 100);
    const QString values[3] = {mode, fan, sens};
    for (int row = 0; row < 3; ++row) {
      port->setItem(row, 0, LabelCell(QString::fromUtf8(LABELS[row])));
      port->setItem(row, 1, new QTableWidgetItem(values[row]));
    }
  } catch (...) {
    WriteTrace();
  }
}

void Tms::Port_Clicked(const QModelIndex& item) {
  try {
    if (item.column() != 1) return;
    auto* port = W<QTableWidget>(this, "Port");
    QTableWidgetItem* cell = port->item(item.row(), item.column());
    if (!cell) throw Error(QStringLiteral("no cell at row %1").arg(item.row()));
    // Any text other than `yes` turns into `yes`. The field is set and the table redrawn from it,
    // so the cell frees itself only after its last use.
    const QString choice = cell->text() == QLatin1String("yes") ? QStringLiteral("no") : QStringLiteral("yes");
    switch (item.row()) {
      case 0:
        mode = choice;
        break;
      case 1:
        fan = choice;
        break;
      case 2:
        sens = choice;
        break;
      default:
        throw Error(QStringLiteral("no choice in row %1").arg(item.row()));
    }
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Tms::Init(const QString& code_, const QStringList& inst_) {
  code = code_;
  inst = inst_;
  // Each opening starts with all three on, whatever was chosen the time before.
  mode = fan = sens = QStringLiteral("yes");
  Active = true;
  show();
  Show();
}

void Tms::Close_clicked() { close(); }

// Every close ends the make-up alike, whether by the Close button or by the window
// system; a close while no device waits (shutdown) composes nothing.
void Tms::closeEvent(QCloseEvent* event) {
  if (Active) {
    try {
      const QString no = QStringLiteral("no");
      if (mode == no && fan == no && sens == no) {
        // With nothing chosen the code loses all its underscores: `x_` becomes `x`, and the list
        // stays as given. With mode and sensor chosen, `x_` becomes `x_ms` and the list gains two
        // entries.
        code.remove(QLatin1Char('_'));
      } else {
        if (mode == QLatin1String("yes")) {
          code += QLatin1Char('m');
          inst << QStringLiteral("thermostat");
        }
        if (fan == QLatin1String("yes")) {
          code += QLatin1Char('f');
          inst << QStringLiteral("fan_speed");
        }
        if (sens == QLatin1String("yes")) {
          code += QLatin1Char('s');
          inst << QStringLiteral("_temperature");
        }
      }
    } catch (...) {
      WriteTrace();
    }
    // Cleared even after a failure, so the waiting device creation never hangs.
    Active = false;
  }
  event->accept();
}

void MakeUpThermostat(QString& code, QStringList& list) {
  if (!tms) throw Error(QStringLiteral("no thermostat make-up dialog"));
  // The loop below keeps handling events, so a second call can arrive during the first; letting it
  // in would replace the code and list still being made up.
  if (tms->Active) throw Error(QStringLiteral("thermostat make-up already open"));
  tms->Init(code, list);
  while (tms->Active) {
    // A hidden dialog can take no more input: end it as its own close would.
    if (!tms->isVisible()) tms->close();
    // Tested again because the close above may just have cleared `Active`; waiting then would
    // block until some unrelated event came.
    if (tms->Active) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  code = tms->code;
  list = tms->inst;
}
