#include "ui/DigitizingTexts.h"

namespace coordconv::digitizing_texts {

QString WindowTitle(const QString& scanName) {
  return QStringLiteral("Ψηφιοποίηση σάρωσης — %1").arg(scanName);
}
QString EmptyTitle() { return QStringLiteral("Ψηφιοποίηση σάρωσης"); }
QString CommandCaption() { return QStringLiteral("Ψηφιοποίηση σάρωσης…"); }
QString CommandTip() {
  return QStringLiteral(
      "Τα σημεία ελέγχου πάνω σε σαρωμένο χάρτη, με τον μετασχηματισμό και την "
      "ανάλυσή του σε κάθε κλικ");
}
QString ModelCaption() { return QStringLiteral("Μοντέλο:"); }
QString ControlPointsButton() { return QStringLiteral("Σημεία ελέγχου…"); }
QString ControlPointsTip() {
  return QStringLiteral(
      "Τα ίδια σημεία στο παράθυρο «Σημεία ελέγχου», με την αναφορά, το PDF, "
      "την εξαγωγή και τη γεωαναφορά της σάρωσης");
}
QString OpenScanButton() { return QStringLiteral("Άνοιγμα σάρωσης…"); }
QString OpenScanTip() { return QStringLiteral("Άνοιγμα σαρωμένου χάρτη (Ctrl+O)"); }
QString PanButton() { return QStringLiteral("Μετακίνηση εικόνας"); }
QString PanTip() {
  return QStringLiteral(
      "Σύρετε την εικόνα με το ποντίκι· ο τροχός μεγεθύνει στη θέση του δείκτη (Esc)");
}
QString AddPointButton() { return QStringLiteral("Προσθήκη σημείου"); }
QString AddPointTip() {
  return QStringLiteral(
      "Κάθε κλικ στη σάρωση δίνει ένα σημείο ελέγχου με τις μετρημένες "
      "συντεταγμένες του κλικ (Ctrl+A)");
}
QString NewPointButton() { return QStringLiteral("Νέο σημείο"); }
QString NewPointTip() {
  return QStringLiteral(
      "Κάθε κλικ στη σάρωση δίνει ένα νέο σημείο, που μετασχηματίζεται με τον "
      "τρέχοντα μετασχηματισμό (Ctrl+N)");
}
QString FitButton() { return QStringLiteral("Όλη η σάρωση"); }
QString FitTip() { return QStringLiteral("Όλη η σάρωση στο παράθυρο (F)"); }
QString OneToOneButton() { return QStringLiteral("1:1"); }
QString OneToOneTip() {
  return QStringLiteral("Ένα εικονοστοιχείο της σάρωσης σε ένα της οθόνης (1)");
}
QString TurnLeftTip() { return QStringLiteral("Στροφή της προβολής κατά 5° αριστερά ([)"); }
QString TurnRightTip() { return QStringLiteral("Στροφή της προβολής κατά 5° δεξιά (])"); }
QString UndoButton() { return QStringLiteral("Αναίρεση"); }
QString RedoButton() { return QStringLiteral("Επανάληψη"); }
QString DeleteButton() { return QStringLiteral("Διαγραφή σημείου"); }
QString DeleteTip() { return QStringLiteral("Διαγραφή των επιλεγμένων σημείων (Delete)"); }
QString ResidualScaleCaption() { return QStringLiteral("Μεγέθυνση υπολοίπων:"); }
QString KnownButton() { return QStringLiteral("Γνωστά σημεία…"); }
QString KnownTip() {
  return QStringLiteral(
      "Κατάλογος γνωστών συντεταγμένων (CSV, .points ή αριθμός X Y ανά γραμμή): "
      "ένα κλικ ρωτά μόνο ποιο σημείο είναι (Ctrl+K)");
}
QString KnownTitle() { return QStringLiteral("Κατάλογος γνωστών συντεταγμένων"); }
QString KnownFilter() {
  return QStringLiteral("Κατάλογοι σημείων (*.txt *.csv *.points *.dat);;Όλα τα αρχεία (*)");
}
QString KnownRead(int count, const QString& name) {
  return QStringLiteral("Διαβάστηκαν %1 γνωστά σημεία από το %2.").arg(count).arg(name);
}
QString SaveButton() { return QStringLiteral("Αποθήκευση σημείων…"); }
QString SaveTip() {
  return QStringLiteral(
      "Τα σημεία ως αρχείο .points γεωαναφοράς, CSV με ρόλους ή αρχείο "
      "εισόδου (Ctrl+S)");
}
QString CursorAt(const QString& x, const QString& y) {
  return QStringLiteral("x = %1   y = %2").arg(x, y);
}
QString ScaleText(const QString& percent) { return QStringLiteral("Κλίμακα %1 %").arg(percent); }
QString PixelSystem() {
  return QStringLiteral(
      "μετρημένο σύστημα: συντεταγμένες εικονοστοιχείου (x = στήλη, y = -γραμμή)");
}
QString GeoreferencedSystem() {
  return QStringLiteral("μετρημένο σύστημα: οι συντεταγμένες της γεωαναφοράς του αρχείου");
}
QString PointAdded(int id) { return QStringLiteral("Προστέθηκε το σημείο %1.").arg(id); }
QString PointsSaved(const QString& path) {
  return QStringLiteral("Τα σημεία γράφτηκαν στο %1.").arg(path);
}
QString PointDialogTitle() { return QStringLiteral("Σημείο ελέγχου"); }
QString NewPointDialogTitle() { return QStringLiteral("Νέο σημείο"); }
QString TransformedAt(const QString& X, const QString& Y) {
  return QStringLiteral("Μετασχηματισμένες συντεταγμένες: X = %1, Y = %2").arg(X, Y);
}
QStringList NewPointColumns() {
  return {QStringLiteral("Σημείο"), QStringLiteral("x"),  QStringLiteral("y"), QStringLiteral("X"),
          QStringLiteral("Y"),      QStringLiteral("σX"), QStringLiteral("σY")};
}
QString MeasuredAt(const QString& x, const QString& y) {
  return QStringLiteral("Μετρημένες συντεταγμένες: x = %1, y = %2").arg(x, y);
}
QString IdentifierCaption() { return QStringLiteral("Αριθμός σημείου:"); }
QString KnownXCaption() { return QStringLiteral("Γνωστή X:"); }
QString KnownYCaption() { return QStringLiteral("Γνωστή Y:"); }
QString SigmaCaption() { return QStringLiteral("σ (κενό: το κοινό):"); }
QString PredictedNote() {
  return QStringLiteral(
      "Οι γνωστές συντεταγμένες προτείνονται από τον τρέχοντα μετασχηματισμό· "
      "διορθώστε τις.");
}
QString ScanNotRead(const QString& path, const QString& reason) {
  return QStringLiteral("Η σάρωση %1 δεν διαβάζεται.\n%2").arg(path, reason);
}
QString BuildingOverviews(const QString& name) {
  return QStringLiteral("Δημιουργία επισκοπήσεων της σάρωσης %1…").arg(name);
}
QString OverviewsInBackground() {
  return QStringLiteral(
      "Δημιουργούνται οι επισκοπήσεις της σάρωσης· ως τότε η σάρωση "
      "φαίνεται σε μεγάλη κλίμακα");
}
QString OpenScanTitle() { return QStringLiteral("Άνοιγμα σάρωσης"); }
QString ScanFilter() {
  return QStringLiteral(
      "Σαρώσεις (*.tif *.tiff *.jpg *.jpeg *.png *.jp2 *.ecw *.vrt);;"
      "Όλα τα αρχεία (*)");
}
QString SaveTitle() { return QStringLiteral("Αποθήκευση σημείων"); }
QString SaveFilter() {
  return QStringLiteral(
      "Αρχείο γεωαναφοράς (*.points);;CSV με ρόλους (*.csv);;"
      "Αρχείο εισόδου (*)");
}
QString PointRefused(const QString& reason) {
  return QStringLiteral("Το σημείο δεν προστέθηκε: %1").arg(reason);
}
QString NoFitForGcp() {
  return QStringLiteral("Το αρχείο .points γράφεται όταν τα σημεία δίνουν μετασχηματισμό.");
}
QString NotSaved(const QString& path, const QString& reason) {
  return QStringLiteral("Τα σημεία δεν γράφτηκαν στο %1: %2").arg(path, reason);
}

}  // namespace coordconv::digitizing_texts
