/*
 * Supplies the Greek wording of the control-points window and of the transformation of drawings
 * and datasets. Each function builds its text from its arguments alone and keeps no state, so the
 * calls need no order. Some texts are finished, some are filled in here with numbers or names, and
 * a few are returned with their %1 marks open for the caller to fill. The table takes its tips and
 * role names from here. There is no translation lookup, and a limit or shortcut named in a text
 * has to be kept by hand in step with the code that applies it.
 */
#include "ui/ControlPointsTexts.h"

#include "output/AnalysisLines.h"

namespace coordconv::points_texts {

QString WindowTitle() { return QStringLiteral("Σημεία ελέγχου"); }

QString RefitMark() { return QStringLiteral("Η προσαρμογή υπολογίζεται ξανά…"); }

// The leading space is part of the text, as in the other messages here that begin with one, and
// reaches the caller untrimmed. The sentence ends as a question, so whatever shows it must offer
// an answer.
QString LoseEdits() {
  return QStringLiteral(
      " Οι αλλαγές στα σημεία δεν έχουν αποθηκευτεί σε αρχείο εισόδου. Να χαθούν;");
}

QString ReportWritten(const QString& path) {
  return QStringLiteral("Η αναφορά γράφτηκε στο %1").arg(path);
}

QString PdfWritten(const QString& path) {
  return QStringLiteral("Η αναφορά PDF γράφτηκε στο %1").arg(path);
}

QString ExportWritten(const QString& path) {
  return QStringLiteral("Η εξαγωγή γράφτηκε στο %1").arg(path);
}

QString InputSaved(const QString& path) {
  return QStringLiteral("Αποθηκεύτηκε το αρχείο εισόδου %1").arg(path);
}

QString SigmaRefused() { return QStringLiteral("Η σ είναι θετικός αριθμός, ή κενή για καμία."); }

// Makes sense only when `records` is greater than `most`, which is not tested here. With 1200 and
// 1000 it says that 1200 records are needed where 1000 fit. The numbers carry no digit grouping,
// as the marks are %1 and %2 and not %L1 and %L2.
QString OwnFile(std::size_t records, int most) {
  return QStringLiteral(
             "Το αρχείο μένει μόνο σε αυτό το παράθυρο: τα σημεία του χρειάζονται %1 εγγραφές, "
             "ενώ ο πίνακας σημείων του κύριου παραθύρου χωρά έως %2· το αρχείο εισόδου εκεί "
             "μένει όπως ήταν.")
      .arg(records)
      .arg(most);
}

// Unlike OwnFile, the reason given is not size: two lists stay in this window because the main one
// reads a single input file.
QString OwnLists() {
  return QStringLiteral(
      "Οι λίστες μένουν μόνο σε αυτό το παράθυρο: το κύριο παράθυρο διαβάζει ένα αρχείο "
      "εισόδου, και το δικό του μένει όπως ήταν.");
}

// Kept apart from ExportIsOutput because the loss differs: here the points would be erased, there
// the reports.
QString ExportIsInput() {
  return QStringLiteral(
      " Η εξαγωγή δεν μπορεί να γραφτεί στο αρχείο εισόδου: θα έσβηνε τα σημεία του."
      " Διάλεξε άλλο αρχείο.");
}

QString ExportIsOutput() {
  return QStringLiteral(
      " Η εξαγωγή δεν μπορεί να γραφτεί στο αρχείο εξόδου: θα έσβηνε τις αναφορές του."
      " Διάλεξε άλλο αρχείο.");
}

// The path is joined with + and not with arg, so a percent sign in it has no special meaning.
QString CannotWrite(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατή η εγγραφή στο αρχείο: ") + path;
}

QString PdfNotWritten(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατή η εγγραφή της αναφοράς PDF: ") + path;
}

// Both values go into one arg call, which replaces the marks in a single pass. With two calls, a
// path containing "%2" would have the reason put inside it.
QString ExportFailed(const QString& path, const QString& reason) {
  return QStringLiteral(" Δεν είναι δυνατή η εξαγωγή στο αρχείο %1: %2").arg(path, reason);
}

// Lower case and without a full stop, so that it can stand as the reason after the colon in
// ExportFailed or DatasetNotWritten.
QString UnknownReason() { return QStringLiteral("άγνωστη αιτία"); }

QString ReplaceSaved(const QString& path) {
  return QStringLiteral(" Το αρχείο %1 υπάρχει ήδη. Να αντικατασταθεί;").arg(path);
}

QString OtherFileTitle() { return QStringLiteral("Άλλο αρχείο εισόδου"); }

// Capital X Y are the known coordinates and small x y, in the next title, the measured ones, as in
// the fields of ControlPair. The brackets tell the user the order of the fields in the list.
QString ReferenceListTitle() { return QStringLiteral("Λίστα σημείων αναφοράς (id X Y)"); }

QString MeasuredListTitle() { return QStringLiteral("Λίστα μετρημένων σημείων (id x y)"); }

QString ExportTitle() { return QStringLiteral("Εξαγωγή της προσαρμογής"); }

QString SaveAsInputTitle() { return QStringLiteral("Αποθήκευση ως αρχείο εισόδου"); }

QString CorrelationsTitle() { return QStringLiteral("Συσχετίσεις των παραμέτρων"); }

QString SnoopingHeading(const QString& model) {
  return QStringLiteral("Αυτόματος έλεγχος — %1:").arg(model);
}

QString SnoopingFailed() {
  return QStringLiteral("Δεν γίνεται: τα σημεία της προσαρμογής δεν δίνουν λύση.");
}

// A piece of a file name, not a message; it brings its own hyphen, so it can follow a base name
// directly.
QString NewInputSuffix() { return QStringLiteral("-νέο"); }
// Qt file dialogs read the part in brackets as the name pattern, so the brackets and the asterisk
// must survive any rewording.
QString AllFiles() { return QStringLiteral("Όλα τα αρχεία (*)"); }
QString TextFiles() { return QStringLiteral("Αρχεία κειμένου (*.txt)"); }

QString PictureDescription() {
  return QStringLiteral(
      "Τα σημεία ελέγχου στις μετρημένες θέσεις τους με τα υπόλοιπά τους "
      "μεγεθυμένα· οι αριθμοί βρίσκονται στον πίνακα και στις γραμμές.");
}
QString PictureTip() {
  return QStringLiteral(
      "Ο τροχός μεγεθύνει γύρω από τον δείκτη, το σύρσιμο μετακινεί την εικόνα και το διπλό "
      "κλικ τη δείχνει ολόκληρη· από το πληκτρολόγιο τα +, -, τα βέλη και το 0.");
}
QString NoPicture() { return QStringLiteral("Χωρίς λύση δεν υπάρχει εικόνα"); }

// Chained arg calls work here because the first value is a number: its digits cannot contain a
// mark that the second call would fill.
QString RolesStep(std::size_t count, const QString& role) {
  return QStringLiteral("%1 σημεία: %2").arg(count).arg(role);
}
QString CorrelationTip(const QString& first, const QString& second) {
  return QStringLiteral("Η συσχέτιση των %1 και %2.").arg(first, second);
}

QString InfiniteCoefficients() {
  return QStringLiteral(
      "Δεν υπάρχει λύση: οι συντελεστές βγαίνουν άπειροι (παράλογες συντεταγμένες).");
}
// Names three causes together, too few points, coinciding points or points on one line, and serves
// WhyNoFit both for a singular system and when no failure is given.
QString TooFewPoints() {
  return QStringLiteral(
      "Δεν υπάρχει λύση: τα σημεία της προσαρμογής είναι λίγα, συμπίπτουν ή βρίσκονται σε μία "
      "ευθεία.");
}
QString WhyNoFit(std::optional<SolveFailure> failure) {
  if (!failure) return TooFewPoints();
  switch (*failure) {
    case SolveFailure::Singular:
      return TooFewPoints();
    case SolveFailure::NotFinite:
      return InfiniteCoefficients();
    case SolveFailure::NoControlPoints:
      return QStringLiteral("Δεν υπάρχει λύση: κανένα σημείο δεν είναι στην προσαρμογή.");
    // A matter of count alone, fewer points than the transformation needs, so unlike the function
    // of the same name it says nothing about their position.
    case SolveFailure::TooFewPoints:
      return QStringLiteral(
          "Δεν υπάρχει λύση: τα σημεία της προσαρμογής είναι λιγότερα από όσα χρειάζεται ο "
          "μετασχηματισμός.");
    // Comes from a mixture of points with and without their own σ. The remedy it names is the
    // common σ, which the points without one then take.
    case SolveFailure::SigmaMissing:
      return QStringLiteral(
          "Δεν υπάρχει λύση: μερικά σημεία έχουν δική τους σ και άλλα όχι· δώσε την κοινή σ "
          "για τα υπόλοιπα.");
    // In double arithmetic a σ of 1e-200 squares to zero, so 1/σ² is infinite, while a σ of 1e200
    // squares to infinity and its weight is zero.
    case SolveFailure::WeightsOverflow:
      return QStringLiteral(
          "Δεν υπάρχει λύση: οι σ των σημείων είναι τόσο μικρές ή τόσο μεγάλες που τα βάρη "
          "τους (1/σ²) δεν υπολογίζονται.");
    case SolveFailure::NoConvergence:
      return QStringLiteral("Δεν υπάρχει λύση: η επαναληπτική λύση δεν συγκλίνει.");
    // A projective transformation divides by a term that is zero along one line, the horizon.
    // Points on opposite sides of it have that term with opposite signs, and the mapping between
    // them passes through infinity.
    case SolveFailure::Horizon:
      return QStringLiteral(
          "Δεν υπάρχει λύση: τα σημεία δεν βρίσκονται όλα στην ίδια πλευρά του ορίζοντα του "
          "προβολικού μετασχηματισμού.");
  }
  // Reached only by a value outside the cases above; it also gives the function a result on each
  // path.
  return TooFewPoints();
}
// Returned with its four marks open: the count, the noun for it, the model and the least number of
// points. The caller has to fill them in that order.
QString InTheFit() {
  return QStringLiteral("Στην προσαρμογή: %1 %2· ο %3 χρειάζεται τουλάχιστον %4.");
}
// The noun is a separate text because Greek, like English, changes it with the number: "1 σημείο"
// but "4 σημεία".
QString OnePoint() { return QStringLiteral("σημείο"); }
QString ManyPoints() { return QStringLiteral("σημεία"); }
QString MorePoints() { return QStringLiteral("Βάλε περισσότερα σημεία στον ρόλο «ελέγχου»."); }
QString InputFileCaption() { return QStringLiteral("Αρχείο εισόδου:"); }
// The ampersand makes the next letter the Alt shortcut. The marked letters in this group of
// buttons and captions all differ, and a repeated one would make Qt treat the shortcut as
// ambiguous.
QString OtherFileButton() { return QStringLiteral("Άλλο &αρχείο…"); }
QString OtherFileTip() {
  return QStringLiteral(
      "Άλλο αρχείο εισόδου, της μορφής του προγράμματος, CSV ή σημεία γεωαναφοράς (.points), που "
      "γίνεται και το αρχείο εισόδου του κύριου παραθύρου όταν χωρά στον πίνακα σημείων του "
      "(Ctrl+O).");
}
QString ListsButton() { return QStringLiteral("&Δύο λίστες…"); }
// The order matters to the user: the known coordinates are asked for first and the measured ones
// second, and points are matched by identifier, not by place in the list.
QString ListsTip() {
  return QStringLiteral(
      "Δύο λίστες σημείων που ταιριάζουν με τον αριθμό του σημείου: πρώτα οι γνωστές συντεταγμένες "
      "(id X Y), μετά οι μετρημένες (id x y)· μένουν μόνο σε αυτό το παράθυρο (Ctrl+Shift+O).");
}
QString ModelName() { return QStringLiteral("Μοντέλο"); }
QString ModelTip() {
  return QStringLiteral("Ο μετασχηματισμός που προσαρμόζεται στα σημεία (Ctrl+M).");
}
// In a label the ampersand works only if the label has a buddy widget, which then receives the
// focus.
QString ModelCaption() { return QStringLiteral("&Μοντέλο:"); }
QString SnoopButton() { return QStringLiteral("Αυτόματος έ&λεγχος"); }
// Describes two phases, taking suspect points out one by one and then putting back those that need
// not have left, which undo reverses as one step.
QString SnoopTip() {
  return QStringLiteral(
      "Έλεγχος χονδροειδών σφαλμάτων: βγάζει ένα ένα τα ύποπτα σημεία και ξαναβάζει όσα δεν "
      "χρειαζόταν να βγουν· αναιρείται σε ένα βήμα (Ctrl+E).");
}
QString ReportButton() { return QStringLiteral("&Γράψε στο αρχείο εξόδου"); }
QString ReportTip() {
  return QStringLiteral(
      "Η αναφορά αυτής της λύσης στο αρχείο εξόδου του κύριου παραθύρου· η εγγραφή είναι και η "
      "αποδοχή της (Ctrl+R).");
}
QString PdfButton() { return QStringLiteral("Ανα&φορά PDF…"); }
QString PdfTip() {
  return QStringLiteral(
      "Η αναφορά αυτής της λύσης σε αρχείο PDF, για εκτύπωση: οι συντελεστές, τα σημεία, οι "
      "έλεγχοι, η σύγκριση μοντέλων, η εικόνα και οι ορισμοί (Ctrl+P).");
}
QString ExportButton() { return QStringLiteral("Ε&ξαγωγή…"); }
QString ExportTip() {
  return QStringLiteral(
      "Αυτή η λύση για GIS και CAD: τα σημεία ελέγχου με τα υπόλοιπά τους, τα σημεία ελέγχου "
      "ακρίβειας, τα νέα σημεία και η περιοχή των σημείων ελέγχου ως GeoPackage, DXF, GeoJSON, KML "
      "ή Shapefile, ή τα σημεία ελέγχου για γεωαναφορά (.points) (Ctrl+Shift+E).");
}
QString SaveButton() { return QStringLiteral("Αποθήκευση ως αρχείο ε&ισόδου…"); }
// Tells the user that roles are not kept in the new file: points for checking and excluded points
// alike are written as new points.
QString SaveTip() {
  return QStringLiteral(
      "Νέο αρχείο εισόδου με μόνο τα σημεία της προσαρμογής ως σημεία ελέγχου· τα υπόλοιπα "
      "γράφονται ως νέα σημεία (Ctrl+Shift+S).");
}
QString UndoButton() { return QStringLiteral("Α&ναίρεση"); }
QString UndoTip() { return QStringLiteral("Αναίρεση της τελευταίας αλλαγής ρόλων (Ctrl+Z)."); }
QString RedoButton() { return QStringLiteral("Επανάλη&ψη"); }
QString RedoTip() {
  return QStringLiteral("Επανάληψη της αλλαγής ρόλων που αναιρέθηκε (Ctrl+Y ή Ctrl+Shift+Z).");
}
QString SigmaName() { return QStringLiteral("Εκ των προτέρων τυπική απόκλιση σ"); }
// The choice of test depends on this field: with a known σ residuals can be judged by Baarda's w,
// while without one the scale comes from the fit itself and τ is used with unit weights.
QString SigmaTip() {
  return QStringLiteral(
      "Η εκ των προτέρων τυπική απόκλιση σ των γνωστών συντεταγμένων, για τα σημεία χωρίς δική "
      "τους σ· κενή, μοναδιαία βάρη και έλεγχος τ αντί του ελέγχου w του Baarda.");
}
// Shown in the empty field, it agrees with ParseSigma, where blank text means no σ and is not an
// error.
QString SigmaPlaceholder() { return QStringLiteral("καμία"); }
QString SigmaCaption() { return QStringLiteral("&σ:"); }
QString CorrelationsButton() { return QStringLiteral("Συσχετίσεις…"); }
QString CorrelationsTip() {
  return QStringLiteral(
      "Ο πίνακας συσχέτισης των παραμέτρων του μοντέλου, όπως προκύπτουν από την προσαρμογή.");
}
QString CorrelationTableTip() {
  return QStringLiteral(
      "Η συσχέτιση ρ κάθε ζεύγους παραμέτρων, από -1 έως 1: κοντά στο ±1 οι δύο παράμετροι "
      "προσδιορίζονται η μία μέσω της άλλης.");
}
QString TableName() { return QStringLiteral("Σημεία ελέγχου"); }
// The %1 is left open for the name of the role.
QString RoleAction() { return QStringLiteral("Ρόλος: %1"); }
QString StepsCaption() { return QStringLiteral("Βήματα του αυτόματου ελέγχου:"); }
QString StepsName() { return QStringLiteral("Βήματα του αυτόματου ελέγχου"); }
QString InputFiles() { return QStringLiteral("Αρχεία εισόδου (*)"); }
QString PointsFiles() { return QStringLiteral("Σημεία γεωαναφοράς (*.points)"); }
// Both marks are left open for the caller, reference list first and measured list second, with a
// line break between them.
QString ListsLabelTip() { return QStringLiteral("Σημεία αναφοράς: %1\nΜετρημένα σημεία: %2"); }

QString SuspectTip() {
  return QStringLiteral(
      "Ύποπτο σημείο: το μεγαλύτερο |τ|, πάνω από την κρίσιμη τιμή· πιθανό χονδροειδές σφάλμα.");
}
// The 0,05 is plain text, while MarkOf takes its decision from Weak(), so the two have to agree.
QString WeakTip() {
  return QStringLiteral(
      "Σημείο με ασθενή έλεγχο: αριθμός πλεονασμού κάτω από 0,05, οπότε ένα χονδροειδές σφάλμα του "
      "φαίνεται ελάχιστα στα υπόλοιπά του.");
}
// Matches Value, which puts the discrepancies of such a point in the residual columns; it fills
// the column of the combined length too.
QString CheckTip() {
  return QStringLiteral(
      "Σημείο για έλεγχο ακρίβειας: έξω από την προσαρμογή, με την απόκλισή του στις στήλες vX και "
      "vY.");
}
QString ExcludedTip() { return QStringLiteral("Σημείο εκτός: δεν παίρνει μέρος στην προσαρμογή."); }
QString RoleEditTip() { return QStringLiteral("Διπλό κλικ ή F2 για αλλαγή του ρόλου."); }
QString SigmaEditTip() {
  return QStringLiteral("Διπλό κλικ ή F2 για αλλαγή της σ του σημείου· κενή, καμία.");
}
// The table appends this to the identifier column as well as to the four coordinates.
QString CoordinateEditTip() {
  return QStringLiteral("Διπλό κλικ ή F2 για διόρθωση· αναιρείται με Ctrl+Z.");
}
QString RoleEditorName() { return QStringLiteral("Ρόλος"); }

// Only the control role has a wording of its own here; the other roles use the shared RoleName.
// The table cells and the role editor both call this, so a role reads the same in either.
QString WindowRoleName(Role role) {
  return role == Role::Control ? QStringLiteral("στην προσαρμογή") : RoleName(role);
}
// The example uses the decimal comma of Greek usage, though ParseSigma takes "0.02" as well.
QString SigmaNotNumber() { return QStringLiteral("Η σ είναι αριθμός, π.χ. 0,02."); }
QString SigmaNotPositive() { return QStringLiteral("Η σ είναι μεγαλύτερη του μηδενός."); }
// The range is part of the wording and is not tested here, so it must match the check that leads
// to this question. σ arrives already formatted, and the user may still accept it.
QString SigmaImplausible(const QString& sigma) {
  return QStringLiteral(
             "Η σ = %1 είναι έξω από τις συνήθεις τιμές (0,00001 έως 1000 μονάδες του αρχείου). "
             "Να ισχύσει;")
      .arg(sigma);
}
QString CommonSigmaTitle() { return QStringLiteral("Κοινή σ"); }
// The first number counts the points with a σ of their own, the second those without. The last
// line promises the current σ0 of the fit as the proposal, so the input that goes with it should
// start from that value.
QString CommonSigmaPrompt(std::size_t own, std::size_t without) {
  return QStringLiteral(
             "Σημεία με δική τους σ: %1· χωρίς: %2. Ποια σ να πάρουν τα σημεία χωρίς δική "
             "τους;\nΠροτείνεται το σημερινό σ0 της προσαρμογής.")
      .arg(own)
      .arg(without);
}
QString CommonSigmaTake() { return QStringLiteral("Ισχύει"); }
QString MoreButton() { return QStringLiteral("Άλλα"); }
QString MoreTip() { return QStringLiteral("Οι άλλες εργασίες του παραθύρου με τα σημεία του."); }
// A similarity ties its linear coefficients in pairs, so one parameter stands for two of them. The
// label names both, and the next one also shows the change of sign.
QString SimilarityScaleName() { return QStringLiteral("A2 = B3"); }
QString SimilarityRotationName() { return QStringLiteral("B2 = -A3"); }
QString OwnSigmaTip() { return QStringLiteral("Η σ του σημείου."); }
// The table shows this only when a common σ exists; with neither σ the cell has just the editing
// hint.
QString CommonSigmaTip() {
  return QStringLiteral("Η κοινή σ του πεδίου σ: το σημείο δεν έχει δική του.");
}

// Μετασχηματισμός σχεδίου.
QString DrawingCommand() { return QStringLiteral("Μετασχηματισμός σχεδίου…"); }
QString DrawingCommandTip() {
  return QStringLiteral(
      "Μετασχηματίζει ολόκληρο σχέδιο DXF με την τρέχουσα λύση: κάθε οντότητα κρατά το "
      "αναγνωριστικό (handle), το επίπεδο και τις ιδιότητές της.");
}
QString DrawingFiles() { return QStringLiteral("Σχέδια DXF (*.dxf)"); }
QString DrawingTitle() { return QStringLiteral("Μετασχηματισμός σχεδίου: το σχέδιο"); }
QString DrawingOutputTitle() { return QStringLiteral("Μετασχηματισμός σχεδίου: το σχέδιο εξόδου"); }
QString NotADrawing(const QString& name) {
  return QStringLiteral("Το αρχείο %1 δεν είναι σχέδιο DXF.").arg(name);
}
QString DrawingOverItself() {
  return QStringLiteral("Το σχέδιο εξόδου δεν μπορεί να είναι το ίδιο το σχέδιο.");
}
// One entity needs both a singular verb and a singular noun, so the whole sentence is chosen. Zero
// takes the plural form.
QString DrawingWritten(unsigned long long entities, const QString& output) {
  if (entities == 1)
    return QStringLiteral("Το σχέδιο %1 γράφτηκε: μετασχηματίστηκε 1 οντότητα.").arg(output);
  return QStringLiteral("Το σχέδιο %1 γράφτηκε: μετασχηματίστηκαν %2 οντότητες.")
      .arg(output)
      .arg(entities);
}
QString DrawingNotRead(const QString& name) {
  return QStringLiteral("Δεν είναι δυνατό να διαβαστεί το σχέδιο %1.").arg(name);
}
// Binary DXF has a message of its own because the user can put it right by saving the drawing as
// text, unlike a file that is no drawing at all.
QString DrawingBinary(const QString& name) {
  return QStringLiteral(
             "Το σχέδιο %1 είναι δυαδικό DXF· αποθηκεύστε το ως DXF κειμένου (ASCII) και "
             "μετασχηματίστε εκείνο.")
      .arg(name);
}
// The count is filled first, then the names and the ending together, so percent signs in the names
// are left alone. The ellipsis appears from 11 objects on, which suits a `named` list that stops
// at ten; with exactly 10 there is none.
QString DrawingRefused(unsigned long long count, const QString& named) {
  return QStringLiteral(
             "Το σχέδιο έχει %1 αντικείμενα που δεν μετασχηματίζονται (τύπος και αναγνωριστικό: "
             "%2%3). Δεν γράφτηκε τίποτα.")
      .arg(count)
      .arg(named, count > 10 ? QStringLiteral(", …") : QString());
}
// Speaks of points the solution cannot map, not of unsupported object types as above. Both
// messages state that nothing was written, so the caller must not leave an output file behind.
QString DrawingNoImage(unsigned long long count, const QString& named) {
  return QStringLiteral(
             "%1 οντότητες του σχεδίου έχουν σημεία χωρίς εικόνα στη λύση (τύπος και "
             "αναγνωριστικό: %2%3). Δεν γράφτηκε τίποτα.")
      .arg(count)
      .arg(named, count > 10 ? QStringLiteral(", …") : QString());
}
QString DrawingNotWritten(const QString& name) {
  return QStringLiteral("Δεν είναι δυνατή η εγγραφή του σχεδίου %1.").arg(name);
}
// Several patterns in one filter are separated by spaces, so the dialog lists these formats
// together.
QString DatasetFiles() {
  return QStringLiteral("Σύνολα δεδομένων GIS (*.gpkg *.shp *.geojson *.json)");
}
QString NotADrawingOrDataset(const QString& name) {
  return QStringLiteral("Το αρχείο %1 δεν είναι σχέδιο DXF ούτε σύνολο δεδομένων GIS.").arg(name);
}
QString DatasetOutputTitle() {
  return QStringLiteral("Μετασχηματισμός σχεδίου: το σύνολο δεδομένων εξόδου");
}
QString DrawingProgress() { return QStringLiteral("Μετασχηματισμός σχεδίου…"); }
QString DatasetProgress() { return QStringLiteral("Μετασχηματισμός συνόλου δεδομένων…"); }
QString DatasetOverItself() {
  return QStringLiteral(
      "Το σύνολο δεδομένων εξόδου δεν μπορεί να είναι το ίδιο το σύνολο δεδομένων.");
}
// The two counts choose singular or plural separately: 1 layer and 250 features give "1 θεματικό
// επίπεδο, 250 στοιχεία". Their own marks are filled before the outer arg call sets all three
// pieces at once. Without a reference system a sentence is added to say the file declares none.
QString DatasetWritten(unsigned long long layers, unsigned long long features,
                       const QString& output, bool withCrs) {
  QString text = QStringLiteral("Το σύνολο δεδομένων %1 γράφτηκε: %2, %3.")
                     .arg(output,
                          layers == 1 ? QStringLiteral("1 θεματικό επίπεδο")
                                      : QStringLiteral("%1 θεματικά επίπεδα").arg(layers),
                          features == 1 ? QStringLiteral("1 στοιχείο")
                                        : QStringLiteral("%1 στοιχεία").arg(features));
  if (!withCrs)
    text += QStringLiteral(" Δεν δηλώθηκε σύστημα αναφοράς· το αρχείο δεν έχει κανένα.");
  return text;
}
QString DatasetNoImage(const QString& name) {
  return QStringLiteral(
             "Στοιχεία του συνόλου δεδομένων %1 έχουν σημεία χωρίς εικόνα στη λύση. Δεν γράφτηκε "
             "τίποτα.")
      .arg(name);
}
QString DatasetNotWritten(const QString& name, const QString& reason) {
  return QStringLiteral("Δεν είναι δυνατή η εγγραφή του συνόλου δεδομένων %1: %2")
      .arg(name, reason);
}

}  // namespace coordconv::points_texts
