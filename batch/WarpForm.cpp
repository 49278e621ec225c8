#include "batch/WarpForm.h"

#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QList>
#include <QString>

#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "batch/BatchTexts.h"
#include "batch/Roles.h"
#include "batch/TerminalWindowing.h"
#include "commands/ComputeTransformation.h"
#include "commands/TransformPoints.h"
#include "exchange/Exchange.h"
#include "exchange/Scan.h"
#include "input/ReadControlFile.h"
#include "state/ProgramState.h"

namespace coordconv {
namespace {

struct WarpOptions {
  std::optional<Model> model;
  QString scan;  // --warp
  bool worldFile = false;
  double resolution = 0.0;
  exchange::Resampling resampling = exchange::kDefaultResampling;
  QString crs;
  QString input;
  QString reference;  // --reference, with --measured in place of INPUT
  QString measured;
  QString output;
  RoleRequest roles;
  bool help = false;  // --help: the usage of the form on standard output
};

QStringList ValuedOptions() {
  return QStringList{QStringLiteral("--model"),      QStringLiteral("--warp"),
                     QStringLiteral("--resolution"), QStringLiteral("--resampling"),
                     QStringLiteral("--crs"),        QStringLiteral("--reference"),
                     QStringLiteral("--measured")} +
         RoleValuedOptions();
}

bool IsTiffName(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QLatin1String(".tif")) || lower.endsWith(QLatin1String(".tiff"));
}

std::optional<exchange::Resampling> ResamplingNamed(const QString& name) {
  if (name == QStringLiteral("near")) return exchange::Resampling::Nearest;
  if (name == QStringLiteral("bilinear")) return exchange::Resampling::Bilinear;
  if (name == QStringLiteral("cubic")) return exchange::Resampling::Cubic;
  if (name == QStringLiteral("lanczos")) return exchange::Resampling::Lanczos;
  return std::nullopt;
}

bool Parse(const QStringList& args, WarpOptions& o) {
  const Arguments read = SplitArguments(
      args,
      QStringList{QStringLiteral("--worldfile"), QStringLiteral("--help"), QStringLiteral("-h")} +
          RoleFlags(),
      ValuedOptions());
  bool resolutionGiven = false, resamplingGiven = false;
  for (const Option& a : read.options) {
    const QString& name = a.name;
    if (const RoleOption role = TakeRoleOption(a, o.roles); role != RoleOption::NotOne) {
      if (role == RoleOption::Refused) return false;
      continue;
    }
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
      o.help = true;
      return true;
    } else if (name == QStringLiteral("--worldfile")) {
      o.worldFile = true;
    } else if (name == QStringLiteral("--model")) {
      const TransformModel* model = ModelByName(a.value->toStdString());
      if (!model) {
        Complain(UnknownModelText(*a.value));
        return false;
      }
      o.model = model->Id();
    } else if (name == QStringLiteral("--reference") || name == QStringLiteral("--measured")) {
      if (a.value->isEmpty()) {
        Complain(NeedsValueText(name));
        return false;
      }
      (name == QStringLiteral("--reference") ? o.reference : o.measured) = *a.value;
    } else if (name == QStringLiteral("--warp")) {
      if (a.value->isEmpty()) {
        Complain(NeedsValueText(name));
        return false;
      }
      o.scan = *a.value;
    } else if (name == QStringLiteral("--resolution")) {
      bool ok = false;
      const double r = a.value->toDouble(&ok);
      if (!ok || !(r > 0.0) || !std::isfinite(r)) {
        Complain(WarpResolutionText(*a.value));
        return false;
      }
      o.resolution = r;
      resolutionGiven = true;
    } else if (name == QStringLiteral("--resampling")) {
      const std::optional<exchange::Resampling> r = ResamplingNamed(*a.value);
      if (!r) {
        Complain(WarpResamplingText(*a.value));
        return false;
      }
      o.resampling = *r;
      resamplingGiven = true;
    } else {
      if (a.value->trimmed().isEmpty()) {
        Complain(CrsNeedsValueText());
        return false;
      }
      o.crs = *a.value;
    }
  }
  if (read.unknown) {
    Complain(NotWithWarpText(*read.unknown));
    return false;
  }
  if (read.noValue) {
    Complain(NeedsValueText(*read.noValue));
    return false;
  }
  if (!o.model) {
    Complain(ModelRequiredText());
    return false;
  }
  if (o.scan.isEmpty()) {
    Complain(NeedsValueText(QStringLiteral("--warp")));
    return false;
  }
  // Two lists in place of INPUT: both, and one positional fewer.
  const bool lists = !o.reference.isEmpty() || !o.measured.isEmpty();
  if (lists && (o.reference.isEmpty() || o.measured.isEmpty())) {
    Complain(ListsTogetherText());
    return false;
  }
  QStringList positional = read.positional;
  if (lists) positional.prepend(o.measured);
  const QList<CommandFile> inputs =
      lists ? QList<CommandFile>{{QStringLiteral("--reference FILE"),
                                  QString::fromLatin1(kReferencePointsHeld), o.reference},
                                 {QStringLiteral("--measured FILE"),
                                  QString::fromLatin1(kMeasuredPointsHeld), o.measured},
                                 {QStringLiteral("--warp SCAN"), QString::fromLatin1(kScanHeld),
                                  o.scan}}
            : QList<CommandFile>{};
  if (o.worldFile) {
    if (resolutionGiven || resamplingGiven) {
      Complain(WorldFileOptionsText());
      return false;
    }
    if (!ModelOf(*o.model).CanExportAs(ExportTarget::WorldFile)) {
      const std::string_view n = ModelOf(*o.model).BatchName();
      Complain(WorldFileModelText(QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()))));
      return false;
    }
    if (positional.size() != 1 || positional[0].isEmpty()) {
      Complain(WorldFilePositionalsText());
      return false;
    }
    o.input = lists ? QString() : positional[0];
    return OutputsApart(lists ? inputs
                              : QList<CommandFile>{{QStringLiteral("INPUT"),
                                                    QString::fromLatin1(kPointsHeld), o.input},
                                                   {QStringLiteral("--warp SCAN"),
                                                    QString::fromLatin1(kScanHeld), o.scan}},
                        {{QStringLiteral("the world file"), QString::fromLatin1(kWorldFileHeld),
                          exchange::WorldFileName(o.scan)}});
  }
  if (positional.size() != 2 || positional[0].isEmpty() || positional[1].isEmpty()) {
    Complain(WarpPositionalsText());
    return false;
  }
  o.input = lists ? QString() : positional[0];
  o.output = positional[1];
  if (!OutputsApart(lists ? inputs
                          : QList<CommandFile>{{QStringLiteral("INPUT"),
                                                QString::fromLatin1(kPointsHeld), o.input},
                                               {QStringLiteral("--warp SCAN"),
                                                QString::fromLatin1(kScanHeld), o.scan}},
                    {{QStringLiteral("OUTPUT"), QString::fromLatin1(kWarpedScanHeld), o.output}}))
    return false;
  if (!IsTiffName(o.output)) {
    Complain(WarpOutputNameText(o.output));
    return false;
  }
  return true;
}

