// The main window's "Μετατροπή αρχείου σημείων" through the real dialogs:
// refused without an accepted solution, the points file and the output
// chosen, the points file, the input file and the report file refused as
// output, a long file cancelled.
#include <gtest/gtest.h>

#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>

#include "adjust/Solve.h"
#include "commands/CommandTexts.h"
#include "commands/TransformPoints.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/PointsCommand.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::MainWindowTest;
using testing::SeenDialog;

// Types a name into the save dialog and presses Save; `proposed` receives
// the name the dialog offered. With `replaceAsked`, the dialog's own
// question whether to replace an existing file, which comes up inside the
// press, is answered Yes there, and `replaceAsked` tells whether it came.
DialogScript::Answer SaveAs(const QString& path, QString* proposed = nullptr,
                            bool* replaceAsked = nullptr) {
  return [path, proposed, replaceAsked](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "expected the save dialog";
    ASSERT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (proposed != nullptr) *proposed = name->text();
    // As typed: the name, and the selection of the file list that follows it.
    dialog->selectFile(path);
    if (replaceAsked != nullptr) {
      QTimer::singleShot(0, [replaceAsked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        *replaceAsked = box != nullptr && box->button(QMessageBox::Yes) != nullptr;
        if (*replaceAsked) box->button(QMessageBox::Yes)->click();
      });
    }
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Save)
        ->click();
  };
}

class PointsCommandTest : public MainWindowTest {
 protected:
  // The example's similarity, accepted through the input box.
  void Solve() {
    const QString input = testing::SourcePath(QStringLiteral("examples/example.txt"));
    script.Then(DialogScript::ChooseFile(input)).Then(DialogScript::Type(QString()));
    Button("Β").click();
    Button("Command2").click();
    ASSERT_TRUE(state.SolutionCurrent && state.SolutionAccepted);
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

  QTemporaryDir dir;
  DialogScript script;
};

TEST_F(PointsCommandTest, WithoutAnAcceptedSolutionOneMessage) {
  script.Then(DialogScript::PressOk());
  Button("Command5").click();
  EXPECT_EQ(script.MessageTexts(), QStringList{command_texts::NoSolutionForPoints()});
  EXPECT_EQ(script.seen.size(), 1u);

  // A rejected solution is no better.
  const QString input = testing::SourcePath(QStringLiteral("examples/example.txt"));
  script.Then(DialogScript::ChooseFile(input)).Then(DialogScript::Type(QStringLiteral("N")));
  Button("Β").click();
  Button("Command2").click();
  script.Then(DialogScript::PressOk());
  Button("Command5").click();
  EXPECT_EQ(script.MessageTexts().last(), command_texts::NoSolutionForPoints());
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(PointsCommandTest, ThePointsFileTransformedIntoTheChosenOutput) {
  Solve();
  ASSERT_TRUE(
      testing::WriteBytes(Path("job.csv"), "id,x,y,h\r\n15,7650,420,3.5\r\n16,885,2400,4\r\n"));
  QString proposed;
  bool replaceAsked = false;
  script.Then(DialogScript::ChooseFile(Path("job.csv")))
      .Then(SaveAs(Path("job.csv"), &proposed, &replaceAsked))
      .Then(DialogScript::PressOk())
      .Then(SaveAs(Path("new.csv")))
      .Then(DialogScript::PressOk());
  Button("Command5").click();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_EQ(proposed, QStringLiteral("job-transformed.csv"));
  EXPECT_TRUE(replaceAsked);
  EXPECT_EQ(script.MessageTexts(),
            (QStringList{command_texts::SameAsPointsFile(),
                         QStringLiteral(" Γράφτηκαν 2 σημεία στο ") + Path("new.csv") +
                             QStringLiteral(" (μετασχηματισμός ομοιότητας)")}));
  // The report's new points 15 and 16 of the example.
  EXPECT_EQ(testing::ReadBytes(Path("new.csv")),
            "id,x,y,h\r\n15,4995.107,3977.962,3.5\r\n16,1025.999,5216.317,4\r\n");
  EXPECT_FALSE(QFile::exists(Path("job-transformed.csv")));
}

// The input file and the report file are refused as the output as the
// points file is, and stay as they were; a file of its own is written.
TEST_F(PointsCommandTest, TheInputAndTheReportAreRefusedAsTheOutput) {
  const QByteArray example =
      testing::ReadBytes(testing::SourcePath(QStringLiteral("examples/example.txt")));
  ASSERT_TRUE(testing::WriteBytes(Path("input.txt"), example));
  ASSERT_TRUE(testing::WriteBytes(Path("report.txt"), "an earlier report\r\n"));
  ASSERT_TRUE(QFile::link(Path("report.txt"), Path("report-link.txt")));
  ASSERT_TRUE(testing::WriteBytes(Path("job.csv"), "15,7650,420\n"));
  script.Then(DialogScript::ChooseFile(Path("input.txt")))
      .Then(DialogScript::ChooseFile(Path("report.txt")))
      .Then(DialogScript::PressYes())  // it is not empty
      .Then(DialogScript::Type(QString()));
  Button("Β").click();
  Button("Command1").click();
  Button("Command2").click();
  ASSERT_TRUE(state.SolutionCurrent && state.SolutionAccepted);

  bool inputReplaceAsked = false;
  bool reportReplaceAsked = false;
  script.Then(DialogScript::ChooseFile(Path("job.csv")))
      .Then(SaveAs(Path("input.txt"), nullptr, &inputReplaceAsked))
      .Then(DialogScript::PressOk())
      .Then(SaveAs(Path("report-link.txt"), nullptr, &reportReplaceAsked))
      .Then(DialogScript::PressOk())
      .Then(SaveAs(Path("new.csv")))
      .Then(DialogScript::PressOk());
  Button("Command5").click();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_TRUE(inputReplaceAsked && reportReplaceAsked);
  const QStringList messages = script.MessageTexts();
  ASSERT_EQ(messages.size(), 3);
  EXPECT_EQ(messages[0], ui_texts::PointsOutputIsInput());
  EXPECT_EQ(messages[1], ui_texts::PointsOutputIsReport());
  EXPECT_TRUE(messages[2].startsWith(QStringLiteral(" Γράφτηκε 1 σημείο στο ") + Path("new.csv")))
      << messages[2].toStdString();
  EXPECT_EQ(testing::ReadBytes(Path("input.txt")), example);
  EXPECT_EQ(testing::ReadBytes(Path("report.txt")), "an earlier report\r\n");
  EXPECT_EQ(testing::ReadBytes(Path("new.csv")), "15,4995.107,3977.962\n");
}

TEST_F(PointsCommandTest, ALongFileShowsItsProgressAndACancelLeavesNoOutput) {
  Solve();
  QByteArray big;
  for (int i = 1; big.size() < kProgressDialogBytes + 1024 * 1024; ++i)
    big += QByteArray::number(i) + ",1234.567,2345.678,a code\n";
  ASSERT_TRUE(testing::WriteBytes(Path("big.csv"), big));
  script.Then(DialogScript::ChooseFile(Path("big.csv")))
      .Then(SaveAs(Path("big-new.csv")))
      .Then(DialogScript::CancelProgress());
  Button("Command5").click();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_TRUE(script.MessageTexts().isEmpty());
  EXPECT_FALSE(QFile::exists(Path("big-new.csv")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.csv")});
}

}  // namespace
}  // namespace coordconv
