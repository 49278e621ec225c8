// The domains, metadata, styles and relationships of a dataset carried into
// its transformed copy (module side).
#include "exchange/DatasetProperties.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exchange/Gdal.h"

namespace coordconv::exchange {
namespace {

// Metadata domains that a driver fills from its own file and writes itself,
// or that describe a raster: not the dataset's own metadata.
constexpr const char* kDriverDomains[] = {"IMAGE_STRUCTURE", "SUBDATASETS", "DERIVED_SUBDATASETS",
                                          "NATIVE_DATA", "SHAPEFILE"};

// Items of the default domain that a driver reads from its file's header
// (the date of a shapefile's .dbf) or tells of its own FIDs (64 bits).
constexpr const char* kDriverItems[] = {"DBF_DATE_LAST_UPDATE", OLMD_FID64};

bool IsDriverDomain(const char* domain) {
  for (const char* own : kDriverDomains)
    if (EQUAL(domain, own)) return true;
  return false;
}

void CopyMetadata(GDALMajorObject& from, GDALMajorObject& to) {
  char** domains = from.GetMetadataDomainList();
  for (char** d = domains; d != nullptr && *d != nullptr; ++d) {
    if (IsDriverDomain(*d)) continue;
    CPLStringList items(CSLDuplicate(from.GetMetadata(*d)), TRUE);
    if (**d == '\0')
      for (const char* own : kDriverItems) items.SetNameValue(own, nullptr);
    if (items.empty()) continue;
    to.SetMetadata(items.List(), *d);
  }
  CSLDestroy(domains);
}

}  // namespace

void CopyFieldDomains(GDALDataset& from, GDALDataset& to) {
  GdalErrors quiet;
  if (!to.TestCapability(ODsCAddFieldDomain)) return;
  // The domains the dataset lists, and those its fields name (a driver may
  // find a domain by its name without listing it).
  std::set<std::string> seen;
  std::vector<std::string> names = from.GetFieldDomainNames();
  for (int l = 0; l < from.GetLayerCount(); ++l) {
    OGRLayer* layer = from.GetLayer(l);
    if (layer == nullptr) continue;
    const OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int f = 0; f < defn->GetFieldCount(); ++f)
      if (const std::string& name = defn->GetFieldDefn(f)->GetDomainName(); !name.empty())
        names.push_back(name);
  }
  for (const std::string& name : names) {
    if (!seen.insert(name).second || to.GetFieldDomain(name) != nullptr) continue;
    const OGRFieldDomain* domain = from.GetFieldDomain(name);
    if (domain == nullptr) continue;
    std::string reason;
    to.AddFieldDomain(std::unique_ptr<OGRFieldDomain>(domain->Clone()), reason);
  }
}

void KeepHeldDomain(OGRFieldDefn& field, GDALDataset& to) {
  GdalErrors quiet;
  if (!field.GetDomainName().empty() && to.GetFieldDomain(field.GetDomainName()) == nullptr)
    field.SetDomainName(std::string());
}

void AddDescriptionOptions(OGRLayer& from, LayersFormat format, CPLStringList& options) {
  GdalErrors quiet;
  const auto item = [&](const char* key) -> const char* {
    const char* value = from.GetMetadataItem(key);
    return value != nullptr && *value != '\0' ? value : nullptr;
  };
  const char* description = item("DESCRIPTION");
  if (format == LayersFormat::GeoPackage) {
    if (const char* identifier = item("IDENTIFIER")) options.SetNameValue("IDENTIFIER", identifier);
    if (description != nullptr) options.SetNameValue("DESCRIPTION", description);
  }
  if (format == LayersFormat::GeoJson && description != nullptr)
    options.SetNameValue("DESCRIPTION", description);
}

void CopyMetadataAndStyles(GDALDataset& from, GDALDataset& to) {
  GdalErrors quiet;
  CopyMetadata(from, to);
  if (OGRStyleTable* styles = from.GetStyleTable()) to.SetStyleTable(styles);
}

void CopyMetadataAndStyles(OGRLayer& from, OGRLayer& to) {
  GdalErrors quiet;
  CopyMetadata(from, to);
  if (OGRStyleTable* styles = from.GetStyleTable()) to.SetStyleTable(styles);
}

void CopyRelationships(GDALDataset& from, GDALDataset& to) {
  GdalErrors quiet;
  GDALDriver* driver = to.GetDriver();
  if (driver == nullptr || !CPLTestBool(CSLFetchNameValueDef(driver->GetMetadata(),
                                                             GDAL_DCAP_CREATE_RELATIONSHIP, "NO")))
    return;
  const auto has = [&](const std::string& table) {
    return table.empty() || to.GetLayerByName(table.c_str()) != nullptr;
  };
  for (const std::string& name : from.GetRelationshipNames()) {
    const GDALRelationship* relationship = from.GetRelationship(name);
    if (relationship == nullptr || to.GetRelationship(name) != nullptr) continue;
    if (relationship->GetLeftTableName().empty() || !has(relationship->GetLeftTableName()) ||
        relationship->GetRightTableName().empty() || !has(relationship->GetRightTableName()) ||
        !has(relationship->GetMappingTableName()))
      continue;
    std::string reason;
    to.AddRelationship(std::make_unique<GDALRelationship>(*relationship), reason);
  }
}

}  // namespace coordconv::exchange
