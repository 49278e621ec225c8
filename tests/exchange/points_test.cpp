// The GIS outputs of --transform, the GCP file, and the module loaded only
// when one of them is asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "exchange/Exchange.h"
#include "input/GcpFile.h"
#include "tests/exchange/ExampleFit.h"
#include "tests/exchange/GdalDataset.h"
#include "tests/support/FolderTest.h"

namespace coordconv {
namespace {

using testing::ProgramRun;

const QString kExample = testing::SourcePath(QStringLiteral("examples/far-point.txt"));

// A points file with an id, a header, a number field and a text field.
const QByteArray kPoints =
    "id x y h code\n"
    "1 1500.0 2300.0 12.5 A\n"
    "2 1510.5 2310.25 13.0 B\n"
    "# a comment\n"
    "3 1490 2290 14 \"C\"\n";

class PointFiles : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(testing::WriteBytes(Path("points.txt"), kPoints));
    GDALAllRegister();
  }
  ProgramRun Transform(const QString& output, const QStringList& more = {}) const {
    return Batch(QStringList{"--model", "affine", "--transform", "@points.txt"} + more +
                 QStringList{kExample, output});
  }
  QStringList Left() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
};

TEST_F(PointFiles, EachFormatHoldsThePointsOfTheTextOutput) {
  const ProgramRun text = Transform("@points-out.txt");
  ASSERT_EQ(text.exitCode, 0) << text.err.constData();
  // The text output's coordinates, line by line.
  std::vector<std::array<double, 2>> want;
  for (const QByteArray& line : testing::ReadBytes(Path("points-out.txt")).split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() < 3 || f[0] == "id" || f[0] == "#") continue;
    want.push_back({f[1].toDouble(), f[2].toDouble()});
  }
  ASSERT_EQ(want.size(), 3u);
  for (const char* name : {"out.gpkg", "out.dxf", "out.geojson", "out.kml"}) {
    const QString file = QString::fromLatin1(name);
    const ProgramRun r = Transform(QStringLiteral("@") + file, {"--crs", "EPSG:2100"});
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err.constData();
    const testing::GdalDataset ds = testing::OpenVectors(Path(file));
    ASSERT_TRUE(ds) << name;
    OGRLayer* layer = ds->GetLayer(0);
    const bool dxf = file.endsWith(QStringLiteral(".dxf"));
    const bool wgs84 =
        file.endsWith(QStringLiteral(".geojson")) || file.endsWith(QStringLiteral(".kml"));
    const testing::ToWgs84 project;
    std::size_t k = 0;
    while (OGRFeature* raw = layer->GetNextFeature()) {
      std::unique_ptr<OGRFeature> f(raw);
      if (dxf && f->GetStyleString() != nullptr &&
          std::string(f->GetStyleString()).find("LABEL(") == 0) {
        EXPECT_EQ(std::string(f->GetFieldAsString("Text")), std::to_string(k)) << name;
        continue;
      }
      ASSERT_LT(k, want.size()) << name;
      const double x = f->GetGeometryRef()->toPoint()->getX(),
                   y = f->GetGeometryRef()->toPoint()->getY();
      // GeoJSON and KML against PROJ's own transformation of the text's
      // coordinates: 12 decimals of a degree or 15 digits, within 1e-9
      // degrees; DXF writes 15 digits; GeoPackage the doubles the text shows.
      const std::array<double, 2> at = wgs84 ? project(want[k][0], want[k][1]) : want[k];
      const double tolerance = wgs84 ? 1e-9 : dxf ? 1e-8 : 0.0;
      EXPECT_NEAR(x, at[0], tolerance) << name;
      EXPECT_NEAR(y, at[1], tolerance) << name;
      if (!dxf) {
        const int id = f->GetFieldIndex(file.endsWith(QStringLiteral(".kml")) ? "Name" : "id");
        EXPECT_EQ(std::string(f->GetFieldAsString(id)), std::to_string(k + 1)) << name;
        EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("h"), k == 0 ? 12.5 : k == 1 ? 13.0 : 14.0) << name;
        EXPECT_EQ(std::string(f->GetFieldAsString("code")), k == 2 ? "C" : k == 0 ? "A" : "B");
      }
      ++k;
    }
    EXPECT_EQ(k, want.size()) << name;
  }
}

