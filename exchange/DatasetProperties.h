// What a dataset holds besides its layers' fields and features, carried into
// a transformed copy as far as the copy's format holds it (module side):
// the field domains, the metadata of the dataset and of each layer, a
// layer's description and identifier, the style tables and the
// relationships between tables. As ogr2ogr does, what the output cannot hold
// is left out without a word: a GeoPackage keeps the domains, the metadata
// and the description and identifier; GeoJSON a layer's description;
// a shapefile none of them. GDAL's messages while copying them are kept
// from the transform's own.
#pragma once

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogrsf_frmts.h>

#include "exchange/Exchange.h"

namespace coordconv::exchange {

// Adds every field domain of `from` (coded values, ranges, globs) that `to`
// can hold and does not have yet.
void CopyFieldDomains(GDALDataset& from, GDALDataset& to);

// Unbinds `field` from its domain when `to` has no domain of that name, so
// that the output names no domain it lacks.
void KeepHeldDomain(OGRFieldDefn& field, GDALDataset& to);

// The options of the new layer in `format` that carry `from`'s description
// and identifier (a GeoPackage's gpkg_contents, GeoJSON's "description").
void AddDescriptionOptions(OGRLayer& from, LayersFormat format, CPLStringList& options);

// The metadata of every domain of `from` but the ones that drivers keep for
// themselves (a shapefile's encoding and date, a GeoJSON's native members,
// a raster's structure), and its style table.
void CopyMetadataAndStyles(GDALDataset& from, GDALDataset& to);
void CopyMetadataAndStyles(OGRLayer& from, OGRLayer& to);

// The relationships of `from` between tables that `to` has, where its
// driver writes relationships.
void CopyRelationships(GDALDataset& from, GDALDataset& to);

}  // namespace coordconv::exchange
