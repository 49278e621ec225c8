#include "ui/HelpText.h"

#include "output/PrintLine.h"

namespace coordconv {

const std::array<QString, kHelpLineCount>& HelpLines() {
  static const std::array<QString, kHelpLineCount> lines = {
      QStringLiteral(" Δομή του αρχείου εισόδου για τη μετατροπή των συντεταγμένων"),
      QStringLiteral(" "),
      QStringLiteral(" Προσοχή: Για να λειτουργήσει ο μετασχηματισμός ομοιότητας "),
      QStringLiteral(" θα πρέπει τα δύο συστήματα αναφοράς να είναι ομόρροπα"),
      QStringLiteral(" "),
      QStringLiteral("Τίτλος <-- Μέχρι 80 χαρακτήρες"),
      QStringLiteral("Τα σημεία ελέγχου με γνωστές συντεταγμένες τοποθετούνται πρώτα"),
      QStringLiteral("Ακολουθούν τα ίδια σημεία ελέγχου με μετρημένες συντεταγμένες"),
      QStringLiteral("Τα αντίστοιχα σημεία ελέγχου έχουν τον ίδιο αριθμό ταυτότητας"),
      QStringLiteral(
          "Ακολουθούν τα νέα σημεία και με τά το τελευταίο σημείο ακολουθούν τρία μηδενικά"),
      QStringLiteral("NP1, X,   Y <-- τρεις αριθμητικές τιμές"),
      QStringLiteral("NP2, X,   Y"),
      QStringLiteral("    ..."),
      QStringLiteral("    0,0,0"),
      QStringLiteral(" "),
      QStringLiteral(" ΠΑΡΑΔΕΙΓΜΑ:"),
      QStringLiteral("Μετατροπή συντεταγμένων από το τσικάρι"),
      QStringLiteral("101,1000,4000      <-- γνωστές συντεταγμένες"),
      QStringLiteral("102,2000,4000 "),
      QStringLiteral("103,3000,4000"),
      QStringLiteral("104,4000,4000"),
      QStringLiteral("101 , 885 , 345    <-- μετρημένες συντεταγμένες"),
      QStringLiteral("102 , 2565 , 360"),
      QStringLiteral("103 , 4260 , 390"),
      QStringLiteral("104 , 5970 , 435"),
      QStringLiteral("15 , 7650 , 420    <-- Νέα σημεία για μετατροπή"),
      QStringLiteral("16 , 885 , 2400"),
      QStringLiteral("17 , 2550 , 2430 "),
      QStringLiteral("18 , 4245 , 2445 "),
      QStringLiteral("19 , 5955 , 2460"),
      QStringLiteral("10 , 7650 , 2475"),
      QStringLiteral("11 , 870 , 4470"),
      QStringLiteral("0,0,0"),
  };
  return lines;
}

void ShowHelpText(DrawingSurface& surface) {
  PrintTarget target;
  target.surface = &surface;
  for (const QString& text : HelpLines()) PrintLine(target, TextLine(text));
}

}  // namespace coordconv
