// The analysis beside the results: the panel drawn for every computation,
// the acceptance question that leaves the results scrollable and in view,
// copying the lines as text, and the same text for screen readers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "adjust/Solve.h"
#include "commands/ControlBlockOf.h"
#include "output/AnalysisLines.h"
#include "tests/support/ControlFiles.h"
#include "tests/support/SampleAnalyses.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/AnalysisPanel.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/HelpText.h"
#include "ui/MainWindowTexts.h"
#include "ui/OpenDialog.h"
#include "ui/ResultsTipsTexts.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::MainWindowTest;

// The lines as the clipboard receives them: blanks at their ends dropped.
QString ClipboardText(const QStringList& lines) {
  QString text;
  for (const QString& l : lines) {
    qsizetype end = l.size();
    while (end > 0 && l[end - 1].isSpace()) --end;
    text += l.left(end) + u'\n';
  }
  return text;
}

class PanelTest : public MainWindowTest {
 protected:
  // Chooses the file and runs one processing command, answering the
  // question with `answer`.
  void Compute(const QString& input, const char* button, DialogScript::Answer answer) {
    if (!state.FileChosen[1]) {
      script.Then(DialogScript::ChooseFile(input));
      Button("Β").click();
    }
    script.Then(std::move(answer));
    Button(button).click();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(script.unexpected, 0);
  }
  QString Example() const { return testing::SourcePath(QStringLiteral("examples/example.txt")); }
  QStringList ExpectedPanelLines() {
    // The solution computed afresh from the file held, apart from the
    // window's.
    const auto block = ControlBlockOf(state);
    EXPECT_TRUE(block);
    const auto a = Solve(*ModelOfKind(state.TransformKind), *block);
    EXPECT_TRUE(a);
    return AnalysisText(AnalysisLines(*a, windowing.DecimalSeparator()));
  }

  DialogScript script;
};

TEST_F(PanelTest, DrawnBesideTheResultsForEveryComputationAndReplacedByTheNext) {
  Compute(Example(), "Command2", DialogScript::Type(QString()));
  Form2* form2 = windowing.ResultsWindow();
  ASSERT_NE(form2, nullptr);
  AnalysisPanel& panel = form2->Panel();
  EXPECT_TRUE(panel.isVisible());
  const QStringList similarity = ExpectedPanelLines();
  EXPECT_EQ(panel.Lines(), similarity);
  EXPECT_TRUE(similarity.first().startsWith(QStringLiteral("Βαθμοί ελευθερίας r = 4")));

  // Below the Return button, inside the window, right of every results line
  // but the title's.
  const QRect place = panel.geometry();
  EXPECT_GT(place.top(), form2->ReturnButton().geometry().bottom());
  EXPECT_TRUE(form2->rect().contains(place));
  const QStringList lines = form2->Surface().Lines();
  const QFontMetrics fm(form2->Surface().font());
  for (qsizetype i = 1; i < lines.size(); ++i)
    EXPECT_LT(fm.horizontalAdvance(lines[i]), place.left()) << lines[i].toStdString();
  EXPECT_LE(panel.LinesView().TextWidth(), panel.LinesView().width()) << "every line fits";
  EXPECT_GE(panel.LinesView().height(),
            static_cast<int>(similarity.size()) * panel.LinesView().fontMetrics().lineSpacing());
  EXPECT_GT(panel.Picture().height(), 200);
  EXPECT_FALSE(panel.Picture().grab().isNull());

  // The affine model fits the example exactly: its panel says so.
  Compute(Example(), "Command3", DialogScript::Type(QStringLiteral("N")));
  const QStringList affine = ExpectedPanelLines();
  EXPECT_EQ(panel.Lines(), affine);
  EXPECT_NE(affine, similarity);
  EXPECT_TRUE(affine.contains(QStringLiteral("Ακριβής προσαρμογή (μηδενικά υπόλοιπα)")));
  EXPECT_TRUE(panel.isVisible());

  // Clearing the lines takes the panel with them.
  form2->Surface().Clear();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.HasAnalysis());
}

// The widest lines the analysis can give: ten-digit identifiers, many weak
// points, a large F, hundreds of new points.
TEST(PanelLines, KeepToThePanelsWidth) {
  Form2 form2;
  Solution a = testing::SuspectSimilarity();
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    a.points[i].id = 2147483601 + static_cast<std::int32_t>(i);
    a.points[i].redundancyX = 0.01;
  }
  a.points[3].tauX = 1234.56;
  a.largestTau = 3;
  a.tests[1].F = 123456.78;
  a.tests[0].F = 19.99;
  a.tests[0].p = 0.999;
  a.similarity->scale = 1000.00001234;
  a.sigma0 = 123456.789;
  a.newPoints.assign(299, testing::SampleNewPoint(2147483647, 0, 0, false));
  a.newPointsOutside = 299;
  form2.ShowAnalysis(a, u',');
  const AnalysisLinesView& view = form2.Panel().LinesView();
  const QFontMetrics fm = view.fontMetrics();
  for (const AnalysisLine& l : view.Lines())
    EXPECT_LE(fm.horizontalAdvance(l.Text()), view.width()) << l.Text().toStdString();
  EXPECT_GE(view.height(), static_cast<int>(view.Lines().size()) * fm.lineSpacing());
}

