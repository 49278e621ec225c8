// The texts that the procedures show through the windowing interface, in
// one place: the results sequence's, the report command's, the points
// file's, and the control-points session's refusals and history steps. The
// procedures compose their messages from these; the tests compare with
// them, and tests/commands/texts_test.cpp spells each out once.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

#include "state/ProgramState.h"

namespace coordconv {

// The results sequence: the failure message and the acceptance question.
inline constexpr char16_t kRejectedSolutionText[] =
    u"Η λύση του μετεσχηματισμού δημιουργεί μηδενική ορίζουσα, η λύση απορρίπτεται ";
inline constexpr char16_t kAcceptancePrompt[] = u"Is the solution acceptable? Y/N";

// The report command's refusals; the last is followed by the file's path.
inline constexpr char16_t kNoOutputFileText[] = u" Βάλε πρώτα το αρχείο εξόδου";
inline constexpr char16_t kNoSolutionText[] = u" Δεν υπάρχει έγκυρη λύση για εγγραφή";
inline constexpr char16_t kWriteFailedText[] = u" Δεν είναι δυνατή η εγγραφή στο αρχείο εξόδου: ";

namespace command_texts {

// A control block whose measured records are out of step with the known
// ones: the measured point found, and the known one it should have been.
inline QString OutOfStep(std::int32_t found, std::int32_t expected) {
  return QStringLiteral(
             " Σφάλμα στο αρχείο εισόδου: βρέθηκε το σημείο %1 ενώ αναμενόταν το "
             "σημείο %2· τα σημεία ελέγχου πρέπει να δίνονται με την ίδια σειρά "
             "στις γνωστές και στις μετρημένες συντεταγμένες")
      .arg(found)
      .arg(expected);
}

// A points file's refused line: its number, what is wrong with it and the
// line as quoted, and after a line of numbers with a decimal comma
// separated by commas, the hint.
inline QString RefusedLine(const QString& line, const QString& what, const QString& quoted,
                           const QString& hint) {
  return QStringLiteral(" Σφάλμα στο αρχείο σημείων, γραμμή %1: %2: ").arg(line, what) + quoted +
         hint + QStringLiteral(". Δεν γράφτηκε αρχείο εξόδου");
}
inline QString DecimalCommaHint() {
  return QStringLiteral(
      "· αν οι αριθμοί έχουν υποδιαστολή το κόμμα, τα πεδία πρέπει να χωρίζονται με ; ή με "
      "στηλοθέτη");
}
// What is wrong with a refused line.
inline QString NotNumbers() { return QStringLiteral("οι συντεταγμένες δεν είναι αριθμοί"); }
inline QString NoInverse() {
  return QStringLiteral("δεν βρέθηκε λύση του αντίστροφου μετασχηματισμού");
}
inline QString BeyondFold() {
  return QStringLiteral(
      "ο αντίστροφος μετασχηματισμός δεν είναι μονοσήμαντος εδώ (η λύση βρίσκεται πέρα "
      "από την αναδίπλωση του διγραμμικού μετασχηματισμού)");
}
inline QString TooFewColumns(int columns, int xColumn, int yColumn) {
  return (columns == 1 ? QStringLiteral("η γραμμή έχει μόνο 1 στήλη")
                       : QStringLiteral("η γραμμή έχει μόνο %1 στήλες").arg(columns)) +
         QStringLiteral(", ενώ τα x, y αναζητούνται στις στήλες %1 και %2")
             .arg(xColumn)
             .arg(yColumn);
}
inline QString NotFinite() {
  return QStringLiteral("οι μετασχηματισμένες συντεταγμένες ξεπερνούν τα όρια των αριθμών");
}
inline QString TooLong() { return QStringLiteral("η γραμμή είναι πολύ μεγάλη"); }
inline QString InverseBeyondHorizon() {
  return QStringLiteral(
      "η λύση του αντίστροφου μετασχηματισμού βρίσκεται πέρα από τον ορίζοντα "
      "του προβολικού μετασχηματισμού");
}
inline QString BeyondHorizon() {
  return QStringLiteral("το σημείο βρίσκεται πέρα από τον ορίζοντα του προβολικού μετασχηματισμού");
}

// A points file transformed: how many points, where (empty: standard
// output) and by which model, as ModelUsed gives it.
inline QString PointsWritten(std::uint64_t points, const QString& output, const QString& model) {
  const QString where = output.isEmpty() ? QString() : QStringLiteral(" στο ") + output;
  if (points == 1) return QStringLiteral(" Γράφτηκε 1 σημείο") + where + model;
  return QStringLiteral(" Γράφτηκαν %1 σημεία").arg(QString::number(points)) + where + model;
}
// The model's name in lower case, of the inverse or not.
inline QString ModelUsed(const QString& name, bool inverse) {
  return QStringLiteral(" (") + (inverse ? QStringLiteral("αντίστροφος ") + name : name) + u')';
}

// A points file not transformed.
inline QString NoSolutionForPoints() {
  return QStringLiteral(
      " Δεν υπάρχει αποδεκτή λύση: υπολόγισε πρώτα έναν μετασχηματισμό και αποδέξου τη λύση");
}
inline QString SameAsPointsFile() {
  return QStringLiteral(" Το αρχείο εξόδου δεν μπορεί να είναι το ίδιο το αρχείο σημείων");
}
inline QString CannotReadPoints(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατό να διαβαστεί το αρχείο σημείων: ") + path;
}
// Followed by the output's path, or "stdout".
inline QString CannotWriteOutput(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατή η εγγραφή στο αρχείο εξόδου: ") + path;
}
inline QString PointsCancelled() {
  return QStringLiteral(" Η μετατροπή ακυρώθηκε· δεν γράφτηκε αρχείο εξόδου");
}
inline QString NeedsCrs() {
  return QStringLiteral(
      " Τα αρχεία GeoJSON και KML είναι σε WGS84: χρειάζεται το σύστημα αναφοράς των "
      "σημείων (π.χ. EPSG:2100 για το ΕΓΣΑ87). Δεν γράφτηκε αρχείο εξόδου");
}
inline QString UnknownCrs(const QString& crs) {
  return QStringLiteral(" Άγνωστο σύστημα αναφοράς: %1. Δεν γράφτηκε αρχείο εξόδου").arg(crs);
}

// The control-points session's refusals of a save and of an edit.
inline QString SameAsInputFile() {
  return QStringLiteral(
      " Το νέο αρχείο εισόδου δεν μπορεί να γραφτεί πάνω στο ίδιο το αρχείο εισόδου");
}
inline QString BeyondPointTableSave() {
  return QStringLiteral(
             " Τα σημεία δεν χωρούν σε αρχείο εισόδου της μορφής του προγράμματος, που δέχεται "
             "έως %1 εγγραφές· αποθήκευσέ τα ως αρχείο CSV, με όνομα που τελειώνει σε .csv")
      .arg(kMaxRecords);
}
inline QString NotOpen() { return QStringLiteral(" Δεν έχει διαβαστεί αρχείο σημείων"); }
inline QString NoSuchPoint() { return QStringLiteral(" Δεν υπάρχει τέτοιο σημείο ελέγχου"); }
inline QString ZeroIdentifier() {
  return QStringLiteral(
      " Ο κωδικός ενός σημείου δεν μπορεί να είναι 0: το 0 τερματίζει τις εγγραφές του "
      "αρχείου εισόδου");
}
inline QString TakenIdentifier(std::int32_t id) {
  return QStringLiteral(" Υπάρχει ήδη σημείο με κωδικό %1· κάθε σημείο έχει δικό του κωδικό")
      .arg(id);
}
inline QString CoordinateNotFinite() {
  return QStringLiteral(" Οι συντεταγμένες ενός σημείου είναι πεπερασμένοι αριθμοί");
}
inline QString BadSigma() { return QStringLiteral(" Η σ είναι θετικός αριθμός, ή κενή για καμία"); }

// The steps of the session's history, as undo and redo name them; a σ is
// given as written.
inline QString AddStep(std::int32_t id) {
  return QStringLiteral("προσθήκη του σημείου %1").arg(id);
}
inline QString MoveStep(std::int32_t id) {
  return QStringLiteral("μετακίνηση του σημείου %1").arg(id);
}
inline QString EditStep(std::int32_t id) { return QStringLiteral("αλλαγή του σημείου %1").arg(id); }
inline QString DeleteStep(std::int32_t id) {
  return QStringLiteral("διαγραφή του σημείου %1").arg(id);
}
inline QString RoleStep(std::int32_t id, const QString& role) {
  return QStringLiteral("σημείο %1: %2").arg(id).arg(role);
}
inline QString SigmaStep(const QString& sigma) { return QStringLiteral("σ = %1").arg(sigma); }
inline QString NoSigmaStep() { return QStringLiteral("χωρίς σ"); }
inline QString PointSigmasStep() { return QStringLiteral("σ των σημείων"); }
inline QString PointSigmaStep(std::int32_t id, const QString& sigma) {
  return QStringLiteral("σημείο %1: σ = %2").arg(id).arg(sigma);
}
inline QString PointNoSigmaStep(std::int32_t id) {
  return QStringLiteral("σημείο %1: χωρίς σ").arg(id);
}
inline QString SnoopingStep() { return QStringLiteral("αυτόματος έλεγχος"); }

// Why a fit of the batch command and of the models beyond the processing
// commands' three failed (a singular fit keeps kRejectedSolutionText).
inline QString NoControlPoints() {
  return QStringLiteral("Δεν υπάρχει κανένα σημείο ελέγχου στην προσαρμογή, η λύση απορρίπτεται");
}
inline QString TooFewPoints(std::size_t inTheFit, int least) {
  return QStringLiteral(
             "Πολύ λίγα σημεία ελέγχου: %1 στην προσαρμογή, ενώ ο μετασχηματισμός χρειάζεται "
             "τουλάχιστον %2, η λύση απορρίπτεται")
      .arg(inTheFit)
      .arg(least);
}
inline QString SigmaMissing() {
  return QStringLiteral(
      "Μερικά σημεία ελέγχου έχουν δική τους τυπική απόκλιση και άλλα όχι, και δεν δόθηκε κοινή "
      "τυπική απόκλιση για τα υπόλοιπα, η λύση απορρίπτεται");
}
inline QString WeightsOverflow() {
  return QStringLiteral(
      "Οι τυπικές αποκλίσεις των σημείων είναι τόσο μικρές ή τόσο μεγάλες που τα βάρη τους "
      "(1/σ²) δεν μπορούν να υπολογιστούν, η λύση απορρίπτεται");
}
inline QString InfiniteCoefficients() {
  return QStringLiteral(
      "Οι συντελεστές του μετασχηματισμού βγαίνουν άπειροι (παράλογες συντεταγμένες), η λύση "
      "απορρίπτεται");
}
inline QString NoConvergence() {
  return QStringLiteral(
      "Η επαναληπτική λύση του μετασχηματισμού δεν συγκλίνει, η λύση απορρίπτεται");
}
inline QString AcrossTheHorizon() {
  return QStringLiteral(
      "Τα σημεία δεν βρίσκονται όλα στην ίδια πλευρά του ορίζοντα του προβολικού "
      "μετασχηματισμού, η λύση απορρίπτεται");
}

}  // namespace command_texts

}  // namespace coordconv
