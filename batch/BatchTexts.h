// The batch command's own texts, in one place: its usage and every message
// it writes on standard error, English as a command's messages are. The
// texts of the procedures it shares with the windows (the results, the
// report, the refusals of an input file) are theirs, not these.
#pragma once

#include <cstdint>

#include <QString>

namespace coordconv {

// --- The usage and the version ---------------------------------------------

// The usage, printed by --help and after a usage error.
extern const char* const kBatchUsage;

// "coordconv2d-batch VERSION" and a new line, printed by --version.
QString VersionText(const QString& version);

// Every message on standard error: "coordconv2d-batch: TEXT" and a new line.
QString MessageLine(const QString& text);

// --- The arguments ---------------------------------------------------------

QString UnknownOptionText(const QString& option);
// The points form's: an option that the report and JSON forms take.
QString NotWithPointsFormText(const QString& option);
QString NeedsValueText(const QString& option);
QString UnknownModelText(const QString& model);
QString ModelRequiredText();
QString ListsTogetherText();
QString JsonNoReportOptionsText();
// The positionals of the report and JSON forms; `lists`: --reference and
// --measured in place of INPUT.
QString JsonPositionalsText(bool lists);
QString ReportPositionalsText(bool lists);
QString PictureNameText(const QString& path);
QString LayersNameText(const QString& path);
QString LayersNeedCrsText(const QString& path);
QString CrsWithoutOutputText();
QString CrsNotCheckedText(const QString& crs, const QString& reason);
// The report and JSON forms' message of a CRS that PROJ does not know (or
// that could not be checked).
QString CrsRefusedText(const QString& crs, const QString& reason);
// The points form's message of a CRS that PROJ does not know.
QString UnknownCrsText(const QString& crs, const QString& reason);
QString CrsNeedsValueText();
QString UnknownExportFormatText(const QString& format);
QString DecimalsText(int most);
QString ColumnsText();
QString TransformAndExportText();
QString TransformOnlyOptionsText();
QString CrsTransformOnlyText();
QString ExportPositionalsText(bool lists);
QString TransformNeedsPointsText();
QString TransformPositionalsText(bool lists);
QString PointsOutputNeedsCrsText(const QString& output);
QString OutputIsInputText();
// An option that takes one value, given more than once.
QString RepeatedOptionText(const QString& option);

// --- The roles -------------------------------------------------------------

QString SigmaText(const QString& value);
QString IdentifierListText(const QString& option, const QString& value);
QString ExcludedAndCheckText(int id);
QString NoSuchControlPointText(int id, const QString& input);
// A point in the fit without a sigma of its own beside others with one, and
// no --sigma for it: by its line of INPUT when the reader gave it (else 0).
QString PointWithoutSigmaText(int id, int line, const QString& input);
// Two lists of which no identifier is in both.
QString NoCommonPointText(const QString& reference, const QString& measured);

// --- The files -------------------------------------------------------------

// Two files of a command that are one: "INPUT and REPORT are the same file;
// the report would replace the points", named as the usage names them and
// by what they hold (the k...Held texts).
QString SameFileText(const QString& earlier, const QString& output, const QString& outputHolds,
                     const QString& earlierHolds);
extern const char kPointsHeld[];
extern const char kReferencePointsHeld[];
extern const char kMeasuredPointsHeld[];
extern const char kReportHeld[];
extern const char kPictureHeld[];
extern const char kPdfReportHeld[];
extern const char kLayersHeld[];
extern const char kControlPointsHeld[];
extern const char kTransformedPointsHeld[];

// --- The outputs -----------------------------------------------------------

// "standard output could not be written: REASON", REASON the system's text
// of the errno value (left out for 0).
QString StandardOutputText(int error);
// The results lines that did not reach standard output: no report.
QString NoReportAfterText(const QString& standardOutput);
QString PictureNotWrittenText(const QString& path, const QString& reason);
QString PdfNotWrittenText(const QString& path, const QString& reason);
QString LayersNotWrittenText(const QString& path, const QString& reason);
QString ControlPointsNotWrittenText(const QString& path, const QString& reason);
// The reason of an output of the analysis when there is none.
QString NotAnalysedText();
QString LayersAndControlPointsNotAnalysedText();
// How the failures of the modules call them.
QString PictureModuleName();
QString PdfModuleName();

// An output in a format that its writer must seek in (`format`:
// "GeoPackage") named at a FIFO (`fifo`) or a device, refused before
// anything is read or written. In Greek, as the refusals of the outputs.
QString StreamRefusedText(const QString& path, bool fifo, const QString& format);
// The scans (--warp, --worldfile).
extern const char* const kWarpUsage;
QString NotWithWarpText(const QString& option);
QString WarpResolutionText(const QString& value);
QString WarpResamplingText(const QString& value);
QString WarpPositionalsText();
QString WarpOutputNameText(const QString& output);
QString WorldFileOptionsText();
QString WorldFileModelText(const QString& model);
QString WorldFilePositionalsText();
extern const char kScanHeld[];
extern const char kWarpedScanHeld[];
extern const char kWorldFileHeld[];
QString ScanRefusedText(const QString& scan, const QString& reason);
QString InputCrsRefusedText(const QString& input, const QString& reason);
QString WarpWithoutCrsText();
QString WorldFileWithoutCrsText();
QString WarpProgressText(const QString& output, int percent);
QString WarpNotWrittenText(const QString& output, const QString& reason);
QString PaletteExpandedText(const QString& scan);
QString WorldFileNotWrittenText(const QString& worldFile, const QString& reason);
// --- The datasets ----------------------------------------------------------

// --tolerance: a positive number of the output's units.
QString ToleranceText();
// An option of the points file that a dataset does not take.
QString NotWithDatasetText(const QString& option);
QString DatasetNeedsOutputText();
QString DatasetOutputNameText(const QString& path);
QString DatasetNotWrittenText(const QString& path, const QString& reason);
QString DatasetRefusedText(const QString& path, const QString& reason);
// The output written without a reference system.
QString DatasetWithoutCrsText(const QString& path);
// --- A drawing given to --transform ----------------------------------------

QString DrawingOptionText(const QString& option);
QString ToleranceWithoutDrawingText();
QString DrawingOutputText();
// One entity in a message: its type and handle.
QString DrawingEntityText(const QString& type, const QString& handle);
QString DrawingNotReadText(const QString& path);
QString DrawingBinaryText(const QString& path);
QString DrawingMalformedText(const QString& path, std::uint64_t line);
// `first`: the first entities (DrawingEntityText), up to ten, of `count`.
QString DrawingRefusedText(std::uint64_t count, const QString& first);
QString DrawingNoImageText(std::uint64_t count, const QString& first);
QString DrawingNotWrittenText(const QString& path);

}  // namespace coordconv
