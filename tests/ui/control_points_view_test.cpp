// The control-points window as a student meets it on a small screen: every
// command whole at 1024×768; the σ field that refuses beside itself what is
// no σ and asks before an implausible one; the common σ asked for when only
// some points have their own; the picture and the table that choose the
// same point; the figures of a point left out; the snooping's steps gone
// once the roles change after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "adjust/Solve.h"
#include "commands/ControlPointsSession.h"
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

constexpr std::int32_t kFarPoint = 500;

class ControlPointsViewTest : public testing::FarPointWindowTest {
 protected:
  QString Shown(std::int32_t id, int column) const {
    return Cell(id, column).data(Qt::DisplayRole).toString();
  }
  // The identifier of the table's current row.
  std::int32_t CurrentId() const {
    const int row = window->SortedPoints().mapToSource(window->Table().currentIndex()).row();
    EXPECT_GE(row, 0);
    return row < 0 ? 0 : window->Session().Block().control[static_cast<std::size_t>(row)].id;
  }
  void TypeSigma(const QString& text) {
    window->SigmaField().setFocus();
    window->SigmaField().setText(text);
    QTest::keyClick(&window->SigmaField(), Qt::Key_Return);
  }
};

// At the size the window takes on a 1024×768 screen, and at the least it
// allows, every button and the model list show their whole captions, and
// the window asks no more room than the screen has, even with two commands
// more.
TEST_F(ControlPointsViewTest, EveryCommandIsWholeOnASmallScreen) {
  // Further commands go into the menu of one button.
  ASSERT_NE(window->MoreButton(), nullptr) << "the window's own further commands";
  ASSERT_NE(window->MoreButton()->menu(), nullptr);
  const qsizetype own = window->MoreButton()->menu()->actions().size();
  for (const char* caption : {"Μία εντολή ακόμη…", "Και μία ακόμη…"})
    window->AddCommand(new QAction(QString::fromUtf8(caption)));
  EXPECT_EQ(window->MoreButton()->menu()->actions().size(), own + 2);
  const QSize sizes[] = {QSize(942, 706), window->minimumSize()};
  EXPECT_LE(window->minimumSizeHint().width(), 942);
  EXPECT_LE(window->minimumSizeHint().height(), 706);
  for (const QSize& size : sizes) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    QTest::qWait(0);
    window->layout()->activate();
    EXPECT_LE(window->width(), std::max(size.width(), window->minimumSizeHint().width()));
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(window) || b->window() != window) continue;
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    EXPECT_GE(window->ModelList().width(), window->ModelList().sizeHint().width());
  }
}

// What is no σ stays in the field with the reason beside it; a σ outside
// 0.00001 to 1000 of the file's unit is asked about first, and taken only
// on "Ναι".
TEST_F(ControlPointsViewTest, AnImplausibleSigmaIsAskedAboutFirst) {
  auto* fault = window->findChild<QLabel*>(QStringLiteral("SigmaFault"));
  ASSERT_NE(fault, nullptr);
  struct Case {
    const char* typed;
    double value;
    bool yes;
  };
  const Case cases[] = {
      {"1e-30", 1e-30, false},
      {"1e-30", 1e-30, true},
      {"5000", 5000.0, true},
      {"0,000001", 1e-6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<double> before = window->Session().Sigma();
    DialogScript script;
    script.Then(c.yes ? DialogScript::PressYes() : DialogScript::PressNo());
    TypeSigma(QString::fromLatin1(c.typed));
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].kind, testing::SeenDialog::Kind::Question);
    EXPECT_EQ(script.seen[0].text, points_texts::SigmaImplausible(QString::fromLatin1(c.typed)));
    EXPECT_EQ(window->Session().Sigma(), c.yes ? std::optional<double>(c.value) : before);
    EXPECT_FALSE(fault->isVisible());
  }
  // Within the range nothing is asked.
  {
    DialogScript none;
    TypeSigma(QStringLiteral("0,02"));
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(window->Session().Sigma(), std::optional<double>(0.02));
  }

  // A point's own σ in its cell: the same refusals, told on the status
  // line, and the same question.
  const QModelIndex cell = Cell(kFarPoint, Column::kSigma);
  const std::size_t row = *FindControlPoint(window->Session().Block(), kFarPoint);
  const std::pair<const char*, QString> refused[] = {{"0", points_texts::SigmaNotPositive()},
                                                     {"x", points_texts::SigmaNotNumber()}};
  for (const auto& [typed, reason] : refused) {
    EXPECT_FALSE(window->Table().model()->setData(cell, QString::fromLatin1(typed), Qt::EditRole));
    EXPECT_EQ(window->StatusText(), reason) << typed;
  }
  DialogScript asked;
  asked.Then(DialogScript::PressNo());
  EXPECT_TRUE(window->Table().model()->setData(cell, QStringLiteral("1e-9"), Qt::EditRole));
  ASSERT_TRUE(asked.Done());
  ASSERT_EQ(asked.seen.size(), 1u);
  EXPECT_EQ(asked.seen[0].text, points_texts::SigmaImplausible(QStringLiteral("1e-09")));
  EXPECT_FALSE(window->Session().Block().control[row].sigma.has_value());
}