TEST_F(PointFiles, FailuresLeaveNothing) {
  const QStringList before = Left();
  // GeoJSON and KML without a CRS: a usage error.
  EXPECT_EQ(Transform("@out.geojson").exitCode, 2);
  EXPECT_EQ(Transform("@out.kml").exitCode, 2);
  EXPECT_EQ(Transform("@out.gpkg", {"--crs", "EPSG:99999"}).exitCode, 2);
  // A folder that is not there, a FIFO: exit 4.
  EXPECT_EQ(Transform("@missing/out.gpkg").exitCode, 4);
  ASSERT_EQ(::mkfifo(Path("pipe.gpkg").toUtf8().constData(), 0600), 0);
  EXPECT_EQ(Transform("@pipe.gpkg").exitCode, 4);
  // A refused line: exit 3, and an output that was there stays as it was.
  ASSERT_TRUE(testing::WriteBytes(Path("points.txt"), kPoints + "4 1500 north 1 E\n"));
  ASSERT_TRUE(testing::WriteBytes(Path("old.gpkg"), "old"));
  const ProgramRun refused = Transform("@old.gpkg");
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_TRUE(QString::fromUtf8(refused.err).contains(QStringLiteral("γραμμή 6")))
      << refused.err.constData();
  EXPECT_EQ(testing::ReadBytes(Path("old.gpkg")), QByteArray("old"));
  QStringList after = before + QStringList{"old.gpkg", "pipe.gpkg"};
  after.sort();
  EXPECT_EQ(Left(), after);
}

// The GIS library is mapped only by the runs that write one of its
// formats: the dynamic loader names every object it loads (LD_DEBUG=files).
TEST_F(PointFiles, OnlyTheRunsThatAskForItLoadGdal) {
  const ProgramRun plain =
      Batch({"--model", "affine", kExample, "@report.txt"}, {"LD_DEBUG=files"});
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_TRUE(plain.err.contains("libQt6Core")) << "LD_DEBUG names the objects loaded";
  EXPECT_FALSE(plain.err.contains("libgdal"));
  const ProgramRun text =
      Batch({"--model", "affine", "--transform", "@points.txt", kExample, "@out.txt"},
            {"LD_DEBUG=files"});
  ASSERT_EQ(text.exitCode, 0);
  EXPECT_FALSE(text.err.contains("libgdal"));
  const ProgramRun gis =
      Batch({"--model", "affine", "--transform", "@points.txt", kExample, "@out.gpkg"},
            {"LD_DEBUG=files"});
  ASSERT_EQ(gis.exitCode, 0);
  EXPECT_TRUE(gis.err.contains("libgdal"));
}

class GcpFile : public testing::FolderTest {};

TEST_F(GcpFile, WritesEveryControlPointAndReplacesTheFileWhole) {
  exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
  const Solution fit = testing::ExampleFit();
  ASSERT_TRUE(testing::WriteBytes(Path("fit.points"), "old\n"));
  ASSERT_TRUE(WriteGcpFile(fit, Path("fit.points"), QStringLiteral("EPSG:2100")));
  const QList<QByteArray> lines = testing::ReadBytes(Path("fit.points")).split('\n');
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(fit.points.size() + 2 + 2 + 1));
  EXPECT_TRUE(lines[0].startsWith("#CRS: PROJCRS[\"GGRS87 / Greek Grid\"")) << lines[0].constData();
  EXPECT_EQ(lines[1], "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual");
  EXPECT_TRUE(lines.back().isEmpty());
  // The points in the fit, enabled with their residuals, then the check
  // point and the one left out, disabled: every number reads back as the
  // same double.
  for (std::size_t k = 0; k < fit.points.size() + 2; ++k) {
    const QList<QByteArray> f = lines[static_cast<qsizetype>(k) + 2].split(',');
    ASSERT_EQ(f.size(), 8);
    const bool in = k < fit.points.size();
    const double X = in                       ? fit.points[k].X
                     : k == fit.points.size() ? fit.checkPoints[0].X
                                              : fit.excludedPairs[0].X;
    const double vx = in ? fit.points[k].vx : 0.0, vy = in ? fit.points[k].vy : 0.0;
    EXPECT_EQ(f[0].toDouble(), X);
    EXPECT_EQ(f[4], in ? "1" : "0");
    EXPECT_EQ(f[5].toDouble(), vx);
    EXPECT_EQ(f[6].toDouble(), vy);
    EXPECT_EQ(f[7].toDouble(), std::hypot(vx, vy));
  }
  // Without a CRS no CRS line; a file that cannot be written keeps the old.
  ASSERT_TRUE(WriteGcpFile(fit, Path("fit.points"), QString()));
  EXPECT_TRUE(testing::ReadBytes(Path("fit.points")).startsWith("mapX,mapY,"));
  const QByteArray before = testing::ReadBytes(Path("fit.points"));
  ASSERT_TRUE(QFile(Path("fit.points")).setPermissions(QFileDevice::ReadOwner));
  ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (::geteuid() != 0) {
    EXPECT_FALSE(WriteGcpFile(fit, Path("fit.points"), QString()).has_value());
    EXPECT_EQ(testing::ReadBytes(Path("fit.points")), before);
  }
  ASSERT_TRUE(QFile::setPermissions(
      dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(WriteGcpFile(fit, Path("missing/fit.points"), QString()).has_value());
  EXPECT_FALSE(WriteGcpFile(fit, Path("x.points"), QStringLiteral("EPSG:99999")).has_value());
  EXPECT_FALSE(QFileInfo::exists(Path("x.points")));
}

}  // namespace
}  // namespace coordconv
