// The control-points window, driven offscreen as a user drives it: its place
// in the main window, the file it shows, roles changed from the table and
// the keyboard against the program's own fit of an edited file, undo and
// redo, the data snooping, the new input file read back, and the report
// against the main window's.
#include <gtest/gtest.h>

#include <memory>

#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "adjust/Model.h"
#include "adjust/Solve.h"
#include "commands/CommandTexts.h"
#include "commands/ComputeTransformation.h"
#include "commands/ControlBlockOf.h"
#include "commands/ControlPointsSession.h"
#include "commands/WriteReport.h"
#include "files/Cp1253.h"
#include "input/ReadControlFile.h"
#include "output/AnalysisLines.h"
#include "output/AnalysisTexts.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/AnalysisPanel.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsTexts.h"
#include "ui/ControlPointsWindow.h"
#include "ui/MainWindowTexts.h"
#include "ui/ZoomablePicture.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using Column = ControlPointsModel::Column;
using Mark = ControlPointsModel::Mark;

// The far-out point 500 of examples/far-point.txt carries a blunder in its
// known X and is the suspect of the similarity's outlier test.
constexpr std::int32_t kFarPoint = 500;

// The lines of far-point.txt: the records, each with its line end.
QList<QByteArray> FarPointLines() {
  QList<QByteArray> lines;
  QByteArray rest =
      testing::ReadBytes(testing::SourcePath(QStringLiteral("examples/far-point.txt")));
  while (!rest.isEmpty()) {
    const qsizetype end = rest.indexOf('\n');
    const qsizetype take = end < 0 ? rest.size() : end + 1;
    lines.append(rest.left(take));
    rest.remove(0, take);
  }
  return lines;
}

// far-point.txt with the control point `id` taken out: gone altogether, or
// its measured record moved to the new points, before the terminating
// record, where the window's fit lists a point out of the fit.
QByteArray WithoutPoint(std::int32_t id, bool asNewPoint) {
  const QByteArray prefix = QByteArray::number(id) + ',';
  QList<QByteArray> lines = FarPointLines();
  QByteArray measured;
  int seen = 0;
  for (qsizetype i = 1; i < lines.size();) {
    if (lines[i].startsWith(prefix)) {
      if (++seen == 2) measured = lines[i];
      lines.removeAt(i);
    } else {
      ++i;
    }
  }
  if (asNewPoint) lines.insert(lines.size() - 1, measured);
  return lines.join();
}

// The program's own fit of the file: for a model with a processing button
// the processing command's, as the main window runs it (the reader, then the
// computation with the acceptance answered); for another model the reader's
// control block solved, as the batch command solves it.
std::shared_ptr<const Solution> ProgramFit(const QString& path, Model model) {
  ProgramState s;
  testing::FakeWindowing w;
  s.InputFileName = path;
  s.FileChosen[1] = true;
  if (!ReadControlFile(s, w)) return nullptr;
  s.TransformKind = static_cast<std::int16_t>(PropertiesOf(model).transformKind);
  if (s.TransformKind == 0) {
    const auto block = ControlBlockOf(s);
    if (!block) return nullptr;
    auto solved = Solve(model, *block);
    return solved ? std::make_shared<const Solution>(std::move(*solved)) : nullptr;
  }
  std::int16_t status = 1;
  ComputeTransformation(s, w, status);
  return status == 0 ? s.Solved : nullptr;
}

// The fits are equal to the bit: σ0, the coefficients and each residual.
void ExpectSameFit(const Solution& a, const Solution& b) {
  ASSERT_TRUE(a.sigma0.has_value());
  ASSERT_TRUE(b.sigma0.has_value());
  EXPECT_EQ(*a.sigma0, *b.sigma0);
  EXPECT_EQ(a.A, b.A);
  EXPECT_EQ(a.B, b.B);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_EQ(a.points[i].id, b.points[i].id);
    EXPECT_EQ(a.points[i].vx, b.points[i].vx);
    EXPECT_EQ(a.points[i].vy, b.points[i].vy);
  }
}

// The save dialog's answer: the name typed and Αποθήκευση pressed.
DialogScript::Answer SaveAs(const QString& path) {
  return [path](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "expected the save dialog";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Save)
        ->click();
  };
}

class ControlPointsWindowTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    farPoint = Path("far-point.txt");
    ASSERT_TRUE(
        QFile::copy(testing::SourcePath(QStringLiteral("examples/far-point.txt")), farPoint));
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Written(const QString& name, const QByteArray& bytes) const {
    EXPECT_TRUE(testing::WriteBytes(Path(name), bytes));
    return Path(name);
  }

  // Presses "Σημεία ελέγχου" with no input chosen and chooses `path`.
  ControlPointsWindow& OpenWindow(const QString& path) {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(path));
    Button("Command10").click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    ControlPointsWindow* pointsWindow = form1->ControlPointsWindow();
    EXPECT_NE(pointsWindow, nullptr);
    EXPECT_TRUE(pointsWindow != nullptr && pointsWindow->isVisible());
    if (pointsWindow != nullptr) Activate(*pointsWindow);
    return *pointsWindow;
  }
  // The window active, so that its keys reach it.
  static void Activate(ControlPointsWindow& f) {
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
  }

  // The table's index of a control point's cell, through the sorting.
  static QModelIndex Cell(ControlPointsWindow& f, std::int32_t id, int column) {
    const auto index = FindControlPoint(f.Session().Block(), id);
    EXPECT_TRUE(index.has_value()) << id;
    return f.SortedPoints().mapFromSource(
        f.PointsModel().index(static_cast<int>(index.value_or(0)), column));
  }
  // A role set as the role editor sets it, on the table's own model.
  static void EditRole(ControlPointsWindow& f, std::int32_t id, Role role) {
    EXPECT_TRUE(f.Table().model()->setData(Cell(f, id, Column::kRole), static_cast<int>(role),
                                           Qt::EditRole));
  }
  static Mark MarkOf(ControlPointsWindow& f, std::int32_t id) {
    return static_cast<Mark>(Cell(f, id, Column::kId).data(ControlPointsModel::kMarkRole).toInt());
  }
  static QString Shown(ControlPointsWindow& f, std::int32_t id, int column) {
    return Cell(f, id, column).data(Qt::DisplayRole).toString();
  }
  static std::vector<Role> AllControl(const ControlPointsWindow& f) {
    return std::vector<Role>(f.Session().Block().control.size(), Role::Control);
  }
  static void ChooseModel(ControlPointsWindow& f, Model m) {
    f.ModelList().setCurrentIndex(f.ModelList().findData(static_cast<int>(m)));
  }

  QTemporaryDir dir;
  QString farPoint;
};

