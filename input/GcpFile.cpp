#include "input/GcpFile.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QFile>
#include <QSaveFile>

#include "exchange/Exchange.h"
#include "files/OutputTarget.h"

namespace coordconv {
namespace {

// The shortest text that reads back as the same double, with "."; a value
// that is not finite as 0 (a georeferencer reads no "inf").
void Append(std::string& line, double v) {
  if (!std::isfinite(v)) v = 0.0;
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  line.append(text, end);
}

void Line(std::string& out, double mapX, double mapY, double sourceX, double sourceY, bool enable,
          double dX, double dY) {
  Append(out, mapX);
  out += ',';
  Append(out, mapY);
  out += ',';
  Append(out, sourceX);
  out += ',';
  Append(out, sourceY);
  out += enable ? ",1," : ",0,";
  Append(out, dX);
  out += ',';
  Append(out, dY);
  out += ',';
  Append(out, std::hypot(dX, dY));
  out += '\n';
}

}  // namespace

Expected<void, QString> WriteGcpFile(const Solution& solution, const QString& path,
                                     const QString& crs) {
  std::string out;
  if (!crs.trimmed().isEmpty()) {
    const Expected<QString, exchange::Failure> wkt = exchange::CrsWkt(crs);
    if (!wkt) return Unexpected<QString>{wkt.error().reason};
    out += "#CRS: ";
    out += wkt->toUtf8().toStdString();
    out += '\n';
  }
  out += "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
  for (const PointAnalysis& p : solution.points) Line(out, p.X, p.Y, p.x, p.y, true, p.vx, p.vy);
  for (const CheckPointResult& c : solution.checkPoints)
    Line(out, c.X, c.Y, c.x, c.y, false, 0.0, 0.0);
  for (const ControlPair& e : solution.excludedPairs)
    Line(out, e.X, e.Y, e.x, e.y, false, 0.0, 0.0);

  const qint64 size = static_cast<qint64>(out.size());
  // A FIFO or a device is written directly and stays what it is; a file is
  // replaced whole.
  const TargetKind kind = ExamineOutput(path).kind;
  if (kind == TargetKind::Folder) return Unexpected<QString>{QStringLiteral("it is a folder")};
  if (IsStream(kind)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), size) != size || !file.flush())
      return Unexpected<QString>{file.errorString()};
    file.close();
    if (file.error() != QFileDevice::NoError) return Unexpected<QString>{file.errorString()};
    return {};
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), size) != size || !file.commit())
    return Unexpected<QString>{file.errorString()};
  return {};
}

}  // namespace coordconv
