// The point-file transform and the exports of the rigid, projective and
// polynomial fits: through the batch command (--transform, --inverse,
// --export) and through TransformPointsFile with a solution from Solve.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "adjust/Model.h"
#include "adjust/Solve.h"
#include "commands/TransformPoints.h"
#include "pointfile/Export.h"
#include "state/ProgramState.h"
#include "tests/pointfile/ModelSamples.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

double Rounded(double v, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return std::strtod(text, nullptr);
}

// The tied block as a control file writes it (to 0.1 mm), and the block of
// those very numbers.
struct TiedFile {
  std::string text;
  ControlBlock block;
};

TiedFile MakeTiedFile() {
  TiedFile f;
  f.block = testing::TiedBlock();
  for (ControlPair& p : f.block.control) {
    p.X = Rounded(p.X, "%.4f");
    p.Y = Rounded(p.Y, "%.4f");
    p.x = Rounded(p.x, "%.4f");
    p.y = Rounded(p.y, "%.4f");
  }
  char line[128];
  f.text = "Tied survey\r\n";
  for (const ControlPair& p : f.block.control) {
    std::snprintf(line, sizeof line, "%d,%.4f,%.4f\r\n", p.id, p.X, p.Y);
    f.text += line;
  }
  for (const ControlPair& p : f.block.control) {
    std::snprintf(line, sizeof line, "%d,%.4f,%.4f\r\n", p.id, p.x, p.y);
    f.text += line;
  }
  f.text += "0,0,0\r\n";
  return f;
}

// Measured points over and around the control area: 300 m beyond it.
std::string MeasuredPoints() {
  std::string text = "id,x,y\n";
  char line[64];
  int id = 100;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      std::snprintf(line, sizeof line, "%d,%.3f,%.3f\n", id++, 700.0 + 600.0 * i,
                    700.0 + 600.0 * j);
      text += line;
    }
  return text;
}

// The x and y of each line after the header of a points file "id,x,y".
std::vector<std::pair<double, double>> Coordinates(const QByteArray& bytes) {
  std::vector<std::pair<double, double>> v;
  const QList<QByteArray> lines = bytes.split('\n');
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QList<QByteArray> f = lines[k].split(',');
    if (f.size() == 3) v.emplace_back(f[1].toDouble(), f[2].toDouble());
  }
  return v;
}

ProgramState StateOf(const Solution& a) {
  ProgramState s;
  s.Solved = std::make_shared<const Solution>(a);
  s.SolutionCurrent = true;
  s.SolutionAccepted = true;
  return s;
}

QString NameOf(Model m) { return QString::fromLatin1(PropertiesOf(m).batchName); }

class PointsModelsTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    tied_ = MakeTiedFile();
    ASSERT_TRUE(WriteBytes(Path("tied.txt"), tied_.text.c_str()));
    ASSERT_TRUE(WriteBytes(Path("points.csv"), MeasuredPoints().c_str()));
  }
  TiedFile tied_;
};

TEST_F(PointsModelsTest, CommandTransformsAndInvertsEveryNewModel) {
  // Forward with 9 decimals, then back with --inverse: the measured points
  // again within 1e-6 m (the 9 decimals round by 5e-10 m; the inverse's own
  // error is some 1e-9 m). The forward output is the very bytes that
  // TransformPointsFile writes in the process with the solution of Solve.
  const QByteArray measured = ReadBytes(Path("points.csv"));
  for (Model m : {Model::Rigid, Model::Projective, Model::Polynomial2, Model::Polynomial3}) {
    const QString name = NameOf(m);
    const testing::ProgramRun forward =
        Batch({QStringLiteral("--model"), name, QStringLiteral("--transform"),
               QStringLiteral("@points.csv"), QStringLiteral("--decimals"), QStringLiteral("9"),
               QStringLiteral("@tied.txt"), QStringLiteral("@forward.csv")});
    ASSERT_EQ(forward.exitCode, 0) << name.toStdString() << forward.err.toStdString();

    const auto a = Solve(m, tied_.block);
    ASSERT_TRUE(a.has_value());
    PointsRequest request;
    request.pointsFile = Path("points.csv");
    request.outputFile = Path("in-process.csv");
    request.decimals = 9;
    const Expected<PointsWritten, PointsRefusal> o = TransformPointsFile(StateOf(*a), request);
    ASSERT_TRUE(o) << o.error().message.toStdString();
    EXPECT_EQ(ReadBytes(Path("forward.csv")), ReadBytes(Path("in-process.csv")))
        << name.toStdString();

    const testing::ProgramRun back =
        Batch({QStringLiteral("--model"), name, QStringLiteral("--transform"),
               QStringLiteral("@forward.csv"), QStringLiteral("--inverse"),
               QStringLiteral("--decimals"), QStringLiteral("9"), QStringLiteral("@tied.txt")});
    ASSERT_EQ(back.exitCode, 0) << name.toStdString() << back.err.toStdString();
    const auto want = Coordinates(measured);
    const auto got = Coordinates(back.out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(got[k].first, want[k].first, 1e-6) << name.toStdString() << " point " << k;
      EXPECT_NEAR(got[k].second, want[k].second, 1e-6) << name.toStdString() << " point " << k;
    }
  }
}

