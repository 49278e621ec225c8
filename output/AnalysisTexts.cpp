/*
 * Turns figures into the Greek wording of the analysis lines, the report and the data snooping: a
 * short text states a result, and its companion ending in Tip explains it in full sentences. The
 * functions hold no state and compute no statistics, so they can be called in any order, and
 * choosing the text that fits the case is left to the caller. Measured values come as finished
 * strings, so rounding and the decimal separator are settled before they get here; counts and
 * degrees of freedom come as integers. Fragments meant to be joined carry their own blanks and
 * punctuation.
 */
#include "output/AnalysisTexts.h"

namespace coordconv::analysis_texts {

// The degrees of freedom and σ0.
QString Redundancy(int r) { return QStringLiteral("Βαθμοί ελευθερίας r = %1").arg(r); }
// Chained arg calls fill the lowest-numbered marker left, at every place it occurs: n goes to %1,
// then unknowns to both %2. With n = 5 points and 4 unknowns the text reads r = 2·5 - 4, that is
// 6. The result itself is not written out, so both arguments must belong to the same fit as the r
// shown by Redundancy.
QString RedundancyTip(int n, int unknowns) {
  return QStringLiteral(
             "Οι βαθμοί ελευθερίας r = 2n - u = 2·%1 - %2: όσες συντεταγμένες περισσεύουν "
             "πέρα από όσες χρειάζονται οι %2 παράμετροι του μοντέλου.")
      .arg(n)
      .arg(unknowns);
}
// For r = 0, as with 2 points and 4 parameters: σ0² = Σv² / r would divide zero by zero, so this
// text stands in place of a figure.
QString Sigma0Undefined() { return QStringLiteral("σ0: δεν ορίζεται"); }
QString Sigma0UndefinedTip() {
  return QStringLiteral(
      "Χωρίς πλεονάζουσες παρατηρήσεις το μοντέλο περνά από όλα τα σημεία "
      "και το σφάλμα της μονάδας βάρους σ0 δεν μπορεί να εκτιμηθεί.");
}
QString Sigma0(const QString& value) { return QStringLiteral("σ0 = %1").arg(value); }
QString Sigma0Tip() {
  return QStringLiteral(
      "Το εκ των υστέρων τυπικό σφάλμα της μονάδας βάρους, από σ0² = Σv² / r: "
      "η τυπική απόκλιση μιας συντεταγμένης, όπως τη δείχνουν τα "
      "υπόλοιπα.");
}
// Differs from the undefined σ0: here the residuals vanish although r may be above zero, so σ0
// exists but is only rounding noise.
QString ExactFit() { return QStringLiteral("Ακριβής προσαρμογή (μηδενικά υπόλοιπα)"); }
QString ExactFitTip() {
  return QStringLiteral(
      "Το μοντέλο περνά ακριβώς από όλα τα σημεία ελέγχου: τα υπόλοιπα "
      "είναι μόνο σφάλματα στρογγύλευσης.");
}

// The global test of Σpv² against χ²(r).
QString GlobalTest(const QString& vtpv, int df) {
  // The string goes in before the integer, so vtpv must hold no percent sign followed by a digit,
  // or the second arg could fill that instead of %2. A formatted figure meets this.
  return QStringLiteral("Καθολικός έλεγχος: Σpv² = %1 (r = %2)").arg(vtpv).arg(df);
}
QString GlobalTestTip(int df) {
  return QStringLiteral(
             "Ο καθολικός έλεγχος συγκρίνει το σταθμισμένο άθροισμα "
             "τετραγώνων των υπολοίπων Σpv², με βάρη από την εκ των προτέρων "
             "τυπική απόκλιση σ, με την κατανομή χ² με r = %1 βαθμούς "
             "ελευθερίας.")
      .arg(df);
}
QString ChiSquareBounds(const QString& lowerLevel, const QString& upperLevel, const QString& lower,
                        const QString& upper) {
  // One arg call with five strings fills all markers in a single pass, and %1 puts χ² before both
  // levels. With r = 4 and the levels 0,025 and 0,975 it gives "[χ²(0,025), χ²(0,975)] = [0,484,
  // 11,143]". The levels are arguments here but fixed words in the two verdict tips, so the two
  // must be changed together.
  return QStringLiteral("[%1(%2), %1(%3)] = [%4, %5]")
      .arg(QStringLiteral("χ²"), lowerLevel, upperLevel, lower, upper);
}
// The closing blank belongs to the text, so the interval can follow directly; the same holds for
// OutsideBounds.
QString WithinBounds() { return QStringLiteral("μέσα στο "); }
QString OutsideBounds() { return QStringLiteral("εκτός του "); }
QString GlobalPassedTip() {
  return QStringLiteral(
      "Το Σpv² βρίσκεται ανάμεσα στα όρια χ² του 2,5 % και του "
      "97,5 %: τα υπόλοιπα συμφωνούν με την εκ των προτέρων τυπική "
      "απόκλιση σ, σε επίπεδο σημαντικότητας 5 %.");
}
// The test has two sides: a sum that is too small also fails, which points to a σ set too large
// rather than to a gross error.
QString GlobalFailedTip() {
  return QStringLiteral(
      "Το Σpv² βγαίνει έξω από τα όρια χ² του 2,5 % και του 97,5 %: "
      "τα υπόλοιπα δεν συμφωνούν με την εκ των προτέρων τυπική "
      "απόκλιση σ· ή η σ δεν είναι σωστή ή υπάρχει χονδροειδές "
      "σφάλμα.");
}

// The similarity's scale, the similarity's and the rigid's rotation.
QString Scale(const QString& value) {
  return QStringLiteral("Συντελεστής κλίμακας m = %1").arg(value);
}
// With A2 = 0,6 and B2 = 0,8 the scale is m = √(0,36 + 0,64) = 1.
QString ScaleTip() {
  return QStringLiteral(
      "Ο λόγος των αποστάσεων στο σύστημα αναφοράς "
      "προς τις μετρημένες, m² = A2² + B2², με την "
      "τυπική απόκλισή του μετά το ±.");
}
// No conversion is done here or in InDegrees: the caller passes the same angle in both units, 100
// grad being 90°. For example 50 grad is followed by " (45°)".
QString Rotation(const QString& gon) {
  return QStringLiteral("Γωνία στροφής θ = %1 grad").arg(gon);
}
QString PlusMinus() { return QStringLiteral(" ± "); }
QString InDegrees(const QString& degrees) { return QStringLiteral(" (%1°)").arg(degrees); }
// The order of atan2's arguments matters: A2 = 0,6 and B2 = 0,8 give 53,13°, or 59,03 grad, and
// the signs of both settle the quadrant.
QString SimilarityRotationTip() {
  return QStringLiteral(
      "Η στροφή του μετρημένου συστήματος ως προς το σύστημα αναφοράς, "
      "θ = atan2(B2, A2), σε βαθμούς (grad) και σε μοίρες, με την "
      "τυπική απόκλισή της μετά το ±.");
}
QString RigidRotationTip() {
  return QStringLiteral(
      "Η στροφή του μετρημένου συστήματος ως προς το σύστημα αναφοράς, "
      "με την κλίμακα σταθερή ίση με 1, σε βαθμούς (grad) και σε "
      "μοίρες, με την τυπική απόκλισή της μετά το ±.");
}

// The outlier tests: Pope's τ, Baarda's w, the MDB.
QString AxisX() { return QStringLiteral("x"); }
QString AxisY() { return QStringLiteral("y"); }
// The three strings go in together, so an id that happens to contain something like "%3" is kept
// as it is. Chained calls would put the axis into it.
QString LargestW(const QString& w, const QString& id, const QString& axis) {
  return QStringLiteral("Μέγιστο |w| = %1 (σημείο %2, %3)").arg(w, id, axis);
}
// A residual of 0,03 with σ = 0,02 and a redundancy number of 0,25 gives |w| = 0,03 / (0,02 · 0,5)
// = 3.
QString LargestWTip() {
  return QStringLiteral(
      "Το μεγαλύτερο |w| του ελέγχου w του Baarda: το υπόλοιπο "
      "διαιρεμένο με την εκ των προτέρων τυπική απόκλιση σ επί την "
      "τετραγωνική ρίζα του αριθμού πλεονασμού.");
}
QString CriticalW(const QString& value) {
  return QStringLiteral("κρίσιμη τιμή wc = %1").arg(value);
}
// The error probability here is for each single observation, unlike the one in CriticalTauTip,
// which covers all the points together; the two percentages are not interchangeable. The second
// percent sign has no digit after it, so arg leaves it in the text.
QString CriticalWTip(const QString& percent) {
  return QStringLiteral(
             "Η κρίσιμη τιμή του ελέγχου w: ένα |w| μεγαλύτερο από αυτήν δείχνει "
             "χονδροειδές σφάλμα, με πιθανότητα λάθους %1 % για κάθε "
             "παρατήρηση.")
      .arg(percent);
}
QString WTestNotDone() { return QStringLiteral("Έλεγχος w του Baarda: δεν γίνεται"); }
QString WTestNotDoneTip() {
  return QStringLiteral(
      "Κανένα σημείο δεν έχει αρκετό αριθμό πλεονασμού "
      "για τον έλεγχο w· πρόσθεσε σημεία ελέγχου.");
}
QString SuspectPoint(const QString& id) {
  return QStringLiteral("Ύποπτο σημείο: %1 (πιθανό χονδροειδές σφάλμα)").arg(id);
}
QString SuspectWTip() {
  return QStringLiteral(
      "Το σημείο με το μεγαλύτερο |w|, που ξεπερνά την κρίσιμη τιμή: "
      "έλεγξε πρώτα τις συντεταγμένες του.");
}
QString SuspectTauTip() {
  return QStringLiteral(
      "Το σημείο με το μεγαλύτερο |τ|, που ξεπερνά την κρίσιμη τιμή: "
      "έλεγξε πρώτα τις συντεταγμένες του.");
}
QString NoSuspect() { return QStringLiteral("Κανένα ύποπτο σημείο"); }
QString NoSuspectWTip() {
  return QStringLiteral(
      "Κανένα |w| δεν ξεπερνά την κρίσιμη τιμή: ο έλεγχος "
      "w του Baarda δεν βρίσκει χονδροειδές σφάλμα.");
}
QString NoSuspectTauTip(const QString& percent) {
  return QStringLiteral(
             "Κανένα |τ| δεν ξεπερνά την κρίσιμη τιμή: ο έλεγχος χονδροειδών σφαλμάτων "
             "δεν βρίσκει σφάλμα, σε επίπεδο σημαντικότητας %1 % για όλα τα σημεία μαζί.")
      .arg(percent);
}
// The id and the axis name the coordinate with the largest bound; the points without a finite one
// have their own text, UnboundedMdb.
QString LargestMdb(const QString& mdb, const QString& id, const QString& axis) {
  return QStringLiteral("Μέγιστο MDB = %1 (σημείο %2, %3)").arg(mdb, id, axis);
}
QString LargestMdbTip() {
  return QStringLiteral(
      "Το μεγαλύτερο ελάχιστο ανιχνεύσιμο σφάλμα (MDB): το μικρότερο "
      "χονδροειδές σφάλμα της συντεταγμένης αυτής που ο έλεγχος θα "
      "εντόπιζε· όσο μεγαλύτερο, τόσο ασθενέστερος ο έλεγχος του "
      "σημείου.");
}
QString OutlierTestExact() {
  return QStringLiteral(
      "Έλεγχος χονδροειδών σφαλμάτων: δεν γίνεται, "
      "ακριβής προσαρμογή");
}
// In an exact fit the residuals and σ0 are both zero but for rounding, so τ would be a quotient of
// two noise values.
QString OutlierTestExactTip() {
  return QStringLiteral(
      "Όταν το μοντέλο περνά ακριβώς από τα σημεία, τα "
      "υπόλοιπα δεν δείχνουν τίποτα για τα σφάλματά τους.");
}
QString LargestTau(const QString& tau, const QString& id, const QString& axis) {
  return QStringLiteral("Μέγιστο |τ| = %1 (σημείο %2, %3)").arg(tau, id, axis);
}
// Uses the estimated σ0 where LargestWTip uses the a-priori σ, so this statistic needs no
// precision given beforehand.
QString LargestTauTip() {
  return QStringLiteral(
      "Το μεγαλύτερο τυποποιημένο υπόλοιπο τ: το υπόλοιπο διαιρεμένο με την "
      "τυπική απόκλισή του, σ0 επί την τετραγωνική ρίζα του αριθμού "
      "πλεονασμού.");
}
QString CriticalTau(const QString& value) {
  return QStringLiteral("κρίσιμη τιμή τc = %1").arg(value);
}
QString CriticalTauTip(const QString& percent) {
  return QStringLiteral(
             "Η κρίσιμη τιμή του ελέγχου: ένα |τ| μεγαλύτερο από αυτήν δείχνει "
             "χονδροειδές σφάλμα, με πιθανότητα λάθους %1 % για όλα τα σημεία "
             "μαζί.")
      .arg(percent);
}
// With r = 1 each |τ| that can be formed equals 1 whatever the errors are, because σ0 comes from
// the same single redundancy as the residual. The test can tell points apart only from r = 2 up.
QString OutlierTestTooFew() {
  return QStringLiteral("Έλεγχος χονδροειδών σφαλμάτων: δεν γίνεται με r < 2");
}
QString OutlierTestTooFewTip() {
  return QStringLiteral(
      "Ο έλεγχος χρειάζεται τουλάχιστον δύο πλεονάζουσες "
      "παρατηρήσεις· πρόσθεσε σημεία ελέγχου.");
}
// The points whose MDB is unbounded: too small a redundancy number.
QString UnboundedMdb(const QString& list, qsizetype count) {
  // Only the noun changes between singular and plural, so the form is chosen first and one arg
  // serves both. The count must match the ids in the list, since it is not written out.
  return (count == 1 ? QStringLiteral("MDB χωρίς όριο: σημείο %1")
                     : QStringLiteral("MDB χωρίς όριο: σημεία %1"))
      .arg(list);
}
// The MDB grows as one over the square root of the redundancy number, so it has no useful bound as
// that number nears zero. The limit is an argument, which keeps the sentence in step with the
// threshold applied.
QString UnboundedMdbTip(const QString& limit) {
  return QStringLiteral(
             "Σε αυτά τα σημεία ο αριθμός πλεονασμού είναι κάτω από %1, σχεδόν μηδέν: "
             "ένα χονδροειδές σφάλμα τους, όσο μεγάλο κι αν είναι, δεν φαίνεται στα "
             "υπόλοιπα και κανένας έλεγχος δεν μπορεί να το εντοπίσει. Πρόσθεσε σημεία "
             "ελέγχου κοντά τους.")
      .arg(limit);
}

// The points of weak control, the first of them and how many more.
QString AndMore(qsizetype count) { return QStringLiteral(" και %1 ακόμη").arg(count); }
QString WeakPoints(const QString& list) {
  return QStringLiteral("Σημεία με ασθενή έλεγχο: %1").arg(list);
}
// The redundancy number is the share of an error that shows in the point's own residual: at 0,1 an
// error of 1 m moves it by 0,1 m.
QString WeakPointsTip(const QString& limit) {
  return QStringLiteral(
             "Σημεία με αριθμό πλεονασμού κάτω από %1: ένα χονδροειδές σφάλμα "
             "σε αυτά φαίνεται ελάχιστα στα δικά τους υπόλοιπα.")
      .arg(limit);
}

// The check points and the leave-one-out residuals.
QString CheckPoints(int count) {
  // The number fills %1 and the noun %2: 1 gives the singular, every other count, zero included,
  // the plural.
  return QStringLiteral("Έλεγχος ακρίβειας: %1 %2")
      .arg(count)
      .arg(count == 1 ? QStringLiteral("σημείο") : QStringLiteral("σημεία"));
}
QString CheckPointsTip() {
  return QStringLiteral(
      "Τα σημεία για έλεγχο ακρίβειας μένουν έξω από την προσαρμογή· "
      "η απόκλισή τους, μετασχηματισμένες μείον γνωστές συντεταγμένες, "
      "δείχνει την ακρίβεια του μετασχηματισμού σε σημεία που δεν τον "
      "επηρέασαν.");
}
QString CheckRms(const QString& value) { return QStringLiteral("RMS απόκλισης = %1").arg(value); }
// Divides by 2m because each point gives two discrepancies. One point with dX = 0,03 and dY = 0,04
// has an RMS of √(0,0025 / 2) = 0,035, while LargestDeviation, being a length, shows 0,05 for it.
QString CheckRmsTip() {
  return QStringLiteral(
      "Η RMS των αποκλίσεων των σημείων για έλεγχο ακρίβειας: η "
      "τετραγωνική ρίζα του Σ(dX² + dY²) / 2m για m σημεία.");
}
QString LargestDeviation(const QString& value, const QString& id) {
  return QStringLiteral("Μέγιστη απόκλιση = %1 (σημείο %2)").arg(value, id);
}
QString LargestDeviationTip() {
  return QStringLiteral(
      "Η μεγαλύτερη απόκλιση σε μήκος, η τετραγωνική ρίζα του "
      "dX² + dY², ανάμεσα στα σημεία για έλεγχο ακρίβειας, με το "
      "σημείο της.");
}
QString LeaveOneOutRms(const QString& value) {
  return QStringLiteral("RMS υπολοίπων χωρίς το σημείο = %1").arg(value);
}
QString LeaveOneOutRmsTip() {
  return QStringLiteral(
      "Για κάθε σημείο της προσαρμογής, το υπόλοιπό του όταν ο "
      "μετασχηματισμός προσαρμόζεται χωρίς αυτό· η RMS τους "
      "συγκρίνεται με την RMS απόκλισης των σημείων για έλεγχο "
      "ακρίβειας.");
}

// The model comparison: a pair's F and p, or why it has none.
QString ComparisonTip() {
  return QStringLiteral(
      "Ο έλεγχος F δείχνει αν ένα μοντέλο με περισσότερες παραμέτρους μειώνει τα υπόλοιπα "
      "περισσότερο απ' όσο θα τα μείωνε η τύχη.");
}
QString ComparisonTooFew() {
  return QStringLiteral("Σύγκριση μοντέλων: χρειάζονται περισσότερα σημεία");
}
QString ComparisonHead() { return QStringLiteral("Σύγκριση μοντέλων (έλεγχος F):"); }
// The second name must come in the genitive, which "έναντι" governs. The text ends in a colon and
// a blank, ready for the F value or the reason there is none.
QString Pair(const QString& larger, const QString& smallerGenitive) {
  return QStringLiteral("%1 έναντι %2: ").arg(larger, smallerGenitive);
}
// The article is passed apart so that it agrees in gender with the model's name. It opens the text
// here and in the tip, so its capital or small letter is up to the caller.
QString FitsExactly(const QString& article, const QString& name) {
  return QStringLiteral("%1 %2 προσαρμόζεται ακριβώς").arg(article, name);
}
// An exact fit of the larger model leaves zero for the divisor of F.
QString FitsExactlyTip(const QString& article, const QString& name) {
  return QStringLiteral(
             "%1 %2 περνά ακριβώς από όλα τα σημεία ελέγχου, οπότε ο έλεγχος F "
             "δεν έχει τι να συγκρίνει.")
      .arg(article, name);
}
QString FValue(const QString& f) { return QStringLiteral("F = %1").arg(f); }
// df1 is the number of added parameters and df2 the redundancy of the larger model. For 4 against
// 6 parameters on 5 points df1 = 2 and df2 = 10 - 6 = 4; sums of 0,012 and 0,004 then give F =
// (0,008 / 2) / (0,004 / 4) = 4.
QString FTip(int df1, int df2) {
  return QStringLiteral(
             "F = ((Σv² μικρού - Σv² μεγάλου) / %1) / (Σv² μεγάλου / %2): η "
             "μείωση του αθροίσματος τετραγώνων των υπολοίπων ανά πρόσθετη "
             "παράμετρο, σε σχέση με το σ0² του μεγαλύτερου μοντέλου.")
      .arg(df1)
      .arg(df2);
}
QString Separator() { return QStringLiteral(", "); }
// For a p too small for the decimals shown: the bound is written in place of a figure that would
// round to zero.
QString PBelow(const QString& bound) { return QStringLiteral("p < ") + bound; }
QString PValue(const QString& p) { return QStringLiteral("p = ") + p; }
QString PTip(const QString& alpha) {
  return QStringLiteral(
             "Η πιθανότητα να βρεθεί τόσο μεγάλο F μόνο από την τύχη: "
             "κάτω από %1 η βελτίωση είναι στατιστικά σημαντική.")
      .arg(alpha);
}
QString Unreliable(const QString& id) {
  return QStringLiteral(
             "ο έλεγχος δεν είναι αξιόπιστος όσο το σημείο %1 είναι "
             "ύποπτο")
      .arg(id);
}
// The single arg fills both places of %1, so the point named as suspect and the one to be checked
// are the same.
QString UnreliableTip(const QString& id) {
  return QStringLiteral(
             "Στον έλεγχο χονδροειδών σφαλμάτων του μικρότερου μοντέλου το σημείο "
             "%1 είναι ύποπτο: ένα χονδροειδές σφάλμα αλλοιώνει την προσαρμογή του "
             "μικρότερου μοντέλου, ενώ το μεγαλύτερο το απορροφά με τις πρόσθετες "
             "παραμέτρους του και έτσι φαίνεται να τη βελτιώνει· έλεγξε πρώτα τις "
             "συντεταγμένες του σημείου %1 και σύγκρινε ξανά τα μοντέλα.")
      .arg(id);
}
QString Improvement() { return QStringLiteral("σημαντική βελτίωση"); }
QString NoImprovement() { return QStringLiteral("όχι σημαντική βελτίωση"); }
// Several tests at one family-wise level, by Holm's step-down.
QString FamilyLevel(int tests, const QString& percent) {
  return QStringLiteral("Διόρθωση Holm: %1 έλεγχοι, %2 % για όλους μαζί").arg(tests).arg(percent);
}
// With three tests at 5 % and p of 0,01, 0,03 and 0,2, the first gives 0,01 · 3 = 0,03 and passes;
// the second gives 0,03 · 2 = 0,06 and fails, and so do those after it. As the p shown is
// uncorrected, a value below 0,05 can rightly stand beside "όχι σημαντική βελτίωση".
QString FamilyLevelTip(const QString& percent) {
  return QStringLiteral(
             "Με πολλούς ελέγχους στα ίδια σημεία κάποιος θα έβγαινε σημαντικός από "
             "τύχη. Η σημαντική βελτίωση κρίνεται με τη διόρθωση Holm: το μικρότερο p "
             "επί τον αριθμό των ελέγχων, το επόμενο επί έναν λιγότερο, κ.ο.κ., ώστε η "
             "πιθανότητα να βγει σημαντική έστω μία βελτίωση που δεν υπάρχει να μένει "
             "κάτω από %1 %. Το p που δείχνεται είναι του κάθε ελέγχου μόνου του.")
      .arg(percent);
}

// The new points outside the control points' hull.
QString NewPointsTip() {
  return QStringLiteral(
      "Νέα σημεία έξω από το κυρτό πολύγωνο των σημείων ελέγχου: εκεί ο μετασχηματισμός είναι "
      "παρεκβολή και οι συντεταγμένες τους είναι λιγότερο αξιόπιστες.");
}
QString NoNewPoints() { return QStringLiteral("Νέα σημεία: κανένα"); }
QString NoneOutside(int total) { return QStringLiteral("κανένα από %1").arg(total); }
QString SomeOutside(int outside, int total) {
  return QStringLiteral("%1 από %2").arg(outside).arg(total);
}
// Takes a phrase, not a bare number: "κανένα από 8" from NoneOutside or "3 από 8" from SomeOutside
// completes it.
QString NewPointsOutside(const QString& count) {
  return QStringLiteral("Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: ") + count;
}
// The new points that have no image.
QString NewPointsOutOfRange(const QString& list) {
  return QStringLiteral("Νέα σημεία εκτός ορίων: %1").arg(list);
}
QString NewPointsOutOfRangeTip() {
  return QStringLiteral(
      "Οι μετασχηματισμένες συντεταγμένες αυτών των σημείων ξεπερνούν τα όρια "
      "των αριθμών: τα σημεία βρίσκονται πολύ μακριά από τα σημεία ελέγχου και "
      "δεν δίνονται συντεταγμένες γι' αυτά.");
}
// Kept apart from NewPointsOutOfRange because the cause differs: there the image is too large for
// a number, here the projective model gives the point no image at all.
QString NewPointsBeyondHorizon(const QString& list) {
  return QStringLiteral("Νέα σημεία πέρα από τον ορίζοντα: %1").arg(list);
}
QString NewPointsBeyondHorizonTip() {
  return QStringLiteral(
      "Τα σημεία αυτά βρίσκονται πάνω ή πέρα από τον ορίζοντα του προβολικού "
      "μετασχηματισμού, όπου δεν έχουν εικόνα, και δεν δίνονται συντεταγμένες "
      "γι' αυτά· η προσαρμογή των σημείων ελέγχου δεν επηρεάζεται.");
}

// The report's headings of the points out of the fit, and the marks of
// the new points that have no image.
QString ReportCheckPointsHeading() {
  // The blanks at both ends are part of the heading, here and in ReportExcludedHeading.
  return QStringLiteral(" Σημεία ελέγχου ακρίβειας (αποκλίσεις dX, dY) ");
}
QString ReportExcludedHeading() {
  return QStringLiteral(" Σημεία εκτός προσαρμογής (αποκλίσεις dX, dY) ");
}
QString ReportOutOfRange() { return QStringLiteral("εκτός ορίων"); }
QString ReportBeyondHorizon() { return QStringLiteral("πέρα από τον ορίζοντα"); }

// A point's role.
QString RoleControl() { return QStringLiteral("ελέγχου"); }
QString RoleCheck() { return QStringLiteral("έλεγχος ακρίβειας"); }
QString RoleExcluded() { return QStringLiteral("εκτός"); }

// The steps of the data snooping.
QString WStatistic() { return QStringLiteral("|w|"); }
QString TauStatistic() { return QStringLiteral("|τ|"); }
// The integer id takes %1, then one call fills %2 to %4 in a single pass, as in "Εκτός το σημείο
// 7: |w| = 4,12 > κρίσιμη τιμή 3,29". The ">" is fixed, so the text holds only for a value above
// the critical one.
QString SnoopRemoved(std::int32_t id, const QString& statistic, const QString& value,
                     const QString& critical) {
  return QStringLiteral("Εκτός το σημείο %1: %2 = %3 > κρίσιμη τιμή %4")
      .arg(id)
      .arg(statistic, value, critical);
}
QString SnoopReinserted(std::int32_t id) {
  return QStringLiteral("Ξανά στην προσαρμογή το σημείο %1: μαζί του δεν υπάρχει ύποπτο σημείο")
      .arg(id);
}
// Leaving out a point takes away two coordinates, so r falls by 2: from r = 3 it would drop to 1,
// too few for the τ test.
QString SnoopSuspectStays(std::int32_t id) {
  return QStringLiteral(
             "Το ύποπτο σημείο %1 μένει: χωρίς αυτό δεν μένουν αρκετοί "
             "βαθμοί ελευθερίας για τον έλεγχο.")
      .arg(id);
}
QString SnoopNoSuspect() {
  return QStringLiteral("Κανένα ύποπτο σημείο: οι ρόλοι μένουν ως έχουν.");
}
// Stands in for SnoopExcludedNow when the list of ids is empty, which would otherwise end in a
// bare colon.
QString SnoopNoneExcluded() { return QStringLiteral("Κανένα σημείο δεν μένει εκτός."); }
QString SnoopExcludedNow(const QString& ids) { return QStringLiteral("Εκτός τώρα: %1").arg(ids); }

}  // namespace coordconv::analysis_texts
