// A drawing's transform tells how far each pass has come, and stops when
// told, leaving nothing behind: not the output, not its temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::drawing {
namespace {

namespace fs = std::filesystem;

class DrawingProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    input_ = Path("lines.dxf");
    // 5000 lines: some 5000 records, the progress told at every 4096th.
    std::ofstream f(input_, std::ios::binary);
    f << "  0\nSECTION\n  2\nENTITIES\n";
    for (int k = 0; k < 5000; ++k)
      f << "  0\nLINE\n  5\n"
        << std::hex << (0x100 + k) << std::dec << "\n  8\n0\n 10\n"
        << k << ".0\n 20\n0.0\n 11\n"
        << k << ".5\n 21\n1.0\n";
    f << "  0\nENDSEC\n  0\nEOF\n";
    // X = 2 x + 10, Y = 2 y + 20.
    pointfile::PlaneTransform t;
    t.A = {10.0, 2.0, 0.0, 0.0};
    t.B = {20.0, 0.0, 2.0, 0.0};
    map_ = curves::ForwardMap(t);
  }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  DrawingRequest Request(const char* output) const {
    DrawingRequest r;
    r.input = input_;
    r.output = Path(output);
    r.map = map_.get();
    return r;
  }

  QTemporaryDir dir_;
  std::string input_;
  std::unique_ptr<curves::PlaneMap> map_;
};

TEST_F(DrawingProgress, IsToldAsThePassGoesAndStopsWhenTold) {
  std::vector<double> told;
  DrawingRequest request = Request("all.dxf");
  request.progress = [&told](double part) {
    told.push_back(part);
    return true;
  };
  ASSERT_TRUE(TransformDrawing(request).has_value());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_GT(told[0], 0.5);
  EXPECT_LT(told[0], 1.0);

  request = Request("stopped.dxf");
  int calls = 0;
  request.progress = [&calls](double) {
    ++calls;
    return false;
  };
  const auto stopped = TransformDrawing(request);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().fault, DrawingFault::Cancelled);
  EXPECT_EQ(calls, 1);
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_.path().toStdString()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"all.dxf", "lines.dxf"}));
}

}  // namespace
}  // namespace coordconv::drawing
