// The dataset transformation's face: the module's two entries, loaded once.
#include "exchange/Dataset.h"
#include "exchange/ExchangeModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {
namespace {

struct DatasetEntries {
  IsDatasetEntry isDataset = nullptr;
  TransformDatasetEntry transform = nullptr;
};

// The static is filled by the first call and keeps its result, failure included, so a module that
// failed to load is not tried again while the process runs. C++ makes that initialisation happen
// once even when several threads call together.
Expected<DatasetEntries, DatasetFailure> LoadDatasetEntries() {
  static const Expected<DatasetEntries, ModuleFailure> entries =
      []() -> Expected<DatasetEntries, ModuleFailure> {
    auto isDataset = LoadEntry<IsDatasetEntry>(kExchangeModuleName, kIsDatasetEntry);
    auto transform = LoadEntry<TransformDatasetEntry>(kExchangeModuleName, kTransformDatasetEntry);
    // Both entries must be found: if either is missing the whole load counts as failed, so no
    // caller meets a null function pointer.
    if (!isDataset) return Unexpected<ModuleFailure>{isDataset.error()};
    if (!transform) return Unexpected<ModuleFailure>{transform.error()};
    return DatasetEntries{*isDataset, *transform};
  }();
  if (entries) return *entries;
  return Unexpected<DatasetFailure>{
      {DatasetFailure::Kind::ModuleMissing,
       ModuleFailureText(entries.error(), QStringLiteral("the exchange module"))}};
}

}  // namespace

std::optional<LayersFormat> DatasetFormatOf(const QString& path) {
  const std::optional<LayersFormat> format = LayersFormatOf(path);
  // LayersFormatOf also knows formats that a dataset is not written to here: a name it takes for
  // DXF or KML gives none, as an unknown extension does.
  if (format == LayersFormat::Dxf || format == LayersFormat::Kml) return std::nullopt;
  return format;
}

bool IsDataset(const QString& path) {
  const Expected<DatasetEntries, DatasetFailure> module = LoadDatasetEntries();
  return module && module->isDataset(path);
}

Expected<DatasetWritten, DatasetFailure> TransformDataset(const DatasetRequest& request) {
  const Expected<DatasetEntries, DatasetFailure> module = LoadDatasetEntries();
  if (!module) return Unexpected<DatasetFailure>{module.error()};
  return module->transform(request);
}

}  // namespace coordconv::exchange
