// A label for a file path: a path too long for the label is shown with its
// middle elided, so that the file name at its end stays in view. The label's
// text stays the whole path; the elision follows the label's width and font
// whenever it is painted.
#pragma once

#include <QLabel>
#include <QString>

namespace coordconv {

class PathLabel : public QLabel {
 public:
  PathLabel(const QString& text, QWidget* parent);

  // The text as the label shows it now.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The rectangle the text is drawn in: the contents less the margin and,
  // on the aligned side, the indent, as QLabel places its own text.
  QRect TextRect() const;
};

}  // namespace coordconv
