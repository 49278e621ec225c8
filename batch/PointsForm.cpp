#include "batch/PointsForm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <QList>
#include <QString>

#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "batch/BatchTexts.h"
#include "batch/DatasetForm.h"
#include "batch/DrawingForm.h"
#include "batch/Roles.h"
#include "batch/TerminalWindowing.h"
#include "commands/ComputeTransformation.h"
#include "commands/TransformPoints.h"
#include "exchange/Dataset.h"
#include "exchange/Exchange.h"
#include "input/ReadControlFile.h"
#include "pointfile/Export.h"
#include "pointfile/FixedFormat.h"
#include "state/ProgramState.h"

namespace coordconv {
namespace {

struct PointsOptions {
  std::optional<Model> model;
  QString points;  // --transform
  std::optional<pointfile::ExportFormat> exportFormat;
  bool inverse = false;
  int decimals = 3;
  int xColumn = 0;
  int yColumn = 0;
  QString input;
  QString output;
  QString crs;        // --crs
  QString reference;  // --reference, with --measured in place of INPUT
  QString measured;
  RoleRequest roles;
  // A drawing or a GIS dataset in place of the points file: --tolerance as
  // given, and what a drawing refuses.
  DrawingOptions drawing;
  double tolerance = 0.001;  // a dataset's
  bool decimalsGiven = false;
};

std::optional<int> SmallInteger(const QString& text, int low, int high) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low || v > high || text.startsWith(u'+')) return std::nullopt;
  return v;
}

