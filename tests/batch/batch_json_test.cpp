// The batch command's --json: the keys, the figures (to the bit those of the
// analysis shown beside the results in the windows, whose agreement with the
// exact analysis tests/adjust/analysis_test.cpp checks), the nulls of exact
// fits, numbers as the shortest text that reads back, and the failures with
// nothing on standard output.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "adjust/Solution.h"
#include "commands/ComputeTransformation.h"
#include "files/Cp1253.h"
#include "input/ReadControlFile.h"
#include "tests/support/ControlFiles.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::FakeWindowing;
using testing::ProgramRun;
using testing::SourcePath;
using testing::WriteBytes;

// The 14-point similarity case of tests/adjust/analysis_test.cpp as a file:
// 13 control points close together, 500 far out with 19 cm on its known X;
// then three new points, the first two inside the control area.
constexpr char kHiddenBlunder[] =
    "14 points with 19 cm on the far-out one\r\n"
    "101,481250.000,4203180.000\r\n102,481310.000,4203180.000\r\n103,481190.000,4203180.000\r\n"
    "104,481250.000,4203240.000\r\n105,481250.000,4203120.000\r\n106,481292.000,4203222.000\r\n"
    "107,481208.000,4203222.000\r\n108,481292.000,4203138.000\r\n109,481208.000,4203138.000\r\n"
    "110,481270.000,4203155.000\r\n111,481225.000,4203195.000\r\n112,481280.000,4203200.000\r\n"
    "113,481235.000,4203145.000\r\n500,481698.190,4203516.000\r\n"
    "101,1500.007,2299.996\r\n102,1557.309,2317.734\r\n103,1442.687,2282.261\r\n"
    "104,1482.271,2357.327\r\n105,1517.725,2242.681\r\n106,1527.719,2352.531\r\n"
    "107,1447.459,2327.717\r\n108,1552.538,2272.284\r\n109,1472.290,2247.457\r\n"
    "110,1526.503,2282.030\r\n111,1471.683,2306.936\r\n112,1522.755,2327.974\r\n"
    "113,1496.005,2262.139\r\n500,1828.680,2753.368\r\n"
    "900,1500.000,2300.000\r\n901,1664.340,2526.680\r\n902,2100.000,2800.000\r\n0,0,0\r\n";

class BatchJsonTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("blunder.txt"), kHiddenBlunder));
    ASSERT_TRUE(WriteBytes(Path("collinear.txt"), testing::kCollinearFile));
    ASSERT_TRUE(WriteBytes(Path("thrice.txt"), testing::kThriceFile));
  }
};

QString Example() { return SourcePath(QStringLiteral("examples/example.txt")); }

// The analysis the windows show for the file and model.
std::optional<Solution> ShownInTheWindows(const QString& input, int kind) {
  ProgramState s;
  FakeWindowing w;
  s.InputFileName = input;
  s.FileChosen[1] = true;
  if (!ReadControlFile(s, w)) return std::nullopt;
  s.TransformKind = static_cast<std::int16_t>(kind);
  std::int16_t status = 1;
  ComputeTransformation(s, w, status);
  if (status != 0 || w.analyses.size() != 1) return std::nullopt;
  return w.analyses.front();
}

std::set<QString> Keys(const QJsonObject& o) {
  const QStringList keys = o.keys();
  return {keys.begin(), keys.end()};
}

std::set<QString> KeySet(std::initializer_list<const char*> names) {
  std::set<QString> out;
  for (const char* n : names) out.insert(QString::fromLatin1(n));
  return out;
}

// A figure that may be null.
void ExpectFigure(const QJsonValue& v, const std::optional<double>& expected, const char* what) {
  if (!expected) {
    EXPECT_TRUE(v.isNull()) << what;
    return;
  }
  ASSERT_TRUE(v.isDouble()) << what;
  EXPECT_EQ(v.toDouble(), *expected) << what;
}

