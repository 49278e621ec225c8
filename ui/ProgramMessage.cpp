#include "ui/ProgramMessage.h"

#include <QMessageBox>

#include "ui/QtWindowing.h"

namespace coordconv {

void ShowProgramMessage(QWidget* parent, const QString& text) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf16(kProgramName));
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace coordconv
