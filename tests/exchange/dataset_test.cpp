// GIS datasets through --transform: every layer, feature and attribute
// kept, every vertex on the image that the point transformation of the same
// fit gives it, and edges and arcs within the tolerance of their images
// under the maps that bend straight lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "tests/exchange/GdalDataset.h"
#include "tests/support/FolderTest.h"

namespace coordconv {
namespace {

using testing::ProgramRun;

using Dataset = testing::GdalDataset;
constexpr auto Open = &testing::OpenVectors;

// A control file whose reference points are a smooth non-linear image of
// the measured ones (terms in x y, x^2 and y^2 of some metres over the
// kilometre of the area), so that every model but the polynomial of the
// 3rd degree has residuals and the bilinear, projective and polynomial
// bend a straight edge of a few hundred metres by metres.
QByteArray ControlFile() {
  QByteArray text = "id,X,Y,x,y\n";
  int id = 1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double dx = 1000.0 * i / 3.0 + (j == 1 ? 17.0 : 0.0);
      const double dy = 1000.0 * j / 3.0 + (i == 2 ? -23.0 : 0.0);
      const double X = 480000.0 + 1.01 * dx + 0.02 * dy + 2e-5 * dx * dy + 1e-5 * dx * dx;
      const double Y = 4200000.0 - 0.02 * dx + 0.99 * dy + 3e-5 * dx * dy - 1e-5 * dy * dy;
      text += QByteArray::number(id++) + ',' + QByteArray::number(X, 'f', 4) + ',' +
              QByteArray::number(Y, 'f', 4) + ',' + QByteArray::number(1000.0 + dx, 'f', 4) + ',' +
              QByteArray::number(1000.0 + dy, 'f', 4) + '\n';
    }
  return text;
}

std::unique_ptr<OGRGeometry> Wkt(const char* wkt) {
  OGRGeometry* g = nullptr;
  OGRGeometryFactory::createFromWkt(wkt, nullptr, &g);
  return std::unique_ptr<OGRGeometry>(g);
}

// The measured dataset: a GeoPackage with Greek layer and field names,
// polygons with holes, multi-geometries, 3-D lines, points, an arc and a
// table without geometry.
struct FixtureLayer {
  const char* name;
  OGRwkbGeometryType type;
  std::vector<std::pair<GIntBig, const char*>> features;  // FID, WKT
};

const std::vector<FixtureLayer> kLayers = {
    {"οικόπεδα",
     wkbPolygon,
     {{7,
       "POLYGON((1100 1100,1900 1150,1850 1900,1150 1850,1100 1100),"
       "(1400 1400,1600 1400,1600 1600,1400 1600,1400 1400))"},
      {12, "POLYGON((1200 1200,1300 1200,1300 1300,1200 1200))"}}},
    {"κτίρια",
     wkbMultiPolygon,
     {{1,
       "MULTIPOLYGON(((1050 1050,1450 1050,1450 1450,1050 1450,1050 1050),"
       "(1150 1150,1350 1150,1250 1350,1150 1150)),((1600 1600,1950 1620,1900 1950,1600 1600)))"}}},
    {"δρόμοι",
     wkbMultiLineString25D,
     {{3, "MULTILINESTRING((1000 1000 10,1990 1980 30,1500 1100 20),(1200 1800 5,1210 1800 6))"}}},
    {"σημεία",
     wkbPoint,
     {{1, "POINT(1500 1500)"}, {2, "POINT(1001.5 1999.25)"}, {5, "POINT(1750 1250)"}}},
    {"τόξα",
     wkbCompoundCurve,
     {{1, "COMPOUNDCURVE(CIRCULARSTRING(1200 1500,1500 1800,1800 1500),(1800 1500,1800 1200))"}}},
    {"ιδιοκτήτες", wkbNone, {{4, nullptr}, {9, nullptr}}},
};

void WriteFeatures(OGRLayer& layer, const FixtureLayer& fixture) {
  OGRFieldDefn code("κωδικός", OFTString);
  code.SetWidth(20);
  OGRFieldDefn area("εμβαδόν", OFTReal);
  OGRFieldDefn floors("όροφοι", OFTInteger);
  OGRFieldDefn date("ημερομηνία", OFTDate);
  for (OGRFieldDefn* f : {&code, &area, &floors, &date})
    ASSERT_EQ(layer.CreateField(f), OGRERR_NONE);
  int k = 0;
  for (const auto& [fid, wkt] : fixture.features) {
    OGRFeature f(layer.GetLayerDefn());
    f.SetFID(fid);
    f.SetField(0, (std::string("Α-") + std::to_string(fid)).c_str());
    if (k != 1) f.SetField(1, 100.25 * (k + 1));  // the second has no area: null
    f.SetField(2, k + 2);
    f.SetField(3, 2024, 3, 1 + k);
    if (wkt != nullptr) f.SetGeometryDirectly(Wkt(wkt).release());
    ASSERT_EQ(layer.CreateFeature(&f), OGRERR_NONE);
    ++k;
  }
}

// One path of vertices of a geometry: a point, a ring, a line, a part of a
// compound curve.
struct Vertex {
  double x = 0.0, y = 0.0, z = 0.0;
};
using Track = std::vector<Vertex>;

void PathsOf(const OGRGeometry& g, std::vector<Track>& out) {
  const OGRwkbGeometryType flat = wkbFlatten(g.getGeometryType());
  if (flat == wkbPoint) {
    const OGRPoint& p = *g.toPoint();
    out.push_back({{p.getX(), p.getY(), p.getZ()}});
  } else if (flat == wkbCompoundCurve) {
    const OGRCompoundCurve& c = *g.toCompoundCurve();
    for (int k = 0; k < c.getNumCurves(); ++k) PathsOf(*c.getCurve(k), out);
  } else if (OGR_GT_IsSubClassOf(flat, wkbCurve)) {
    const OGRSimpleCurve& c = *g.toSimpleCurve();
    Track path;
    for (int k = 0; k < c.getNumPoints(); ++k) path.push_back({c.getX(k), c.getY(k), c.getZ(k)});
    out.push_back(path);
  } else if (OGR_GT_IsSubClassOf(flat, wkbCurvePolygon)) {
    const OGRCurvePolygon& p = *g.toCurvePolygon();
    PathsOf(*p.getExteriorRingCurve(), out);
    for (int k = 0; k < p.getNumInteriorRings(); ++k) PathsOf(*p.getInteriorRingCurve(k), out);
  } else if (OGR_GT_IsSubClassOf(flat, wkbGeometryCollection)) {
    const OGRGeometryCollection& c = *g.toGeometryCollection();
    for (int k = 0; k < c.getNumGeometries(); ++k) PathsOf(*c.getGeometryRef(k), out);
  }
}

double DistanceToPolyline(double x, double y, const std::vector<Vertex>& line) {
  double best = std::hypot(x - line.front().x, y - line.front().y);
  for (std::size_t k = 1; k < line.size(); ++k) {
    const Vertex& a = line[k - 1];
    const Vertex& b = line[k];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double s = l2 > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - a.x - s * dx, y - a.y - s * dy));
  }
  return best;
}

