// The project save and open dialogs as a user meets them: Qt's own file dialog on a real X
// server (Xvfb), in Russian, completing a bare name with ".lumoknx".

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/formats/file_name.h"
#include "files_fixture.h"
#include "gui/main/controls.h"
#include "gui/program/startup.h"

namespace {

using testing_support::OnXChild;

TEST(FileNameRules, FilterSuffix) {
  const struct {
    const char* filter;
    const char* suffix;
  } cases[] = {
      {"Lumo.KNX (*.lumoknx)", "lumoknx"},
      {"ETS экспорт (*.esf)", "esf"},
      {"Both (*.lumoknx *.esf)", "lumoknx"},
      {"*.txt", "txt"},
      {"All Files (*)", ""},
      {"Any (*.*)", ""},
      {"Prefixed (a*.txt)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name::FilterSuffix(c.filter), QString(c.suffix)) << c.filter;
}

TEST(FileNameRules, Completed) {
  const struct {
    const char* path;
    const char* suffix;
    const char* completed;
  } cases[] = {
      {"/home/u/test-project", "lumoknx", "/home/u/test-project.lumoknx"},
      {"test-project", "lumoknx", "test-project.lumoknx"},
      {"/home/u/plan.lumoknx", "lumoknx", "/home/u/plan.lumoknx"},
      {"/home/u/notes.txt", "lumoknx", "/home/u/notes.txt"},                    // another extension is kept
      {"/home/u.d/test-project", "lumoknx", "/home/u.d/test-project.lumoknx"},  // a dot in a folder
      {"/home/u/name.", "lumoknx", "/home/u/name."},
      {"/home/u/.hidden", "lumoknx", "/home/u/.hidden"},
      {"/home/u/", "lumoknx", "/home/u/"},
      {"/home/u/test-project", "", "/home/u/test-project"},
      {"", "lumoknx", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name::Completed(c.path, c.suffix), QString(c.completed)) << c.path;
}

TEST(QtPartsLanguage, SystemLanguageOrRussianWhereTheSystemNamesNone) {
  const struct {
    QLocale system;
    QLocale::Language language;
  } cases[] = {
      {QLocale(QLocale::C), QLocale::Russian},
      {QLocale(QStringLiteral("POSIX")), QLocale::Russian},
      {QLocale(QLocale::Russian, QLocale::Russia), QLocale::Russian},
      {QLocale(QLocale::Russian, QLocale::Ukraine), QLocale::Russian},
      {QLocale(QLocale::German, QLocale::Germany), QLocale::German},
      {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::English},
  };
  for (const auto& c : cases) EXPECT_EQ(QtPartsLocale(c.system).language(), c.language) << qPrintable(c.system.name());
}

// Steps run one after another from a timer while the dialogs hold their own event loops; each
// returns whether it is done. Clicks are queued, so that a nested loop they open (a question)
// runs outside the timer's handler and the next step can answer it.
class Script {
 public:
  explicit Script(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ < steps_.size() && steps_[next_]()) ++next_;
    });
    timer_.start();
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  std::vector<std::function<bool()>> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

QFileDialog* ActiveFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }
QMessageBox* ActiveBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QAbstractButton* DialogButton(QFileDialog* dialog, QDialogButtonBox::ButtonRole role) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!box) return nullptr;
  for (QAbstractButton* b : box->buttons())
    if (box->buttonRole(b) == role) return b;
  return nullptr;
}

void QueueClick(QAbstractButton* button) { QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection); }

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The names the file dialog's list shows.
QStringList Listed(QFileDialog* dialog) {
  QStringList names;
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  return names;
}