TEST_F(PanelTest, EveryFigureHasItsTooltip) {
  Compute(Example(), "Command2", DialogScript::Type(QString()));
  AnalysisLinesView& view = windowing.ResultsWindow()->Panel().LinesView();
  const int spacing = view.fontMetrics().lineSpacing();
  int figures = 0;
  for (std::size_t i = 0; i < view.Lines().size(); ++i) {
    int x = 0;
    for (const AnalysisSegment& s : view.Lines()[i].segments) {
      const int w = view.fontMetrics().horizontalAdvance(s.text);
      if (!s.tip.isEmpty()) {
        ++figures;
        EXPECT_EQ(view.TipAt(QPoint(x + w / 2, static_cast<int>(i) * spacing + spacing / 2)), s.tip)
            << s.text.toStdString();
        EXPECT_TRUE(s.tip.endsWith(u'.')) << "one sentence: " << s.tip.toStdString();
      }
      x += w;
    }
  }
  EXPECT_GE(figures, 6);
  EXPECT_TRUE(view.TipAt(QPoint(view.width() - 1, view.height() - 1)).isEmpty());
}

TEST_F(PanelTest, TheQuestionBlocksTheMainWindowOnlyAndShowsTheStandardErrors) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("many.txt"));
  ASSERT_TRUE(testing::WriteBytes(input, testing::ManyPointsFile(149)));
  bool asked = false;
  Compute(input, "Command2", [&](QWidget* w) {
    asked = true;
    Form2* form2 = windowing.ResultsWindow();
    ASSERT_NE(form2, nullptr);
    // It stands over the results window, which the window manager then
    // keeps between it and the main window: on a small screen the main
    // window, raised with a question of its own, covered the residuals.
    EXPECT_EQ(w->parentWidget(), form2);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), form2->windowHandle());

    // The main window takes no command meanwhile, through the window
    // system's road: neither a click on "Τελείωσε" nor its close box ends
    // the run, and a click on "Β" opens no dialog of its own.
    QPushButton& end = Button("Command9");
    QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      end.mapTo(form1.get(), end.rect().center()));
    QPushButton& input = Button("Β");
    QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      input.mapTo(form1.get(), input.rect().center()));
    EXPECT_FALSE(form1->close());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(w->isVisible());

    // σx, σy and the eight coefficients are in view.
    QScrollBar* bar = form2->ScrollArea().verticalScrollBar();
    const QStringList lines = form2->Surface().Lines();
    qsizetype sigma = -1;
    for (qsizetype i = 0; i < lines.size() && sigma < 0; ++i)
      if (lines[i].startsWith(results_tips::SigmasLineStart())) sigma = i;
    ASSERT_GT(sigma, 100);
    const int lineHeight = form2->Surface().LineHeight();
    const int viewTop = bar->value();
    const int viewBottom = viewTop + form2->ScrollArea().viewport()->height();
    EXPECT_GE(sigma * lineHeight, viewTop);
    EXPECT_LE(lines.size() * lineHeight, viewBottom);

    // The results window takes a click on its scroll bar, above the handle,
    // through the window system's road, where a modal box would block it.
    const QPoint groove = bar->mapTo(form2, QPoint(bar->width() / 2, bar->height() / 4));
    QTest::mouseClick(form2->windowHandle(), Qt::LeftButton, Qt::NoModifier, groove);
    EXPECT_LT(bar->value(), viewTop) << "scrolled up while the question is open";
    DialogScript::Type(QStringLiteral("y"))(w);
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(state.SolutionAccepted);
  EXPECT_TRUE(windowing.ResultsWindow()->Panel().isVisible());

  // Once answered, the main window takes its commands again.
  QPushButton& end = Button("Command9");
  QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    end.mapTo(form1.get(), end.rect().center()));
  EXPECT_EQ(ends, 1);
}

