// The warp of a scan through the exchange module with the approximating
// transformer off: every output pixel is then exactly the scan's pixel under
// the inverse of the fit of its centre (nearest resampling), whatever the
// number of threads; the measured system of a scan; the world file's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include "adjust/ControlBlock.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solve.h"
#include "exchange/Exchange.h"
#include "exchange/Scan.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv {
namespace {

constexpr int kWidth = 120, kHeight = 90;

// A value that differs from every neighbour's: a sample taken one pixel off
// is seen.
std::uint8_t ScanValue(int column, int row) {
  return static_cast<std::uint8_t>((column * 7 + row * 31) % 251);
}

// A sheet bent by second-degree terms, from pixel positions to the
// reference system, about 2 m a pixel.
void Drawn(double c, double r, double& X, double& Y) {
  X = 1000.0 + 2.0 * c + 0.1 * r + 2e-3 * c * c;
  Y = 5000.0 + 0.05 * c - 2.0 * r + 1e-3 * c * r;
}

// The fit as the points form makes it from a solution.
pointfile::PlaneTransform TransformOfSolution(const Solution& a) {
  pointfile::PlaneTransform t;
  t.A = a.A;
  t.B = a.B;
  t.startX = a.xc;
  t.startY = a.yc;
  t.general = a.transformation;
  return t;
}

// The fit of `model` to points on a 5 x 4 lattice of the sheet, measured by
// the pixel rule (x = column, y = -row).
pointfile::PlaneTransform Fit(Model model) {
  std::vector<std::int32_t> ids;
  std::vector<double> x, y;
  for (int pass = 0; pass < 2; ++pass) {
    std::int32_t id = 1;
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 4; ++j, ++id) {
        const double c = 10.0 + 25.0 * i, r = 8.0 + 24.0 * j;
        double X = 0.0, Y = 0.0;
        Drawn(c, r, X, Y);
        ids.push_back(id);
        x.push_back(pass == 0 ? X : c);
        y.push_back(pass == 0 ? Y : -r);
      }
    }
  }
  const auto block = PairControlBlock(ids, x, y, static_cast<int>(ids.size() / 2));
  EXPECT_TRUE(block.has_value());
  const auto solved = Solve(model, *block);
  EXPECT_TRUE(solved.has_value());
  return TransformOfSolution(*solved);
}

class ExactWarp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
    GDALAllRegister();
    scan_ = dir_.filePath(QStringLiteral("scan.tif"));
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        scan_.toUtf8().constData(), kWidth, kHeight, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    std::vector<std::uint8_t> values(kWidth * kHeight);
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) values[r * kWidth + c] = ScanValue(c, r);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kWidth, kHeight, values.data(), kWidth,
                                             kHeight, GDT_Byte, 0, 0, nullptr),
              CE_None);
    GDALClose(ds);
  }

  QTemporaryDir dir_;
  QString scan_;
};

