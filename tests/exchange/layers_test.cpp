// The fit's layers in each format, read back through GDAL: the features,
// their attributes and their coordinates are those of the solution; GeoJSON
// and KML against PROJ's own transformation of the same points to WGS84.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "exchange/Exchange.h"
#include "exchange/LayerData.h"
#include "tests/exchange/ExampleFit.h"
#include "tests/exchange/GdalDataset.h"

namespace coordconv {
namespace {

using exchange::Failure;
using testing::ToWgs84;

using Dataset = testing::GdalDataset;
constexpr auto Open = &testing::OpenVectors;

// Degrees: GeoJSON is written with 12 decimals (COORDINATE_PRECISION), KML
// with 15 significant digits; 1e-9 degrees is about 0.1 mm.
constexpr double kDegrees = 1e-9;

class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Nothing in the folder but what the test made.
  QStringList Left() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  const Solution fit_ = testing::ExampleFit();
  const std::vector<exchange::Layer> layers_ = exchange::LayersOf(fit_);
  QTemporaryDir dir_;
};

// The fit has every kind of feature, so that each layer is checked.
TEST_F(Layers, TheExampleHasEveryRole) {
  ASSERT_EQ(fit_.checkPoints.size(), 1u);
  ASSERT_EQ(fit_.excludedPairs.size(), 1u);
  ASSERT_EQ(layers_.size(), 5u);
  for (const exchange::Layer& l : layers_) EXPECT_FALSE(l.features.empty()) << l.name;
  EXPECT_EQ(layers_[0].features.size(), fit_.points.size() + 2);
}

// Each feature of a layer as written, against the layer data: the values
// (nulls where the data has none) to `relative` of the larger of 1 and
// the value (0: exactly), and the
// vertices to `tolerance` in the units of the file (0: exactly) after
// `project`.
template <class Project>
void ExpectLayer(OGRLayer* layer, const exchange::Layer& data, double tolerance,
                 const Project& project, double relative, const char* filter = nullptr) {
  ASSERT_NE(layer, nullptr) << data.name;
  if (filter != nullptr) layer->SetAttributeFilter(filter);
  ASSERT_EQ(layer->GetFeatureCount(), static_cast<GIntBig>(data.features.size())) << data.name;
  layer->ResetReading();
  std::size_t k = 0;
  while (OGRFeature* raw = layer->GetNextFeature()) {
    std::unique_ptr<OGRFeature> f(raw);
    ASSERT_LT(k, data.features.size());
    const exchange::Feature& want = data.features[k++];
    for (std::size_t j = 0; j < data.fields.size(); ++j) {
      const int i = f->GetFieldIndex(data.fields[j].name.c_str());
      ASSERT_GE(i, 0) << data.name << "." << data.fields[j].name;
      const exchange::Value& v = want.values[j];
      const std::string where = data.name + "." + data.fields[j].name;
      if (std::holds_alternative<std::monostate>(v)) {
        EXPECT_FALSE(f->IsFieldSetAndNotNull(i)) << where;
      } else if (const auto* d = std::get_if<double>(&v)) {
        EXPECT_NEAR(f->GetFieldAsDouble(i), *d, relative * std::max(1.0, std::abs(*d))) << where;
      } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
        EXPECT_EQ(f->GetFieldAsInteger64(i), *n) << where;
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        EXPECT_EQ(std::string(f->GetFieldAsString(i)), *s) << where;
      } else {
        EXPECT_EQ(f->GetFieldAsInteger(i), std::get<bool>(v) ? 1 : 0) << where;
      }
    }
    const OGRGeometry* g = f->GetGeometryRef();
    ASSERT_NE(g, nullptr);
    std::vector<std::array<double, 2>> vertices;
    const auto collect = [&vertices](const OGRSimpleCurve& c) {
      for (int p = 0; p < c.getNumPoints(); ++p) vertices.push_back({c.getX(p), c.getY(p)});
    };
    switch (wkbFlatten(g->getGeometryType())) {
      case wkbPoint:
        vertices.push_back({g->toPoint()->getX(), g->toPoint()->getY()});
        break;
      case wkbLineString:
        collect(*g->toLineString());
        break;
      case wkbPolygon:
        collect(*g->toPolygon()->getExteriorRing());
        vertices.pop_back();  // closed
        break;
      default:
        FAIL() << "geometry " << g->getGeometryName();
    }
    ASSERT_EQ(vertices.size(), want.vertices.size()) << data.name;
    std::vector<std::array<double, 2>> wanted;
    for (const auto& v : want.vertices) wanted.push_back(project(v[0], v[1]));
    // A shapefile turns the outer ring clockwise, GeoJSON may start it
    // elsewhere: the corners, in any order.
    if (data.kind == exchange::GeometryKind::Polygon) {
      std::sort(vertices.begin(), vertices.end());
      std::sort(wanted.begin(), wanted.end());
    }
    for (std::size_t p = 0; p < vertices.size(); ++p) {
      const std::array<double, 2>& at = wanted[p];
      EXPECT_NEAR(vertices[p][0], at[0], tolerance) << data.name;
      EXPECT_NEAR(vertices[p][1], at[1], tolerance) << data.name;
    }
  }
  EXPECT_EQ(k, data.features.size());
}

