#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Μετατροπή συντεταγμένων σε δύο διαστάσεις"));
  label.show();
  return QApplication::exec();
}
