// The frame of the parameter dialogs: designer files, title bars, wiring, start values.

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "device_fixture.h"

#include <gtest/gtest.h>

#include "core/base/state.h"
#include "gui/dialogs/ipm.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/mode.h"
#include "gui/dialogs/rgb.h"
#include "gui/dialogs/sonos.h"
#include "gui/dialogs/speed.h"

namespace {

void ExpectNoTitleButtons(QMainWindow& w) {
  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

QTableWidget* PortOf(QMainWindow& w) { return ::W<QTableWidget>(&w, "Port"); }

// Puts a label cell and a value cell into the table, as a dialog's drawing does.
void Cells(QTableWidget* port) {
  auto* label = new QTableWidgetItem(QStringLiteral("R"));
  label->setFlags(Qt::ItemFlags());
  port->setItem(1, 0, label);
  port->setItem(1, 1, new QTableWidgetItem(QStringLiteral("1/1/1")));
  port->setItem(0, 1, new QTableWidgetItem(QStringLiteral("1/1/2")));
}

void ClickCell(QTableWidget* port, int row, int column) {
  QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, port->visualRect(port->model()->index(row, column)).center());
}

// Init shows the window; Close hides it; the same object comes back on the next Init.
template <class D, class... A>
void OpenAndClose(D& d, A... args) {
  d.Init(args...);
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.Changing);
  QTest::mouseClick(::W<QPushButton>(&d, "Close"), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  d.Init(args...);
  EXPECT_TRUE(d.isVisible());
  d.hide();
}

}  // namespace

TEST(DialogFrame, DesignerFilesTitleBarsAndStartValues) {
  Mode m;
  Speed s;
  Rgb r;
  Kelv k;
  Ipm i;
  Sonos so;
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{&m, &s, &r, &k, &i, &so}) {
    SCOPED_TRACE(w->objectName().toStdString());
    ExpectNoTitleButtons(*w);
    EXPECT_NE(PortOf(*w), nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->windowIcon().isNull());
  }
  EXPECT_EQ(m.objectName(), "ModeWindow");
  for (const QString* f : {&m.auto_, &m.cool, &m.heat, &m.fan, &m.dry, &m.eco}) EXPECT_TRUE(f->isEmpty());
  for (const QString* f : {&s.low, &s.medium, &s.auto_, &s.high, &s.quiet, &s.turbo}) EXPECT_TRUE(f->isEmpty());
  for (const QString* f : {&r.R, &r.G, &r.B, &r.RS, &r.GS, &r.BS}) EXPECT_TRUE(f->isEmpty());
  for (const QString* f : {&k.W, &k.C, &k.WS, &k.CS}) EXPECT_TRUE(f->isEmpty());
  EXPECT_TRUE(i.IP.isEmpty() && i.MAC.isEmpty() && i.typ.isEmpty());
  EXPECT_TRUE(i.ok);
  EXPECT_TRUE(so.Copy_Str.isEmpty());
}

TEST(DialogFrame, TheSonosSchemeCycleClosesOnItself) {
  Sonos so;
  const QStringList order = {"x-rincon-mp3radio://", "x-sonosapi-radio://", "x-sonosapi-stream://", "hls-radio://",
                             "x-file-cifs://",       "x-sonos-spotify://",  "x-sonos-http://"};
  ASSERT_EQ(so.Type.size(), 7);
  for (int n = 0; n < order.size(); ++n) EXPECT_EQ(so.Type.value(order[n]), order[(n + 1) % order.size()]);
}

TEST(DialogFrame, InitShowsAndCloseHides) {
  Mode m;
  Speed s;
  Rgb r;
  Kelv k;
  Ipm i;
  Sonos so;
  OpenAndClose(m);
  OpenAndClose(s);
  OpenAndClose(r);
  OpenAndClose(k);
  OpenAndClose(so);
  OpenAndClose(i, QStringLiteral("ipm"));
  EXPECT_EQ(i.typ, "ipm");
}

// Rgb, Kelv and Ipm: a click opens the editor of the first selected cell; a click on a
// cell without flags keeps the old selection.
TEST(DialogFrame, ClicksOpenTheEditorOfTheSelectedCell) {
  Rgb r;
  Kelv k;
  Ipm i;
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{&r, &k, &i}) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->show();
    QTableWidget* port = PortOf(*w);
    Cells(port);
    ClickCell(port, 1, 0);  // nothing selected yet: nothing
    EXPECT_EQ(fixture::OpenEditor(port), nullptr);
    ClickCell(port, 1, 1);
    EXPECT_NE(fixture::OpenEditor(port), nullptr);
    QTest::keyClick(fixture::OpenEditor(port), Qt::Key_Escape);
    ClickCell(port, 1, 0);  // the value cell stays selected and opens again
    EXPECT_NE(fixture::OpenEditor(port), nullptr);
    QTest::keyClick(fixture::OpenEditor(port), Qt::Key_Escape);
    w->hide();
  }
}

TEST(DialogFrame, ModeAndSpeedClicksRunNothing) {
  Mode m;
  Speed s;
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{&m, &s}) {
    w->show();
    QTableWidget* port = PortOf(*w);
    Cells(port);
    ClickCell(port, 1, 1);
    EXPECT_EQ(fixture::OpenEditor(port), nullptr);
    w->hide();
  }
}

// The redraw writes under Changing and leaves it false, so the next edit is handled.
TEST(DialogFrame, ShowLeavesTheGuardFalse) {
  Rgb r;
  r.Show();
  EXPECT_FALSE(r.Changing);
  Ipm i;
  i.Show();
  EXPECT_FALSE(i.Changing);
}
