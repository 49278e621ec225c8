// The Qt Gui application that the modules the batch command loads need for
// their fonts: a terminal has no display, so they draw offscreen whatever
// QT_QPA_PLATFORM says.
#pragma once

#include <memory>
#include <utility>

#include <QGuiApplication>

namespace coordconv {

namespace detail {
// Qt's own notes (a missing runtime folder, fonts) are not the command's
// messages: only what the command says reaches standard error.
inline void QuietQtNotes(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) qt_message_output(type, context, message);
}
}  // namespace detail

// Runs `work` with a Qt Gui application of its own on the offscreen
// platform when the process has no Qt application, and Qt's notes short of
// critical ones silenced meanwhile; returns what `work` returns.
template <class Work>
auto WithOffscreenGui(Work&& work) {
  const QtMessageHandler previous = qInstallMessageHandler(detail::QuietQtNotes);
  std::unique_ptr<QGuiApplication> app;
  static int argc = 3;
  static char name[] = "coordconv2d-batch", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
  auto result = std::forward<Work>(work)();
  app.reset();
  qInstallMessageHandler(previous);
  return result;
}

}  // namespace coordconv
