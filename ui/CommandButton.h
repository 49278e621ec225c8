// A push button whose caption wraps onto further lines when it is wider
// than the button, as the notice button's three words need.
#pragma once

#include <QPushButton>
#include <QString>

namespace coordconv {

class CommandButton : public QPushButton {
 public:
  CommandButton(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace coordconv
