// What the results window and the help window share: a fixed client area
// filled by a scrolling drawing surface, and a Return button above it that
// hides the window. Hiding, from the button or from the window's close box,
// keeps the text and the print position.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui/TextSurface.h"

class QPushButton;
class QScrollArea;

namespace coordconv {

class SurfaceWindow : public QWidget {
 public:
  TextSurface& Surface() { return *surface_; }
  QPushButton& ReturnButton() { return *command1_; }

  // Shows the window without making it modal; a shown window stays shown.
  void ShowModeless();
  // The click of the Return button.
  void Return();

 protected:
  SurfaceWindow(const QString& caption, QSize clientArea, QRect returnButton);

 private:
  QScrollArea* scroll_;
  TextSurface* surface_;
  QPushButton* command1_;
};

}  // namespace coordconv
