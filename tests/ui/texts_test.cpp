// The windows' catalogues of texts, once, letter for letter: the other
// tests compare with the catalogues, so that a slip in one shows here.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <utility>

#include <QString>

#include "ui/ControlPointsTexts.h"
#include "ui/DigitizingTexts.h"
#include "ui/HelpText.h"
#include "ui/MainWindowTexts.h"
#include "ui/Notice.h"
#include "ui/ResultsTipsTexts.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

// The first windows' captions, blanks at their ends included.
TEST(MainWindowTextsTest, EachCaptionAsWritten) {
  namespace t = main_texts;
  const std::pair<QString, const char*> texts[] = {
      {t::MainTitle(), "Μετατροπή συντεταγμένων σε δύο διαστάσεις"},
      {t::NoFile(), "Κανένα"},
      {t::AlreadyOpen(), " File is already open"},
      {t::FilesFrame(), "Βάλε αρχεία"},
      {t::InputButton(), "Βάλε αρχείο εισόδου"},
      {t::OutputButton(), "Βάλε αρχείο εξόδου"},
      {t::ProcessingFrame(), "Επεξεργασίες"},
      {t::SimilarityButton(), "Μετασχηματισμός Ομοιότητας"},
      {t::AffineButton(), "Αφινικός Μετασχηματισμός "},
      {t::BilinearButton(), "Διγραμμικός Μετασχηματισμός "},
      {t::PointsFileButton(), "Μετατροπή αρχείου σημείων"},
      {t::ReportButton(), "Γράψε στο αρχείο εξόδου"},
      {t::NoticeButton(), "Πληροφορίες άδεια περιορισμοί"},
      {t::HelpButton(), "Βοήθεια"},
      {t::EndButton(), "Τελείωσε"},
      {t::DigitizeButton(), "Ψηφιοποίηση"},
      {t::ResultsTitle(), "Αποτελέσματα μετατροπής συντεταγμένων"},
      {t::HelpTitle(), "Βοήθεια"},
      {t::ReturnButton(), "Επιστροφή"},
      {t::AnalysisFrame(), "Ανάλυση"},
      {t::ControlPointsButton(), "Σημεία ελέγχου"},
      {t::PdfReportButton(), "Αναφορά PDF"},
      {t::PdfReportTitle(), "Αναφορά PDF"},
      {t::PdfReportName(), "αναφορά.pdf"},
      {t::Copy(), "Αντιγραφή"},
  };
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

// The help window's lines, blanks included, in their order, and the notice.
TEST(MainWindowTextsTest, TheHelpTextAndTheNoticeAsWritten) {
  const char* const help[] = {
      " Δομή του αρχείου εισόδου για τη μετατροπή των συντεταγμένων",
      " ",
      " Προσοχή: Για να λειτουργήσει ο μετασχηματισμός ομοιότητας ",
      " θα πρέπει τα δύο συστήματα αναφοράς να είναι ομόρροπα",
      " ",
      "Τίτλος <-- Μέχρι 80 χαρακτήρες",
      "Τα σημεία ελέγχου με γνωστές συντεταγμένες τοποθετούνται πρώτα",
      "Ακολουθούν τα ίδια σημεία ελέγχου με μετρημένες συντεταγμένες",
      "Τα αντίστοιχα σημεία ελέγχου έχουν τον ίδιο αριθμό ταυτότητας",
      "Ακολουθούν τα νέα σημεία και με τά το τελευταίο σημείο ακολουθούν τρία μηδενικά",
      "NP1, X,   Y <-- τρεις αριθμητικές τιμές",
      "NP2, X,   Y",
      "    ...",
      "    0,0,0",
      " ",
      " ΠΑΡΑΔΕΙΓΜΑ:",
      "Μετατροπή συντεταγμένων από το τσικάρι",
      "101,1000,4000      <-- γνωστές συντεταγμένες",
      "102,2000,4000 ",
      "103,3000,4000",
      "104,4000,4000",
      "101 , 885 , 345    <-- μετρημένες συντεταγμένες",
      "102 , 2565 , 360",
      "103 , 4260 , 390",
      "104 , 5970 , 435",
      "15 , 7650 , 420    <-- Νέα σημεία για μετατροπή",
      "16 , 885 , 2400",
      "17 , 2550 , 2430 ",
      "18 , 4245 , 2445 ",
      "19 , 5955 , 2460",
      "10 , 7650 , 2475",
      "11 , 870 , 4470",
      "0,0,0",
  };
  ASSERT_EQ(HelpLines().size(), std::size(help));
  for (std::size_t i = 0; i < std::size(help); ++i)
    EXPECT_EQ(HelpLines()[i], QString::fromUtf8(help[i])) << "line " << i + 1;
  EXPECT_EQ(QString::fromUtf16(kNoticeText),
            QString::fromUtf8(
                "Το πρόγραμμα διατίθεται ελεύθερα για διδακτική και επαγγελματική χρήση. Παρέχεται "
                "όπως είναι, χωρίς καμία εγγύηση για την ορθότητα των αποτελεσμάτων ή για την "
                "καταλληλότητά του για οποιονδήποτε σκοπό. Όποιος χρησιμοποιεί τα αποτελέσματα "
                "οφείλει να τα ελέγχει και φέρει την ευθύνη για τη χρήση τους."));
}

TEST(ControlPointsTextsTest, EachTextAsWritten) {
  namespace t = points_texts;
  const QString p = QStringLiteral("folder/a.txt");
  const std::pair<QString, const char*> texts[] = {
      {t::WindowTitle(), "Σημεία ελέγχου"},
      {t::RefitMark(), "Η προσαρμογή υπολογίζεται ξανά…"},
      {t::LoseEdits(),
       " Οι αλλαγές στα σημεία δεν έχουν αποθηκευτεί σε αρχείο εισόδου. Να χαθούν;"},
      {t::ReportWritten(p), "Η αναφορά γράφτηκε στο folder/a.txt"},
      {t::PdfWritten(p), "Η αναφορά PDF γράφτηκε στο folder/a.txt"},
      {t::ExportWritten(p), "Η εξαγωγή γράφτηκε στο folder/a.txt"},
      {t::InputSaved(p), "Αποθηκεύτηκε το αρχείο εισόδου folder/a.txt"},
      {t::SigmaRefused(), "Η σ είναι θετικός αριθμός, ή κενή για καμία."},
      {t::OwnFile(400, 299),
       "Το αρχείο μένει μόνο σε αυτό το παράθυρο: τα σημεία του χρειάζονται 400 εγγραφές, ενώ ο "
       "πίνακας σημείων του κύριου παραθύρου χωρά έως 299· το αρχείο εισόδου εκεί μένει όπως "
       "ήταν."},
      {t::OwnLists(),
       "Οι λίστες μένουν μόνο σε αυτό το παράθυρο: το κύριο παράθυρο διαβάζει ένα αρχείο "
       "εισόδου, και το δικό του μένει όπως ήταν."},
      {t::ExportIsInput(),
       " Η εξαγωγή δεν μπορεί να γραφτεί στο αρχείο εισόδου: θα έσβηνε τα σημεία του. Διάλεξε "
       "άλλο αρχείο."},
      {t::ExportIsOutput(),
       " Η εξαγωγή δεν μπορεί να γραφτεί στο αρχείο εξόδου: θα έσβηνε τις αναφορές του. Διάλεξε "
       "άλλο αρχείο."},
      {t::CannotWrite(p), " Δεν είναι δυνατή η εγγραφή στο αρχείο: folder/a.txt"},
      {t::PdfNotWritten(p), " Δεν είναι δυνατή η εγγραφή της αναφοράς PDF: folder/a.txt"},
      {t::ExportFailed(p, QStringLiteral("x")),
       " Δεν είναι δυνατή η εξαγωγή στο αρχείο folder/a.txt: x"},
      {t::UnknownReason(), "άγνωστη αιτία"},
      {t::ReplaceSaved(p), " Το αρχείο folder/a.txt υπάρχει ήδη. Να αντικατασταθεί;"},
      {t::OtherFileTitle(), "Άλλο αρχείο εισόδου"},
      {t::ReferenceListTitle(), "Λίστα σημείων αναφοράς (id X Y)"},
      {t::MeasuredListTitle(), "Λίστα μετρημένων σημείων (id x y)"},
      {t::ExportTitle(), "Εξαγωγή της προσαρμογής"},
      {t::SaveAsInputTitle(), "Αποθήκευση ως αρχείο εισόδου"},
      {t::CorrelationsTitle(), "Συσχετίσεις των παραμέτρων"},
      {t::SnoopingHeading(QStringLiteral("Μ")), "Αυτόματος έλεγχος — Μ:"},
      {t::SnoopingFailed(), "Δεν γίνεται: τα σημεία της προσαρμογής δεν δίνουν λύση."},
      {t::NewInputSuffix(), "-νέο"},
      {t::AllFiles(), "Όλα τα αρχεία (*)"},
      {t::TextFiles(), "Αρχεία κειμένου (*.txt)"},
      {t::PictureDescription(),
       "Τα σημεία ελέγχου στις μετρημένες θέσεις τους με τα υπόλοιπά τους μεγεθυμένα· οι "
       "αριθμοί βρίσκονται στον πίνακα και στις γραμμές."},
      {t::PictureTip(),
       "Ο τροχός μεγεθύνει γύρω από τον δείκτη, το σύρσιμο μετακινεί την εικόνα και το διπλό "
       "κλικ τη δείχνει ολόκληρη· από το πληκτρολόγιο τα +, -, τα βέλη και το 0."},
      {t::NoPicture(), "Χωρίς λύση δεν υπάρχει εικόνα"},
      {t::RolesStep(3, QStringLiteral("r")), "3 σημεία: r"},
      {t::CorrelationTip(QStringLiteral("a"), QStringLiteral("b")), "Η συσχέτιση των a και b."},
      {t::InfiniteCoefficients(),
       "Δεν υπάρχει λύση: οι συντελεστές βγαίνουν άπειροι (παράλογες συντεταγμένες)."},
      {t::TooFewPoints(),
       "Δεν υπάρχει λύση: τα σημεία της προσαρμογής είναι λίγα, συμπίπτουν ή βρίσκονται σε μία "
       "ευθεία."},
      {t::InTheFit(), "Στην προσαρμογή: %1 %2· ο %3 χρειάζεται τουλάχιστον %4."},
      {t::OnePoint(), "σημείο"},
      {t::ManyPoints(), "σημεία"},
      {t::MorePoints(), "Βάλε περισσότερα σημεία στον ρόλο «ελέγχου»."},
      {t::InputFileCaption(), "Αρχείο εισόδου:"},
      {t::OtherFileButton(), "Άλλο &αρχείο…"},
      {t::OtherFileTip(),
       "Άλλο αρχείο εισόδου, της μορφής του προγράμματος, CSV ή σημεία γεωαναφοράς (.points), που "
       "γίνεται και το αρχείο εισόδου του κύριου παραθύρου όταν χωρά στον πίνακα σημείων του "
       "(Ctrl+O)."},
      {t::ListsButton(), "&Δύο λίστες…"},
      {t::ListsTip(),
       "Δύο λίστες σημείων που ταιριάζουν με τον αριθμό του σημείου: πρώτα οι γνωστές "
       "συντεταγμένες (id X Y), μετά οι μετρημένες (id x y)· μένουν μόνο σε αυτό το παράθυρο "
       "(Ctrl+Shift+O)."},
      {t::ModelName(), "Μοντέλο"},
      {t::ModelTip(), "Ο μετασχηματισμός που προσαρμόζεται στα σημεία (Ctrl+M)."},
      {t::ModelCaption(), "&Μοντέλο:"},
      {t::SnoopButton(), "Αυτόματος έ&λεγχος"},
      {t::SnoopTip(),
       "Έλεγχος χονδροειδών σφαλμάτων: βγάζει ένα ένα τα ύποπτα σημεία και ξαναβάζει όσα δεν "
       "χρειαζόταν να βγουν· αναιρείται σε ένα βήμα (Ctrl+E)."},
      {t::ReportButton(), "&Γράψε στο αρχείο εξόδου"},
      {t::ReportTip(),
       "Η αναφορά αυτής της λύσης στο αρχείο εξόδου του κύριου παραθύρου· η εγγραφή είναι και η "
       "αποδοχή της (Ctrl+R)."},
      {t::PdfButton(), "Ανα&φορά PDF…"},
      {t::PdfTip(),
       "Η αναφορά αυτής της λύσης σε αρχείο PDF, για εκτύπωση: οι συντελεστές, τα σημεία, οι "
       "έλεγχοι, η σύγκριση μοντέλων, η εικόνα και οι ορισμοί (Ctrl+P)."},
      {t::ExportButton(), "Ε&ξαγωγή…"},
      {t::ExportTip(),
       "Αυτή η λύση για GIS και CAD: τα σημεία ελέγχου με τα υπόλοιπά τους, τα σημεία ελέγχου "
       "ακρίβειας, τα νέα σημεία και η περιοχή των σημείων ελέγχου ως GeoPackage, DXF, GeoJSON, "
       "KML ή Shapefile, ή τα σημεία ελέγχου για γεωαναφορά (.points) (Ctrl+Shift+E)."},
      {t::SaveButton(), "Αποθήκευση ως αρχείο ε&ισόδου…"},
      {t::SaveTip(),
       "Νέο αρχείο εισόδου με μόνο τα σημεία της προσαρμογής ως σημεία ελέγχου· τα υπόλοιπα "
       "γράφονται ως νέα σημεία (Ctrl+Shift+S)."},
      {t::UndoButton(), "Α&ναίρεση"},
      {t::UndoTip(), "Αναίρεση της τελευταίας αλλαγής ρόλων (Ctrl+Z)."},
      {t::RedoButton(), "Επανάλη&ψη"},
      {t::RedoTip(), "Επανάληψη της αλλαγής ρόλων που αναιρέθηκε (Ctrl+Y ή Ctrl+Shift+Z)."},
      {t::SigmaName(), "Εκ των προτέρων τυπική απόκλιση σ"},
      {t::SigmaTip(),
       "Η εκ των προτέρων τυπική απόκλιση σ των γνωστών συντεταγμένων, για τα σημεία χωρίς δική "
       "τους σ· κενή, μοναδιαία βάρη και έλεγχος τ αντί του ελέγχου w του Baarda."},
      {t::SigmaPlaceholder(), "καμία"},
      {t::SigmaCaption(), "&σ:"},
      {t::CorrelationsButton(), "Συσχετίσεις…"},
      {t::CorrelationsTip(),
       "Ο πίνακας συσχέτισης των παραμέτρων του μοντέλου, όπως προκύπτουν από την προσαρμογή."},
      {t::CorrelationTableTip(),
       "Η συσχέτιση ρ κάθε ζεύγους παραμέτρων, από -1 έως 1: κοντά στο ±1 οι δύο παράμετροι "
       "προσδιορίζονται η μία μέσω της άλλης."},
      {t::TableName(), "Σημεία ελέγχου"},
      {t::RoleAction(), "Ρόλος: %1"},
      {t::StepsCaption(), "Βήματα του αυτόματου ελέγχου:"},
      {t::StepsName(), "Βήματα του αυτόματου ελέγχου"},
      {t::InputFiles(), "Αρχεία εισόδου (*)"},
      {t::PointsFiles(), "Σημεία γεωαναφοράς (*.points)"},
      {t::ListsLabelTip(), "Σημεία αναφοράς: %1\nΜετρημένα σημεία: %2"},
      {t::SuspectTip(),
       "Ύποπτο σημείο: το μεγαλύτερο |τ|, πάνω από την κρίσιμη τιμή· πιθανό χονδροειδές σφάλμα."},
      {t::WeakTip(),
       "Σημείο με ασθενή έλεγχο: αριθμός πλεονασμού κάτω από 0,05, οπότε ένα χονδροειδές σφάλμα "
       "του φαίνεται ελάχιστα στα υπόλοιπά του."},
      {t::CheckTip(),
       "Σημείο για έλεγχο ακρίβειας: έξω από την προσαρμογή, με την απόκλισή του στις στήλες vX "
       "και vY."},
      {t::ExcludedTip(), "Σημείο εκτός: δεν παίρνει μέρος στην προσαρμογή."},
      {t::RoleEditTip(), "Διπλό κλικ ή F2 για αλλαγή του ρόλου."},
      {t::SigmaEditTip(), "Διπλό κλικ ή F2 για αλλαγή της σ του σημείου· κενή, καμία."},
      {t::CoordinateEditTip(), "Διπλό κλικ ή F2 για διόρθωση· αναιρείται με Ctrl+Z."},
      {t::RoleEditorName(), "Ρόλος"},
      // The window's role names, the σ's refusals and questions, the
      // further commands.
      {t::WindowRoleName(Role::Control), "στην προσαρμογή"},
      {t::WindowRoleName(Role::Check), "έλεγχος ακρίβειας"},
      {t::WindowRoleName(Role::Excluded), "εκτός"},
      {t::SigmaNotNumber(), "Η σ είναι αριθμός, π.χ. 0,02."},
      {t::SigmaNotPositive(), "Η σ είναι μεγαλύτερη του μηδενός."},
      {t::SigmaImplausible(QStringLiteral("1e-30")),
       "Η σ = 1e-30 είναι έξω από τις συνήθεις τιμές (0,00001 έως 1000 μονάδες του αρχείου). Να "
       "ισχύσει;"},
      {t::CommonSigmaTitle(), "Κοινή σ"},
      {t::CommonSigmaPrompt(1, 13),
       "Σημεία με δική τους σ: 1· χωρίς: 13. Ποια σ να πάρουν τα σημεία χωρίς δική τους;\n"
       "Προτείνεται το σημερινό σ0 της προσαρμογής."},
      {t::CommonSigmaTake(), "Ισχύει"},
      {t::OwnSigmaTip(), "Η σ του σημείου."},
      {t::CommonSigmaTip(), "Η κοινή σ του πεδίου σ: το σημείο δεν έχει δική του."},
      {t::MoreButton(), "Άλλα"},
      {t::MoreTip(), "Οι άλλες εργασίες του παραθύρου με τα σημεία του."},
      {t::SimilarityScaleName(), "A2 = B3"},
      {t::SimilarityRotationName(), "B2 = -A3"},
      {ui_texts::OutputFileTitle(), "Αρχείο εξόδου"},
      {ui_texts::ReportWrittenNote(p), "Η αναφορά γράφτηκε στο folder/a.txt."},
      // The drawing command, its counts in the singular and the plural.
      {t::DrawingWritten(1, QStringLiteral("a.dxf")),
       "Το σχέδιο a.dxf γράφτηκε: μετασχηματίστηκε 1 οντότητα."},
      {t::DrawingWritten(12, QStringLiteral("a.dxf")),
       "Το σχέδιο a.dxf γράφτηκε: μετασχηματίστηκαν 12 οντότητες."},
      {t::DatasetWritten(1, 1, QStringLiteral("a.gpkg"), true),
       "Το σύνολο δεδομένων a.gpkg γράφτηκε: 1 θεματικό επίπεδο, 1 στοιχείο."},
      {t::DatasetWritten(2, 30, QStringLiteral("a.gpkg"), false),
       "Το σύνολο δεδομένων a.gpkg γράφτηκε: 2 θεματικά επίπεδα, 30 στοιχεία. Δεν δηλώθηκε "
       "σύστημα αναφοράς· το αρχείο δεν έχει κανένα."},
      {t::DatasetFiles(), "Σύνολα δεδομένων GIS (*.gpkg *.shp *.geojson *.json)"},
      {t::NotADrawingOrDataset(QStringLiteral("a.txt")),
       "Το αρχείο a.txt δεν είναι σχέδιο DXF ούτε σύνολο δεδομένων GIS."},
      {t::DrawingProgress(), "Μετασχηματισμός σχεδίου…"},
      {t::DatasetProgress(), "Μετασχηματισμός συνόλου δεδομένων…"},
  };
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

// The first line of a failed fit in the control-points window, by reason;
// a singular fit and one without a reason keep the window's own line.
TEST(ControlPointsTextsTest, WhyNoFitByReason) {
  namespace t = points_texts;
  EXPECT_EQ(t::WhyNoFit(std::nullopt), t::TooFewPoints());
  EXPECT_EQ(t::WhyNoFit(SolveFailure::Singular), t::TooFewPoints());
  EXPECT_EQ(t::WhyNoFit(SolveFailure::NotFinite), t::InfiniteCoefficients());
  const std::pair<QString, const char*> texts[] = {
      {t::WhyNoFit(SolveFailure::NoControlPoints),
       "Δεν υπάρχει λύση: κανένα σημείο δεν είναι στην προσαρμογή."},
      {t::WhyNoFit(SolveFailure::TooFewPoints),
       "Δεν υπάρχει λύση: τα σημεία της προσαρμογής είναι λιγότερα από όσα χρειάζεται ο "
       "μετασχηματισμός."},
      {t::WhyNoFit(SolveFailure::SigmaMissing),
       "Δεν υπάρχει λύση: μερικά σημεία έχουν δική τους σ και άλλα όχι· δώσε την κοινή σ για τα "
       "υπόλοιπα."},
      {t::WhyNoFit(SolveFailure::WeightsOverflow),
       "Δεν υπάρχει λύση: οι σ των σημείων είναι τόσο μικρές ή τόσο μεγάλες που τα βάρη τους "
       "(1/σ²) δεν υπολογίζονται."},
      {t::WhyNoFit(SolveFailure::NoConvergence),
       "Δεν υπάρχει λύση: η επαναληπτική λύση δεν συγκλίνει."},
      {t::WhyNoFit(SolveFailure::Horizon),
       "Δεν υπάρχει λύση: τα σημεία δεν βρίσκονται όλα στην ίδια πλευρά του ορίζοντα του "
       "προβολικού μετασχηματισμού."},
  };
  for (const auto& [text, expected] : texts) EXPECT_EQ(text, QString::fromUtf8(expected));
}

TEST(ResultsTipsTextsTest, EachTextAsWritten) {
  namespace t = results_tips;
  const std::pair<QString, const char*> texts[] = {
      {t::Article(), "ο "},
      {t::ResidualIntro(),
       "Το σημείο ελέγχου %1: τα υπόλοιπά του vx, vy, δηλαδή οι μετρημένες συντεταγμένες του "
       "μετασχηματισμένες μείον τις γνωστές X, Y"},
      {t::Taus(), "· τυποποιημένα υπόλοιπα τx = %1 και τy = %2"},
      {t::Redundancies(), "· αριθμοί πλεονασμού %1 και %2"},
      {t::SuspectPoint(), "· το ύποπτο σημείο του ελέγχου χονδροειδών σφαλμάτων"},
      {t::WeakPoint(),
       "· σημείο με ασθενή έλεγχο: ένα χονδροειδές σφάλμα του φαίνεται ελάχιστα στα υπόλοιπά του"},
      {t::ConstantTerm(),
       "%1: ο σταθερός όρος του %2, η μετάθεση κατά %3 (το %3 του σημείου x = 0, y = 0)"},
      {t::BilinearTerm(), "%1: ο συντελεστής του x·y στο %2, ο διγραμμικός όρος"},
      {t::LinearTerm(), "%1: ο συντελεστής του %2 στο %3"},
      {t::WithDeviation(), ", με τυπική απόκλιση ± "},
      {t::NoSuchTerm(), "· %1 δεν τον έχει, οπότε είναι μηδέν"},
      {t::TieA2(), "A2 = B3 = m·cos θ"},
      {t::TieA3(), "A3 = -B2 = -m·sin θ"},
      {t::TieB2(), "B2 = -A3 = m·sin θ"},
      {t::TieB3(), "B3 = A2 = m·cos θ"},
      {t::InSimilarity(), "· στην ομοιότητα "},
      {t::TiesMeaning(), ", με m τον συντελεστή κλίμακας και θ τη γωνία στροφής"},
      {t::SigmasTip(),
       "Οι τυπικές αποκλίσεις των υπολοίπων, από σx² = Σvx² / (n - 1) και σy² = Σvy² / (n - 1) με "
       "n = %1 σημεία ελέγχου, ενώ το σ0 της ανάλυσης διαιρεί με τους βαθμούς ελευθερίας r."},
      {t::SigmasLineStart(), "σx, σy:"},
  };
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

TEST(ControlPointsTextsTest, EachColumnAsWritten) {
  const std::pair<const char*, const char*> columns[] = {
      {"Σημείο", "Ο κωδικός του σημείου ελέγχου στο αρχείο εισόδου."},
      {"X", "Η γνωστή συντεταγμένη X του σημείου, στο σύστημα αναφοράς."},
      {"Y", "Η γνωστή συντεταγμένη Y του σημείου, στο σύστημα αναφοράς."},
      {"x", "Η μετρημένη συντεταγμένη x του σημείου."},
      {"y", "Η μετρημένη συντεταγμένη y του σημείου."},
      {"Ρόλος",
       "Τι είναι το σημείο για την προσαρμογή: «ελέγχου» μπαίνει στην προσαρμογή, «έλεγχος "
       "ακρίβειας» μένει έξω και δίνει την απόκλισή του, «εκτός» μένει έξω. Αλλάζει με διπλό κλικ "
       "ή F2, ή με Ctrl+1, Ctrl+2 και Ctrl+3 για τις επιλεγμένες γραμμές."},
      {"vX",
       "Το υπόλοιπο στη X: μετασχηματισμένη μείον γνωστή X. Για σημείο ελέγχου ακρίβειας η "
       "απόκλισή του dX, με τον ίδιο τρόπο."},
      {"vY",
       "Το υπόλοιπο στη Y: μετασχηματισμένη μείον γνωστή Y. Για σημείο ελέγχου ακρίβειας η "
       "απόκλισή του dY, με τον ίδιο τρόπο."},
      {"|v|", "Το μήκος του υπολοίπου (ή της απόκλισης): η τετραγωνική ρίζα του vX² + vY²."},
      {"r_x",
       "Ο αριθμός πλεονασμού της x: το μέρος ενός σφάλματος της που φαίνεται στο υπόλοιπο. Κάτω "
       "από 0,05 το σημείο έχει ασθενή έλεγχο."},
      {"r_y",
       "Ο αριθμός πλεονασμού της y: το μέρος ενός σφάλματος της που φαίνεται στο υπόλοιπο. Κάτω "
       "από 0,05 το σημείο έχει ασθενή έλεγχο."},
      {"τ_x",
       "Το τυποποιημένο υπόλοιπο τ της x: το υπόλοιπο διαιρεμένο με την τυπική απόκλισή του. Πάνω "
       "από την κρίσιμη τιμή δείχνει χονδροειδές σφάλμα."},
      {"τ_y",
       "Το τυποποιημένο υπόλοιπο τ της y: το υπόλοιπο διαιρεμένο με την τυπική απόκλισή του. Πάνω "
       "από την κρίσιμη τιμή δείχνει χονδροειδές σφάλμα."},
      {"lX",
       "Το υπόλοιπο χωρίς το σημείο, στη X: πόσο απέχει ο μετασχηματισμός από το σημείο όταν "
       "προσαρμόζεται χωρίς αυτό."},
      {"lY",
       "Το υπόλοιπο χωρίς το σημείο, στη Y: πόσο απέχει ο μετασχηματισμός από το σημείο όταν "
       "προσαρμόζεται χωρίς αυτό."},
      {"σ",
       "Η εκ των προτέρων τυπική απόκλιση σ των γνωστών συντεταγμένων του σημείου· κενή, ισχύει η "
       "κοινή σ του παραθύρου ή, χωρίς αυτήν, μοναδιαία βάρη. Αλλάζει με διπλό κλικ ή F2."},
      {"w_x",
       "Ο έλεγχος w του Baarda στη x: το υπόλοιπο διαιρεμένο με σ επί την τετραγωνική ρίζα του "
       "αριθμού πλεονασμού· μόνο με εκ των προτέρων τυπική απόκλιση σ."},
      {"w_y",
       "Ο έλεγχος w του Baarda στη y: το υπόλοιπο διαιρεμένο με σ επί την τετραγωνική ρίζα του "
       "αριθμού πλεονασμού· μόνο με εκ των προτέρων τυπική απόκλιση σ."},
      {"Δ_x",
       "Το εκτιμώμενο χονδροειδές σφάλμα Δ της x: το μέγεθος του σφάλματος που εξηγεί το υπόλοιπο, "
       "-v / r_x."},
      {"Δ_y",
       "Το εκτιμώμενο χονδροειδές σφάλμα Δ της y: το μέγεθος του σφάλματος που εξηγεί το υπόλοιπο, "
       "-v / r_y."},
      {"MDB_x",
       "Το ελάχιστο ανιχνεύσιμο σφάλμα (MDB) της x: το μικρότερο χονδροειδές σφάλμα της που ο "
       "έλεγχος θα εντόπιζε."},
      {"MDB_y",
       "Το ελάχιστο ανιχνεύσιμο σφάλμα (MDB) της y: το μικρότερο χονδροειδές σφάλμα της που ο "
       "έλεγχος θα εντόπιζε."},
  };
  ASSERT_EQ(std::size(points_texts::kColumnTexts), std::size(columns));
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    EXPECT_EQ(QString::fromUtf16(points_texts::kColumnTexts[i].header),
              QString::fromUtf8(columns[i].first));
    EXPECT_EQ(QString::fromUtf16(points_texts::kColumnTexts[i].tip),
              QString::fromUtf8(columns[i].second))
        << columns[i].first;
  }
}

TEST(ControlPointsTextsTest, EachExportFilterAsWritten) {
  const std::pair<const char*, const char*> filters[] = {
      {"GeoPackage (*.gpkg)", "gpkg"},    {"DXF για CAD (*.dxf)", "dxf"},
      {"GeoJSON (*.geojson)", "geojson"}, {"KML (*.kml)", "kml"},
      {"Shapefile (*.shp)", "shp"},       {"Σημεία γεωαναφοράς (*.points)", "points"},
  };
  ASSERT_EQ(std::size(points_texts::kExportFilters), std::size(filters));
  for (std::size_t i = 0; i < std::size(filters); ++i) {
    EXPECT_EQ(QString::fromUtf16(points_texts::kExportFilters[i].filter),
              QString::fromUtf8(filters[i].first));
    EXPECT_STREQ(points_texts::kExportFilters[i].suffix, filters[i].second);
  }
}

TEST(UiTextsTest, EachTextAsWritten) {
  namespace t = ui_texts;
  const std::pair<QString, const char*> texts[] = {
      {t::LookIn(), "Αναζήτηση σε:"},
      {t::FileName(), "Όνομα αρχείου:"},
      {t::FileType(), "Αρχεία τύπου:"},
      {t::Open(), "Άνοιγμα"},
      {t::Save(), "Αποθήκευση"},
      {t::Cancel(), "Άκυρο"},
      {t::Ok(), "Εντάξει"},
      {t::Yes(), "Ναι"},
      {t::No(), "Όχι"},
      {t::PointsFileTitle(), "Μετατροπή αρχείου σημείων: το αρχείο σημείων"},
      {t::PointsOutputTitle(), "Μετατροπή αρχείου σημείων: το αρχείο εξόδου"},
      {t::PointsProgress(), "Μετατροπή αρχείου σημείων…"},
      {t::PictureName(), "Εικόνα της προσαρμογής"},
      {t::AnalysisPictureDescription(),
       "Τα σημεία ελέγχου στις μετρημένες θέσεις τους με τα υπόλοιπά τους μεγεθυμένα· οι "
       "αριθμοί της εικόνας βρίσκονται στις γραμμές από κάτω."},
      {t::AnalysisPictureTip(),
       "Τα σημεία ελέγχου στις μετρημένες θέσεις τους, με τα υπόλοιπα μεγεθυμένα όσο δείχνει η "
       "γραφική κλίμακα· δεξί κλικ για αποθήκευση της εικόνας."},
      {t::AnalysisLinesName(), "Ανάλυση της προσαρμογής"},
      {t::SaveAsTitle(), "Αποθήκευση ως"},
      {t::OutputIsInput(),
       " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο εισόδου: η αναφορά θα έσβηνε τα σημεία "
       "του. Διάλεξε άλλο αρχείο."},
      {t::PdfIsInput(),
       " Η αναφορά PDF δεν μπορεί να γραφτεί στο αρχείο εισόδου: θα έσβηνε τα σημεία του. "
       "Διάλεξε άλλο αρχείο."},
      {t::PdfIsOutput(),
       " Η αναφορά PDF δεν μπορεί να γραφτεί στο αρχείο εξόδου: θα έσβηνε τις αναφορές του. "
       "Διάλεξε άλλο αρχείο."},
      {t::PdfNotWritten(QStringLiteral("a.pdf")),
       " Δεν είναι δυνατή η εγγραφή της αναφοράς PDF: a.pdf"},
      {t::SavePicture(), "Αποθήκευση εικόνας…"},
      {t::SavePictureTitle(), "Αποθήκευση εικόνας"},
      {t::PngPicture(), "Εικόνα PNG (*.png)"},
      {t::SvgPicture(), "Εικόνα SVG (*.svg)"},
      {t::PdfPicture(), "Έγγραφο PDF (*.pdf)"},
      {t::PictureFormatRefused(),
       "Η εικόνα αποθηκεύεται μόνο ως PNG, SVG ή PDF: δώσε στο όνομα του αρχείου την κατάληξη "
       ".png, .svg ή .pdf."},
      {t::PictureNotSaved(QStringLiteral("a.png"), QStringLiteral("x")),
       "Η εικόνα δεν αποθηκεύτηκε στο a.png: x"},
      {t::InputIsOutput(),
       " Το αρχείο εισόδου δεν μπορεί να είναι το αρχείο εξόδου: η αναφορά θα έσβηνε τα σημεία "
       "του. Διάλεξε άλλο αρχείο."},
      {t::ReportEmptiesFile(QStringLiteral("a.txt")),
       " Το αρχείο «a.txt» υπάρχει ήδη και δεν είναι κενό: η πρώτη αναφορά θα σβήσει ό,τι "
       "περιέχει. Θέλεις να το αντικαταστήσεις;"},
      {t::NoSuchFile(QStringLiteral("a.txt")),
       " Δεν υπάρχει αρχείο με το όνομα «a.txt»· έλεγξε το όνομα"},
      {t::ReplaceFile(QStringLiteral("a.txt")),
       " Το αρχείο «a.txt» υπάρχει ήδη. Θέλεις να το αντικαταστήσεις;"},
      {t::FileListHeaders().join(u'|'), "Όνομα|Μέγεθος|Τύπος|Ημερομηνία τροποποίησης"},
      {t::PointsOutputFilters().join(u'|'),
       "Αρχείο κειμένου, όπως το αρχείο σημείων (*)|GeoPackage (*.gpkg)|DXF (*.dxf)|"
       "GeoJSON (*.geojson)|KML (*.kml)"},
      {t::PointsOutputIsInput(),
       " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο εισόδου: η μετατροπή θα έσβηνε τα "
       "σημεία του. Διάλεξε άλλο αρχείο."},
      {t::PointsOutputIsReport(),
       " Το αρχείο εξόδου δεν μπορεί να είναι το αρχείο της αναφοράς: η μετατροπή θα έσβηνε "
       "την αναφορά. Διάλεξε άλλο αρχείο."},
      {t::CrsPrompt(), "Σύστημα αναφοράς (π.χ. EPSG:2100 για το ΕΓΣΑ87):"},
      {t::UnknownCrs(QStringLiteral("EPSG:1"), QStringLiteral("x")),
       " Το σύστημα αναφοράς «EPSG:1» δεν είναι γνωστό (x). Δώσε άλλο."},
      {t::CrsRequired(),
       " Τα αρχεία GeoJSON και KML είναι σε WGS84: χρειάζεται το σύστημα αναφοράς των "
       "συντεταγμένων."},
  };
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

// The digitizing window's texts.
TEST(DigitizingTextsTest, EachTextAsWritten) {
  namespace t = digitizing_texts;
  const std::pair<QString, const char*> texts[] = {
      {t::WindowTitle(QStringLiteral("φύλλο.tif")), "Ψηφιοποίηση σάρωσης — φύλλο.tif"},
      {t::EmptyTitle(), "Ψηφιοποίηση σάρωσης"},
      {t::OpenScanButton(), "Άνοιγμα σάρωσης…"},
      {t::PanButton(), "Μετακίνηση εικόνας"},
      {t::AddPointButton(), "Προσθήκη σημείου"},
      {t::NewPointButton(), "Νέο σημείο"},
      {t::FitButton(), "Όλη η σάρωση"},
      {t::OneToOneButton(), "1:1"},
      {t::UndoButton(), "Αναίρεση"},
      {t::RedoButton(), "Επανάληψη"},
      {t::DeleteButton(), "Διαγραφή σημείου"},
      {t::KnownButton(), "Γνωστά σημεία…"},
      {t::SaveButton(), "Αποθήκευση σημείων…"},
      {t::ResidualScaleCaption(), "Μεγέθυνση υπολοίπων:"},
      {t::CursorAt(QStringLiteral("1.5"), QStringLiteral("-2.5")), "x = 1.5   y = -2.5"},
      {t::PixelSystem(),
       "μετρημένο σύστημα: συντεταγμένες εικονοστοιχείου (x = στήλη, y = -γραμμή)"},
      {t::GeoreferencedSystem(), "μετρημένο σύστημα: οι συντεταγμένες της γεωαναφοράς του αρχείου"},
      {t::PointAdded(7), "Προστέθηκε το σημείο 7."},
      {t::PointDialogTitle(), "Σημείο ελέγχου"},
      {t::NewPointDialogTitle(), "Νέο σημείο"},
      {t::IdentifierCaption(), "Αριθμός σημείου:"},
      {t::KnownXCaption(), "Γνωστή X:"},
      {t::KnownYCaption(), "Γνωστή Y:"},
      {t::SigmaCaption(), "σ (κενό: το κοινό):"},
      {t::KnownRead(4, QStringLiteral("γνωστά.txt")),
       "Διαβάστηκαν 4 γνωστά σημεία από το γνωστά.txt."},
      {t::ScanNotRead(QStringLiteral("a.txt"), QStringLiteral("why")),
       "Η σάρωση a.txt δεν διαβάζεται.\nwhy"},
      {t::BuildingOverviews(QStringLiteral("a.tif")), "Δημιουργία επισκοπήσεων της σάρωσης a.tif…"},
  };
  for (const auto& [text, expected] : texts) EXPECT_EQ(text, QString::fromUtf8(expected));
}

}  // namespace
}  // namespace coordconv
