// A dataset's transform tells its progress, and stops when told to,
// leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "exchange/Dataset.h"
#include "tests/exchange/GdalDataset.h"
#include "tests/support/FolderTest.h"

namespace coordconv {
namespace {

class DatasetProgress : public testing::FolderTest {
 protected:
  void SetUp() override {
    testing::FolderTest::SetUp();
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
    GDALAllRegister();
    // 3000 points in one layer: the progress is told every 1024.
    const testing::GdalDataset ds = testing::CreateDataset("GPKG", Path("points.gpkg"));
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->CreateLayer("σημεία", nullptr, wkbPoint, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->StartTransaction(), OGRERR_NONE);
    for (int k = 0; k < 3000; ++k) {
      OGRFeature f(layer->GetLayerDefn());
      f.SetGeometryDirectly(new OGRPoint(1000.0 + k, 2000.0 + k));
      ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
    ASSERT_EQ(layer->CommitTransaction(), OGRERR_NONE);
  }

  exchange::DatasetRequest Request(const QString& output) const {
    exchange::DatasetRequest r;
    r.dataset = Path("points.gpkg");
    r.output = Path(output);
    // X = 2 x + 10, Y = 2 y + 20.
    r.transform.A = {10.0, 2.0, 0.0, 0.0};
    r.transform.B = {20.0, 0.0, 2.0, 0.0};
    return r;
  }
};

TEST_F(DatasetProgress, IsToldAsTheFeaturesGoAndStopsWhenTold) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
  exchange::DatasetRequest request = Request(QStringLiteral("all.gpkg"));
  request.progress = [&told](std::uint64_t done, std::uint64_t total) {
    told.emplace_back(done, total);
    return true;
  };
  const auto written = exchange::TransformDataset(request);
  ASSERT_TRUE(written.has_value()) << written.error().reason.toStdString();
  EXPECT_EQ(written->features, 3000u);
  EXPECT_EQ(told,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1024, 3000}, {2048, 3000}}));

  told.clear();
  request = Request(QStringLiteral("stopped.gpkg"));
  request.progress = [&told](std::uint64_t done, std::uint64_t total) {
    told.emplace_back(done, total);
    return false;
  };
  const auto stopped = exchange::TransformDataset(request);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, exchange::DatasetFailure::Kind::Cancelled);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(Path("stopped.gpkg")));
  QStringList left =
      QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  left.removeAll(QStringLiteral("points.gpkg"));
  left.removeAll(QStringLiteral("all.gpkg"));
  EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

}  // namespace
}  // namespace coordconv