TEST_F(ControlPointsWindowTest, ItsButtonStandsInANewFrameBetweenTheOthers) {
  auto* frame = form1->findChild<QGroupBox*>(QStringLiteral("Frame4"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->parentWidget(), form1.get());
  EXPECT_EQ(frame->title(), main_texts::AnalysisFrame());
  // 3735, 1800, 2025, 3375 twips; the button as Frame2's: 240 from the left,
  // 360 from the top, 375 high.
  EXPECT_EQ(frame->geometry(), QRect(249, 120, 135, 225));
  QPushButton& button = Button("Command10");
  EXPECT_EQ(button.parentWidget(), frame);
  EXPECT_EQ(button.text(), main_texts::ControlPointsButton());
  EXPECT_EQ(button.geometry(), QRect(16, 24, 103, 25));
  EXPECT_TRUE(button.isVisible());
  // The frames beside it keep their places, clear of it.
  const QRect frame2 = form1->findChild<QGroupBox*>(QStringLiteral("Frame2"))->geometry();
  const QRect frame3 = form1->findChild<QGroupBox*>(QStringLiteral("Frame3"))->geometry();
  EXPECT_FALSE(frame->geometry().intersects(frame2));
  EXPECT_FALSE(frame->geometry().intersects(frame3));
}

TEST_F(ControlPointsWindowTest, OpensOnTheMainInputOrAsksForOneWithItsRules) {
  // Cancelled: no window and no input.
  {
    DialogScript script;
    script.Then(DialogScript::CancelFile());
    Button("Command10").click();
    ASSERT_TRUE(script.Done());
    ASSERT_NE(form1->ControlPointsWindow(), nullptr);
    EXPECT_FALSE(form1->ControlPointsWindow()->isVisible());
    EXPECT_FALSE(state.FileChosen[1]);
    EXPECT_EQ(Caption("Label1(0)"), main_texts::NoFile());
  }
  // Chosen: the window opens on it, and it is the main window's input.
  ControlPointsWindow& f = OpenWindow(farPoint);
  EXPECT_EQ(f.windowTitle(), points_texts::WindowTitle());
  EXPECT_NE(f.minimumSize(), f.maximumSize()) << "resizable";
  EXPECT_TRUE(state.FileChosen[1]);
  EXPECT_EQ(state.InputFileName, farPoint);
  EXPECT_EQ(Caption("Label1(0)"), farPoint);
  EXPECT_EQ(f.Session().InputFile(), farPoint);
  EXPECT_EQ(f.PointsModel().rowCount(), 14);

  // "Άλλο αρχείο…" with the refusal of the output file, then another file:
  // the main window's label follows.
  const QString report = Written(QStringLiteral("report.txt"), QByteArray());
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(report));
    Button("Command1").click();
    ASSERT_TRUE(script.Done());
  }
  const QString other = Written(QStringLiteral("other.txt"), WithoutPoint(kFarPoint, false));
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(report))
        .Then(DialogScript::PressOk())
        .Then(DialogScript::ChooseFile(other));
    QPushButton* button = f.findChild<QPushButton*>(QStringLiteral("OtherFile"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(f.Session().InputFile(), farPoint) << "the output file is refused";
    button->click();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(script.MessageTexts().size(), 1);
    EXPECT_TRUE(script.MessageTexts()[0].startsWith(
        QStringLiteral(" Το αρχείο εισόδου δεν μπορεί να είναι το αρχείο εξόδου")));
  }
  EXPECT_EQ(f.Session().InputFile(), other);
  EXPECT_EQ(state.InputFileName, other);
  EXPECT_EQ(Caption("Label1(0)"), other);
  EXPECT_EQ(f.PointsModel().rowCount(), 13);

  // A file the reader refuses changes neither window.
  const QString refused = Written(QStringLiteral("refused.txt"), "title\r\n1,2\r\n");
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(refused)).Then(DialogScript::PressOk());
    f.ChooseOtherFile();
    ASSERT_TRUE(script.Done());
  }
  EXPECT_EQ(f.Session().InputFile(), other);
  EXPECT_EQ(state.InputFileName, other);

  // The main window's own button still refuses a second choice.
  {
    DialogScript script;
    script.Then(DialogScript::PressOk());
    Button("Β").click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.MessageTexts(), QStringList{main_texts::AlreadyOpen()});
  }
}

