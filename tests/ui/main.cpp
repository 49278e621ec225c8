// The window tests: one QApplication for all of them, on the offscreen
// platform unless another one is asked for. --screenshots=DIR makes the
// Screenshots tests write their pictures into DIR.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QApplication>

#include "tests/ui/UiTesting.h"
#include "ui/QtWindowing.h"

namespace coordconv::testing {
namespace {
QString screenshotFolder;
}
QString ScreenshotFolder() { return screenshotFolder; }
}  // namespace coordconv::testing

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  std::vector<char*> args;
  const char* flag = "--screenshots=";
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
      coordconv::testing::screenshotFolder = QString::fromLocal8Bit(argv[i] + std::strlen(flag));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);

  ::testing::InitGoogleTest(&count, args.data());
  QApplication app(count, args.data());
  coordconv::SetUpApplication(app);
  return RUN_ALL_TESTS();
}
