#include "pdf/PdfModule.h"

#include <memory>
#include <type_traits>

#include <QGuiApplication>

namespace coordconv {
namespace {

// Qt's own notes (a missing runtime folder, fonts) are not the command's
// messages: only what the command says reaches standard error.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) qt_message_output(type, context, message);
}

bool WriteReport(const PdfReportInput& input, const QString& path, QString& reason) {
  // The fonts need a Gui application; a terminal has no display, so it
  // draws offscreen whatever QT_QPA_PLATFORM says.
  const QtMessageHandler previous = qInstallMessageHandler(Quiet);
  std::unique_ptr<QGuiApplication> app;
  static int argc = 3;
  static char name[] = "coordconv2d-batch", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
  const std::optional<QString> failure = WritePdf(input, path);
  app.reset();
  qInstallMessageHandler(previous);
  if (failure) reason = *failure;
  return !failure;
}

}  // namespace
}  // namespace coordconv

// The one symbol the module exports (the rest is hidden).
extern "C" __attribute__((visibility("default"))) bool coordconv2d_write_pdf(
    const coordconv::PdfReportInput& input, const QString& path, QString& reason) {
  return coordconv::WriteReport(input, path, reason);
}

// The entry's type is the one the batch command calls it by.
static_assert(std::is_same_v<decltype(&coordconv2d_write_pdf), coordconv::PdfEntry>);
