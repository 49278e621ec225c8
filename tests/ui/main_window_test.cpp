// The main window: its layout, the file choosers, the refusals of the
// processing commands, the notice, the help window and the end of the run.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/HelpText.h"
#include "ui/MainWindowTexts.h"
#include "ui/Notice.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::MainWindowTest;
using testing::SeenDialog;

const QString kAlreadyOpen = main_texts::AlreadyOpen();
const QString kNoInput = QStringLiteral(" Βάλε πρώτα το αρχείο εισόδου");
const QString kNone = main_texts::NoFile();

QStringList HelpCopy() {
  QStringList lines;
  for (const QString& l : HelpLines()) lines.append(l);
  return lines;
}

TEST_F(MainWindowTest, LayoutInPixelsFromTwips) {
  EXPECT_EQ(form1->windowTitle(), main_texts::MainTitle());
  EXPECT_EQ(form1->size(), QSize(534, 378));
  EXPECT_EQ(form1->minimumSize(), form1->maximumSize()) << "the window has a fixed size";
  EXPECT_EQ(form1->pos(), form1->screen()->availableGeometry().topLeft());

  struct Control {
    const char* name;
    const char* parent;
    QString caption;
    QRect place;  // pixels, relative to the parent
  };
  const Control controls[] = {
      {"Frame1", "Form1", main_texts::FilesFrame(), {16, 16, 505, 89}},
      {"Β", "Frame1", main_texts::InputButton(), {8, 16, 145, 25}},
      {"Label1(0)", "Frame1", kNone, {152, 16, 337, 25}},
      {"Command1", "Frame1", main_texts::OutputButton(), {8, 48, 145, 25}},
      {"Label2", "Frame1", kNone, {152, 48, 337, 25}},
      {"Frame2", "Form1", main_texts::ProcessingFrame(), {16, 120, 217, 225}},
      {"Command2", "Frame2", main_texts::SimilarityButton(), {16, 24, 185, 25}},
      {"Command3", "Frame2", main_texts::AffineButton(), {16, 64, 185, 25}},
      {"Command4", "Frame2", main_texts::BilinearButton(), {16, 104, 185, 25}},
      {"Command5", "Frame2", main_texts::PointsFileButton(), {16, 144, 185, 25}},
      {"Command6", "Frame2", main_texts::ReportButton(), {16, 184, 185, 25}},
      {"Frame3", "Form1", QString(), {400, 184, 97, 153}},
      {"Command7", "Frame3", main_texts::NoticeButton(), {8, 16, 81, 49}},
      {"Command8", "Frame3", main_texts::HelpButton(), {8, 80, 81, 25}},
      {"Command9", "Frame3", main_texts::EndButton(), {8, 120, 81, 25}},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    auto* w = form1->findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromUtf8(c.parent));
    EXPECT_EQ(w->geometry(), c.place);
    EXPECT_TRUE(w->isVisible());
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(b->text(), c.caption);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(l->text(), c.caption);
    } else if (auto* f = qobject_cast<QGroupBox*>(w)) {
      EXPECT_EQ(f->title(), c.caption);
    }
  }
}

TEST_F(MainWindowTest, FocusStartsOnTheInputButtonAndFollowsTheButtons) {
  EXPECT_EQ(form1->focusWidget(), &Button("Β"));
  QStringList order;
  QWidget* w = &Button("Β");
  do {
    if (w->focusPolicy() & Qt::TabFocus) order.append(w->objectName());
    w = w->nextInFocusChain();
  } while (w != &Button("Β"));
  EXPECT_EQ(order, (QStringList{QStringLiteral("Β"), QStringLiteral("Command1"),
                                QStringLiteral("Command2"), QStringLiteral("Command3"),
                                QStringLiteral("Command4"), QStringLiteral("Command5"),
                                QStringLiteral("Command6"), QStringLiteral("Command10"),
                                QStringLiteral("Command11"), QStringLiteral("Command12"),
                                QStringLiteral("Command7"), QStringLiteral("Command8"),
                                QStringLiteral("Command9")}));
}

