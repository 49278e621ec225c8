// The windows' texts added to the program's first windows, in one place:
// the Greek labels of the file dialogs, the refusals of a file chosen over
// another, and the picture's save command; the windows show them and their
// tests compare with them. The first windows' own texts stay where their
// windows are, each with its literal test; the control-points window's are
// in ControlPointsTexts.h.
#pragma once

#include <QString>
#include <QStringList>

namespace coordconv::ui_texts {

// A file dialog's labels and buttons, and its titles.
QString LookIn();
QString FileName();
QString FileType();
QString Open();
QString Save();
QString Cancel();
QString Ok();
QString SaveAsTitle();

// The refusals of the main window's files chosen over each other, and of a
// PDF report's file.
QString OutputIsInput();
QString PdfIsInput();
QString PdfIsOutput();
QString PdfNotWritten(const QString& path);

// The picture's save command, its dialog, its three formats and the
// refusal of any other.
QString SavePicture();
QString SavePictureTitle();
QString PngPicture();
QString SvgPicture();
QString PdfPicture();
QString PictureFormatRefused();
QString PictureNotSaved(const QString& path, const QString& reason);

// The main window's file choices: the refusal of the report file chosen as
// the input file, wherever an input file is chosen, and the question before
// a report file is taken that exists, is not empty and the next report
// would empty it, naming the file.
QString InputIsOutput();
QString ReportEmptiesFile(const QString& name);

// The file dialogs: the message when the name typed names no file, the
// question before a file that exists is replaced, naming it, and the
// headers of the file list, in the order of its columns (name, size, type,
// date modified).
QString NoSuchFile(const QString& name);
QString ReplaceFile(const QString& name);
QStringList FileListHeaders();

// The points-file command: the filters of its output dialog (a text file,
// GeoPackage, DXF, GeoJSON and KML), and the refusals of an output that
// names the input file or the report file, after which the output is
// chosen again.
QStringList PointsOutputFilters();
QString PointsOutputIsInput();
QString PointsOutputIsReport();

// The choice of a CRS: the dialog's prompt, the refusal of an unknown one
// with the reason, and the note that GeoJSON and KML need one.
QString CrsPrompt();
QString UnknownCrs(const QString& crs, const QString& reason);
QString CrsRequired();

// The answers of a question.
QString Yes();
QString No();

// The points-file command's dialogs' titles and its progress.
QString PointsFileTitle();
QString PointsOutputTitle();
QString PointsProgress();

// The results window's picture and lines, as a screen reader names them,
// and the picture's tooltip.
QString PictureName();
QString AnalysisPictureDescription();
QString AnalysisPictureTip();
QString AnalysisLinesName();

// The title of the dialog that chooses the output file, and the note beside
// the report button once a report is written to it.
QString OutputFileTitle();
QString ReportWrittenNote(const QString& path);

}  // namespace coordconv::ui_texts