std::string Shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Samples along each edge of a path (1024: the sampled image of an edge bent
// by 5 m strays 5 m / 1024^2 = 5e-6 m from it), and along each half of an
// arc (4096: a half-circle of radius 300 m sampled strays 5.5e-6 m).
constexpr int kEdgeSamples = 1024;
constexpr int kArcSamples = 4096;

std::vector<Vertex> EdgeSamples(const Vertex& a, const Vertex& b) {
  std::vector<Vertex> s;
  for (int k = 0; k <= kEdgeSamples; ++k) {
    const double t = static_cast<double>(k) / kEdgeSamples;
    s.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0});
  }
  return s;
}

// The two halves of the arc a, m, b (a to m, m to b), sampled.
std::vector<std::vector<Vertex>> ArcSamples(const Vertex& a, const Vertex& m, const Vertex& b) {
  const double mx = m.x - a.x, my = m.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  const double d = 2.0 * (mx * by - my * bx);
  const double cx = a.x + (by * (mx * mx + my * my) - my * (bx * bx + by * by)) / d;
  const double cy = a.y + (mx * (bx * bx + by * by) - bx * (mx * mx + my * my)) / d;
  const double r = std::hypot(a.x - cx, a.y - cy);
  std::vector<std::vector<Vertex>> halves;
  for (const auto& [from, to] : {std::pair{a, m}, std::pair{m, b}}) {
    const double t0 = std::atan2(from.y - cy, from.x - cx);
    double t1 = std::atan2(to.y - cy, to.x - cx);
    // The arcs of the fixture run clockwise.
    while (t1 >= t0) t1 -= 2.0 * M_PI;
    std::vector<Vertex> s;
    for (int k = 0; k <= kArcSamples; ++k) {
      const double t = t0 + (t1 - t0) * k / kArcSamples;
      s.push_back({cx + r * std::cos(t), cy + r * std::sin(t), 0.0});
    }
    halves.push_back(s);
  }
  return halves;
}

