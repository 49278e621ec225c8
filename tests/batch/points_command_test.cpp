// The batch command's --transform and --export, run as a program: exit
// statuses, standard output, a job file of 200,000 lines right to the
// printed digit, and exports that give back the report's new points.
#include <gtest/gtest.h>

#include "adjust/Solution.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "adjust/ModelRegistry.h"
#include "batch/BatchTexts.h"
#include "commands/ComputeTransformation.h"
#include "files/Cp1253.h"
#include "input/ReadControlFile.h"
#include "output/FormatNumber.h"
#include "pointfile/FixedFormat.h"
#include "tests/support/ControlFiles.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::FakeWindowing;
using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

// Six control points of a local survey tied to a national grid, and two
// new points.
constexpr char kGrid[] =
    "Grid tie\r\n"
    "1,476512.314,4203318.902\r\n2,478221.075,4203402.118\r\n3,478190.440,4205127.631\r\n"
    "4,476480.912,4205040.227\r\n5,477350.006,4204221.540\r\n6,477901.733,4203790.015\r\n"
    "1,1000.000,1000.000\r\n2,2708.712,1032.441\r\n3,2690.083,2757.904\r\n"
    "4,980.455,2722.196\r\n5,1859.361,1882.705\r\n6,2401.127,1442.981\r\n"
    "7,1500.5,1500.5\r\n8,2000.25,2200.75\r\n0,0,0\r\n";

class PointsCommandTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("grid.txt"), kGrid));
    ASSERT_TRUE(WriteBytes(Path("collinear.txt"), testing::kCollinearFile));
    ASSERT_TRUE(
        WriteBytes(Path("points.csv"), "id,x,y\r\n7,1500.5,1500.5\r\n8,2000.25,2200.75\r\n"));
  }

  // The fit the command makes of a control file, made here in the process.
  ProgramState Fit(const char* name, int kind) const {
    ProgramState s;
    s.InputFileName = Path(name);
    s.FileChosen[1] = true;
    FakeWindowing w;
    EXPECT_TRUE(ReadControlFile(s, w));
    s.TransformKind = static_cast<std::int16_t>(kind);
    std::int16_t status = 1;
    ComputeTransformation(s, w, status);
    EXPECT_EQ(status, 0);
    return s;
  }
};

TEST_F(PointsCommandTest, ExitStatuses) {
  const QByteArray earlier = "earlier\n";
  struct Case {
    QStringList args;
    int exitCode;
    QString err;  // a part of standard error
    const char* why;
  };
  const Case cases[] = {
      {{"--model", "affine", "--transform", "@points.csv", "@grid.txt", "@out.csv"},
       0,
       "",
       "written"},
      {{"--model", "affine", "--transform", "@points.csv", "@collinear.txt", "@out.csv"},
       1,
       "απορρίπτεται",
       "a rejected fit"},
      {{"--model", "affine", "--transform", "@points.csv", "@absent.txt", "@out.csv"},
       3,
       "αρχείο εισόδου",
       "no input file"},
      {{"--model", "affine", "--transform", "@absent.csv", "@grid.txt", "@out.csv"},
       3,
       "αρχείο σημείων",
       "no points file"},
      {{"--model", "affine", "--transform", "@bad.csv", "@grid.txt", "@out.csv"},
       3,
       "γραμμή 3: οι συντεταγμένες δεν είναι αριθμοί: «8,2000.25,22OO.75»",
       "a refused line, by number and text"},
      {{"--model", "affine", "--transform", "@points.csv", "@grid.txt", "@missing/out.csv"},
       4,
       "εγγραφή",
       "an output that cannot be written"},
      {{"--model", "affine", "--transform", "@points.csv", "@grid.txt", "@points.csv"},
       2,
       OutputIsInputText(),
       "the output is the points file"},
      {{"--model", "affine", "--transform", "@points.csv", "@grid.txt", "@grid.txt"},
       2,
       OutputIsInputText(),
       "the output is the input"},
      {{"--model", "bilinear", "--export", "pdal", "@grid.txt"}, 2, "bilinear", "bilinear export"},
      {{"--model", "affine", "--export", "gml", "@grid.txt"},
       2,
       UnknownExportFormatText(QStringLiteral("gml")),
       "unknown format"},
      {{"--model", "affine", "--decimals", "18", "--transform", "@points.csv", "@grid.txt"},
       2,
       DecimalsText(pointfile::kMaxDecimals),
       "too many decimals"},
      {{"--model", "affine", "--xy-columns", "2,2", "--transform", "@points.csv", "@grid.txt"},
       2,
       ColumnsText(),
       "one column twice"},
      {{"--model", "affine", "--answer", "n", "--transform", "@points.csv", "@grid.txt"},
       2,
       NotWithPointsFormText(QStringLiteral("--answer")),
       "the acceptance question does not apply"},
      {{"--transform", "@points.csv", "@grid.txt"}, 2, ModelRequiredText(), "no model"},
      {{"--model", "affine", "--answer", "--export", "@grid.txt", "@out.csv"},
       0,
       "",
       "an answer spelled like an option is the report form's answer"},
  };
  ASSERT_TRUE(WriteBytes(Path("bad.csv"), "id,x,y\r\n7,1500.5,1500.5\r\n8,2000.25,22OO.75\r\n"));
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(Path("out.csv"), earlier));
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.why << "\n" << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.err)) << c.why << "\n" << r.err.toStdString();
    if (c.exitCode != 0) {
      EXPECT_EQ(ReadBytes(Path("out.csv")), earlier) << c.why;
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 5) << c.why << ": a file was left";
  }
}

