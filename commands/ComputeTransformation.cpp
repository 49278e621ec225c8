#include "commands/ComputeTransformation.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include <QChar>
#include <QString>
#include <QStringView>

#include "adjust/Cholesky.h"
#include "adjust/Model.h"
#include "adjust/Snooping.h"
#include "adjust/Solve.h"
#include "commands/ControlBlockOf.h"
#include "input/ReadControlFile.h"
#include "output/PrintLine.h"

namespace coordconv {
namespace {

void Refuse(ProgramState& s, Windowing& w, const QString& message) {
  w.MessageBox(message);
  s.SolutionCurrent = false;
  s.Solved.reset();
  w.ClearMainWindow();
}

// A control block whose measured records are out of step with the known
// ones; the reader names the line, which the table no longer knows.
QString MismatchMessage(const PairingMismatch& m) {
  return command_texts::OutOfStep(m.measuredId, m.knownId);
}

// The message of a failed fit: its reason, or for the processing commands
// of the main window the one message they have always given.
QString FailureMessage(std::optional<SolveFailure> failure, bool sayWhy, const ControlBlock& block,
                       Model model) {
  const QString rejected = QString::fromUtf16(kRejectedSolutionText);
  if (!sayWhy || !failure) return rejected;
  switch (*failure) {
    case SolveFailure::Singular:
      return rejected;
    case SolveFailure::NotFinite:
      return command_texts::InfiniteCoefficients();
    case SolveFailure::NoConvergence:
      return command_texts::NoConvergence();
    case SolveFailure::Horizon:
      return command_texts::AcrossTheHorizon();
    case SolveFailure::NoControlPoints:
      return command_texts::NoControlPoints();
    case SolveFailure::TooFewPoints: {
      const auto inTheFit =
          std::count_if(block.control.begin(), block.control.end(),
                        [](const ControlPair& p) { return p.role == Role::Control; });
      return command_texts::TooFewPoints(static_cast<std::size_t>(inTheFit),
                                         PropertiesOf(model).leastPoints);
    }
    case SolveFailure::SigmaMissing:
      return command_texts::SigmaMissing();
    case SolveFailure::WeightsOverflow:
      return command_texts::WeightsOverflow();
  }
  return rejected;
}

// The roles and the common sigma of the request put on the block;
// identifiers that are no control point are passed over.
void ApplyRoles(ControlBlock& block, const RoleRequest& roles) {
  for (const std::int32_t id : roles.excluded)
    if (const auto i = FindControlPoint(block, id)) block.control[*i].role = Role::Excluded;
  for (const std::int32_t id : roles.check)
    if (const auto i = FindControlPoint(block, id)) block.control[*i].role = Role::Check;
  if (roles.sigma) block.sigma = roles.sigma;
}

Expected<std::optional<Snooping>, FitRefusal> Compute(ProgramState& s, Windowing& w,
                                                      const RoleRequest& roles, bool sayWhy);

}  // namespace

bool RejectsSolution(const QString& answer) {
  const QString decomposed =
      answer.trimmed().toCaseFolded().normalized(QString::NormalizationForm_D);
  QString bare;
  bare.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) bare.append(c);
  for (const char16_t* rejecting : {u"n", u"no", u"ο", u"οχι"})
    if (bare == QStringView(rejecting)) return true;
  return false;
}

void AdoptSolution(std::shared_ptr<const Solution> solution, ProgramState& s) {
  const Solution& a = *solution;
  for (std::size_t k = 0; k < 4; ++k) {
    s.CoefA[k + 1] = a.A[k];
    s.CoefB[k + 1] = a.B[k];
  }
  // The fixed arrays hold the points that fit the point table; a larger
  // block's residuals are in the solution alone.
  for (std::size_t i = 0; i < a.points.size() && i + 1 <= kPointTableLast; ++i) {
    s.Residual[i + 1][1] = a.points[i].vx;
    s.Residual[i + 1][2] = a.points[i].vy;
  }
  s.SumVx2 = a.sumVx2;
  s.SumVy2 = a.sumVy2;
  s.Solved = std::move(solution);
  s.SolutionCurrent = true;
}

std::optional<std::int32_t> FirstUnknownControlPoint(const ProgramState& s,
                                                     const RoleRequest& roles) {
  const auto block = ControlBlockOf(s);
  if (!block) return std::nullopt;
  for (const auto* ids : {&roles.excluded, &roles.check})
    for (const std::int32_t id : *ids)
      if (!FindControlPoint(*block, id)) return id;
  return std::nullopt;
}

void ShowResultsHeader(ProgramState& s, Windowing& w) {
  ShowResultsHeader(s, w, ModelOfKind(s.TransformKind));
}

