#include "ui/UiTexts.h"

namespace coordconv::ui_texts {

QString LookIn() { return QStringLiteral("Αναζήτηση σε:"); }
QString FileName() { return QStringLiteral("Όνομα αρχείου:"); }
QString FileType() { return QStringLiteral("Αρχεία τύπου:"); }
QString Open() { return QStringLiteral("Άνοιγμα"); }
QString Save() { return QStringLiteral("Αποθήκευση"); }
QString Cancel() { return QStringLiteral("Άκυρο"); }
QString Ok() { return QStringLiteral("Εντάξει"); }
QString SaveAsTitle() { return QStringLiteral("Αποθήκευση ως"); }

QString OutputIsInput() {
  return QStringLiteral(
      " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο εισόδου: η αναφορά θα έσβηνε τα σημεία "
      "του. Διάλεξε άλλο αρχείο.");
}

QString PdfIsInput() {
  return QStringLiteral(
      " Η αναφορά PDF δεν μπορεί να γραφτεί στο αρχείο εισόδου: θα έσβηνε τα σημεία του."
      " Διάλεξε άλλο αρχείο.");
}

QString PdfIsOutput() {
  return QStringLiteral(
      " Η αναφορά PDF δεν μπορεί να γραφτεί στο αρχείο εξόδου: θα έσβηνε τις αναφορές του."
      " Διάλεξε άλλο αρχείο.");
}

QString PdfNotWritten(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατή η εγγραφή της αναφοράς PDF: ") + path;
}

QString SavePicture() { return QStringLiteral("Αποθήκευση εικόνας…"); }
QString SavePictureTitle() { return QStringLiteral("Αποθήκευση εικόνας"); }
QString PngPicture() { return QStringLiteral("Εικόνα PNG (*.png)"); }
QString SvgPicture() { return QStringLiteral("Εικόνα SVG (*.svg)"); }
QString PdfPicture() { return QStringLiteral("Έγγραφο PDF (*.pdf)"); }

QString PictureFormatRefused() {
  return QStringLiteral(
      "Η εικόνα αποθηκεύεται μόνο ως PNG, SVG ή PDF: δώσε στο όνομα του αρχείου την κατάληξη "
      ".png, .svg ή .pdf.");
}

QString PictureNotSaved(const QString& path, const QString& reason) {
  return QStringLiteral("Η εικόνα δεν αποθηκεύτηκε στο %1: %2").arg(path, reason);
}

QString InputIsOutput() {
  return QStringLiteral(
      " Το αρχείο εισόδου δεν μπορεί να είναι το αρχείο εξόδου: η αναφορά θα έσβηνε τα σημεία "
      "του. Διάλεξε άλλο αρχείο.");
}

QString ReportEmptiesFile(const QString& name) {
  return QStringLiteral(
             " Το αρχείο «%1» υπάρχει ήδη και δεν είναι κενό: η πρώτη αναφορά θα σβήσει ό,τι "
             "περιέχει. Θέλεις να το αντικαταστήσεις;")
      .arg(name);
}

QString NoSuchFile(const QString& name) {
  return QStringLiteral(" Δεν υπάρχει αρχείο με το όνομα «%1»· έλεγξε το όνομα").arg(name);
}

QString ReplaceFile(const QString& name) {
  return QStringLiteral(" Το αρχείο «%1» υπάρχει ήδη. Θέλεις να το αντικαταστήσεις;").arg(name);
}

QStringList FileListHeaders() {
  return {QStringLiteral("Όνομα"), QStringLiteral("Μέγεθος"), QStringLiteral("Τύπος"),
          QStringLiteral("Ημερομηνία τροποποίησης")};
}

QStringList PointsOutputFilters() {
  return {QStringLiteral("Αρχείο κειμένου, όπως το αρχείο σημείων (*)"),
          QStringLiteral("GeoPackage (*.gpkg)"), QStringLiteral("DXF (*.dxf)"),
          QStringLiteral("GeoJSON (*.geojson)"), QStringLiteral("KML (*.kml)")};
}

QString PointsOutputIsInput() {
  return QStringLiteral(
      " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο εισόδου: η μετατροπή θα έσβηνε τα σημεία "
      "του. Διάλεξε άλλο αρχείο.");
}

QString PointsOutputIsReport() {
  return QStringLiteral(
      " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο της αναφοράς: η μετατροπή θα έσβηνε την "
      "αναφορά. Διάλεξε άλλο αρχείο.");
}

QString CrsPrompt() { return QStringLiteral("Σύστημα αναφοράς (π.χ. EPSG:2100 για το ΕΓΣΑ87):"); }

QString UnknownCrs(const QString& crs, const QString& reason) {
  return QStringLiteral(" Το σύστημα αναφοράς «%1» δεν είναι γνωστό (%2). Δώσε άλλο.")
      .arg(crs, reason);
}

QString CrsRequired() {
  return QStringLiteral(
      " Τα αρχεία GeoJSON και KML είναι σε WGS84: χρειάζεται το σύστημα αναφοράς των "
      "συντεταγμένων.");
}

QString Yes() { return QStringLiteral("Ναι"); }
QString No() { return QStringLiteral("Όχι"); }

QString PointsFileTitle() { return QStringLiteral("Μετατροπή αρχείου σημείων: το αρχείο σημείων"); }
QString PointsOutputTitle() {
  return QStringLiteral("Μετατροπή αρχείου σημείων: το αρχείο εξόδου");
}
QString PointsProgress() { return QStringLiteral("Μετατροπή αρχείου σημείων…"); }

QString PictureName() { return QStringLiteral("Εικόνα της προσαρμογής"); }
QString AnalysisPictureDescription() {
  return QStringLiteral(
      "Τα σημεία ελέγχου στις μετρημένες θέσεις τους με τα υπόλοιπά τους μεγεθυμένα· οι αριθμοί "
      "της εικόνας βρίσκονται στις γραμμές από κάτω.");
}
QString AnalysisPictureTip() {
  return QStringLiteral(
      "Τα σημεία ελέγχου στις μετρημένες θέσεις τους, με τα υπόλοιπα μεγεθυμένα όσο δείχνει η "
      "γραφική κλίμακα· δεξί κλικ για αποθήκευση της εικόνας.");
}
QString AnalysisLinesName() { return QStringLiteral("Ανάλυση της προσαρμογής"); }

QString OutputFileTitle() { return QStringLiteral("Αρχείο εξόδου"); }
QString ReportWrittenNote(const QString& path) {
  return QStringLiteral("Η αναφορά γράφτηκε στο %1.").arg(path);
}

}  // namespace coordconv::ui_texts
