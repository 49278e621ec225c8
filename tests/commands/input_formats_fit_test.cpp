// The same points in every input format give the same fit, bit for bit:
// through the reader and ControlBlockOf, through the processing command and
// through the control-points window's session; and the session's CSV saved
// as input reads back to the same block.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Solve.h"
#include "commands/ComputeTransformation.h"
#include "commands/ControlBlockOf.h"
#include "commands/ControlPointsSession.h"
#include "input/ReadControlFile.h"
#include "state/ProgramState.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

// The reason a save was refused; none when it was saved.
std::optional<SaveRefusal> RefusalOf(const Expected<void, SaveRefusal>& saved) {
  if (saved) return std::nullopt;
  return saved.error();
}

using testing::FakeWindowing;
using testing::WriteBytes;

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool SameBits(std::optional<double> a, std::optional<double> b) {
  return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}

// The first figure in which two fits differ, or "".
std::string FitDifference(const Solution& a, const Solution& b) {
  const Transformation& ta = a.transformation;
  const Transformation& tb = b.transformation;
  if (ta.A.size() != tb.A.size() || ta.B.size() != tb.B.size()) return "coefficient count";
  for (std::size_t k = 0; k < ta.A.size(); ++k)
    if (!SameBits(ta.A[k], tb.A[k]) || !SameBits(ta.B[k], tb.B[k]))
      return "coefficient " + std::to_string(k);
  if (!SameBits(ta.C1, tb.C1) || !SameBits(ta.C2, tb.C2)) return "C1, C2";
  if (a.points.size() != b.points.size()) return "points";
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (!SameBits(a.points[i].vx, b.points[i].vx) || !SameBits(a.points[i].vy, b.points[i].vy))
      return "residual " + std::to_string(i);
  if (!SameBits(a.sigma0, b.sigma0)) return "sigma0";
  if (!SameBits(a.vtv, b.vtv)) return "vtv";
  if (!SameBits(a.sumVx2, b.sumVx2) || !SameBits(a.sumVy2, b.sumVy2)) return "sums";
  return {};
}

// The points of the program's own file below, as the texts of their fields:
// national-grid coordinates with decimals, written once and copied into
// every format, so that each reads the same doubles.
struct Point {
  int id;
  QByteArray X, Y, x, y;  // X, Y empty: a new point
};

std::vector<Point> Points() {
  std::vector<Point> points;
  for (int i = 1; i <= 24; ++i) {
    const double x = 100.0 + 37.125 * i + 0.75 * (i % 5) * (i % 3);
    const double y = 250.0 + 11.5 * (i * i % 17) - 0.3 * i;
    const double X = 481234.567 + 0.99987 * x - 0.0123 * y + 1e-6 * x * y + 0.004 * (i % 7);
    const double Y = 4203456.789 + 0.0123 * x + 0.99987 * y - 2e-7 * x * x - 0.003 * (i % 4);
    points.push_back({100 + i, QByteArray::number(X, 'g', 17), QByteArray::number(Y, 'g', 17),
                      QByteArray::number(x, 'g', 17), QByteArray::number(y, 'g', 17)});
  }
  points.push_back({7, {}, {}, "515.25", "333.125"});
  points.push_back({8, {}, {}, "-12.5", "1e3"});
  return points;
}

QByteArray OwnFile(const std::vector<Point>& points) {
  QByteArray file = "Same points in every format\r\n";
  for (const Point& p : points)
    if (!p.X.isEmpty()) file += QByteArray::number(p.id) + ',' + p.X + ',' + p.Y + "\r\n";
  for (const Point& p : points)
    if (!p.X.isEmpty()) file += QByteArray::number(p.id) + ',' + p.x + ',' + p.y + "\r\n";
  for (const Point& p : points)
    if (p.X.isEmpty()) file += QByteArray::number(p.id) + ',' + p.x + ',' + p.y + "\r\n";
  return file + "0,0,0\r\n";
}

// With `decimalComma`, semicolons and decimal commas, and the columns in
// another order with one more.
QByteArray CsvFile(const std::vector<Point>& points, bool decimalComma) {
  auto n = [&](QByteArray v) { return decimalComma ? v.replace('.', ',') : v; };
  QByteArray file = decimalComma ? "y;x;Name;Y;X;ID\r\n" : "id,X,Y,x,y\r\n";
  for (const Point& p : points)
    file += decimalComma
                ? n(p.y) + ';' + n(p.x) + ";P" + QByteArray::number(p.id) + ';' + n(p.Y) + ';' +
                      n(p.X) + ';' + QByteArray::number(p.id) + "\r\n"
                : QByteArray::number(p.id) + ',' + p.X + ',' + p.Y + ',' + p.x + ',' + p.y + "\r\n";
  return file;
}

