#include "output/WriteReport.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "adjust/Models.h"
#include "output/PrintLine.h"
#include "output/Results.h"
#include "state/Cp1253.h"

namespace coordconv {
namespace {

// A solution the report can be made of: one that the last computation
// produced for the file now held, with its control block and new points
// inside the point table.
bool HoldsReportableSolution(const ProgramState& s) {
  const int n = s.ControlCount;
  const int m = s.NewPointCount;
  return s.SolutionCurrent && n >= 2 && 2 * n <= kPointTableLast &&
         2 * n + (m > 0 ? m : 0) <= kPointTableLast;
}

// Writes the bytes straight into a path that is not a regular file.
bool WriteDirectly(const QString& path, const QByteArray& bytes, bool append) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
    return false;
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

// Replaces the file by its complete new content: written to a temporary file
// beside it, then renamed over it. Where no temporary file can be made there
// (a folder without write permission), the file is written in place.
bool ReplaceFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A failure of the last buffered write shows only in flush(): commit()
  // alone would put a truncated file in place of the old one.
  const bool written =
      file.write(content) == content.size() && file.flush() && file.error() == QFileDevice::NoError;
  if (!written) {
    file.cancelWriting();
    file.commit();
    return false;
  }
  return file.commit();
}

bool StoreReport(const QString& path, const QByteArray& report, bool append) {
  const QFileInfo info(path);
  if (info.exists() && info.isDir()) return false;
  if (info.exists() && !info.isFile()) return WriteDirectly(path, report, append);
  if (!append || !info.exists()) return ReplaceFile(path, report);
  QFile old(path);
  if (!old.open(QIODevice::ReadOnly)) return false;
  QByteArray content = old.readAll();
  const bool readWhole = old.error() == QFileDevice::NoError && content.size() == old.size();
  old.close();
  if (!readWhole) return false;
  content += report;
  return ReplaceFile(path, content);
}

}  // namespace

QByteArray ComposeReport(const ProgramState& s, QChar decimalSeparator) {
  TextFileBuffer buffer;
  PrintTarget target{nullptr, &buffer, decimalSeparator};
  const int n = s.ControlCount;
  const int m = s.NewPointCount;

  PrintLine(target, TextLine(FitTitle(s.Title)));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  if (const QString model = ModelName(s.TransformKind); !model.isEmpty())
    PrintLine(target, TextLine(model));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  PrintLine(target, TextLine(QString::fromUtf16(kResidualsHeading)));
  for (int i = 1; i <= n; ++i) {
    const auto& row = s.Residual[static_cast<std::size_t>(i)];
    PrintLine(target, ResidualRow(i, row[1], row[2]));
  }
  PrintLine(target, TextLine(QStringLiteral(" ")));
  const double sigmaX = std::sqrt(s.SumVx2 / static_cast<double>(n - 1));
  const double sigmaY = std::sqrt(s.SumVy2 / static_cast<double>(n - 1));
  PrintLine(target, StandardErrorLine(sigmaX, sigmaY));
  const double rms = std::sqrt((s.SumVx2 + s.SumVy2) / static_cast<double>(2 * n));
  PrintLine(target, RmsLine(rms));
  PrintLine(target, TextLine(QStringLiteral(" ")));
  for (std::size_t k = 0; k < 4; ++k)
    PrintLine(target, CoefficientLine(QString::fromUtf16(kCoefficientLabels[k]), s.CoefA[k + 1]));
  for (std::size_t k = 0; k < 4; ++k)
    PrintLine(target,
              CoefficientLine(QString::fromUtf16(kCoefficientLabels[k + 4]), s.CoefB[k + 1]));

  if (s.SolutionAccepted) {
    PrintLine(target, TextLine(QStringLiteral(" ")));
    PrintLine(target, TextLine(QString::fromUtf16(kNewPointsHeading)));
    // The new points as read: the table is never changed by the report.
    for (int i = 1; i <= m; ++i) {
      const auto k = static_cast<std::size_t>(2 * n + i);
      const double x = s.PointX[k];
      const double y = s.PointY[k];
      PrintLine(target, NewPointRow(s.PointId[k], ApplyCommonForm(s.CoefA, x, y),
                                    ApplyCommonForm(s.CoefB, x, y)));
    }
  }
  return EncodeCp1253(buffer.text);
}

ReportOutcome WriteReport(ProgramState& s, Windowing& w) {
  return WriteReport(s, w, [&s](const QByteArray& report, bool append) {
    return StoreReport(s.OutputFileName, report, append);
  });
}

ReportOutcome WriteReport(ProgramState& s, Windowing& w, const ReportStore& store) {
  if (!s.FileChosen[2] || s.OutputFileName.isEmpty()) {
    w.MessageBox(QString::fromUtf16(kNoOutputFileText));
    return ReportOutcome::NoOutputFile;
  }
  if (!HoldsReportableSolution(s)) {
    w.MessageBox(QString::fromUtf16(kNoSolutionText));
    return ReportOutcome::NoSolution;
  }
  const QByteArray report = ComposeReport(s, w.DecimalSeparator());
  if (!store(report, s.OutputStarted)) {
    w.MessageBox(QString::fromUtf16(kWriteFailedText) + s.OutputFileName);
    return ReportOutcome::WriteFailed;
  }
  s.OutputStarted = true;
  return ReportOutcome::Written;
}

}  // namespace coordconv
