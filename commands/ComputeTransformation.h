// The computation behind the processing commands: the solution, computed
// once, and the results window's lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "adjust/Model.h"
#include "adjust/Snooping.h"
#include "adjust/Solution.h"
#include "commands/CommandTexts.h"
#include "outcome/Expected.h"
#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// Whether an answer to the acceptance question rejects the solution: the
// answer, trimmed, case-folded and without accents (the combining marks of
// its canonical decomposition dropped), is "n", "no", "ο" or "οχι"; so "N",
// " No ", "όχι" and "ΟΧΙ" reject, while "ναι", "y", an empty or a cancelled
// answer accept.
bool RejectsSolution(const QString& answer);

// Where the acceptance question stands on the screen, in twips.
inline constexpr int kAcceptanceLeftTwips = 3000;
inline constexpr int kAcceptanceTopTwips = 3000;

// Shows the results window, clears it and prints title and model.
void ShowResultsHeader(ProgramState& s, Windowing& w);
// The same with the model named in the header (none: no model line).
void ShowResultsHeader(ProgramState& s, Windowing& w, std::optional<Model> model);

// Solves the model TransformKind on the control block, shows the results and
// the analysis, asks for acceptance. Status: 0 solved (accepted or not); 130
// the solution is rejected (singular normal matrix, or results that are not
// finite); 1 nothing computed (no model of that kind, an identifier that
// occurs more than twice, a control block beyond the point table or whose
// known and measured identifiers differ). The solution (Solved), the
// coefficients, residuals, sums and SolutionAccepted change only with
// Status 0; the main window is cleared in every outcome.
void ComputeTransformation(ProgramState& s, Windowing& w, std::int16_t& Status);

// Roles asked for by identifier: control points left out or made check
// points, whether the data snooping runs from those roles, and the a-priori
// precision.
struct RoleRequest {
  // The model to fit in place of TransformKind's: the models that no
  // processing button computes.
  std::optional<Model> model;
  std::vector<std::int32_t> excluded;
  std::vector<std::int32_t> check;
  bool snoop = false;
  // The a-priori standard deviation of the known coordinates of the points
  // without one of their own; none: the block's own, or unit weights.
  std::optional<double> sigma;
  // The stages of the solution to compute beyond the fit: every one for the
  // windows; a caller whose outputs show less asks for less.
  Stages stages = kEveryStage;
};

// Why a computation with roles gave no solution: nothing was computed (no
// model of that kind, an identifier that occurs more than twice, a control
// block beyond the point table or whose known and measured identifiers
// differ; Status 1 above), or the solution was rejected (singular, or not
// finite; Status 130). The message has been shown either way.
enum class FitRefusal { NothingComputed, Rejected };

// ComputeTransformation with the roles asked for (identifiers that are no
// control point are passed over: see FirstUnknownControlPoint), with the
// same results and question; a failed fit says its reason (too few points,
// none, sigmas that give no weights, a projective's horizon or divergence,
// coefficients that overflow), a singular one the message above. With
// `snoop`, the solution shown is
// the snooping's final one, and the value holds its steps; otherwise none.
Expected<std::optional<Snooping>, FitRefusal> ComputeTransformation(ProgramState& s, Windowing& w,
                                                                    const RoleRequest& roles);

// The first identifier of the request that is no control point of the file
// the state holds; none when all are.
std::optional<std::int32_t> FirstUnknownControlPoint(const ProgramState& s,
                                                     const RoleRequest& roles);

// The first point in the fit (the roles asked for applied) without a
// standard deviation of its own, when other points in the fit have one and
// neither the request nor the block gives the common one; line is the
// input file's line of the point, 0 when the reader did not give it.
struct PointWithoutSigma {
  std::int32_t id = 0;
  int line = 0;
};
std::optional<PointWithoutSigma> FirstPointWithoutSigma(const ProgramState& s,
                                                        const RoleRequest& roles);

// Makes the solution the state's current one, with the coefficients,
// residuals and sums of squares copied into the state's own fields.
void AdoptSolution(std::shared_ptr<const Solution> solution, ProgramState& s);

}  // namespace coordconv
