#include "output/AnalysisLines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "adjust/ModelRegistry.h"
#include "output/AnalysisTexts.h"
#include "output/FormatNumber.h"
#include "output/ModelTexts.h"

namespace coordconv {
namespace {

namespace t = analysis_texts;

// The family-wise significance level of the model comparison (as the
// comparison's verdicts are made, ModelComparison.h).
constexpr double kTestAlpha = 0.05;

QString KindName(Model model) { return CatalogueText(TextsOf(model).name); }

// The model's name after "έναντι".
QString Genitive(Model model) { return CatalogueText(TextsOf(model).genitive); }

QString Capitalised(const QString& word) { return word.left(1).toUpper() + word.mid(1); }

QString Id(std::int32_t id) { return QString::number(id); }

class LineBuilder {
 public:
  LineBuilder& Words(const QString& text) { return Add(text, QString()); }
  LineBuilder& Figure(const QString& text, const QString& tip) { return Add(text, tip); }
  AnalysisLine Done() { return std::move(line_); }

 private:
  LineBuilder& Add(const QString& text, const QString& tip) {
    line_.segments.push_back({text, tip});
    return *this;
  }
  AnalysisLine line_;
};

const QString kGap = QStringLiteral("   ");

// As many of the identifiers as the panel's width holds, then how many
// more.
QString ShortList(const QStringList& ids) {
  constexpr qsizetype kListCharacters = 32;
  QString list = ids.first();
  qsizetype shown = 1;
  while (shown < ids.size() && list.size() + 2 + ids[shown].size() <= kListCharacters)
    list += t::Separator() + ids[shown++];
  if (shown < ids.size()) list += t::AndMore(ids.size() - shown);
  return list;
}

void RedundancyLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  const QString rTip = t::RedundancyTip(a.n, a.unknowns);
  LineBuilder line;
  line.Figure(t::Redundancy(a.redundancy), rTip).Words(kGap);
  if (!a.sigma0) {
    line.Figure(t::Sigma0Undefined(), t::Sigma0UndefinedTip());
  } else {
    // Three significant digits at least, so that a small s0 does not read
    // as zero; an exact fit's rounding noise as zero.
    int decimals = 3;
    if (!a.exact && *a.sigma0 > 0.0 && std::isfinite(*a.sigma0))
      decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(*a.sigma0))), 3, 12);
    line.Figure(t::Sigma0(FixedNumber(*a.sigma0, decimals, d)), t::Sigma0Tip());
  }
  out.push_back(line.Done());
  if (a.exact && a.redundancy > 0)
    out.push_back(LineBuilder().Figure(t::ExactFit(), t::ExactFitTip()).Done());
}

// The global test of vtpv against chi^2(r): a-priori precision only.
void GlobalTestLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  if (!a.globalTest) return;
  const Solution::GlobalTest& g = *a.globalTest;
  out.push_back(LineBuilder()
                    .Figure(t::GlobalTest(FixedNumber(g.vtpv, 3, d), g.df), t::GlobalTestTip(g.df))
                    .Done());
  const QString bounds = t::ChiSquareBounds(FixedNumber(0.025, 3, d), FixedNumber(0.975, 3, d),
                                            FixedNumber(g.lower, 3, d), FixedNumber(g.upper, 3, d));
  out.push_back(LineBuilder()
                    .Words(kGap)
                    .Figure((g.passed ? t::WithinBounds() : t::OutsideBounds()) + bounds,
                            g.passed ? t::GlobalPassedTip() : t::GlobalFailedTip())
                    .Done());
}

// The rotation of the similarity and of the rigid: in gon with its
// standard deviation, and in degrees.
AnalysisLine RotationLine(double gon, const std::optional<double>& gonSd, double deg, QChar d,
                          const QString& tip) {
  QString rotation = t::Rotation(FixedNumber(gon, 5, d));
  if (gonSd) rotation += t::PlusMinus() + FixedNumber(*gonSd, 5, d);
  rotation += t::InDegrees(FixedNumber(deg, 5, d));
  return LineBuilder().Figure(rotation, tip).Done();
}

void SimilarityLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  if (!a.similarity) return;
  const SimilarityParameters& p = *a.similarity;
  QString scale = t::Scale(FixedNumber(p.scale, 8, d));
  if (p.scaleSd) scale += t::PlusMinus() + FixedNumber(*p.scaleSd, 8, d);
  out.push_back(LineBuilder().Figure(scale, t::ScaleTip()).Done());
  out.push_back(
      RotationLine(p.rotationGon, p.rotationGonSd, p.rotationDeg, d, t::SimilarityRotationTip()));
}

void RigidLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  if (!a.rigid) return;
  const RigidParameters& p = *a.rigid;
  out.push_back(
      RotationLine(p.rotationGon, p.rotationGonSd, p.rotationDeg, d, t::RigidRotationTip()));
}

// Baarda's w test, in force with a-priori precision.
void WTestLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  const PointAnalysis* largest = nullptr;
  bool inX = true;
  double wmax = -1.0;
  for (const PointAnalysis& p : a.points) {
    if (p.wX && std::fabs(*p.wX) > wmax) {
      wmax = std::fabs(*p.wX);
      largest = &p;
      inX = true;
    }
    if (p.wY && std::fabs(*p.wY) > wmax) {
      wmax = std::fabs(*p.wY);
      largest = &p;
      inX = false;
    }
  }
  LineBuilder line;
  bool any = false;
  if (largest != nullptr) {
    line.Figure(
        t::LargestW(FixedNumber(wmax, 2, d), Id(largest->id), inX ? t::AxisX() : t::AxisY()),
        t::LargestWTip());
    any = true;
  }
  if (a.criticalW) {
    if (any) line.Words(kGap);
    line.Figure(t::CriticalW(FixedNumber(*a.criticalW, 2, d)),
                t::CriticalWTip(FixedNumber(0.1, 1, d)));
    any = true;
  }
  if (any) out.push_back(line.Done());
  if (!a.criticalW || largest == nullptr) {
    out.push_back(LineBuilder().Figure(t::WTestNotDone(), t::WTestNotDoneTip()).Done());
  } else if (a.suspect && *a.suspect < a.points.size()) {
    out.push_back(LineBuilder()
                      .Figure(t::SuspectPoint(Id(a.points[*a.suspect].id)), t::SuspectWTip())
                      .Done());
  } else {
    out.push_back(LineBuilder().Figure(t::NoSuspect(), t::NoSuspectWTip()).Done());
  }
}

// The largest minimal detectable bias, with its point.
void MdbLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  const PointAnalysis* largest = nullptr;
  bool inX = true;
  double mdb = -1.0;
  for (const PointAnalysis& p : a.points) {
    if (p.mdbX && std::isfinite(*p.mdbX) && *p.mdbX > mdb) {
      mdb = *p.mdbX;
      largest = &p;
      inX = true;
    }
    if (p.mdbY && std::isfinite(*p.mdbY) && *p.mdbY > mdb) {
      mdb = *p.mdbY;
      largest = &p;
      inX = false;
    }
  }
  if (largest == nullptr) {
    // No point has a finite MDB although the fit could give one (s0 or an
    // a-priori sigma): every point is out of reach of the test.
    if (a.points.empty() || (!a.sigma0 && !a.apriori) || a.exact) return;
    QStringList all;
    for (const PointAnalysis& p : a.points)
      if (p.MdbUnbounded()) all.append(Id(p.id));
    if (all.isEmpty()) return;
    out.push_back(LineBuilder()
                      .Figure(t::UnboundedMdb(ShortList(all), all.size()),
                              t::UnboundedMdbTip(FixedNumber(kTauMinRedundancy, 3, d)))
                      .Done());
    return;
  }
  out.push_back(LineBuilder()
                    .Figure(t::LargestMdb(FixedNumber(mdb, 3, d), Id(largest->id),
                                          inX ? t::AxisX() : t::AxisY()),
                            t::LargestMdbTip())
                    .Done());
  // The points where no blunder can be found are the ones that most need
  // the warning: the largest finite MDB leaves them out.
  QStringList unbounded;
  for (const PointAnalysis& p : a.points)
    if (p.MdbUnbounded()) unbounded.append(Id(p.id));
  if (unbounded.isEmpty()) return;
  out.push_back(LineBuilder()
                    .Figure(t::UnboundedMdb(ShortList(unbounded), unbounded.size()),
                            t::UnboundedMdbTip(FixedNumber(kTauMinRedundancy, 3, d)))
                    .Done());
}

void OutlierLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  const QString percent = FixedNumber(100.0 * a.alpha, 0, d);
  const QString noneTip = t::NoSuspectTauTip(percent);
  if (a.exact) {
    out.push_back(LineBuilder().Figure(t::OutlierTestExact(), t::OutlierTestExactTip()).Done());
    return;
  }
  if (a.outlierMethod == Solution::OutlierMethod::W) {
    WTestLines(a, d, out);
    return;
  }
  LineBuilder line;
  bool any = false;
  if (a.largestTau && *a.largestTau < a.points.size()) {
    const PointAnalysis& p = a.points[*a.largestTau];
    const double tx = p.tauX ? std::fabs(*p.tauX) : -1.0;
    const double ty = p.tauY ? std::fabs(*p.tauY) : -1.0;
    const bool inX = tx >= ty;
    line.Figure(
        t::LargestTau(FixedNumber(inX ? tx : ty, 2, d), Id(p.id), inX ? t::AxisX() : t::AxisY()),
        t::LargestTauTip());
    any = true;
  }
  if (a.criticalTau) {
    if (any) line.Words(kGap);
    line.Figure(t::CriticalTau(FixedNumber(*a.criticalTau, 2, d)), t::CriticalTauTip(percent));
    any = true;
  }
  if (any) out.push_back(line.Done());

  if (!a.criticalTau) {
    out.push_back(LineBuilder().Figure(t::OutlierTestTooFew(), t::OutlierTestTooFewTip()).Done());
  } else if (a.suspect && *a.suspect < a.points.size()) {
    out.push_back(LineBuilder()
                      .Figure(t::SuspectPoint(Id(a.points[*a.suspect].id)), t::SuspectTauTip())
                      .Done());
  } else {
    out.push_back(LineBuilder().Figure(t::NoSuspect(), noneTip).Done());
  }
}

void WeakLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  QStringList ids;
  for (const PointAnalysis& p : a.points)
    if (p.Weak()) ids.append(Id(p.id));
  if (ids.isEmpty()) return;
  const QString list = ShortList(ids);
  out.push_back(
      LineBuilder()
          .Figure(t::WeakPoints(list), t::WeakPointsTip(FixedNumber(kWeakRedundancy, 2, d)))
          .Done());
}

// The check points: how many, the RMS of their discrepancies and the
// largest one; beside them the RMS of the leave-one-out residuals of the
// points in the fit, the same measure from the points themselves. Nothing
// without check points, so that the lines of a plain fit stay as they were.
void CheckPointLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  if (a.checkPoints.empty() || !a.checkRms) return;
  const CheckPointResult* largest = &a.checkPoints.front();
  for (const CheckPointResult& c : a.checkPoints)
    if (std::hypot(c.dX, c.dY) > std::hypot(largest->dX, largest->dY)) largest = &c;
  const auto count = static_cast<int>(a.checkPoints.size());
  out.push_back(LineBuilder()
                    .Figure(t::CheckPoints(count), t::CheckPointsTip())
                    .Words(kGap)
                    .Figure(t::CheckRms(FixedNumber(*a.checkRms, 3, d)), t::CheckRmsTip())
                    .Done());
  out.push_back(
      LineBuilder()
          .Figure(t::LargestDeviation(FixedNumber(std::hypot(largest->dX, largest->dY), 3, d),
                                      Id(largest->id)),
                  t::LargestDeviationTip())
          .Done());
  if (!a.looRms) return;
  out.push_back(LineBuilder()
                    .Figure(t::LeaveOneOutRms(FixedNumber(*a.looRms, 3, d)), t::LeaveOneOutRmsTip())
                    .Done());
}

// The identifier of the suspect point of the model's own outlier test, when
// the comparison holds the model and its test has one.
std::optional<std::int32_t> SuspectOf(const Solution& a, Model model) {
  for (const ModelSummary& m : a.models)
    if (m.model == model) return m.suspect;
  return std::nullopt;
}

