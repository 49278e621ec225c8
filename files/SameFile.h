// Whether two paths name the same file, so that a file chosen for reading is
// never chosen for writing as well.
#pragma once

#include <QString>

namespace coordconv {

// True when a and b name one file: the same file once every link, "." and
// ".." is resolved, or two names of one file (hard links). A path that does
// not exist yet stands for the name in its folder, the folder resolved; a
// link to a file that does not exist yet, for the file it would create. An
// empty path names no file.
bool SameFile(const QString& a, const QString& b);

}  // namespace coordconv
