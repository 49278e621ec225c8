#include "batch/DrawingForm.h"

#include <memory>
#include <optional>
#include <string>

#include <QFile>

#include "batch/Arguments.h"
#include "batch/BatchTexts.h"
#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "files/SameFile.h"
#include "pointfile/RemovedOnSignal.h"

namespace coordconv {
namespace {

std::string LocalPath(const QString& name) {
  const QByteArray bytes = QFile::encodeName(name);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<double> ToleranceOf(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !(v > 0.0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString HandlesOf(const drawing::DrawingFailure& f) {
  QStringList named;
  for (std::size_t i = 0; i < f.handles.size(); ++i)
    named << DrawingEntityText(QString::fromStdString(f.types[i]),
                               QString::fromStdString(f.handles[i]));
  return named.join(QStringLiteral(", "));
}

}  // namespace

bool IsDrawingFile(const QString& path) {
  return !path.isEmpty() && path != QStringLiteral("-") && drawing::LooksLikeDxf(LocalPath(path));
}

std::optional<int> CheckDrawingOptions(const DrawingOptions& o) {
  if (o.decimals || o.columns) {
    Complain(DrawingOptionText(o.decimals ? QStringLiteral("--decimals")
                                          : QStringLiteral("--xy-columns")));
    return 2;
  }
  if (o.tolerance && !ToleranceOf(*o.tolerance)) {
    Complain(ToleranceText());
    return 2;
  }
  if (o.output.isEmpty()) {
    Complain(DrawingOutputText());
    return 2;
  }
  if (SameFile(o.drawing, o.output)) {
    Complain(OutputIsInputText());
    return 2;
  }
  return std::nullopt;
}

int ToleranceWithoutDrawing() {
  Complain(ToleranceWithoutDrawingText());
  return 2;
}

int RunDrawingForm(const DrawingOptions& o, const pointfile::PlaneTransform& t) {
  const std::unique_ptr<curves::PlaneMap> map =
      o.inverse ? curves::InverseMap(t) : curves::ForwardMap(t);
  drawing::DrawingRequest request;
  request.input = LocalPath(o.drawing);
  request.output = LocalPath(o.output);
  request.map = map.get();
  if (o.tolerance) request.tolerance = *ToleranceOf(*o.tolerance);
  // The file the drawing is written into until it is whole goes on SIGINT,
  // SIGTERM and SIGHUP, as the other outputs' do.
  const std::string temporary = drawing::TemporaryPathOf(request.output);
  std::optional<pointfile::RemovedOnSignal> guard;
  if (temporary != request.output) guard.emplace(temporary, pointfile::RemovedOnSignal::What::File);
  const Expected<drawing::DrawingWritten, drawing::DrawingFailure> r =
      drawing::TransformDrawing(request);
  if (guard) guard->Release();
  if (r) return 0;
  const drawing::DrawingFailure& f = r.error();
  switch (f.fault) {
    case drawing::DrawingFault::CannotRead:
      Complain(DrawingNotReadText(o.drawing));
      return 3;
    case drawing::DrawingFault::Binary:
      Complain(DrawingBinaryText(o.drawing));
      return 3;
    case drawing::DrawingFault::Malformed:
      Complain(DrawingMalformedText(o.drawing, f.line));
      return 3;
    case drawing::DrawingFault::Refused:
      Complain(DrawingRefusedText(f.count, HandlesOf(f)));
      return 3;
    case drawing::DrawingFault::NoImage:
      Complain(DrawingNoImageText(f.count, HandlesOf(f)));
      return 3;
    case drawing::DrawingFault::CannotWrite:
    case drawing::DrawingFault::Cancelled:  // the command asks for no progress
      break;
  }
  Complain(DrawingNotWrittenText(o.output));
  return 4;
}

}  // namespace coordconv
