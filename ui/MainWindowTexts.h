// The captions of the program's first windows, in one place: the main
// window's title, groups, buttons and labels, the results window's and the
// help window's titles and their return button. The windows show them;
// tests/ui/texts_test.cpp spells each out once. The main window's own
// additions (its analysis group, the PDF report) are here too, beside the
// captions they stand with.
#pragma once

#include <QString>

namespace coordconv::main_texts {

inline QString MainTitle() { return QStringLiteral("Μετατροπή συντεταγμένων σε δύο διαστάσεις"); }
// What both path labels show until a file is chosen.
inline QString NoFile() { return QStringLiteral("Κανένα"); }
inline QString AlreadyOpen() { return QStringLiteral(" File is already open"); }

inline QString FilesFrame() { return QStringLiteral("Βάλε αρχεία"); }
inline QString InputButton() { return QStringLiteral("Βάλε αρχείο εισόδου"); }
inline QString OutputButton() { return QStringLiteral("Βάλε αρχείο εξόδου"); }
inline QString ProcessingFrame() { return QStringLiteral("Επεξεργασίες"); }
inline QString SimilarityButton() { return QStringLiteral("Μετασχηματισμός Ομοιότητας"); }
// It ends in one blank, as the next one does.
inline QString AffineButton() { return QStringLiteral("Αφινικός Μετασχηματισμός "); }
inline QString BilinearButton() { return QStringLiteral("Διγραμμικός Μετασχηματισμός "); }
inline QString PointsFileButton() { return QStringLiteral("Μετατροπή αρχείου σημείων"); }
inline QString ReportButton() { return QStringLiteral("Γράψε στο αρχείο εξόδου"); }
inline QString NoticeButton() { return QStringLiteral("Πληροφορίες άδεια περιορισμοί"); }
inline QString HelpButton() { return QStringLiteral("Βοήθεια"); }
inline QString EndButton() { return QStringLiteral("Τελείωσε"); }

// The results window and the help window.
inline QString ResultsTitle() { return QStringLiteral("Αποτελέσματα μετατροπής συντεταγμένων"); }
inline QString HelpTitle() { return QStringLiteral("Βοήθεια"); }
inline QString ReturnButton() { return QStringLiteral("Επιστροφή"); }

// The main window's analysis group, and the PDF report's file dialog.
inline QString AnalysisFrame() { return QStringLiteral("Ανάλυση"); }
inline QString ControlPointsButton() { return QStringLiteral("Σημεία ελέγχου"); }
inline QString PdfReportButton() { return QStringLiteral("Αναφορά PDF"); }
// The digitizing window's button: its caption, as short as the others.
inline QString DigitizeButton() { return QStringLiteral("Ψηφιοποίηση"); }
inline QString PdfReportTitle() { return QStringLiteral("Αναφορά PDF"); }
// The PDF report's file name when no input file names it.
inline QString PdfReportName() { return QStringLiteral("αναφορά.pdf"); }
// The windows' command that copies their text.
inline QString Copy() { return QStringLiteral("Αντιγραφή"); }

}  // namespace coordconv::main_texts
