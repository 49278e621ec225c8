/*
 * Streams a points file, or standard input, through a plane transform into a DXF drawing.
 * TransformIntoDrawing opens both ends and hands a DrawingSink to TransformToRecords, which passes
 * the transformed points to it in batches. The sink turns each record into a label and two
 * fixed-decimal texts for the PointDrawingWriter. The drawing is committed only after the whole
 * run has succeeded.
 */
#include "commands/PointsDrawing.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include <QFile>
#include <QString>

#include "drawing/PointDrawing.h"
#include "files/Cp1253.h"
#include "pointfile/FixedFormat.h"
#include "pointfile/PointRecords.h"
#include "pointfile/RemovedOnSignal.h"

namespace coordconv {
namespace {

// An identifier as the drawing's code page holds it: UTF-8 turned into
// Windows-1253, a character outside it as DXF's \U+XXXX; bytes that are not
// UTF-8 are taken to be Windows-1253 already, as the program's files are.
std::string LabelOf(std::string_view id) {
  // One enclosing pair of quotes is dropped; the length test keeps a lone quote from counting as
  // both ends, which would make size() - 2 wrap around.
  if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
  const QByteArrayView bytes(id.data(), static_cast<qsizetype>(id.size()));
  if (!bytes.isValidUtf8()) return std::string(id);
  const QString text = QString::fromUtf8(bytes);
  std::string out;
  for (const char32_t c : text.toUcs4()) {
    if (InCp1253(c)) {
      const QByteArray b = EncodeCp1253(QString::fromUcs4(&c, 1));
      out.append(b.constData(), static_cast<std::size_t>(b.size()));
    } else {
      // At least four upper-case hex digits, padded with zeros: U+4E2D gives \U+4E2D, U+E9 gives
      // \U+00E9.
      out += QStringLiteral("\\U+%1")
                 .arg(QString::number(static_cast<unsigned>(c), 16).toUpper(), 4, QLatin1Char('0'))
                 .toStdString();
    }
  }
  return out;
}

class DrawingSink : public pointfile::RecordSink {
 public:
  DrawingSink(drawing::PointDrawingWriter& w, int decimals) : w_(w), decimals_(decimals) {}
  bool Begin(const pointfile::RecordLayout&) override { return true; }
  // The coordinates with the decimals of the text output.
  bool Records(std::span<const pointfile::PointRecord> records) override {
    for (const pointfile::PointRecord& r : records) {
      // WriteFixed returns the end of the text, so the length is end minus start. X and Y need a
      // buffer each, since both views are read in the same Add call.
      const char* xEnd = pointfile::WriteFixed(x_, r.X, decimals_);
      const char* yEnd = pointfile::WriteFixed(y_, r.Y, decimals_);
      if (!w_.Add(LabelOf(r.id), std::string_view(x_, static_cast<std::size_t>(xEnd - x_)),
                  std::string_view(y_, static_cast<std::size_t>(yEnd - y_))))
        return false;
    }
    return true;
  }

 private:
  drawing::PointDrawingWriter& w_;
  int decimals_ = 3;
  char x_[pointfile::kMaxFixedChars + 8], y_[pointfile::kMaxFixedChars + 8];
};

}  // namespace

pointfile::Result TransformIntoDrawing(const QString& points, const QString& output,
                                       const pointfile::PlaneTransform& t,
                                       const pointfile::Options& options,
                                       const pointfile::Progress& progress) {
  const bool standardInput = points == QStringLiteral("-");
  // The input is opened before the writer, so an unreadable points file returns before the output
  // is touched.
  std::FILE* in = standardInput ? stdin : std::fopen(QFile::encodeName(points).constData(), "rb");
  if (in == nullptr) {
    pointfile::Failure cannotRead;
    cannotRead.kind = pointfile::Failure::Kind::CannotRead;
    return Unexpected{cannotRead};
  }
  struct stat st {};
  // Only a regular file has a meaningful size; a pipe or terminal gives 0, which progress takes as
  // not known.
  const std::uint64_t size = ::fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode)
                                 ? static_cast<std::uint64_t>(st.st_size)
                                 : 0;
  drawing::PointDrawingWriter writer;
  pointfile::Failure cannotWrite;
  cannotWrite.kind = pointfile::Failure::Kind::CannotWrite;
  if (!writer.Open(QFile::encodeName(output).toStdString())) {
    if (!standardInput) std::fclose(in);
    return Unexpected{cannotWrite};
  }
  // The temporary file goes on SIGINT, SIGTERM and SIGHUP, as the other
  // outputs' do.
  std::optional<pointfile::RemovedOnSignal> guard;
  // Needs the open writer for its path. When the writer writes straight into the target, no guard
  // is set, as a signal would then remove the target itself.
  if (!writer.IntoTarget())
    guard.emplace(writer.WritePath(), pointfile::RemovedOnSignal::What::File);
  DrawingSink sink(writer, options.decimals);
  pointfile::Result r = pointfile::TransformToRecords(in, t, options, sink, progress, size);
  if (!standardInput) std::fclose(in);
  if (r && !writer.Commit()) {
    // The failure carries the result of the finished transformation, although the drawing was not
    // put in place.
    cannotWrite.done = *r;
    return Unexpected{cannotWrite};
  }
  if (guard) guard->Release();
  return r;
}

}  // namespace coordconv
