// The control-points window's edits of the points: identifiers and
// coordinates typed into the table, refused with their reason or taken as
// steps of the session's history that Ctrl+Z takes back, the fit following
// in the worker while the last one stays shown, marked; and the question
// before edited points are lost to another file or to the program's end.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "adjust/Model.h"
#include "adjust/Solve.h"
#include "commands/ControlPointsSession.h"
#include "output/AnalysisLines.h"
#include "plot/AnalysisPicture.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsTexts.h"
#include "ui/ControlPointsWindow.h"
#include "ui/ZoomablePicture.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using Column = ControlPointsModel::Column;

// A number typed into the table or the σ field: a point or a comma before
// the decimals, blanks around; a σ empty for none, else positive; each
// refusal with its fault.
TEST(TypedNumbersTest, AreReadOrRefusedWithTheirFault) {
  struct Case {
    const char* text;
    std::optional<double> coordinate;  // none: refused
    std::optional<EntryFault> coordinateFault;
    std::optional<double> sigma;  // with sigmaFault none and sigma none: no σ
    std::optional<EntryFault> sigmaFault;
  };
  const Case cases[] = {
      {" 12,5 ", 12.5, std::nullopt, 12.5, std::nullopt},
      {"0.25", 0.25, std::nullopt, 0.25, std::nullopt},
      {"-3", -3.0, std::nullopt, std::nullopt, EntryFault::NotPositive},
      {"0", 0.0, std::nullopt, std::nullopt, EntryFault::NotPositive},
      {"", std::nullopt, EntryFault::NotNumber, std::nullopt, std::nullopt},
      {"abc", std::nullopt, EntryFault::NotNumber, std::nullopt, EntryFault::NotNumber},
      {"1e999", std::nullopt, EntryFault::NotNumber, std::nullopt, EntryFault::NotNumber},
      {"inf", std::nullopt, EntryFault::NotFinite, std::nullopt, EntryFault::NotFinite},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const Expected<double, EntryFault> coordinate = ParseCoordinate(text);
    ASSERT_EQ(coordinate.has_value(), c.coordinate.has_value()) << c.text;
    if (coordinate)
      EXPECT_EQ(*coordinate, *c.coordinate) << c.text;
    else
      EXPECT_EQ(coordinate.error(), *c.coordinateFault) << c.text;
    const Expected<std::optional<double>, EntryFault> sigma = ParseSigma(text);
    ASSERT_EQ(sigma.has_value(), !c.sigmaFault.has_value()) << c.text;
    if (sigma)
      EXPECT_EQ(*sigma, c.sigma) << c.text;
    else
      EXPECT_EQ(sigma.error(), *c.sigmaFault) << c.text;
  }
}

class ControlPointsEditsTest : public testing::FarPointWindowTest {
 protected:
  bool Type(std::int32_t id, int column, const QString& text) {
    return window->Table().model()->setData(Cell(id, column), text, Qt::EditRole);
  }
  QString Shown(std::int32_t id, int column) const {
    return Cell(id, column).data(Qt::DisplayRole).toString();
  }
  // The fit of the window's points, as Solve gives it.
  void ExpectFitOf(const ControlBlock& block) {
    const auto solved = Solve(window->Session().CurrentModel(), block);
    ASSERT_TRUE(solved);
    const std::optional<Solution>& fit = window->Session().Current();
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->A, solved->A);
    EXPECT_EQ(fit->B, solved->B);
    EXPECT_EQ(fit->sigma0, solved->sigma0);
  }
  // Edits a coordinate of point 105, so that the session is modified.
  void EditOnePoint() {
    ASSERT_TRUE(Type(105, Column::kMeasuredX, QStringLiteral("1517,5")));
    ASSERT_TRUE(window->Session().IsModified());
  }
};

