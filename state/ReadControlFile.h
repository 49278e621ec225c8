// The reader of the input file of points.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// The refusal of a file in which an identifier occurs more than twice.
inline constexpr char16_t kRepeatedPointBefore[] = u" Σφάλμα στο αρχείο εισόδου: το σημείο ";
inline constexpr char16_t kRepeatedPointAfter[] = u" εμφανίζεται περισσότερες από δύο φορές";
QString RepeatedPointMessage(std::int32_t id);

// How a read of the input file ended. It converts to true only for a file
// read into the state, so that `if (!ReadControlFile(s, w))` stops at any
// refusal; `kind` tells a file that could not be opened at all, a choice the
// user has to make again, from a file whose content was refused.
struct ReadOutcome {
  enum Kind {
    Read,         // the file is in the state
    NoInputFile,  // no input file has been chosen
    CannotOpen,   // the chosen path cannot be opened or read
    Refused,      // the file was read and its content refused
  };
  Kind kind = Read;
  explicit operator bool() const { return kind == Read; }
};

// Reads InputFileName afresh into the point table, fits the title to 80
// characters and counts the control points and new points. Every outcome but
// Read comes with one message box and leaves ProgramState unchanged.
ReadOutcome ReadControlFile(ProgramState& s, Windowing& w);

// The content of an input file, already read, as ReadControlFile reads it:
// Read, or Refused with one message box and ProgramState unchanged.
ReadOutcome ReadControlBytes(ProgramState& s, Windowing& w, const QByteArray& bytes);

}  // namespace coordconv
