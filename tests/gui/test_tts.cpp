// The speech-service dialog on its real designer file: opened from the port table, every row,
// the masked password, what Close stores byte for byte, damaged strings, and a saved project
// keeping the macro and speech strings (read again by Python).

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/model/library.h"
#include "files_fixture.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/tts.h"
#include "gui/kit/appearance.h"

using files_fixture::FilesTest;
using files_fixture::ReadAll;
using testing_support::Python;
using testing_support::SourcePath;

namespace {

constexpr int kLogin = 0, kPassword = 1, kId = 2;
// Row of a numbered phrase: the three named rows come first, so Slot(7) is row 10 and Slot(50),
// the last, is row 53, which makes 54 rows.
int Slot(int n) { return 3 + n; }

// Sets the speech and macro dialogs beside the main window from FilesTest, with a project of three
// devices: Voice holds a full speech string, Other a different option kind, and Scene a macro
// parameter but no tts. Tests read results back from PROJECT through Param and Stored, not from
// the dialog alone.
class SpeechDialog : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    LoadLibrary();
    for (QMainWindow* w : std::initializer_list<QMainWindow*>{dialog.get(), editor.get()}) {
      w->setFixedSize(w->size());
      w->setWindowModality(Qt::ApplicationModal);
    }
    // The shared pointers only borrow the dialogs; the fixture's unique_ptr members own them.
    tts = dialog.get();
    macro = editor.get();
    // Voice's string is awkward on purpose of the checks below: its password contains a colon, so
    // a piece must be split at the first one, and a second bar is followed by "tail", which is
    // neither loaded nor written back on Close.
    PROJECT.Devices = Ordered::parse(R"({
      "Zone1": {
        "Hall": {
          "Voice": {"CODE": "+tts", "INST": {"tts": {"SET": "", "STATE": "", "MIN": "", "MAX": "", "STEP": "",
                    "TYPE": "16", "OPT": "tts|Login:operator&Password:s3cr:et&ID:17&7:hello|tail"}}},
          "Other": {"CODE": "+tts", "INST": {"tts": {"SET": "", "STATE": "", "MIN": "", "MAX": "", "STEP": "",
                    "TYPE": "16", "OPT": "ip|10.0.0.7"}}},
          "Scene": {"CODE": "macro", "INST": {"on": {"SET": "", "STATE": "", "MIN": "", "MAX": "", "STEP": "",
                    "TYPE": "1", "OPT": "macro|"}}}
        }
      }
    })");
    Select("Voice");
    main->resize(1400, 900);
    main->show();
    // A fatal failure in SetUp keeps the test body from running, so no clicks are sent to a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // The dialogs are destroyed after this method, with the fixture object; clearing the shared
  // pointers here keeps them from dangling in the next test.
  void TearDown() override {
    dialog->hide();
    editor->hide();
    tts = nullptr;
    macro = nullptr;
    FilesTest::TearDown();
  }
  // Makes a device of Zone1/Hall the current one and redraws the main window. Call it before Init:
  // the dialogs load and store the option of the current device.
  void Select(const char* device) {
    PROJECT.Station_Cur = QStringLiteral("Zone1");
    PROJECT.Room_Cur = QStringLiteral("Hall");
    PROJECT.Device_Cur = QString::fromUtf8(device);
    main->Show();
  }
  // Non-const operator[] adds a missing key, so pass names that exist or the project gains an
  // entry. The reference dies when PROJECT.Devices is replaced, as the last test does; fetch it
  // again afterwards.
  Ordered& Param(const char* device, const char* name) {
    return PROJECT.Devices["Zone1"]["Hall"][device]["INST"][name];
  }
  std::string Stored(const char* device = "Voice") { return Param(device, "tts")["OPT"].get<std::string>(); }

  // Needs Voice selected and the main window on screen. The fatal checks return from this helper
  // only; the calling test carries on after a failure.
  void OpenFromPortTable() {
    auto* port = W<QTableWidget>(main.get(), "Port");
    ASSERT_EQ(port->item(1, 3)->text(), "tts");
    ClickOn(port, 1, 3);
    ASSERT_TRUE(dialog->isVisible());
  }
  // The main window has a table named Port too; searching from the dialog picks the right one.
  QTableWidget* Rows() { return W<QTableWidget>(dialog.get(), "Port"); }
  // A value as the dialog holds it: the password as typed, the other rows' texts.
  QString Value(int row) {
    QTableWidgetItem* cell = Rows()->item(row, 1);
    // A missing cell gives a marker text, so it cannot pass for an empty value.
    if (!cell) return QStringLiteral("<none>");
    return row == kPassword ? cell->data(kPasswordRole).toString() : cell->text();
  }
  static void ClickOn(QTableWidget* table, int row, int column) {
    // Scrolling comes first because a low row such as 53 may lie outside the visible area, where a
    // click at its rectangle would miss. Item views take mouse events on the viewport, not on the
    // table itself.
    table->scrollTo(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, column)).center());
  }
  // Finds the cell editor, which Qt creates as a direct child of the viewport. A closed editor is
  // deleted later by the event loop and may still be among the children, so hidden ones are passed
  // over. Returns null when no editor is open.
  QLineEdit* OpenEditor() {
    for (auto* w : Rows()->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Enters a value as a user would: one click opens the editor, the old text is cleared, the new
  // one goes in and Return commits it.
  void Type(int row, const QString& text) {
    ClickOn(Rows(), row, 1);
    QLineEdit* field = OpenEditor();
    ASSERT_NE(field, nullptr) << "no editor on row " << row;
    field->clear();
    // QTest types ASCII keys only; other letters go in as one input.
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
      QTest::keyClicks(field, text);
    else
      field->insert(text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();  // the cell takes the text in a queued call
    // The dialog holds the text unchanged, even characters such as "&" that storing removes; the
    // removal shows up only after Close.
    EXPECT_EQ(Value(row), text);
  }
  void Close() { QTest::mouseClick(W<QPushButton>(dialog.get(), "Close"), Qt::LeftButton); }
  // What assistive technology reads of a cell: its accessible name, value and description.
  QStringList Accessible(int row, int column) {
    // Markers stand in for a missing interface, so a comparison fails with a readable text instead
    // of a null dereference.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Rows());
    if (!table || !table->tableInterface()) return {QStringLiteral("<no table interface>")};
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    if (!cell) return {QStringLiteral("<no cell>")};
    return {cell->text(QAccessible::Name), cell->text(QAccessible::Value), cell->text(QAccessible::Description)};
  }
  // Every text of the window's accessible tree, for a search.
  static void AllTexts(QAccessibleInterface* node, QStringList& texts) {
    // A child lookup may yield null; the recursion ends there.
    if (!node) return;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help})
      texts << node->text(t);
    for (int i = 0; i < node->childCount(); ++i) AllTexts(node->child(i), texts);
  }

  std::unique_ptr<Tts> dialog = std::make_unique<Tts>();
  std::unique_ptr<Macro> editor = std::make_unique<Macro>();
};

}  // namespace

