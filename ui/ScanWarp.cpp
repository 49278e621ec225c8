/*
 * Runs the georeferencing command: WarpScan checks that there is a solution, gathers the scan, the
 * output and the reference system, and passes them to a worker thread. Each empty choice ends the
 * command quietly, before anything is written. WarpWithProgress blocks its caller but keeps the
 * event loop running in the dialog; worker and dialog meet only in shared atomics and an outcome
 * that is read after the join. ScanWarpAction ties all this to a QAction.
 */
#include "ui/ScanWarp.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QAction>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "commands/ControlPointsSession.h"
#include "commands/TransformPoints.h"
#include "exchange/Scan.h"
#include "files/SameFile.h"
#include "ui/CrsChoice.h"
#include "ui/OpenDialog.h"
#include "ui/ProgramMessage.h"
#include "ui/ProgramName.h"
#include "ui/ScanWarpTexts.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

// Returns an absolute path, or an empty string when the dialog is cancelled.
QString ChooseScan(QWidget* parent, const QString& folder) {
  OpenDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  UseGreekLabels(dialog);
  dialog.setWindowTitle(scan_texts::ScanTitle());
  dialog.setNameFilters(scan_texts::ScanFilters());
  dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

// The GeoTIFF to write, beside the scan; a name without .tif or .tiff gets
// .tif.
QString ChooseOutput(QWidget* parent, const QString& scan) {
  const QFileInfo info(scan);
  OpenDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  UseGreekLabels(dialog);
  dialog.setWindowTitle(scan_texts::OutputTitle());
  dialog.setNameFilters({scan_texts::OutputFilter()});
  dialog.setDefaultSuffix(QStringLiteral("tif"));
  dialog.setDirectory(info.absolutePath());
  // completeBaseName drops only the last suffix: map.v2.tif suggests map.v2-georef.tif.
  dialog.selectFile(info.completeBaseName() + QStringLiteral("-georef.tif"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

// The warp on a thread of its own, the dialog showing its progress and
// stopping it on Άκυρο; the window keeps answering meanwhile.
Expected<exchange::WarpWritten, exchange::ScanFailure> WarpWithProgress(
    QWidget* parent, exchange::WarpRequest request) {
  struct Shared {
    std::atomic<int> permille{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::optional<Expected<exchange::WarpWritten, exchange::ScanFailure>> outcome;
  };
  auto shared = std::make_shared<Shared>();
  // Called by the warp with the part done, 0.5 being stored as 500. Returning false asks it to
  // stop, so cancelling takes effect at the next call.
  request.progress = [shared](double part) {
    shared->permille.store(static_cast<int>(part * 1000.0));
    return !shared->cancelled.load();
  };
  QProgressDialog dialog(scan_texts::Progress(), ui_texts::Cancel(), 0, 1000, parent);
  dialog.setWindowTitle(QString::fromUtf16(kProgramName));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(0);
  // Otherwise the dialog would reset or close itself on reaching 1000, before the worker has
  // stored its outcome.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setValue(0);
  // The request is copied into the thread. The outcome is stored before done is set, so whoever
  // sees done finds it complete.
  std::thread worker([shared, request] {
    shared->outcome = exchange::WarpScan(request);
    shared->done.store(true);
  });
  QTimer timer;
  // Widgets belong to the window's thread, so the worker leaves its numbers in Shared and this
  // timer carries them to the dialog ten times a second.
  QObject::connect(&timer, &QTimer::timeout, &dialog, [&dialog, shared] {
    if (shared->done.load()) {
      dialog.accept();
      return;
    }
    dialog.setValue(shared->permille.load());
  });
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                   [shared] { shared->cancelled.store(true); });
  timer.start(100);
  // Until the warp ends, or Άκυρο hides the dialog: the warp then stops at
  // its next step, and leaves nothing.
  dialog.exec();
  // Covers every way of closing the dialog early. The join then waits for the worker, and its
  // outcome decides the result: a warp that ended before the cancelling took hold still counts as
  // written.
  if (!shared->done.load()) shared->cancelled.store(true);
  worker.join();
  return *shared->outcome;
}

void WarpScan(QWidget* parent, ControlPointsSession& session, const QString& scanShown) {
  if (!session.IsOpen()) return;
  const std::optional<Solution>& solution = session.Current();
  if (!solution) {
    ShowProgramMessage(parent, scan_texts::NoSolution());
    return;
  }
  // Taken as a value before any dialog opens, so the warp uses the fit that stood when the command
  // began.
  const pointfile::PlaneTransform fit = TransformOf(*solution);
  const QString scan = !scanShown.isEmpty()
                           ? scanShown
                           : ChooseScan(parent, QFileInfo(session.InputFile()).absolutePath());
  if (scan.isEmpty()) return;
  // The scan is read before anything else is asked.
  const Expected<exchange::ScanInfo, exchange::ScanFailure> info = exchange::ReadScan(scan);
  if (!info) {
    ShowProgramMessage(parent, scan_texts::ScanRefused(scan, info.error().reason));
    return;
  }
  QString output;
  // Asks again until the output is neither the scan nor the control points' file, as writing there
  // would destroy an input; cancelling leaves the loop and the command.
  for (;;) {
    output = ChooseOutput(parent, scan);
    if (output.isEmpty()) return;
    if (SameFile(output, scan))
      ShowProgramMessage(parent, scan_texts::OutputIsScan());
    else if (SameFile(output, session.InputFile()))
      ShowProgramMessage(parent, scan_texts::OutputIsInput());
    else
      break;
  }
  // The reference system: the one the GCP file names, else the one asked
  // once and remembered (none may be given).
  QString crs = session.Crs();
  if (crs.isEmpty()) {
    const std::optional<QString> asked = CrsOnce(parent, false);
    // No value means the question was cancelled; an empty string is an answer, and the result is
    // written without a reference system.
    if (!asked) return;
    crs = *asked;
  }
  exchange::WarpRequest request;
  request.scan = scan;
  request.output = output;
  request.fit = fit;
  request.crs = crs;
  const Expected<exchange::WarpWritten, exchange::ScanFailure> written =
      WarpWithProgress(parent, request);
  if (written) {
    ShowProgramMessage(
        parent, scan_texts::Written(output, written->width, written->height, written->resolution,
                                    written->expandedToRgb, crs.isEmpty()));
    return;
  }
  // The user stopped it and needs no message.
  if (written.error().kind == exchange::ScanFailure::Kind::Cancelled) return;
  ShowProgramMessage(parent, scan_texts::NotWritten(output, written.error().reason));
}

}  // namespace

QAction* ScanWarpAction(QWidget* window, ControlPointsSession& session,
                        std::function<QString()> scanShown) {
  auto* a = new QAction(scan_texts::Caption(), window);
  a->setObjectName(QStringLiteral("ScanWarpAction"));
  a->setToolTip(scan_texts::Tip());
  a->setStatusTip(scan_texts::Tip());
  // scanShown is called at each trigger, not when the action is made, so it gives the scan shown
  // at that moment. The session is held by reference and must outlive the action.
  QObject::connect(a, &QAction::triggered, window, [window, &session, scanShown] {
    WarpScan(window, session, scanShown ? scanShown() : QString());
  });
  return a;
}

}  // namespace coordconv
