#include "ui/PathLabel.h"

#include <QPainter>
#include <QStyle>

namespace coordconv {

PathLabel::PathLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QRect PathLabel::TextRect() const {
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // QLabel's own rule: without an indent of its own, a framed label keeps
  // half an "x" from the frame on the side it is aligned to.
  const int indent = this->indent() >= 0 ? this->indent()
                     : frameWidth() > 0  ? fontMetrics().horizontalAdvance(u'x') / 2
                                         : 0;
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (align & Qt::AlignLeft) area.setLeft(area.left() + indent);
  if (align & Qt::AlignRight) area.setRight(area.right() - indent);
  return area;
}

QString PathLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

void PathLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  style()->drawItemText(&painter, TextRect(), static_cast<int>(align), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}

}  // namespace coordconv
