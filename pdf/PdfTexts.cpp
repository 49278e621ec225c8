#include "pdf/PdfTexts.h"

namespace coordconv::pdf_texts {

// The summary at the top of the first page.
QString Title() { return QStringLiteral("Αναφορά μετασχηματισμού συντεταγμένων"); }
QString Date(const QString& date) { return QStringLiteral("Ημερομηνία: %1").arg(date); }
QString InputFile(const QString& name) { return QStringLiteral("Αρχείο εισόδου: %1").arg(name); }
QString InputFiles(const QString& reference, const QString& measured) {
  return QStringLiteral("Αρχεία εισόδου: %1 (σημεία αναφοράς) και %2 (μετρημένα σημεία)")
      .arg(reference, measured);
}
QString Transformation(const QString& title) {
  return QStringLiteral("Μετασχηματισμός: %1").arg(title);
}
QString Accepted() { return QStringLiteral("Απόφαση: η λύση έγινε δεκτή."); }
QString Rejected() { return QStringLiteral("Απόφαση: η λύση απορρίφθηκε."); }

// The sections' headings, in their order, and the appendix's.
QString TransformationHeading() { return QStringLiteral("1. Ο μετασχηματισμός"); }
QString FitHeading() { return QStringLiteral("2. Ακρίβεια της προσαρμογής"); }
QString ControlPointsHeading() { return QStringLiteral("3. Σημεία ελέγχου"); }
QString CheckPointsHeading() { return QStringLiteral("4. Σημεία για έλεγχο ακρίβειας"); }
QString OutliersHeading() { return QStringLiteral("5. Έλεγχος χονδροειδών σφαλμάτων"); }
QString ComparisonHeading() { return QStringLiteral("6. Σύγκριση μοντέλων"); }
QString PictureHeading() { return QStringLiteral("7. Η εικόνα της προσαρμογής"); }
QString NewPointsHeading() { return QStringLiteral("8. Νέα σημεία"); }
QString AppendixHeading() { return QStringLiteral("Παράρτημα: οι ορισμοί"); }

// The sections' texts.
QString EquationsIntro() {
  return QStringLiteral("x, y οι μετρημένες συντεταγμένες, X, Y οι συντεταγμένες αναφοράς:");
}
QString FitSize(int n, int unknowns) {
  return QStringLiteral("Σημεία στην προσαρμογή n = %1, άγνωστοι u = %2").arg(n).arg(unknowns);
}
QString Sigmas(const QString& sigmaX, const QString& sigmaY, const QString& rms) {
  return QStringLiteral("σx = %1   σy = %2   RMS = %3").arg(sigmaX, sigmaY, rms);
}

// The a-priori σ, and whether some points have their own.
QString AprioriSigma(const QString& sigma, bool perPoint) {
  return QStringLiteral("Εκ των προτέρων τυπική απόκλιση σ = %1%2")
      .arg(sigma)
      .arg(perPoint ? QStringLiteral(", και δική τους σ σε σημεία") : QString());
}
QString AprioriPerPointOnly() {
  return QStringLiteral("Εκ των προτέρων τυπικές αποκλίσεις: δική τους σ σε σημεία");
}
QString ControlTableNote(const QString& weakLimit) {
  return QStringLiteral(
             "Ύποπτο: το σημείο με το μεγαλύτερο |τ| (|w|) πάνω από την κρίσιμη "
             "τιμή, πιθανό χονδροειδές σφάλμα. Ασθενής έλεγχος: αριθμός πλεονασμού "
             "κάτω από %1. Για τα σημεία ελέγχου ακρίβειας οι στήλες vX, vY "
             "δίνουν την απόκλιση dX, dY.")
      .arg(weakLimit);
}
QString NoCheckPoints() { return QStringLiteral("Κανένα σημείο για έλεγχο ακρίβειας."); }
QString LeaveOneOutRms(const QString& rms) {
  return QStringLiteral("RMS υπολοίπων χωρίς το σημείο = %1").arg(rms);
}
QString SnoopingSteps() {
  return QStringLiteral("Αυτόματος έλεγχος χονδροειδών σφαλμάτων, τα βήματα:");
}
QString RejectedNewPoints() {
  return QStringLiteral(
      "Η λύση απορρίφθηκε: τα νέα σημεία δεν μετασχηματίζονται, όπως και "
      "στην αναφορά.");
}

// The tables' words: headings, roles, notes; a figure that is missing.
QString Missing() { return QStringLiteral("—"); }
QString Coefficient() { return QStringLiteral("Συντελεστής"); }
QString Value() { return QStringLiteral("Τιμή"); }
QString StandardDeviation() { return QStringLiteral("Τυπική απόκλιση"); }
QString Point() { return QStringLiteral("Σημείο"); }
QString TauX() { return QStringLiteral("τ_x"); }
QString TauY() { return QStringLiteral("τ_y"); }
QString Role() { return QStringLiteral("Ρόλος"); }
QString AndSuspect() { return QStringLiteral(", ύποπτο"); }
QString AndWeak() { return QStringLiteral(", ασθενής έλεγχος"); }
QString ModelColumn() { return QStringLiteral("Μετασχηματισμός"); }
QString Sigma0Column() { return QStringLiteral("σ0"); }
QString Note() { return QStringLiteral("Σημείωση"); }
QString TheSolutionsModel() { return QStringLiteral("ο μετασχηματισμός της λύσης"); }
QString ExactFit() { return QStringLiteral("ακριβής προσαρμογή"); }
QString SuspectPoint(std::int32_t id) { return QStringLiteral("ύποπτο σημείο %1").arg(id); }
QString NoteSeparator() { return QStringLiteral(", "); }
QString Kind() { return QStringLiteral("Είδος"); }
QString SigmaX() { return QStringLiteral("σX"); }
QString SigmaY() { return QStringLiteral("σY"); }
QString EllipseDirection() { return QStringLiteral("θ (grad)"); }
QString Area() { return QStringLiteral("Περιοχή"); }
QString NewKind() { return QStringLiteral("νέο"); }
QString Inside() { return QStringLiteral("εντός"); }
QString Outside() { return QStringLiteral("εκτός"); }

// The appendix's definitions, with the figures they quote.
QString DefineRedundancy(int unknowns, const QString& modelName, int n, int redundancy) {
  return QStringLiteral(
             "n: τα σημεία της προσαρμογής (ρόλος «ελέγχου»)· u: οι άγνωστοι του "
             "μετασχηματισμού (%2 έχει %1)· r = 2n − u: οι βαθμοί ελευθερίας, οι "
             "πλεονάζουσες παρατηρήσεις. Εδώ n = %3, u = %1, r = %4.")
      .arg(unknowns)
      .arg(modelName)
      .arg(n)
      .arg(redundancy);
}
QString DefineResiduals() {
  return QStringLiteral(
      "Υπόλοιπα: vX = X′ − X και vY = Y′ − Y, όπου X′, Y′ οι μετρημένες συντεταγμένες "
      "μετασχηματισμένες και X, Y οι γνωστές· με τον ίδιο τρόπο η απόκλιση dX, dY ενός σημείου "
      "για έλεγχο ακρίβειας.");
}
QString DefineSigma0() {
  return QStringLiteral(
      "σ0 = √(Σv² / r), Σv² = Σ(vX² + vY²) στις 2n παρατηρήσεις: το εκ των υστέρων τυπικό "
      "σφάλμα της μονάδας βάρους. Με εκ των προτέρων τυπικές αποκλίσεις σ_i τα βάρη είναι "
      "p_i = 1 / σ_i² και σ0 = √(Σpv² / r). Τα στατιστικά μεγέθη σχηματίζονται από τα υπόλοιπα σε "
      "συντεταγμένες ανηγμένες στο κέντρο βάρους των σημείων.");
}
QString DefineSigmas() {
  return QStringLiteral(
      "σx = √(ΣvX² / (n − 1)), σy = √(ΣvY² / (n − 1)) και RMS = √((ΣvX² + ΣvY²) / 2n), από τα "
      "υπόλοιπα όπως τα δείχνουν τα αποτελέσματα και η αναφορά.");
}
QString DefineCofactors() {
  return QStringLiteral(
      "Qxx = (AᵀPA)⁻¹: ο πίνακας συντελεστών βάρους των αγνώστων, A ο πίνακας σχεδιασμού (για "
      "τον στερεό και τον προβολικό η Ιακωβιανή στη λύση), P = I χωρίς εκ των προτέρων σ. Η "
      "τυπική απόκλιση του άγνωστου j είναι σ0 √(Qjj)· για τους συντελεστές της κοινής μορφής "
      "μέσω της αναγωγής στο κέντρο βάρους.");
}
QString DefineRedundancyNumbers(const QString& weakLimit) {
  return QStringLiteral(
             "Αριθμός πλεονασμού r_i = 1 − p_i h_ii, h_ii = a_i Qxx a_iᵀ, a_i η γραμμή σχεδιασμού "
             "της "
             "παρατήρησης· τα r_i αθροίζουν σε r. Ένα σφάλμα της παρατήρησης φαίνεται στο "
             "υπόλοιπο κατά το μέρος r_i. Σημείο με r_x ή r_y κάτω από %1 έχει ασθενή έλεγχο.")
      .arg(weakLimit);
}
QString DefineTau(const QString& minRedundancy, const QString& percent) {
  return QStringLiteral(
             "Τυποποιημένο υπόλοιπο (Pope) τ = v / (σ0 √r_i), για r_i ≥ %1. Κρίσιμη τιμή "
             "τc = √r · t / √(r − 1 + t²), t το ποσοστημόριο 1 − α0/2 της κατανομής t του "
             "Student με r − 1 βαθμούς ελευθερίας και α0 = 1 − (1 − α)^(1/2n), ώστε οι 2n "
             "έλεγχοι μαζί να έχουν επίπεδο σημαντικότητας α = %2 %. Ύποπτο είναι το σημείο με "
             "το μεγαλύτερο |τ|, όταν αυτό ξεπερνά την τc· ο έλεγχος γίνεται με r ≥ 2 και όχι "
             "σε ακριβή προσαρμογή.")
      .arg(minRedundancy, percent);
}
QString DefineW(const QString& minRedundancy, const QString& percent, const QString& lowerLevel,
                const QString& upperLevel) {
  return QStringLiteral(
             "Έλεγχος w του Baarda, με εκ των προτέρων σ: w = v / (σ_i √r_i), για r_i ≥ %1, "
             "με κρίσιμη τιμή wc = z(1 − α0/2) για α0 = %2 % σε κάθε παρατήρηση. Ολικός "
             "έλεγχος: το Σpv² μέσα στα όρια χ²(%3) και χ²(%4) με r βαθμούς ελευθερίας.")
      .arg(minRedundancy, percent, lowerLevel, upperLevel);
}
QString DefineMdb(const QString& alpha, const QString& power, const QString& percent,
                  const QString& powerPercent) {
  return QStringLiteral(
             "Ελάχιστο ανιχνεύσιμο σφάλμα MDB = δ0 σ / √r_i, δ0 = z(1 − %1/2) + z(%2) "
             "(επίπεδο %3 % και ισχύς %4 %), σ η εκ των προτέρων τυπική απόκλιση ή, χωρίς "
             "αυτήν, το σ0.")
      .arg(alpha, power, percent, powerPercent);
}
QString DefineLeaveOneOut() {
  return QStringLiteral(
      "Υπόλοιπο χωρίς το σημείο: l = (I − H_ii)⁻¹ v, H_ii το 2 × 2 τμήμα του πίνακα A Qxx Aᵀ "
      "για το σημείο· η RMS τους √(Σ(lX² + lY²) / 2m) για τα m σημεία που το έχουν. Για σημεία "
      "για έλεγχο ακρίβειας: RMS απόκλισης = √(Σ(dX² + dY²) / 2m) για m σημεία.");
}
QString DefineComparison(const QString& alpha) {
  return QStringLiteral(
             "Σύγκριση μοντέλων: F = ((Σv² μικρού − Σv² μεγάλου) / df1) / (Σv² μεγάλου / r "
             "μεγάλου), df1 οι άγνωστοι που προσθέτει ο μεγαλύτερος μετασχηματισμός (Σpv² με "
             "εκ των προτέρων σ), και p = P(F(df1, r μεγάλου) > F). Οι m έλεγχοι κρίνονται μαζί "
             "με τη διόρθωση Holm: τα p κατά αύξουσα σειρά, το πρώτο επί m, το δεύτερο επί "
             "m − 1 κ.ο.κ., καθένα τουλάχιστον όσο το προηγούμενο· με διορθωμένο p < %1 η "
             "βελτίωση είναι στατιστικά σημαντική, και η πιθανότητα να βγει σημαντική έστω μία "
             "βελτίωση που δεν υπάρχει μένει κάτω από %1. Ο προβολικός δεν είναι γραμμικός ως προς "
             "τις παραμέτρους "
             "του, οπότε ο έλεγχός του είναι προσεγγιστικός.")
      .arg(alpha);
}
QString DefineNewPoints() {
  return QStringLiteral(
      "Νέα σημεία: σX, σY = σ0 √(diag(A_k Qxx A_kᵀ)), A_k οι γραμμές σχεδιασμού του σημείου. "
      "Εντός: μέσα στο κυρτό πολύγωνο των μετρημένων σημείων της προσαρμογής· έξω από αυτό ο "
      "μετασχηματισμός είναι παρεκβολή.");
}
QString DefineEllipse() {
  return QStringLiteral(
      "Έλλειψη σφάλματος: από Σ = σ0² A_k Qxx A_kᵀ, μεγάλος και μικρός ημιάξονας a ≥ b οι "
      "τετραγωνικές ρίζες των ιδιοτιμών του Σ, θ η διεύθυνση του μεγάλου ημιάξονα από τον "
      "άξονα +X προς τον +Y, θ = ½ atan2(2σXY, σX² − σY²), σε grad στο [0, 200).");
}
QString DefineConfidenceEllipse(const QString& level, const QString& scale) {
  return QStringLiteral(
             " Η έλλειψη εμπιστοσύνης 95 % είναι η έλλειψη σφάλματος επί "
             "√(2 F%1(2, r)) = %2.")
      .arg(level, scale);
}
QString DefineExactFit() {
  return QStringLiteral(
             "Ακριβής προσαρμογή: σ0 έως %1 φορές τη μεγαλύτερη |γνωστή συντεταγμένη|· τα "
             "υπόλοιπα είναι τότε σφάλματα στρογγύλευσης και δεν γίνεται έλεγχος.")
      .arg(QStringLiteral("10⁻¹²"));
}

// The pages' foot and the file's title.
QString PageOf(int number, int pages) {
  return QStringLiteral("Σελίδα %1 από %2").arg(number).arg(pages);
}
QString DocumentTitle(const QString& title) {
  return QStringLiteral("Αναφορά μετασχηματισμού συντεταγμένων: %1").arg(title);
}

}  // namespace coordconv::pdf_texts
