// The main window's answers to a student who has just acted: the output
// file's dialog named for what it chooses, the results window whole on the
// screen beside or below the main window, and a note by the report button
// once the report is written.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>

#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/Form2.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

using testing::DialogScript;

class MainWindowFeedbackTest : public testing::MainWindowTest {
 protected:
  QTemporaryDir dir;
};

TEST_F(MainWindowFeedbackTest, TheDialogsTheResultsAndTheReportTellWhatTheyAre) {
  ASSERT_TRUE(dir.isValid());
  const QString report = dir.filePath(QStringLiteral("report.txt"));
  DialogScript script;
  script.Then(DialogScript::ChooseFile(testing::SourcePath(QStringLiteral("examples/example.txt"))))
      .Then(DialogScript::ChooseFile(report))
      .Then(DialogScript::Type(QStringLiteral("Y")));
  Button("Β").click();
  Button("Command1").click();
  Button("Command2").click();
  ASSERT_TRUE(script.Done());
  ASSERT_EQ(script.seen.size(), 3u);
  // The input file is opened; the output file may be a new one.
  EXPECT_EQ(script.seen[0].title, ui_texts::Open());
  EXPECT_EQ(script.seen[1].title, ui_texts::OutputFileTitle());

  // The results window whole on the screen.
  Form2* results = windowing.ResultsWindow();
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(results->isVisible());
  const QRect room = results->screen()->availableGeometry();
  EXPECT_TRUE(room.contains(results->frameGeometry()))
      << results->frameGeometry().x() << "," << results->frameGeometry().y();

  // The report written: the note by its button says where.
  Button("Command6").click();
  EXPECT_TRUE(QFileInfo(report).size() > 0);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), ui_texts::ReportWrittenNote(report));
}

}  // namespace
}  // namespace coordconv
