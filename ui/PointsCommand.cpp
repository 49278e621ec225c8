#include "ui/PointsCommand.h"

#include <QDir>
#include <QFileInfo>

#include "commands/CommandTexts.h"
#include "commands/TransformPoints.h"
#include "exchange/Exchange.h"
#include "files/SameFile.h"
#include "ui/CrsChoice.h"
#include "ui/OpenDialog.h"
#include "ui/QtWindowing.h"
#include "ui/UiTexts.h"

namespace coordconv {

QString ProposedOutputName(const QString& pointsFile) {
  const QFileInfo info(pointsFile);
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("-transformed") + suffix);
}

namespace {

// The output dialog: a text file like the points file, or a file of a GIS
// format, by the filter chosen; a name without the filter's extension gets
// it.
QString ChooseOutput(QWidget* parent, const QString& caption, const QString& proposed) {
  OpenDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  UseGreekLabels(dialog);
  dialog.setWindowTitle(caption);
  dialog.setNameFilters(ui_texts::PointsOutputFilters());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    const qsizetype dot = f.lastIndexOf(QStringLiteral("(*."));
    dialog.setDefaultSuffix(dot < 0 ? QString() : f.mid(dot + 3).chopped(1));
  });
  dialog.setDirectory(QFileInfo(proposed).absolutePath());
  dialog.selectFile(QFileInfo(proposed).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

}  // namespace

void RunPointsCommand(ProgramState& s, QtWindowing& w, QWidget* parent) {
  if (!s.SolutionCurrent || !s.SolutionAccepted) {
    w.MessageBox(command_texts::NoSolutionForPoints());
    return;
  }
  const QString points = w.OpenExistingFileDialog(ui_texts::PointsFileTitle());
  if (points.isEmpty()) return;

  QString output;
  for (;;) {
    output = ChooseOutput(parent, ui_texts::PointsOutputTitle(), ProposedOutputName(points));
    if (output.isEmpty()) return;
    // The output may name none of the files the program holds: the points
    // file, the input file and the report file.
    if (SameFile(output, points)) {
      w.MessageBox(command_texts::SameAsPointsFile());
    } else if (s.FileChosen[1] && SameFile(output, s.InputFileName)) {
      w.MessageBox(ui_texts::PointsOutputIsInput());
    } else if (s.FileChosen[2] && SameFile(output, s.OutputFileName)) {
      w.MessageBox(ui_texts::PointsOutputIsReport());
    } else {
      break;
    }
  }

  PointsRequest request;
  request.pointsFile = points;
  request.outputFile = output;
  // A GIS format: the CRS of the points, asked once and remembered.
  if (const std::optional<exchange::LayersFormat> format = exchange::PointFileFormatOf(output)) {
    const std::optional<QString> crs = CrsOnce(parent, exchange::NeedsCrs(*format));
    if (!crs) return;
    request.crs = *crs;
  }

  // A long file shows its progress and can be cancelled; the output is
  // then not created.
  WorkProgress shown(parent, ui_texts::PointsProgress(), points);
  const PointsProgress progress = [&shown](std::uint64_t done, std::uint64_t total) {
    return shown.Tell(done, total);
  };
  const Expected<PointsWritten, PointsRefusal> outcome = TransformPointsFile(s, request, progress);
  shown.Finish();
  if (outcome)
    w.MessageBox(outcome->message);
  else if (outcome.error().fault != PointsFault::Cancelled)
    w.MessageBox(outcome.error().message);
}

}  // namespace coordconv