// The figures of an object, each by its key.
void ExpectFigures(const QJsonObject& o,
                   std::initializer_list<std::pair<const char*, std::optional<double>>> figures) {
  for (const auto& [key, expected] : figures) ExpectFigure(o[QLatin1String(key)], expected, key);
}

QJsonObject Parse(const ProgramRun& r) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
  EXPECT_TRUE(doc.isObject());
  return doc.object();
}

// Every key, and every figure to the bit that of the analysis shown in the
// windows for the same file and model.
void ExpectTheAnalysis(const QJsonObject& o, const Solution& a, const QString& title) {
  std::set<QString> top = KeySet({"title",
                                  "model",
                                  "control_points",
                                  "unknowns",
                                  "redundancy",
                                  "coefficients",
                                  "coefficient_sd",
                                  "vtv",
                                  "sigma0",
                                  "sigma_x",
                                  "sigma_y",
                                  "rms",
                                  "points",
                                  "outlier_test",
                                  "models",
                                  "tests",
                                  "new_points",
                                  "loo_rms",
                                  "excluded",
                                  "check_points",
                                  "check_rms",
                                  "apriori",
                                  "vtpv",
                                  "global_test",
                                  "ellipse_confidence_scale",
                                  "correlation"});
  if (a.model == Model::Similarity) top.insert(QStringLiteral("similarity"));
  EXPECT_EQ(Keys(o), top);
  EXPECT_EQ(o[u"title"].toString(), title);
  const auto models = [](Model m) { return QString::fromLatin1(PropertiesOf(m).jsonKey); };
  EXPECT_EQ(o[u"model"].toString(), models(a.model));
  EXPECT_EQ(o[u"control_points"].toInt(), a.n);
  EXPECT_EQ(o[u"unknowns"].toInt(), a.unknowns);
  EXPECT_EQ(o[u"redundancy"].toInt(), a.redundancy);

  const QJsonObject coefficients = o[u"coefficients"].toObject();
  EXPECT_EQ(Keys(coefficients), KeySet({"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4"}));
  std::set<QString> estimated = KeySet({"A1", "A2", "A3", "B1", "B2", "B3"});
  if (a.model == Model::Bilinear) estimated.insert({QStringLiteral("A4"), QStringLiteral("B4")});
  EXPECT_EQ(o[u"coefficient_sd"].isNull(), a.redundancy == 0);
  if (a.redundancy > 0) {
    EXPECT_EQ(Keys(o[u"coefficient_sd"].toObject()), estimated);
  }
  for (std::size_t k = 1; k <= 4; ++k) {
    const QString A = QStringLiteral("A%1").arg(k), B = QStringLiteral("B%1").arg(k);
    EXPECT_EQ(coefficients[A].toDouble(), a.A[k - 1]);
    EXPECT_EQ(coefficients[B].toDouble(), a.B[k - 1]);
    if (a.redundancy > 0 && estimated.count(A)) {
      ExpectFigure(o[u"coefficient_sd"].toObject()[A], a.sdA[k - 1], "sd A");
      ExpectFigure(o[u"coefficient_sd"].toObject()[B], a.sdB[k - 1], "sd B");
    }
  }
  ExpectFigures(o, {{"vtv", a.vtv},
                    {"sigma0", a.sigma0},
                    {"sigma_x", a.sigmaX},
                    {"sigma_y", a.sigmaY},
                    {"rms", a.rms},
                    {"loo_rms", a.looRms},
                    {"check_rms", a.checkRms}});
  EXPECT_TRUE(o[u"excluded"].toArray().isEmpty());
  EXPECT_TRUE(o[u"check_points"].toArray().isEmpty());

  // Unit weights: no a-priori precision and no global test; vtpv is vtv.
  EXPECT_FALSE(a.apriori);
  EXPECT_TRUE(o[u"apriori"].isNull());
  EXPECT_TRUE(o[u"global_test"].isNull());
  ExpectFigures(o, {{"vtpv", a.vtpv}, {"ellipse_confidence_scale", a.ellipseConfidenceScale}});
  EXPECT_EQ(o[u"vtpv"].toDouble(), a.vtv);

  const QJsonObject correlation = o[u"correlation"].toObject();
  EXPECT_EQ(Keys(correlation), KeySet({"unknowns", "matrix"}));
  const QJsonArray unknowns = correlation[u"unknowns"].toArray();
  ASSERT_EQ(unknowns.size(), static_cast<qsizetype>(a.correlation.unknowns.size()));
  for (qsizetype j = 0; j < unknowns.size(); ++j)
    EXPECT_EQ(unknowns[j].toString().toStdString(),
              a.correlation.unknowns[static_cast<std::size_t>(j)]);
  const QJsonArray matrix = correlation[u"matrix"].toArray();
  ASSERT_EQ(matrix.size(), static_cast<qsizetype>(a.correlation.matrix.size()));
  for (qsizetype j = 0; j < matrix.size(); ++j) {
    const QJsonArray row = matrix[j].toArray();
    const std::vector<double>& expected = a.correlation.matrix[static_cast<std::size_t>(j)];
    ASSERT_EQ(row.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype k = 0; k < row.size(); ++k)
      ExpectFigure(row[k], expected[static_cast<std::size_t>(k)], "correlation");
  }

  if (a.similarity) {
    const QJsonObject sim = o[u"similarity"].toObject();
    EXPECT_EQ(Keys(sim),
              KeySet({"scale", "scale_sd", "rotation_gon", "rotation_gon_sd", "rotation_deg"}));
    ExpectFigures(sim, {{"scale", a.similarity->scale},
                        {"scale_sd", a.similarity->scaleSd},
                        {"rotation_gon", a.similarity->rotationGon},
                        {"rotation_gon_sd", a.similarity->rotationGonSd},
                        {"rotation_deg", a.similarity->rotationDeg}});
  }

  const QJsonArray points = o[u"points"].toArray();
  ASSERT_EQ(points.size(), static_cast<qsizetype>(a.points.size()));
  for (qsizetype k = 0; k < points.size(); ++k) {
    const QJsonObject p = points[k].toObject();
    const PointAnalysis& e = a.points[static_cast<std::size_t>(k)];
    SCOPED_TRACE("points[" + std::to_string(k) + "]");
    EXPECT_EQ(
        Keys(p),
        KeySet({"position",  "id",        "vx",        "vy",    "redundancy_x", "redundancy_y",
                "tau_x",     "tau_y",     "loo_x",     "loo_y", "sigma",        "w_x",
                "w_y",       "blunder_x", "blunder_y", "mdb_x", "mdb_y",        "mdb_unbounded",
                "sigma_own", "suspect"}));
    EXPECT_EQ(p[u"mdb_unbounded"].toBool(), e.MdbUnbounded());
    EXPECT_EQ(p[u"sigma_own"].toBool(), e.sigmaOwn);
    EXPECT_EQ(p[u"position"].toInt(), k + 1);
    EXPECT_EQ(p[u"id"].toInt(), e.id);
    ExpectFigures(p, {{"vx", e.vx},
                      {"vy", e.vy},
                      {"redundancy_x", e.redundancyX},
                      {"redundancy_y", e.redundancyY},
                      {"tau_x", e.tauX},
                      {"tau_y", e.tauY},
                      {"loo_x", e.looX},
                      {"loo_y", e.looY},
                      {"blunder_x", e.blunderX},
                      {"blunder_y", e.blunderY},
                      {"mdb_x", e.mdbX},
                      {"mdb_y", e.mdbY}});
    // No a-priori sigma: no sigma and no w.
    for (const char* key : {"sigma", "w_x", "w_y"})
      EXPECT_TRUE(p[QLatin1String(key)].isNull()) << key;
    EXPECT_EQ(p[u"suspect"].toBool(), e.suspect);
    EXPECT_TRUE(p[u"suspect"].isBool());
  }

  const QJsonObject outlier = o[u"outlier_test"].toObject();
  EXPECT_EQ(Keys(outlier), KeySet({"method", "alpha", "critical_tau", "critical_w", "suspect"}));
  EXPECT_EQ(outlier[u"method"].toString(), QStringLiteral("tau"));
  EXPECT_EQ(outlier[u"alpha"].toDouble(), 0.05);
  EXPECT_TRUE(outlier[u"critical_w"].isNull());
  ExpectFigure(outlier[u"critical_tau"], a.criticalTau, "critical_tau");
  if (a.suspect)
    EXPECT_EQ(outlier[u"suspect"].toInt(), a.points[*a.suspect].id);
  else
    EXPECT_TRUE(outlier[u"suspect"].isNull());

  const QJsonArray ms = o[u"models"].toArray();
  ASSERT_EQ(ms.size(), static_cast<qsizetype>(a.models.size()));
  for (qsizetype k = 0; k < ms.size(); ++k) {
    const QJsonObject m = ms[k].toObject();
    const ModelSummary& e = a.models[static_cast<std::size_t>(k)];
    SCOPED_TRACE("models[" + std::to_string(k) + "]");
    EXPECT_EQ(Keys(m), KeySet({"model", "redundancy", "vtv", "sigma0"}));
    EXPECT_EQ(m[u"model"].toString(), models(e.model));
    EXPECT_EQ(m[u"redundancy"].toInt(), e.redundancy);
    ExpectFigures(m, {{"vtv", e.vtv}, {"sigma0", e.sigma0}});
  }

  const QJsonArray tests = o[u"tests"].toArray();
  ASSERT_EQ(tests.size(), static_cast<qsizetype>(a.tests.size()));
  for (qsizetype k = 0; k < tests.size(); ++k) {
    const QJsonObject t = tests[k].toObject();
    const ModelTest& e = a.tests[static_cast<std::size_t>(k)];
    SCOPED_TRACE("tests[" + std::to_string(k) + "]");
    EXPECT_EQ(Keys(t), KeySet({"from", "to", "F", "df1", "df2", "p", "p_holm", "significant"}));
    EXPECT_EQ(t[u"significant"].toBool(), e.significant);
    EXPECT_EQ(t[u"from"].toString(), models(e.from));
    EXPECT_EQ(t[u"to"].toString(), models(e.to));
    EXPECT_EQ(t[u"df1"].toInt(), e.df1);
    EXPECT_EQ(t[u"df2"].toInt(), e.df2);
    ExpectFigures(t, {{"F", e.F}, {"p", e.p}, {"p_holm", e.pHolm}});
  }

  const QJsonArray news = o[u"new_points"].toArray();
  ASSERT_EQ(news.size(), static_cast<qsizetype>(a.newPoints.size()));
  for (qsizetype k = 0; k < news.size(); ++k) {
    const QJsonObject p = news[k].toObject();
    const NewPointAnalysis& e = a.newPoints[static_cast<std::size_t>(k)];
    SCOPED_TRACE("new_points[" + std::to_string(k) + "]");
    EXPECT_EQ(Keys(p), KeySet({"id", "x", "y", "X", "Y", "sd_X", "sd_Y", "inside", "ellipse",
                               "external_reliability", "kind", "status"}));
    EXPECT_EQ(p[u"status"].toString(), QStringLiteral("transformed"));
    EXPECT_EQ(p[u"id"].toInt(), e.id);
    ExpectFigures(
        p, {{"x", e.x}, {"y", e.y}, {"X", e.X}, {"Y", e.Y}, {"sd_X", e.sdX}, {"sd_Y", e.sdY}});
    EXPECT_EQ(p[u"inside"].toBool(), e.inside);
    EXPECT_TRUE(p[u"inside"].isBool());
    ExpectFigure(p[u"external_reliability"], e.externalReliability, "external_reliability");
    EXPECT_EQ(p[u"ellipse"].isNull(), !e.ellipse);
    if (e.ellipse) {
      const QJsonObject ellipse = p[u"ellipse"].toObject();
      EXPECT_EQ(Keys(ellipse), KeySet({"a", "b", "theta_gon"}));
      ExpectFigures(ellipse,
                    {{"a", e.ellipse->a}, {"b", e.ellipse->b}, {"theta_gon", e.ellipse->thetaGon}});
    }
  }
}