TEST_F(SpeechDialog, OpensWithEveryRowAndAMaskedPassword) {
  // With none of these title-bar buttons, the dialog is left through its own Close button, the one
  // that stores the values.
  EXPECT_FALSE(dialog->windowFlags() &
               (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  OpenFromPortTable();
  // The part between the first and second bar, without "tts" and "tail".
  EXPECT_EQ(dialog->para, "Login:operator&Password:s3cr:et&ID:17&7:hello");
  EXPECT_FALSE(dialog->Changing);
  QTableWidget* port = Rows();
  ASSERT_EQ(port->rowCount(), 54);
  QStringList labels;
  for (int r = 0; r < 54; ++r) {
    labels << port->item(r, 0)->text();
    // Empty flags mean not enabled, not selectable and not editable. The fatal checks stop at the
    // first bad row instead of reporting all 54.
    ASSERT_EQ(port->item(r, 0)->flags(), Qt::ItemFlags()) << r;
    ASSERT_EQ(port->item(r, 0)->background().color(), MENU) << r;
    ASSERT_TRUE(port->item(r, 1)->flags() & Qt::ItemIsEditable) << r;
  }
  EXPECT_EQ(labels.mid(0, 4), (QStringList{"Login", "Password", "ID", "0"}));
  EXPECT_EQ(labels.last(), "50");
  EXPECT_EQ(port->columnWidth(0), 60);
  // What remains after the 60 of the label column and 15 more.
  EXPECT_EQ(port->columnWidth(1), port->width() - 75);
  EXPECT_EQ(Value(kLogin), "operator");
  EXPECT_EQ(Value(kId), "17");
  EXPECT_EQ(Value(Slot(7)), "hello");
  EXPECT_EQ(Value(Slot(6)), "");
  // The password keeps its ":" and is held as typed, but its cell's text is mask characters.
  EXPECT_EQ(Value(kPassword), "s3cr:et");
  // The mask character comes from the style in use, so the check does not depend on the platform.
  // "s3cr:et" has 7 characters and gives 7 masks.
  const QChar mask(port->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, port));
  EXPECT_EQ(port->item(kPassword, 1)->text(), QString(7, mask));
  EXPECT_EQ(Accessible(kPassword, 1), (QStringList{QString(7, mask), "", ""}));
  EXPECT_EQ(Accessible(kPassword, 0).first(), "Password");
  EXPECT_EQ(Accessible(kLogin, 1).first(), "operator");

  // Its editor hides what is typed; other editors do not.
  ClickOn(port, kPassword, 1);
  ASSERT_NE(OpenEditor(), nullptr) << "a single click opens the editor";
  EXPECT_EQ(OpenEditor()->echoMode(), QLineEdit::Password);
  // Escape closes the editor without committing, so the final check on the stored string still
  // sees the original.
  QTest::keyClick(OpenEditor(), Qt::Key_Escape);
  ClickOn(port, kLogin, 1);
  ASSERT_NE(OpenEditor(), nullptr);
  EXPECT_EQ(OpenEditor()->echoMode(), QLineEdit::Normal);
  QTest::keyClick(OpenEditor(), Qt::Key_Escape);
  // A label is never selected nor edited: with no value cell selected a click on it opens nothing.
  port->clearSelection();
  ClickOn(port, kId, 0);
  EXPECT_EQ(OpenEditor(), nullptr);
  EXPECT_TRUE(port->selectedItems().isEmpty());
  EXPECT_EQ(Stored(), "tts|Login:operator&Password:s3cr:et&ID:17&7:hello|tail") << "nothing stored before Close";
}

// No reader gets the password in clear: not the cell's text, not assistive technology (the
// accessible tree of the whole window, the open editor's included), not a copy of the cell;
// the stored option string holds it exactly as typed, and the editor starts from it.
TEST_F(SpeechDialog, ThePasswordStaysMaskedForEveryReader) {
  OpenFromPortTable();
  // Mixes a character that storing removes, a blank and letters outside ASCII. Both forms begin
  // with "s3cret", so one search text finds a leak of either.
  const QString typed = QStringLiteral("s3cret&x ü€");
  const QString kept = QStringLiteral("s3cretx ü€");  // "&" is never stored
  QTableWidget* port = Rows();
  ClickOn(port, kPassword, 1);
  QLineEdit* field = OpenEditor();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "s3cr:et") << "the editor starts from the password as typed";
  field->clear();
  field->insert(typed);
  QStringList texts;
  // Walked while the editor is still open, then again below once the value is committed, since the
  // two states expose different widgets.
  AllTexts(QAccessible::queryAccessibleInterface(dialog.get()), texts);
  for (const QString& t : texts) EXPECT_FALSE(t.contains(QStringLiteral("s3cret"))) << t.toStdString();
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();

  const QChar mask(port->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, port));
  EXPECT_EQ(Value(kPassword), typed);
  EXPECT_EQ(port->item(kPassword, 1)->text(), QString(typed.size(), mask));
  // Asks the model directly, the way a delegate or a copy handler would, not through the item.
  EXPECT_EQ(port->model()->index(kPassword, 1).data(Qt::DisplayRole).toString(), QString(typed.size(), mask));
  texts.clear();
  AllTexts(QAccessible::queryAccessibleInterface(dialog.get()), texts);
  for (const QString& t : texts) EXPECT_FALSE(t.contains(QStringLiteral("s3cret"))) << t.toStdString();
  // Proves that the walk reached the password cell; without it, the searches above would also pass
  // on an empty list.
  EXPECT_TRUE(texts.contains(QString(typed.size(), mask)));

  port->setCurrentCell(kPassword, 1);
  // Emptied first, so what is found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  QTest::keySequence(port, QKeySequence::Copy);
  EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("s3cret")))
      << QApplication::clipboard()->text().toStdString();

  // Editing again starts from the typed password.
  ClickOn(port, kPassword, 1);
  ASSERT_NE(OpenEditor(), nullptr);
  // The "&" is still there, as nothing has been stored yet.
  EXPECT_EQ(OpenEditor()->text(), typed);
  QTest::keyClick(OpenEditor(), Qt::Key_Escape);

  Close();
  EXPECT_EQ(Stored(), ("tts|Login:operator&Password:" + kept + "&ID:17&7:hello").toStdString());
}

