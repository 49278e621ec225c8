// The procedures' catalogue of texts, once, letter for letter: the other
// tests compare with the catalogue, so that a slip in it shows here.
#include <gtest/gtest.h>

#include <utility>

#include <QString>

#include "commands/CommandTexts.h"

namespace coordconv {
namespace {

// These five texts are plain UTF-16 constants taken as they are, while the tests below call
// functions that build theirs. A new constant of this kind gets a row here with its full wording.
TEST(CommandTextsTest, TheResultsAndReportTextsAsWritten) {
  // The spaces at the ends belong to the texts: the first closes with one, the last three open
  // with one, and the write failure also ends in a colon and a space. Trimming a row or its
  // constant makes the comparison fail.
  const std::pair<const char16_t*, const char*> texts[] = {
      {kRejectedSolutionText,
       "Η λύση του μετεσχηματισμού δημιουργεί μηδενική ορίζουσα, η λύση απορρίπτεται "},
      {kAcceptancePrompt, "Is the solution acceptable? Y/N"},
      {kNoOutputFileText, " Βάλε πρώτα το αρχείο εξόδου"},
      {kNoSolutionText, " Δεν υπάρχει έγκυρη λύση για εγγραφή"},
      {kWriteFailedText, " Δεν είναι δυνατή η εγγραφή στο αρχείο εξόδου: "},
  };
  // Without a length, fromUtf16 reads up to the terminating zero, so each constant must be
  // zero-terminated. EXPECT_EQ lets the loop go on after a mismatch, so one run shows every
  // differing text, and the streamed wording tells which row it was.
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(QString::fromUtf16(text), QString::fromUtf8(expected)) << expected;
}

// Here the texts come from functions, so the rows fix both the wording and where each argument
// lands in it.
TEST(CommandTextsTest, EachTextAsWritten) {
  namespace t = command_texts;
  // Shared by the three rows that name a file; the path must come out unchanged, with its folder
  // and forward slash.
  const QString p = QStringLiteral("folder/a.txt");
  // The numbers in a call differ, so that swapped arguments show: OutOfStep(7, 5) must say 7 was
  // found and 5 expected. Rows that repeat a function cover its branches: TooFewColumns takes the
  // singular for 1 column and the plural for 2, and PointsWritten names the file for p but drops
  // the words leading to it when the path is empty. RefusedLine joins its last argument directly
  // after the third, so that argument must bring its own separator, as the text of
  // DecimalCommaHint does with its opening dot.
  const std::pair<QString, const char*> texts[] = {
      {t::OutOfStep(7, 5),
       " Σφάλμα στο αρχείο εισόδου: βρέθηκε το σημείο 7 ενώ αναμενόταν το σημείο 5· τα σημεία "
       "ελέγχου πρέπει να δίνονται με την ίδια σειρά στις γνωστές και στις μετρημένες "
       "συντεταγμένες"},
      {t::RefusedLine(QStringLiteral("3"), QStringLiteral("w"), QStringLiteral("«q»"),
                      QStringLiteral("h")),
       " Σφάλμα στο αρχείο σημείων, γραμμή 3: w: «q»h. Δεν γράφτηκε αρχείο εξόδου"},
      {t::DecimalCommaHint(),
       "· αν οι αριθμοί έχουν υποδιαστολή το κόμμα, τα πεδία πρέπει να χωρίζονται με ; ή με "
       "στηλοθέτη"},
      {t::NotNumbers(), "οι συντεταγμένες δεν είναι αριθμοί"},
      {t::NoInverse(), "δεν βρέθηκε λύση του αντίστροφου μετασχηματισμού"},
      {t::BeyondFold(),
       "ο αντίστροφος μετασχηματισμός δεν είναι μονοσήμαντος εδώ (η λύση βρίσκεται πέρα από "
       "την αναδίπλωση του διγραμμικού μετασχηματισμού)"},
      {t::TooFewColumns(1, 2, 3),
       "η γραμμή έχει μόνο 1 στήλη, ενώ τα x, y αναζητούνται στις στήλες 2 και 3"},
      {t::TooFewColumns(2, 3, 4),
       "η γραμμή έχει μόνο 2 στήλες, ενώ τα x, y αναζητούνται στις στήλες 3 και 4"},
      {t::NotFinite(), "οι μετασχηματισμένες συντεταγμένες ξεπερνούν τα όρια των αριθμών"},
      {t::TooLong(), "η γραμμή είναι πολύ μεγάλη"},
      {t::InverseBeyondHorizon(),
       "η λύση του αντίστροφου μετασχηματισμού βρίσκεται πέρα από τον ορίζοντα του προβολικού "
       "μετασχηματισμού"},
      {t::BeyondHorizon(),
       "το σημείο βρίσκεται πέρα από τον ορίζοντα του προβολικού μετασχηματισμού"},
      {t::PointsWritten(1, p, QStringLiteral(" (m)")), " Γράφτηκε 1 σημείο στο folder/a.txt (m)"},
      {t::PointsWritten(12, QString(), QStringLiteral(" (m)")), " Γράφτηκαν 12 σημεία (m)"},
      {t::ModelUsed(QStringLiteral("αφινικός μετασχηματισμός"), false),
       " (αφινικός μετασχηματισμός)"},
      {t::ModelUsed(QStringLiteral("αφινικός μετασχηματισμός"), true),
       " (αντίστροφος αφινικός μετασχηματισμός)"},
      {t::NoSolutionForPoints(),
       " Δεν υπάρχει αποδεκτή λύση: υπολόγισε πρώτα έναν μετασχηματισμό και αποδέξου τη λύση"},
      {t::SameAsPointsFile(), " Το αρχείο εξόδου δεν μπορεί να είναι το ίδιο το αρχείο σημείων"},
      {t::CannotReadPoints(p), " Δεν είναι δυνατό να διαβαστεί το αρχείο σημείων: folder/a.txt"},
      {t::CannotWriteOutput(p), " Δεν είναι δυνατή η εγγραφή στο αρχείο εξόδου: folder/a.txt"},
      {t::PointsCancelled(), " Η μετατροπή ακυρώθηκε· δεν γράφτηκε αρχείο εξόδου"},
      {t::NeedsCrs(),
       " Τα αρχεία GeoJSON και KML είναι σε WGS84: χρειάζεται το σύστημα αναφοράς των σημείων "
       "(π.χ. EPSG:2100 για το ΕΓΣΑ87). Δεν γράφτηκε αρχείο εξόδου"},
      {t::UnknownCrs(QStringLiteral("EPSG:1")),
       " Άγνωστο σύστημα αναφοράς: EPSG:1. Δεν γράφτηκε αρχείο εξόδου"},
      {t::SameAsInputFile(),
       " Το νέο αρχείο εισόδου δεν μπορεί να γραφτεί πάνω στο ίδιο το αρχείο εισόδου"},
      {t::BeyondPointTableSave(),
       " Τα σημεία δεν χωρούν σε αρχείο εισόδου της μορφής του προγράμματος, που δέχεται έως "
       "299 εγγραφές· αποθήκευσέ τα ως αρχείο CSV, με όνομα που τελειώνει σε .csv"},
      {t::NotOpen(), " Δεν έχει διαβαστεί αρχείο σημείων"},
      {t::NoSuchPoint(), " Δεν υπάρχει τέτοιο σημείο ελέγχου"},
      {t::ZeroIdentifier(),
       " Ο κωδικός ενός σημείου δεν μπορεί να είναι 0: το 0 τερματίζει τις εγγραφές του "
       "αρχείου εισόδου"},
      {t::TakenIdentifier(42),
       " Υπάρχει ήδη σημείο με κωδικό 42· κάθε σημείο έχει δικό του κωδικό"},
      {t::CoordinateNotFinite(), " Οι συντεταγμένες ενός σημείου είναι πεπερασμένοι αριθμοί"},
      {t::BadSigma(), " Η σ είναι θετικός αριθμός, ή κενή για καμία"},
      {t::AddStep(4), "προσθήκη του σημείου 4"},
      {t::MoveStep(4), "μετακίνηση του σημείου 4"},
      {t::EditStep(4), "αλλαγή του σημείου 4"},
      {t::DeleteStep(4), "διαγραφή του σημείου 4"},
      {t::RoleStep(4, QStringLiteral("r")), "σημείο 4: r"},
      {t::SigmaStep(QStringLiteral("0.5")), "σ = 0.5"},
      {t::NoSigmaStep(), "χωρίς σ"},
      {t::PointSigmasStep(), "σ των σημείων"},
      {t::PointSigmaStep(4, QStringLiteral("0.5")), "σημείο 4: σ = 0.5"},
      {t::PointNoSigmaStep(4), "σημείο 4: χωρίς σ"},
      {t::SnoopingStep(), "αυτόματος έλεγχος"},
  };
  // QString compares code units without normalising them, so an accented Greek letter typed as a
  // letter plus a combining accent would not match the single-character form. Both sides have to
  // use the same form.
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

// The reasons of a failed fit that the batch command and the models beyond
// the processing commands' three give.
TEST(CommandTextsTest, TheReasonsOfAFailedFitAsWritten) {
  namespace t = command_texts;
  // Every reason here ends with the same clause rejecting the solution, with no space before or
  // after the text, unlike kRejectedSolutionText, which ends in one. TooFewPoints(5, 10) takes the
  // points in the fit first and the least number needed second; exchanged, the row would read 10
  // present and 5 required.
  const std::pair<QString, const char*> texts[] = {
      {t::NoControlPoints(),
       "Δεν υπάρχει κανένα σημείο ελέγχου στην προσαρμογή, η λύση απορρίπτεται"},
      {t::TooFewPoints(5, 10),
       "Πολύ λίγα σημεία ελέγχου: 5 στην προσαρμογή, ενώ ο μετασχηματισμός χρειάζεται "
       "τουλάχιστον 10, η λύση απορρίπτεται"},
      {t::SigmaMissing(),
       "Μερικά σημεία ελέγχου έχουν δική τους τυπική απόκλιση και άλλα όχι, και δεν δόθηκε "
       "κοινή τυπική απόκλιση για τα υπόλοιπα, η λύση απορρίπτεται"},
      {t::WeightsOverflow(),
       "Οι τυπικές αποκλίσεις των σημείων είναι τόσο μικρές ή τόσο μεγάλες που τα βάρη τους "
       "(1/σ²) δεν μπορούν να υπολογιστούν, η λύση απορρίπτεται"},
      {t::InfiniteCoefficients(),
       "Οι συντελεστές του μετασχηματισμού βγαίνουν άπειροι (παράλογες συντεταγμένες), η λύση "
       "απορρίπτεται"},
      {t::NoConvergence(),
       "Η επαναληπτική λύση του μετασχηματισμού δεν συγκλίνει, η λύση απορρίπτεται"},
      {t::AcrossTheHorizon(),
       "Τα σημεία δεν βρίσκονται όλα στην ίδια πλευρά του ορίζοντα του προβολικού "
       "μετασχηματισμού, η λύση απορρίπτεται"},
  };
  // The same exact comparison as in the loops above, but with no wording streamed, so a failure is
  // identified by the two values that gtest prints.
  for (const auto& [text, expected] : texts) EXPECT_EQ(text, QString::fromUtf8(expected));
}

}  // namespace
}  // namespace coordconv
