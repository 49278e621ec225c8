// Driving the real windows in tests: a script of answers for the modal
// dialogs, and a fixture that builds the main window as the program does.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <QFile>
#include <QSortFilterProxyModel>
#include <QTest>

#include "adjust/ControlBlock.h"
#include "state/ProgramState.h"
#include "tests/support/TestFiles.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsWindow.h"
#include "ui/Form1.h"
#include "ui/QtWindowing.h"
#include "ui/UiTexts.h"

namespace coordconv::testing {

// The folder given by --screenshots=DIR, or empty.
QString ScreenshotFolder();

// What a modal dialog showed when it came up.
struct SeenDialog {
  // A question is a message box with "Ναι" and "Όχι".
  enum class Kind { Message, Question, Input, File, Other } kind = Kind::Other;
  QString title;
  QString text;  // message text, or input prompt
  QString initialAnswer;
  QPoint topLeft;
  bool icon = false;
  int buttons = 0;
  QStringList filters;
  bool acceptsNewFiles = false;
};

// Answers the modal dialogs as they come up, in order. A dialog that finds
// no answer left is closed and counted as unexpected.
//
// A dialog can come up inside an answer, as a question asked when the
// answer presses a button. The answer may handle it itself (a zero-delay
// single shot set before the press); one that it leaves alone for a moment
// gets the next answer of the script. A dialog still open after an answer
// inside which another dialog was answered (a file dialog after "Όχι" to
// its question) is a new step too, and gets the next answer.
class DialogScript {
 public:
  using Answer = std::function<void(QWidget*)>;

  DialogScript() { Schedule(); }

  DialogScript& Then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
  }

  // The answers themselves, each going through the dialog's own widgets.
  static Answer PressOk() { return Press(QMessageBox::Ok); }
  // The buttons of the program's questions, "Ναι" and "Όχι".
  static Answer PressYes() { return Press(QMessageBox::Yes); }
  static Answer PressNo() { return Press(QMessageBox::No); }
  static Answer Press(QMessageBox::StandardButton which) {
    return [which](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr) << "expected a message box";
      ASSERT_NE(box->button(which), nullptr) << "expected the button " << which;
      box->button(which)->click();
    };
  }
  static Answer Type(const QString& text) {
    return [text](QWidget* w) {
      auto* box = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(box, nullptr) << "expected the input box";
      box->findChild<QLineEdit*>()->setText(text);
      box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
  }
  static Answer CancelInput() {
    return [](QWidget* w) {
      auto* box = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(box, nullptr) << "expected the input box";
      box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    };
  }
  static Answer ChooseFile(const QString& path) {
    return [path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "expected the file dialog";
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
          ->button(QDialogButtonBox::Open)
          ->click();
    };
  }
  // Names the file in a save dialog, with the filter `filter` chosen first,
  // as a user chooses it, when not empty, and presses Save; with
  // `replace`, a question whether to replace the file is answered "Ναι".
  enum class Replace { Unasked, Yes };
  static Answer SaveAs(const QString& path, const QString& filter = QString(),
                       Replace replace = Replace::Unasked) {
    return [path, filter, replace](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "expected the save dialog";
      ASSERT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      if (!filter.isEmpty()) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        const int at = types->findText(filter);
        ASSERT_GE(at, 0) << filter.toStdString();
        types->setCurrentIndex(at);
        emit types->activated(at);
        emit types->textActivated(filter);
      }
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      if (replace == Replace::Yes)
        QTimer::singleShot(0, [] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box != nullptr && box->button(QMessageBox::Yes) != nullptr)
            box->button(QMessageBox::Yes)->click();
        });
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
          ->button(QDialogButtonBox::Save)
          ->click();
    };
  }
  // Άκυρο in the progress dialog of a long piece of work.
  static Answer CancelProgress() {
    return [](QWidget* w) {
      auto* dialog = qobject_cast<QProgressDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "expected the progress dialog";
      EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), ui_texts::Cancel());
      dialog->findChild<QPushButton*>()->click();
    };
  }
  static Answer CancelFile() {
    return [](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "expected the file dialog";
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
          ->button(QDialogButtonBox::Cancel)
          ->click();
    };
  }

  std::vector<SeenDialog> seen;
  int unexpected = 0;
  bool Done() const { return answers_.empty(); }

  QStringList MessageTexts() const { return TextsOf(SeenDialog::Kind::Message); }
  QStringList QuestionTexts() const { return TextsOf(SeenDialog::Kind::Question); }
  QStringList TextsOf(SeenDialog::Kind kind) const {
    QStringList texts;
    for (const SeenDialog& d : seen)
      if (d.kind == kind) texts.append(d.text);
    return texts;
  }

 private:
  // How long a dialog that comes up inside an answer is left to the answer.
  static constexpr int kPatienceMs = 250;

  // Each look is a single shot of its own, set before the answer runs, so
  // that the next look also comes while an answer waits in a dialog.
  void Schedule() {
    QTimer::singleShot(0, &context_, [this] { Poll(); });
  }

  // The dialog that waits for an answer: a modal one, or the acceptance
  // question, which stands over the results window without Qt's modality.
  static QWidget* WaitingDialog() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QInputDialog*>(w) != nullptr && w->isVisible()) return w;
    return nullptr;
  }

  void Poll() {
    Schedule();
    QWidget* w = WaitingDialog();
    if (w == nullptr) return;
    for (const QWidget* answering : answering_)
      if (w == answering) return;  // its answer is still running
    if (w == last_) {
      // The answer did not close it: close it, so that the test goes on.
      ++unexpected;
      ADD_FAILURE() << "a dialog stayed open after its answer";
      if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
      last_ = nullptr;
      return;
    }
    if (!answering_.empty()) {
      if (w != pending_) {
        pending_ = w;
        pendingSince_.start();
        return;
      }
      if (pendingSince_.elapsed() < kPatienceMs) return;
    }
    pending_ = nullptr;
    seen.push_back(Describe(w));
    if (answers_.empty()) {
      ++unexpected;
      if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
      return;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    const std::size_t answeredBefore = seen.size();
    answering_.push_back(w);
    answer(w);
    answering_.pop_back();
    last_ = nullptr;
    const bool answeredInside = seen.size() > answeredBefore;
    if (WaitingDialog() == w && !answeredInside) last_ = w;
  }

  static SeenDialog Describe(QWidget* w) {
    SeenDialog d;
    d.title = w->windowTitle();
    d.topLeft = w->pos();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      d.kind = box->button(QMessageBox::Yes) != nullptr ? SeenDialog::Kind::Question
                                                        : SeenDialog::Kind::Message;
      d.text = box->text();
      d.icon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
      d.buttons = static_cast<int>(box->buttons().size());
    } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
      d.kind = SeenDialog::Kind::Input;
      d.text = input->labelText();
      d.initialAnswer = input->findChild<QLineEdit*>()->text();
      d.buttons = static_cast<int>(input->findChild<QDialogButtonBox*>()->buttons().size());
    } else if (auto* file = qobject_cast<QFileDialog*>(w)) {
      d.kind = SeenDialog::Kind::File;
      d.filters = file->nameFilters();
      d.acceptsNewFiles =
          file->fileMode() == QFileDialog::AnyFile && file->acceptMode() == QFileDialog::AcceptOpen;
    }
    return d;
  }

  QObject context_;  // the looks end with the script
  std::deque<Answer> answers_;
  std::vector<QWidget*> answering_;  // the dialogs whose answers are running, outermost first
  QWidget* last_ = nullptr;
  QWidget* pending_ = nullptr;  // came up inside an answer, since pendingSince_
  QElapsedTimer pendingSince_;
};

