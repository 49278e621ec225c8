#include "output/Results.h"

#include <array>
#include <cmath>

#include "adjust/Cholesky.h"
#include "adjust/Models.h"
#include "output/PrintLine.h"
#include "output/SolutionAnalysis.h"
#include "state/ReadControlFile.h"

namespace coordconv {
namespace {

constexpr int kMaxControl = kPointTableLast / 2;
using Column = std::array<double, kMaxControl + 1>;

void Refuse(ProgramState& s, Windowing& w, const QString& message) {
  w.MessageBox(message);
  s.SolutionCurrent = false;
  w.ClearMainWindow();
}

}  // namespace

void ShowResultsHeader(ProgramState& s, Windowing& w) {
  w.ShowResultsWindow();
  DrawingSurface& surface = w.ResultsSurface();
  surface.Clear();
  PrintTarget target{&surface, nullptr, w.DecimalSeparator()};
  PrintLine(target, TextLine(s.Title));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, TextLine(ModelName(s.TransformKind)));
  PrintLine(target, TextLine(QStringLiteral(" ")));
}

void ComputeTransformation(ProgramState& s, Windowing& w, std::int16_t& Status) {
  Status = 1;
  const QString rejected = QString::fromUtf16(kRejectedSolutionText);

  // A file in which an identifier occurs three times or more makes more
  // pairs than it has records for: its control block cannot be paired.
  if (const std::int32_t id = FirstTripledIdentifier(s.PointId, RecordCountOf(s)); id != 0) {
    Refuse(s, w, RepeatedPointMessage(id));
    return;
  }
  const int n = s.ControlCount;
  if (n < 0 || n > kMaxControl) {
    Refuse(s, w, rejected);
    return;
  }

  // Control point i: known at record i, measured at record n + i.
  Column knownX{}, knownY{}, measX{}, measY{};
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto m = static_cast<std::size_t>(n + i);
    knownX[k] = s.PointX[k];
    knownY[k] = s.PointY[k];
    measX[k] = s.PointX[m];
    measY[k] = s.PointY[m];
  }

  if (s.TransformKind < 1 || s.TransformKind > 3) {
    Refuse(s, w, rejected);
    return;
  }
  const ControlPoints points{n, knownX, knownY, measX, measY};
  const Coefficients c = FitModel(s.TransformKind, points, Status);
  if (Status != kSolveOk) {
    Refuse(s, w, rejected);
    return;
  }

  // Residuals and standard errors, kept aside until they are known to be
  // finite: absurd coordinates can overflow a solution that the pivot test
  // let through.
  Column vx{}, vy{};
  double sumVx2 = 0.0;
  double sumVy2 = 0.0;
  bool finite = true;
  for (int k = 1; k <= 4; ++k)
    finite = finite && std::isfinite(c.A[static_cast<std::size_t>(k)]) &&
             std::isfinite(c.B[static_cast<std::size_t>(k)]);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    vx[k] = ApplyCommonForm(c.A, measX[k], measY[k]) - knownX[k];
    vy[k] = ApplyCommonForm(c.B, measX[k], measY[k]) - knownY[k];
    sumVx2 = sumVx2 + vx[k] * vx[k];
    sumVy2 = sumVy2 + vy[k] * vy[k];
  }
  const double sigmaX = std::sqrt(sumVx2 / (n - 1));
  const double sigmaY = std::sqrt(sumVy2 / (n - 1));
  finite = finite && std::isfinite(sigmaX) && std::isfinite(sigmaY);
  if (!finite) {
    Status = kSolveSingular;
    Refuse(s, w, rejected);
    return;
  }

  for (int k = 1; k <= 4; ++k) {
    s.CoefA[static_cast<std::size_t>(k)] = c.A[static_cast<std::size_t>(k)];
    s.CoefB[static_cast<std::size_t>(k)] = c.B[static_cast<std::size_t>(k)];
  }
  ShowResultsHeader(s, w);
  PrintTarget target{&w.ResultsSurface(), nullptr, w.DecimalSeparator()};
  PrintLine(target, TextLine(QString::fromUtf16(kResidualsHeading)));
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    s.Residual[k][1] = vx[k];
    s.Residual[k][2] = vy[k];
    PrintLine(target, ResidualRow(i, vx[k], vy[k]));
  }
  s.SumVx2 = sumVx2;
  s.SumVy2 = sumVy2;
  PrintLine(target, EmptyLine());
  PrintLine(target, StandardErrorLine(sigmaX, sigmaY));
  PrintLine(target, EmptyLine());
  for (int k = 0; k < 4; ++k)
    PrintLine(target,
              CoefficientLine(QString::fromUtf16(kCoefficientLabels[static_cast<std::size_t>(k)]),
                              s.CoefA[static_cast<std::size_t>(k + 1)]));
  for (int k = 0; k < 4; ++k)
    PrintLine(target, CoefficientLine(
                          QString::fromUtf16(kCoefficientLabels[static_cast<std::size_t>(k + 4)]),
                          s.CoefB[static_cast<std::size_t>(k + 1)]));
  s.SolutionCurrent = true;

  // The analysis beside the results, before the question that asks about
  // them; it fits the same points again and cannot fail where the fit above
  // succeeded.
  std::int16_t analysed = 1;
  const FitAnalysis analysis = AnalyseSolution(s, analysed);
  if (analysed == kSolveOk) w.ShowAnalysis(analysis);

  const QString answer =
      w.InputBox(QString::fromUtf16(kAcceptancePrompt), kAcceptanceLeftTwips, kAcceptanceTopTwips);
  s.SolutionAccepted = !(answer == QStringLiteral("n") || answer == QStringLiteral("N"));
  w.ClearMainWindow();
}

}  // namespace coordconv
