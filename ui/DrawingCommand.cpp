#include "ui/DrawingCommand.h"

#include <memory>

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "adjust/Solution.h"
#include "commands/CommandTexts.h"
#include "commands/TransformPoints.h"
#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "exchange/Dataset.h"
#include "files/SameFile.h"
#include "ui/ControlPointsTexts.h"
#include "ui/CrsChoice.h"
#include "ui/OpenDialog.h"
#include "ui/PointsCommand.h"
#include "ui/WorkProgress.h"

namespace coordconv {
namespace {

std::string LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString ChooseFile(QWidget* parent, bool save, const QString& title, const QString& start,
                   const QStringList& filters, const QString& suffix) {
  OpenDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(suffix);
  UseGreekLabels(dialog);
  dialog.setWindowTitle(title);
  const QFileInfo info(start);
  if (info.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

// The outputs a dataset can be written to, by their extensions; the first
// proposed is the input's own format when it is one of them.
const QStringList kDatasetSuffixes{QStringLiteral("gpkg"), QStringLiteral("geojson"),
                                   QStringLiteral("shp")};

QString DatasetFilter(const QString& suffix) {
  if (suffix == QStringLiteral("gpkg")) return QStringLiteral("GeoPackage (*.gpkg)");
  if (suffix == QStringLiteral("geojson")) return QStringLiteral("GeoJSON (*.geojson)");
  return QStringLiteral("Shapefile (*.shp)");
}

// The dataset transformed whole with the solution into a GeoPackage,
// GeoJSON or shapefile chosen in a dialog, in the session's reference
// system (else the one chosen once, or none).
void RunDatasetCommand(QWidget* parent, const DrawingCommandHooks& hooks, const QString& dataset,
                       const Solution& solution) {
  const QString own = QFileInfo(dataset).suffix().toLower();
  const QString suffix = kDatasetSuffixes.contains(own) ? own : kDatasetSuffixes.front();
  QStringList filters{DatasetFilter(suffix)};
  for (const QString& other : kDatasetSuffixes)
    if (other != suffix) filters << DatasetFilter(other);
  const QFileInfo input(dataset);
  const QString proposed =
      input.dir().filePath(input.completeBaseName() + QStringLiteral("-transformed.") + suffix);
  const QString output =
      ChooseFile(parent, true, points_texts::DatasetOutputTitle(), proposed, filters, suffix);
  if (output.isEmpty()) return;
  if (SameFile(output, dataset)) {
    hooks.message(points_texts::DatasetOverItself());
    return;
  }
  std::optional<QString> crs = hooks.crs ? hooks.crs() : QString();
  if (crs->isEmpty()) crs = CrsOnce(parent, false);
  if (!crs) return;
  exchange::DatasetRequest request;
  request.dataset = dataset;
  request.output = output;
  request.crs = *crs;
  request.transform = TransformOf(solution);
  // A large dataset shows its progress and can be cancelled; nothing is
  // written then.
  WorkProgress shown(parent, points_texts::DatasetProgress(), dataset);
  request.progress = [&shown](std::uint64_t done, std::uint64_t total) {
    return shown.Tell(done, total);
  };
  const auto written = exchange::TransformDataset(request);
  shown.Finish();
  const QString name = QFileInfo(output).fileName();
  if (written) {
    hooks.message(
        points_texts::DatasetWritten(written->layers, written->features, name, !crs->isEmpty()));
    return;
  }
  using Kind = exchange::DatasetFailure::Kind;
  if (written.error().kind == Kind::Cancelled) return;
  if (written.error().kind == Kind::NoImage) {
    hooks.message(points_texts::DatasetNoImage(input.fileName()));
    return;
  }
  hooks.message(points_texts::DatasetNotWritten(name, written.error().reason.isEmpty()
                                                          ? points_texts::UnknownReason()
                                                          : written.error().reason));
}

}  // namespace

QAction* DrawingCommandAction(QWidget* parent, DrawingCommandHooks hooks) {
  auto* action = new QAction(points_texts::DrawingCommand(), parent);
  action->setObjectName(QStringLiteral("DrawingCommand"));
  action->setToolTip(points_texts::DrawingCommandTip());
  action->setStatusTip(points_texts::DrawingCommandTip());
  QObject::connect(action, &QAction::triggered, parent,
                   [parent, hooks = std::move(hooks)] { RunDrawingCommand(parent, hooks); });
  return action;
}

void RunDrawingCommand(QWidget* parent, const DrawingCommandHooks& hooks) {
  const std::optional<Solution>& solution = hooks.solution();
  if (!solution) {
    hooks.message(QString::fromUtf16(kNoSolutionText));
    return;
  }
  const QString drawing = ChooseFile(
      parent, false, points_texts::DrawingTitle(), hooks.folder(),
      {points_texts::DrawingFiles(), points_texts::DatasetFiles(), points_texts::AllFiles()},
      QStringLiteral("dxf"));
  if (drawing.isEmpty()) return;
  if (!drawing::LooksLikeDxf(LocalPath(drawing))) {
    // Else a GIS dataset, which OGR reads.
    if (exchange::IsDataset(drawing)) {
      RunDatasetCommand(parent, hooks, drawing, *solution);
      return;
    }
    hooks.message(points_texts::NotADrawingOrDataset(QFileInfo(drawing).fileName()));
    return;
  }
  const QString output =
      ChooseFile(parent, true, points_texts::DrawingOutputTitle(), ProposedOutputName(drawing),
                 {points_texts::DrawingFiles()}, QStringLiteral("dxf"));
  if (output.isEmpty()) return;
  if (QFileInfo(output) == QFileInfo(drawing)) {
    hooks.message(points_texts::DrawingOverItself());
    return;
  }
  const std::unique_ptr<curves::PlaneMap> map = curves::ForwardMap(TransformOf(*solution));
  drawing::DrawingRequest request;
  request.input = LocalPath(drawing);
  request.output = LocalPath(output);
  request.map = map.get();
  // A large drawing shows its progress and can be cancelled; nothing is
  // written then.
  WorkProgress shown(parent, points_texts::DrawingProgress(), drawing);
  request.progress = [&shown](double part) {
    return shown.Tell(static_cast<std::uint64_t>(part * 1000.0), 1000);
  };
  const auto r = drawing::TransformDrawing(request);
  shown.Finish();
  if (r) {
    hooks.message(DrawingOutcomeText(drawing, output, true, 0, r->entities, {}));
    return;
  }
  if (r.error().fault == drawing::DrawingFault::Cancelled) return;
  QStringList named;
  for (std::size_t i = 0; i < r.error().handles.size(); ++i)
    named << QStringLiteral("%1 %2").arg(QString::fromStdString(r.error().types[i]),
                                         QString::fromStdString(r.error().handles[i]));
  hooks.message(DrawingOutcomeText(drawing, output, false, static_cast<int>(r.error().fault),
                                   r.error().count, named.join(QStringLiteral(", "))));
}

QString DrawingOutcomeText(const QString& drawing, const QString& output, bool written, int fault,
                           unsigned long long count, const QString& named) {
  const QString in = QFileInfo(drawing).fileName(), out = QFileInfo(output).fileName();
  if (written) return points_texts::DrawingWritten(count, out);
  switch (static_cast<drawing::DrawingFault>(fault)) {
    case drawing::DrawingFault::CannotRead:
    case drawing::DrawingFault::Malformed:
      return points_texts::DrawingNotRead(in);
    case drawing::DrawingFault::Binary:
      return points_texts::DrawingBinary(in);
    case drawing::DrawingFault::Refused:
      return points_texts::DrawingRefused(count, named);
    case drawing::DrawingFault::NoImage:
      return points_texts::DrawingNoImage(count, named);
    case drawing::DrawingFault::CannotWrite:
    case drawing::DrawingFault::Cancelled:
      break;
  }
  return points_texts::DrawingNotWritten(out);
}

}  // namespace coordconv
