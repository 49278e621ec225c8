#include "batch/PdfReport.h"

#include <QDate>

#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "batch/ModuleEntry.h"
#include "pdf/PdfModule.h"

namespace coordconv {
namespace {

// The PDF module, loaded once and kept to the end of the process.
PdfEntry LoadPdfEntry(QString& why) {
  static PdfEntry entry = nullptr;
  if (entry == nullptr)
    entry = reinterpret_cast<PdfEntry>(
        ModuleEntry(kPdfModuleName, kPdfEntryName, QStringLiteral("the PDF module"), why));
  return entry;
}

}  // namespace

bool WritePdfReport(const ProgramState& s, const QString& path,
                    const std::optional<Snooping>& snooping, QChar decimalSeparator, std::FILE* err,
                    const QString& referenceList) {
  if (!s.SolutionCurrent || !s.Solved) {
    Complain(QStringLiteral("the PDF report %1 was not written: the solution cannot be analysed")
                 .arg(path),
             err);
    return false;
  }
  PdfReportInput input;
  input.title = s.Title.trimmed();
  input.inputFile = s.InputFileName;
  input.referenceFile = referenceList;
  input.date = QDate::currentDate();
  input.solution = s.Solved.get();
  input.snooping = snooping ? &*snooping : nullptr;
  input.accepted = s.SolutionAccepted;
  input.decimal = decimalSeparator;
  QString reason;
  const PdfEntry write = LoadPdfEntry(reason);
  if (write == nullptr || !write(input, path, reason)) {
    Complain(QStringLiteral("the PDF report %1 was not written: %2").arg(path, reason), err);
    return false;
  }
  return true;
}

}  // namespace coordconv
