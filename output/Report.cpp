#include "output/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "adjust/Model.h"
#include "files/Cp1253.h"
#include "output/AnalysisTexts.h"
#include "output/FormatNumber.h"
#include "output/PrintLine.h"
#include "state/ProgramState.h"

namespace coordconv {
namespace {

// Writes the bytes straight into a path that is not a regular file.
bool WriteDirectly(const QString& path, const QByteArray& bytes, bool append) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
    return false;
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

enum class Replaced { Done, Failed, NotOpened };

// Replaces the file by its complete new content: written to a temporary file
// beside it, then renamed over it, so that the file holds either its old
// content or the whole new one. NotOpened when no temporary file could be
// made beside it (a folder without write permission) or the file may not be
// written; the file is then as it was.
Replaced ReplaceFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return Replaced::NotOpened;
  // A failure of the last buffered write shows only in flush(): commit()
  // alone would put a truncated file in place of the old one.
  const bool written =
      file.write(content) == content.size() && file.flush() && file.error() == QFileDevice::NoError;
  if (!written) {
    file.cancelWriting();
    file.commit();
    return Replaced::Failed;
  }
  return file.commit() ? Replaced::Done : Replaced::Failed;
}

// Writes `bytes` at `offset` of an open unbuffered file; true when all of it
// is written.
bool WriteAt(QFile& file, qint64 offset, const QByteArray& bytes) {
  return file.seek(offset) && file.write(bytes) == bytes.size();
}

// Stores the report in the regular file itself, for a folder where no
// temporary file can be made: appended after the old length, or written over
// the old content and the file cut to the new length. A failed write puts
// the old content back — the file cut back to its old length when
// appending, the old bytes written again over the new ones otherwise — so
// that only a run stopped in the middle, or a restoration that fails as
// well, leaves the file changed. Unbuffered, so that every failure shows in
// the write that meets it and none is left in a buffer.
bool WriteInPlace(const QString& path, const QByteArray& report, bool append) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
  const qint64 oldSize = file.size();
  if (append) {
    if (WriteAt(file, oldSize, report)) return true;
    file.unsetError();
    file.resize(oldSize);
    return false;
  }
  const QByteArray old = file.readAll();
  if (file.error() != QFileDevice::NoError || old.size() != oldSize) return false;
  if (WriteAt(file, 0, report) && file.resize(report.size())) return true;
  file.unsetError();
  if (WriteAt(file, 0, old)) file.resize(oldSize);
  return false;
}

// The records of the file the solution was read from: each control point
// twice (known, measured), each new point once.
std::size_t RecordsOf(const Solution& a) {
  std::size_t records = 2 * (a.points.size() + a.checkPoints.size() + a.excluded.size());
  for (const NewPointAnalysis& p : a.newPoints)
    if (p.kind == NewPointAnalysis::Kind::New) ++records;
  return records;
}

// The most records before the terminating one that the program's first
// form read; its report's column stops hold every field of such a file.
constexpr std::size_t kSmallFileRecords = 299;

// `text` filled with blanks to `width` characters, or followed by one
// blank when it is as wide or wider.
QString FieldOf(const QString& text, qsizetype width) {
  return text.size() < width ? text.leftJustified(width) : text + u' ';
}

// A residual row's label: its point's identifier as an integer item is
// written, to column 6 or one blank beyond.
QString IdentifierLabel(std::int32_t id) {
  const QString text = IntegerText(id);
  return text.size() < 5 ? text.leftJustified(5) : text;
}

// A residual row's number, to column 6 or one blank beyond.
QString RowLabel(int row, QChar d) { return FieldOf(FormatNumber(row, kRowPattern, d), 5); }

QString Residuals(double vx, double vy, QChar d) {
  return FormatNumber(vx, kResidualPattern, d) + QStringLiteral("  ") +
         FormatNumber(vy, kResidualPattern, d);
}

// A transformed point's row: the identifier to column 6, X to column 17,
// each field followed by a blank at least.
QString NewPointText(std::int32_t id, double X, double Y, QChar d) {
  return FieldOf(IdentifierLabel(id) + FormatNumber(X, kNewXPattern, d), 16) +
         FormatNumber(Y, kNewYPattern, d);
}

QString NoImage(NewPointAnalysis::Status status) {
  return status == NewPointAnalysis::Status::BeyondHorizon ? analysis_texts::ReportBeyondHorizon()
                                                           : analysis_texts::ReportOutOfRange();
}