TEST_F(PanelTest, CopyGivesTheResultsAndThePanelAsText) {
  Compute(Example(), "Command2", DialogScript::Type(QString()));
  Form2* form2 = windowing.ResultsWindow();
  const QStringList expected =
      form2->Surface().Lines() + QStringList{QString()} + form2->Panel().Lines();
  QGuiApplication::clipboard()->clear();
  form2->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form2));
  QTest::keyClick(form2, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ClipboardText(expected)) << "Ctrl+C";
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
      QStringLiteral("Μετατροπή συντεταγμένων από το τσικάρι\n\n Μετασχηματισμός ομοιότητας\n")));

  // "Αντιγραφή" in the context menus of the lines and of the panel's lines.
  for (QWidget* w : {static_cast<QWidget*>(&form2->Surface()),
                     static_cast<QWidget*>(&form2->Panel().LinesView())}) {
    EXPECT_EQ(w->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(w->actions().size(), 1);
    EXPECT_EQ(w->actions().first()->text(), main_texts::Copy());
    QGuiApplication::clipboard()->clear();
    w->actions().first()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ClipboardText(expected));
  }

  // The help window copies its own text, which stays as it was.
  Button("Command8").click();
  Form3* form3 = form1->HelpWindow();
  ASSERT_NE(form3, nullptr);
  form3->CopyAction().trigger();
  QStringList help;
  for (const QString& l : HelpLines()) help.append(l);
  EXPECT_EQ(form3->Surface().Lines(), help);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ClipboardText(help));
}

TEST_F(PanelTest, ScreenReadersGetTheSameText) {
  Compute(Example(), "Command2", DialogScript::Type(QString()));
  Form2* form2 = windowing.ResultsWindow();
  QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(&form2->Surface());
  ASSERT_NE(surface, nullptr);
  const QString lines = form2->Surface().Lines().join(u'\n');
  EXPECT_EQ(surface->text(QAccessible::Value), lines);
  EXPECT_EQ(surface->text(QAccessible::Name), form2->windowTitle());
  ASSERT_NE(surface->textInterface(), nullptr);
  EXPECT_EQ(surface->textInterface()->characterCount(), lines.size());
  EXPECT_EQ(surface->textInterface()->text(0, 5), lines.left(5));
  int start = 0, end = 0;
  EXPECT_EQ(
      surface->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed(),
      form2->Surface().Lines().first().trimmed());

  QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&form2->Panel().LinesView());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(QAccessible::Value), form2->Panel().Lines().join(u'\n'));
  EXPECT_TRUE(panel->text(QAccessible::Description).contains(QStringLiteral("σ0")));
  QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&form2->Panel().Picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->text(QAccessible::Name).isEmpty());
}

TEST_F(PanelTest, ThePictureIsSavedThroughItsContextMenu) {
  Compute(Example(), "Command2", DialogScript::Type(QString()));
  AnalysisPictureView& picture = windowing.ResultsWindow()->Panel().Picture();
  EXPECT_EQ(picture.contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_EQ(picture.actions().size(), 1);
  EXPECT_EQ(picture.actions().first()->text(), ui_texts::SavePicture());

  QTemporaryDir dir;
  QStringList filters;
  const auto save = [&](const QString& name) {
    return [&filters, name, &dir](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "expected the save dialog";
      filters = dialog->nameFilters();
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      dialog->selectNameFilter(filters.at(1));  // SVG
      emit dialog->filterSelected(filters.at(1));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(name));
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
          ->button(QDialogButtonBox::Save)
          ->click();
    };
  };
  // A name without an extension takes the chosen filter's.
  script.Then(save(QStringLiteral("fit")));
  picture.actions().first()->trigger();
  EXPECT_EQ(filters,
            (QStringList{ui_texts::PngPicture(), ui_texts::SvgPicture(), ui_texts::PdfPicture()}));
  EXPECT_TRUE(testing::ReadBytes(dir.filePath(QStringLiteral("fit.svg"))).startsWith("<?xml"));

  // The same name again: a Greek question, not Qt's English one; "Όχι"
  // leaves the dialog open and the file as it is.
  ASSERT_TRUE(testing::WriteBytes(dir.filePath(QStringLiteral("fit.svg")), "kept"));
  script.Then(save(QStringLiteral("fit")))
      .Then(DialogScript::PressNo())
      .Then(DialogScript::CancelFile());
  picture.actions().first()->trigger();
  EXPECT_EQ(script.QuestionTexts(), QStringList{ui_texts::ReplaceFile(QStringLiteral("fit.svg"))});
  EXPECT_EQ(testing::ReadBytes(dir.filePath(QStringLiteral("fit.svg"))), "kept");

  // An extension of another format is refused with a message.
  script.Then(save(QStringLiteral("fit.gif"))).Then(DialogScript::PressOk());
  picture.actions().first()->trigger();
  ASSERT_EQ(script.MessageTexts().size(), 1);
  EXPECT_EQ(script.MessageTexts().first(), ui_texts::PictureFormatRefused());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fit.gif"))));

  // A place that cannot be written is told, naming the file.
  const QString nowhere = dir.filePath(QStringLiteral("missing/fit.pdf"));
  script.Then(DialogScript::PressOk());
  EXPECT_FALSE(windowing.ResultsWindow()->Panel().SavePictureTo(nowhere));
  ASSERT_EQ(script.MessageTexts().size(), 2);
  EXPECT_TRUE(script.MessageTexts().last().contains(nowhere));
  EXPECT_EQ(script.unexpected, 0);
}

}  // namespace
}  // namespace coordconv