TEST_F(ControlPointsWindowTest, TheTableHasEveryControlPointAndExplainsItsColumns) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const QStringList headers = {
      QStringLiteral("Σημείο"), QStringLiteral("X"),   QStringLiteral("Y"),
      QStringLiteral("x"),      QStringLiteral("y"),   QStringLiteral("Ρόλος"),
      QStringLiteral("vX"),     QStringLiteral("vY"),  QStringLiteral("|v|"),
      QStringLiteral("r_x"),    QStringLiteral("r_y"), QStringLiteral("τ_x"),
      QStringLiteral("τ_y"),    QStringLiteral("lX"),  QStringLiteral("lY"),
      QStringLiteral("σ"),      QStringLiteral("w_x"), QStringLiteral("w_y"),
      QStringLiteral("Δ_x"),    QStringLiteral("Δ_y"), QStringLiteral("MDB_x"),
      QStringLiteral("MDB_y")};
  QAbstractItemModel& shown = *f.Table().model();
  ASSERT_EQ(shown.columnCount(), headers.size());
  for (int c = 0; c < shown.columnCount(); ++c) {
    EXPECT_EQ(shown.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    EXPECT_FALSE(shown.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
        << headers[c].toStdString();
  }
  // Every model the program fits, in its order.
  ASSERT_EQ(f.ModelList().count(), static_cast<int>(AllModels().size()));
  for (std::size_t i = 0; i < AllModels().size(); ++i)
    EXPECT_EQ(f.ModelList().itemData(static_cast<int>(i)).toInt(),
              static_cast<int>(AllModels()[i].model));

  // One row per control point with the fit's figures as the results show
  // them; 500 the suspect, marked red.
  const Solution& s = *f.Session().Current();
  ASSERT_EQ(shown.rowCount(), 14);
  for (const PointAnalysis& p : s.points) {
    SCOPED_TRACE(p.id);
    // The window names the role of a point in the fit apart from the check
    // points' ("έλεγχος ακρίβειας").
    EXPECT_EQ(Shown(f, p.id, Column::kRole), QStringLiteral("στην προσαρμογή"));
    EXPECT_EQ(Shown(f, p.id, Column::kVx), FixedNumber(p.vx, 3, u'.'));
    EXPECT_EQ(Shown(f, p.id, Column::kRedundancyY), FixedNumber(p.redundancyY, 3, u'.'));
    EXPECT_EQ(Shown(f, p.id, Column::kTauX), FixedNumber(*p.tauX, 2, u'.'));
    EXPECT_EQ(Shown(f, p.id, Column::kLooY), FixedNumber(*p.looY, 3, u'.'));
    EXPECT_EQ(MarkOf(f, p.id), p.suspect ? Mark::Suspect : p.Weak() ? Mark::Weak : Mark::None);
  }
  EXPECT_EQ(MarkOf(f, kFarPoint), Mark::Suspect);
  const QColor red =
      Cell(f, kFarPoint, Column::kKnownX).data(Qt::BackgroundRole).value<QBrush>().color();
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 210);

  // Sorted by |v|, largest first, through the header.
  f.Table().sortByColumn(Column::kV, Qt::DescendingOrder);
  double last = 1e300;
  for (int r = 0; r < shown.rowCount(); ++r) {
    const double v = shown.index(r, Column::kV).data(ControlPointsModel::kSortRole).toDouble();
    EXPECT_LE(v, last);
    last = v;
  }
}

// Leaving a point out gives the processing command's fit of the file
// without it, to the bit, with each model.
TEST_F(ControlPointsWindowTest, LeavingOutAPointGivesTheFitOfTheFileWithoutIt) {
  const QString without = Written(QStringLiteral("without.txt"), WithoutPoint(kFarPoint, false));
  ControlPointsWindow& f = OpenWindow(farPoint);
  EditRole(f, kFarPoint, Role::Excluded);
  EXPECT_EQ(f.Session().Roles()[13], Role::Excluded);
  for (const ModelProperties& m : AllModels()) {
    SCOPED_TRACE(m.batchName.data());
    ChooseModel(f, m.model);
    ASSERT_TRUE(f.Session().Current().has_value());
    EXPECT_EQ(f.Session().Current()->model, m.model);
    const auto reference = ProgramFit(without, m.model);
    ASSERT_NE(reference, nullptr);
    ExpectSameFit(*f.Session().Current(), *reference);
  }
  ChooseModel(f, Model::Similarity);
  ASSERT_TRUE(f.Session().Current().has_value());
  // The red mark has gone with the point. Its row shows its discrepancy
  // from the fit without it, as a check point's: its measured coordinates
  // transformed, as the file with it as a new point transforms them, minus
  // its known ones; the other figures are empty.
  for (std::int32_t id : {101, 105, 113, kFarPoint}) EXPECT_NE(MarkOf(f, id), Mark::Suspect) << id;
  EXPECT_EQ(MarkOf(f, kFarPoint), Mark::Excluded);
  EXPECT_EQ(Shown(f, kFarPoint, Column::kRole), QStringLiteral("εκτός"));
  const auto asNew = ProgramFit(
      Written(QStringLiteral("as-new.txt"), WithoutPoint(kFarPoint, true)), Model::Similarity);
  ASSERT_NE(asNew, nullptr);
  const auto transformed =
      std::find_if(asNew->newPoints.begin(), asNew->newPoints.end(),
                   [](const NewPointAnalysis& p) { return p.id == kFarPoint; });
  ASSERT_NE(transformed, asNew->newPoints.end());
  const ControlPair& known = f.Session().Block().control[13];
  const double dX = transformed->X - known.X, dY = transformed->Y - known.Y;
  EXPECT_EQ(Shown(f, kFarPoint, Column::kVx), FixedNumber(dX, 3, u'.'));
  EXPECT_EQ(Shown(f, kFarPoint, Column::kVy), FixedNumber(dY, 3, u'.'));
  EXPECT_EQ(Shown(f, kFarPoint, Column::kV), FixedNumber(std::hypot(dX, dY), 3, u'.'));
  for (int c = Column::kV + 1; c < Column::kColumns; ++c)
    EXPECT_TRUE(Shown(f, kFarPoint, c).isEmpty()) << c;
  EXPECT_FALSE(AnalysisText(f.LinesView().Lines()).join(u'\n').contains(QStringLiteral("Ύποπτο")));
}