TEST_F(BatchJsonTest, PrintsTheAnalysisShownInTheWindows) {
  struct Case {
    const char* file;  // "@name" in the test's folder, or the example
    int kind;
    const char* title;
  };
  const Case cases[] = {
      {"example", 1, "Μετατροπή συντεταγμένων από το τσικάρι"},
      {"example", 2, "Μετατροπή συντεταγμένων από το τσικάρι"},
      {"example", 3, "Μετατροπή συντεταγμένων από το τσικάρι"},
      {"@blunder.txt", 1, "14 points with 19 cm on the far-out one"},
      {"@blunder.txt", 2, "14 points with 19 cm on the far-out one"},
      {"@blunder.txt", 3, "14 points with 19 cm on the far-out one"},
  };
  const char* models[] = {"", "similarity", "affine", "bilinear"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + models[c.kind]);
    const QString file = QString::fromUtf8(c.file);
    const QString input = file == QStringLiteral("example") ? Example() : Path(c.file + 1);
    const ProgramRun r = Batch({"--model", QString::fromLatin1(models[c.kind]), "--json", input});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    const std::optional<Solution> shown = ShownInTheWindows(input, c.kind);
    ASSERT_TRUE(shown);
    ExpectTheAnalysis(Parse(r), *shown, QString::fromUtf8(c.title));
  }
  // No report is written beside the input, and none in the folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 3);
}

