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

// --- The roles -------------------------------------------------------------

QString SigmaText(const QString& value);
QString IdentifierListText(const QString& option, const QString& value);
QString ExcludedAndCheckText(int id);
QString NoSuchControlPointText(int id, const QString& input);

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

// --- A drawing given to --transform ----------------------------------------

QString DrawingOptionText(const QString& option);
QString ToleranceText();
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