// A check point's discrepancy is its measured coordinates transformed, as
// the fit of the file with the point as a new point transforms them, minus
// its known ones; the fit is that of the file without it.
TEST_F(ControlPointsWindowTest, ACheckPointsDiscrepancyIsItsTransformedMinusItsKnown) {
  constexpr std::int32_t kPoint = 105;
  const QString asNew = Written(QStringLiteral("as-new.txt"), WithoutPoint(kPoint, true));
  ControlPointsWindow& f = OpenWindow(farPoint);

  // From the keyboard: the role cell, F2, the list, Down, Enter.
  f.Table().setFocus();
  f.Table().setCurrentIndex(Cell(f, kPoint, Column::kRole));
  QTest::keyClick(&f.Table(), Qt::Key_F2);
  auto* editor = f.Table().findChild<QComboBox*>(QStringLiteral("RoleEditor"));
  ASSERT_NE(editor, nullptr);
  QTRY_VERIFY(editor->view()->isVisible());
  QTest::keyClick(editor->view(), Qt::Key_Down);
  QTest::keyClick(editor->view(), Qt::Key_Return);
  QTRY_COMPARE(f.Session().Roles()[4], Role::Check);

  const Solution& s = *f.Session().Current();
  const auto reference = ProgramFit(asNew, Model::Similarity);
  ASSERT_NE(reference, nullptr);
  ExpectSameFit(s, *reference);
  ASSERT_EQ(s.checkPoints.size(), 1u);
  const CheckPointResult& c = s.checkPoints[0];
  EXPECT_EQ(c.id, kPoint);
  const auto transformed = std::find_if(reference->newPoints.begin(), reference->newPoints.end(),
                                        [](const NewPointAnalysis& p) { return p.id == kPoint; });
  ASSERT_NE(transformed, reference->newPoints.end());
  const ControlPair& known = f.Session().Block().control[4];
  EXPECT_EQ(c.dX, transformed->X - known.X);
  EXPECT_EQ(c.dY, transformed->Y - known.Y);

  // The table shows it in vX, vY, marked as a check point.
  EXPECT_EQ(MarkOf(f, kPoint), Mark::Check);
  EXPECT_EQ(Shown(f, kPoint, Column::kRole), QStringLiteral("έλεγχος ακρίβειας"));
  EXPECT_EQ(Shown(f, kPoint, Column::kVx), FixedNumber(c.dX, 3, u'.'));
  EXPECT_EQ(Shown(f, kPoint, Column::kVy), FixedNumber(c.dY, 3, u'.'));
  EXPECT_EQ(Shown(f, kPoint, Column::kV), FixedNumber(std::hypot(c.dX, c.dY), 3, u'.'));
  EXPECT_TRUE(Shown(f, kPoint, Column::kTauX).isEmpty());
  // The lines count it and give its RMS.
  const QString lines = AnalysisText(f.LinesView().Lines()).join(u'\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("Έλεγχος ακρίβειας: 1 σημείο"))) << lines.toStdString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("RMS απόκλισης = ") + FixedNumber(*s.checkRms, 3, u'.')));
  EXPECT_TRUE(lines.contains(QStringLiteral("(σημείο 105)")));
}

TEST_F(ControlPointsWindowTest, UndoAndRedoRestoreTheRoles) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const Solution first = *f.Session().Current();
  EditRole(f, kFarPoint, Role::Excluded);
  // Ctrl+2 on the selected rows: 101 and 102 become check points in one step.
  f.Table().setFocus();
  f.Table().selectionModel()->select(
      Cell(f, 101, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  f.Table().selectionModel()->select(Cell(f, 102, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(&f.Table(), Qt::Key_2, Qt::ControlModifier);
  std::vector<Role> both = AllControl(f);
  both[0] = both[1] = Role::Check;
  both[13] = Role::Excluded;
  EXPECT_EQ(f.Session().Roles(), both);
  EXPECT_EQ(f.History().Count(), 2);

  QTest::keyClick(&f.Table(), Qt::Key_Z, Qt::ControlModifier);
  std::vector<Role> one = AllControl(f);
  one[13] = Role::Excluded;
  EXPECT_EQ(f.Session().Roles(), one);
  QTest::keyClick(&f.Table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.Session().Roles(), AllControl(f));
  ExpectSameFit(*f.Session().Current(), first);
  EXPECT_EQ(MarkOf(f, kFarPoint), Mark::Suspect);
  QTest::keyClick(&f.Table(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(f.Session().Roles(), one);
  QTest::keyClick(&f.Table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.Session().Roles(), both);
  EXPECT_EQ(Shown(f, 101, Column::kRole), QStringLiteral("έλεγχος ακρίβειας"));
}

// The data snooping takes the blunder out in one step that one undo takes
// back, and shows its steps.
TEST_F(ControlPointsWindowTest, TheSnoopingIsOneStepOfTheHistory) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const Solution first = *f.Session().Current();
  QTest::keyClick(&f.Table(), Qt::Key_E, Qt::ControlModifier);
  std::vector<Role> out = AllControl(f);
  out[13] = Role::Excluded;
  EXPECT_EQ(f.Session().Roles(), out);
  EXPECT_EQ(f.History().Count(), 1);
  EXPECT_EQ(MarkOf(f, kFarPoint), Mark::Excluded);
  const QStringList steps = f.SnoopingLines();
  ASSERT_GE(steps.size(), 3);
  EXPECT_TRUE(steps[1].startsWith(QStringLiteral("Εκτός το σημείο 500: |τ| = ")))
      << steps[1].toStdString();
  EXPECT_TRUE(steps[1].contains(QStringLiteral(" > κρίσιμη τιμή ") +
                                FixedNumber(*first.criticalTau, 2, u'.')));
  EXPECT_EQ(steps.last(), QStringLiteral("Εκτός τώρα: 500"));
  f.History().Undo();
  EXPECT_EQ(f.Session().Roles(), AllControl(f));
  ExpectSameFit(*f.Session().Current(), first);
  f.History().Redo();
  EXPECT_EQ(f.Session().Roles(), out);
}

// Too few points in the fit: no fit, no picture, no report, until undone.
TEST_F(ControlPointsWindowTest, WithTooFewPointsThereIsNoFitAndNoReport) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  f.Table().setFocus();
  f.Table().selectAll();
  f.Table().selectionModel()->select(Cell(f, 101, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  QTest::keyClick(&f.Table(), Qt::Key_3, Qt::ControlModifier);
  ASSERT_EQ(f.Session().Roles()[0], Role::Control);
  EXPECT_EQ(f.Session().Roles()[1], Role::Excluded);
  EXPECT_FALSE(f.Session().Current().has_value());
  EXPECT_EQ(f.Session().Failure(), SolveFailure::TooFewPoints);
  const QStringList lines = AnalysisText(f.LinesView().Lines());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Δεν υπάρχει λύση")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Στην προσαρμογή: 1 σημείο·")));
  EXPECT_TRUE(Shown(f, 101, Column::kVx).isEmpty());
  {
    DialogScript script;
    script.Then(DialogScript::PressOk());
    f.findChild<QPushButton*>(QStringLiteral("WriteReport"))->click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.MessageTexts(), QStringList{QString::fromUtf16(kNoSolutionText)});
  }
  EXPECT_FALSE(state.FileChosen[2]) << "no output file is asked for";
  f.History().Undo();
  EXPECT_TRUE(f.Session().Current().has_value());
}

TEST_F(ControlPointsWindowTest, TheSavedInputFileReadsBackToTheSameFit) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  EditRole(f, kFarPoint, Role::Excluded);
  EditRole(f, 105, Role::Check);
  const Solution before = *f.Session().Current();
  const QString saved = Path("roles.txt");
  {
    // The input file itself is refused in Greek, and the dialog comes back.
    DialogScript script;
    script.Then(SaveAs(farPoint)).Then(DialogScript::PressOk()).Then(SaveAs(saved));
    QTest::keyClick(&f.Table(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(script.MessageTexts(), QStringList{command_texts::SameAsInputFile()});
  }
  ASSERT_TRUE(QFileInfo::exists(saved));
  EXPECT_EQ(testing::ReadBytes(farPoint),
            testing::ReadBytes(testing::SourcePath(QStringLiteral("examples/far-point.txt"))));
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(saved));
    f.ChooseOtherFile();
    ASSERT_TRUE(script.Done());
  }
  ASSERT_EQ(f.Session().InputFile(), saved);
  EXPECT_EQ(Caption("Label1(0)"), saved);
  EXPECT_EQ(f.Session().Roles(), AllControl(f));
  const Solution& after = *f.Session().Current();
  ExpectSameFit(after, before);
  // The points out of the fit come back as new points (written before the
  // file's own), transformed alike.
  ASSERT_EQ(after.newPoints.size(), before.newPoints.size());
  for (const NewPointAnalysis& b : before.newPoints) {
    SCOPED_TRACE(b.id);
    const auto a = std::find_if(after.newPoints.begin(), after.newPoints.end(),
                                [&b](const NewPointAnalysis& p) { return p.id == b.id; });
    ASSERT_NE(a, after.newPoints.end());
    EXPECT_EQ(a->kind, NewPointAnalysis::Kind::New);
    EXPECT_EQ(a->X, b.X);
    EXPECT_EQ(a->Y, b.Y);
  }
}

// The report written from the window with a point left out is the batch
// command's with the same point left out, byte for byte; its fit is the
// main window's of the file with the point as a new point, and it labels
// the residuals by their points and lists the point left out apart.
TEST_F(ControlPointsWindowTest, TheReportIsTheMainWindowsOfTheFileWithoutThePoint) {
  const QString asNew = Written(QStringLiteral("as-new.txt"), WithoutPoint(kFarPoint, true));
  const QString report = Path("report.txt");
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(asNew))
        .Then(DialogScript::ChooseFile(report))
        .Then(DialogScript::Type(QString()));
    Button("Β").click();
    Button("Command1").click();
    Button("Command2").click();
    Button("Command6").click();
    ASSERT_TRUE(script.Done());
  }
  const QByteArray mainReport = testing::ReadBytes(report);
  ASSERT_FALSE(mainReport.isEmpty());

  // The window opens on the main window's input; then the whole file.
  Button("Command10").click();
  ControlPointsWindow& f = *form1->ControlPointsWindow();
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.Session().InputFile(), asNew);
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(farPoint));
    f.ChooseOtherFile();
    ASSERT_TRUE(script.Done());
  }
  EditRole(f, kFarPoint, Role::Excluded);
  Activate(f);
  QTest::keyClick(&f.Table(), Qt::Key_R, Qt::ControlModifier);
  const QString batchReport = Path("batch-report.txt");
  const testing::ProgramRun run = testing::RunBatchCommand(
      {"--model", "similarity", "--exclude", QString::number(kFarPoint), farPoint, batchReport});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray excluded = testing::ReadBytes(batchReport);
  EXPECT_EQ(testing::ReadBytes(report), mainReport + excluded);
  // The same coefficient lines, from " A1 = " to the end of " B4 = "'s.
  const auto coefficients = [](const QByteArray& r) {
    const qsizetype from = r.indexOf(" A1 = ");
    return r.mid(from, r.indexOf("\r\n", r.indexOf(" B4 = ")) - from);
  };
  EXPECT_EQ(coefficients(excluded), coefficients(mainReport));
  const QString text = DecodeCp1253(excluded);
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n 101 "))) << text.toStdString();
  EXPECT_TRUE(text.contains(analysis_texts::ReportExcludedHeading() + QStringLiteral("\r\n ") +
                            QString::number(kFarPoint) + u' '))
      << text.toStdString();
  EXPECT_TRUE(state.SolutionAccepted);
  EXPECT_EQ(state.InputFileName, farPoint);
  EXPECT_TRUE(f.StatusText().contains(report));
}