// A point given a σ of its own while the others have none: the window asks
// for the common σ, proposing the fit's σ0. The others then take the
// common σ, and the fit is the fit with that σ given to each of them; the
// table shows per point the σ taken and whether it is the point's own.
TEST_F(ControlPointsViewTest, PointsWithoutTheirOwnSigmaTakeTheCommonOne) {
  // The σ0 proposed: that of the fit with unit weights, the points' own σ
  // set aside (a block with some σ and no common one is refused).
  const auto before = Solve(window->Session().CurrentModel(), window->Session().Block());
  ASSERT_TRUE(before.has_value() && before->sigma0.has_value());
  const double s0 = *before->sigma0;
  DialogScript script;
  script.Then(DialogScript::Type(QStringLiteral("0,03")));
  EXPECT_TRUE(window->Table().model()->setData(Cell(kFarPoint, Column::kSigma),
                                               QStringLiteral("0,5"), Qt::EditRole));
  ASSERT_TRUE(script.Done());
  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(script.seen[0].kind, testing::SeenDialog::Kind::Input);
  EXPECT_EQ(script.seen[0].initialAnswer, QString::number(s0, 'g', 4));
  EXPECT_EQ(window->Session().Sigma(), std::optional<double>(0.03));

  // The reference: every point with a σ of its own.
  ControlBlock each = window->Session().Block();
  each.sigma.reset();
  for (ControlPair& p : each.control) p.sigma = p.id == kFarPoint ? 0.5 : 0.03;
  const auto reference = Solve(window->Session().CurrentModel(), each);
  ASSERT_TRUE(reference.has_value());
  const Solution& s = *window->Session().Current();
  ASSERT_TRUE(s.sigma0.has_value());
  EXPECT_EQ(*s.sigma0, *reference->sigma0);
  EXPECT_EQ(s.A, reference->A);
  EXPECT_EQ(s.B, reference->B);

  struct Row {
    std::int32_t id;
    const char* shown;
    bool own;
  };
  for (const Row& r : {Row{kFarPoint, "0.5", true}, Row{101, "0.03", false}}) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(Shown(r.id, Column::kSigma), QString::fromLatin1(r.shown));
    const QString tip = Cell(r.id, Column::kSigma).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(r.own ? points_texts::OwnSigmaTip() : points_texts::CommonSigmaTip()))
        << tip.toStdString();
    EXPECT_EQ(Cell(r.id, Column::kSigma).data(Qt::FontRole).value<QFont>().italic(), !r.own);
    // The editor holds the point's own σ only.
    EXPECT_EQ(Cell(r.id, Column::kSigma).data(Qt::EditRole).toString(),
              r.own ? QString::fromLatin1(r.shown) : QString());
  }
  // Once a common σ is set, nothing more is asked.
  DialogScript none;
  EXPECT_TRUE(window->Table().model()->setData(Cell(101, Column::kSigma), QStringLiteral("0,04"),
                                               Qt::EditRole));
  EXPECT_TRUE(none.seen.empty());
}