class FileDialogOnX : public files_fixture::FilesTest {
 protected:
  void SetUp() override {
    if (!OnXChild()) return;
    FilesTest::SetUp();
    static bool translated = false;
    if (!translated) LoadQtTranslations(*qApp);
    translated = true;
    files::SetFileDialog(nullptr);  // the real dialogs
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // The dialogs start in the folder of the remembered path.
    ASSERT_TRUE(files_fixture::WriteAll(StateFile(), Folder().toLocal8Bit() + "/"));
    main->show();
  }
  void TearDown() override {
    if (OnXChild()) FilesTest::TearDown();
  }
  // Runs this test again on Xvfb; true when this is that run.
  bool InChild() {
    if (OnXChild()) return true;
    if (!QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))) {
      ADD_FAILURE() << "needs xvfb-run";
      return false;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto r = testing_support::RunTestOnX(QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name()),
                                               QStringLiteral("1920x1080"));
    EXPECT_TRUE(testing_support::ChildPassed(r)) << r.out.toStdString() << r.err.toStdString();
    return false;
  }
  QString Folder() const { return dir.filePath(QStringLiteral("projects")); }
  QString InFolder(const QString& name) const { return Folder() + QLatin1Char('/') + name; }

  // A step that types a name into the open save or open dialog and accepts it.
  static std::function<bool()> TypeAndAccept(const QString& name) {
    return [name] {
      QFileDialog* dialog = ActiveFileDialog();
      if (!dialog || !dialog->isVisible()) return false;
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!edit) return false;
      // Typing goes to the focused name editor, as a user's does: only then does the dialog drop
      // the entry selected from the remembered path in favour of the typed name.
      QApplication::setActiveWindow(dialog);
      edit->setFocus(Qt::OtherFocusReason);
      if (!edit->hasFocus()) return false;
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, name);
      // The completion list that typing opened closes first, as it does on a click elsewhere.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      QueueClick(DialogButton(dialog, QDialogButtonBox::AcceptRole));
      return true;
    };
  }
  // A step that answers the question in front (Yes or No), after noting its text.
  static std::function<bool()> Answer(QMessageBox::StandardButton button, QString* text) {
    return [button, text] {
      QMessageBox* box = ActiveBox();
      if (!box || !box->isVisible()) return false;
      *text = box->text();
      QueueClick(box->button(button));
      return true;
    };
  }
  static std::function<bool()> Cancel() {
    return [] {
      QFileDialog* dialog = ActiveFileDialog();
      if (!dialog || !dialog->isVisible()) return false;
      QueueClick(DialogButton(dialog, QDialogButtonBox::RejectRole));
      return true;
    };
  }
  void Save(std::vector<std::function<bool()>> steps) {
    Script script(std::move(steps));
    main->Save_Clicked();
    EXPECT_TRUE(script.Finished());
  }
};

TEST_F(FileDialogOnX, SaveDialogAndLineEditorMenuSpeakRussian) {
  if (!InChild()) return;
  QString accept, cancel, lookIn, types, title;
  Save({[&] {
          QFileDialog* dialog = ActiveFileDialog();
          if (!dialog || !dialog->isVisible()) return false;
          title = dialog->windowTitle();
          accept = Plain(DialogButton(dialog, QDialogButtonBox::AcceptRole)->text());
          cancel = Plain(DialogButton(dialog, QDialogButtonBox::RejectRole)->text());
          lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
          types = dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
          return true;
        },
        Cancel()});
  EXPECT_EQ(title, QStringLiteral("Сохранить конфигурацию"));
  EXPECT_EQ(accept, QStringLiteral("Сохранить"));
  EXPECT_EQ(cancel, QStringLiteral("Отмена"));
  EXPECT_EQ(lookIn, QStringLiteral("Перейти к:"));
  EXPECT_EQ(types, QStringLiteral("Типы файлов:"));
  EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries << Plain(a->text()).section(QLatin1Char('\t'), 0, 0);
  EXPECT_TRUE(entries.contains(QStringLiteral("Отменить действие"))) << qPrintable(entries.join('|'));
  EXPECT_TRUE(entries.contains(QStringLiteral("Повторить действие"))) << qPrintable(entries.join('|'));
}