// With no output file chosen the report asks for one as "Βάλε αρχείο
// εξόδου" does; every point in the fit, it is the processing command's.
TEST_F(ControlPointsWindowTest, TheReportAsksForTheOutputFileWhenNoneIsChosen) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const QString report = Path("report.txt");
  DialogScript script;
  script.Then(DialogScript::ChooseFile(report));
  f.findChild<QPushButton*>(QStringLiteral("WriteReport"))->click();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(Caption("Label2"), report);
  EXPECT_TRUE(state.FileChosen[2]);

  ProgramState s;
  testing::FakeWindowing w;
  s.InputFileName = farPoint;
  s.FileChosen[1] = true;
  s.OutputFileName = Path("reference.txt");
  s.FileChosen[2] = true;
  ASSERT_TRUE(ReadControlFile(s, w));
  s.TransformKind = 1;
  std::int16_t status = 1;
  ComputeTransformation(s, w, status);
  ASSERT_TRUE(WriteReport(s, w));
  EXPECT_EQ(testing::ReadBytes(report), testing::ReadBytes(s.OutputFileName));
}

TEST_F(ControlPointsWindowTest, ThePictureZoomsAboutTheCursorPansAndFits) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  ZoomablePicture& p = f.Picture();
  ASSERT_GT(p.width(), 0);
  const QPointF at(0.3 * p.width(), 0.6 * p.height());
  const auto fraction = [&] {
    const QRectF a = p.PictureArea();
    return QPointF((at.x() - a.left()) / a.width(), (at.y() - a.top()) / a.height());
  };
  const QPointF under = fraction();
  QWheelEvent wheel(at, p.mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&p, &wheel);
  EXPECT_DOUBLE_EQ(p.Zoom(), 1.44);
  EXPECT_NEAR(fraction().x(), under.x(), 1e-12) << "the point under the cursor stays";
  EXPECT_NEAR(fraction().y(), under.y(), 1e-12);
  const QRectF zoomed = p.PictureArea();
  QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(&p, QPoint(130, 90));
  QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(130, 90));
  EXPECT_NEAR(p.PictureArea().left() - zoomed.left(), 30.0, 1e-9);
  EXPECT_NEAR(p.PictureArea().top() - zoomed.top(), -10.0, 1e-9);
  QTest::mouseDClick(&p, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(p.Zoom(), 1.0);
  EXPECT_EQ(p.PictureArea(), QRectF(p.rect()));
  // From the keyboard.
  p.setFocus();
  QTest::keyClick(&p, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(p.Zoom(), 1.25);
  QTest::keyClick(&p, Qt::Key_0);
  EXPECT_EQ(p.Zoom(), 1.0);
}

TEST_F(ControlPointsWindowTest, EscapeClosesTheWindowAndTheButtonBringsItBack) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  EditRole(f, kFarPoint, Role::Check);
  // Esc in the role editor leaves the edit, not the window.
  f.Table().setFocus();
  f.Table().setCurrentIndex(Cell(f, 101, Column::kRole));
  QTest::keyClick(&f.Table(), Qt::Key_F2);
  auto* editor = f.Table().findChild<QComboBox*>(QStringLiteral("RoleEditor"));
  ASSERT_NE(editor, nullptr);
  QTRY_VERIFY(editor->view()->isVisible());
  QTest::keyClick(editor->view(), Qt::Key_Escape);
  QTRY_VERIFY(!editor->view()->isVisible());
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Session().Roles()[0], Role::Control);
  // From the model list, as from the table.
  f.ModelList().setFocus();
  QTest::keyClick(&f.ModelList(), Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  // Back on the same file, with its roles and history.
  Button("Command10").click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Session().Roles()[13], Role::Check);
  EXPECT_EQ(f.History().Count(), 1);
}

