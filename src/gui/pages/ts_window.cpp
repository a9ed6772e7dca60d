/*
 * Edits the project's pages on working copies, Ts_ and Pics, and hands them to PROJECT in
 * Upload_clicked. Init rebuilds the copies through Check, fills the page list and opens the
 * window; Show then draws the current page from them. The click and change handlers write to the
 * copies first and draw afterwards, so the tables are a view of the record and not its source.
 * Changing is raised while Init and Show fill the widgets, and the handlers return at once while
 * it is set.
 */
#include "gui/pages/ts_window.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>

#include "core/base/trace.h"
#include "core/model/page_rules.h"
#include "core/model/room_picture.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/file_dialog.h"
#include "gui/kit/instances.h"
#include "gui/kit/message_box.h"
#include "gui/main/main_window.h"

using page_rules::PageKind;

namespace {

// The page editor's notices: a title, a text, the editor's small type.
void ShowNotice(const QString& title, const QString& text) {
  Message notice;
  notice.title = title;
  notice.text = text;
  notice.styleSheet = QStringLiteral("font-size: 13px;");
  ShowMessage(notice);
}

// What the installer is told about a picture refused before it is decoded.
QString RefusalNotice(room_picture::Refusal reason) {
  switch (reason) {
    case room_picture::Refusal::Format:
      return QStringLiteral("Допустимые форматы PNG, JPEG и BMP");
    case room_picture::Refusal::FileSize:
      return QStringLiteral("Максимальный размер файла 256 МБ");
    case room_picture::Refusal::Side:
      return QStringLiteral("Максимальная сторона 16384 пикселя");
    case room_picture::Refusal::Pixels:
      return QStringLiteral("Максимум 64 мегапикселя");
  }
  // Reached only by a value outside the four cases; the notice then has no text.
  return {};
}

// The start path of the picture dialog is a path, never more than this.
constexpr qint64 kMaxPathFileBytes = 64 * 1024;

// Keeps the picture path last chosen, as UTF-8, for the next dialog to start from.
QString PathFile() { return AppDataPath() + QStringLiteral("/LumoKNX.pic"); }
// One scratch file serves all pages: Pic_Click writes a new picture here, and DrawPicture
// overwrites it with the stored picture of the page being drawn.
QString ScratchPicture() { return AppDataPath() + QStringLiteral("/pic.png"); }

QTableWidgetItem* YesNo(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Without flags the view offers no editor; the value changes through the click handlers, which
  // write the record and redraw.
  item->setFlags(Qt::NoItemFlags);
  return item;
}

QString Text(const Ordered& record, const std::string& key) { return ValueText(record.at(key)); }

void SetWidths(QTableWidget* table, page_rules::Widths widths) {
  table->setColumnWidth(0, widths.first);
  table->setColumnWidth(1, widths.second);
}

// The page table emptied, with its header row alone.
void StartDeviceTable(QTableWidget* port) {
  port->clear();
  SetWidths(port, page_rules::DeviceWidths(port->width()));
  // clear() keeps the table's dimensions, so the rows of the page drawn before are cut off here.
  port->setRowCount(1);
  port->setItem(0, 0, LabelCell(QStringLiteral("устройство")));
  port->setItem(0, 1, LabelCell(QStringLiteral("отображать")));
}

void AddDeviceRow(QTableWidget* port, const QString& name, const QString& value) {
  // With the header in row 0 the first device lands in row 1, which is why Port_Clicked skips rows
  // below 1.
  const int row = port->rowCount();
  port->setRowCount(row + 1);
  port->setItem(row, 0, LabelCell(name));
  port->setItem(row, 1, YesNo(value));
}

QString ReadPathFile() {
  QFile file(PathFile());
  // A file that cannot be opened or is too long gives an empty start path; one of exactly 65536
  // bytes is still read.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPathFileBytes) return {};
  return QString::fromUtf8(file.read(kMaxPathFileBytes));
}

// Replaces a file whole or leaves the old one: nothing half written, no link followed.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short count or -1 means the write failed; cancelling leaves the former file in place.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QByteArray ReadBack(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("cannot read %1").arg(path));
  // Checked before readAll(), so an oversized file is not loaded into memory first.
  if (file.size() > room_picture::kMaxFileBytes) throw Error(QStringLiteral("%1 is over 256 MiB").arg(path));
  return file.readAll();
}

}  // namespace

