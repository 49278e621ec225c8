// The batch command's form that warps a scanned map into the reference
// system through the fit (--warp), or places it by a world file
// (--worldfile).
#pragma once

#include <QStringList>

namespace coordconv {

// Whether the arguments ask for the form.
bool IsWarpCommand(const QStringList& args);

// Runs it; returns the exit status.
int RunWarpCommand(const QStringList& args);

}  // namespace coordconv