TEST_F(ControlPointsEditsTest, IdentifiersAndCoordinatesAreEditedInTheTableAndUndone) {
  ControlPointsWindow& f = *window;
  const ControlBlock asRead = f.Session().Block();
  const Solution first = *f.Session().Current();
  for (const int column :
       {Column::kId, Column::kKnownX, Column::kKnownY, Column::kMeasuredX, Column::kMeasuredY})
    EXPECT_TRUE(Cell(105, column).flags().testFlag(Qt::ItemIsEditable)) << column;
  EXPECT_FALSE(Cell(105, Column::kVx).flags().testFlag(Qt::ItemIsEditable));
  // The editor gets a coordinate to its last digit, with the window's
  // decimal separator; left as it is, it changes nothing.
  EXPECT_EQ(Cell(105, Column::kMeasuredX).data(Qt::EditRole).toString(),
            QStringLiteral("1517.725"));
  EXPECT_TRUE(Type(105, Column::kMeasuredX, QStringLiteral("1517.725")));
  EXPECT_EQ(f.History().Count(), 0u);

  // A coordinate typed with a comma: one step, refitted in the worker while
  // the last fit stays shown, marked as being recomputed.
  const QString vxBefore = Shown(105, Column::kVx);
  EXPECT_TRUE(Type(105, Column::kMeasuredX, QStringLiteral("1517,5")));
  EXPECT_EQ(f.History().Count(), 1u);
  EXPECT_EQ(f.Session().Block().control[4].x, 1517.5);
  EXPECT_EQ(Shown(105, Column::kMeasuredX), QStringLiteral("1517.500"));
  EXPECT_EQ(f.RefitText(), points_texts::RefitMark());
  EXPECT_EQ(Shown(105, Column::kVx), vxBefore) << "the last fit, until the next comes";
  QTRY_VERIFY(f.RefitText().isEmpty());
  EXPECT_NE(Shown(105, Column::kVx), vxBefore);
  ControlBlock moved = asRead;
  moved.control[4].x = 1517.5;
  ExpectFitOf(moved);

  // Identifiers: refused with the reason on the status line, nothing
  // changed; or taken, the row following.
  struct Refused {
    QString typed;
    QString status;
  };
  const Refused refusals[] = {
      {QStringLiteral("101"), EditRefusalText({EditFault::TakenIdentifier, 101}).trimmed()},
      {QStringLiteral("900"), EditRefusalText({EditFault::TakenIdentifier, 900}).trimmed()},
      {QStringLiteral("0"), EditRefusalText({EditFault::ZeroIdentifier, 0}).trimmed()},
  };
  for (const Refused& r : refusals) {
    EXPECT_FALSE(Type(105, Column::kId, r.typed)) << r.typed.toStdString();
    EXPECT_EQ(f.StatusText(), r.status) << r.typed.toStdString();
  }
  for (const char* typed : {"abc", "4294967296", "1.5"})
    EXPECT_FALSE(Type(105, Column::kId, QString::fromLatin1(typed))) << typed;
  EXPECT_FALSE(Type(105, Column::kKnownY, QStringLiteral("4203x120"))) << "not a number";
  EXPECT_EQ(f.History().Count(), 1u);
  EXPECT_TRUE(Type(105, Column::kId, QStringLiteral("205")));
  EXPECT_EQ(f.History().Count(), 2u);
  EXPECT_EQ(f.Session().Block().control[4].id, 205);
  EXPECT_EQ(Shown(205, Column::kId), QStringLiteral("205"));

  // Ctrl+Z takes both back, the fit with them; Ctrl+Y brings the first.
  QTest::keyClick(&f.Table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.Session().Block().control[4].id, 105);
  QTest::keyClick(&f.Table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.Session().Block().control[4].x, asRead.control[4].x);
  EXPECT_FALSE(f.Session().IsModified());
  const Solution& back = *f.Session().Current();
  EXPECT_EQ(back.A, first.A);
  EXPECT_EQ(back.B, first.B);
  QTest::keyClick(&f.Table(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(f.Session().Block().control[4].x, 1517.5);
  ExpectFitOf(moved);
  QTRY_VERIFY(f.RefitText().isEmpty());
  EXPECT_EQ(Shown(105, Column::kVx), FixedNumber(f.Session().Current()->points[4].vx, 3, u'.'));
}

// The picture comes from its worker as PaintAnalysis paints it on the
// window's own thread, pixel for pixel; a pan shows the last image moved
// until the next one comes.
TEST_F(ControlPointsEditsTest, ThePictureIsPaintedInTheWorkerAsOnTheWindowsThread) {
  ZoomablePicture& p = window->Picture();
  QTRY_VERIFY(!window->Busy());
  const auto direct = [&p, this] {
    QImage image(p.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(p.font());
    // As the view shows it: the legend and the scales at its foot, the
    // current row's point ringed.
    PaintAnalysis(painter, p.PictureArea(), *window->Session().Current(), u'.', p.Options(),
                  {.visible = QRectF(p.rect()), .highlight = p.ShownPoint()});
    return image;
  };
  EXPECT_EQ(p.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct());
  p.Pan(QPointF(40.0, -20.0));
  EXPECT_TRUE(p.Painting());
  QTRY_VERIFY(!p.Painting());
  EXPECT_EQ(p.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct());
}

TEST_F(ControlPointsEditsTest, EditedPointsAreNotLostToAnotherFileUnasked) {
  EditOnePoint();
  const QString other = dir.filePath(QStringLiteral("other.txt"));
  ASSERT_TRUE(QFile::copy(farPoint, other));
  const auto openOther = [&](DialogScript::Answer answer) {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(other)).Then(std::move(answer));
    window->findChild<QPushButton*>(QStringLiteral("OtherFile"))->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(script.seen.size(), 2u);
    if (script.seen.size() == 2u) {
      EXPECT_EQ(script.seen[1].kind, testing::SeenDialog::Kind::Question);
      EXPECT_EQ(script.seen[1].text, points_texts::LoseEdits());
    }
  };
  // "Όχι": the edited points stay.
  openOther(DialogScript::PressNo());
  EXPECT_EQ(window->Session().InputFile(), farPoint);
  EXPECT_TRUE(window->Session().IsModified());
  EXPECT_EQ(window->Session().Block().control[4].x, 1517.5);
  // "Ναι": the other file, its history empty.
  openOther(DialogScript::PressYes());
  EXPECT_EQ(window->Session().InputFile(), other);
  EXPECT_FALSE(window->Session().IsModified());
  EXPECT_EQ(window->History().Count(), 0u);
  // Unedited, another file is read without a question.
  DialogScript script;
  script.Then(DialogScript::ChooseFile(farPoint));
  window->findChild<QPushButton*>(QStringLiteral("OtherFile"))->click();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_EQ(window->Session().InputFile(), farPoint);
}

TEST_F(ControlPointsEditsTest, EditedPointsAreNotLostToTheProgramsEndUnasked) {
  EditOnePoint();
  {
    DialogScript script;
    script.Then(DialogScript::PressNo());
    Button("Command9").click();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, points_texts::LoseEdits());
  }
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->isVisible());
  {
    DialogScript script;
    script.Then(DialogScript::PressYes());
    Button("Command9").click();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace coordconv
