#include "batch/ModuleEntry.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace coordconv {

void* ModuleEntry(const char* file, const char* entry, const QString& what, QString& why) {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  why = QStringLiteral("%1 %2 was not found").arg(what, QString::fromLatin1(file));
  for (const std::filesystem::path& candidate :
       {folder / file, folder / COORDCONV_PICTURE_MODULE_FOLDER / file}) {
    if (!std::filesystem::exists(candidate, error)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = QStringLiteral("%1 cannot be loaded: %2").arg(what, QString::fromLocal8Bit(dlerror()));
      return nullptr;
    }
    void* symbol = dlsym(module, entry);
    if (symbol == nullptr)
      why = QStringLiteral("%1 %2 has no entry %3")
                .arg(what, QString::fromStdString(candidate.string()), QString::fromLatin1(entry));
    return symbol;
  }
  return nullptr;
}

}  // namespace coordconv
