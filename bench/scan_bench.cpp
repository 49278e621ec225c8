// The digitizing window on large scans, offscreen: the time from asking for
// the scan to its first view drawn whole (every tile of it read), then to
// the view at one pixel to a pixel in the middle, and the process's peak
// memory. Each scan in its own run of this program, so that the peak is its
// own:
//
//   coordconv_scan_bench SCAN
//
// `make bench-scan` makes the scans (bench/make_scan.py) and runs it on each.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "commands/ControlPointsSession.h"
#include "exchange/Exchange.h"
#include "ui/QtWindowing.h"
#include "ui/ScanTiles.h"
#include "ui/ScanView.h"
#include "ui/ScanWindow.h"

namespace {

// The peak resident memory of the process so far, in MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

// Waits until every tile of the view has come.
void Drawn(coordconv::ScanWindow& w) {
  do {
    w.View().repaint();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (w.Tiles()->Reading());
  w.View().repaint();
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: coordconv_scan_bench SCAN\n");
    return 2;
  }
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  coordconv::exchange::UseModuleFile(
      QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
  coordconv::ControlPointsSession session;
  coordconv::QtWindowing windowing;
  coordconv::ScanWindow w(session, windowing);
  w.resize(1024, 768);
  w.show();
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  if (!w.OpenScan(QString::fromLocal8Bit(argv[1]))) return 1;
  Drawn(w);
  const double first = timer.elapsed() / 1000.0;
  w.View().OneToOne();
  timer.restart();
  Drawn(w);
  const double oneToOne = timer.elapsed() / 1000.0;
  const auto& info = *w.Info();
  const int overviews = info.overviews;
  timer.restart();
  const bool making = w.MakingOverviews();
  while (w.MakingOverviews()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const double made = timer.elapsed() / 1000.0;
  w.View().FitToWindow();
  timer.restart();
  Drawn(w);
  const double whole = timer.elapsed() / 1000.0;
  std::printf("%s: %d x %d, %d overviews: first view %.2f s, 1:1 view %.2f s", argv[1], info.width,
              info.height, overviews, first, oneToOne);
  if (making) std::printf(", overviews made in %.2f s", made);
  std::printf(", whole sheet %.2f s, peak %.0f MiB\n", whole, PeakMiB());
  return 0;
}
