#include "batch/Plot.h"

#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "batch/ModuleEntry.h"
#include "plot/PictureFormat.h"
#include "plot/PictureModule.h"

namespace coordconv {
namespace {

// The picture module, loaded once and kept to the end of the process.
PictureEntry LoadPictureEntry(QString& why) {
  static PictureEntry entry = nullptr;
  if (entry == nullptr)
    entry = reinterpret_cast<PictureEntry>(ModuleEntry(kPictureModuleName, kPictureEntryName,
                                                       QStringLiteral("the picture module"), why));
  return entry;
}

}  // namespace

bool IsPictureName(const QString& path) { return PictureFormatOf(path).has_value(); }

bool WritePlot(const ProgramState& s, const QString& path, QChar decimalSeparator, std::FILE* err) {
  if (!s.SolutionCurrent || !s.Solved) {
    Complain(
        QStringLiteral("the picture %1 was not written: the solution cannot be analysed").arg(path),
        err);
    return false;
  }
  QString reason;
  const PictureEntry write = LoadPictureEntry(reason);
  if (write == nullptr || write(*s.Solved, path, decimalSeparator, reason) !=
                              static_cast<int>(PictureModuleOutcome::Written)) {
    Complain(QStringLiteral("the picture %1 was not written: %2").arg(path, reason), err);
    return false;
  }
  return true;
}

}  // namespace coordconv