// Without OUTPUT, or with "-", the points go to standard output and
// nothing else does: no results lines.
TEST_F(PointsCommandTest, StandardOutputHoldsThePointsAlone) {
  const ProgramRun toFile =
      Batch({"--model", "similarity", "--transform", "@points.csv", "@grid.txt", "@out.csv"});
  ASSERT_EQ(toFile.exitCode, 0);
  EXPECT_TRUE(toFile.out.isEmpty());
  const QByteArray written = ReadBytes(Path("out.csv"));
  for (const QStringList& args :
       {QStringList{"--model", "similarity", "--transform", "@points.csv", "@grid.txt"},
        QStringList{"--model", "similarity", "--transform", "@points.csv", "@grid.txt", "-"}}) {
    const ProgramRun r = Batch(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, written);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  }
}

std::vector<double> Numbers(const QByteArray& text) {
  std::vector<double> values;
  for (const QByteArray& word : text.simplified().split(' ')) {
    const QByteArray number = word.mid(word.indexOf('=') + 1);
    double v = 0.0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    EXPECT_EQ(r.ptr, number.data() + number.size()) << word.toStdString();
    values.push_back(v);
  }
  return values;
}

// The report's new points, as its lines show them ("id X Y").
QStringList ReportNewPoints(const QString& report) {
  const QString text = DecodeCp1253(ReadBytes(report));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  QStringList rows;
  bool inPoints = false;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("Μετατροπή συνετταγμένων νέων σημείων"))) {
      inPoints = true;
    } else if (inPoints && !line.trimmed().isEmpty()) {
      rows.append(line.simplified());
    }
  }
  return rows;
}