bool Parse(const QStringList& args, PointsOptions& o) {
  const QStringList valued =
      QStringList{QStringLiteral("--model"),      QStringLiteral("--transform"),
                  QStringLiteral("--export"),     QStringLiteral("--decimals"),
                  QStringLiteral("--xy-columns"), QStringLiteral("--crs"),
                  QStringLiteral("--reference"),  QStringLiteral("--measured"),
                  QStringLiteral("--tolerance")} +
      RoleValuedOptions();
  const Arguments read =
      SplitArguments(args, QStringList{QStringLiteral("--inverse")} + RoleFlags(), valued);
  if (!OptionsOnce(read, RoleListOptions())) return false;
  for (const Option& a : read.options) {
    const QString& name = a.name;
    const std::optional<QString>& value = a.value;
    if (const RoleOption role = TakeRoleOption(a, o.roles); role != RoleOption::NotOne) {
      if (role == RoleOption::Refused) return false;
      continue;
    }
    if (name == QStringLiteral("--inverse")) {
      o.inverse = true;
    } else if (name == QStringLiteral("--model")) {
      const TransformModel* model = ModelByName(value->toStdString());
      if (!model) {
        Complain(UnknownModelText(*value));
        return false;
      }
      o.model = model->Id();
    } else if (name == QStringLiteral("--transform")) {
      o.points = *value;
    } else if (name == QStringLiteral("--tolerance")) {
      o.drawing.tolerance = *value;
    } else if (name == QStringLiteral("--crs")) {
      if (value->trimmed().isEmpty()) {
        Complain(CrsNeedsValueText());
        return false;
      }
      o.crs = *value;
    } else if (name == QStringLiteral("--reference") || name == QStringLiteral("--measured")) {
      if (value->isEmpty()) {
        Complain(NeedsValueText(name));
        return false;
      }
      (name == QStringLiteral("--reference") ? o.reference : o.measured) = *value;
    } else if (name == QStringLiteral("--export")) {
      if (*value == QStringLiteral("proj")) {
        o.exportFormat = pointfile::ExportFormat::Proj;
      } else if (*value == QStringLiteral("pdal")) {
        o.exportFormat = pointfile::ExportFormat::Pdal;
      } else if (*value == QStringLiteral("worldfile")) {
        o.exportFormat = pointfile::ExportFormat::WorldFile;
      } else {
        Complain(UnknownExportFormatText(*value));
        return false;
      }
    } else if (name == QStringLiteral("--decimals")) {
      const std::optional<int> k = SmallInteger(*value, 0, pointfile::kMaxDecimals);
      if (!k) {
        Complain(DecimalsText(pointfile::kMaxDecimals));
        return false;
      }
      o.decimals = *k;
      o.decimalsGiven = true;
      o.drawing.decimals = true;
    } else {
      const QStringList pair = value->split(u',');
      const std::optional<int> x = pair.size() == 2 ? SmallInteger(pair[0], 1, 1000) : std::nullopt;
      const std::optional<int> y = pair.size() == 2 ? SmallInteger(pair[1], 1, 1000) : std::nullopt;
      if (!x || !y || *x == *y) {
        Complain(ColumnsText());
        return false;
      }
      o.xColumn = *x;
      o.yColumn = *y;
      o.drawing.columns = true;
    }
  }
  if (read.unknown) {
    Complain(NotWithPointsFormText(*read.unknown));
    return false;
  }
  if (read.noValue) {
    Complain(NeedsValueText(*read.noValue));
    return false;
  }
  const QStringList& positional = read.positional;
  if (!o.model) {
    Complain(ModelRequiredText());
    return false;
  }
  // The two lists stand in place of INPUT, and come together.
  const bool lists = !o.reference.isEmpty() || !o.measured.isEmpty();
  if (lists && (o.reference.isEmpty() || o.measured.isEmpty())) {
    Complain(ListsTogetherText());
    return false;
  }
  const qsizetype inputs = lists ? 0 : 1;
  if (o.exportFormat && !o.points.isEmpty()) {
    Complain(TransformAndExportText());
    return false;
  }
  if (o.exportFormat) {
    if (o.inverse || o.decimals != 3 || o.xColumn != 0) {
      Complain(TransformOnlyOptionsText());
      return false;
    }
    if (!o.crs.isEmpty()) {
      Complain(CrsTransformOnlyText());
      return false;
    }
    // PDAL's matrix and a world file hold a linear map alone, and so does
    // PROJ's affine step: the rigid goes as the similarity does; PROJ's
    // horner takes the bilinear and the polynomials; the projective goes
    // nowhere.
    const TransformModel& model = ModelOf(*o.model);
    const ExportTarget target =
        *o.exportFormat == pointfile::ExportFormat::Proj   ? ExportTarget::ProjAffine
        : *o.exportFormat == pointfile::ExportFormat::Pdal ? ExportTarget::PdalMatrix
                                                           : ExportTarget::WorldFile;
    const std::string_view name = model.BatchName();
    const QString named = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (!model.CanExportAs(target) && model.HasCommonForm()) {
      Complain(QStringLiteral("the %1 transformation has no form in PDAL or a world file; "
                              "export it to PROJ, or a similarity or affine fit")
                   .arg(named));
      return false;
    }
    if (!model.CanExportAs(target)) {
      const QString format =
          *o.exportFormat == pointfile::ExportFormat::Proj   ? QStringLiteral("PROJ")
          : *o.exportFormat == pointfile::ExportFormat::Pdal ? QStringLiteral("PDAL")
                                                             : QStringLiteral("a world file");
      // The polynomials go to PROJ all the same.
      Complain((model.CanExportAs(ExportTarget::ProjAffine)
                    ? QStringLiteral("%1 cannot hold the %2 transformation, which is not affine; "
                                     "export it to PROJ, or a rigid, similarity or affine fit")
                    : QStringLiteral("%1 cannot hold the %2 transformation, which is not affine; "
                                     "export a rigid, similarity or affine fit"))
                   .arg(format, named));
      return false;
    }
    if (positional.size() != inputs || (inputs == 1 && positional[0].isEmpty())) {
      Complain(ExportPositionalsText(lists));
      return false;
    }
    if (!lists) o.input = positional[0];
    return true;
  }
  if (o.points.isEmpty()) {
    Complain(TransformNeedsPointsText());
    return false;
  }
  if (positional.size() < inputs || positional.size() > inputs + 1 ||
      std::any_of(positional.begin(), positional.end(),
                  [](const QString& p) { return p.isEmpty(); })) {
    Complain(TransformPositionalsText(lists));
    return false;
  }
  if (!lists) o.input = positional[0];
  if (positional.size() == inputs + 1 && positional[inputs] != QStringLiteral("-"))
    o.output = positional[inputs];
  // POINTS "-" is standard input, no file.
  const QString pointsFile = o.points == QStringLiteral("-") ? QString() : o.points;
  const QList<CommandFile> inputFiles = {
      {QStringLiteral("INPUT"), QString::fromLatin1(kPointsHeld), o.input},
      {QStringLiteral("POINTS"), QString::fromLatin1(kPointsHeld), pointsFile},
      {QStringLiteral("--reference FILE"), QString::fromLatin1(kReferencePointsHeld), o.reference},
      {QStringLiteral("--measured FILE"), QString::fromLatin1(kMeasuredPointsHeld), o.measured}};
  const QList<CommandFile> outputFiles = {
      {QStringLiteral("OUTPUT"), QString::fromLatin1(kTransformedPointsHeld), o.output}};
  if (const std::optional<SharedFile> shared = FirstSharedFile(inputFiles, outputFiles)) {
    // INPUT and POINTS keep the message they always had; a list is named.
    if (shared->earlier.name == QStringLiteral("INPUT") ||
        shared->earlier.name == QStringLiteral("POINTS")) {
      Complain(OutputIsInputText());
      return false;
    }
    return OutputsApart(inputFiles, outputFiles);
  }
  // A GIS dataset's GeoJSON is in the reference system and needs no CRS.
  if (const std::optional<exchange::LayersFormat> format = exchange::PointFileFormatOf(o.output);
      format && exchange::NeedsCrs(*format) && o.crs.isEmpty() &&
      !exchange::IsDataset(pointsFile)) {
    Complain(PointsOutputNeedsCrsText(o.output));
    return false;
  }
  return true;
}