QByteArray GcpFile(const std::vector<Point>& points) {
  QByteArray file = "#CRS: EPSG:2100\nmapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
  for (const Point& p : points)
    if (!p.X.isEmpty()) file += p.X + ',' + p.Y + ',' + p.x + ',' + p.y + ",1,0,0,0\n";
  return file;
}

// The reference list in another order, with a point the measured one lacks.
QByteArray ReferenceList(const std::vector<Point>& points) {
  QByteArray file = "id X Y\n999 1 1\n";
  for (auto p = points.rbegin(); p != points.rend(); ++p)
    if (!p->X.isEmpty()) file += QByteArray::number(p->id) + "  " + p->X + ' ' + p->Y + '\n';
  return file;
}

QByteArray MeasuredList(const std::vector<Point>& points) {
  QByteArray file;
  for (const Point& p : points)
    file += QByteArray::number(p.id) + '\t' + p.x + '\t' + p.y + "\tcode\n";
  return file;
}

class InputFormatsFitTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    const std::vector<Point> points = Points();
    files_ = {
        {QStringLiteral("own.txt"), OwnFile(points)},
        {QStringLiteral("points.csv"), CsvFile(points, false)},
        {QStringLiteral("comma.txt"), CsvFile(points, true)},
        {QStringLiteral("map.points"), GcpFile(points)},
        {QStringLiteral("known.txt"), ReferenceList(points)},
        {QStringLiteral("measured.txt"), MeasuredList(points)},
    };
    for (const auto& [name, bytes] : files_) ASSERT_TRUE(WriteBytes(Path(name), bytes));
  }

  // The state after reading one of the files (or, for "lists", the two
  // lists) with the limit.
  ProgramState Read(const QString& name, RecordLimit limit) {
    ProgramState s;
    FakeWindowing w;
    if (name == u"lists") {
      EXPECT_TRUE(ReadControlLists(s, w, Path(QStringLiteral("known.txt")),
                                   Path(QStringLiteral("measured.txt")), limit));
      EXPECT_EQ(w.messages.size(), 1);  // the note of point 999
    } else {
      s.InputFileName = Path(name);
      s.FileChosen[1] = true;
      EXPECT_TRUE(ReadControlFile(s, w, limit)) << name.toStdString();
      EXPECT_TRUE(w.messages.isEmpty()) << name.toStdString();
    }
    return s;
  }

  std::vector<std::pair<QString, QByteArray>> files_;
};

const QString kFormats[] = {QStringLiteral("points.csv"), QStringLiteral("comma.txt"),
                            QStringLiteral("map.points"), QStringLiteral("lists")};

TEST_F(InputFormatsFitTest, EveryFormatGivesTheOwnFilesFit) {
  const ProgramState own = Read(QStringLiteral("own.txt"), RecordLimit::PointTable);
  ASSERT_FALSE(own.Block);
  const auto ownBlock = ControlBlockOf(own);
  ASSERT_TRUE(ownBlock);
  ASSERT_EQ(ownBlock->control.size(), 24u);
  for (const QString& format : kFormats)
    for (const RecordLimit limit : {RecordLimit::PointTable, RecordLimit::Unlimited}) {
      const ProgramState s = Read(format, limit);
      ASSERT_TRUE(s.Block) << format.toStdString();
      const auto block = ControlBlockOf(s);
      ASSERT_TRUE(block);
      if (format != u"map.points") {
        // The same pairs and new points, identifiers too.
        ASSERT_EQ(block->newPoints.size(), ownBlock->newPoints.size());
        for (std::size_t i = 0; i < block->control.size(); ++i)
          EXPECT_EQ(block->control[i].id, ownBlock->control[i].id);
        if (limit == RecordLimit::PointTable) {
          EXPECT_EQ(s.PointId, own.PointId) << format.toStdString();
          EXPECT_EQ(s.PointX, own.PointX);
          EXPECT_EQ(s.PointY, own.PointY);
          EXPECT_EQ(s.ControlCount, own.ControlCount);
          EXPECT_EQ(s.NewPointCount, own.NewPointCount);
        }
      }
      for (const ModelProperties& m : AllModels()) {
        const auto want = Solve(m.model, *ownBlock);
        const auto got = Solve(m.model, *block);
        ASSERT_TRUE(want) << m.batchName;
        ASSERT_TRUE(got) << format.toStdString() << " " << m.batchName;
        EXPECT_EQ(FitDifference(*got, *want), "") << format.toStdString() << " " << m.batchName;
      }
    }
}

