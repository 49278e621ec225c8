// The windowed program: the main window and what it drives.
//
//   coordconv2d                      the main window
//   coordconv2d --scan SCAN [CONTROL] the main window and the digitizing
//                                    window on the scan SCAN, with the
//                                    control points of CONTROL when given
#include <QApplication>
#include <QStringList>

#include "commands/ControlPointsSession.h"
#include "state/ProgramState.h"
#include "ui/Form1.h"
#include "ui/QtWindowing.h"
#include "ui/ScanWindow.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  coordconv::SetUpApplication(app);

  coordconv::ProgramState state;
  coordconv::QtWindowing windowing;
  coordconv::Form1 form1(state, windowing);
  windowing.SetMainWindow(&form1);
  form1.show();

  const QStringList args = QApplication::arguments().mid(1);
  if (const qsizetype at = args.indexOf(QStringLiteral("--scan"));
      at >= 0 && at + 1 < args.size()) {
    coordconv::ScanWindow& scan = form1.ShowScanWindow();
    if (at + 2 < args.size()) (void)form1.Session().Open(args[at + 2], windowing);
    scan.OpenScan(args[at + 1]);
  }
  return QApplication::exec();
}