TEST_F(FileDialogOnX, ABareNameIsSavedWithTheExtensionAndTheOpenDialogListsIt) {
  if (!InChild()) return;
  ASSERT_TRUE(files_fixture::WriteAll(InFolder(QStringLiteral("notes.txt")), "not a project"));
  Save({TypeAndAccept(QStringLiteral("test-project"))});
  EXPECT_EQ(Status(), QStringLiteral("Сохранено"));
  EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("test-project.lumoknx"))));
  EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("test-project"))));

  QStringList listed;
  Script script({[&] {
                   QFileDialog* dialog = ActiveFileDialog();
                   if (!dialog || !dialog->isVisible()) return false;
                   listed = Listed(dialog);
                   return listed.contains(QStringLiteral("test-project.lumoknx"));  // the folder is read lazily
                 },
                 TypeAndAccept(QStringLiteral("test-project.lumoknx"))});
  main->Open_Clicked();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(listed, QStringList{QStringLiteral("test-project.lumoknx")});  // the filter hides notes.txt
  EXPECT_EQ(Status(), QStringLiteral("OK"));
}

TEST_F(FileDialogOnX, TypedNamesAndTheFilesTheyWrite) {
  if (!InChild()) return;
  ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("site.d"))));
  const struct {
    QString typed;
    QString written;
  } cases[] = {
      {QStringLiteral("villa"), QStringLiteral("villa.lumoknx")},
      {QStringLiteral("villa.lumoknx"), QStringLiteral("villa.lumoknx")},
      {QStringLiteral("notes.txt"), QStringLiteral("notes.txt")},  // another extension is kept
      {InFolder(QStringLiteral("site.d/plan")), QStringLiteral("site.d/plan.lumoknx")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("site.d"))));
    Save({TypeAndAccept(c.typed)});
    EXPECT_EQ(Status(), QStringLiteral("Сохранено"));
    QStringList files;
    QDirIterator it(Folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(Folder()).relativeFilePath(it.next());
    EXPECT_EQ(files, QStringList{c.written});
  }
}

// Replacing an existing file under the completed name is asked first, by the dialog itself or,
// for a name it left bare, by the program; No keeps the old file.
TEST_F(FileDialogOnX, AnExistingFileUnderTheCompletedNameIsReplacedOnlyWhenConfirmed) {
  if (!InChild()) return;
  const struct {
    QString typed;
    QString existing;
    QMessageBox::StandardButton answer;
  } cases[] = {
      {QStringLiteral("test-project"), QStringLiteral("test-project.lumoknx"), QMessageBox::No},
      {QStringLiteral("test-project"), QStringLiteral("test-project.lumoknx"), QMessageBox::Yes},
      {InFolder(QStringLiteral("site.d/plan")), QStringLiteral("site.d/plan.lumoknx"), QMessageBox::No},
      {InFolder(QStringLiteral("site.d/plan")), QStringLiteral("site.d/plan.lumoknx"), QMessageBox::Yes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString() + (c.answer == QMessageBox::Yes ? " yes" : " no"));
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("site.d"))));
    ASSERT_TRUE(files_fixture::WriteAll(InFolder(c.existing), "old"));
    State(QString());
    QString question;
    std::vector<std::function<bool()>> steps = {TypeAndAccept(c.typed), Answer(c.answer, &question)};
    // After No the widget dialog stays open for another name; the program's own question ends it.
    if (c.answer == QMessageBox::No && !c.typed.contains(QLatin1Char('/'))) steps.push_back(Cancel());
    Save(std::move(steps));
    const QString name = QFileInfo(c.existing).fileName();
    EXPECT_TRUE(question.contains(name) && question.contains(QStringLiteral("уже существует"))) << qPrintable(question);
    const QByteArray now = files_fixture::ReadAll(InFolder(c.existing));
    if (c.answer == QMessageBox::Yes) {
      EXPECT_NE(now, QByteArray("old"));
      EXPECT_EQ(Status(), QStringLiteral("Сохранено"));
    } else {
      EXPECT_EQ(now, QByteArray("old"));
      EXPECT_NE(Status(), QStringLiteral("Сохранено"));
    }
    EXPECT_FALSE(QFileInfo::exists(InFolder(QFileInfo(c.typed).fileName())));
  }
}

}  // namespace