// The signals that end the process stop the warp, which then leaves
// nothing; the signal is then taken as it would have been.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> gEndingSignal{0};

extern "C" void NoteEndingSignal(int signal) { gEndingSignal.store(signal); }

class StopOnSignals {
 public:
  StopOnSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction action = {};
      action.sa_handler = NoteEndingSignal;
      sigemptyset(&action.sa_mask);
      ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler == SIG_IGN) continue;
      ::sigaction(kEndingSignals[i], &action, nullptr);
      installed_[i] = true;
    }
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;
  ~StopOnSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      if (installed_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    // Taken now, by the action it had before.
    if (const int signal = gEndingSignal.load(); signal != 0) ::raise(signal);
  }

 private:
  struct sigaction previous_[std::size(kEndingSignals)] = {};
  bool installed_[std::size(kEndingSignals)] = {};
};

// Warps of more output pixels than this tell their progress.
constexpr double kLongWarpPixels = 16e6;

int RunWarp(const WarpOptions& o, const pointfile::PlaneTransform& fit, const QString& crs,
            const exchange::ScanInfo& scan) {
  exchange::WarpRequest request;
  request.scan = o.scan;
  request.output = o.output;
  request.fit = fit;
  request.resolution = o.resolution;
  request.resampling = o.resampling;
  request.crs = crs;
  // A long warp tells its progress by tenths; a sheet of the scan's size
  // warped at about its own resolution is the measure.
  const bool tells = static_cast<double>(scan.width) * scan.height >= kLongWarpPixels;
  int told = 0;
  request.progress = [&](double done) {
    if (gEndingSignal.load() != 0) return false;
    const int tenth = static_cast<int>(done * 10.0);
    if (tells && tenth > told) {
      told = tenth;
      Complain(WarpProgressText(o.output, 10 * tenth));
    }
    return true;
  };
  const StopOnSignals stop;
  const Expected<exchange::WarpWritten, exchange::ScanFailure> written =
      exchange::WarpScan(request);
  if (!written) {
    const exchange::ScanFailure& f = written.error();
    if (f.kind == exchange::ScanFailure::Kind::Cancelled) return 4;
    Complain(f.kind == exchange::ScanFailure::Kind::NotRaster
                 ? ScanRefusedText(o.scan, f.reason)
                 : WarpNotWrittenText(o.output, f.reason));
    return f.kind == exchange::ScanFailure::Kind::NotRaster ? 3 : 4;
  }
  if (written->expandedToRgb) Complain(PaletteExpandedText(o.scan));
  return 0;
}

}  // namespace

