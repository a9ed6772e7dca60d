// Typed cells of the port table: checked per column, stored into the current device.

#include <QTableWidget>

#include "gui/main/current_device.h"
#include "gui/main/main_window.h"
#include "core/formats/port_rules.h"
#include "core/base/trace.h"

namespace {

QString CellText(const QTableWidget* port, int row, int column) {
  const QTableWidgetItem* item = port->item(row, column);
  return item ? item->text() : QString();
}

qint64 Whole(const QString& text, const char* what) {
  const std::optional<qint64> v = WholeNumber(text);
  if (!v) throw Error(QStringLiteral("%1 '%2' is not a whole number").arg(QLatin1String(what), text));
  return *v;
}

// The value to store for a limit of a "button" device, or none when refused.
std::optional<QString> ButtonLimit(const QString& text, const QString& kind) {
  if (kind == QLatin1String("bit")) {
    if (text == QLatin1String("0") || text == QLatin1String("1")) return text;
    return std::nullopt;
  }
  const qint64 v = Whole(text, "limit");
  if (v < 0 || v > 255) return std::nullopt;
  return QString::number(v);
}

// Applies the rule of the cell's column; returns the field and value to store, if any.
std::optional<std::pair<const char*, QString>> Rule(const QTableWidget* port, int row, int column,
                                                    const QString& text, const QString& name,
                                                    bool button) {
  switch (column) {
    case 1:
    case 2: {
      const char* key = column == 1 ? "SET" : "STATE";
      if (text.isEmpty() || IsGroupAddress(text)) return std::make_pair(key, text);
      return std::nullopt;
    }
    case 4: {
      if (button) {
        auto v = ButtonLimit(text, CellText(port, row, 3));
        if (v) return std::make_pair("MIN", *v);
        return std::nullopt;
      }
      const qint64 v = Whole(text, "MIN");
      const qint64 low = Whole(Field(PARA.at(S(name)), "MIN"), "template MIN");
      if (v < low) return std::nullopt;
      const qint64 rowMax = Whole(CellText(port, row, 5), "row MAX");
      if (v >= rowMax) return std::nullopt;
      return std::make_pair("MIN", QString::number(v));
    }
    case 5: {
      if (button) {
        auto v = ButtonLimit(text, CellText(port, row, 3));
        if (v) return std::make_pair("MAX", *v);
        return std::nullopt;
      }
      const qint64 v = Whole(text, "MAX");
      const qint64 rowMin = WholeNumber(CellText(port, row, 4)).value_or(1);
      const qint64 high = Whole(Field(PARA.at(S(name)), "MAX"), "template MAX");
      if (v > high || v < rowMin) return std::nullopt;
      return std::make_pair("MAX", QString::number(v));
    }
    case 6:
      if (button) return std::make_pair("STEP", QString::number(Whole(text, "STEP")));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

void Main::Port_Changed() {
  if (Changing) return;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) throw Error(QStringLiteral("no port cell selected"));
    const int row = selected.first()->row();
    const int column = selected.first()->column();
    const QString text = selected.first()->text();
    const QString name = CellText(port, row, 0);
    Ordered& device = CurrentDevice(*this);
    const bool button = Field(device, "CODE") == QLatin1String("button");
    try {
      if (auto store = Rule(port, row, column, text, name, button))
        device.at("INST").at(S(name))[store->first] = S(store->second);
    } catch (...) {
      WriteTrace();
    }
    Show();
  } catch (...) {
    WriteTrace();
  }
}