// The longest "X έναντι Y: " that still leaves room for the figures on
// its line.
constexpr qsizetype kLongPair = 30;

void ComparisonLines(const Solution& a, QChar d, std::vector<AnalysisLine>& out) {
  const QString headTip = t::ComparisonTip();
  if (a.tests.empty()) {
    out.push_back(LineBuilder().Figure(t::ComparisonTooFew(), headTip).Done());
    return;
  }
  out.push_back(LineBuilder().Figure(t::ComparisonHead(), headTip).Done());
  // Several tests on the same points: their verdicts come from Holm's
  // step-down, at one level for them all.
  const auto family = std::count_if(a.tests.begin(), a.tests.end(),
                                    [](const ModelTest& test) { return test.p.has_value(); });
  if (family > 1)
    out.push_back(
        LineBuilder()
            .Figure(t::FamilyLevel(static_cast<int>(family), FixedNumber(100.0 * kTestAlpha, 0, d)),
                    t::FamilyLevelTip(FixedNumber(100.0 * kTestAlpha, 0, d)))
            .Done());
  for (const ModelTest& test : a.tests) {
    LineBuilder line;
    const QString pair = t::Pair(Capitalised(KindName(test.to)), Genitive(test.from));
    if (pair.size() > kLongPair) {
      // The polynomials' long names: the figures go on a line of their own,
      // so that the line keeps to the panel.
      out.push_back(LineBuilder().Words(pair.trimmed()).Done());
      line.Words(kGap);
    } else {
      line.Words(pair);
    }
    const QString article = CatalogueText(TextsOf(test.to).article);
    if (test.largerExact || !test.F || !test.p) {
      line.Figure(t::FitsExactly(article, KindName(test.to)),
                  t::FitsExactlyTip(Capitalised(article), KindName(test.to)));
    } else {
      // Fewer decimals as F grows, so that the line keeps to the panel.
      const int decimals = *test.F < 10.0 ? 2 : (*test.F < 1000.0 ? 1 : 0);
      line.Figure(t::FValue(FixedNumber(*test.F, decimals, d)),
                  t::FTip(test.df1, test.df2) +
                      // Approximate for a model not linear in its unknowns.
                      (ModelOf(test.to).LinearInUnknowns()
                           ? QString()
                           : CatalogueText(TextsOf(test.to).comparisonNote)))
          .Words(t::Separator());
      const QString p = *test.p < 0.001 ? t::PBelow(FixedNumber(0.001, 3, d))
                                        : t::PValue(FixedNumber(*test.p, 3, d));
      line.Figure(p, t::PTip(FixedNumber(kTestAlpha, 2, d)));
      // A blunder that the smaller model's own outlier test finds distorts
      // its fit, and the larger model absorbs it: the test then tells of the
      // blunder, not of the models, and says so on a line of its own.
      if (const std::optional<std::int32_t> suspect = SuspectOf(a, test.from)) {
        out.push_back(line.Done());
        out.push_back(LineBuilder()
                          .Words(kGap)
                          .Figure(t::Unreliable(Id(*suspect)), t::UnreliableTip(Id(*suspect)))
                          .Done());
        continue;
      }
      line.Words(t::Separator()).Words(test.significant ? t::Improvement() : t::NoImprovement());
    }
    out.push_back(line.Done());
  }
}

