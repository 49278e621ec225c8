#include "plot/PictureModule.h"

#include "plot/OffscreenGui.h"
#include "plot/SavePicture.h"

namespace coordconv {
namespace {

int WritePicture(const Solution& analysis, const QString& path, QChar decimal, QString& reason) {
  const PictureOutcome outcome = WithOffscreenGui([&analysis, &path, decimal, &reason] {
    return SavePicture(analysis, path, decimal, &reason);
  });
  switch (outcome) {
    case PictureOutcome::Written:
      return static_cast<int>(PictureModuleOutcome::Written);
    case PictureOutcome::UnknownFormat:
      return static_cast<int>(PictureModuleOutcome::UnknownFormat);
    case PictureOutcome::WriteFailed:
      break;
  }
  return static_cast<int>(PictureModuleOutcome::WriteFailed);
}

}  // namespace
}  // namespace coordconv

// The one symbol the module exports (the rest is hidden).
extern "C" __attribute__((visibility("default"))) int coordconv2d_write_picture(
    const coordconv::Solution& analysis, const QString& path, QChar decimal, QString& reason) {
  return coordconv::WritePicture(analysis, path, decimal, reason);
}

// The entry's type is the one the batch command calls it by.
static_assert(std::is_same_v<decltype(&coordconv2d_write_picture), coordconv::PictureEntry>);