// The uniform a-priori sigma typed into its field: the fit takes it at
// once, as one step of the undo history; a text that is no sigma changes
// nothing.
TEST_F(ControlPointsWindowTest, TheUniformSigmaRefitsAndIsUndone) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  EXPECT_TRUE(f.SigmaField().text().isEmpty());
  EXPECT_FALSE(f.SigmaField().toolTip().isEmpty());
  ASSERT_TRUE(f.Session().Current().has_value());
  EXPECT_FALSE(f.Session().Current()->apriori.has_value());
  const Solution plain = *f.Session().Current();

  f.SigmaField().setFocus();
  f.SigmaField().setText(QStringLiteral("0,02"));
  QTest::keyClick(&f.SigmaField(), Qt::Key_Return);
  EXPECT_EQ(f.Session().Block().sigma, std::optional<double>(0.02));
  ASSERT_TRUE(f.Session().Current().has_value());
  ASSERT_TRUE(f.Session().Current()->apriori.has_value());
  EXPECT_EQ(f.Session().Current()->apriori->sigma, std::optional<double>(0.02));
  EXPECT_FALSE(f.Session().Current()->apriori->perPoint);
  EXPECT_EQ(f.History().Count(), 1);
  // The field shows the sigma with the window's decimal separator.
  EXPECT_EQ(f.SigmaField().text(), QStringLiteral("0.02"));

  // The same sigma again is no step; a text that is no sigma neither: it
  // stays in the field to be mended, the reason beside it.
  QTest::keyClick(&f.SigmaField(), Qt::Key_Return);
  auto* fault = f.findChild<QLabel*>(QStringLiteral("SigmaFault"));
  ASSERT_NE(fault, nullptr);
  EXPECT_FALSE(fault->isVisible());
  const std::pair<const char*, QString> wrongs[] = {{"abc", points_texts::SigmaNotNumber()},
                                                    {"-1", points_texts::SigmaNotPositive()},
                                                    {"0", points_texts::SigmaNotPositive()}};
  for (const auto& [wrong, reason] : wrongs) {
    f.SigmaField().setText(QString::fromLatin1(wrong));
    QTest::keyClick(&f.SigmaField(), Qt::Key_Return);
    EXPECT_EQ(f.Session().Block().sigma, std::optional<double>(0.02)) << wrong;
    EXPECT_EQ(f.SigmaField().text(), QString::fromLatin1(wrong)) << wrong;
    EXPECT_TRUE(fault->isVisible()) << wrong;
    EXPECT_EQ(fault->text(), reason) << wrong;
  }
  EXPECT_EQ(f.History().Count(), 1);
  f.SigmaField().setText(QStringLiteral("0.02"));
  QTest::keyClick(&f.SigmaField(), Qt::Key_Return);
  EXPECT_FALSE(fault->isVisible());

  f.History().Undo();
  EXPECT_FALSE(f.Session().Block().sigma.has_value());
  EXPECT_FALSE(f.Session().Current()->apriori.has_value());
  EXPECT_TRUE(f.SigmaField().text().isEmpty());
  ExpectSameFit(*f.Session().Current(), plain);
  f.History().Redo();
  EXPECT_EQ(f.Session().Block().sigma, std::optional<double>(0.02));

  // Emptied, the field takes the sigma away, again as a step.
  f.SigmaField().clear();
  QTest::keyClick(&f.SigmaField(), Qt::Key_Return);
  EXPECT_FALSE(f.Session().Block().sigma.has_value());
  EXPECT_FALSE(f.Session().Current()->apriori.has_value());
  EXPECT_EQ(f.History().Count(), 2);
}

