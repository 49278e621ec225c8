#include "batch/TerminalWindowing.h"

#include <cmath>

#include <QByteArray>
#include <QLocale>

namespace coordconv {
namespace {

void WriteLine(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

void StreamSurface::DrawText(const QString& text) {
  const auto column = static_cast<qsizetype>(std::lround(offset_));
  if (current_.size() < column) current_.append(QString(column - current_.size(), u' '));
  current_.replace(column, text.size(), text);
  offset_ = static_cast<double>(column + text.size());
}

void StreamSurface::NewLine() {
  if (stream_ != nullptr) WriteLine(stream_, current_);
  current_.clear();
  offset_ = 0.0;
}

void StreamSurface::Clear() {
  current_.clear();
  offset_ = 0.0;
}

void StreamSurface::Flush() {
  if (!current_.isEmpty()) NewLine();
}

TerminalWindowing::TerminalWindowing(QString answer, std::FILE* out, std::FILE* err)
    : answer_(std::move(answer)), err_(err), results_(out) {}

void TerminalWindowing::MessageBox(const QString& text) { WriteLine(err_, text); }

QString TerminalWindowing::InputBox(const QString& prompt, int leftTwips, int topTwips) {
  (void)prompt;
  (void)leftTwips;
  (void)topTwips;
  return answer_;
}

QChar TerminalWindowing::DecimalSeparator() const {
  // The same source as the windows: the number settings of the environment.
  const QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? QChar(u'.') : point.front();
}

}  // namespace coordconv
