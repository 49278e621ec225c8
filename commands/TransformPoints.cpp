#include "commands/TransformPoints.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>

#include <QFile>
#include <QStringDecoder>

#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solution.h"
#include "commands/CommandTexts.h"
#include "commands/PointsDrawing.h"
#include "exchange/Exchange.h"
#include "files/Cp1253.h"
#include "files/SameFile.h"
#include "output/ModelTexts.h"
#include "pointfile/PointFile.h"
#include "pointfile/PointRecords.h"

namespace coordconv {
namespace {

std::filesystem::path PathOf(const QString& name) {
  const QByteArray bytes = QFile::encodeName(name);
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The bytes as UTF-8; none when they are not valid UTF-8.
std::optional<QString> DecodeUtf8(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

// The bytes without a UTF-8 character that they end inside of: a lead byte
// among the last three whose sequence is longer than what follows it.
QByteArrayView WithoutCutCharacter(QByteArrayView bytes) {
  for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (b < 0x80) break;     // ASCII: nothing cut
    if (b < 0xC0) continue;  // a continuation byte
    const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    return length > back ? bytes.first(bytes.size() - back) : bytes;
  }
  return bytes;
}

// A refused line as the message quotes it: UTF-8 when it is valid UTF-8
// (a quote cut at kShownLineBytes in the middle of a character loses that
// character), else Windows-1253; control characters become "?".
QString ShownLine(const std::string& bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const bool cut = bytes.size() >= pointfile::kShownLineBytes;
  std::optional<QString> utf8 = DecodeUtf8(view);
  if (!utf8 && cut) utf8 = DecodeUtf8(WithoutCutCharacter(view));
  QString text = utf8 ? *utf8 : DecodeCp1253(view);
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'?';
  if (cut) text += u'…';
  return QStringLiteral("«") + text + QStringLiteral("»");
}

// After a refused line separated by commas that has its numbers with a
// decimal comma, what to do about it; else nothing.
QString DecimalCommaHint(const pointfile::Failure& r) {
  if (!r.decimalCommaHint) return {};
  return command_texts::DecimalCommaHint();
}

QString LineMessage(const pointfile::Failure& r, const PointsRequest& request) {
  QString what;
  switch (r.fault) {
    case pointfile::LineFault::NotNumbers:
      what = command_texts::NotNumbers();
      break;
    case pointfile::LineFault::NoInverse:
      what = command_texts::NoInverse();
      break;
    case pointfile::LineFault::BeyondFold:
      what = command_texts::BeyondFold();
      break;
    case pointfile::LineFault::TooFewColumns:
      what = command_texts::TooFewColumns(r.columns, request.xColumn, request.yColumn);
      break;
    case pointfile::LineFault::NotFinite:
      what = command_texts::NotFinite();
      break;
    case pointfile::LineFault::TooLong:
      what = command_texts::TooLong();
      break;
    case pointfile::LineFault::BeyondHorizon:
      what =
          request.inverse ? command_texts::InverseBeyondHorizon() : command_texts::BeyondHorizon();
      break;
    case pointfile::LineFault::None:
      break;
  }
  return command_texts::RefusedLine(QString::number(r.line), what, ShownLine(r.text),
                                    DecimalCommaHint(r));
}

// The model that transformed the points, as the table names it:
// " (αφινικός μετασχηματισμός)", " (αντίστροφος αφινικός μετασχηματισμός)".
QString ModelUsedText(Model model, bool inverse) {
  QString name = ModelTitle(model);
  if (!name.isEmpty()) name[0] = name[0].toLower();
  return command_texts::ModelUsed(name, inverse);
}

// The points into one layer of a GIS format, through the exchange module:
// the records of the lines, written as they come into a temporary file that
// replaces the output only when every line is transformed. A failure of the
// module (a missing CRS, an unknown one, a write that fails) is CannotWrite,
// with the failure in `failure`.
pointfile::Result TransformIntoLayer(const PointsRequest& request,
                                     const pointfile::PlaneTransform& t,
                                     const pointfile::Options& options,
                                     const PointsProgress& progress,
                                     std::optional<exchange::Failure>& failure) {
  Expected<std::unique_ptr<exchange::PointLayerWriter>, exchange::Failure> opened =
      exchange::OpenPointLayer(request.outputFile, request.crs, request.decimals);
  if (!opened) {
    failure = opened.error();
    return Unexpected{pointfile::Failure{}};
  }
  exchange::PointLayerWriter& layer = **opened;
  const bool standardInput = request.pointsFile == QStringLiteral("-");
  std::FILE* in = standardInput ? stdin : std::fopen(PathOf(request.pointsFile).c_str(), "rb");
  if (in == nullptr) {
    pointfile::Failure cannotRead;
    cannotRead.kind = pointfile::Failure::Kind::CannotRead;
    return Unexpected{cannotRead};
  }
  struct stat st {};
  const std::uint64_t size = ::fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode)
                                 ? static_cast<std::uint64_t>(st.st_size)
                                 : 0;
  pointfile::Result r = pointfile::TransformToRecords(in, t, options, layer, progress, size);
  if (!standardInput) std::fclose(in);
  if (!r && r.error().kind == pointfile::Failure::Kind::CannotWrite) {
    failure = layer.LastFailure();
  } else if (r) {
    if (const Expected<void, exchange::Failure> committed = layer.Commit(); !committed) {
      failure = committed.error();
      pointfile::Failure cannotWrite;
      cannotWrite.done = *r;
      r = Unexpected{cannotWrite};
    }
  }
  return r;
}

// The message of an output of a GIS format that was not written for want
// of a CRS or for an unknown one; none for the other failures, which have
// the message of any output that cannot be written.
std::optional<QString> CrsMessage(const std::optional<exchange::Failure>& failure,
                                  const QString& crs) {
  if (!failure) return std::nullopt;
  if (failure->kind == exchange::Failure::Kind::NeedsCrs) return command_texts::NeedsCrs();
  if (failure->kind == exchange::Failure::Kind::BadCrs) return command_texts::UnknownCrs(crs);
  return std::nullopt;
}

}  // namespace

pointfile::PlaneTransform TransformOf(const Solution& a) {
  pointfile::PlaneTransform t;
  t.A = a.A;
  t.B = a.B;
  t.startX = a.xc;
  t.startY = a.yc;
  // A solution made without its Transformation (the layout's coefficients
  // missing) keeps the common form alone.
  const Transformation& g = a.transformation;
  const CoefficientLayout layout = ModelOf(g.model).Layout();
  if (g.model == a.model && g.A.size() == layout.a && g.B.size() == layout.b) t.general = g;
  return t;
}

Expected<PointsWritten, PointsRefusal> TransformPointsFile(const ProgramState& s,
                                                           const PointsRequest& request,
                                                           const PointsProgress& progress) {
  if (!s.SolutionCurrent || !s.SolutionAccepted || !s.Solved)
    return Unexpected{PointsRefusal{PointsFault::NoSolution, command_texts::NoSolutionForPoints()}};
  if (!request.outputFile.isEmpty() && SameFile(request.pointsFile, request.outputFile))
    return Unexpected{PointsRefusal{PointsFault::SameFile, command_texts::SameAsPointsFile()}};

  pointfile::Options options;
  options.inverse = request.inverse;
  options.decimals = request.decimals;
  options.xColumn = request.xColumn;
  options.yColumn = request.yColumn;
  std::optional<exchange::Failure> failure;
  const std::optional<exchange::LayersFormat> format =
      exchange::PointFileFormatOf(request.outputFile);
  const pointfile::Result r =
      format == exchange::LayersFormat::Dxf
          ? TransformIntoDrawing(request.pointsFile, request.outputFile, TransformOf(*s.Solved),
                                 options, progress)
      : format ? TransformIntoLayer(request, TransformOf(*s.Solved), options, progress, failure)
               : pointfile::TransformFile(PathOf(request.pointsFile), PathOf(request.outputFile),
                                          TransformOf(*s.Solved), options, progress);
  if (r)
    return PointsWritten{
        pointfile::SummaryOf(r).points,
        command_texts::PointsWritten(r->points, request.outputFile,
                                     ModelUsedText(s.Solved->model, request.inverse))};
  PointsRefusal o;
  switch (r.error().kind) {
    case pointfile::Failure::Kind::CannotRead:
      o.fault = PointsFault::CannotRead;
      o.message = command_texts::CannotReadPoints(request.pointsFile);
      break;
    case pointfile::Failure::Kind::BadLine:
      o.fault = PointsFault::BadLine;
      o.message = LineMessage(r.error(), request);
      break;
    case pointfile::Failure::Kind::CannotWrite:
      o.fault = PointsFault::CannotWrite;
      o.message = command_texts::CannotWriteOutput(
          request.outputFile.isEmpty() ? QStringLiteral("stdout") : request.outputFile);
      if (const std::optional<QString> crs = CrsMessage(failure, request.crs)) o.message = *crs;
      break;
    case pointfile::Failure::Kind::Cancelled:
      o.fault = PointsFault::Cancelled;
      o.message = command_texts::PointsCancelled();
      break;
  }
  return Unexpected{std::move(o)};
}

}  // namespace coordconv
