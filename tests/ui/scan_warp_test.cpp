// The control-points window's "Γεωαναφορά σάρωσης…": the scan and the
// GeoTIFF chosen, the reference system asked for once, the warp shown by its
// progress dialog and told by a message; a file that is no image refused
// before anything else is asked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Exchange.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/ControlPointsWindow.h"
#include "ui/CrsChoice.h"
#include "ui/ScanWarpTexts.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::SeenDialog;

// The progress dialog left to the warp, which closes it when done.
DialogScript::Answer WaitForTheWarp() {
  return [](QWidget* w) {
    ASSERT_NE(qobject_cast<QProgressDialog*>(w), nullptr) << "expected the progress dialog";
    const QPointer<QWidget> dialog(w);
    while (dialog && dialog->isVisible())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
}

class ScanWarpTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QSettings().remove(QLatin1String(kCrsSettingsKey));
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
    MainWindowTest::SetUp();
    farPoint = dir.filePath(QStringLiteral("far-point.txt"));
    ASSERT_TRUE(
        QFile::copy(testing::SourcePath(QStringLiteral("examples/far-point.txt")), farPoint));
  }

  ControlPointsWindow& OpenWindow() {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(farPoint));
    Button("Command10").click();
    EXPECT_TRUE(script.Done());
    ControlPointsWindow* window = form1->ControlPointsWindow();
    EXPECT_TRUE(window != nullptr && window->isVisible());
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return *window;
  }

  static void Press(ControlPointsWindow& f, DialogScript& script) {
    auto* action = f.findChild<QAction*>(QStringLiteral("ScanWarpAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), scan_texts::Caption());
    action->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
  }

  testing::OwnSettings settings;
  QTemporaryDir dir;
  QString farPoint;
};

TEST_F(ScanWarpTest, WarpsTheScanThroughTheWindowsFit) {
  ControlPointsWindow& f = OpenWindow();
  const QString scan = dir.filePath(QStringLiteral("sheet.png"));
  QImage image(300, 200, QImage::Format_RGB32);
  for (int r = 0; r < image.height(); ++r)
    for (int c = 0; c < image.width(); ++c) image.setPixel(c, r, qRgb(c % 256, r % 256, 128));
  ASSERT_TRUE(image.save(scan));
  const QString output = dir.filePath(QStringLiteral("sheet-georef.tif"));

  DialogScript script;
  script.Then(DialogScript::ChooseFile(scan))
      .Then(DialogScript::SaveAs(output))
      .Then(DialogScript::Type(QStringLiteral("EPSG:2100")))
      .Then(WaitForTheWarp())
      .Then(DialogScript::PressOk());
  Press(f, script);
  ASSERT_EQ(script.seen.size(), 5u);
  EXPECT_EQ(script.seen[0].title, scan_texts::ScanTitle());
  EXPECT_EQ(script.seen[0].filters, scan_texts::ScanFilters());
  EXPECT_EQ(script.seen[1].title, scan_texts::OutputTitle());
  EXPECT_EQ(script.seen[2].text, ui_texts::CrsPrompt());
  EXPECT_TRUE(script.seen[4].text.startsWith(
      scan_texts::Written(output, 0, 0, 0.0, false, false).section(u':', 0, 0)))
      << script.seen[4].text.toStdString();
  EXPECT_TRUE(testing::ReadBytes(output).startsWith("II*"));
}

TEST_F(ScanWarpTest, AFileThatIsNoImageIsRefusedFirst) {
  ControlPointsWindow& f = OpenWindow();
  DialogScript script;
  script.Then(DialogScript::ChooseFile(farPoint)).Then(DialogScript::PressOk());
  Press(f, script);
  ASSERT_EQ(script.seen.size(), 2u);
  EXPECT_EQ(script.seen[1].kind, SeenDialog::Kind::Message);
  EXPECT_TRUE(script.seen[1].text.startsWith(
      scan_texts::ScanRefused(farPoint, QString()).section(u'(', 0, 0)));
}

}  // namespace
}  // namespace coordconv