TEST_F(InputFormatsFitTest, TheSessionFitsEveryFormatAlike) {
  FakeWindowing w;
  ControlPointsSession own;
  ASSERT_TRUE(own.Open(Path(QStringLiteral("own.txt")), w));
  for (const QString& format : kFormats) {
    ControlPointsSession session;
    if (format == u"lists") {
      ASSERT_TRUE(session.OpenLists(Path(QStringLiteral("known.txt")),
                                    Path(QStringLiteral("measured.txt")), w));
      EXPECT_EQ(session.ReferenceFile(), Path(QStringLiteral("known.txt")));
      EXPECT_EQ(session.InputFile(), Path(QStringLiteral("measured.txt")));
    } else {
      ASSERT_TRUE(session.Open(Path(format), w));
    }
    EXPECT_EQ(session.Crs(), format == u"map.points" ? QStringLiteral("EPSG:2100") : QString());
    for (const ModelProperties& m : AllModels()) {
      own.SetModel(m.model);
      session.SetModel(m.model);
      ASSERT_TRUE(own.Current() && session.Current()) << m.batchName;
      EXPECT_EQ(FitDifference(*session.Current(), *own.Current()), "")
          << format.toStdString() << " " << m.batchName;
    }
  }
}

// The processing command on a block with an empty point table (the batch
// command's read): the same results as from the own file, the residuals in
// the state's arrays, and the role requests checked against the block.
TEST_F(InputFormatsFitTest, TheProcessingCommandWorksFromTheBlock) {
  ProgramState own = Read(QStringLiteral("own.txt"), RecordLimit::PointTable);
  ProgramState s = Read(QStringLiteral("points.csv"), RecordLimit::Unlimited);
  ASSERT_EQ(RecordCountOf(s), 0);
  for (ProgramState* state : {&own, &s}) state->TransformKind = 2;
  FakeWindowing wOwn, wCsv;
  std::int16_t statusOwn = 1, statusCsv = 1;
  ComputeTransformation(own, wOwn, statusOwn);
  ComputeTransformation(s, wCsv, statusCsv);
  ASSERT_EQ(statusOwn, 0);
  ASSERT_EQ(statusCsv, 0);
  EXPECT_EQ(FitDifference(*s.Solved, *own.Solved), "");
  EXPECT_EQ(s.Residual, own.Residual);
  EXPECT_EQ(wCsv.results.Lines().mid(1), wOwn.results.Lines().mid(1));  // the titles differ

  RoleRequest roles;
  roles.check = {101, 4242};
  EXPECT_EQ(FirstUnknownControlPoint(s, roles), std::optional<std::int32_t>(4242));
  roles.check = {101};
  roles.excluded = {124};
  EXPECT_EQ(FirstUnknownControlPoint(s, roles), std::nullopt);
}

// More control points than the state's fixed arrays: the processing command
// fills the arrays as far as they go, and the solution holds them all.
TEST_F(InputFormatsFitTest, ALargeBlockFitsBeyondTheArrays) {
  QByteArray csv = "id,X,Y,x,y\n";
  for (int i = 1; i <= 1000; ++i) {
    const double x = 10.0 * (i % 40) + 0.125 * i, y = 7.0 * (i / 40) + 0.01 * (i % 13);
    csv += QByteArray::number(i) + ',' + QByteArray::number(5000 + 2 * x - 0.5 * y, 'g', 17) + ',' +
           QByteArray::number(9000 + 0.5 * x + 2 * y + 0.001 * (i % 3), 'g', 17) + ',' +
           QByteArray::number(x, 'g', 17) + ',' + QByteArray::number(y, 'g', 17) + '\n';
  }
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("large.csv")), csv));
  ProgramState s = Read(QStringLiteral("large.csv"), RecordLimit::Unlimited);
  s.TransformKind = 1;
  FakeWindowing w;
  std::int16_t status = 1;
  ComputeTransformation(s, w, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(s.Solved->points.size(), 1000u);
  EXPECT_EQ(s.Residual[kPointTableLast][1], s.Solved->points[kPointTableLast - 1].vx);
}

