// The windowed program: the main window and what it drives.
#include <QApplication>

#include "state/ProgramState.h"
#include "ui/Form1.h"
#include "ui/QtWindowing.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  coordconv::SetUpApplication(app);

  coordconv::ProgramState state;
  coordconv::QtWindowing windowing;
  coordconv::Form1 form1(state, windowing);
  windowing.SetMainWindow(&form1);
  form1.show();
  return QApplication::exec();
}
