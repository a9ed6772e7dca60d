/*
 * Runs a modal popup over a table and turns the chosen entry into one action: an import, a picker,
 * or an empty text in the selected cell. Callers first use Inside to find which widget was hit,
 * then give Run the screen position.
 */
#include "gui/main/address_menu.h"

#include <QMenu>
#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/main/main_window.h"
#include "gui/main/pickers.h"

namespace address_menu {

bool Inside(const QWidget* window, const QWidget* widget, int x, int y) {
  const QPoint corner = widget->mapTo(window, QPoint(0, 0));
  // All four comparisons are strict: a widget 100 wide with its corner at x = 10 takes 11 to 109.
  return x > corner.x() && x < corner.x() + widget->width() && y > corner.y() && y < corner.y() + widget->height();
}

void Run(QWidget* owner, Main& main, QTableWidget* table, const QPoint& global, const QString& target,
         bool offer_project) {
  QMenu menu(owner);
  QAction* clear = menu.addAction(QStringLiteral("Очистить"));
  QAction* from_esf = menu.addAction(QStringLiteral("Выбрать из esf"));
  QAction* from_project = offer_project ? menu.addAction(QStringLiteral("Выбрать из проекта")) : nullptr;
  QAction* load = menu.addAction(QStringLiteral("Загрузить esf"));
  QAction* action = menu.exec(global);
  // Without this return a dismissed menu would open the project picker whenever that entry is not
  // offered, since both pointers are then null.
  if (!action) return;
  if (action == load) {
    main.Esf_Load_Clicked();
  } else if (action == clear) {
    // Read again after the menu: a redraw may have run while it was open.
    const QList<QTableWidgetItem*> now = table->selectedItems();
    if (now.isEmpty()) throw Error(QStringLiteral("no cell selected"));
    now.first()->setText(QString());  // the table's change handler stores and redraws
  } else if (action == from_esf) {
    pickers::FromEsf(main, target);
  } else if (action == from_project) {
    pickers::FromProject(target);
  }
}

}  // namespace address_menu
