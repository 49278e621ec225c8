// The bilinear and the polynomials exported as PROJ's horner operation: the
// exported polynomial about the centroid gives the model's own points, and
// cct, forward and inverse, reproduces --transform to 0.1 mm over and
// around the control points at national-grid magnitudes. The projective
// has no such form and stays refused.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "adjust/ModelRegistry.h"
#include "pointfile/Export.h"
#include "pointfile/PlaneTransform.h"
#include "tests/pointfile/ModelSamples.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv::pointfile {
namespace {

// The numbers after `key` up to the next blank, split at commas.
std::vector<double> ListAfter(const std::string& text, const std::string& key) {
  std::vector<double> out;
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return out;
  const char* p = text.data() + at + key.size();
  const char* end = text.data() + text.size();
  while (p < end) {
    double v = 0.0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) break;
    out.push_back(v);
    p = r.ptr;
    if (p == end || *p != ',') break;
    ++p;
  }
  return out;
}

// PROJ's horner as cct evaluates it (checked against cct 9.1 with one
// coefficient at a time set to 1, at (2, 3), where every monomial 2^i 3^j
// differs): u lists dx^i dy^j by the power of dy, then of dx; v by the
// power of dx, then of dy; neither adds the origin back.
void Horner(const std::vector<double>& u, const std::vector<double>& v, int degree, double dx,
            double dy, double& X, double& Y) {
  X = 0.0;
  Y = 0.0;
  std::size_t k = 0;
  for (int j = 0; j <= degree; ++j)
    for (int i = 0; i + j <= degree; ++i, ++k) X += u[k] * std::pow(dx, i) * std::pow(dy, j);
  k = 0;
  for (int i = 0; i <= degree; ++i)
    for (int j = 0; i + j <= degree; ++j, ++k) Y += v[k] * std::pow(dy, j) * std::pow(dx, i);
}

PlaneTransform TiedFit(Model model) {
  const ControlBlock block = testing::TiedBlock();
  PlaneTransform t;
  const auto fit = ModelOf(model).Fit(block.control);
  EXPECT_TRUE(fit.has_value());
  if (!fit) return t;
  t.general = fit->t;
  t.startX = fit->t.x0;
  t.startY = fit->t.y0;
  return t;
}

constexpr Model kHornerModels[] = {Model::Bilinear, Model::Polynomial2, Model::Polynomial3};

TEST(ProjHorner, TheExportedPolynomialGivesTheModelsPoints) {
  for (Model model : kHornerModels) {
    const PlaneTransform t = TiedFit(model);
    ASSERT_TRUE(t.general.has_value());
    const std::string text = ExportTransformation(t, ExportFormat::Proj);
    SCOPED_TRACE(text);
    ASSERT_EQ(text.rfind("+proj=horner +deg=", 0), 0u);
    ASSERT_EQ(text.back(), '\n');
    const int degree = model == Model::Polynomial3 ? 3 : 2;
    EXPECT_EQ(ListAfter(text, "+deg="), std::vector<double>{static_cast<double>(degree)});
    const std::vector<double> origin = ListAfter(text, "+fwd_origin=");
    const std::vector<double> u = ListAfter(text, "+fwd_u="), v = ListAfter(text, "+fwd_v=");
    const std::vector<double> range = ListAfter(text, "+range=");
    const std::size_t terms = static_cast<std::size_t>((degree + 1) * (degree + 2) / 2);
    ASSERT_EQ(origin.size(), 2u);
    ASSERT_EQ(u.size(), terms);
    ASSERT_EQ(v.size(), terms);
    ASSERT_EQ(range.size(), 1u);
    // About the centroid of the control points.
    EXPECT_EQ(origin[0], t.general->x0);
    EXPECT_EQ(origin[1], t.general->y0);
    // The range reaches the reference points from the origin (the inverse
    // measures them from it), with room to spare.
    EXPECT_GE(range[0], 2.0 * std::hypot(477000.0 - origin[0], 4204000.0 - origin[1]));
    // Over and around the control points (measured 1000 to 2800 m): to
    // 1e-6 m, the rounding of the terms at 4.2e6 (1e-9 m) and of
    // coefficients over scale^3 (1e-16 relative) with room to spare.
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        const double x = 500.0 + 350.0 * i, y = 500.0 + 350.0 * j;
        double X = 0.0, Y = 0.0, hx = 0.0, hy = 0.0;
        ASSERT_EQ(ForwardPoint(t, x, y, X, Y), ForwardStatus::Found);
        Horner(u, v, degree, x - origin[0], y - origin[1], hx, hy);
        EXPECT_NEAR(hx, X, 1e-6) << x << " " << y;
        EXPECT_NEAR(hy, Y, 1e-6) << x << " " << y;
      }
  }
}

