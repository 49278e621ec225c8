// A GIS dataset (GeoPackage, Shapefile, GeoJSON, or anything else OGR reads
// as vector data) transformed into the reference system by a fitted map,
// through the exchange module; nothing here links GDAL.
//
// Every layer, in order, keeps its name, its fields (types, widths, names,
// Greek ones too) and every feature with its attributes and, where the
// output format keeps them, its FID; the field domains, the metadata, the
// descriptions and the styles go as far as the output's format holds them
// (DatasetProperties.h). Every vertex of every geometry (points, lines,
// polygons with their holes, multi-geometries, collections; z and m kept)
// goes to its exact image under the point transformation. Under a map
// that bends straight lines (bilinear, projective, polynomials) each edge is
// densified so that the polyline lies within the tolerance of the image of
// the edge; a new vertex takes z and m by its place along the edge. Circular
// arcs stay arcs under the conformal maps (their points mapped) and are
// linearised within the tolerance under every other one, since no OGR type
// holds an affine image of an arc; the layer then has the linear type.
//
// The output is in the format of its extension: .gpkg, .geojson, or .shp
// (one layer: that shapefile; several: the folder of that name without
// ".shp", one shapefile per layer). It is written beside its target and
// renamed over it at the end: on any failure nothing is created or changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "exchange/Exchange.h"
#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

struct DatasetRequest {
  QString dataset;  // what OGR opens
  QString output;
  // The reference system the output is declared in; empty: none.
  QString crs;
  pointfile::PlaneTransform transform;
  bool inverse = false;  // reference to measured
  // The largest distance of a densified edge or a linearised arc from its
  // image, in the output's units.
  double tolerance = 0.001;
  // Told the features written and those the dataset holds (0 when OGR
  // cannot count them quickly) now and then; false stops the transform,
  // which then leaves nothing.
  std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

struct DatasetWritten {
  std::uint64_t layers = 0;
  std::uint64_t features = 0;
};

struct DatasetFailure {
  enum class Kind {
    NotDataset,     // OGR does not open it as a vector dataset (or it is a text table)
    ModuleMissing,  // the exchange module cannot be loaded
    BadName,        // the output's extension is none of .gpkg, .geojson, .shp
    BadCrs,         // PROJ does not know the CRS
    NoImage,        // a geometry has no image (beyond the horizon or the fold, too fine)
    WriteFailed,    // the output cannot be written or cannot hold the dataset
    Cancelled,      // the progress said to stop
  };
  Kind kind = Kind::WriteFailed;
  QString reason;  // English, for the batch command's messages
};

// Whether OGR opens `path` as a vector dataset that is not a text table
// (OGR's CSV driver reads the point files too: those stay point files).
// False also when the module cannot be loaded.
bool IsDataset(const QString& path);

// The format of a dataset's output, by its extension in any case: .gpkg,
// .geojson or .shp; none for any other name.
std::optional<LayersFormat> DatasetFormatOf(const QString& path);

// Transforms the dataset into the output (see above).
Expected<DatasetWritten, DatasetFailure> TransformDataset(const DatasetRequest& request);

// The module's entries for the two above.
inline constexpr char kIsDatasetEntry[] = "coordconv2d_exchange_is_dataset";
using IsDatasetEntry = bool (*)(const QString& path);
inline constexpr char kTransformDatasetEntry[] = "coordconv2d_exchange_transform_dataset";
using TransformDatasetEntry =
    Expected<DatasetWritten, DatasetFailure> (*)(const DatasetRequest& request);

}  // namespace coordconv::exchange