TEST_F(SpeechDialog, CloseStoresTheTypedValuesByteForByte) {
  // Pieces are written in row order, not typing order: 50 typed before Login still gives
  // "Login:first&50:last". Untouched rows are left out. The characters & | { } [ ] are removed, so
  // "a&b|c{d}e[f]g" becomes "abcdefg", while outer blanks stay. A row typed as "&&" keeps its key
  // with nothing behind it: "Login:".
  struct Case {
    std::vector<std::pair<int, const char*>> typed;
    const char* stored;
  } cases[] = {
      {{}, "tts|"},
      {{{kLogin, "operator"}, {Slot(7), "hello"}}, "tts|Login:operator&7:hello"},
      {{{Slot(50), "last"}, {kLogin, "first"}}, "tts|Login:first&50:last"},
      {{{kId, "a&b|c{d}e[f]g"}}, "tts|ID:abcdefg"},
      {{{kPassword, " p:w "}, {Slot(0), "доброе утро"}}, "tts|Password: p:w &0:доброе утро"},
      {{{kLogin, "&&"}}, "tts|Login:"},  // last: reopened below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case starts from a bare option; the loop after Init proves that no value of the case
    // before is left on screen.
    Param("Voice", "tts")["OPT"] = "tts|";
    dialog->Init();
    for (int r = 0; r < 54; ++r) ASSERT_EQ(Value(r), "") << r;
    for (const auto& [row, text] : c.typed) Type(row, QString::fromUtf8(text));
    testing::internal::CaptureStdout();
    Close();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(out.find("p:w"), std::string::npos) << "no trace quotes a value";
  }
  // Reopened, a value of removed characters alone is empty and the next Close drops it.
  dialog->Init();
  EXPECT_EQ(Value(kLogin), "");
  Close();
  EXPECT_EQ(Stored(), "tts|");
}