// cct against --transform, in a folder of its own.
class ProjHornerCommandTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    std::string input = "id,X,Y,x,y\n";
    for (const ControlPair& c : testing::TiedBlock().control)
      input += std::to_string(c.id) + "," + SeventeenDigits(c.X) + "," + SeventeenDigits(c.Y) +
               "," + SeventeenDigits(c.x) + "," + SeventeenDigits(c.y) + "\n";
    ASSERT_TRUE(testing::WriteBytes(Path("tied.csv"), QByteArray::fromStdString(input)));
  }

  // The pairs of numbers of each line of `text` (the first two of cct's
  // four columns; the two after the identifier of a points file).
  static std::vector<std::vector<double>> Rows(const QByteArray& text, bool identifier) {
    std::vector<std::vector<double>> rows;
    for (const QByteArray& line : text.split('\n')) {
      const QByteArray trimmed = line.trimmed();
      if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
      const QList<QByteArray> fields = trimmed.simplified().split(identifier ? ',' : ' ');
      const int first = identifier ? 1 : 0;
      if (fields.size() < first + 2) continue;
      bool xOk = false, yOk = false;
      const double x = fields[first].toDouble(&xOk), y = fields[first + 1].toDouble(&yOk);
      if (xOk && yOk) rows.push_back({x, y});  // not a header
    }
    return rows;
  }
};

