#include "ui/TextSurface.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace coordconv {

TextSurface::TextSurface(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  InstallTextAccessibility();
}

void TextSurface::DrawText(const QString& text) {
  if (text.isEmpty()) return;
  runs_.push_back({line_, offset_, text, atStop_});
  atStop_ = false;
  offset_ += QFontMetricsF(font()).horizontalAdvance(text);
  widest_ = std::max(widest_, offset_);
  GrowToText();
  update();
  TextChanged(this);
}

void TextSurface::NewLine() {
  ++line_;
  offset_ = 0.0;
  atStop_ = false;
  GrowToText();
}

void TextSurface::SetPrintOffset(double offset) {
  offset_ = offset < 0.0 ? 0.0 : offset;
  atStop_ = true;
}

double TextSurface::ColumnUnit() const {
  const double unit = QFontMetricsF(font()).averageCharWidth();
  return unit > 0.0 ? unit : 1.0;
}

int TextSurface::LineHeight() const { return QFontMetrics(font()).lineSpacing(); }

void TextSurface::Clear() {
  runs_.clear();
  line_ = 0;
  offset_ = 0.0;
  widest_ = 0.0;
  atStop_ = false;
  setMinimumSize(0, 0);
  update();
  TextChanged(this);
  for (const auto& action : clearActions_) action();
}

QStringList TextSurface::Lines() const {
  const bool current =
      std::any_of(runs_.begin(), runs_.end(), [this](const Run& r) { return r.line == line_; });
  QStringList lines(line_ + (current ? 1 : 0));
  const double unit = ColumnUnit();
  for (const Run& r : runs_) {
    QString& l = lines[r.line];
    if (r.atStop) {
      const auto column = static_cast<qsizetype>(std::lround(r.offset / unit));
      if (l.size() < column) l += QString(column - l.size(), u' ');
    }
    l += r.text;
  }
  return lines;
}

void TextSurface::GrowToText() {
  // Room for every line printed so far, the one being drawn included.
  const bool current = !runs_.empty() && runs_.back().line == line_;
  const int height = (line_ + (current ? 1 : 0)) * LineHeight();
  const int width = static_cast<int>(std::ceil(widest_));
  if (height > minimumHeight() || width > minimumWidth())
    setMinimumSize(std::max(width, minimumWidth()), std::max(height, minimumHeight()));
}

void TextSurface::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  const QFontMetricsF metrics(font());
  const int lineHeight = LineHeight();
  const QRect area = event->rect();
  for (const Run& r : runs_) {
    const int top = r.line * lineHeight;
    if (top > area.bottom() || top + lineHeight < area.top()) continue;
    painter.drawText(QPointF(r.offset, top + metrics.ascent()), r.text);
  }
}

}  // namespace coordconv