// The CRS given, checked by PROJ before anything is computed: done when it
// is known (or none is given), else said, with the exit status (2 for an
// unknown CRS, 4 when the exchange module cannot be loaded).
Expected<void, int> CheckedCrs(const QString& crs) {
  if (crs.isEmpty()) return {};
  const Expected<void, exchange::Failure> known = exchange::CheckCrs(crs);
  if (known) return {};
  if (known.error().kind == exchange::Failure::Kind::ModuleMissing) {
    Complain(CrsNotCheckedText(crs, known.error().reason));
    return Unexpected{4};
  }
  Complain(UnknownCrsText(crs, known.error().reason));
  return Unexpected{2};
}

}  // namespace

bool IsPointsCommand(const QStringList& args) {
  // The options of either form that take the next argument as their value,
  // which is then no option of its own ("--answer --export" answers).
  const QStringList valued =
      QStringList{
          QStringLiteral("--model"),     QStringLiteral("--answer"),     QStringLiteral("--plot"),
          QStringLiteral("--decimals"),  QStringLiteral("--xy-columns"), QStringLiteral("--crs"),
          QStringLiteral("--reference"), QStringLiteral("--measured"),   QStringLiteral("--pdf"),
          QStringLiteral("--layers"),    QStringLiteral("--gcp-out")} +
      RoleValuedOptions() + QStringList{QStringLiteral("--tolerance")};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--")) return false;
    if (a == QStringLiteral("--transform") || a.startsWith(QStringLiteral("--transform=")) ||
        a == QStringLiteral("--export") || a.startsWith(QStringLiteral("--export=")))
      return true;
    if (valued.contains(a)) ++i;
  }
  return false;
}

