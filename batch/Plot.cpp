#include "batch/Plot.h"

#include <cstdint>
#include <memory>

#include <QGuiApplication>

#include "batch/Arguments.h"
#include "output/SolutionAnalysis.h"
#include "plot/SavePicture.h"

namespace coordconv {
namespace {

// Qt's own notes (a missing runtime folder, fonts) are not the command's
// messages: only what the command says reaches standard error.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) qt_message_output(type, context, message);
}

}  // namespace

bool IsPictureName(const QString& path) { return PictureFormatOf(path).has_value(); }

bool WritePlot(const ProgramState& s, const QString& path, QChar decimalSeparator, std::FILE* err) {
  std::int16_t status = 1;
  const FitAnalysis analysis = AnalyseSolution(s, status);
  if (status != 0) {
    Complain(
        QStringLiteral("the picture %1 was not written: the solution cannot be analysed").arg(path),
        err);
    return false;
  }
  // The fonts need a Gui application; a terminal has no display, so it
  // draws offscreen whatever QT_QPA_PLATFORM says.
  const QtMessageHandler previous = qInstallMessageHandler(Quiet);
  std::unique_ptr<QGuiApplication> app;
  static int argc = 3;
  static char name[] = "coordconv2d-batch", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
  QString reason;
  const PictureOutcome outcome = SavePicture(analysis, path, decimalSeparator, &reason);
  app.reset();
  qInstallMessageHandler(previous);
  if (outcome != PictureOutcome::Written) {
    Complain(QStringLiteral("the picture %1 was not written: %2").arg(path, reason), err);
    return false;
  }
  return true;
}

}  // namespace coordconv