// The user's settings (QSettings) in a folder of the test's own while it
// lives, never in the user's own; put back where they were at its end.
class OwnSettings {
 public:
  OwnSettings() {
    EXPECT_TRUE(folder_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
  }
  ~OwnSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config"));
  }
  OwnSettings(const OwnSettings&) = delete;
  OwnSettings& operator=(const OwnSettings&) = delete;
  QString Path() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
};

// The main window as the program builds it, with the end of the run caught.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1 = std::make_unique<Form1>(state, windowing);
    windowing.SetMainWindow(form1.get());
    form1->SetEndAction([this] { ++ends; });
    form1->show();
  }
  void TearDown() override {
    windowing.SetMainWindow(nullptr);
    form1.reset();
  }

  QPushButton& Button(const char* name) const {
    auto* b = form1->findChild<QPushButton*>(QString::fromUtf8(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  QString Caption(const char* label) const {
    auto* l = form1->findChild<QLabel*>(QString::fromUtf8(label));
    EXPECT_NE(l, nullptr) << label;
    return l ? l->text() : QString();
  }

  ProgramState state;
  QtWindowing windowing;
  std::unique_ptr<Form1> form1;
  int ends = 0;
};

// The control-points window opened through the main window's button on a
// copy of the far-point example, active; Cell finds a point's cell in the
// window's sorted table.
class FarPointWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    farPoint = dir.filePath(QStringLiteral("far-point.txt"));
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("examples/far-point.txt")), farPoint));
    DialogScript script;
    script.Then(DialogScript::ChooseFile(farPoint));
    Button("Command10").click();
    ASSERT_TRUE(script.Done());
    window = form1->ControlPointsWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }

  QModelIndex Cell(std::int32_t id, int column) const {
    const auto index = FindControlPoint(window->Session().Block(), id);
    EXPECT_TRUE(index.has_value()) << id;
    return window->SortedPoints().mapFromSource(
        window->PointsModel().index(static_cast<int>(index.value_or(0)), column));
  }

  QTemporaryDir dir;
  QString farPoint;
  ControlPointsWindow* window = nullptr;
};

}  // namespace coordconv::testing
