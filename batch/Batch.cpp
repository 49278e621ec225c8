#include "batch/Batch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "batch/BatchTexts.h"
#include "batch/PdfOption.h"
#include "batch/PlotOption.h"
#include "batch/PointsForm.h"
#include "batch/Roles.h"
#include "batch/TerminalWindowing.h"
#include "batch/WarpForm.h"
#include "commands/ComputeTransformation.h"
#include "commands/WriteReport.h"
#include "exchange/Exchange.h"
#include "input/GcpFile.h"
#include "input/ReadControlFile.h"
#include "output/AnalysisJson.h"
#include "state/ProgramState.h"

namespace coordconv {
namespace {

const char* const kUsage = kBatchUsage;

struct Options {
  std::optional<Model> model;
  QString answer;
  bool append = false;
  bool json = false;
  bool answered = false;
  QString input;
  QString report;
  QString plot;
  QString pdf;
  QString layers;
  QString gcpOut;
  QString crs;
  QString reference;
  QString measured;
  RoleRequest roles;
};

enum class Parsed { Run, Help, Version, Error };

// Whether every file the command writes is one of its own: neither INPUT nor
// another output. A new output joins the list.
bool FilesApart(const Options& o) {
  return OutputsApart(
      {{QStringLiteral("INPUT"), QString::fromLatin1(kPointsHeld), o.input},
       {QStringLiteral("--reference FILE"), QString::fromLatin1(kReferencePointsHeld), o.reference},
       {QStringLiteral("--measured FILE"), QString::fromLatin1(kMeasuredPointsHeld), o.measured}},
      {{QStringLiteral("REPORT"), QString::fromLatin1(kReportHeld), o.report},
       {QStringLiteral("--plot FILE"), QString::fromLatin1(kPictureHeld), o.plot},
       {QStringLiteral("--pdf FILE"), QString::fromLatin1(kPdfReportHeld), o.pdf},
       {QStringLiteral("--layers FILE"), QString::fromLatin1(kLayersHeld), o.layers},
       {QStringLiteral("--gcp-out FILE"), QString::fromLatin1(kControlPointsHeld), o.gcpOut}});
}

// The options that name the reference system: a format that needs one gets
// it, and --crs comes only with an output that uses it.
bool CrsGiven(const Options& o) {
  const std::optional<exchange::LayersFormat> format =
      o.layers.isEmpty() ? std::nullopt : exchange::LayersFormatOf(o.layers);
  if (format && exchange::NeedsCrs(*format) && o.crs.isEmpty()) {
    Complain(LayersNeedCrsText(o.layers));
    return false;
  }
  if (!o.crs.isEmpty() && o.layers.isEmpty() && o.gcpOut.isEmpty()) {
    Complain(CrsWithoutOutputText());
    return false;
  }
  return true;
}

// The input's positional and the REPORT: INPUT, or the two lists in its
// place.
bool TakeInput(const QStringList& positional, int reports, Options& o) {
  const bool lists = !o.reference.isEmpty() || !o.measured.isEmpty();
  if (lists && (o.reference.isEmpty() || o.measured.isEmpty())) {
    Complain(ListsTogetherText());
    return false;
  }
  const int inputs = lists ? 0 : 1;
  if (positional.size() != inputs + reports ||
      std::any_of(positional.begin(), positional.end(),
                  [](const QString& p) { return p.isEmpty(); })) {
    Complain(reports == 0 ? JsonPositionalsText(lists) : ReportPositionalsText(lists));
    return false;
  }
  if (!lists) o.input = positional[0];
  if (reports == 1) o.report = positional[inputs];
  return true;
}

Parsed Parse(const QStringList& args, Options& o) {
  const QStringList flags =
      QStringList{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
                  QStringLiteral("--append"), QStringLiteral("--json")} +
      RoleFlags();
  const QStringList valued = QStringList{QStringLiteral("--model"),   QStringLiteral("--answer"),
                                         QStringLiteral("--plot"),    QStringLiteral("--pdf"),
                                         QStringLiteral("--layers"),  QStringLiteral("--gcp-out"),
                                         QStringLiteral("--crs"),     QStringLiteral("--reference"),
                                         QStringLiteral("--measured")} +
                             RoleValuedOptions();
  const Arguments read = SplitArguments(args, flags, valued);
  if (!OptionsOnce(read, RoleListOptions())) return Parsed::Error;
  for (const Option& a : read.options) {
    const QString& name = a.name;
    if (const RoleOption role = TakeRoleOption(a, o.roles); role != RoleOption::NotOne) {
      if (role == RoleOption::Refused) return Parsed::Error;
      continue;
    }
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) return Parsed::Help;
    if (name == QStringLiteral("--version")) return Parsed::Version;
    if (name == QStringLiteral("--append")) {
      o.append = true;
    } else if (name == QStringLiteral("--json")) {
      o.json = true;
    } else if (name == QStringLiteral("--answer")) {
      o.answer = *a.value;
      o.answered = true;
    } else if (name == QStringLiteral("--plot")) {
      if (!IsPictureName(*a.value)) {
        Complain(PictureNameText(*a.value));
        return Parsed::Error;
      }
      o.plot = *a.value;
    } else if (name == QStringLiteral("--layers")) {
      if (!exchange::LayersFormatOf(*a.value)) {
        Complain(LayersNameText(*a.value));
        return Parsed::Error;
      }
      o.layers = *a.value;
    } else if (name == QStringLiteral("--pdf") || name == QStringLiteral("--gcp-out") ||
               name == QStringLiteral("--crs") || name == QStringLiteral("--reference") ||
               name == QStringLiteral("--measured")) {
      if (a.value->isEmpty()) {
        Complain(NeedsValueText(name));
        return Parsed::Error;
      }
      QString& target = name == QStringLiteral("--pdf")         ? o.pdf
                        : name == QStringLiteral("--gcp-out")   ? o.gcpOut
                        : name == QStringLiteral("--crs")       ? o.crs
                        : name == QStringLiteral("--reference") ? o.reference
                                                                : o.measured;
      target = *a.value;
    } else {
      const TransformModel* model = ModelByName(a.value->toStdString());
      if (!model) {
        Complain(UnknownModelText(*a.value));
        return Parsed::Error;
      }
      o.model = model->Id();
    }
  }
  if (read.unknown) {
    Complain(UnknownOptionText(*read.unknown));
    return Parsed::Error;
  }
  if (read.noValue) {
    Complain(NeedsValueText(*read.noValue));
    return Parsed::Error;
  }
  const QStringList& positional = read.positional;
  if (!o.model) {
    Complain(ModelRequiredText());
    return Parsed::Error;
  }
  if (o.json) {
    if (o.append || o.answered) {
      Complain(JsonNoReportOptionsText());
      return Parsed::Error;
    }
    if (!TakeInput(positional, 0, o)) return Parsed::Error;
    return FilesApart(o) && CrsGiven(o) ? Parsed::Run : Parsed::Error;
  }
  if (!TakeInput(positional, 1, o)) return Parsed::Error;
  return FilesApart(o) && CrsGiven(o) ? Parsed::Run : Parsed::Error;
}

// The analysis of the solution just computed, as JSON on standard output,
// written piece by piece as it is composed.
int PrintAnalysisJson(const ProgramState& s, const std::optional<Snooping>& snooping) {
  if (!s.Solved) return 1;
  const auto print = [](std::string_view bytes) {
    return PrintToStandardOutput(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  };
  return WriteAnalysisJson(print, s, *s.Solved, snooping ? &*snooping : nullptr) ? 0 : 4;
}

// The outputs beside the report or the JSON, in the order of the usage:
// the picture, the PDF report, the layers, the georeferencer's points.
// Stops at the first that is not written.
bool WriteFurtherOutputs(const ProgramState& s, const Options& o, QChar decimal,
                         const std::optional<Snooping>& snooping) {
  if (!o.plot.isEmpty() && !WritePlot(s, o.plot, decimal, stderr)) return false;
  if (!o.pdf.isEmpty() && !WritePdfReport(s, o.pdf, snooping, decimal, stderr, o.reference))
    return false;
  if (!s.Solved && (!o.layers.isEmpty() || !o.gcpOut.isEmpty())) {
    Complain(LayersAndControlPointsNotAnalysedText());
    return false;
  }
  if (!o.layers.isEmpty()) {
    if (const auto written = exchange::WriteLayers(*s.Solved, o.layers, o.crs); !written) {
      Complain(LayersNotWrittenText(o.layers, written.error().reason));
      return false;
    }
  }
  if (!o.gcpOut.isEmpty()) {
    if (const auto written = WriteGcpFile(*s.Solved, o.gcpOut, o.crs); !written) {
      Complain(ControlPointsNotWrittenText(o.gcpOut, written.error()));
      return false;
    }
  }
  return true;
}

}  // namespace

int RunBatch(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  if (IsWarpCommand(args)) return RunWarpCommand(args);
  if (IsPointsCommand(args)) return RunPointsCommand(args, kUsage);

  Options o;
  switch (Parse(args, o)) {
    case Parsed::Help:
      return PrintToStandardOutput(kUsage) ? 0 : 4;
    case Parsed::Version:
      return PrintToStandardOutput(VersionText(QStringLiteral(COORDCONV_VERSION)).toUtf8()) ? 0 : 4;
    case Parsed::Error:
      std::fputs(kUsage, stderr);
      return 2;
    case Parsed::Run:
      break;
  }
  // A reference system that PROJ does not know is a usage error, found
  // before anything is read.
  if (!o.crs.isEmpty()) {
    if (const auto known = exchange::CheckCrs(o.crs); !known) {
      Complain(CrsRefusedText(o.crs, known.error().reason));
      if (known.error().kind != exchange::Failure::Kind::BadCrs) return 4;
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  if (!GisTargetAllowed(o.layers)) return 4;

  // One processing command followed by one report command, as in the main
  // window: the two files chosen, the file read, the model computed, the
  // report written.
  ProgramState s;
  s.InputFileName = o.input.isEmpty() ? o.measured : o.input;
  s.FileChosen[1] = true;
  s.OutputFileName = o.report;
  s.FileChosen[2] = true;
  s.OutputStarted = o.append;

  // With --json the results lines are not printed: standard output holds
  // the JSON alone.
  TerminalWindowing w(o.answer, o.json ? nullptr : stdout, stderr);
  // The batch command reads files of any size: the control block stands in
  // place of the point table where the file is larger.
  if (!(o.reference.isEmpty()
            ? ReadControlFile(s, w, RecordLimit::Unlimited)
            : ReadControlLists(s, w, o.reference, o.measured, RecordLimit::Unlimited)))
    return 3;
  if (!RolesNameControlPoints(s, o.roles)) return 2;
  if (!EveryPointHasASigma(s, o.roles)) return 3;
  if (!o.reference.isEmpty() && !ListsHaveAPointInCommon(s, o.reference, o.measured)) return 1;
  s.TransformKind = static_cast<std::int16_t>(PropertiesOf(*o.model).transformKind);
  o.roles.model = o.model;
  // The comparison of the models is shown by the JSON and the PDF report
  // alone.
  o.roles.stages.comparison = o.json || !o.pdf.isEmpty();
  const Expected<std::optional<Snooping>, FitRefusal> fitted = ComputeTransformation(s, w, o.roles);
  w.Flush();
  if (!fitted) return 1;
  const std::optional<Snooping>& snooping = *fitted;
  // Results that did not reach standard output are no run: no report, no
  // picture.
  if (const Expected<void, int>& results = w.ResultsWritten(); !results) {
    Complain(NoReportAfterText(StandardOutputText(results.error())));
    return 4;
  }
  // The picture before the JSON, so that a picture not written leaves
  // standard output empty.
  if (o.json) {
    if (!WriteFurtherOutputs(s, o, w.DecimalSeparator(), snooping)) return 4;
    return PrintAnalysisJson(s, snooping);
  }
  if (WriteReport(s, w)) return WriteFurtherOutputs(s, o, w.DecimalSeparator(), snooping) ? 0 : 4;
  return 4;
}

}  // namespace coordconv