// The file's new points only: the check points and the points left out,
// which the solution transforms beside them, are no new points.
void NewPointLines(const Solution& a, std::vector<AnalysisLine>& out) {
  const QString tip = t::NewPointsTip();
  QStringList outOfRange, beyondHorizon;
  int total = 0;
  for (const NewPointAnalysis& p : a.newPoints) {
    if (p.kind != NewPointAnalysis::Kind::New) continue;
    ++total;
    if (p.status == NewPointAnalysis::Status::OutOfRange) outOfRange.append(Id(p.id));
    if (p.status == NewPointAnalysis::Status::BeyondHorizon) beyondHorizon.append(Id(p.id));
  }
  if (total == 0) {
    out.push_back(LineBuilder().Figure(t::NoNewPoints(), tip).Done());
    return;
  }
  const QString count =
      a.newPointsOutside == 0 ? t::NoneOutside(total) : t::SomeOutside(a.newPointsOutside, total);
  out.push_back(LineBuilder().Figure(t::NewPointsOutside(count), tip).Done());
  if (!outOfRange.isEmpty())
    out.push_back(
        LineBuilder()
            .Figure(t::NewPointsOutOfRange(ShortList(outOfRange)), t::NewPointsOutOfRangeTip())
            .Done());
  if (!beyondHorizon.isEmpty())
    out.push_back(LineBuilder()
                      .Figure(t::NewPointsBeyondHorizon(ShortList(beyondHorizon)),
                              t::NewPointsBeyondHorizonTip())
                      .Done());
}

}  // namespace

QString AnalysisLine::Text() const {
  QString text;
  for (const AnalysisSegment& s : segments) text += s.text;
  return text;
}

QString FixedNumber(double value, int decimals, QChar decimalSeparator) {
  // A figure too large for its decimals to mean anything (the w of a σ of
  // 1e-30, say) in four significant digits and its power of ten, so that it
  // fits beside the others.
  if (std::isfinite(value) && std::abs(value) >= kLargestFixed) {
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 3);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(written.ptr - buffer));
    text.replace(u'.', decimalSeparator);
    return text;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 12) decimals = 12;
  std::string pattern = "0";
  if (decimals > 0) pattern += '.' + std::string(static_cast<std::size_t>(decimals), '0');
  return FormatNumber(value, pattern, decimalSeparator);
}

QString RoleName(Role role) {
  switch (role) {
    case Role::Control:
      return analysis_texts::RoleControl();
    case Role::Check:
      return analysis_texts::RoleCheck();
    case Role::Excluded:
      return analysis_texts::RoleExcluded();
  }
  return {};
}

QStringList SnoopingStepLines(const Snooping& s, QChar d) {
  const QString statistic = s.solution.outlierMethod == Solution::OutlierMethod::W
                                ? analysis_texts::WStatistic()
                                : analysis_texts::TauStatistic();
  QStringList lines;
  for (const SnoopStep& step : s.removed)
    lines.append(analysis_texts::SnoopRemoved(step.id, statistic, FixedNumber(step.statistic, 2, d),
                                              FixedNumber(step.critical, 2, d)));
  for (const std::int32_t id : s.reinserted) lines.append(analysis_texts::SnoopReinserted(id));
  const Solution& last = s.solution;
  if (s.removed.empty()) {
    if (last.suspect && *last.suspect < last.points.size())
      lines.append(analysis_texts::SnoopSuspectStays(last.points[*last.suspect].id));
    else
      lines.append(analysis_texts::SnoopNoSuspect());
  } else if (s.excluded.empty()) {
    lines.append(analysis_texts::SnoopNoneExcluded());
  } else {
    QStringList ids;
    for (const std::int32_t id : s.excluded) ids.append(QString::number(id));
    lines.append(analysis_texts::SnoopExcludedNow(ids.join(analysis_texts::Separator())));
  }
  return lines;
}

std::vector<AnalysisLine> AnalysisLines(const Solution& a, QChar decimalSeparator,
                                        AnalysisLineOptions options) {
  std::vector<AnalysisLine> out;
  RedundancyLines(a, decimalSeparator, out);
  GlobalTestLines(a, decimalSeparator, out);
  SimilarityLines(a, decimalSeparator, out);
  RigidLines(a, decimalSeparator, out);
  OutlierLines(a, decimalSeparator, out);
  WeakLines(a, decimalSeparator, out);
  if (options.mdb || a.apriori) MdbLines(a, decimalSeparator, out);
  CheckPointLines(a, decimalSeparator, out);
  ComparisonLines(a, decimalSeparator, out);
  NewPointLines(a, out);
  return out;
}

QStringList AnalysisText(const std::vector<AnalysisLine>& lines) {
  QStringList text;
  for (const AnalysisLine& l : lines) text.append(l.Text());
  return text;
}

}  // namespace coordconv
