// The roles of control points asked for on the command line, shared by every
// form of the batch command: --exclude ID[,ID...] leaves points out of the
// fit, --check ID[,ID...] makes them check points, --snoop runs the data
// snooping from those roles; --sigma S gives the known coordinates the
// a-priori standard deviation S.
#pragma once

#include <QString>
#include <QStringList>

#include "batch/Arguments.h"
#include "commands/ComputeTransformation.h"
#include "state/ProgramState.h"

namespace coordconv {

// The options' names, to add to a form's flags and valued options.
QStringList RoleFlags();
QStringList RoleValuedOptions();
// Those of them that may be given more than once, their lists adding up.
QStringList RoleListOptions();

enum class RoleOption {
  NotOne,   // the option is not a role option
  Taken,    // read into the request
  Refused,  // a usage error, already said on standard error
};

// Reads one option into `roles` when it is a role option. An identifier
// list is integers separated by commas; a point named by both --exclude and
// --check is refused; --sigma takes a positive finite number.
RoleOption TakeRoleOption(const Option& option, RoleRequest& roles);

// After the file is read: false, having said which, when an identifier of
// the request is no control point of the file (a usage error).
bool RolesNameControlPoints(const ProgramState& s, const RoleRequest& roles);

// After the file is read: false, having said which, when a point in the fit
// has no sigma of its own while others have one and no --sigma is given
// (the file is refused).
bool EveryPointHasASigma(const ProgramState& s, const RoleRequest& roles);

// After two lists are read: false, having said so, when they have no point
// in common.
bool ListsHaveAPointInCommon(const ProgramState& s, const QString& reference,
                             const QString& measured);

}  // namespace coordconv
