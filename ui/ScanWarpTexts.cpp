/*
 * Holds the Greek wording of the scan warp's caption, dialogs and messages, each made anew by a
 * plain function with no state. Those with parameters fill numbered places in a fixed sentence.
 */
#include "ui/ScanWarpTexts.h"

namespace coordconv::scan_texts {

QString Caption() { return QStringLiteral("Γεωαναφορά σάρωσης…"); }

QString Tip() {
  return QStringLiteral(
      "Μετασχηματίζει έναν σαρωμένο χάρτη στο σύστημα αναφοράς με την αντίστροφη της τρέχουσας "
      "προσαρμογής και τον αποθηκεύει ως GeoTIFF");
}

QString ScanTitle() { return QStringLiteral("Επιλογή σαρωμένου χάρτη"); }

// The second filter lets a file of any suffix be picked; whether it is an image is found out on
// reading it.
QStringList ScanFilters() {
  return {QStringLiteral("Εικόνες (*.tif *.tiff *.png *.jpg *.jpeg *.jp2 *.bmp *.gif)"),
          QStringLiteral("Όλα τα αρχεία (*)")};
}

QString OutputTitle() { return QStringLiteral("Αποθήκευση της γεωαναφερμένης σάρωσης"); }

QString OutputFilter() { return QStringLiteral("GeoTIFF (*.tif *.tiff)"); }

QString Progress() { return QStringLiteral("Γεωαναφορά της σάρωσης σε εξέλιξη…"); }

QString NoSolution() {
  return QStringLiteral("Δεν υπάρχει λύση: η σάρωση γεωαναφέρεται με την τρέχουσα προσαρμογή.");
}

QString ScanRefused(const QString& scan, const QString& reason) {
  // Both values go in with one call, so a %2 inside the path is not taken for a place to fill.
  return QStringLiteral("Το αρχείο %1 δεν διαβάζεται ως εικόνα (%2).").arg(scan, reason);
}

QString OutputIsScan() {
  return QStringLiteral("Η γεωαναφερμένη σάρωση δεν μπορεί να γραφτεί πάνω στην ίδια τη σάρωση.");
}

QString OutputIsInput() {
  return QStringLiteral(
      "Η γεωαναφερμένη σάρωση δεν μπορεί να γραφτεί πάνω στο αρχείο των σημείων ελέγχου.");
}

QString Written(const QString& output, int width, int height, double resolution, bool expanded,
                bool withoutCrs) {
  // The resolution gets six significant digits without trailing zeros: 0.254 stays 0.254. The two
  // notes follow only when they apply, each starting with its own space.
  QString text = QStringLiteral(
                     "Η σάρωση γεωαναφέρθηκε στο αρχείο %1: %2 x %3 εικονοστοιχεία, μέγεθος "
                     "εικονοστοιχείου στο έδαφος %4.")
                     .arg(output)
                     .arg(width)
                     .arg(height)
                     .arg(QString::number(resolution, 'g', 6));
  if (expanded)
    text +=
        QStringLiteral(" Η παλέτα της αναπτύχθηκε σε RGB: μόνο ο πλησιέστερος γείτονας την κρατά.");
  if (withoutCrs) text += QStringLiteral(" Το αρχείο δεν έχει σύστημα αναφοράς.");
  return text;
}

QString NotWritten(const QString& output, const QString& reason) {
  return QStringLiteral("Η γεωαναφερμένη σάρωση %1 δεν γράφτηκε (%2).").arg(output, reason);
}

}  // namespace coordconv::scan_texts