// Figures of any size fit their columns: from a million up in four
// significant digits and a power of ten, the column widened to them.
TEST_F(ControlPointsViewTest, FiguresOfAnySizeFitTheirColumns) {
  DialogScript script;
  script.Then(DialogScript::PressYes());
  TypeSigma(QStringLiteral("1e-9"));
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(window->Session().Current().has_value());
  QTRY_VERIFY(!window->Busy());
  const Solution& s = *window->Session().Current();
  bool large = false;
  for (const PointAnalysis& p : s.points) {
    SCOPED_TRACE(p.id);
    ASSERT_TRUE(p.wX.has_value());
    const QString shown = Shown(p.id, Column::kWx);
    if (std::abs(*p.wX) >= 1e6) {
      large = true;
      EXPECT_EQ(shown, QString::number(*p.wX, 'g', 4));
    }
    EXPECT_LE(shown.size(), 10);
    EXPECT_GE(window->Table().columnWidth(Column::kWx),
              window->Table().fontMetrics().horizontalAdvance(shown));
  }
  EXPECT_TRUE(large) << "w = v / σ in the millions";
}

// The current row's point is ringed in the picture and, zoomed, brought to
// the middle of the view; a click on a point makes its row the current
// one. Zoomed in, the legend stays at the foot of the view as it is
// unzoomed.
TEST_F(ControlPointsViewTest, TheTableAndThePictureChooseTheSamePoint) {
  ZoomablePicture& p = window->Picture();
  QTRY_VERIFY(!window->Busy());
  const QImage unzoomed = p.grab().toImage();
  ASSERT_TRUE(window->SelectPoint(105));
  EXPECT_EQ(CurrentId(), 105);
  EXPECT_EQ(p.ShownPoint(), std::optional<std::int32_t>(105));

  p.ZoomAbout(QPointF(10.0, 10.0), 6.0);
  QTRY_VERIFY(!window->Busy());
  ASSERT_TRUE(window->SelectPoint(113));
  QTRY_VERIFY(!window->Busy());
  const std::optional<QPointF> at = p.WhereIs(113);
  ASSERT_TRUE(at.has_value());
  const QPointF middle = QRectF(p.rect()).center();
  EXPECT_NEAR(at->x(), middle.x(), 1.0);
  EXPECT_NEAR(at->y(), middle.y(), 1.0);

  // The symbols of the legend's last rows at the foot of the view, as
  // unzoomed (their captions may differ: the ellipses' magnification
  // follows the zoom).
  const QImage zoomed = p.grab().toImage();
  const int line = p.fontMetrics().height();
  const QRect symbols(0, zoomed.height() - 5 * line, line + line / 2, 5 * line);
  ASSERT_EQ(zoomed.size(), unzoomed.size());
  EXPECT_EQ(zoomed.copy(symbols), unzoomed.copy(symbols));
  int ink = 0;
  for (int y = symbols.top(); y <= symbols.bottom(); ++y)
    for (int x = symbols.left(); x <= symbols.right(); ++x)
      ink += zoomed.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  EXPECT_GT(ink, 0) << "the symbols are there";

  for (const std::int32_t id : {101, kFarPoint}) {
    SCOPED_TRACE(id);
    p.FitToView();
    QTRY_VERIFY(!window->Busy());
    const std::optional<QPointF> where = p.WhereIs(id);
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(p.PointAt(*where), std::optional<std::int32_t>(id));
    QTest::mouseClick(&p, Qt::LeftButton, Qt::NoModifier, where->toPoint());
    EXPECT_EQ(CurrentId(), id);
    EXPECT_EQ(p.ShownPoint(), std::optional<std::int32_t>(id));
  }
  // Far from every point a click chooses nothing.
  EXPECT_FALSE(p.PointAt(QPointF(-50.0, -50.0)).has_value());
}

// The snooping's steps hold while the roles are the ones it left; a later
// change of a role clears them.
TEST_F(ControlPointsViewTest, TheSnoopingsStepsGoWhenTheRolesChangeAfterIt) {
  window->findChild<QPushButton*>(QStringLiteral("Snoop"))->click();
  EXPECT_FALSE(window->SnoopingLines().isEmpty());
  QTRY_VERIFY(!window->Busy());
  EXPECT_FALSE(window->SnoopingLines().isEmpty()) << "the refit of the snooping's roles";
  window->SetRole(0, Role::Check);
  EXPECT_TRUE(window->SnoopingLines().isEmpty());
}

}  // namespace
}  // namespace coordconv