const auto kSame = [](double X, double Y) { return std::array<double, 2>{X, Y}; };

TEST_F(Layers, GeoPackageAndShapefilesHoldTheLayersInTheCrs) {
  // GeoPackage: one file; shapefiles: the folder named by FILE.shp.
  ASSERT_TRUE(exchange::WriteLayers(fit_, Path("fit.gpkg"), QStringLiteral("EPSG:2100")));
  ASSERT_TRUE(exchange::WriteLayers(fit_, Path("fit.shp"), QStringLiteral("EPSG:2100")));
  EXPECT_TRUE(testing::ReadBytes(Path("fit.gpkg")).startsWith("SQLite format 3"));
  for (const QString& name : {QStringLiteral("fit.gpkg"), QStringLiteral("fit")}) {
    Dataset ds = Open(Path(name));
    ASSERT_TRUE(ds) << name.toStdString();
    EXPECT_EQ(ds->GetLayerCount(), 5) << name.toStdString();
    for (const exchange::Layer& l : layers_) {
      OGRLayer* layer = ds->GetLayerByName(l.name.c_str());
      // A shapefile's numbers have 15 significant digits (OGR's DBF
      // default); a GeoPackage's are the doubles themselves.
      ExpectLayer(layer, l, 0.0, kSame, name == QStringLiteral("fit") ? 1e-14 : 0.0);
      ASSERT_NE(layer->GetSpatialRef(), nullptr);
      EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), "2100") << l.name;
    }
  }
  EXPECT_TRUE(QFileInfo::exists(Path("fit/control_points.prj")));
  EXPECT_EQ(Left(), (QStringList{"fit", "fit.gpkg"})) << "no temporary file is left";
  // Written again over the same outputs: replaced whole.
  EXPECT_TRUE(exchange::WriteLayers(fit_, Path("fit.gpkg"), QString()));
  EXPECT_TRUE(exchange::WriteLayers(fit_, Path("fit.shp"), QString()));
  EXPECT_EQ(Left(), (QStringList{"fit", "fit.gpkg"}));
}

TEST_F(Layers, GeoJsonAndKmlAreInWgs84AsProjTransformsThem) {
  const ToWgs84 project;
  ASSERT_TRUE(exchange::WriteLayers(fit_, Path("fit.geojson"), QStringLiteral("EPSG:2100")));
  ASSERT_TRUE(exchange::WriteLayers(fit_, Path("fit.kml"), QStringLiteral("EPSG:2100")));
  // GeoJSON: one FeatureCollection, each feature with its layer's name.
  Dataset json = Open(Path("fit.geojson"));
  ASSERT_TRUE(json);
  ASSERT_EQ(json->GetLayerCount(), 1);
  for (const exchange::Layer& l : layers_)
    ExpectLayer(json->GetLayer(0), l, kDegrees, project, 1e-14,
                ("layer = '" + l.name + "'").c_str());
  // KML: one Folder each; the placemarks are named by the id, and the
  // attributes hold the rest (KML keeps them as text: compared as written).
  Dataset kml = Open(Path("fit.kml"));
  ASSERT_TRUE(kml);
  ASSERT_EQ(kml->GetLayerCount(), 5);
  for (const exchange::Layer& l : layers_) {
    OGRLayer* layer = kml->GetLayerByName(l.name.c_str());
    ASSERT_NE(layer, nullptr) << l.name;
    ASSERT_EQ(layer->GetFeatureCount(), static_cast<GIntBig>(l.features.size()));
    std::size_t k = 0;
    while (OGRFeature* raw = layer->GetNextFeature()) {
      std::unique_ptr<OGRFeature> f(raw);
      const exchange::Feature& want = l.features[k++];
      const OGRGeometry* g = f->GetGeometryRef();
      ASSERT_NE(g, nullptr);
      OGREnvelope box;
      g->getEnvelope(&box);
      const std::array<double, 2> at = project(want.vertices[0][0], want.vertices[0][1]);
      if (l.kind == exchange::GeometryKind::Point) {
        EXPECT_NEAR(box.MinX, at[0], kDegrees) << l.name;
        EXPECT_NEAR(box.MinY, at[1], kDegrees) << l.name;
        EXPECT_EQ(std::string(f->GetFieldAsString("Name")),
                  std::to_string(std::get<std::int64_t>(want.values[0])));
      } else {
        EXPECT_LE(box.MinX, at[0] + kDegrees);
        EXPECT_GE(box.MaxX, at[0] - kDegrees);
      }
    }
  }
}