class Datasets : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    GDALAllRegister();
    ASSERT_TRUE(testing::WriteBytes(Path("control.csv"), ControlFile()));
    Dataset ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(
        Path("measured.gpkg").toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    for (const FixtureLayer& fixture : kLayers) {
      OGRLayer* layer = ds->CreateLayer(fixture.name, nullptr, fixture.type, nullptr);
      ASSERT_NE(layer, nullptr);
      WriteFeatures(*layer, fixture);
    }
  }

  ProgramRun Transform(const char* model, const QString& dataset, const QString& output,
                       const QStringList& more = {}) const {
    return Batch(QStringList{"--model", model, "--transform", dataset} + more +
                 QStringList{"@control.csv", output});
  }

 public:
  // The images of the points under `model`, as the points form of the
  // command gives them with all their digits.
  std::vector<Vertex> Images(const char* model, const std::vector<Vertex>& points,
                             bool inverse = false) const {
    std::string text;
    for (std::size_t k = 0; k < points.size(); ++k)
      text +=
          std::to_string(k + 1) + ' ' + Shortest(points[k].x) + ' ' + Shortest(points[k].y) + '\n';
    EXPECT_TRUE(testing::WriteBytes(Path("vertices.txt"), QByteArray::fromStdString(text)));
    QStringList options = {"--decimals", "17"};
    if (inverse) options << "--inverse";
    const ProgramRun r = Transform(model, "@vertices.txt", "@vertices-out.txt", options);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    std::vector<Vertex> images;
    for (const QByteArray& line : testing::ReadBytes(Path("vertices-out.txt")).split('\n')) {
      const QList<QByteArray> f = line.split(' ');
      if (f.size() == 3) images.push_back({f[1].toDouble(), f[2].toDouble(), 0.0});
    }
    EXPECT_EQ(images.size(), points.size());
    return images;
  }

 protected:
  QStringList Left() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

// A piece of an input path between two of its named vertices: a straight
// edge or half of a circular arc, sampled.
struct Piece {
  std::vector<Vertex> samples;
  bool arc = false;
};

std::vector<Piece> EdgePieces(const Track& path) {
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k + 1 < path.size(); ++k)
    pieces.push_back({EdgeSamples(path[k], path[k + 1]), false});
  return pieces;
}

struct Expectation {
  const char* model;
  bool bends;  // bilinear, projective, polynomials
  double tolerance;
  // The fewest vertices the map adds to the fixture's edges (bent by
  // metres; the projective keeps lines straight, its images of edges are
  // edges).
  std::size_t leastNew = 0;
  bool inverse = false;  // reference to measured
};

// Checks output paths against input ones under a model: every named vertex
// of the input on its image, in order, as a vertex of the output (the same
// double: the same operations, with z kept); between two of them, nothing
// for an edge under the linear maps, and otherwise a polyline within the
// tolerance of the image of the piece, both ways (each sample of the image
// near the polyline, each chord's midpoint near the image), its new
// vertices with z between those of the piece's ends. Without pieces the
// output is the named vertices alone (an arc under a conformal map).
class PathCheck {
 public:
  PathCheck(const Datasets& test, const Expectation& e) : test_(test), e_(e) {}

  void Add(const Track& named, const std::vector<Piece>& pieces, const Track& out) {
    items_.push_back({named, out, {}, {}, {}});
    Item& item = items_.back();
    for (const Vertex& v : named) Ask(v, item.named);
    for (const Piece& piece : pieces) {
      item.samples.emplace_back();
      item.arcs.push_back(piece.arc);
      for (const Vertex& v : piece.samples) Ask(v, item.samples.back());
    }
  }