TEST_F(InputFormatsFitTest, RolesAndSigmasOfTheFileComeFirst) {
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("roles.csv")),
                         "id,X,Y,x,y,role,sigma\n1,0,0,0,0,,0.01\n2,10,0,10,0.1,check,\n"
                         "3,0,10,0,10,εκτός,0.5\n4,10,10,10,10,,\n5,5,5,5,5.2,,0.02\n"));
  FakeWindowing w;
  ControlPointsSession session;
  ASSERT_TRUE(session.Open(Path(QStringLiteral("roles.csv")), w));
  EXPECT_EQ(session.Roles(), (std::vector<Role>{Role::Control, Role::Check, Role::Excluded,
                                                Role::Control, Role::Control}));
  EXPECT_EQ(session.PointSigmas(),
            (std::vector<std::optional<double>>{0.01, std::nullopt, 0.5, std::nullopt, 0.02}));
  // Point 4, in the fit, has no sigma of its own: it takes the common one,
  // and without one the block is not fitted.
  EXPECT_FALSE(session.Current());
  EXPECT_EQ(session.Failure(), SolveFailure::SigmaMissing);
  session.SetSigma(0.05);
  ASSERT_TRUE(session.Current());
  EXPECT_EQ(session.Current()->points.size(), 3u);
  EXPECT_EQ(session.Current()->checkPoints.size(), 1u);

  // GCP's enable 0 is a point left out.
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("map.points")),
                         "mapX,mapY,sourceX,sourceY,enable\n0,0,0,0,1\n10,0,10,0,0\n"
                         "0,10,0,10,1\n10,10,10,10,1\n"));
  ASSERT_TRUE(session.Open(Path(QStringLiteral("map.points")), w));
  EXPECT_EQ(session.Roles(),
            (std::vector<Role>{Role::Control, Role::Excluded, Role::Control, Role::Control}));
}

TEST_F(InputFormatsFitTest, SavedAsCsvReadsBackTheSameBlock) {
  FakeWindowing w;
  ControlPointsSession session;
  ASSERT_TRUE(session.Open(Path(QStringLiteral("own.txt")), w));
  session.SetRole(2, Role::Check);
  session.SetRole(5, Role::Excluded);
  session.SetPointSigma(0, 0.1);
  session.SetPointSigma(2, 1.0 / 3.0);
  session.SetSigma(0.05);
  ASSERT_TRUE(session.SaveAsInput(Path(QStringLiteral("saved.CSV"))));
  ControlPointsSession back;
  ASSERT_TRUE(back.Open(Path(QStringLiteral("saved.CSV")), w));
  // The common sigma is the window's, not the file's.
  back.SetSigma(0.05);
  const ControlBlock& a = session.Block();
  const ControlBlock& b = back.Block();
  ASSERT_EQ(a.control.size(), b.control.size());
  for (std::size_t i = 0; i < a.control.size(); ++i) {
    EXPECT_EQ(a.control[i].id, b.control[i].id);
    EXPECT_TRUE(
        SameBits(a.control[i].X, b.control[i].X) && SameBits(a.control[i].Y, b.control[i].Y) &&
        SameBits(a.control[i].x, b.control[i].x) && SameBits(a.control[i].y, b.control[i].y))
        << i;
    EXPECT_EQ(a.control[i].role, b.control[i].role);
    EXPECT_TRUE(SameBits(a.control[i].sigma, b.control[i].sigma)) << i;
  }
  ASSERT_EQ(a.newPoints.size(), b.newPoints.size());
  for (std::size_t i = 0; i < a.newPoints.size(); ++i)
    EXPECT_TRUE(a.newPoints[i].id == b.newPoints[i].id &&
                SameBits(a.newPoints[i].x, b.newPoints[i].x) &&
                SameBits(a.newPoints[i].y, b.newPoints[i].y));
  ASSERT_TRUE(back.Current());
  EXPECT_EQ(FitDifference(*back.Current(), *session.Current()), "");
  EXPECT_TRUE(w.messages.isEmpty());
}

TEST_F(InputFormatsFitTest, SavingRefusesWhatTheOwnFormatCannotHold) {
  QByteArray csv = "id,X,Y,x,y\n";
  for (int i = 1; i <= 150; ++i)
    csv += QByteArray::number(i) + ',' + QByteArray::number(i) + ',' +
           QByteArray::number(i * i % 31) + ',' + QByteArray::number(i) + ',' +
           QByteArray::number(i * i % 31) + '\n';
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("many.csv")), csv));
  FakeWindowing w;
  ControlPointsSession session;
  ASSERT_TRUE(session.Open(Path(QStringLiteral("many.csv")), w));
  EXPECT_EQ(RefusalOf(session.SaveAsInput(Path(QStringLiteral("own.txt")))),
            SaveRefusal::BeyondPointTable);
  EXPECT_EQ(testing::ReadBytes(Path(QStringLiteral("own.txt"))), files_[0].second);
  // One point out of the fit: 2 * 149 + 1 records fit.
  session.SetRole(0, Role::Excluded);
  EXPECT_TRUE(session.SaveAsInput(Path(QStringLiteral("fits.txt"))));

  ASSERT_TRUE(session.OpenLists(Path(QStringLiteral("known.txt")),
                                Path(QStringLiteral("measured.txt")), w));
  EXPECT_EQ(RefusalOf(session.SaveAsInput(Path(QStringLiteral("known.txt")))),
            SaveRefusal::SameAsInput);
  EXPECT_EQ(RefusalOf(session.SaveAsInput(Path(QStringLiteral("measured.txt")))),
            SaveRefusal::SameAsInput);
}

}  // namespace
}  // namespace coordconv