bool IsWarpCommand(const QStringList& args) {
  // The options of every form that take the next argument as their value,
  // which is then no option of its own ("--answer --warp" answers).
  const QStringList valued =
      ValuedOptions() + QStringList{QStringLiteral("--answer"),    QStringLiteral("--transform"),
                                    QStringLiteral("--export"),    QStringLiteral("--plot"),
                                    QStringLiteral("--pdf"),       QStringLiteral("--layers"),
                                    QStringLiteral("--gcp-out"),   QStringLiteral("--reference"),
                                    QStringLiteral("--measured"),  QStringLiteral("--decimals"),
                                    QStringLiteral("--xy-columns")};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--")) return false;
    if (a == QStringLiteral("--warp") || a.startsWith(QStringLiteral("--warp="))) return true;
    if (valued.contains(a)) ++i;
  }
  return false;
}

int RunWarpCommand(const QStringList& args) {
  WarpOptions o;
  if (!Parse(args, o)) {
    std::fputs(kWarpUsage, stderr);
    return 2;
  }
  if (o.help) return PrintToStandardOutput(kWarpUsage) ? 0 : 4;
  // A GeoTIFF is written by seeking back into it: never into a FIFO or a
  // device, refused before anything is read.
  if (!o.worldFile && !SeekableTarget(o.output, QStringLiteral("GeoTIFF"))) return 4;
  // A CRS that PROJ does not know is a usage error, found before anything
  // is read.
  if (!o.crs.isEmpty()) {
    if (const auto known = exchange::CheckCrs(o.crs); !known) {
      Complain(CrsRefusedText(o.crs, known.error().reason));
      if (known.error().kind != exchange::Failure::Kind::BadCrs) return 4;
      std::fputs(kWarpUsage, stderr);
      return 2;
    }
  }
  // The scan before the fit: one that is not a raster leaves nothing done.
  const Expected<exchange::ScanInfo, exchange::ScanFailure> scan = exchange::ReadScan(o.scan);
  if (!scan) {
    Complain(ScanRefusedText(o.scan, scan.error().reason));
    return scan.error().kind == exchange::ScanFailure::Kind::ModuleMissing ? 4 : 3;
  }

  // The fit of INPUT's control points, measured in the scan's system.
  ProgramState s;
  s.InputFileName = o.input.isEmpty() ? o.measured : o.input;
  s.FileChosen[1] = true;
  TerminalWindowing w(QString(), nullptr, stderr);
  const ReadOutcome read = o.reference.isEmpty() ? ReadControlFile(s, w, RecordLimit::Unlimited)
                                                 : ReadControlLists(s, w, o.reference, o.measured,
                                                                    RecordLimit::Unlimited);
  if (!read) return 3;
  if (!RolesNameControlPoints(s, o.roles)) return 2;
  if (!EveryPointHasASigma(s, o.roles)) return 3;
  if (!o.reference.isEmpty() && !ListsHaveAPointInCommon(s, o.reference, o.measured)) return 1;
  s.TransformKind = static_cast<std::int16_t>(PropertiesOf(*o.model).transformKind);
  RoleRequest roles = o.roles;
  roles.model = o.model;
  roles.stages = kFitOnly;
  if (!ComputeTransformation(s, w, roles)) return 1;
  const pointfile::PlaneTransform fit = TransformOf(*s.Solved);

  // The reference system: --crs, else the one a GCP file names.
  QString crs = o.crs;
  if (crs.isEmpty() && !read.crs.trimmed().isEmpty()) {
    if (const auto known = exchange::CheckCrs(read.crs); !known) {
      Complain(InputCrsRefusedText(o.input, known.error().reason));
      return known.error().kind == exchange::Failure::Kind::BadCrs ? 3 : 4;
    }
    crs = read.crs;
  }
  if (crs.isEmpty()) Complain(o.worldFile ? WorldFileWithoutCrsText() : WarpWithoutCrsText());

  if (o.worldFile) {
    const Expected<exchange::WorldFileWritten, exchange::ScanFailure> written =
        exchange::WriteWorldFile(o.scan, fit, crs);
    if (written) return 0;
    Complain(WorldFileNotWrittenText(exchange::WorldFileName(o.scan), written.error().reason));
    return written.error().kind == exchange::ScanFailure::Kind::NotRaster ? 3 : 4;
  }
  return RunWarp(o, fit, crs, *scan);
}

}  // namespace coordconv
