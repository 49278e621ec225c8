// The modules that the batch command loads only when an output asks for
// them: the picture writer and the PDF report.
#pragma once

#include <QString>

namespace coordconv {

// The symbol `entry` of the module `file`, found beside the command in the
// build tree or in the program's library folder once installed, and loaded
// for the rest of the process (a second call finds it loaded). Null when the
// module is not found, cannot be loaded or lacks the entry; `why` then
// says which, calling the module `what` ("the picture module").
void* ModuleEntry(const char* file, const char* entry, const QString& what, QString& why);

}  // namespace coordconv