// The help window's worked example with the affine model fits exactly: no
// tau, no critical value, no suspect, and a test with F and p null; with the
// bilinear model there is no redundancy.
TEST_F(BatchJsonTest, ExactFitsGiveNulls) {
  const QJsonObject affine = Parse(Batch({"--model", "affine", "--json", Example()}));
  EXPECT_TRUE(affine[u"outlier_test"].toObject()[u"critical_tau"].isNull());
  EXPECT_TRUE(affine[u"outlier_test"].toObject()[u"suspect"].isNull());
  for (const QJsonValue p : affine[u"points"].toArray()) {
    EXPECT_TRUE(p.toObject()[u"tau_x"].isNull());
    EXPECT_TRUE(p.toObject()[u"tau_y"].isNull());
    EXPECT_FALSE(p.toObject()[u"suspect"].toBool());
  }
  // rigid -> similarity has redundancy to test; similarity -> affine ends
  // at the exact affine fit.
  const QJsonArray tests = affine[u"tests"].toArray();
  ASSERT_EQ(tests.size(), 2);
  EXPECT_EQ(tests[1].toObject()[u"to"].toString(), QStringLiteral("affine"));
  EXPECT_TRUE(tests[1].toObject()[u"F"].isNull());
  EXPECT_TRUE(tests[1].toObject()[u"p"].isNull());
  EXPECT_EQ(affine[u"new_points"].toArray().size(), 7);

  const QJsonObject bilinear = Parse(Batch({"--model", "bilinear", "--json", Example()}));
  EXPECT_EQ(bilinear[u"redundancy"].toInt(), 0);
  EXPECT_TRUE(bilinear[u"sigma0"].isNull());
  EXPECT_TRUE(bilinear[u"coefficient_sd"].isNull());
  for (const QJsonValue p : bilinear[u"new_points"].toArray()) {
    EXPECT_TRUE(p.toObject()[u"sd_X"].isNull());
    EXPECT_TRUE(p.toObject()[u"sd_Y"].isNull());
  }
}

