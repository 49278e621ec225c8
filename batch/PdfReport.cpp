#include "batch/PdfReport.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include <QDate>

#include "adjust/Solution.h"
#include "batch/Arguments.h"
#include "pdf/PdfModule.h"

namespace coordconv {
namespace {

// The PDF module: beside the command in the build tree, in the program's
// library folder once installed (the picture module's folder). Loaded once,
// kept to the end of the process.
PdfEntry LoadPdfEntry(QString& why) {
  static PdfEntry entry = nullptr;
  if (entry != nullptr) return entry;
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  why = QStringLiteral("the PDF module %1 was not found").arg(QString::fromLatin1(kPdfModuleName));
  for (const std::filesystem::path& candidate :
       {folder / kPdfModuleName, folder / COORDCONV_PICTURE_MODULE_FOLDER / kPdfModuleName}) {
    if (!std::filesystem::exists(candidate, error)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = QStringLiteral("the PDF module cannot be loaded: %1")
                .arg(QString::fromLocal8Bit(dlerror()));
      return nullptr;
    }
    entry = reinterpret_cast<PdfEntry>(dlsym(module, kPdfEntryName));
    if (entry == nullptr)
      why =
          QStringLiteral("the PDF module %1 has no entry %2")
              .arg(QString::fromStdString(candidate.string()), QString::fromLatin1(kPdfEntryName));
    return entry;
  }
  return nullptr;
}

}  // namespace

bool WritePdfReport(const ProgramState& s, const QString& path,
                    const std::optional<Snooping>& snooping, QChar decimalSeparator,
                    std::FILE* err) {
  if (!s.SolutionCurrent || !s.Solved) {
    Complain(QStringLiteral("the PDF report %1 was not written: the solution cannot be analysed")
                 .arg(path),
             err);
    return false;
  }
  PdfReportInput input;
  input.title = s.Title.trimmed();
  input.inputFile = s.InputFileName;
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
