#pragma once
// Devices of the sample library in a main window, opened into their option dialogs from the
// port table and edited in place, for the climate-mode, fan-speed and IP/MAC dialog tests.

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/model/library.h"
#include "device_fixture.h"

namespace option_fixture {

class SampleDevices : public fixture::PortFixture {
 protected:
  void FillTables() override { LoadLibrary(); }

  // Adds a library type; a thermostat or conditioner gets its full make-up.
  QString AddSample(const QString& type) {
    QTimer::singleShot(50, [] { QTest::mouseClick(W<QPushButton>(tms, "Close"), Qt::LeftButton); });
    return Add(type);
  }
  // Adds a conditioner with modes and fan speeds.
  QString AddConditioner() { return AddSample(QStringLiteral("Conditioner Кондиционер")); }

  // A click on the option cell of a parameter of the current device, as the installer opens a dialog.
  void OpenFromPort(const QString& param) {
    const int row = RowOf(param);
    ASSERT_GT(row, 0);
    QTableWidgetItem* cell = Port()->item(row, 3);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(cell).center());
    QApplication::processEvents();
  }
  QString Opt(const QString& param) { return Q(Param(param)["OPT"].get<std::string>()); }

  static QTableWidget* Table(QMainWindow* dialog) { return W<QTableWidget>(dialog, "Port"); }
  static QString Text(QMainWindow* dialog, int row, int column) {
    const QTableWidgetItem* item = Table(dialog)->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  static QStringList Column(QMainWindow* dialog, int column, int from, int to) {
    QStringList texts;
    for (int r = from; r <= to; ++r) texts << Text(dialog, r, column);
    return texts;
  }

  // Opens the cell editor as the dialog lets the installer: a double click where a click
  // does nothing (climate modes, fan speeds), a single click elsewhere.
  static QLineEdit* OpenEditor(QMainWindow* dialog, int row, int column, bool doubleClick) {
    QTableWidget* port = Table(dialog);
    const QPoint at = port->visualRect(port->model()->index(row, column)).center();
    if (doubleClick) {
      QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(port->viewport(), Qt::LeftButton, {}, at);
    } else {
      QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
    return qobject_cast<QLineEdit*>(fixture::OpenEditor(port));
  }
  // Types a text into a cell's editor (replacing what it holds); commits with Return unless
  // told to leave the editor open.
  static void Type(QMainWindow* dialog, int row, int column, const QString& text, bool doubleClick,
                   bool commit = true) {
    QLineEdit* line = OpenEditor(dialog, row, column, doubleClick);
    ASSERT_NE(line, nullptr) << "no editor at " << row << "," << column;
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
    if (commit) QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
  }
  static void PressClose(QMainWindow* dialog) {
    QTest::mouseClick(W<QPushButton>(dialog, "Close"), Qt::LeftButton);
    QApplication::processEvents();
  }
  // What a step wrote to standard output.
  static std::string Traced(const std::function<void()>& step) {
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
  }
  static bool HasTrace(const std::string& out) { return out.find("Traceback") != std::string::npos; }
};

}  // namespace option_fixture