Ts::Ts() {
  setupUi(this);
  // The frame's callback and the Upload button share one handler, so both ways store the working
  // copies and hide the window.
  FrameDialog(this, [this] { Upload_clicked(); });
  connect(W<QPushButton>(this, "Upload"), &QPushButton::clicked, this, [this] { Upload_clicked(); });
  Changing = false;
  QTableWidget* port = W<QTableWidget>(this, "Port");
  connect(port, &QTableWidget::clicked, this, [this](const QModelIndex& item) { Port_Clicked(item); });
  connect(port, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { Port_Changed(item); });
  QTableWidget* name = W<QTableWidget>(this, "Name");
  connect(name, &QTableWidget::clicked, this, [this](const QModelIndex& item) { Name_Clicked(item); });
  connect(name, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { Name_Changed(item); });
  QListWidget* room = W<QListWidget>(this, "Room");
  connect(room, &QListWidget::clicked, this, [this] { Room_Click(); });
  // This signal also covers moves by keyboard, while clicked covers a click on the entry that is
  // current already.
  connect(room, &QListWidget::currentItemChanged, this, [this] { Room_Click(); });
  Pics = PictureMap();
  Ts_ = Ordered::object();
  // Taken before Show first moves the table: room pages return to this extent, the other pages
  // stretch the table upwards.
  Top = port->y();
  Bottom = port->y() + port->height();
}

QString Ts::CurrentPage() const {
  const QListWidgetItem* item = W<QListWidget>(this, "Room")->currentItem();
  if (!item) throw Error(QStringLiteral("page editor: no current page"));
  return item->text();
}