TEST(MainWindowLoadTest, ClearsTheFlagsOfTheRun) {
  ProgramState state;
  state.FileChosen = {true, true, true};
  state.OutputStarted = true;
  state.SolutionAccepted = true;
  QtWindowing windowing;
  Form1 form1(state, windowing);
  EXPECT_FALSE(state.FileChosen[1]);
  EXPECT_FALSE(state.FileChosen[2]);
  EXPECT_FALSE(state.OutputStarted);
  EXPECT_FALSE(state.SolutionAccepted);
  EXPECT_EQ(windowing.ResultsWindow(), nullptr);
  EXPECT_EQ(form1.HelpWindow(), nullptr);
}

TEST_F(MainWindowTest, ChoosersTakeTheDialogsPathOnceAndRefuseASecondChoice) {
  QTemporaryDir dir;
  const QString input = testing::SourcePath(QStringLiteral("examples/example.txt"));
  const QString report = dir.filePath(QStringLiteral("new report.txt"));  // does not exist yet

  DialogScript script;
  script.Then(DialogScript::ChooseFile(input))
      .Then(DialogScript::ChooseFile(report))
      .Then(DialogScript::PressOk())
      .Then(DialogScript::PressOk());
  Button("Β").click();
  Button("Command1").click();
  Button("Β").click();
  Button("Command1").click();

  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  ASSERT_EQ(script.seen.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(script.seen[i].kind, SeenDialog::Kind::File);
    EXPECT_EQ(script.seen[i].filters,
              (QStringList{QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.txt)")}));
  }
  EXPECT_FALSE(script.seen[0].acceptsNewFiles) << "the input must exist";
  EXPECT_TRUE(script.seen[1].acceptsNewFiles) << "the report may be a new file";
  EXPECT_EQ(script.MessageTexts(), (QStringList{kAlreadyOpen, kAlreadyOpen}));

  EXPECT_EQ(state.InputFileName, QFileInfo(input).absoluteFilePath());
  EXPECT_EQ(state.OutputFileName, report);
  EXPECT_EQ(Caption("Label1(0)"), state.InputFileName);
  EXPECT_EQ(Caption("Label2"), report);
  EXPECT_TRUE(state.FileChosen[1]);
  EXPECT_TRUE(state.FileChosen[2]);
  EXPECT_FALSE(QFileInfo::exists(report)) << "choosing does not create the file";
}

TEST_F(MainWindowTest, ACancelledDialogLeavesTheChoiceOpen) {
  const QString input = testing::SourcePath(QStringLiteral("examples/example.txt"));
  DialogScript script;
  script.Then(DialogScript::CancelFile())
      .Then(DialogScript::CancelFile())
      .Then(DialogScript::ChooseFile(input));
  Button("Β").click();
  Button("Command1").click();
  EXPECT_EQ(Caption("Label1(0)"), kNone);
  EXPECT_EQ(Caption("Label2"), kNone);
  EXPECT_FALSE(state.FileChosen[1]);
  EXPECT_FALSE(state.FileChosen[2]);
  EXPECT_TRUE(state.InputFileName.isEmpty());
  EXPECT_TRUE(state.OutputFileName.isEmpty());

  Button("Β").click();
  EXPECT_TRUE(state.FileChosen[1]);
  EXPECT_EQ(Caption("Label1(0)"), QFileInfo(input).absoluteFilePath());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(MainWindowTest, ProcessingBeforeAnInputFileShowsOneMessageAndNoResults) {
  state.TransformKind = 2;
  state.SolutionAccepted = true;
  for (const char* name : {"Command2", "Command3", "Command4"}) {
    SCOPED_TRACE(name);
    DialogScript script;
    script.Then(DialogScript::PressOk());
    Button(name).click();
    EXPECT_EQ(script.MessageTexts(), QStringList{kNoInput});
    EXPECT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(windowing.ResultsWindow(), nullptr);
    EXPECT_EQ(state.TransformKind, 2);
    EXPECT_TRUE(state.SolutionAccepted);
  }
}

TEST_F(MainWindowTest, TheNoticeIsOneMessageBoxAndChangesNothing) {
  state.FileChosen[1] = true;
  state.InputFileName = QStringLiteral("points.txt");
  state.OutputStarted = true;
  state.SolutionAccepted = true;
  state.TransformKind = 3;
  state.CoefA[2] = 0.5;
  const ProgramState before = state;

  DialogScript script;
  script.Then(DialogScript::PressOk());
  Button("Command7").click();

  ASSERT_EQ(script.seen.size(), 1u);
  const SeenDialog& box = script.seen[0];
  EXPECT_EQ(box.kind, SeenDialog::Kind::Message);
  EXPECT_EQ(box.text, QString::fromUtf16(kNoticeText));
  EXPECT_EQ(box.title, QStringLiteral("coordconv2d"));
  EXPECT_FALSE(box.icon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_FALSE(box.text.contains(u'\n')) << "one paragraph";

  EXPECT_EQ(state.FileChosen, before.FileChosen);
  EXPECT_EQ(state.InputFileName, before.InputFileName);
  EXPECT_EQ(state.OutputStarted, before.OutputStarted);
  EXPECT_EQ(state.SolutionAccepted, before.SolutionAccepted);
  EXPECT_EQ(state.TransformKind, before.TransformKind);
  EXPECT_EQ(state.CoefA, before.CoefA);
  EXPECT_EQ(Caption("Label1(0)"), kNone);
}

TEST_F(MainWindowTest, HelpPrintsOneMoreCopyBelowTheEarlierOnes) {
  Button("Command8").click();
  Form3* form3 = form1->HelpWindow();
  ASSERT_NE(form3, nullptr);
  EXPECT_TRUE(form3->isVisible());
  EXPECT_EQ(form3->Surface().Lines(), HelpCopy());

  form3->ReturnButton().click();
  EXPECT_FALSE(form3->isVisible());
  EXPECT_EQ(form3->Surface().Lines(), HelpCopy()) << "hiding keeps the text";

  Button("Command8").click();
  EXPECT_TRUE(form3->isVisible());
  EXPECT_EQ(form1->HelpWindow(), form3) << "one help window for the run";
  EXPECT_EQ(form3->Surface().Lines(), HelpCopy() + HelpCopy());

  // Its close box hides it too, and the next press shows it again.
  form3->close();
  EXPECT_FALSE(form3->isVisible());
  Button("Command8").click();
  EXPECT_TRUE(form3->isVisible());
  EXPECT_EQ(form3->Surface().Lines().size(), 3 * kHelpLineCount);
}

TEST_F(MainWindowTest, TheHelpWindowScrollsAndKeepsItsSizeAndButton) {
  Button("Command8").click();
  Form3* form3 = form1->HelpWindow();
  ASSERT_NE(form3, nullptr);
  EXPECT_EQ(form3->windowTitle(), main_texts::HelpTitle());
  EXPECT_EQ(form3->size(), QSize(535, 436));
  EXPECT_EQ(form3->ReturnButton().text(), main_texts::ReturnButton());
  EXPECT_EQ(form3->ReturnButton().geometry(), QRect(368, 400, 97, 25));
  EXPECT_EQ(form3->palette().color(QPalette::Window), QColor(255, 255, 128));

  // The text is drawn on the surface, and drawn again after hiding.
  const auto inkOnFirstLine = [&] {
    const QImage image = form3->Surface().grab().toImage();
    const int h = form3->Surface().LineHeight();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 200; ++x)
        if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
  };
  EXPECT_TRUE(inkOnFirstLine());
  form3->hide();
  form3->show();
  EXPECT_TRUE(inkOnFirstLine());

  // Copies beyond the window's height are reached by scrolling.
  Button("Command8").click();
  QCoreApplication::processEvents();
  auto* scroll = form3->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GE(form3->Surface().height(), 2 * kHelpLineCount * form3->Surface().LineHeight());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(form3->size(), QSize(535, 436));
  EXPECT_EQ(form3->ReturnButton().geometry(), QRect(368, 400, 97, 25));
}

TEST_F(MainWindowTest, EndClosesEveryWindowAtOnce) {
  Button("Command8").click();
  windowing.ShowResultsWindow();
  ASSERT_TRUE(form1->HelpWindow()->isVisible());
  ASSERT_TRUE(windowing.ResultsWindow()->isVisible());

  Button("Command9").click();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(form1->isVisible());
  EXPECT_FALSE(form1->HelpWindow()->isVisible());
  EXPECT_FALSE(windowing.ResultsWindow()->isVisible());
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheRun) {
  Button("Command8").click();
  form1->close();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(form1->HelpWindow()->isVisible());
}

}  // namespace
}  // namespace coordconv
