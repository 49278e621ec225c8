#include "tests/support/FakeWindowing.h"

#include <cmath>

namespace coordconv::testing {

void FakeSurface::DrawText(const QString& text) {
  const auto column = static_cast<qsizetype>(std::lround(offset_));
  if (current_.size() < column) current_.append(QString(column - current_.size(), u' '));
  current_.replace(column, text.size(), text);
  offset_ += static_cast<double>(text.size());
}

void FakeSurface::NewLine() {
  lines_.append(current_);
  current_.clear();
  offset_ = 0.0;
}

void FakeSurface::Clear() {
  lines_.clear();
  current_.clear();
  offset_ = 0.0;
  ++clears;
}

QStringList FakeSurface::Lines() const {
  QStringList all = lines_;
  if (!current_.isEmpty()) all.append(current_);
  return all;
}

void FakeWindowing::MessageBox(const QString& text) {
  calls.append(QStringLiteral("MessageBox:") + text);
  messages.append(text);
}

QString FakeWindowing::InputBox(const QString& prompt, int leftTwips, int topTwips) {
  calls.append(QStringLiteral("InputBox:%1@%2,%3").arg(prompt).arg(leftTwips).arg(topTwips));
  if (answers.empty()) return {};
  QString answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeWindowing::ShowResultsWindow() { calls.append(QStringLiteral("ShowResultsWindow")); }

void FakeWindowing::ClearMainWindow() { calls.append(QStringLiteral("ClearMainWindow")); }

}  // namespace coordconv::testing
