// Small control files that the processing command refuses, for the tests
// of the commands that run it.
#pragma once

namespace coordconv::testing {

// The measured points on one line: the normal equations are singular.
inline constexpr char kCollinearFile[] =
    "collinear\r\n1,0,0\r\n2,10,0\r\n3,20,0\r\n1,0,0\r\n2,1,1\r\n3,2,2\r\n0,0,0\r\n";

// Identifier 1 three times.
inline constexpr char kThriceFile[] = "thrice\r\n1,0,0\r\n1,10,0\r\n1,20,0\r\n2,5,5\r\n0,0,0\r\n";

}  // namespace coordconv::testing