TEST_F(Layers, DxfHasTheLayersAsCadLayersAndTheIdsAsTexts) {
  ASSERT_TRUE(exchange::WriteLayers(fit_, Path("fit.dxf"), QStringLiteral("EPSG:2100")));
  Dataset ds = Open(Path("fit.dxf"));
  ASSERT_TRUE(ds);
  OGRLayer* layer = ds->GetLayer(0);
  std::map<std::string, int> entities, texts;
  std::map<std::string, std::array<double, 2>> textAt;
  while (OGRFeature* raw = layer->GetNextFeature()) {
    std::unique_ptr<OGRFeature> f(raw);
    const std::string cad = f->GetFieldAsString("Layer");
    const char* style = f->GetStyleString();
    if (style != nullptr && std::string(style).find("LABEL(") == 0) {
      ++texts[cad];
      textAt[cad + ":" + f->GetFieldAsString("Text")] = {f->GetGeometryRef()->toPoint()->getX(),
                                                         f->GetGeometryRef()->toPoint()->getY()};
    } else {
      ++entities[cad];
    }
  }
  for (const exchange::Layer& l : layers_) {
    EXPECT_EQ(entities[l.dxfName], static_cast<int>(l.features.size())) << l.dxfName;
    int labels = 0;
    for (const exchange::Feature& f : l.features) {
      if (f.label.empty()) continue;
      ++labels;
      const auto at = textAt.find(l.dxfName + ":" + f.label);
      ASSERT_NE(at, textAt.end()) << l.dxfName << " " << f.label;
      // DXF writes 15 significant digits: 1e-6 of a metre at these sizes.
      EXPECT_NEAR(at->second[0], f.vertices[0][0], 1e-6);
      EXPECT_NEAR(at->second[1], f.vertices[0][1], 1e-6);
    }
    EXPECT_EQ(texts[l.dxfName], labels) << l.dxfName;
  }
}

// The residuals' magnification: a round number that draws the largest
// residual at most a tenth of the control area's smaller side.
TEST_F(Layers, ResidualsAreMagnifiedByARoundNumber) {
  const double m = exchange::ResidualMagnification(fit_);
  double vmax = 0.0, lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
  for (const PointAnalysis& p : fit_.points) {
    vmax = std::max(vmax, std::hypot(p.vx, p.vy));
    lowX = std::min(lowX, p.X), highX = std::max(highX, p.X);
    lowY = std::min(lowY, p.Y), highY = std::max(highY, p.Y);
  }
  const double side = std::min(highX - lowX, highY - lowY);
  EXPECT_LE(m * vmax, 0.1 * side * (1 + 1e-9));
  EXPECT_GT(m * vmax * 2.5, 0.1 * side) << "the next round number down is at most 2.5 times less";
  const double mantissa = m / std::pow(10.0, std::floor(std::log10(m)));
  EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
              std::abs(mantissa - 5) < 1e-9)
      << m;
  Solution exact = fit_;
  for (PointAnalysis& p : exact.points) p.vx = p.vy = 0.0;
  EXPECT_EQ(exchange::ResidualMagnification(exact), 1.0);
}

TEST_F(Layers, RefusalsLeaveNothing) {
  struct Case {
    const char* name;
    const char* file;
    const char* crs;
    Failure::Kind kind;
  };
  ASSERT_EQ(::mkfifo(Path("pipe.gpkg").toUtf8().constData(), 0600), 0);
  const Case cases[] = {
      {"GeoJSON without a CRS", "fit.geojson", "", Failure::Kind::NeedsCrs},
      {"KML without a CRS", "fit.kml", "", Failure::Kind::NeedsCrs},
      {"a CRS that PROJ does not know", "fit.gpkg", "EPSG:99999", Failure::Kind::BadCrs},
      {"a folder that is not there", "missing/fit.gpkg", "EPSG:2100", Failure::Kind::WriteFailed},
      {"a FIFO", "pipe.gpkg", "EPSG:2100", Failure::Kind::WriteFailed},
      {"another format", "fit.csv", "", Failure::Kind::WriteFailed},
  };
  for (const Case& c : cases) {
    const Expected<void, Failure> f =
        exchange::WriteLayers(fit_, Path(QString::fromLatin1(c.file)), QString::fromLatin1(c.crs));
    ASSERT_FALSE(f.has_value()) << c.name;
    EXPECT_EQ(f.error().kind, c.kind) << c.name;
    EXPECT_FALSE(f.error().reason.isEmpty()) << c.name;
    EXPECT_EQ(Left(), QStringList{"pipe.gpkg"}) << c.name;
  }
  // A folder named as the file is refused, and stays as it was.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("taken.gpkg")));
  EXPECT_FALSE(exchange::WriteLayers(fit_, Path("taken.gpkg"), QString()).has_value());
  EXPECT_TRUE(QDir(Path("taken.gpkg")).isEmpty());
  EXPECT_TRUE(exchange::CheckCrs(QStringLiteral("EPSG:2100")));
  EXPECT_EQ(exchange::CheckCrs(QStringLiteral("EPSG:99999")).error().kind, Failure::Kind::BadCrs);
}

}  // namespace
}  // namespace coordconv
