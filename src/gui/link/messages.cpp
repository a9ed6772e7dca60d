// The controller's messages, applied on the GUI thread one at a time.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "core/base/find_text.h"
#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/project_file.h"
#include "core/link/link_message.h"
#include "core/model/ordered_parse.h"
#include "gui/kit/instances.h"
#include "gui/link/uploader.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"

namespace {
using link_message::Text;

Main& MainWindow() {
  if (!window) throw Error(QStringLiteral("no main window yet"));
  return *window;
}

// Field texts end a message when they are missing; the trace names the field, never its content.
QString Required(const QList<QByteArray>& fields, int index) {
  const std::optional<QString> text = Text(fields, index);
  if (!text) throw Error(QStringLiteral("message field %1 missing or not UTF-8").arg(index));
  return *text;
}

void Pending() { QApplication::processEvents(); }

// A JSON map of the controller's, field `index` of the message, read where it lies in the
// message (the fields after it serve as the parser's slack); none when the field is missing or
// is not UTF-8 JSON holding a map nested at most `maxDepth` deep.
std::optional<Ordered> JsonMap(const QByteArray& data, int index, int maxDepth) {
  int from = 0;
  for (int i = 0; i < index; ++i) {
    const int at = IndexOf(data, link_message::kSplit, from);
    if (at < 0) return std::nullopt;
    from = at + link_message::kSplitSize;
  }
  int end = IndexOf(data, link_message::kSplit, from);
  if (end < 0) end = data.size();
  try {
    Ordered value = ordered_parse::Parse(data.constData() + from, static_cast<size_t>(end - from),
                                         static_cast<size_t>(data.size() - from), maxDepth);
    if (!value.is_object()) return std::nullopt;
    return value;
  } catch (const Error&) {
    return std::nullopt;
  }
}

void ApplyId(Main& w, const QList<QByteArray>& fields) {
  // Counted before anything is shown, so that a refused list leaves the window as it was.
  if (const std::optional<QString> list = Text(fields, 3);
      list && list->count(QLatin1Char(',')) >= link_message::kMaxZones)
    throw Error(QStringLiteral("ID: more than %1 zones").arg(link_message::kMaxZones));
  State(QStringLiteral("Скачиваю..."));
  W<QLineEdit>(&w, "Controller")->setText(Required(fields, 1));
  QLineEdit* pass = W<QLineEdit>(&w, "Pass");
  pass->setEchoMode(QLineEdit::Password);
  pass->setText(Required(fields, 2));
  link_message::SyncZones(PROJECT.Devices, Required(fields, 3).split(QLatin1Char(',')));
  if (const std::optional<QString> knxIp = Text(fields, 4)) W<QLineEdit>(&w, "KNX_IP")->setText(*knxIp);
  OPTIONS = Text(fields, 5).value_or(QStringLiteral("150,TP"));
  QLabel* version = W<QLabel>(&w, "Controller_Ver");
  version->setTextFormat(Qt::PlainText);
  version->setText(link_message::ControllerVersion(OPTIONS));

  W<QListWidget>(&w, "Device_List")->clear();
  W<QListWidget>(&w, "Room")->clear();
  W<QListWidget>(&w, "Device")->clear();
  Pending();
  w.Show();
  Pending();
  w.Device_List_Fill();
  w.SelFirst();
  Pending();
}

void ApplyDownload(Main& w, const QByteArray& data, const QList<QByteArray>& fields) {
  // All three are made first and replace the project together.
  std::optional<Ordered> devices = JsonMap(data, 1, project_file::kTreeDepth);
  if (!devices) throw Error(QStringLiteral("download: project tree unreadable"));
  project_file::CheckTree(*devices);
  std::optional<Ordered> pages = JsonMap(data, 2, project_file::kPagesDepth);
  if (pages) {
    try {
      project_file::CheckPages(*pages);
    } catch (...) {
      WriteTrace();  // says why the pages record is left empty
      pages.reset();
    }
  }
  QByteArray pics = fields.size() > 3 ? fields[3] : QByteArray();

  PROJECT.ReplaceAll(std::move(*devices), pages ? std::move(*pages) : Ordered::object(), std::move(pics));
  State(QStringLiteral("Скачано с устройства"));
  Pending();
  w.Refresh();
  Pending();
  w.SelFirst();
  Pending();
}
}  // namespace

void Uploader::Rcv(const QByteArray& data) {
  try {
    Apply(data);
  } catch (...) {
    WriteTrace();
  }
}

void Uploader::Apply(const QByteArray& data) {
  const QList<QByteArray> fields = link_message::Fields(data);
  const QByteArray& keyword = fields[0];
  if (keyword == "ID") {
    ApplyId(MainWindow(), fields);
  } else if (keyword == "DL") {
    ApplyDownload(MainWindow(), data, fields);
  } else if (keyword == "KNX") {
    const QString setting = Required(fields, 1);
    W<QLineEdit>(&MainWindow(), "KNX_IP")->setText(setting);
  } else if (keyword == "STATE") {
    const QString text = Required(fields, 1);
    MainWindow();
    State(text);
  }
}
