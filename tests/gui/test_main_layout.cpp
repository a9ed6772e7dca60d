// The main window's designer layout at interface scales 1.0 and 1.5 on a real X server (Xvfb):
// full group addresses in the port table, the sample library's type names without horizontal
// scrolling, all inside 1280 x 720 logical pixels. Each run leaves a picture of the window in
// the build folder ("main-layout-<scale>.png").

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

#include "device_fixture.h"
#include "gui/kit/appearance.h"
#include "support/test_support.h"

namespace {

const QString kAddress = QStringLiteral("31/7/255");

class MainLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::OnXChild()) return;
    previousAppData_ = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(appData_.path()));
    LoadLibrary();
    fixture::MakeDialogs();
    app->setStyleSheet(StyleSheet());
    main_ = std::make_unique<Main>();
    window = main_.get();
    main_->setFixedSize(main_->size());  // as the start-up does
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  }
  void TearDown() override {
    if (!testing_support::OnXChild()) return;
    window = nullptr;
    main_.reset();
    app->setStyleSheet(QString());
    qputenv("APPDATA", previousAppData_);
  }

  QTemporaryDir appData_;
  QByteArray previousAppData_;
  std::unique_ptr<Main> main_;
};

TEST_F(MainLayout, AddressesAndTypeNamesShowWholeAtBothScales) {
  if (!testing_support::OnXChild()) {
    if (!QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))) GTEST_SKIP() << "needs xvfb-run";
    for (const char* factor : {"1.0", "1.5"}) {
      QProcessEnvironment env;
      env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
      const auto r = testing_support::RunTestOnX(
          QStringLiteral("MainLayout.AddressesAndTypeNamesShowWholeAtBothScales"), QStringLiteral("1920x1080"), env);
      EXPECT_TRUE(testing_support::ChildPassed(r)) << factor << "\n" << r.out.toStdString() << r.err.toStdString();
    }
    return;
  }
  Main& m = *main_;
  const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
  ASSERT_DOUBLE_EQ(m.windowHandle()->devicePixelRatio(), factor.toDouble());

  // Inside the logical frame the interface is designed for.
  EXPECT_LE(m.width(), 1280);
  EXPECT_LE(m.height(), 720);

  // A device whose first parameter holds a full group address in SET and STATE, typed in.
  PROJECT.Devices[S(QStringLiteral("Zone1"))][S(QStringLiteral("Гостиная"))] = Ordered::object();
  PROJECT.Station_Cur = QStringLiteral("Zone1");
  PROJECT.Room_Cur = QStringLiteral("Гостиная");
  m.Show();
  auto* types = W<QListWidget>(&m, "Device_Type");
  const auto found = types->findItems(QStringLiteral("Dimmer Диммер"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  types->setCurrentItem(found.first());
  m.Device_Add();
  if (QWidget* editor = fixture::OpenEditor(W<QListWidget>(&m, "Device"))) QTest::keyClick(editor, Qt::Key_Escape);
  auto* port = W<QTableWidget>(&m, "Port");
  ASSERT_GE(port->rowCount(), 2);
  for (int column : {1, 2}) {
    port->setCurrentCell(1, column);
    port->item(1, column)->setText(kAddress);
  }
  QApplication::processEvents();

  // The text of a cell is drawn between the style's margins and the grid line.
  const int margin = port->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, port) + 1;
  for (int column : {1, 2}) {
    SCOPED_TRACE(column);
    QTableWidgetItem* cell = port->item(1, column);
    ASSERT_EQ(cell->text(), kAddress);
    const QFontMetrics metrics(cell->font().resolve(port->font()));
    const int needed = metrics.horizontalAdvance(kAddress) + 2 * margin + (port->showGrid() ? 1 : 0);
    EXPECT_GE(port->columnWidth(column), needed) << "column " << port->columnWidth(column) << " needs " << needed;
  }
  // The column rule is the program's: six equal value columns, the name column takes the rest.
  EXPECT_EQ(port->columnWidth(1), static_cast<int>(port->width() / 8.2));

  // Every type name of the sample library without horizontal scrolling.
  int widest = 0;
  QString widestName;
  for (int row = 0; row < types->count(); ++row) {
    const int text = types->fontMetrics().horizontalAdvance(types->item(row)->text());
    if (text > widest) {
      widest = text;
      widestName = types->item(row)->text();
    }
  }
  EXPECT_EQ(types->horizontalScrollBar()->maximum(), 0)
      << "widest " << widestName.toStdString() << " " << widest << " in " << types->viewport()->width();
  EXPECT_LE(types->sizeHintForColumn(0), types->viewport()->width()) << widestName.toStdString();

  const QString shot =
      QDir(QStringLiteral(LUMO_BIN_DIR "/..")).absoluteFilePath(QStringLiteral("main-layout-%1.png").arg(factor));
  EXPECT_TRUE(m.grab().save(shot)) << shot.toStdString();
}

}  // namespace