void ShowResultsHeader(ProgramState& s, Windowing& w, std::optional<Model> model) {
  w.ShowResultsWindow();
  DrawingSurface& surface = w.ResultsSurface();
  surface.Clear();
  PrintTarget target{&surface, nullptr, w.DecimalSeparator()};
  PrintLine(target, TextLine(s.Title));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  if (model) PrintLine(target, TextLine(ModelName(*model)));
  PrintLine(target, TextLine(QStringLiteral(" ")));
}

std::optional<PointWithoutSigma> FirstPointWithoutSigma(const ProgramState& s,
                                                        const RoleRequest& roles) {
  auto block = ControlBlockOf(s);
  if (!block) return std::nullopt;
  ApplyRoles(*block, roles);
  if (block->sigma) return std::nullopt;
  std::optional<PointWithoutSigma> first;
  bool anyWith = false;
  for (const ControlPair& p : block->control) {
    if (p.role != Role::Control) continue;
    if (p.sigma)
      anyWith = true;
    else if (!first)
      first = PointWithoutSigma{p.id, p.line};
  }
  return anyWith ? first : std::nullopt;
}

void ComputeTransformation(ProgramState& s, Windowing& w, std::int16_t& Status) {
  Status = 1;
  const Expected<std::optional<Snooping>, FitRefusal> fitted = Compute(s, w, RoleRequest{}, false);
  if (fitted)
    Status = kSolveOk;
  else if (fitted.error() == FitRefusal::Rejected)
    Status = kSolveSingular;
}

Expected<std::optional<Snooping>, FitRefusal> ComputeTransformation(ProgramState& s, Windowing& w,
                                                                    const RoleRequest& roles) {
  return Compute(s, w, roles, true);
}

namespace {

Expected<std::optional<Snooping>, FitRefusal> Compute(ProgramState& s, Windowing& w,
                                                      const RoleRequest& roles, bool sayWhy) {
  const QString rejected = QString::fromUtf16(kRejectedSolutionText);

  // A file in which an identifier occurs three times or more makes more
  // pairs than it has records for: its control block cannot be paired. A
  // Block holds each identifier once.
  if (const std::int32_t id = s.Block ? 0 : FirstTripledIdentifier(s.PointId, RecordCountOf(s));
      id != 0) {
    Refuse(s, w, RepeatedPointMessage(id));
    return Unexpected{FitRefusal::NothingComputed};
  }
  auto block = ControlBlockOf(s);
  if (!block) {
    Refuse(s, w,
           block.error().fault == BlockFault::Mismatch ? MismatchMessage(block.error().mismatch)
                                                       : rejected);
    return Unexpected{FitRefusal::NothingComputed};
  }
  const auto model = roles.model ? roles.model : ModelOfKind(s.TransformKind);
  if (!model) {
    Refuse(s, w, rejected);
    return Unexpected{FitRefusal::NothingComputed};
  }
  ApplyRoles(*block, roles);
  std::optional<Solution> solved;
  std::optional<Snooping> snooping;
  std::optional<SolveFailure> failure;
  if (roles.snoop) {
    if (auto snooped = Snoop(*model, *block, roles.stages)) {
      solved = snooped->solution;
      snooping = std::move(*snooped);
    } else {
      failure = snooped.error();
    }
  } else if (auto plain = Solve(*model, *block, roles.stages)) {
    solved = std::move(*plain);
  } else {
    failure = plain.error();
  }
  if (!solved) {
    Refuse(s, w, FailureMessage(failure, sayWhy, *block, *model));
    return Unexpected{FitRefusal::Rejected};
  }
  const auto solution = std::make_shared<const Solution>(std::move(*solved));
  const Solution& a = *solution;
  AdoptSolution(solution, s);

  ShowResultsHeader(s, w, model);
  PrintTarget target{&w.ResultsSurface(), nullptr, w.DecimalSeparator()};
  PrintLine(target, TextLine(QString::fromUtf16(kResidualsHeading)));
  for (std::size_t i = 0; i < a.points.size(); ++i)
    PrintLine(target, ResidualRow(static_cast<int>(i + 1), a.points[i].vx, a.points[i].vy));
  PrintLine(target, EmptyLine());
  PrintLine(target, StandardErrorLine(a.sigmaX, a.sigmaY));
  PrintLine(target, EmptyLine());
  for (const Line& line : CoefficientLines(a)) PrintLine(target, line);

  // The analysis beside the results, before the question that asks about
  // them.
  w.ShowAnalysis(a);

  const QString answer =
      w.InputBox(QString::fromUtf16(kAcceptancePrompt), kAcceptanceLeftTwips, kAcceptanceTopTwips);
  s.SolutionAccepted = !RejectsSolution(answer);
  w.ClearMainWindow();
  return snooping;
}

}  // namespace

}  // namespace coordconv
