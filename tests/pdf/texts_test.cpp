// The PDF report's catalogue of texts, once, letter for letter: the other
// tests compare with the catalogue, so that a slip in an entry shows here.
// The figures stand as <name>, to show where each goes.
#include <gtest/gtest.h>

#include <utility>

#include <QString>

#include "pdf/PdfTexts.h"

namespace coordconv {
namespace {

TEST(PdfTextsTest, EachTextAsWritten) {
  namespace texts = pdf_texts;
  const std::pair<QString, const char*> table[] = {
      {texts::Title(), "Αναφορά μετασχηματισμού συντεταγμένων"},
      {texts::Date(QStringLiteral("<date>")), "Ημερομηνία: <date>"},
      {texts::InputFile(QStringLiteral("<name>")), "Αρχείο εισόδου: <name>"},
      {texts::InputFiles(QStringLiteral("<reference>"), QStringLiteral("<measured>")),
       "Αρχεία εισόδου: <reference> (σημεία αναφοράς) και <measured> (μετρημένα σημεία)"},
      {texts::Transformation(QStringLiteral("<title>")), "Μετασχηματισμός: <title>"},
      {texts::Accepted(), "Απόφαση: η λύση έγινε δεκτή."},
      {texts::Rejected(), "Απόφαση: η λύση απορρίφθηκε."},
      {texts::TransformationHeading(), "1. Ο μετασχηματισμός"},
      {texts::FitHeading(), "2. Ακρίβεια της προσαρμογής"},
      {texts::ControlPointsHeading(), "3. Σημεία ελέγχου"},
      {texts::CheckPointsHeading(), "4. Σημεία για έλεγχο ακρίβειας"},
      {texts::OutliersHeading(), "5. Έλεγχος χονδροειδών σφαλμάτων"},
      {texts::ComparisonHeading(), "6. Σύγκριση μοντέλων"},
      {texts::PictureHeading(), "7. Η εικόνα της προσαρμογής"},
      {texts::NewPointsHeading(), "8. Νέα σημεία"},
      {texts::AppendixHeading(), "Παράρτημα: οι ορισμοί"},
      {texts::EquationsIntro(),
       "x, y οι μετρημένες συντεταγμένες, X, Y οι συντεταγμένες αναφοράς:"},
      {texts::FitSize(24, 4), "Σημεία στην προσαρμογή n = 24, άγνωστοι u = 4"},
      {texts::Sigmas(QStringLiteral("<sigmaX>"), QStringLiteral("<sigmaY>"),
                     QStringLiteral("<rms>")),
       "σx = <sigmaX>   σy = <sigmaY>   RMS = <rms>"},
      {texts::AprioriSigma(QStringLiteral("<sigma>"), true),
       "Εκ των προτέρων τυπική απόκλιση σ = <sigma>, και δική τους σ σε σημεία"},
      {texts::AprioriSigma(QStringLiteral("<sigma>"), false),
       "Εκ των προτέρων τυπική απόκλιση σ = <sigma>"},
      {texts::AprioriPerPointOnly(), "Εκ των προτέρων τυπικές αποκλίσεις: δική τους σ σε σημεία"},
      {texts::ControlTableNote(QStringLiteral("<weakLimit>")),
       "Ύποπτο: το σημείο με το μεγαλύτερο |τ| (|w|) πάνω από την κρίσιμη τιμή, πιθανό χονδροειδές "
       "σφάλμα. Ασθενής έλεγχος: αριθμός πλεονασμού κάτω από <weakLimit>. Για τα σημεία ελέγχου "
       "ακρίβειας οι στήλες vX, vY δίνουν την απόκλιση dX, dY."},
      {texts::NoCheckPoints(), "Κανένα σημείο για έλεγχο ακρίβειας."},
      {texts::LeaveOneOutRms(QStringLiteral("<rms>")), "RMS υπολοίπων χωρίς το σημείο = <rms>"},
      {texts::SnoopingSteps(), "Αυτόματος έλεγχος χονδροειδών σφαλμάτων, τα βήματα:"},
      {texts::RejectedNewPoints(),
       "Η λύση απορρίφθηκε: τα νέα σημεία δεν μετασχηματίζονται, όπως και στην αναφορά."},
      {texts::Missing(), "—"},
      {texts::Coefficient(), "Συντελεστής"},
      {texts::Value(), "Τιμή"},
      {texts::StandardDeviation(), "Τυπική απόκλιση"},
      {texts::Point(), "Σημείο"},
      {texts::TauX(), "τ_x"},
      {texts::TauY(), "τ_y"},
      {texts::Role(), "Ρόλος"},
      {texts::AndSuspect(), ", ύποπτο"},
      {texts::AndWeak(), ", ασθενής έλεγχος"},
      {texts::ModelColumn(), "Μετασχηματισμός"},
      {texts::Sigma0Column(), "σ0"},
      {texts::Note(), "Σημείωση"},
      {texts::TheSolutionsModel(), "ο μετασχηματισμός της λύσης"},
      {texts::ExactFit(), "ακριβής προσαρμογή"},
      {texts::SuspectPoint(500), "ύποπτο σημείο 500"},
      {texts::NoteSeparator(), ", "},
      {texts::Kind(), "Είδος"},
      {texts::SigmaX(), "σX"},
      {texts::SigmaY(), "σY"},
      {texts::EllipseDirection(), "θ (grad)"},
      {texts::Area(), "Περιοχή"},
      {texts::NewKind(), "νέο"},
      {texts::Inside(), "εντός"},
      {texts::Outside(), "εκτός"},
      {texts::DefineRedundancy(4, QStringLiteral("<modelName>"), 24, 44),
       "n: τα σημεία της προσαρμογής (ρόλος «ελέγχου»)· u: οι άγνωστοι του μετασχηματισμού "
       "(<modelName> έχει 4)· r = 2n − u: οι βαθμοί ελευθερίας, οι πλεονάζουσες παρατηρήσεις. Εδώ "
       "n = 24, u = 4, r = 44."},
      {texts::DefineResiduals(),
       "Υπόλοιπα: vX = X′ − X και vY = Y′ − Y, όπου X′, Y′ οι μετρημένες συντεταγμένες "
       "μετασχηματισμένες και X, Y οι γνωστές· με τον ίδιο τρόπο η απόκλιση dX, dY ενός σημείου "
       "για έλεγχο ακρίβειας."},
      {texts::DefineSigma0(),
       "σ0 = √(Σv² / r), Σv² = Σ(vX² + vY²) στις 2n παρατηρήσεις: το εκ των υστέρων τυπικό σφάλμα "
       "της μονάδας βάρους. Με εκ των προτέρων τυπικές αποκλίσεις σ_i τα βάρη είναι p_i = 1 / σ_i² "
       "και σ0 = √(Σpv² / r). Τα στατιστικά μεγέθη σχηματίζονται από τα υπόλοιπα σε συντεταγμένες "
       "ανηγμένες στο κέντρο βάρους των σημείων."},
      {texts::DefineSigmas(),
       "σx = √(ΣvX² / (n − 1)), σy = √(ΣvY² / (n − 1)) και RMS = √((ΣvX² + ΣvY²) / 2n), από τα "
       "υπόλοιπα όπως τα δείχνουν τα αποτελέσματα και η αναφορά."},
      {texts::DefineCofactors(),
       "Qxx = (AᵀPA)⁻¹: ο πίνακας συντελεστών βάρους των αγνώστων, A ο πίνακας σχεδιασμού (για τον "
       "στερεό και τον προβολικό η Ιακωβιανή στη λύση), P = I χωρίς εκ των προτέρων σ. Η τυπική "
       "απόκλιση του άγνωστου j είναι σ0 √(Qjj)· για τους συντελεστές της κοινής μορφής μέσω της "
       "αναγωγής στο κέντρο βάρους."},
      {texts::DefineRedundancyNumbers(QStringLiteral("<weakLimit>")),
       "Αριθμός πλεονασμού r_i = 1 − p_i h_ii, h_ii = a_i Qxx a_iᵀ, a_i η γραμμή σχεδιασμού της "
       "παρατήρησης· τα r_i αθροίζουν σε r. Ένα σφάλμα της παρατήρησης φαίνεται στο υπόλοιπο κατά "
       "το μέρος r_i. Σημείο με r_x ή r_y κάτω από <weakLimit> έχει ασθενή έλεγχο."},
      {texts::DefineTau(QStringLiteral("<minRedundancy>"), QStringLiteral("<percent>")),
       "Τυποποιημένο υπόλοιπο (Pope) τ = v / (σ0 √r_i), για r_i ≥ <minRedundancy>. Κρίσιμη τιμή τc "
       "= √r · t / √(r − 1 + t²), t το ποσοστημόριο 1 − α0/2 της κατανομής t του Student με r − 1 "
       "βαθμούς ελευθερίας και α0 = 1 − (1 − α)^(1/2n), ώστε οι 2n έλεγχοι μαζί να έχουν επίπεδο "
       "σημαντικότητας α = <percent> %. Ύποπτο είναι το σημείο με το μεγαλύτερο |τ|, όταν αυτό "
       "ξεπερνά την τc· ο έλεγχος γίνεται με r ≥ 2 και όχι σε ακριβή προσαρμογή."},
      {texts::DefineW(QStringLiteral("<minRedundancy>"), QStringLiteral("<percent>"),
                      QStringLiteral("<lowerLevel>"), QStringLiteral("<upperLevel>")),
       "Έλεγχος w του Baarda, με εκ των προτέρων σ: w = v / (σ_i √r_i), για r_i ≥ <minRedundancy>, "
       "με κρίσιμη τιμή wc = z(1 − α0/2) για α0 = <percent> % σε κάθε παρατήρηση. Ολικός έλεγχος: "
       "το Σpv² μέσα στα όρια χ²(<lowerLevel>) και χ²(<upperLevel>) με r βαθμούς ελευθερίας."},
      {texts::DefineMdb(QStringLiteral("<alpha>"), QStringLiteral("<power>"),
                        QStringLiteral("<percent>"), QStringLiteral("<powerPercent>")),
       "Ελάχιστο ανιχνεύσιμο σφάλμα MDB = δ0 σ / √r_i, δ0 = z(1 − <alpha>/2) + z(<power>) (επίπεδο "
       "<percent> % και ισχύς <powerPercent> %), σ η εκ των προτέρων τυπική απόκλιση ή, χωρίς "
       "αυτήν, το σ0."},
      {texts::DefineLeaveOneOut(),
       "Υπόλοιπο χωρίς το σημείο: l = (I − H_ii)⁻¹ v, H_ii το 2 × 2 τμήμα του πίνακα A Qxx Aᵀ για "
       "το σημείο· η RMS τους √(Σ(lX² + lY²) / 2m) για τα m σημεία που το έχουν. Για σημεία για "
       "έλεγχο ακρίβειας: RMS απόκλισης = √(Σ(dX² + dY²) / 2m) για m σημεία."},
      {texts::DefineComparison(QStringLiteral("<alpha>")),
       "Σύγκριση μοντέλων: F = ((Σv² μικρού − Σv² μεγάλου) / df1) / (Σv² μεγάλου / r μεγάλου), df1 "
       "οι άγνωστοι που προσθέτει ο μεγαλύτερος μετασχηματισμός (Σpv² με εκ των προτέρων σ), και p "
       "= P(F(df1, r μεγάλου) > F). Οι m έλεγχοι κρίνονται μαζί με τη διόρθωση Holm: τα p κατά "
       "αύξουσα σειρά, το πρώτο επί m, το δεύτερο επί m − 1 κ.ο.κ., καθένα τουλάχιστον όσο το "
       "προηγούμενο· με διορθωμένο p < <alpha> η βελτίωση είναι στατιστικά σημαντική, και η "
       "πιθανότητα να βγει σημαντική έστω μία βελτίωση που δεν υπάρχει μένει κάτω από <alpha>. Ο "
       "προβολικός δεν είναι γραμμικός ως προς τις παραμέτρους του, οπότε ο έλεγχός του είναι "
       "προσεγγιστικός."},
      {texts::DefineNewPoints(),
       "Νέα σημεία: σX, σY = σ0 √(diag(A_k Qxx A_kᵀ)), A_k οι γραμμές σχεδιασμού του σημείου. "
       "Εντός: μέσα στο κυρτό πολύγωνο των μετρημένων σημείων της προσαρμογής· έξω από αυτό ο "
       "μετασχηματισμός είναι παρεκβολή."},
      {texts::DefineEllipse(),
       "Έλλειψη σφάλματος: από Σ = σ0² A_k Qxx A_kᵀ, μεγάλος και μικρός ημιάξονας a ≥ b οι "
       "τετραγωνικές ρίζες των ιδιοτιμών του Σ, θ η διεύθυνση του μεγάλου ημιάξονα από τον άξονα "
       "+X προς τον +Y, θ = ½ atan2(2σXY, σX² − σY²), σε grad στο [0, 200)."},
      {texts::DefineConfidenceEllipse(QStringLiteral("<level>"), QStringLiteral("<scale>")),
       " Η έλλειψη εμπιστοσύνης 95 % είναι η έλλειψη σφάλματος επί √(2 F<level>(2, r)) = <scale>."},
      {texts::DefineExactFit(),
       "Ακριβής προσαρμογή: σ0 έως 10⁻¹² φορές τη μεγαλύτερη |γνωστή συντεταγμένη|· τα υπόλοιπα "
       "είναι τότε σφάλματα στρογγύλευσης και δεν γίνεται έλεγχος."},
      {texts::PageOf(2, 6), "Σελίδα 2 από 6"},
      {texts::DocumentTitle(QStringLiteral("<title>")),
       "Αναφορά μετασχηματισμού συντεταγμένων: <title>"},
  };
  for (const auto& [text, expected] : table)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

}  // namespace
}  // namespace coordconv