TEST_F(PointsCommandTest, ExportsGiveBackTheFitAndTheReportsNewPoints) {
  for (const int kind : {1, 2}) {
    const char* model = kind == 1 ? "similarity" : "affine";
    const ProgramState s = Fit("grid.txt", kind);
    const ProgramRun proj = Batch({"--model", model, "--export", "proj", "@grid.txt"});
    ASSERT_EQ(proj.exitCode, 0) << proj.err.toStdString();
    ASSERT_TRUE(proj.out.startsWith("+proj=affine +xoff=")) << proj.out.toStdString();
    const std::vector<double> p = Numbers(proj.out.mid(proj.out.indexOf(' ')));
    ASSERT_EQ(p.size(), 6u);
    // 17 digits give back the very doubles of the fit.
    EXPECT_EQ(p, (std::vector<double>{s.CoefA[1], s.CoefB[1], s.CoefA[2], s.CoefA[3], s.CoefB[2],
                                      s.CoefB[3]}));

    // The exported numbers, evaluated as PROJ's affine step does
    // (xoff + s11 x + s12 y), give the report's new points to its digits.
    ASSERT_EQ(Batch({"--model", model, "--answer", "Y", "@grid.txt", "@report.txt"}).exitCode, 0);
    const QStringList rows = ReportNewPoints(Path("report.txt"));
    ASSERT_EQ(rows.size(), 2);
    const double points[][3] = {{7, 1500.5, 1500.5}, {8, 2000.25, 2200.75}};
    for (int i = 0; i < 2; ++i) {
      const double x = points[i][1], y = points[i][2];
      const double X = p[0] + p[2] * x + p[3] * y;
      const double Y = p[1] + p[4] * x + p[5] * y;
      EXPECT_EQ(rows[i],
                QStringLiteral("%1 %2 %3")
                    .arg(static_cast<int>(points[i][0]))
                    .arg(FormatNumber(X, kNewXPattern, u'.'), FormatNumber(Y, kNewYPattern, u'.')));
    }

    const ProgramRun pdal = Batch({"--model", model, "--export", "pdal", "@grid.txt"});
    ASSERT_EQ(pdal.exitCode, 0);
    EXPECT_EQ(Numbers(pdal.out), (std::vector<double>{p[2], p[3], 0, p[0], p[4], p[5], 0, p[1], 0,
                                                      0, 1, 0, 0, 0, 0, 1}));

    const ProgramRun world = Batch({"--model", model, "--export", "worldfile", "@grid.txt"});
    ASSERT_EQ(world.exitCode, 0);
    ASSERT_EQ(world.out.count('\n'), 6);
    const std::vector<double> w = Numbers(world.out);
    EXPECT_EQ(w[0], p[2]);
    EXPECT_EQ(w[1], p[4]);
    EXPECT_EQ(w[2], p[3]);
    EXPECT_EQ(w[3], p[5]);
    // The centre of the first pixel, half a unit in from the fit's origin.
    EXPECT_NEAR(w[4], p[0] + p[2] / 2 + p[3] / 2, 1e-9);
    EXPECT_NEAR(w[5], p[1] + p[4] / 2 + p[5] / 2, 1e-9);
  }
}