  void Run() {
    const std::vector<Vertex> images = test_.Images(e_.model, asked_, e_.inverse);
    ASSERT_EQ(images.size(), asked_.size());
    for (Item& item : items_) {
      std::vector<std::size_t> at;
      // A shapefile turns its rings its own way (outer ones clockwise).
      if (!Locate(item, images, at)) {
        std::reverse(item.out.begin(), item.out.end());
        ASSERT_TRUE(Locate(item, images, at))
            << e_.model << ": the image (" << Shortest(images[item.named[at.size()]].x) << ", "
            << Shortest(images[item.named[at.size()]].y)
            << ") is not a vertex of the output, in order";
      }
      ASSERT_EQ(at.front(), 0u);
      ASSERT_EQ(at.back() + 1, item.out.size());
      for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_EQ(item.out[at[k]].z, item.in[k].z) << e_.model << ": z of a vertex";
      if (item.samples.empty()) {
        EXPECT_EQ(item.out.size(), item.in.size()) << e_.model;
      }
      for (std::size_t q = 0; q < item.samples.size(); ++q) {
        const std::size_t begin = at[q], end = at[q + 1];
        if (!e_.bends && !item.arcs[q]) {
          EXPECT_EQ(end, begin + 1) << e_.model << ": a linear map adds no vertex to an edge";
          continue;
        }
        const std::vector<Vertex> chords(item.out.begin() + static_cast<std::ptrdiff_t>(begin),
                                         item.out.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        std::vector<Vertex> curve;
        for (const std::size_t k : item.samples[q]) curve.push_back(images[k]);
        for (const Vertex& s : curve)
          EXPECT_LE(DistanceToPolyline(s.x, s.y, chords), e_.tolerance * (1.0 + 1e-6) + 1e-9)
              << e_.model << ": the image of the piece strays from the output";
        // The samples' own chords lie within some micrometres of the image
        // (kEdgeSamples, kArcSamples).
        for (std::size_t k = 1; k < chords.size(); ++k)
          EXPECT_LE(DistanceToPolyline(0.5 * (chords[k - 1].x + chords[k].x),
                                       0.5 * (chords[k - 1].y + chords[k].y), curve),
                    e_.tolerance + 2e-5)
              << e_.model << ": a chord of the output strays from the image";
        // z rises (or falls) along the edge from one end's to the other's,
        // strictly inside where they differ.
        const double za = item.in[q].z, zb = item.in[q + 1].z;
        double previous = za;
        for (std::size_t k = begin + 1; k < end; ++k) {
          const double z = item.out[k].z;
          if (za == zb) {
            EXPECT_EQ(z, za) << e_.model << ": z of a new vertex";
          } else {
            EXPECT_TRUE(z > std::min(za, zb) && z < std::max(za, zb) &&
                        (za < zb ? z > previous : z < previous))
                << e_.model << ": z of a new vertex not between its neighbours'";
          }
          previous = z;
        }
      }
    }
  }

 private:
  struct Item {
    Track in, out;
    std::vector<std::size_t> named;
    std::vector<std::vector<std::size_t>> samples;
    std::vector<bool> arcs;
  };
  // Where the images of the named vertices are in the output, in order:
  // false when one is not there (`at` holds those before it).
  static bool Locate(const Item& item, const std::vector<Vertex>& images,
                     std::vector<std::size_t>& at) {
    at.clear();
    std::size_t from = 0;
    for (const std::size_t k : item.named) {
      const Vertex& want = images[k];
      while (from < item.out.size() && !(item.out[from].x == want.x && item.out[from].y == want.y))
        ++from;
      if (from == item.out.size()) return false;
      at.push_back(from++);
    }
    return true;
  }
  void Ask(const Vertex& v, std::vector<std::size_t>& into) {
    into.push_back(asked_.size());
    asked_.push_back(v);
  }
  const Datasets& test_;
  Expectation e_;
  std::vector<Vertex> asked_;
  std::vector<Item> items_;
};

TEST_F(Datasets, EveryLayerFeatureAndAttributeIsKept) {
  const ProgramRun r =
      Transform("affine", "@measured.gpkg", "@reference.gpkg", {"--crs", "EPSG:2100"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
  const Dataset in = Open(Path("measured.gpkg")), out = Open(Path("reference.gpkg"));
  ASSERT_TRUE(in && out);
  ASSERT_EQ(out->GetLayerCount(), in->GetLayerCount());
  for (int l = 0; l < in->GetLayerCount(); ++l) {
    OGRLayer& a = *in->GetLayer(l);
    OGRLayer& b = *out->GetLayer(l);
    EXPECT_STREQ(b.GetName(), a.GetName());
    // The affine image of an arc is no arc: the layer of arcs is linear.
    EXPECT_EQ(b.GetGeomType(), OGR_GT_GetLinear(a.GetGeomType())) << a.GetName();
    if (a.GetGeomType() != wkbNone) {
      ASSERT_NE(b.GetSpatialRef(), nullptr);
      EXPECT_STREQ(b.GetSpatialRef()->GetAuthorityCode(nullptr), "2100");
    }
    OGRFeatureDefn& da = *a.GetLayerDefn();
    OGRFeatureDefn& db = *b.GetLayerDefn();
    ASSERT_EQ(db.GetFieldCount(), da.GetFieldCount());
    for (int f = 0; f < da.GetFieldCount(); ++f) {
      EXPECT_STREQ(db.GetFieldDefn(f)->GetNameRef(), da.GetFieldDefn(f)->GetNameRef());
      EXPECT_EQ(db.GetFieldDefn(f)->GetType(), da.GetFieldDefn(f)->GetType());
      EXPECT_EQ(db.GetFieldDefn(f)->GetWidth(), da.GetFieldDefn(f)->GetWidth());
    }
    ASSERT_EQ(b.GetFeatureCount(), a.GetFeatureCount());
    a.ResetReading();
    b.ResetReading();
    while (OGRFeatureUniquePtr fa{a.GetNextFeature()}) {
      OGRFeatureUniquePtr fb{b.GetNextFeature()};
      ASSERT_TRUE(fb);
      EXPECT_EQ(fb->GetFID(), fa->GetFID());
      for (int f = 0; f < da.GetFieldCount(); ++f) {
        EXPECT_EQ(fb->IsFieldNull(f), fa->IsFieldNull(f));
        EXPECT_STREQ(fb->GetFieldAsString(f), fa->GetFieldAsString(f));
      }
      EXPECT_EQ(fb->GetGeometryRef() == nullptr, fa->GetGeometryRef() == nullptr);
    }
  }
}

// Every model over every kind of geometry of the GeoPackage. Tolerances:
// the default 1 mm, and a finer one where the densification must work
// harder.
TEST_F(Datasets, EveryVertexLandsOnItsImageAndEdgesFollowTheMap) {
  const std::vector<Expectation> cases = {
      {"similarity", false, 0.001}, {"rigid", false, 0.001},     {"affine", false, 0.001},
      {"bilinear", true, 0.001},    {"projective", true, 0.001}, {"polynomial2", true, 0.0001},
      {"polynomial3", true, 0.001},
  };
  for (const Expectation& e : cases) {
    const QString name = QStringLiteral("out-%1.gpkg").arg(QString::fromLatin1(e.model));
    const ProgramRun r = Transform(e.model, "@measured.gpkg", "@" + name,
                                   {"--tolerance", QString::number(e.tolerance)});
    ASSERT_EQ(r.exitCode, 0) << e.model << ": " << r.err.constData();
    const Dataset in = Open(Path("measured.gpkg")), out = Open(Path(name));
    ASSERT_TRUE(in && out);
    PathCheck check(*this, e);
    std::size_t densified = 0;
    for (int l = 0; l < in->GetLayerCount(); ++l) {
      OGRLayer& a = *in->GetLayer(l);
      OGRLayer& b = *out->GetLayer(l);
      if (std::string(a.GetName()) == "τόξα") continue;  // the arcs have a test of their own
      a.ResetReading();
      b.ResetReading();
      while (OGRFeatureUniquePtr fa{a.GetNextFeature()}) {
        OGRFeatureUniquePtr fb{b.GetNextFeature()};
        ASSERT_TRUE(fb);
        if (fa->GetGeometryRef() == nullptr) continue;
        ASSERT_NE(fb->GetGeometryRef(), nullptr);
        EXPECT_EQ(fb->GetGeometryRef()->getGeometryType(), fa->GetGeometryRef()->getGeometryType());
        std::vector<Track> pa, pb;
        PathsOf(*fa->GetGeometryRef(), pa);
        PathsOf(*fb->GetGeometryRef(), pb);
        for (std::size_t p = 0; p < pa.size() && p < pb.size(); ++p)
          densified += pb[p].size() - pa[p].size();
        ASSERT_EQ(pb.size(), pa.size());
        for (std::size_t p = 0; p < pa.size(); ++p) check.Add(pa[p], EdgePieces(pa[p]), pb[p]);
      }
    }
    check.Run();
    EXPECT_GE(densified, e.leastNew) << e.model;
  }
}

TEST_F(Datasets, ArcsStayArcsUnderConformalMapsAndAreLinearisedUnderOthers) {
  const std::vector<std::pair<Expectation, OGRwkbGeometryType>> cases = {
      {{"similarity", false, 0.001}, wkbCompoundCurve},
      {{"affine", false, 0.001}, wkbLineString},
      {{"affine", false, 0.00001}, wkbLineString},
      {{"projective", true, 0.001}, wkbLineString},
  };
  for (const auto& [e, type] : cases) {
    const ProgramRun r = Transform(e.model, "@measured.gpkg", "@arcs.gpkg",
                                   {"--tolerance", QString::number(e.tolerance)});
    ASSERT_EQ(r.exitCode, 0) << e.model << ": " << r.err.constData();
    const Dataset in = Open(Path("measured.gpkg")), out = Open(Path("arcs.gpkg"));
    OGRLayer& a = *in->GetLayerByName("τόξα");
    OGRLayer& b = *out->GetLayerByName("τόξα");
    EXPECT_EQ(wkbFlatten(b.GetGeomType()), type) << e.model;
    OGRFeatureUniquePtr fa{a.GetNextFeature()}, fb{b.GetNextFeature()};
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(wkbFlatten(fb->GetGeometryRef()->getGeometryType()), type) << e.model;
    std::vector<Track> pa, pb;
    PathsOf(*fa->GetGeometryRef(), pa);  // the arc a, m, b, then the edge b, c
    PathsOf(*fb->GetGeometryRef(), pb);
    ASSERT_EQ(pa.size(), 2u);
    PathCheck check(*this, e);
    if (type == wkbCompoundCurve) {
      // The same curve, its points mapped.
      ASSERT_EQ(pb.size(), 2u);
      check.Add(pa[0], {}, pb[0]);
      check.Add(pa[1], EdgePieces(pa[1]), pb[1]);
    } else {
      ASSERT_EQ(pb.size(), 1u);
      const Track named = {pa[0][0], pa[0][1], pa[0][2], pa[1][1]};
      std::vector<Piece> pieces;
      for (std::vector<Vertex>& half : ArcSamples(pa[0][0], pa[0][1], pa[0][2]))
        pieces.push_back({std::move(half), true});
      pieces.push_back({EdgeSamples(pa[1][0], pa[1][1]), false});
      check.Add(named, pieces, pb[0]);
    }
    check.Run();
  }
}

// The measured GeoJSON: one layer, Greek names, a polygon with a hole.
void WriteGeoJson(const QString& path) {
  Dataset ds(GetGDALDriverManager()->GetDriverByName("GeoJSON")->Create(
      path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(ds);
  OGRLayer* layer = ds->CreateLayer("οικόπεδα", nullptr, wkbPolygon, nullptr);
  ASSERT_NE(layer, nullptr);
  WriteFeatures(*layer, kLayers[0]);
}

std::vector<Track> AllPaths(GDALDataset& ds) {
  std::vector<Track> paths;
  for (int l = 0; l < ds.GetLayerCount(); ++l) {
    OGRLayer& layer = *ds.GetLayer(l);
    layer.ResetReading();
    while (OGRFeatureUniquePtr f{layer.GetNextFeature()})
      if (f->GetGeometryRef() != nullptr) PathsOf(*f->GetGeometryRef(), paths);
  }
  return paths;
}

// Each output in the format of its name, in the CRS given (GeoJSON too: in
// the reference system, not WGS84), and every vertex on its image.
TEST_F(Datasets, EachFormatHoldsTheImageInTheCrsGiven) {
  WriteGeoJson(Path("measured.geojson"));
  struct Case {
    const char* input;
    const char* output;
    const char* opened;  // what GDAL opens of the output
    int layers;
    bool fids;  // the format keeps the FIDs (7, 12: GeoJSON's "id")
  };
  const Case cases[] = {
      {"@measured.geojson", "@reference.geojson", "reference.geojson", 1, true},
      {"@measured.geojson", "@reference.gpkg", "reference.gpkg", 1, true},
      // One layer into a .shp: that shapefile.
      {"@measured.geojson", "@parcels.shp", "parcels.shp", 1, false},
      // Several: the folder of that name, one shapefile per layer.
      {"@measured.gpkg", "@layers.shp", "layers", 6, false},
  };
  for (const Case& c : cases) {
    const ProgramRun r = Transform("bilinear", c.input, c.output, {"--crs", "EPSG:2100"});
    ASSERT_EQ(r.exitCode, 0) << c.output << ": " << r.err.constData();
    const Dataset in = Open(Path(QString::fromUtf8(c.input + 1)));
    const Dataset out = Open(Path(QString::fromUtf8(c.opened)));
    ASSERT_TRUE(in && out) << c.output;
    EXPECT_EQ(out->GetLayerCount(), c.layers) << c.output;
    PathCheck check(*this, {"bilinear", true, 0.001});
    OGRSpatialReference want;
    want.importFromEPSG(2100);
    for (int l = 0; l < in->GetLayerCount(); ++l) {
      OGRLayer& a = *in->GetLayer(l);
      // A folder of shapefiles lists its layers by their files.
      OGRLayer* found = c.layers == 1 ? out->GetLayer(0) : out->GetLayerByName(a.GetName());
      ASSERT_NE(found, nullptr) << c.output << ": " << a.GetName();
      OGRLayer& b = *found;
      EXPECT_EQ(b.GetFeatureCount(), a.GetFeatureCount()) << c.output;
      if (b.GetGeomType() == wkbNone) continue;
      ASSERT_NE(b.GetSpatialRef(), nullptr) << c.output;
      EXPECT_TRUE(b.GetSpatialRef()->IsSame(&want)) << c.output;
      if (std::string(a.GetName()) == "τόξα") continue;  // linearised: a test of its own
      a.ResetReading();
      b.ResetReading();
      while (OGRFeatureUniquePtr fa{a.GetNextFeature()}) {
        OGRFeatureUniquePtr fb{b.GetNextFeature()};
        ASSERT_TRUE(fb && fb->GetGeometryRef() != nullptr);
        if (c.fids) {
          EXPECT_EQ(fb->GetFID(), fa->GetFID()) << c.output;
        }
        std::vector<Track> pa, pb;
        PathsOf(*fa->GetGeometryRef(), pa);
        PathsOf(*fb->GetGeometryRef(), pb);
        ASSERT_EQ(pb.size(), pa.size()) << c.output;
        for (std::size_t p = 0; p < pa.size(); ++p) check.Add(pa[p], EdgePieces(pa[p]), pb[p]);
      }
    }
    check.Run();
  }
  // The single shapefile's files beside it, nothing left of the staging.
  for (const char* file : {"parcels.shp", "parcels.shx", "parcels.dbf", "parcels.prj"})
    EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(file)))) << file;
  for (const QString& name : Left()) EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
}

// The CRS from a georeferencer's control file (#CRS), or none, said so.
TEST_F(Datasets, TheOutputIsInTheControlFilesCrsOrInNone) {
  QByteArray points = "#CRS: EPSG:2100\nmapX,mapY,sourceX,sourceY,enable\n";
  for (const QByteArray& line : ControlFile().split('\n')) {
    const QList<QByteArray> f = line.split(',');
    if (f.size() == 5 && f[0] != "id")
      points += f[1] + ',' + f[2] + ',' + f[3] + ',' + f[4] + ",1\n";
  }
  ASSERT_TRUE(testing::WriteBytes(Path("control.points"), points));
  ProgramRun r = Batch({"--model", "affine", "--transform", "@measured.gpkg", "@control.points",
                        "@from-points.gpkg"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
  Dataset out = Open(Path("from-points.gpkg"));
  ASSERT_TRUE(out);
  ASSERT_NE(out->GetLayer(0)->GetSpatialRef(), nullptr);
  EXPECT_STREQ(out->GetLayer(0)->GetSpatialRef()->GetAuthorityCode(nullptr), "2100");

  // GeoJSON too: in the reference system, which the control file names.
  WriteGeoJson(Path("measured.geojson"));
  r = Batch({"--model", "affine", "--transform", "@measured.geojson", "@control.points",
             "@from-points.geojson"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  out = Open(Path("from-points.geojson"));
  ASSERT_TRUE(out);
  ASSERT_NE(out->GetLayer(0)->GetSpatialRef(), nullptr);
  EXPECT_STREQ(out->GetLayer(0)->GetSpatialRef()->GetAuthorityCode(nullptr), "2100");

  r = Transform("affine", "@measured.gpkg", "@none.gpkg");
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_TRUE(r.err.contains("none.gpkg has no reference system")) << r.err.constData();
  out = Open(Path("none.gpkg"));
  ASSERT_TRUE(out);
  const OGRSpatialReference* srs = out->GetLayer(0)->GetSpatialRef();
  // None, and not GeoPackage's undefined geographic one, which GIS programs
  // read as latitude and longitude.
  EXPECT_TRUE(srs == nullptr ||
              (srs->GetAuthorityCode(nullptr) == nullptr && !srs->IsGeographic()));
}

// The inverse of the maps that bend lines bends them too: a dataset of
// straight edges in the reference system (the affine image of the measured
// one) to the measured system, every vertex on the image that --transform
// --inverse gives it, edges within the tolerance.
TEST_F(Datasets, TheInverseOfABendingMapDensifiesToo) {
  ASSERT_EQ(Transform("affine", "@measured.gpkg", "@there.gpkg").exitCode, 0);
  for (const char* model : {"bilinear", "polynomial2"}) {
    const ProgramRun r = Transform(model, "@there.gpkg", "@back.gpkg", {"--inverse"});
    ASSERT_EQ(r.exitCode, 0) << model << ": " << r.err.constData();
    const Dataset in = Open(Path("there.gpkg")), back = Open(Path("back.gpkg"));
    ASSERT_TRUE(in && back);
    PathCheck check(*this, {model, true, 0.001, 20, true});
    std::size_t densified = 0;
    for (int l = 0; l < in->GetLayerCount(); ++l) {
      OGRLayer& a = *in->GetLayer(l);
      OGRLayer& b = *back->GetLayer(l);
      a.ResetReading();
      b.ResetReading();
      while (OGRFeatureUniquePtr fa{a.GetNextFeature()}) {
        OGRFeatureUniquePtr fb{b.GetNextFeature()};
        ASSERT_TRUE(fb);
        if (fa->GetGeometryRef() == nullptr) continue;
        std::vector<Track> pa, pb;
        PathsOf(*fa->GetGeometryRef(), pa);
        PathsOf(*fb->GetGeometryRef(), pb);
        ASSERT_EQ(pb.size(), pa.size()) << model;
        for (std::size_t p = 0; p < pa.size(); ++p) {
          densified += pb[p].size() - pa[p].size();
          check.Add(pa[p], EdgePieces(pa[p]), pb[p]);
        }
      }
    }
    check.Run();
    EXPECT_GE(densified, 20u) << model;
  }
}

// Forward then back under the similarity (arcs stay arcs): the vertices
// return to within rounding (1e-6 m on coordinates of some thousands of
// metres after two maps).
TEST_F(Datasets, TheInverseBringsTheDatasetBack) {
  ASSERT_EQ(Transform("similarity", "@measured.gpkg", "@there.gpkg").exitCode, 0);
  const ProgramRun r = Transform("similarity", "@there.gpkg", "@back.gpkg", {"--inverse"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  const Dataset in = Open(Path("measured.gpkg")), back = Open(Path("back.gpkg"));
  ASSERT_TRUE(in && back);
  const std::vector<Track> pa = AllPaths(*in), pb = AllPaths(*back);
  ASSERT_EQ(pb.size(), pa.size());
  for (std::size_t p = 0; p < pa.size(); ++p) {
    ASSERT_EQ(pb[p].size(), pa[p].size());
    for (std::size_t k = 0; k < pa[p].size(); ++k) {
      EXPECT_NEAR(pb[p][k].x, pa[p][k].x, 1e-6);
      EXPECT_NEAR(pb[p][k].y, pa[p][k].y, 1e-6);
      EXPECT_EQ(pb[p][k].z, pa[p][k].z);
    }
  }
}

// The refusals: options of a points file (2), an output OGR is not asked to
// write (2), several layers into GeoJSON (4), a piece that cannot be followed within the tolerance
// or that reaches the map's fold (3), a points file refused as it always was (3); nothing written
// by any.
TEST_F(Datasets, RefusalsLeaveNothingWritten) {
  ASSERT_TRUE(testing::WriteBytes(Path("bad.txt"), "1 1500 2300\n2 x y\n"));
  struct Case {
    QStringList args;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--decimals", "3"}, 2, "--decimals cannot be used with a GIS dataset"},
      {{"--xy-columns", "1,2"}, 2, "--xy-columns cannot be used with a GIS dataset"},
      {{"--tolerance", "0"}, 2, "--tolerance needs a positive number"},
      // Coordinates of millions of metres carry 1e-9 m of rounding.
      {{"--tolerance", "1e-13"}, 3, "cannot be followed within the tolerance"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = Transform("bilinear", "@measured.gpkg", "@out.gpkg", c.args);
    EXPECT_EQ(r.exitCode, c.status) << r.err.constData();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
  }
  // An edge from the area to 140 km away crosses the bilinear's fold
  // (some 50 km off, where the terms in x y of 2e-5 and 3e-5 turn the
  // Jacobian's sign).
  {
    Dataset ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(
        Path("far.gpkg").toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer* layer = ds->CreateLayer("μακριά", nullptr, wkbLineString, nullptr);
    OGRFeature f(layer->GetLayerDefn());
    f.SetGeometryDirectly(Wkt("LINESTRING(1500 1500,-100000 -100000)").release());
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  ProgramRun r = Transform("bilinear", "@far.gpkg", "@out.gpkg");
  EXPECT_EQ(r.exitCode, 3) << r.err.constData();
  EXPECT_TRUE(r.err.contains("layer μακριά, feature 1: an edge reaches the fold"))
      << r.err.constData();
  r = Transform("affine", "@measured.gpkg", "@out.kml", {"--crs", "EPSG:2100"});
  EXPECT_EQ(r.exitCode, 2) << r.err.constData();
  EXPECT_TRUE(r.err.contains("written as .gpkg, .geojson or .shp")) << r.err.constData();
  // GeoJSON holds one layer: the dataset is not written.
  r = Transform("affine", "@measured.gpkg", "@out.geojson", {"--crs", "EPSG:2100"});
  EXPECT_EQ(r.exitCode, 4) << r.err.constData();
  EXPECT_TRUE(r.err.contains("GeoJSON holds one layer")) << r.err.constData();
  r = Transform("affine", "@measured.gpkg", "-");
  EXPECT_EQ(r.exitCode, 2) << r.err.constData();
  // A points file with a bad line is no dataset.
  r = Transform("affine", "@bad.txt", "@out.gpkg");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.err.contains("dataset")) << r.err.constData();
  QStringList left = Left();
  left.removeAll(QStringLiteral("measured.gpkg"));
  left.removeAll(QStringLiteral("control.csv"));
  left.removeAll(QStringLiteral("bad.txt"));
  left.removeAll(QStringLiteral("far.gpkg"));
  EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

}  // namespace
}  // namespace coordconv