TEST_F(BatchJsonTest, NamesTheFarOutPointAsTheSuspect) {
  const QJsonObject o = Parse(Batch({"--model", "similarity", "--json", "@blunder.txt"}));
  EXPECT_EQ(o[u"outlier_test"].toObject()[u"suspect"].toInt(), 500);
  const QJsonArray news = o[u"new_points"].toArray();
  ASSERT_EQ(news.size(), 3);
  EXPECT_TRUE(news[0].toObject()[u"inside"].toBool());
  EXPECT_TRUE(news[1].toObject()[u"inside"].toBool());
  EXPECT_FALSE(news[2].toObject()[u"inside"].toBool());
}

// The significant digits of a number's text: no sign, point, exponent,
// leading or trailing zeros.
std::string Digits(const std::string& text) {
  std::string d;
  for (const char ch : text) {
    if (ch == 'e' || ch == 'E') break;
    if (ch >= '0' && ch <= '9') d += ch;
  }
  const auto first = d.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  d.erase(0, first);
  d.erase(d.find_last_not_of('0') + 1);
  return d;
}

TEST_F(BatchJsonTest, NumbersAreTheShortestTextThatReadsBack) {
  int numbers = 0;
  for (const char* model : {"similarity", "affine", "bilinear"}) {
    const ProgramRun r = Batch({"--model", model, "--json", "@blunder.txt"});
    ASSERT_EQ(r.exitCode, 0);
    const std::string text = r.out.toStdString();
    const std::regex number(R"(-?\d+(\.\d+)?([eE][+-]?\d+)?)");
    const std::regex valueStart(R"([:\[,]\s*$)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
         it != std::sregex_iterator(); ++it) {
      // Only values: the digits of keys ("A1") and of the title are not.
      const std::string before = text.substr(0, static_cast<std::size_t>(it->position()));
      if (!std::regex_search(before.substr(before.size() > 8 ? before.size() - 8 : 0), valueStart))
        continue;
      const std::string token = it->str();
      double v = 0.0;
      const auto parsed = std::from_chars(token.data(), token.data() + token.size(), v);
      ASSERT_EQ(parsed.ec, std::errc()) << token;
      char buf[64];
      const auto shortest = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
      EXPECT_EQ(Digits(token), Digits(std::string(buf, shortest.ptr))) << token;
      ++numbers;
    }
  }
  EXPECT_GT(numbers, 300);
}