TEST_F(SpeechDialog, DamagedPiecesAreSkippedAndTheRestLoadsAndIsKept) {
  // An unknown key (Foo) or a piece without a colon leaves a trace; a number beyond the rows (60),
  // a repeated key or an empty piece passes silently. The last repeat wins, so Login shows b.
  // "ID::a:b:" splits at its first colon and gives ":a:b:". Close writes back what was loaded, so
  // skipped pieces vanish from the stored string.
  struct Case {
    const char* option;
    std::vector<std::pair<int, const char*>> shown;
    bool trace;
    const char* stored;  // after Close without edits
  } cases[] = {
      {"tts|ID:17&Foo:x&3:y", {{kId, "17"}, {Slot(3), "y"}}, true, "tts|ID:17&3:y"},
      {"tts|Password:topsecret&nocolon&9:z",
       {{kPassword, "topsecret"}, {Slot(9), "z"}},
       true,
       "tts|Password:topsecret&9:z"},
      {"tts|60:x&2:y", {{Slot(2), "y"}}, false, "tts|2:y"},
      {"tts|Login:a&Login:b", {{kLogin, "b"}}, false, "tts|Login:b"},
      {"tts|&&ID::a:b:&", {{kId, ":a:b:"}}, false, "tts|ID::a:b:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Param("Voice", "tts")["OPT"] = c.option;
    testing::internal::CaptureStdout();
    dialog->Init();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Traceback") != std::string::npos, c.trace) << out;
    // The password sits in a good piece beside the broken one, so a trace quoting the whole option
    // would show it too.
    EXPECT_EQ(out.find("topsecret"), std::string::npos) << "no trace quotes a piece";
    // Starts as 54 null strings, which compare equal to empty ones; rows not listed in the case
    // must therefore be empty.
    QVector<QString> expected(54);
    for (const auto& [row, text] : c.shown) expected[row] = QString::fromUtf8(text);
    for (int r = 0; r < 54; ++r) ASSERT_EQ(Value(r), expected[r]) << r;
    EXPECT_FALSE(dialog->Changing);
    Close();
    EXPECT_EQ(Stored(), c.stored);
  }
  // A click with no cell selected only writes a trace.
  dialog->Init();
  Rows()->clearSelection();
  testing::internal::CaptureStdout();
  // Called directly, because a real click on a value cell would select it first.
  dialog->Port_Clicked();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
}

TEST_F(SpeechDialog, AFailedOpeningShowsNoValuesAndCloseStoresNothing) {
  // A good opening comes first so that values left over from it would be noticed when the next
  // ones fail.
  OpenFromPortTable();  // Voice's values on screen
  Close();
  struct Case {
    const char* device;
    const char* param;
    const char* option;
  } cases[] = {
      {"Other", "tts", "ip|10.0.0.7"},  // another option kind
      {"Scene", "on", "macro|"},        // no parameter tts
      {"Voice", "tts", "tts"},          // no bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Select(c.device);
    // Changes something only for Voice, whose string loses its bar; the other two get the text
    // they already have.
    Param(c.device, c.param)["OPT"] = c.option;
    testing::internal::CaptureStdout();
    dialog->Init();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
    EXPECT_TRUE(dialog->isVisible());
    for (int r = 0; r < 54; ++r) ASSERT_EQ(Value(r), "") << r;
    // The rows still accept typing after a failed Init, so Close has a value at hand that it must
    // not write into the foreign option.
    Type(kLogin, "typed");
    testing::internal::CaptureStdout();
    Close();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
    EXPECT_FALSE(dialog->isVisible()) << "hidden, not brought back";
    EXPECT_EQ(Param(c.device, c.param)["OPT"].get<std::string>(), c.option);
    // Reading with non-const operator[] would insert an empty "tts" into Scene, and the next save
    // would carry it into the file.
    EXPECT_FALSE(PROJECT.Devices["Zone1"]["Hall"]["Scene"]["INST"].contains("tts")) << "no key made by a lookup";
  }
}

TEST_F(SpeechDialog, ASavedProjectKeepsTheMacroAndSpeechStringsAndPythonReadsThem) {
  OpenFromPortTable();
  Type(kPassword, "new:pass");
  Type(Slot(50), "конец");
  Close();
  const std::string speech = "tts|Login:operator&Password:new:pass&ID:17&7:hello&50:конец";
  ASSERT_EQ(Stored(), speech);
  Select("Scene");
  editor->Init();
  auto* steps = W<QTableWidget>(editor.get(), "Port");
  // Columns 1, 2 and 3 are address, value and type, joined by colons, with commas between steps.
  // Row 1 gets an address alone and keeps 0 and bit, giving "1/2/3:0:bit"; row 2 sets all three
  // and gives "1/2/4:21.5:T".
  steps->item(1, 1)->setText(QStringLiteral("1/2/3"));  // an edit as a picker makes it
  steps->item(2, 1)->setText(QStringLiteral("1/2/4"));
  // The table takes ownership of the new item.
  steps->setItem(2, 3, new QTableWidgetItem(QStringLiteral("T")));
  steps->item(2, 2)->setText(QStringLiteral("21.5"));
  QTest::mouseClick(W<QPushButton>(editor.get(), "Close"), Qt::LeftButton);
  ASSERT_FALSE(editor->isVisible());
  const std::string steps_text = "macro|1/2/3:0:bit,1/2/4:21.5:T";
  ASSERT_EQ(Param("Scene", "on")["OPT"].get<std::string>(), steps_text);

  const QString path = Path(QStringLiteral("scene.lumoknx"));
  answer = path;
  main->Save_Clicked();
  ASSERT_EQ(Status(), QStringLiteral("Сохранено"));
  // A separate Python reader opens the saved file, so a mistake that saving and opening share in
  // C++ cannot cancel itself out.
  const auto read = Python(SourcePath(QStringLiteral("tests/peers/project_file_peer.py")),
                           {QStringLiteral("read"), key}, ReadAll(path));
  // Checked before parsing, since a failed reader leaves no usable JSON and its error text says
  // more.
  ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
  const Ordered report = Ordered::parse(read.out.toStdString());
  EXPECT_EQ(report["devices"]["Zone1"]["Hall"]["Voice"]["INST"]["tts"]["OPT"], speech);
  EXPECT_EQ(report["devices"]["Zone1"]["Hall"]["Scene"]["INST"]["on"]["OPT"], steps_text);

  // Emptied so that the strings checked next can only come from the file.
  PROJECT.Devices = Ordered::object();
  main->Open_Clicked();
  ASSERT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(Param("Voice", "tts")["OPT"], speech);
  EXPECT_EQ(Param("Scene", "on")["OPT"], steps_text);
  // Opening replaced the devices, so Voice is selected again before the dialog loads its strings.
  Select("Voice");
  dialog->Init();
  EXPECT_EQ(Value(kPassword), "new:pass");
  EXPECT_EQ(Value(Slot(50)), "конец");
}
