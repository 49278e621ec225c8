// Control files for the tests of the commands that read them: small ones
// that the processing command refuses, and a large one.
#pragma once

#include <QByteArray>

namespace coordconv::testing {

// The measured points on one line: the normal equations are singular.
inline constexpr char kCollinearFile[] =
    "collinear\r\n1,0,0\r\n2,10,0\r\n3,20,0\r\n1,0,0\r\n2,1,1\r\n3,2,2\r\n0,0,0\r\n";

// Identifier 1 three times.
inline constexpr char kThriceFile[] = "thrice\r\n1,0,0\r\n1,10,0\r\n1,20,0\r\n2,5,5\r\n0,0,0\r\n";

// `count` control points: a similarity of a grid with small disturbances,
// and no new points.
inline QByteArray ManyPointsFile(int count) {
  QByteArray file = "Many points\r\n";
  for (int block = 0; block < 2; ++block)
    for (int i = 1; i <= count; ++i) {
      const int x = 1000 + 10 * i, y = 2000 + (i * i) % 97;
      file += QByteArray::number(i) + ',' + QByteArray::number(block == 0 ? x : x / 2 + 7) + ',' +
              QByteArray::number(block == 0 ? y : y / 2 + 3 + i % 2) + "\r\n";
    }
  file += "0,0,0\r\n";
  return file;
}

}  // namespace coordconv::testing