// A point's own sigma edited in its column: the fit takes it at once, the
// cell shows it, and one undo takes it back; the roles' history and the
// sigmas' are one. The other points take the common sigma; without one the
// block is refused, since weighting them 1 would be arbitrary.
TEST_F(ControlPointsWindowTest, APointsSigmaRefitsAndIsUndone) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const auto index = FindControlPoint(f.Session().Block(), kFarPoint);
  ASSERT_TRUE(index.has_value());
  // Through the session alone, without a common sigma, the block is refused.
  f.Session().SetPointSigma(*index, 0.5);
  EXPECT_FALSE(f.Session().Current().has_value());
  EXPECT_EQ(f.Session().Failure(), SolveFailure::SigmaMissing);
  f.History().Undo();
  ASSERT_TRUE(f.Session().Current().has_value());

  const QModelIndex cell = Cell(f, kFarPoint, Column::kSigma);
  EXPECT_TRUE(cell.flags().testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(Shown(f, kFarPoint, Column::kSigma).isEmpty());
  EXPECT_FALSE(cell.data(Qt::ToolTipRole).toString().isEmpty());

  EXPECT_FALSE(f.Table().model()->setData(cell, QStringLiteral("x"), Qt::EditRole));
  EXPECT_EQ(f.History().Count(), 1);
  // In the table, the window asks for the common sigma of the others.
  DialogScript script;
  script.Then(DialogScript::Type(QStringLiteral("0.05")));
  EXPECT_TRUE(f.Table().model()->setData(cell, QStringLiteral("0,5"), Qt::EditRole));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(f.Session().Block().control[*index].sigma, std::optional<double>(0.5));
  EXPECT_EQ(f.Session().Block().sigma, std::optional<double>(0.05));
  ASSERT_TRUE(f.Session().Current().has_value());
  ASSERT_TRUE(f.Session().Current()->apriori.has_value());
  EXPECT_TRUE(f.Session().Current()->apriori->perPoint);
  EXPECT_EQ(Shown(f, kFarPoint, Column::kSigma), QStringLiteral("0.5"));
  EXPECT_EQ(Cell(f, kFarPoint, Column::kSigma).data(Qt::EditRole).toString(),
            QStringLiteral("0.5"));
  for (const ControlPair& p : f.Session().Block().control)
    EXPECT_TRUE(p.id == kFarPoint || !p.sigma.has_value()) << p.id;

  const int steps = f.History().Count();
  EditRole(f, 101, Role::Check);
  EXPECT_EQ(f.History().Count(), steps + 1);
  f.History().Undo();
  EXPECT_EQ(f.Session().Block().control[*index].sigma, std::optional<double>(0.5));
  while (f.Session().Block().control[*index].sigma.has_value() && f.History().CanUndo())
    f.History().Undo();
  EXPECT_FALSE(f.Session().Block().control[*index].sigma.has_value());
  EXPECT_TRUE(Shown(f, kFarPoint, Column::kSigma).isEmpty() ||
              !f.Session().Block().sigma.has_value())
      << "without its own the cell shows the common one, or nothing";
  f.History().Redo();
  EXPECT_EQ(f.Session().Block().control[*index].sigma, std::optional<double>(0.5));
}

