// The control-points window's own texts, in one place: its title, its
// messages and questions, its status lines and its dialogs' titles, which
// the window shows and its tests compare with. The texts of the program's
// first windows stay where their windows are, each with its literal test.
#pragma once

#include <cstddef>
#include <optional>

#include <QString>

#include "adjust/ControlBlock.h"
#include "adjust/Solution.h"

namespace coordconv::points_texts {

QString WindowTitle();
// The mark beside the status line while the fit is being recomputed.
QString RefitMark();
// The question before edited points are lost.
QString LoseEdits();

// The status line after a command.
QString ReportWritten(const QString& path);
QString PdfWritten(const QString& path);
QString ExportWritten(const QString& path);
QString InputSaved(const QString& path);
QString SigmaRefused();
// After a read that the main window cannot hold: a file of `records`
// records beyond its point table of `most`, or a pair of lists.
QString OwnFile(std::size_t records, int most);
QString OwnLists();

// The messages.
QString ExportIsInput();
QString ExportIsOutput();
QString CannotWrite(const QString& path);
QString PdfNotWritten(const QString& path);
QString ExportFailed(const QString& path, const QString& reason);
QString UnknownReason();
QString ReplaceSaved(const QString& path);

// The dialogs' titles.
QString OtherFileTitle();
QString ReferenceListTitle();
QString MeasuredListTitle();
QString ExportTitle();
QString SaveAsInputTitle();
QString CorrelationsTitle();

// The data snooping's first line, for the model's title, and its refusal.
QString SnoopingHeading(const QString& model);
QString SnoopingFailed();

// The save as an input file: the proposed name's ending, before its
// extension, and the dialog's other filters.
QString NewInputSuffix();
QString AllFiles();
QString TextFiles();

// The picture, as a screen reader describes it, its tooltip, and what it
// shows without a fit.
QString PictureDescription();
QString PictureTip();
QString NoPicture();

// The history's step of a role given to `count` points, and the tooltip of
// a correlation of two coefficients.
QString RolesStep(std::size_t count, const QString& role);
QString CorrelationTip(const QString& first, const QString& second);

// The window's captions, tooltips and accessible names, and the lines of a
// fit that failed; the ones with %1 are filled in by the window.
QString InfiniteCoefficients();
QString TooFewPoints();
// The first line of a fit that failed, by its reason.
QString WhyNoFit(std::optional<SolveFailure> failure);
QString InTheFit();
QString OnePoint();
QString ManyPoints();
QString MorePoints();
QString InputFileCaption();
QString OtherFileButton();
QString OtherFileTip();
QString ListsButton();
QString ListsTip();
QString ModelName();
QString ModelTip();
QString ModelCaption();
QString SnoopButton();
QString SnoopTip();
QString ReportButton();
QString ReportTip();
QString PdfButton();
QString PdfTip();
QString ExportButton();
QString ExportTip();
QString SaveButton();
QString SaveTip();
QString UndoButton();
QString UndoTip();
QString RedoButton();
QString RedoTip();
QString SigmaName();
QString SigmaTip();
QString SigmaPlaceholder();
QString SigmaCaption();
QString CorrelationsButton();
QString CorrelationsTip();
QString CorrelationTableTip();
QString TableName();
QString RoleAction();
QString StepsCaption();
QString StepsName();
QString InputFiles();
QString PointsFiles();
QString ListsLabelTip();

// The table's tooltips of a row's mark and of a cell that can be edited,
// and the role editor's accessible name.
QString SuspectTip();
QString WeakTip();
QString CheckTip();
QString ExcludedTip();
QString RoleEditTip();
QString SigmaEditTip();
QString CoordinateEditTip();
QString RoleEditorName();

// The table's column headers and their tooltips, in the order of its
// columns.
struct ColumnText {
  const char16_t* header;
  const char16_t* tip;
};

inline constexpr ColumnText kColumnTexts[] = {
    {u"Σημείο", u"Ο κωδικός του σημείου ελέγχου στο αρχείο εισόδου."},
    {u"X", u"Η γνωστή συντεταγμένη X του σημείου, στο σύστημα αναφοράς."},
    {u"Y", u"Η γνωστή συντεταγμένη Y του σημείου, στο σύστημα αναφοράς."},
    {u"x", u"Η μετρημένη συντεταγμένη x του σημείου."},
    {u"y", u"Η μετρημένη συντεταγμένη y του σημείου."},
    {u"Ρόλος",
     u"Τι είναι το σημείο για την προσαρμογή: «ελέγχου» μπαίνει στην προσαρμογή, «έλεγχος "
     u"ακρίβειας» μένει έξω και δίνει την απόκλισή του, «εκτός» μένει έξω. Αλλάζει με διπλό "
     u"κλικ ή F2, ή με Ctrl+1, Ctrl+2 και Ctrl+3 για τις επιλεγμένες γραμμές."},
    {u"vX",
     u"Το υπόλοιπο στη X: μετασχηματισμένη μείον γνωστή X. Για σημείο ελέγχου ακρίβειας η "
     u"απόκλισή του dX, με τον ίδιο τρόπο."},
    {u"vY",
     u"Το υπόλοιπο στη Y: μετασχηματισμένη μείον γνωστή Y. Για σημείο ελέγχου ακρίβειας η "
     u"απόκλισή του dY, με τον ίδιο τρόπο."},
    {u"|v|", u"Το μήκος του υπολοίπου (ή της απόκλισης): η τετραγωνική ρίζα του vX² + vY²."},
    {u"r_x",
     u"Ο αριθμός πλεονασμού της x: το μέρος ενός σφάλματος της που φαίνεται στο υπόλοιπο. "
     u"Κάτω από 0,05 το σημείο έχει ασθενή έλεγχο."},
    {u"r_y",
     u"Ο αριθμός πλεονασμού της y: το μέρος ενός σφάλματος της που φαίνεται στο υπόλοιπο. "
     u"Κάτω από 0,05 το σημείο έχει ασθενή έλεγχο."},
    {u"τ_x",
     u"Το τυποποιημένο υπόλοιπο τ της x: το υπόλοιπο διαιρεμένο με την τυπική απόκλισή του. "
     u"Πάνω από την κρίσιμη τιμή δείχνει χονδροειδές σφάλμα."},
    {u"τ_y",
     u"Το τυποποιημένο υπόλοιπο τ της y: το υπόλοιπο διαιρεμένο με την τυπική απόκλισή του. "
     u"Πάνω από την κρίσιμη τιμή δείχνει χονδροειδές σφάλμα."},
    {u"lX",
     u"Το υπόλοιπο χωρίς το σημείο, στη X: πόσο απέχει ο μετασχηματισμός από το σημείο όταν "
     u"προσαρμόζεται χωρίς αυτό."},
    {u"lY",
     u"Το υπόλοιπο χωρίς το σημείο, στη Y: πόσο απέχει ο μετασχηματισμός από το σημείο όταν "
     u"προσαρμόζεται χωρίς αυτό."},
    {u"σ",
     u"Η εκ των προτέρων τυπική απόκλιση σ των γνωστών συντεταγμένων του σημείου· κενή, "
     u"ισχύει η κοινή σ του παραθύρου ή, χωρίς αυτήν, μοναδιαία βάρη. Αλλάζει με διπλό κλικ ή "
     u"F2."},
    {u"w_x",
     u"Ο έλεγχος w του Baarda στη x: το υπόλοιπο διαιρεμένο με σ επί την τετραγωνική ρίζα του "
     u"αριθμού πλεονασμού· μόνο με εκ των προτέρων τυπική απόκλιση σ."},
    {u"w_y",
     u"Ο έλεγχος w του Baarda στη y: το υπόλοιπο διαιρεμένο με σ επί την τετραγωνική ρίζα του "
     u"αριθμού πλεονασμού· μόνο με εκ των προτέρων τυπική απόκλιση σ."},
    {u"Δ_x",
     u"Το εκτιμώμενο χονδροειδές σφάλμα Δ της x: το μέγεθος του σφάλματος που εξηγεί το "
     u"υπόλοιπο, -v / r_x."},
    {u"Δ_y",
     u"Το εκτιμώμενο χονδροειδές σφάλμα Δ της y: το μέγεθος του σφάλματος που εξηγεί το "
     u"υπόλοιπο, -v / r_y."},
    {u"MDB_x",
     u"Το ελάχιστο ανιχνεύσιμο σφάλμα (MDB) της x: το μικρότερο χονδροειδές σφάλμα της που ο "
     u"έλεγχος θα εντόπιζε."},
    {u"MDB_y",
     u"Το ελάχιστο ανιχνεύσιμο σφάλμα (MDB) της y: το μικρότερο χονδροειδές σφάλμα της που ο "
     u"έλεγχος θα εντόπιζε."},
};

// The outputs of "Εξαγωγή…": the filter of each and its extension, first
// the one proposed.
struct ExportFilter {
  const char16_t* filter;
  const char* suffix;
};
inline constexpr ExportFilter kExportFilters[] = {
    {u"GeoPackage (*.gpkg)", "gpkg"},    {u"DXF για CAD (*.dxf)", "dxf"},
    {u"GeoJSON (*.geojson)", "geojson"}, {u"KML (*.kml)", "kml"},
    {u"Shapefile (*.shp)", "shp"},       {u"Σημεία γεωαναφοράς (*.points)", "points"},
};

// The role of a control point as the windows name it: "στην προσαρμογή"
// for a point in the fit, apart from the check point; files keep their own
// names (RoleName).
QString WindowRoleName(Role role);
// Why the σ typed into the field was not taken, shown beside it.
QString SigmaNotNumber();
QString SigmaNotPositive();
// A σ outside the plausible range: the question, and the range's ends.
inline constexpr double kLeastPlausibleSigma = 1e-5;
inline constexpr double kMostPlausibleSigma = 1e3;
QString SigmaImplausible(const QString& sigma);
// The common σ asked for when some points have one of their own.
QString CommonSigmaTitle();
QString CommonSigmaPrompt(std::size_t own, std::size_t without);
QString CommonSigmaTake();
// The tip of a σ cell: the point's own, or the common one it takes.
QString OwnSigmaTip();
QString CommonSigmaTip();
// The button of the further commands, and its tip.
QString MoreButton();
QString MoreTip();
// The similarity's a and b in the correlations, as the results name them.
QString SimilarityScaleName();
QString SimilarityRotationName();
// Μετασχηματισμός σχεδίου (ui/DrawingCommand.h).
QString DrawingCommand();
QString DrawingCommandTip();
QString DrawingFiles();
QString DrawingTitle();
QString DrawingOutputTitle();
QString NotADrawing(const QString& name);
QString DrawingOverItself();
QString DrawingWritten(unsigned long long entities, const QString& output);
QString DrawingNotRead(const QString& name);
QString DrawingBinary(const QString& name);
// `named`: the first (up to ten) of `count`, by type and handle.
QString DrawingRefused(unsigned long long count, const QString& named);
QString DrawingNoImage(unsigned long long count, const QString& named);
QString DrawingNotWritten(const QString& name);
// The same command on a GIS dataset.
QString DatasetFiles();
QString NotADrawingOrDataset(const QString& name);
QString DatasetOutputTitle();
QString DrawingProgress();
QString DatasetProgress();
QString DatasetOverItself();
QString DatasetWritten(unsigned long long layers, unsigned long long features,
                       const QString& output, bool withCrs);
QString DatasetNoImage(const QString& name);
QString DatasetNotWritten(const QString& name, const QString& reason);

}  // namespace coordconv::points_texts