TEST_F(ProjHornerCommandTest, CctReproducesTheTransformForwardAndInverse) {
  const QString cct = QStandardPaths::findExecutable(QStringLiteral("cct"));
  if (cct.isEmpty()) GTEST_SKIP() << "cct (PROJ's proj-bin) is not installed";
  // Measured points over and 1 km around the control points.
  std::string points = "id,x,y\n";
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j)
      points += std::to_string(100 + 10 * i + j) + "," + std::to_string(0.0 + 600.0 * i) + "," +
                std::to_string(0.0 + 600.0 * j) + "\n";
  ASSERT_TRUE(testing::WriteBytes(Path("points.csv"), QByteArray::fromStdString(points)));
  for (Model model : kHornerModels) {
    const QString name = QString::fromLatin1(PropertiesOf(model).batchName.data());
    SCOPED_TRACE(name.toStdString());
    const testing::ProgramRun exported =
        Batch({QStringLiteral("--model"), name, QStringLiteral("--export"), QStringLiteral("proj"),
               QStringLiteral("@tied.csv")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    ASSERT_TRUE(exported.out.startsWith("+proj=horner ")) << exported.out.toStdString();
    const QStringList operation =
        QString::fromUtf8(exported.out).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // Forward: --transform with 6 decimals against cct on the same points.
    ASSERT_EQ(
        Batch({QStringLiteral("--model"), name, QStringLiteral("--decimals"), QStringLiteral("6"),
               QStringLiteral("--transform"), QStringLiteral("@points.csv"),
               QStringLiteral("@tied.csv"), QStringLiteral("@forward.csv")})
            .exitCode,
        0);
    const auto forward = Rows(testing::ReadBytes(Path("forward.csv")), true);
    std::string plain;
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j)
        plain += std::to_string(600.0 * i) + " " + std::to_string(600.0 * j) + "\n";
    ASSERT_TRUE(testing::WriteBytes(Path("plain.txt"), QByteArray::fromStdString(plain)));
    QStringList args = {QStringLiteral("-z"), QStringLiteral("0"),  QStringLiteral("-t"),
                        QStringLiteral("0"),  QStringLiteral("-d"), QStringLiteral("6")};
    const testing::ProgramRun ahead = testing::RunProgram(
        cct, QStringList(args) << operation << Path(QStringLiteral("plain.txt")));
    ASSERT_EQ(ahead.exitCode, 0) << ahead.err.toStdString();
    const auto proj = Rows(ahead.out, false);
    ASSERT_EQ(proj.size(), forward.size()) << ahead.out.toStdString();
    ASSERT_EQ(forward.size(), 49u);
    // 0.1 mm: what the export promises; both print 6 decimals.
    for (std::size_t k = 0; k < forward.size(); ++k) {
      EXPECT_NEAR(proj[k][0], forward[k][0], 1e-4) << k;
      EXPECT_NEAR(proj[k][1], forward[k][1], 1e-4) << k;
    }

    // Inverse: the reference points back through cct -I (PROJ iterates)
    // and through --transform --inverse.
    std::string reference = "id,X,Y\n", bare;
    for (std::size_t k = 0; k < forward.size(); ++k) {
      reference += std::to_string(k + 1) + "," + SeventeenDigits(forward[k][0]) + "," +
                   SeventeenDigits(forward[k][1]) + "\n";
      bare += SeventeenDigits(forward[k][0]) + " " + SeventeenDigits(forward[k][1]) + "\n";
    }
    ASSERT_TRUE(testing::WriteBytes(Path("reference.csv"), QByteArray::fromStdString(reference)));
    ASSERT_TRUE(testing::WriteBytes(Path("bare.txt"), QByteArray::fromStdString(bare)));
    ASSERT_EQ(Batch({QStringLiteral("--model"), name, QStringLiteral("--inverse"),
                     QStringLiteral("--decimals"), QStringLiteral("6"),
                     QStringLiteral("--transform"), QStringLiteral("@reference.csv"),
                     QStringLiteral("@tied.csv"), QStringLiteral("@back.csv")})
                  .exitCode,
              0);
    const auto back = Rows(testing::ReadBytes(Path("back.csv")), true);
    const testing::ProgramRun behind =
        testing::RunProgram(cct, QStringList(args) << QStringLiteral("-I") << operation
                                                   << Path(QStringLiteral("bare.txt")));
    ASSERT_EQ(behind.exitCode, 0) << behind.err.toStdString();
    const auto projBack = Rows(behind.out, false);
    ASSERT_EQ(projBack.size(), back.size()) << behind.out.toStdString();
    ASSERT_EQ(back.size(), 49u);
    for (std::size_t k = 0; k < back.size(); ++k) {
      EXPECT_NEAR(projBack[k][0], back[k][0], 1e-4) << k;
      EXPECT_NEAR(projBack[k][1], back[k][1], 1e-4) << k;
    }
  }
}

TEST_F(ProjHornerCommandTest, OnlyPROJTakesThemAndTheProjectiveNowhere) {
  struct Case {
    const char* model;
    const char* format;
    int exitCode;
  };
  const Case table[] = {
      {"bilinear", "proj", 0},    {"polynomial2", "proj", 0}, {"polynomial3", "proj", 0},
      {"projective", "proj", 2},  {"bilinear", "pdal", 2},    {"polynomial2", "worldfile", 2},
      {"polynomial3", "pdal", 2},
  };
  for (const Case& c : table) {
    const testing::ProgramRun r =
        Batch({QStringLiteral("--model"), QString::fromLatin1(c.model), QStringLiteral("--export"),
               QString::fromLatin1(c.format), QStringLiteral("@tied.csv")});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.model << " " << c.format << " " << r.err.toStdString();
    EXPECT_EQ(r.out.isEmpty(), c.exitCode != 0) << c.model << " " << c.format;
  }
}

}  // namespace
}  // namespace coordconv::pointfile