// A surveyor's job file: header, comments, identifiers, heights, codes in
// Greek, CR LF. Only x and y change, each the correctly rounded value of the
// report's own evaluation, and within half a unit of the third decimal of
// the transformation evaluated in extended precision.
TEST_F(PointsCommandTest, AJobFileOf200000LinesComesBackRightToThePrintedDigit) {
  QByteArray job = "Σημείο,x,y,Υψόμετρο,Κωδικός\r\n# μέτρηση 2026-12-22\r\n";
  struct Point {
    double x, y;
  };
  std::vector<Point> points;
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int lines = 2;
  for (int i = 1; lines < 200000; ++i, ++lines) {
    if (i % 1000 == 0) {
      job += "# στάση " + QByteArray::number(i) + "\r\n";
      ++lines;
    }
    const Point p{std::round((800.0 + 2500.0 * next()) * 1000.0) / 1000.0,
                  std::round((900.0 + 2200.0 * next()) * 1000.0) / 1000.0};
    points.push_back(p);
    char line[120];
    std::snprintf(line, sizeof line, "Σ%d,%.3f,%.3f,%.2f,%s\r\n", i, p.x, p.y,
                  100.0 + 50.0 * next(), i % 3 == 0 ? "πεύκο" : "");
    job += line;
  }
  ASSERT_TRUE(WriteBytes(Path("job.csv"), job));

  const ProgramRun r =
      Batch({"--model", "affine", "--transform", "@job.csv", "@grid.txt", "@job-new.csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QByteArray result = ReadBytes(Path("job-new.csv"));
  const QList<QByteArray> in = job.split('\n');
  const QList<QByteArray> out = result.split('\n');
  ASSERT_EQ(in.size(), out.size());

  const ProgramState s = Fit("grid.txt", 2);
  std::size_t k = 0;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (i == 0 || in[i].startsWith('#') || in[i].isEmpty()) {
      ASSERT_EQ(out[i], in[i]);
      continue;
    }
    const QList<QByteArray> a = in[i].split(',');
    const QList<QByteArray> b = out[i].split(',');
    ASSERT_EQ(a.size(), 5);
    ASSERT_EQ(b.size(), 5);
    ASSERT_EQ(b[0], a[0]);
    ASSERT_EQ(b[3], a[3]);
    ASSERT_EQ(b[4], a[4]);  // the code and the CR
    const Point p = points[k++];
    const double X = ApplyCommonForm(s.Solved->A, p.x, p.y);
    const double Y = ApplyCommonForm(s.Solved->B, p.x, p.y);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.3f", X);
    ASSERT_EQ(b[1].toStdString(), expected) << "line " << i + 1;
    std::snprintf(expected, sizeof expected, "%.3f", Y);
    ASSERT_EQ(b[2].toStdString(), expected) << "line " << i + 1;
    const long double exactX = static_cast<long double>(s.CoefA[1]) +
                               static_cast<long double>(s.CoefA[2]) * p.x +
                               static_cast<long double>(s.CoefA[3]) * p.y;
    ASSERT_LE(std::fabs(static_cast<double>(exactX - b[1].toDouble())), 0.0005 + 1e-9);
  }
  EXPECT_EQ(k, points.size());
}

// The unit square's corners mapped by X = x + x y, Y = y + x y: an exact
// bilinear fit whose fold, where det J = 1 + x + y vanishes, lies near. The
// reference point (0, -10) has the roots (9, -1) on the control points' side
// of it and (0, -10) beyond, which Newton's method from their centroid finds
// (PlaneTransform.h; the roots by hand).
constexpr char kSquare[] =
    "Square\r\n1,0,0\r\n2,1,0\r\n3,0,1\r\n4,2,2\r\n1,0,0\r\n2,1,0\r\n3,0,1\r\n4,1,1\r\n0,0,0\r\n";

// A refused line's message says what is wrong with it, and quotes it whole
// characters only.
TEST_F(PointsCommandTest, ARefusedLineSaysWhy) {
  ASSERT_TRUE(WriteBytes(Path("square.txt"), kSquare));
  // 3 + 197 bytes: the quote's 200 bytes end inside the 99th "α".
  QByteArray greek = "10,";
  for (int i = 0; i < 150; ++i) greek += "α";
  struct Case {
    QStringList options;
    QByteArray points;
    QByteArray err;
  };
  const Case cases[] = {
      {{"--model", "affine", "--xy-columns", "4,5"},
       "1,2,3,4,5\n7,1500.5,1500.5\n",
       " Σφάλμα στο αρχείο σημείων, γραμμή 2: η γραμμή έχει μόνο 3 στήλες, ενώ τα x, y "
       "αναζητούνται στις στήλες 4 και 5: «7,1500.5,1500.5». Δεν γράφτηκε αρχείο εξόδου\n"},
      {{"--model", "affine", "--xy-columns", "2,3"},
       "1 2 3\n7\n",
       " Σφάλμα στο αρχείο σημείων, γραμμή 2: η γραμμή έχει μόνο 1 στήλη, ενώ τα x, y "
       "αναζητούνται στις στήλες 2 και 3: «7». Δεν γράφτηκε αρχείο εξόδου\n"},
      {{"--model", "bilinear", "--inverse"},
       "1,6,4\n2,0,-10\n",
       " Σφάλμα στο αρχείο σημείων, γραμμή 2: ο αντίστροφος μετασχηματισμός δεν είναι "
       "μονοσήμαντος εδώ (η λύση βρίσκεται πέρα από την αναδίπλωση του διγραμμικού "
       "μετασχηματισμού): «2,0,-10». Δεν γράφτηκε αρχείο εξόδου\n"},
      {{"--model", "affine"},
       "1,2,3\n" + greek + "\n",
       " Σφάλμα στο αρχείο σημείων, γραμμή 2: οι συντεταγμένες δεν είναι αριθμοί: «" +
           greek.left(3 + 98 * 2) + "…». Δεν γράφτηκε αρχείο εξόδου\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(Path("refused.csv"), c.points));
    const ProgramRun r =
        Batch(c.options + QStringList{"--transform", "@refused.csv", "@square.txt", "@out.csv"});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
    EXPECT_FALSE(QFile::exists(Path("out.csv")));
  }
}

TEST_F(PointsCommandTest, TheInverseReturnsThePoints) {
  for (const char* model : {"similarity", "affine", "bilinear"}) {
    ASSERT_EQ(Batch({"--model", model, "--decimals", "9", "--transform", "@points.csv", "@grid.txt",
                     "@there.csv"})
                  .exitCode,
              0);
    const ProgramRun back = Batch({"--model", model, "--inverse", "--decimals", "6", "--transform",
                                   "@there.csv", "@grid.txt"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, "id,x,y\r\n7,1500.500000,1500.500000\r\n8,2000.250000,2200.750000\r\n")
        << model;
  }
}

}  // namespace
}  // namespace coordconv
