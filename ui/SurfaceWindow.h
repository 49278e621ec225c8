// What the results window and the help window share: a fixed client area
// filled by a scrolling drawing surface, and a Return button above it that
// hides the window. Hiding, from the button or from the window's close box,
// keeps the text and the print position. The text can be copied: Ctrl+C, or
// "Αντιγραφή" in the surface's context menu.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/TextSurface.h"

class QAction;
class QPushButton;
class QScrollArea;

namespace coordconv {

class SurfaceWindow : public QWidget {
 public:
  TextSurface& Surface() { return *surface_; }
  QPushButton& ReturnButton() { return *command1_; }
  QScrollArea& ScrollArea() { return *scroll_; }
  QAction& CopyAction() { return *copy_; }

  // Shows the window without making it modal; a shown window stays shown.
  void ShowModeless();
  // The click of the Return button.
  void Return();

  // The lines the copy command puts on the clipboard: the surface's.
  virtual QStringList CopyLines() const;
  // Puts CopyLines on the clipboard as plain text, one line each, without
  // the blanks that end them.
  void CopyText();

  // Scrolls the surface to its last line.
  void ScrollToEnd();

 protected:
  SurfaceWindow(const QString& caption, QSize clientArea, QRect returnButton);

  // A wheel turned over a control above the surface scrolls the surface.
  void wheelEvent(QWheelEvent* event) override;

 private:
  QScrollArea* scroll_;
  TextSurface* surface_;
  QPushButton* command1_;
  QAction* copy_;
  bool forwardingWheel_ = false;
};

}  // namespace coordconv
