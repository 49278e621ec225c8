// The fit's layers and the point files in the formats of GIS programs
// (GeoPackage, DXF, GeoJSON, KML, Shapefile), written through GDAL/OGR.
//
// GDAL lives in a module of its own, libcoordconv2d-exchange.so, which is
// loaded only when one of these outputs is asked for: every other run keeps
// its memory and its start-up. The module lies beside the programs in the
// build tree and in the program's library folder once installed. Nothing
// here links GDAL.
//
// Every output is written into a temporary file (a folder, for shapefiles)
// beside its target and renamed over it at the end; on any failure nothing
// is created or changed, and SIGINT, SIGTERM or SIGHUP leave nothing behind.
// A FIFO or a device as the target gets the finished DXF, GeoJSON or KML
// file copied into it; GeoPackage and shapefiles, which are not streams,
// refuse it.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include <QString>

#include "adjust/Solution.h"
#include "exchange/Failure.h"
#include "outcome/Expected.h"
#include "pointfile/PointRecords.h"

namespace coordconv::exchange {

enum class LayersFormat { GeoPackage, Dxf, GeoJson, Kml, Shapefile };

// By the extension, in any case: .gpkg, .dxf, .geojson, .kml, .shp.
std::optional<LayersFormat> LayersFormatOf(const QString& path);

// Whether a file of the format is written from its start to its end (DXF,
// GeoJSON, KML), so that a FIFO or a device may take it; GeoPackage and
// shapefiles are read back and rewritten in place as they are written.
bool Streams(LayersFormat format);

// The format's name: "GeoPackage", "DXF", "GeoJSON", "KML", "Shapefile".
QString FormatName(LayersFormat format);

// What an output `path` of the format writes: the file itself, or the
// folder FOLDER for a shapefile name FOLDER.shp.
QString WrittenPath(LayersFormat format, const QString& path);

// GeoJSON (RFC 7946) and KML are in WGS84 and need the reference system's CRS.
bool NeedsCrs(LayersFormat format);

// Whether PROJ (through the module) knows `crs`, e.g. "EPSG:2100": any
// definition that OSRSetFromUserInput takes (an authority code, a PROJ
// string, WKT, PROJJSON).
Expected<void, Failure> CheckCrs(const QString& crs);

// The CRS as WKT2 (2019) on one line, as PROJ writes it, a control
// character or a line separator in a name as a blank: what a
// georeferencer's control file starts with. Failure BadCrs when PROJ does
// not know it, ModuleMissing when the module cannot be loaded.
Expected<QString, Failure> CrsWkt(const QString& crs);

// Writes the layers of `solution` to `path` (format by extension); `crs`
// empty: none given. Nothing half-written on failure.
//
// The layers: control_points (every control point: in the fit, check, left
// out), residuals (a line from each point in the fit along its residual,
// magnified), check_points, new_points and control_area (docs/exchange.md
// lists their fields). GeoPackage holds them all in one file; DXF as its
// layers CONTROL, RESIDUALS, CHECK, NEW_POINTS and AREA, the identifiers as
// text; KML as one Folder each; GeoJSON as one FeatureCollection whose
// features carry their layer's name in the attribute `layer`; a shapefile
// name FOLDER.shp writes the folder FOLDER holding one shapefile per layer.
// GeoJSON and KML are in WGS84 (longitude, latitude) and need `crs`
// (Failure NeedsCrs without it).
Expected<void, Failure> WriteLayers(const Solution& solution, const QString& path,
                                    const QString& crs);

// The magnification of the residuals layer: the largest of 1, 2 and 5
// times a power of ten that draws the largest residual at most a tenth of
// the smaller side of the control points' extent in the reference system (the
// larger side when they are collinear), as the picture of the fit draws it;
// 1 when there is no residual or no extent.
double ResidualMagnification(const Solution& solution);

// Point files through GDAL: the formats that a --transform OUTPUT may have
// (.gpkg, .dxf, .geojson, .kml; no shapefile).
std::optional<LayersFormat> PointFileFormatOf(const QString& path);

// One point layer written as the records come: GeoPackage in transactions
// of kPointsPerTransaction features. Begin sets the fields from the layout
// (PointRecords.h): `id` (a string) when the lines have one, then each other
// field, named by the header (lower case, letters, digits and "_") or
// field_1, field_2, ... by its column; a field is a real when it is a number
// in the first chunk of lines, else a string (a later value of a real field
// that is not a number is a null). The geometry is the transformed point:
// at (X, Y), or at (x, y) for the inverse, rounded to `decimals` as the text
// output writes it (none when < 0), in the CRS (GeoJSON and KML: reprojected
// to WGS84). DXF has the points on its layer POINTS, each with its id as a
// text of height 1 beside it; it holds no other field. Begin or Records returning false stop the
// run; LastFailure() tells why. Commit() renames the file over its target; destroying the writer
// without it leaves nothing.
class PointLayerWriter : public pointfile::RecordSink {
 public:
  ~PointLayerWriter() override;
  bool Begin(const pointfile::RecordLayout& layout) override;
  bool Records(std::span<const pointfile::PointRecord> records) override;
  Expected<void, exchange::Failure> Commit();
  exchange::Failure LastFailure() const;

 private:
  friend Expected<std::unique_ptr<PointLayerWriter>, exchange::Failure> OpenPointLayer(
      const QString&, const QString&, int);
  struct Impl;
  explicit PointLayerWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

inline constexpr int kPointsPerTransaction = 100000;

// Creates the temporary file of a point layer for `path`. Failure NeedsCrs
// for GeoJSON and KML without `crs`, BadCrs for a CRS that PROJ does not
// know, WriteFailed for a target that cannot be written (a folder that is not
// there; a FIFO or a device for a GeoPackage).
Expected<std::unique_ptr<PointLayerWriter>, Failure> OpenPointLayer(const QString& path,
                                                                    const QString& crs,
                                                                    int decimals);

// Tests load the module from the build tree: the module file to use instead
// of the one beside the program. Before the first call of the functions
// above.
void UseModuleFile(const QString& file);

}  // namespace coordconv::exchange
