// The analysis lines' catalogue of texts, once, letter for letter: the
// other tests compare with the catalogue, so that a slip in an entry shows
// here. The figures stand as <name>, to show where each goes.
#include <gtest/gtest.h>

#include <utility>

#include <QString>

#include "output/AnalysisTexts.h"

namespace coordconv {
namespace {

TEST(AnalysisTextsTest, EachTextAsWritten) {
  namespace t = analysis_texts;
  const std::pair<QString, const char*> texts[] = {
      {t::Redundancy(24), "Βαθμοί ελευθερίας r = 24"},
      {t::RedundancyTip(14, 4),
       "Οι βαθμοί ελευθερίας r = 2n - u = 2·14 - 4: όσες συντεταγμένες περισσεύουν πέρα από όσες "
       "χρειάζονται οι 4 παράμετροι του μοντέλου."},
      {t::Sigma0Undefined(), "σ0: δεν ορίζεται"},
      {t::Sigma0UndefinedTip(),
       "Χωρίς πλεονάζουσες παρατηρήσεις το μοντέλο περνά από όλα τα σημεία και το σφάλμα της "
       "μονάδας βάρους σ0 δεν μπορεί να εκτιμηθεί."},
      {t::Sigma0(QStringLiteral("<value>")), "σ0 = <value>"},
      {t::Sigma0Tip(),
       "Το εκ των υστέρων τυπικό σφάλμα της μονάδας βάρους, από σ0² = Σv² / r: η τυπική απόκλιση "
       "μιας συντεταγμένης, όπως τη δείχνουν τα υπόλοιπα."},
      {t::ExactFit(), "Ακριβής προσαρμογή (μηδενικά υπόλοιπα)"},
      {t::ExactFitTip(),
       "Το μοντέλο περνά ακριβώς από όλα τα σημεία ελέγχου: τα υπόλοιπα είναι μόνο σφάλματα "
       "στρογγύλευσης."},
      {t::GlobalTest(QStringLiteral("<vtpv>"), 4), "Καθολικός έλεγχος: Σpv² = <vtpv> (r = 4)"},
      {t::GlobalTestTip(4),
       "Ο καθολικός έλεγχος συγκρίνει το σταθμισμένο άθροισμα τετραγώνων των υπολοίπων Σpv², με "
       "βάρη από την εκ των προτέρων τυπική απόκλιση σ, με την κατανομή χ² με r = 4 βαθμούς "
       "ελευθερίας."},
      {t::ChiSquareBounds(QStringLiteral("<lowerLevel>"), QStringLiteral("<upperLevel>"),
                          QStringLiteral("<lower>"), QStringLiteral("<upper>")),
       "[χ²(<lowerLevel>), χ²(<upperLevel>)] = [<lower>, <upper>]"},
      {t::WithinBounds(), "μέσα στο "},
      {t::OutsideBounds(), "εκτός του "},
      {t::GlobalPassedTip(),
       "Το Σpv² βρίσκεται ανάμεσα στα όρια χ² του 2,5 % και του 97,5 %: τα υπόλοιπα συμφωνούν με "
       "την εκ των προτέρων τυπική απόκλιση σ, σε επίπεδο σημαντικότητας 5 %."},
      {t::GlobalFailedTip(),
       "Το Σpv² βγαίνει έξω από τα όρια χ² του 2,5 % και του 97,5 %: τα υπόλοιπα δεν συμφωνούν με "
       "την εκ των προτέρων τυπική απόκλιση σ· ή η σ δεν είναι σωστή ή υπάρχει χονδροειδές "
       "σφάλμα."},
      {t::Scale(QStringLiteral("<value>")), "Συντελεστής κλίμακας m = <value>"},
      {t::ScaleTip(),
       "Ο λόγος των αποστάσεων στο σύστημα αναφοράς προς τις μετρημένες, m² = A2² + B2², με την "
       "τυπική απόκλισή του μετά το ±."},
      {t::Rotation(QStringLiteral("<gon>")), "Γωνία στροφής θ = <gon> grad"},
      {t::PlusMinus(), " ± "},
      {t::InDegrees(QStringLiteral("<degrees>")), " (<degrees>°)"},
      {t::SimilarityRotationTip(),
       "Η στροφή του μετρημένου συστήματος ως προς το σύστημα αναφοράς, θ = atan2(B2, A2), σε "
       "βαθμούς (grad) και σε μοίρες, με την τυπική απόκλισή της μετά το ±."},
      {t::RigidRotationTip(),
       "Η στροφή του μετρημένου συστήματος ως προς το σύστημα αναφοράς, με την κλίμακα σταθερή ίση "
       "με 1, σε βαθμούς (grad) και σε μοίρες, με την τυπική απόκλισή της μετά το ±."},
      {t::AxisX(), "x"},
      {t::AxisY(), "y"},
      {t::LargestW(QStringLiteral("<w>"), QStringLiteral("<id>"), QStringLiteral("<axis>")),
       "Μέγιστο |w| = <w> (σημείο <id>, <axis>)"},
      {t::LargestWTip(),
       "Το μεγαλύτερο |w| του ελέγχου w του Baarda: το υπόλοιπο διαιρεμένο με την εκ των προτέρων "
       "τυπική απόκλιση σ επί την τετραγωνική ρίζα του αριθμού πλεονασμού."},
      {t::CriticalW(QStringLiteral("<value>")), "κρίσιμη τιμή wc = <value>"},
      {t::CriticalWTip(QStringLiteral("<percent>")),
       "Η κρίσιμη τιμή του ελέγχου w: ένα |w| μεγαλύτερο από αυτήν δείχνει χονδροειδές σφάλμα, με "
       "πιθανότητα λάθους <percent> % για κάθε παρατήρηση."},
      {t::WTestNotDone(), "Έλεγχος w του Baarda: δεν γίνεται"},
      {t::WTestNotDoneTip(),
       "Κανένα σημείο δεν έχει αρκετό αριθμό πλεονασμού για τον έλεγχο w· πρόσθεσε σημεία "
       "ελέγχου."},
      {t::SuspectPoint(QStringLiteral("<id>")), "Ύποπτο σημείο: <id> (πιθανό χονδροειδές σφάλμα)"},
      {t::SuspectWTip(),
       "Το σημείο με το μεγαλύτερο |w|, που ξεπερνά την κρίσιμη τιμή: έλεγξε πρώτα τις "
       "συντεταγμένες του."},
      {t::SuspectTauTip(),
       "Το σημείο με το μεγαλύτερο |τ|, που ξεπερνά την κρίσιμη τιμή: έλεγξε πρώτα τις "
       "συντεταγμένες του."},
      {t::NoSuspect(), "Κανένα ύποπτο σημείο"},
      {t::NoSuspectWTip(),
       "Κανένα |w| δεν ξεπερνά την κρίσιμη τιμή: ο έλεγχος w του Baarda δεν βρίσκει χονδροειδές "
       "σφάλμα."},
      {t::NoSuspectTauTip(QStringLiteral("<percent>")),
       "Κανένα |τ| δεν ξεπερνά την κρίσιμη τιμή: ο έλεγχος χονδροειδών σφαλμάτων δεν βρίσκει "
       "σφάλμα, σε επίπεδο σημαντικότητας <percent> % για όλα τα σημεία μαζί."},
      {t::LargestMdb(QStringLiteral("<mdb>"), QStringLiteral("<id>"), QStringLiteral("<axis>")),
       "Μέγιστο MDB = <mdb> (σημείο <id>, <axis>)"},
      {t::LargestMdbTip(),
       "Το μεγαλύτερο ελάχιστο ανιχνεύσιμο σφάλμα (MDB): το μικρότερο χονδροειδές σφάλμα της "
       "συντεταγμένης αυτής που ο έλεγχος θα εντόπιζε· όσο μεγαλύτερο, τόσο ασθενέστερος ο έλεγχος "
       "του σημείου."},
      {t::OutlierTestExact(), "Έλεγχος χονδροειδών σφαλμάτων: δεν γίνεται, ακριβής προσαρμογή"},
      {t::OutlierTestExactTip(),
       "Όταν το μοντέλο περνά ακριβώς από τα σημεία, τα υπόλοιπα δεν δείχνουν τίποτα για τα "
       "σφάλματά τους."},
      {t::LargestTau(QStringLiteral("<tau>"), QStringLiteral("<id>"), QStringLiteral("<axis>")),
       "Μέγιστο |τ| = <tau> (σημείο <id>, <axis>)"},
      {t::LargestTauTip(),
       "Το μεγαλύτερο τυποποιημένο υπόλοιπο τ: το υπόλοιπο διαιρεμένο με την τυπική απόκλισή του, "
       "σ0 επί την τετραγωνική ρίζα του αριθμού πλεονασμού."},
      {t::CriticalTau(QStringLiteral("<value>")), "κρίσιμη τιμή τc = <value>"},
      {t::CriticalTauTip(QStringLiteral("<percent>")),
       "Η κρίσιμη τιμή του ελέγχου: ένα |τ| μεγαλύτερο από αυτήν δείχνει χονδροειδές σφάλμα, με "
       "πιθανότητα λάθους <percent> % για όλα τα σημεία μαζί."},
      {t::OutlierTestTooFew(), "Έλεγχος χονδροειδών σφαλμάτων: δεν γίνεται με r < 2"},
      {t::OutlierTestTooFewTip(),
       "Ο έλεγχος χρειάζεται τουλάχιστον δύο πλεονάζουσες παρατηρήσεις· πρόσθεσε σημεία ελέγχου."},
      {t::AndMore(5), " και 5 ακόμη"},
      {t::WeakPoints(QStringLiteral("<list>")), "Σημεία με ασθενή έλεγχο: <list>"},
      {t::WeakPointsTip(QStringLiteral("<limit>")),
       "Σημεία με αριθμό πλεονασμού κάτω από <limit>: ένα χονδροειδές σφάλμα σε αυτά φαίνεται "
       "ελάχιστα στα δικά τους υπόλοιπα."},
      {t::CheckPoints(1), "Έλεγχος ακρίβειας: 1 σημείο"},
      {t::CheckPoints(3), "Έλεγχος ακρίβειας: 3 σημεία"},
      {t::CheckPointsTip(),
       "Τα σημεία για έλεγχο ακρίβειας μένουν έξω από την προσαρμογή· η απόκλισή τους, "
       "μετασχηματισμένες μείον γνωστές συντεταγμένες, δείχνει την ακρίβεια του μετασχηματισμού σε "
       "σημεία που δεν τον επηρέασαν."},
      {t::CheckRms(QStringLiteral("<value>")), "RMS απόκλισης = <value>"},
      {t::CheckRmsTip(),
       "Η RMS των αποκλίσεων των σημείων για έλεγχο ακρίβειας: η τετραγωνική ρίζα του Σ(dX² + dY²) "
       "/ 2m για m σημεία."},
      {t::LargestDeviation(QStringLiteral("<value>"), QStringLiteral("<id>")),
       "Μέγιστη απόκλιση = <value> (σημείο <id>)"},
      {t::LargestDeviationTip(),
       "Η μεγαλύτερη απόκλιση σε μήκος, η τετραγωνική ρίζα του dX² + dY², ανάμεσα στα σημεία για "
       "έλεγχο ακρίβειας, με το σημείο της."},
      {t::LeaveOneOutRms(QStringLiteral("<value>")), "RMS υπολοίπων χωρίς το σημείο = <value>"},
      {t::LeaveOneOutRmsTip(),
       "Για κάθε σημείο της προσαρμογής, το υπόλοιπό του όταν ο μετασχηματισμός προσαρμόζεται "
       "χωρίς αυτό· η RMS τους συγκρίνεται με την RMS απόκλισης των σημείων για έλεγχο ακρίβειας."},
      {t::ComparisonTip(),
       "Ο έλεγχος F δείχνει αν ένα μοντέλο με περισσότερες παραμέτρους μειώνει τα υπόλοιπα "
       "περισσότερο απ' όσο θα τα μείωνε η τύχη."},
      {t::ComparisonTooFew(), "Σύγκριση μοντέλων: χρειάζονται περισσότερα σημεία"},
      {t::ComparisonHead(), "Σύγκριση μοντέλων (έλεγχος F):"},
      {t::Pair(QStringLiteral("<larger>"), QStringLiteral("<smallerGenitive>")),
       "<larger> έναντι <smallerGenitive>: "},
      {t::FitsExactly(QStringLiteral("<article>"), QStringLiteral("<name>")),
       "<article> <name> προσαρμόζεται ακριβώς"},
      {t::FitsExactlyTip(QStringLiteral("<article>"), QStringLiteral("<name>")),
       "<article> <name> περνά ακριβώς από όλα τα σημεία ελέγχου, οπότε ο έλεγχος F δεν έχει τι να "
       "συγκρίνει."},
      {t::FValue(QStringLiteral("<f>")), "F = <f>"},
      {t::FTip(2, 20),
       "F = ((Σv² μικρού - Σv² μεγάλου) / 2) / (Σv² μεγάλου / 20): η μείωση του αθροίσματος "
       "τετραγώνων των υπολοίπων ανά πρόσθετη παράμετρο, σε σχέση με το σ0² του μεγαλύτερου "
       "μοντέλου."},
      {t::Separator(), ", "},
      {t::PBelow(QStringLiteral("<bound>")), "p < <bound>"},
      {t::PValue(QStringLiteral("<p>")), "p = <p>"},
      {t::PTip(QStringLiteral("<alpha>")),
       "Η πιθανότητα να βρεθεί τόσο μεγάλο F μόνο από την τύχη: κάτω από <alpha> η βελτίωση είναι "
       "στατιστικά σημαντική."},
      {t::Unreliable(QStringLiteral("<id>")),
       "ο έλεγχος δεν είναι αξιόπιστος όσο το σημείο <id> είναι ύποπτο"},
      {t::UnreliableTip(QStringLiteral("<id>")),
       "Στον έλεγχο χονδροειδών σφαλμάτων του μικρότερου μοντέλου το σημείο <id> είναι ύποπτο: ένα "
       "χονδροειδές σφάλμα αλλοιώνει την προσαρμογή του μικρότερου μοντέλου, ενώ το μεγαλύτερο το "
       "απορροφά με τις πρόσθετες παραμέτρους του και έτσι φαίνεται να τη βελτιώνει· έλεγξε πρώτα "
       "τις συντεταγμένες του σημείου <id> και σύγκρινε ξανά τα μοντέλα."},
      {t::Improvement(), "σημαντική βελτίωση"},
      {t::NoImprovement(), "όχι σημαντική βελτίωση"},
      {t::NewPointsTip(),
       "Νέα σημεία έξω από το κυρτό πολύγωνο των σημείων ελέγχου: εκεί ο μετασχηματισμός είναι "
       "παρεκβολή και οι συντεταγμένες τους είναι λιγότερο αξιόπιστες."},
      {t::NoNewPoints(), "Νέα σημεία: κανένα"},
      {t::NoneOutside(7), "κανένα από 7"},
      {t::SomeOutside(3, 7), "3 από 7"},
      {t::NewPointsOutside(QStringLiteral("<count>")),
       "Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: <count>"},
      {t::RoleControl(), "ελέγχου"},
      {t::RoleCheck(), "έλεγχος ακρίβειας"},
      {t::RoleExcluded(), "εκτός"},
      {t::WStatistic(), "|w|"},
      {t::TauStatistic(), "|τ|"},
      {t::SnoopRemoved(1014, QStringLiteral("<statistic>"), QStringLiteral("<value>"),
                       QStringLiteral("<critical>")),
       "Εκτός το σημείο 1014: <statistic> = <value> > κρίσιμη τιμή <critical>"},
      {t::SnoopReinserted(1014),
       "Ξανά στην προσαρμογή το σημείο 1014: μαζί του δεν υπάρχει ύποπτο σημείο"},
      {t::SnoopSuspectStays(1014),
       "Το ύποπτο σημείο 1014 μένει: χωρίς αυτό δεν μένουν αρκετοί βαθμοί ελευθερίας για τον "
       "έλεγχο."},
      {t::SnoopNoSuspect(), "Κανένα ύποπτο σημείο: οι ρόλοι μένουν ως έχουν."},
      {t::SnoopNoneExcluded(), "Κανένα σημείο δεν μένει εκτός."},
      {t::SnoopExcludedNow(QStringLiteral("<ids>")), "Εκτός τώρα: <ids>"},
      // Unbounded MDBs, Holm's step-down, points out of the fit in the
      // report, new points without an image.
      {t::UnboundedMdb(QStringLiteral("<list>"), 1), "MDB χωρίς όριο: σημείο <list>"},
      {t::UnboundedMdb(QStringLiteral("<list>"), 2), "MDB χωρίς όριο: σημεία <list>"},
      {t::UnboundedMdbTip(QStringLiteral("<limit>")),
       "Σε αυτά τα σημεία ο αριθμός πλεονασμού είναι κάτω από <limit>, σχεδόν μηδέν: ένα "
       "χονδροειδές σφάλμα τους, όσο μεγάλο κι αν είναι, δεν φαίνεται στα υπόλοιπα και κανένας "
       "έλεγχος δεν μπορεί να το εντοπίσει. Πρόσθεσε σημεία ελέγχου κοντά τους."},
      {t::FamilyLevel(6, QStringLiteral("<percent>")),
       "Διόρθωση Holm: 6 έλεγχοι, <percent> % για όλους μαζί"},
      {t::FamilyLevelTip(QStringLiteral("<percent>")),
       "Με πολλούς ελέγχους στα ίδια σημεία κάποιος θα έβγαινε σημαντικός από τύχη. Η σημαντική "
       "βελτίωση κρίνεται με τη διόρθωση Holm: το μικρότερο p επί τον αριθμό των ελέγχων, το "
       "επόμενο επί έναν λιγότερο, κ.ο.κ., ώστε η πιθανότητα να βγει σημαντική έστω μία βελτίωση "
       "που δεν υπάρχει να μένει κάτω από <percent> %. Το p που δείχνεται είναι του κάθε ελέγχου "
       "μόνου του."},
      {t::NewPointsOutOfRange(QStringLiteral("<list>")), "Νέα σημεία εκτός ορίων: <list>"},
      {t::NewPointsOutOfRangeTip(),
       "Οι μετασχηματισμένες συντεταγμένες αυτών των σημείων ξεπερνούν τα όρια των αριθμών: τα "
       "σημεία βρίσκονται πολύ μακριά από τα σημεία ελέγχου και δεν δίνονται συντεταγμένες γι' "
       "αυτά."},
      {t::NewPointsBeyondHorizon(QStringLiteral("<list>")),
       "Νέα σημεία πέρα από τον ορίζοντα: <list>"},
      {t::NewPointsBeyondHorizonTip(),
       "Τα σημεία αυτά βρίσκονται πάνω ή πέρα από τον ορίζοντα του προβολικού μετασχηματισμού, "
       "όπου δεν έχουν εικόνα, και δεν δίνονται συντεταγμένες γι' αυτά· η προσαρμογή των σημείων "
       "ελέγχου δεν επηρεάζεται."},
      {t::ReportCheckPointsHeading(), " Σημεία ελέγχου ακρίβειας (αποκλίσεις dX, dY) "},
      {t::ReportExcludedHeading(), " Σημεία εκτός προσαρμογής (αποκλίσεις dX, dY) "},
      {t::ReportOutOfRange(), "εκτός ορίων"},
      {t::ReportBeyondHorizon(), "πέρα από τον ορίζοντα"},
  };
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(text, QString::fromUtf8(expected)) << expected;
}

}  // namespace
}  // namespace coordconv