TEST_F(BatchJsonTest, FailuresPrintNothingOnStandardOutput) {
  const QString rejected = QString::fromUtf16(kRejectedSolutionText) + u'\n';
  struct Case {
    QStringList args;
    int exitCode;
    const char* why;
  };
  const Case cases[] = {
      {{"--model", "affine", "--json", "@collinear.txt"}, 1, "singular normal equations"},
      {{"--model", "affine", "--json", "@thrice.txt"}, 1, "an identifier three times"},
      {{"--model", "affine", "--json", "@missing.txt"}, 3, "no such file"},
      {{"--model", "affine", "--json", "@blunder.txt", "@report.txt"}, 2, "a REPORT"},
      {{"--model", "affine", "--json"}, 2, "no INPUT"},
      {{"--model", "affine", "--json", "--append", "@blunder.txt"}, 2, "--append"},
      {{"--model", "affine", "--json", "--answer", "n", "@blunder.txt"}, 2, "--answer"},
      {{"--json", "@blunder.txt"}, 2, "no model"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.why;
    EXPECT_TRUE(r.out.isEmpty()) << c.why << ": " << r.out.constData();
    EXPECT_FALSE(r.err.isEmpty()) << c.why;
  }
  EXPECT_EQ(QString::fromUtf8(Batch(cases[0].args).err), rejected);
  EXPECT_FALSE(QFile::exists(Path("report.txt")));
  // The usage names the option.
  EXPECT_TRUE(Batch({"--help"}).out.contains("--json"));
}

}  // namespace
}  // namespace coordconv
