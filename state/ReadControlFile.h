// The reader of the input file of points.
#pragma once

#include <cstdint>

#include <QString>

#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// The refusal of a file in which an identifier occurs more than twice.
inline constexpr char16_t kRepeatedPointBefore[] = u" Σφάλμα στο αρχείο εισόδου: το σημείο ";
inline constexpr char16_t kRepeatedPointAfter[] = u" εμφανίζεται περισσότερες από δύο φορές";
QString RepeatedPointMessage(std::int32_t id);

// Reads InputFileName afresh into the point table, fits the title to 80
// characters and counts the control points and new points. Returns false,
// with one message box and ProgramState unchanged, when no input file has
// been chosen or the file is refused.
bool ReadControlFile(ProgramState& s, Windowing& w);

}  // namespace coordconv
