// Text that a widget paints itself, given to screen readers: the widget's
// accessible interface offers it as its value and through the text
// interface, so that a reader can go through it line by line.
#pragma once

#include <QString>

class QWidget;

namespace coordconv {

// Mixed into a widget that paints text.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The text shown, lines separated by '\n'.
  virtual QString ShownText() const = 0;
  // Explanations of what is shown, or nothing.
  virtual QString ShownTextDescription() const { return {}; }

 protected:
  // Tells assistive technology, once the current event is handled, that
  // the text of `self` (the widget this is mixed into) has changed.
  void TextChanged(QWidget* self);

 private:
  bool pending_ = false;
  QString published_;
};

// Makes every TextSource widget answer to assistive technology; idempotent.
void InstallTextAccessibility();

}  // namespace coordconv