TEST_F(PointsModelsTest, ExportsTakeTheRigidAsTheSimilarityAndRefuseTheOthers) {
  const auto rigid = Solve(Model::Rigid, tied_.block);
  ASSERT_TRUE(rigid.has_value());
  const Transformation& g = rigid->transformation;
  // The similarity's layout: A2 = B3, A3 = -B2.
  ASSERT_EQ(g.A[1], g.B[2]);
  ASSERT_EQ(g.A[2], -g.B[1]);
  using pointfile::SeventeenDigits;
  const std::string a1 = SeventeenDigits(g.A[0]), a2 = SeventeenDigits(g.A[1]),
                    a3 = SeventeenDigits(g.A[2]), b1 = SeventeenDigits(g.B[0]),
                    b2 = SeventeenDigits(g.B[1]), b3 = SeventeenDigits(g.B[2]);
  struct Case {
    const char* format;
    std::string want;
  };
  const Case cases[] = {
      {"proj", "+proj=affine +xoff=" + a1 + " +yoff=" + b1 + " +s11=" + a2 + " +s12=" + a3 +
                   " +s21=" + b2 + " +s22=" + b3 + "\n"},
      {"pdal",
       a2 + " " + a3 + " 0 " + a1 + " " + b2 + " " + b3 + " 0 " + b1 + " 0 0 1 0 0 0 0 1\n"},
      {"worldfile", a2 + "\n" + b2 + "\n" + a3 + "\n" + b3 + "\n" +
                        SeventeenDigits((g.A[0] + g.A[1] / 2.0) + g.A[2] / 2.0) + "\n" +
                        SeventeenDigits((g.B[0] + g.B[1] / 2.0) + g.B[2] / 2.0) + "\n"},
  };
  for (const Case& c : cases) {
    const QString format = QString::fromLatin1(c.format);
    const testing::ProgramRun r =
        Batch({QStringLiteral("--model"), QStringLiteral("rigid"), QStringLiteral("--export"),
               format, QStringLiteral("@tied.txt")});
    EXPECT_EQ(r.exitCode, 0) << c.format << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), c.want) << c.format;

    // PROJ takes the polynomials as its horner operation; the projective
    // nowhere.
    for (Model m : {Model::Projective, Model::Polynomial2, Model::Polynomial3}) {
      if (m != Model::Projective && c.format == std::string_view("proj")) continue;
      const testing::ProgramRun refused =
          Batch({QStringLiteral("--model"), NameOf(m), QStringLiteral("--export"), format,
                 QStringLiteral("@tied.txt")});
      EXPECT_EQ(refused.exitCode, 2) << c.format;
      EXPECT_TRUE(refused.out.isEmpty());
      EXPECT_TRUE(refused.err.contains(
          (QStringLiteral("cannot hold the ") + NameOf(m) + QStringLiteral(" transformation"))
              .toUtf8()))
          << refused.err.toStdString();
      // A polynomial refused by PDAL or a world file is pointed to PROJ.
      EXPECT_EQ(refused.err.contains("export it to PROJ"), m != Model::Projective)
          << refused.err.toStdString();
    }
  }
}

TEST_F(PointsModelsTest, RefusedLinesAreNamedByTheirNumber) {
  // A point across the projective's horizon, forward; a reference point
  // that a polynomial does not reach, far outside, inverse.
  const auto projective = Solve(Model::Projective, tied_.block);
  ASSERT_TRUE(projective.has_value());
  const Transformation& g = projective->transformation;
  const double c1 = g.normalised[6], c2 = g.normalised[7];
  const double k = -2.0 / (c1 * c1 + c2 * c2);  // there 1 + c1 u + c2 v = -1
  char beyond[128];
  std::snprintf(beyond, sizeof beyond, "id,x,y\n1,1500,1500\n2,%.3f,%.3f\n",
                g.x0 + k * c1 * g.scale, g.y0 + k * c2 * g.scale);
  ASSERT_TRUE(WriteBytes(Path("beyond.csv"), beyond));

  PointsRequest request;
  request.pointsFile = Path("beyond.csv");
  request.outputFile = Path("out.csv");
  const Expected<PointsWritten, PointsRefusal> o =
      TransformPointsFile(StateOf(*projective), request);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().fault, PointsFault::BadLine);
  EXPECT_TRUE(o.error().message.startsWith(QStringLiteral(
      " Σφάλμα στο αρχείο σημείων, γραμμή 3: το σημείο βρίσκεται πέρα από τον ορίζοντα του "
      "προβολικού μετασχηματισμού: «2,")))
      << o.error().message.toStdString();
  EXPECT_FALSE(QFile::exists(Path("out.csv")));

  const testing::ProgramRun r =
      Batch({QStringLiteral("--model"), QStringLiteral("projective"), QStringLiteral("--transform"),
             QStringLiteral("@beyond.csv"), QStringLiteral("@tied.txt")});
  EXPECT_EQ(r.exitCode, 3);

  // X = 500000 + 100 u + 10 u^2, Y = 4200000 + 100 v (u, v the measured
  // coordinates less 1000, 2000, over 100) reaches no X below 499750: the
  // reference point 1 km below it has no measured point.
  Solution bent;
  bent.model = Model::Polynomial2;
  bent.transformation.model = Model::Polynomial2;
  bent.transformation.A = {500000.0, 100.0, 0.0, 10.0, 0.0, 0.0};
  bent.transformation.B = {4200000.0, 0.0, 100.0, 0.0, 0.0, 0.0};
  bent.transformation.x0 = 1000.0;
  bent.transformation.y0 = 2000.0;
  bent.transformation.scale = 100.0;
  ASSERT_TRUE(WriteBytes(Path("far.csv"), "id,x,y\n1,500000,4200000\n2,498750,4200000\n"));
  request.pointsFile = Path("far.csv");
  request.inverse = true;
  const Expected<PointsWritten, PointsRefusal> far = TransformPointsFile(StateOf(bent), request);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().fault, PointsFault::BadLine);
  EXPECT_TRUE(far.error().message.startsWith(QStringLiteral(
      " Σφάλμα στο αρχείο σημείων, γραμμή 3: δεν βρέθηκε λύση του αντίστροφου μετασχηματισμού")))
      << far.error().message.toStdString();
}

}  // namespace
}  // namespace coordconv