void Ts::mousePressEvent(QMouseEvent* event) {
  try {
    if (page_rules::KindOf(CurrentPage()) != PageKind::Room) return;
    if (event->button() != Qt::LeftButton) return;
    // The label sits on the central widget: its rectangle in the editor's own coordinates.
    const QLabel* pic = W<QLabel>(this, "Pic");
    const QPoint at = pic->mapTo(this, QPoint(0, 0));
    const int x = event->pos().x();
    const int y = event->pos().y();
    // Strict on every side: for a label at x 100 with width 50, x from 101 to 149 counts, 100 and
    // 150 do not.
    if (at.x() < x && x < at.x() + pic->width() && at.y() < y && y < at.y() + pic->height()) Pic_Click();
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Pic_Click() {
  try {
    // Read before the dialog opens, so the picture goes to the page that was current at the click.
    const QString key = CurrentPage();
    const QString chosen = files::AskFileName(files::FileDialogKind::Open, this, QStringLiteral("Загрузить картинку"),
                                              ReadPathFile(), QStringLiteral(".png (*.png)"));
    if (chosen.isEmpty()) return;
    WriteWhole(PathFile(), chosen.toUtf8());  // a start path that cannot be kept is no concern

    QImage image;
    // Only a refusal is shown to the user; any other decoding error goes to the outer catch and is
    // traced.
    try {
      image = room_picture::DecodeFile(chosen);
    } catch (const room_picture::Refused& refused) {
      ShowNotice(QStringLiteral("Изображение"), RefusalNotice(refused.reason));
      return;
    }
    if (!room_picture::LargeEnough(image.size())) {
      ShowNotice(QStringLiteral("Изображение"), QStringLiteral("Минимальный размер 828х464"));
      return;
    }
    room_picture::CropBox box;
    const QByteArray png = room_picture::MakePicture(image, &box);
    // The last number is the height of the box: top 10 and bottom 474 give 464.
    if (box.rows) WriteLine(QStringLiteral("0 %1 %2 %3").arg(box.top).arg(box.right).arg(box.bottom - box.top));
    // A failed write throws before Pics is touched, so the page keeps its former picture.
    if (!WriteWhole(ScratchPicture(), png)) throw Error(QStringLiteral("cannot write %1").arg(ScratchPicture()));
    Pics.Set(key, ReadBack(ScratchPicture()));
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Room_Click() {
  // Init clears and refills the list with the flag raised; without this check those changes of the
  // current item would draw pages too early.
  if (Changing) return;
  Show();
}

void Ts::Name_Clicked(const QModelIndex& item) {
  if (Changing) return;
  try {
    // Row 0 holds the headings; in row 1, column 0 is the title and column 1 the yes/no value.
    if (item.row() == 1 && item.column() == 1) {
      const std::optional<QString> next = page_rules::Toggled(item.data(Qt::DisplayRole).toString());
      if (!next) return;
      Ts_.at(S(CurrentPage()))["VIS"] = S(*next);
      Show();
    } else if (item.row() == 1 && item.column() == 0) {
      QTableWidget* name = W<QTableWidget>(this, "Name");
      name->editItem(name->item(1, 0));
    }
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Name_Changed(QTableWidgetItem* item) {
  if (Changing) return;
  try {
    if (!item || item->row() != 1 || item->column() != 0) return;
    const std::optional<QString> title = page_rules::Title(item->text());
    // An empty result leaves the stored name alone, and the redraw puts it back in place of the
    // typed text.
    if (title) Ts_.at(S(CurrentPage()))["NAME"] = S(*title);
    RedrawAfterEdit();
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Port_Clicked(const QModelIndex& item) {
  if (Changing) return;
  try {
    if (item.row() < 1 || item.column() != 1) return;
    QTableWidget* port = W<QTableWidget>(this, "Port");
    const std::optional<QString> next = page_rules::Toggled(item.data(Qt::DisplayRole).toString());
    if (next) {
      // The text in column 0 is the key written under DEV, so it has to stay the device's exact
      // name.
      const QTableWidgetItem* device = port->item(item.row(), 0);
      if (!device) throw Error(QStringLiteral("page editor: row %1 names no device").arg(item.row()));
      Ts_.at(S(CurrentPage())).at("DEV")[S(device->text())] = S(*next);
      Show();
    } else {
      // Text that Toggled gives no counterpart for is edited in the cell, and Port_Changed takes
      // the result.
      port->editItem(port->item(item.row(), item.column()));
    }
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Port_Changed(QTableWidgetItem* item) {
  if (Changing) return;
  try {
    if (!item) return;
    const QString key = CurrentPage();
    // Only the cameras page has editable cells here: its links.
    if (page_rules::KindOf(key) != PageKind::Cameras || item->column() != 1) return;
    const std::optional<QString> link = page_rules::CameraLink(item->text());
    if (!link) {
      // Scheduled before the throw, as the catch below only traces; the redraw brings the stored
      // link back.
      RedrawAfterEdit();
      throw Error(QStringLiteral("camera link refused: it holds a separator"));
    }
    // The row number is the key: an edit in row 3 is stored under "3", which Show reads back into
    // row 3.
    Ts_.at(S(key))[std::to_string(item->row())] = S(*link);
    RedrawAfterEdit();
  } catch (...) {
    WriteTrace();
  }
}

// An edit arrives while the cell editor is still being closed; redrawing at once would delete
// the item and the editor under the view's feet, so the page is drawn right after.
void Ts::RedrawAfterEdit() {
  // With the editor as context object, a pending call is dropped if the editor is destroyed first.
  QTimer::singleShot(0, this, [this] { Show(); });
}

void Ts::Init() {
  try {
    int rooms = 0;
    // Sums the rooms over the zones: zones with 2, 0 and 3 rooms give 5, and only a total of 0
    // stops the opening.
    for (const auto& zone : PROJECT.Devices) rooms += static_cast<int>(zone.size());
    if (rooms == 0) {
      ShowNotice(QStringLiteral("Визуализация"), QStringLiteral("Нет помещений"));
      return;
    }
    // Stays raised until the end of Show, so clearing and filling the list start no drawing of
    // their own.
    Changing = true;
    QListWidget* list = W<QListWidget>(this, "Room");
    list->clear();
    // Check replaces Ts_ and Pics, so it must run before Show, and edits not handed over earlier
    // are gone after it.
    for (const QString& key : Check()) {
      auto* entry = new QListWidgetItem(key, list);
      // Not editable in place: the entry's text is the page key.
      entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    list->setCurrentRow(0);
    // Two different methods: show() is Qt's and makes the window visible, Show() draws the current
    // page.
    show();
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void Ts::Show() {
  Changing = true;
  try {
    const QString key = CurrentPage();
    WriteLine(key);
    QTableWidget* name = W<QTableWidget>(this, "Name");
    QTableWidget* port = W<QTableWidget>(this, "Port");
    const Ordered& page = Ts_.at(S(key));
    switch (page_rules::KindOf(key)) {
      case PageKind::Room: {
        // Undoes the stretching done for the other two kinds: Top 200 and Bottom 600 give a height
        // of 400.
        port->setGeometry(port->x(), Top, port->width(), Bottom - Top);
        name->show();
        name->clear();
        SetWidths(name, page_rules::TitleWidths(name->width()));
        name->setItem(0, 0, LabelCell(QStringLiteral("название страницы в приложении")));
        name->setItem(0, 1, LabelCell(QStringLiteral("отображать")));
        // A plain item is editable by default; Name_Changed takes the edits of this cell.
        name->setItem(1, 0, new QTableWidgetItem(Text(page, "NAME")));
        const QString vis = Text(page, "VIS");
        name->setItem(1, 1, YesNo(vis));
        // A room page that is not displayed hides its device table, but its picture is still drawn
        // below.
        if (vis == QLatin1String("no")) {
          port->hide();
        } else {
          port->show();
          StartDeviceTable(port);
          const Ordered& dev = page.at("DEV");
          for (auto entry = dev.begin(); entry != dev.end(); ++entry)
            AddDeviceRow(port, Q(entry.key()), ValueText(entry.value()));
        }
        DrawPicture(key);
        break;
      }
      case PageKind::Favourites: {
        // No title table here, so no keystroke can land in a room's record.
        name->hide();
        port->show();
        // Takes over the hidden title table's place with the lower edge kept: a title at y 100 and
        // Bottom 600 give a height of 500.
        port->setGeometry(port->x(), name->y(), port->width(), Bottom - name->y());
        StartDeviceTable(port);
        // Worked out from the whole pages record and the project tree at each drawing, so changes
        // on room pages are taken into account.
        for (const auto& row : page_rules::FavouriteRows(Ts_, PROJECT.Devices))
          AddDeviceRow(port, row.first, row.second);
        break;
      }
      case PageKind::Cameras: {
        name->hide();
        port->show();
        port->clear();
        port->setGeometry(port->x(), name->y(), port->width(), Bottom - name->y());
        // One heading row and ten links, whose row numbers serve as keys.
        port->setRowCount(11);
        SetWidths(port, page_rules::CameraWidths(port->width()));
        port->setItem(0, 0, LabelCell(QStringLiteral("номер")));
        port->setItem(0, 1, LabelCell(QStringLiteral("mjpeg link")));
        for (int i = 1; i <= 10; ++i) {
          const std::string n = std::to_string(i);
          port->setItem(i, 0, LabelCell(QString::number(i)));
          // A link never stored shows empty; its key comes with its first edit.
          port->setItem(i, 1, new QTableWidgetItem(page.contains(n) ? Text(page, n) : QString()));
        }
        break;
      }
    }
  } catch (...) {
    WriteTrace();
  }
  // Outside the try, so a failed drawing does not leave the handlers switched off.
  Changing = false;
}

void Ts::DrawPicture(const QString& key) {
  QLabel* pic = W<QLabel>(this, "Pic");
  try {
    QString file = APP_PATH + QStringLiteral("_ts.png");
    // A page without a picture of its own shows the placeholder; a stored one goes through the
    // scratch file because DecodeFile takes a path.
    if (Pics.Contains(key)) {
      file = ScratchPicture();
      if (!WriteWhole(file, Pics.Value(key))) throw Error(QStringLiteral("cannot write %1").arg(file));
    }
    QImage image;
    try {
      image = room_picture::DecodeFile(file);
    } catch (...) {
      WriteTrace();  // no readable picture: an empty label
    }
    // A failed decoding leaves the image null, which ends here with an empty label and not with
    // the error text below.
    if (image.isNull()) {
      pic->clear();
      return;
    }
    pic->setPixmap(
        QPixmap::fromImage(image).scaled(pic->width(), pic->height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } catch (...) {
    WriteTrace();
    pic->setText(QStringLiteral("Error"));
    pic->setStyleSheet(
        QStringLiteral("border: 1px solid #E0E0E0; font-size: 7px; background-color: black;color: white;"));
  }
}

void Ts::Upload_clicked() {
  try {
    if (!::window) throw Error(QStringLiteral("no main window yet"));
    // Only the first character counts, so "3.1" passes and "2.9" brings the notice; the pages are
    // stored either way.
    if (!W<QLabel>(::window, "Controller_Ver")->text().startsWith(QLatin1Char('3'))) {
      ShowNotice(QStringLiteral("Визуализация"), QStringLiteral("Необходимо обновить контроллер до версии 3.0+"));
    }
    // Both are made before either is handed over, so the main window gets both or neither.
    QByteArray pictures = pages_record::Pack(Pics);
    // Copied and not moved, so the editor keeps its own record after the hand-over.
    Ordered pages = Ts_;
    PROJECT.Ts = std::move(pages);
    PROJECT.Pics = std::move(pictures);
  } catch (...) {
    WriteTrace();
  }
  // Outside the try, so the window is hidden after a failure too.
  hide();
}
