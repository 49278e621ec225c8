// The help window's text: the structure of the input file and a complete
// example of one.
#pragma once

#include <array>

#include <QString>

#include "state/Windowing.h"

namespace coordconv {

inline constexpr int kHelpLineCount = 33;

// The lines in the order they are printed, blanks as they stand.
const std::array<QString, kHelpLineCount>& HelpLines();

// Prints the help lines on the surface, one text line each, from the
// current print position down.
void ShowHelpText(DrawingSurface& surface);

}  // namespace coordconv