int RunPointsCommand(const QStringList& args, const char* usage) {
  PointsOptions o;
  if (!Parse(args, o)) {
    std::fputs(usage, stderr);
    return 2;
  }
  // A drawing given in place of the points.
  const bool drawing = IsDrawingFile(o.points);
  if (drawing) {
    o.drawing.drawing = o.points;
    o.drawing.output = o.output;
    o.drawing.inverse = o.inverse;
    if (const std::optional<int> refused = CheckDrawingOptions(o.drawing)) return *refused;
  } else if (o.drawing.tolerance) {
    // A tolerance goes with a drawing or a GIS dataset only.
    if (!exchange::IsDataset(o.points)) return ToleranceWithoutDrawing();
    bool ok = false;
    o.tolerance = o.drawing.tolerance->toDouble(&ok);
    if (!ok || !(o.tolerance > 0.0) || !std::isfinite(o.tolerance)) {
      Complain(ToleranceText());
      return 2;
    }
  }
  if (const Expected<void, int> crs = CheckedCrs(o.crs); !crs) return crs.error();
  if (exchange::PointFileFormatOf(o.output) && !GisTargetAllowed(o.output)) return 4;

  // The fit of INPUT's control points, as a processing command makes it.
  ProgramState s;
  s.InputFileName = o.input.isEmpty() ? o.measured : o.input;
  s.FileChosen[1] = true;
  // Standard output carries the points or the export: the results lines
  // are dropped; messages go to standard error, and the acceptance question
  // is not asked (an empty answer accepts).
  TerminalWindowing w(QString(), nullptr, stderr);
  // Files of any size, as the other forms read them: the control block
  // stands in place of the point table where the file is larger.
  const ReadOutcome read = o.reference.isEmpty() ? ReadControlFile(s, w, RecordLimit::Unlimited)
                                                 : ReadControlLists(s, w, o.reference, o.measured,
                                                                    RecordLimit::Unlimited);
  if (!read) return 3;
  if (!RolesNameControlPoints(s, o.roles)) return 2;
  if (!EveryPointHasASigma(s, o.roles)) return 3;
  if (!o.reference.isEmpty() && !ListsHaveAPointInCommon(s, o.reference, o.measured)) return 1;
  s.TransformKind = static_cast<std::int16_t>(PropertiesOf(*o.model).transformKind);
  o.roles.model = o.model;
  o.roles.stages = kFitOnly;  // the coefficients alone are used
  if (!ComputeTransformation(s, w, o.roles)) return 1;

  if (o.exportFormat) {
    const std::string text =
        pointfile::ExportTransformation(TransformOf(*s.Solved), *o.exportFormat);
    return PrintToStandardOutput(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))
               ? 0
               : 4;
  }

  if (drawing) return RunDrawingForm(o.drawing, TransformOf(*s.Solved));

  PointsRequest request;
  request.pointsFile = o.points;
  request.outputFile = o.output;
  request.inverse = o.inverse;
  request.decimals = o.decimals;
  request.xColumn = o.xColumn;
  request.yColumn = o.yColumn;
  request.crs = o.crs;
  const Expected<PointsWritten, PointsRefusal> outcome = TransformPointsFile(s, request);
  if (outcome) return 0;
  // What the point-file reader refuses may be a GIS dataset (whose output
  // the point layer's writer may have refused first: a GeoJSON without a CRS).
  if (outcome.error().fault == PointsFault::BadLine ||
      outcome.error().fault == PointsFault::CannotRead ||
      outcome.error().fault == PointsFault::CannotWrite) {
    const DatasetArguments dataset{o.points,      o.output,    o.crs.isEmpty() ? read.crs : o.crs,
                                   o.inverse,     o.tolerance, o.decimalsGiven,
                                   o.xColumn != 0};
    if (const std::optional<int> status = RunDatasetForm(s, dataset)) return *status;
  }
  switch (outcome.error().fault) {
    case PointsFault::SameFile:
      Complain(OutputIsInputText());
      return 2;
    case PointsFault::CannotWrite:
      w.MessageBox(outcome.error().message);
      return 4;
    case PointsFault::NoSolution:
    case PointsFault::CannotRead:
    case PointsFault::BadLine:
    case PointsFault::Cancelled:
      break;
  }
  w.MessageBox(outcome.error().message);
  return 3;
}

}  // namespace coordconv