// The reliability columns show the session's figures, empty where the fit
// has none: w only with an a-priori sigma.
TEST_F(ControlPointsWindowTest, TheReliabilityColumnsShowTheFit) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const auto expect = [&f](const char* when) {
    ASSERT_TRUE(f.Session().Current().has_value()) << when;
    for (const PointAnalysis& p : f.Session().Current()->points) {
      const std::pair<int, std::optional<double>> figures[] = {{Column::kWx, p.wX},
                                                               {Column::kWy, p.wY},
                                                               {Column::kBlunderX, p.blunderX},
                                                               {Column::kBlunderY, p.blunderY},
                                                               {Column::kMdbX, p.mdbX},
                                                               {Column::kMdbY, p.mdbY}};
      for (const auto& [column, value] : figures) {
        const int decimals = column == Column::kWx || column == Column::kWy ? 2 : 3;
        EXPECT_EQ(Shown(f, p.id, column), value ? FixedNumber(*value, decimals, u'.') : QString())
            << when << ": point " << p.id << ", column " << column;
      }
    }
  };
  expect("unit weights");
  for (const PointAnalysis& p : f.Session().Current()->points) {
    EXPECT_TRUE(Shown(f, p.id, Column::kWx).isEmpty()) << p.id;
    EXPECT_TRUE(Shown(f, p.id, Column::kWy).isEmpty()) << p.id;
  }
  f.SetSigma(0.02);
  expect("a-priori sigma");
}

// The window's lines name the largest MDB whenever there is one, and the
// global test and Baarda's w with an a-priori sigma; its picture draws the
// error ellipses, the results window's does not.
TEST_F(ControlPointsWindowTest, TheLinesAndThePictureShowTheReliability) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  EXPECT_TRUE(f.Picture().Options().ellipses);
  EXPECT_FALSE(PictureOptions{}.ellipses);
  const auto shown = [&f] { return f.LinesView().ShownText(); };
  const auto hasMdb = [&f] {
    for (const PointAnalysis& p : f.Session().Current()->points)
      if (p.mdbX || p.mdbY) return true;
    return false;
  };
  ASSERT_TRUE(f.Session().Current().has_value());
  EXPECT_EQ(shown().contains(QStringLiteral("Μέγιστο MDB = ")), hasMdb());
  EXPECT_FALSE(shown().contains(QStringLiteral("Καθολικός έλεγχος")));
  EXPECT_EQ(shown(),
            AnalysisText(AnalysisLines(*f.Session().Current(), u'.', {.mdb = true})).join(u'\n'));
  f.SetSigma(0.02);
  ASSERT_TRUE(f.Session().Current().has_value());
  const Solution& s = *f.Session().Current();
  EXPECT_EQ(shown().contains(QStringLiteral("Καθολικός έλεγχος")), s.globalTest.has_value());
  if (s.outlierMethod == Solution::OutlierMethod::W && s.criticalW) {
    EXPECT_TRUE(shown().contains(QStringLiteral("κρίσιμη τιμή wc = ")));
  }
  EXPECT_EQ(shown(), AnalysisText(AnalysisLines(s, u'.', {.mdb = true})).join(u'\n'));
}

// The correlations' window lists the model's unknowns, in rows and columns,
// with each correlation; a new model renews it.
TEST_F(ControlPointsWindowTest, TheCorrelationsShowTheModelsUnknowns) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  EXPECT_FALSE(f.CorrelationsButton().toolTip().isEmpty());
  const auto expect = [&f](const char* when) {
    ASSERT_TRUE(f.Session().Current().has_value()) << when;
    const Solution::Correlation& c = f.Session().Current()->correlation;
    QTableWidget& t = f.CorrelationTable();
    EXPECT_EQ(f.CorrelationsButton().isEnabled(), !c.unknowns.empty()) << when;
    ASSERT_EQ(t.rowCount(), static_cast<int>(c.unknowns.size())) << when;
    ASSERT_EQ(t.columnCount(), static_cast<int>(c.unknowns.size())) << when;
    // The similarity's a and b named by the coefficients of the results,
    // each of which they write twice.
    const bool similarity = f.Session().Current()->model == Model::Similarity;
    for (int j = 0; j < t.rowCount(); ++j) {
      QString name = QString::fromStdString(c.unknowns[static_cast<std::size_t>(j)]);
      if (similarity && j == 2) name = QStringLiteral("A2 = B3");
      if (similarity && j == 3) name = QStringLiteral("B2 = -A3");
      EXPECT_EQ(t.horizontalHeaderItem(j)->text(), name) << when;
      EXPECT_EQ(t.verticalHeaderItem(j)->text(), name) << when;
      for (int k = 0; k < t.columnCount(); ++k) {
        ASSERT_NE(t.item(j, k), nullptr) << when;
        EXPECT_EQ(t.item(j, k)->text(),
                  FixedNumber(c.matrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 3,
                              u'.'))
            << when;
      }
    }
  };
  expect("similarity");
  if (f.CorrelationsButton().isEnabled()) {
    f.CorrelationsButton().click();
    EXPECT_TRUE(f.CorrelationsWindow().isVisible());
  }
  ChooseModel(f, Model::Affine);
  expect("affine");
  f.CorrelationsWindow().close();
}

}  // namespace
}  // namespace coordconv
