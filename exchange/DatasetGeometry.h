// One OGR geometry mapped by a fitted plane map (module side): every vertex
// to its exact image, z and m kept; straight edges densified and arcs
// linearised within a tolerance where the map asks for it (Dataset.h).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include <ogr_geometry.h>

#include "curves/PlaneMap.h"
#include "outcome/Expected.h"

namespace coordconv::exchange {

class GeometryMapper {
 public:
  GeometryMapper(const curves::PlaneMap& map, double tolerance);

  // The type a layer of geometries of type `type` has after the map: the
  // same under a conformal map, the linear one (LineString for
  // CircularString and CompoundCurve, Polygon for CurvePolygon, ...) under
  // every other.
  OGRwkbGeometryType OutputType(OGRwkbGeometryType type) const;

  // The image of `g`: `g` itself changed in place where its type stays,
  // else a new geometry; the reason (English) when a point or a piece has
  // no image or the geometry cannot be bent (a TIN, a polyhedral surface
  // under a map that bends lines).
  Expected<std::unique_ptr<OGRGeometry>, QString> Map(std::unique_ptr<OGRGeometry> g) const;

 private:
  struct Vertex {
    double x = 0.0, y = 0.0, z = 0.0, m = 0.0;
  };
  bool MapInPlace(OGRGeometry& g, QString& reason) const;
  Expected<std::unique_ptr<OGRGeometry>, QString> Rebuilt(const OGRGeometry& g) const;
  bool CurveVertices(const OGRCurve& curve, std::vector<Vertex>& out, QString& reason) const;
  bool SimpleCurveVertices(const OGRSimpleCurve& curve, bool arcs, std::vector<Vertex>& out,
                           QString& reason) const;
  bool Edge(const Vertex& a, const Vertex& b, bool hasZm, std::vector<Vertex>& out,
            QString& reason) const;
  bool Arc(const Vertex& a, const Vertex& mid, const Vertex& b, bool hasZm,
           std::vector<Vertex>& out, QString& reason) const;
  bool Image(double x, double y, double& X, double& Y) const;

  const curves::PlaneMap& map_;
  double tolerance_;
  MapClass class_;
};

}  // namespace coordconv::exchange