// The check points with their discrepancies and the RMS of them; the points
// left out with theirs against the fit, where they have one.
void PointsOutOfTheFit(PrintTarget& target, const Solution& a) {
  const QChar d = target.decimalSeparator;
  if (!a.checkPoints.empty()) {
    PrintLine(target, TextLine(QStringLiteral(" ")));
    PrintLine(target, TextLine(analysis_texts::ReportCheckPointsHeading()));
    for (const CheckPointResult& c : a.checkPoints)
      PrintLine(target, TextLine(IdentifierLabel(c.id) + Residuals(c.dX, c.dY, d)));
    if (a.checkRms) PrintLine(target, RmsLine(*a.checkRms));
  }
  if (a.excluded.empty()) return;
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, TextLine(analysis_texts::ReportExcludedHeading()));
  // The points left out are transformed, in file order, among the new
  // points; their known coordinates are the excluded pairs, in that order.
  std::vector<const NewPointAnalysis*> transformed;
  for (const NewPointAnalysis& p : a.newPoints)
    if (p.kind == NewPointAnalysis::Kind::Excluded) transformed.push_back(&p);
  for (std::size_t k = 0; k < a.excludedPairs.size(); ++k) {
    const ControlPair& c = a.excludedPairs[k];
    const NewPointAnalysis* p = k < transformed.size() ? transformed[k] : nullptr;
    if (p == nullptr || p->id != c.id)
      PrintLine(target, TextLine(IntegerText(c.id)));
    else if (!p->Transformed())
      PrintLine(target, TextLine(IdentifierLabel(c.id) + NoImage(p->status)));
    else
      PrintLine(target, TextLine(IdentifierLabel(c.id) + Residuals(p->X - c.X, p->Y - c.Y, d)));
  }
}

}  // namespace

bool StoreReport(const QString& path, const QByteArray& report, bool append) {
  const QFileInfo info(path);
  if (info.exists() && info.isDir()) return false;
  if (info.exists() && !info.isFile()) return WriteDirectly(path, report, append);
  QByteArray content;
  if (append && info.exists()) {
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) return false;
    content = old.readAll();
    const bool readWhole = old.error() == QFileDevice::NoError && content.size() == old.size();
    old.close();
    if (!readWhole) return false;
  }
  content += report;
  switch (ReplaceFile(path, content)) {
    case Replaced::Done:
      return true;
    case Replaced::Failed:
      return false;
    case Replaced::NotOpened:
      break;
  }
  // A file that does not exist cannot be made in such a folder either.
  return info.exists() && WriteInPlace(path, report, append);
}

QByteArray ComposeReport(const QString& title, const Solution& a, bool accepted,
                         QChar decimalSeparator) {
  TextFileBuffer buffer;
  PrintTarget target{nullptr, &buffer, decimalSeparator};
  const QChar d = decimalSeparator;
  // Points out of the fit: the residual rows are labelled by their points,
  // and the points out of the fit follow the coefficients. Beyond the
  // largest file of the program's first form the fields may be wider than
  // their columns, and keep a blank between them.
  const bool outOfFit = !a.checkPoints.empty() || !a.excluded.empty();
  const bool wide = RecordsOf(a) > kSmallFileRecords;

  PrintLine(target, TextLine(FitTitle(title)));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, TextLine(ModelName(a.model)));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, TextLine(QString::fromUtf16(kResidualsHeading)));
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const PointAnalysis& p = a.points[i];
    if (outOfFit)
      PrintLine(target, TextLine(IdentifierLabel(p.id) + Residuals(p.vx, p.vy, d)));
    else if (wide)
      PrintLine(target, TextLine(RowLabel(static_cast<int>(i + 1), d) + Residuals(p.vx, p.vy, d)));
    else
      PrintLine(target, ResidualRow(static_cast<int>(i + 1), p.vx, p.vy));
  }
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, StandardErrorLine(a.sigmaX, a.sigmaY));
  PrintLine(target, RmsLine(a.rms));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  for (const Line& line : CoefficientLines(a)) PrintLine(target, line);
  if (outOfFit) PointsOutOfTheFit(target, a);

  if (accepted) {
    PrintLine(target, TextLine(QStringLiteral(" ")));
    PrintLine(target, TextLine(QString::fromUtf16(kNewPointsHeading)));
    for (const NewPointAnalysis& p : a.newPoints) {
      if (p.kind != NewPointAnalysis::Kind::New) continue;
      if (!p.Transformed())
        PrintLine(target, TextLine(IdentifierLabel(p.id) + NoImage(p.status)));
      else if (wide || outOfFit)
        PrintLine(target, TextLine(NewPointText(p.id, p.X, p.Y, d)));
      else
        PrintLine(target, NewPointRow(p.id, p.X, p.Y));
    }
  }
  return EncodeCp1253(buffer.text);
}

}  // namespace coordconv