TEST_F(ExactWarp, EveryPixelIsTheScansPixelAtTheInverseOfItsCentre) {
  for (const Model model : {Model::Affine, Model::Bilinear, Model::Projective, Model::Polynomial2,
                            Model::Polynomial3}) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message()
                   << ModelOf(model).BatchName() << ", " << threads << " threads");
      const pointfile::PlaneTransform fit = Fit(model);
      exchange::WarpRequest request;
      request.scan = scan_;
      request.output = dir_.filePath(QStringLiteral("out.tif"));
      request.fit = fit;
      request.resolution = 1.5;  // finer than the scan: each scan pixel is met
      request.resampling = exchange::Resampling::Nearest;
      request.approximation = 0.0;
      request.threads = threads;
      const auto written = exchange::WarpScan(request);
      ASSERT_TRUE(written.has_value()) << written.error().reason.toStdString();

      GDALDataset* out =
          static_cast<GDALDataset*>(GDALOpen(request.output.toUtf8().constData(), GA_ReadOnly));
      ASSERT_NE(out, nullptr);
      const int w = out->GetRasterXSize(), h = out->GetRasterYSize();
      ASSERT_EQ(out->GetRasterCount(), 2);
      std::vector<std::uint8_t> gray(w * h), alpha(w * h);
      ASSERT_EQ(out->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, w, h, gray.data(), w, h, GDT_Byte, 0,
                                                0, nullptr),
                CE_None);
      ASSERT_EQ(out->GetRasterBand(2)->RasterIO(GF_Read, 0, 0, w, h, alpha.data(), w, h, GDT_Byte,
                                                0, 0, nullptr),
                CE_None);
      double g[6];
      ASSERT_EQ(out->GetGeoTransform(g), CE_None);
      GDALClose(out);

      const pointfile::InverseTransform inverse = pointfile::MakeInverse(fit);
      int inside = 0, wrong = 0, wrongAlpha = 0;
      for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
          const double X = g[0] + (column + 0.5) * g[1];
          const double Y = g[3] + (row + 0.5) * g[5];
          double x = 0.0, y = 0.0;
          if (pointfile::ApplyInverse(inverse, X, Y, x, y) != pointfile::InverseStatus::Found)
            continue;
          const double c = x, r = -y;
          // GDAL's nearest takes the pixel of floor(position + 1e-10).
          const double fc = std::floor(c + 1e-10), fr = std::floor(r + 1e-10);
          if (std::fabs(c - std::round(c)) < 1e-6 || std::fabs(r - std::round(r)) < 1e-6) continue;
          const std::size_t at = static_cast<std::size_t>(row) * w + column;
          if (fc < 0 || fr < 0 || fc >= kWidth || fr >= kHeight) {
            wrongAlpha += alpha[at] != 0;
            continue;
          }
          ++inside;
          wrongAlpha += alpha[at] != 255;
          wrong += gray[at] != ScanValue(static_cast<int>(fc), static_cast<int>(fr));
        }
      }
      EXPECT_GT(inside, kWidth * kHeight);
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(wrongAlpha, 0);
    }
  }
}

TEST(ScanSystem, TheMeasuredSystemOfAScan) {
  // Without a geotransform: x = column, y = -row, (0, 0) the upper-left
  // corner; the centre of the first pixel at (0.5, -0.5).
  const exchange::GeoTransform plain = exchange::MeasuredSystem(std::nullopt);
  double x = 0.0, y = 0.0;
  exchange::ApplyGeoTransform(plain, 0.5, 0.5, x, y);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, -0.5);
  exchange::ApplyGeoTransform(plain, 640.0, 480.0, x, y);
  EXPECT_EQ(x, 640.0);
  EXPECT_EQ(y, -480.0);
  // With one: the file's own.
  const exchange::GeoTransform given{5000.0, 0.25, 0.01, 8000.0, 0.02, -0.25};
  EXPECT_EQ(exchange::MeasuredSystem(given), given);
}

TEST(ScanSystem, WorldFileLinesPlaceTheCentreOfTheFirstPixel) {
  // X = 100 + 2 x + 0.5 y, Y = 200 - 0.25 x + 3 y on a scan measured by the
  // pixel rule: column c, row r give x = c, y = -r, and the first pixel's
  // centre (0.5, -0.5) goes to (100.75, 198.375).
  pointfile::PlaneTransform fit;
  fit.A = {100.0, 2.0, 0.5, 0.0};
  fit.B = {200.0, -0.25, 3.0, 0.0};
  const std::array<double, 6> lines = exchange::WorldFileLines(
      exchange::WorldFileTransform(fit, exchange::MeasuredSystem(std::nullopt)));
  const std::array<double, 6> expected{2.0, -0.25, -0.5, -3.0, 100.75, 198.375};
  EXPECT_EQ(lines, expected);
  // The names beside the scan.
  struct Case {
    const char* scan;
    const char* worldFile;
  };
  for (const Case& c :
       {Case{"a/map.tif", "a/map.tfw"}, Case{"map.png", "map.pgw"}, Case{"MAP.JPG", "MAP.JGW"},
        Case{"a.b/map", "a.b/map.wld"}, Case{"map.x", "map.x.wld"}})
    EXPECT_EQ(exchange::WorldFileName(QString::fromLatin1(c.scan)),
              QString::fromLatin1(c.worldFile));
}

}  // namespace
}  // namespace coordconv
