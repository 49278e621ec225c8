// The drawing fuzzer's seeds and findings (tests/fuzz/corpus/drawing)
// through the checks the fuzz target asserts, each under every one of its
// maps; and each finding as a small drawing of its own, with what the
// transform must make of it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "pointfile/PlaneTransform.h"
#include "tests/fuzz/DrawingInvariants.h"
#include "tests/support/TestFiles.h"

namespace coordconv::drawing {
namespace {

TEST(DrawingFuzzer, SeedsAndFindingsKeepTheInvariantsUnderEveryMap) {
  const QFileInfoList inputs =
      QDir(testing::SourcePath(QStringLiteral("tests/fuzz/corpus/drawing")))
          .entryInfoList(QDir::Files, QDir::Name);
  ASSERT_GE(inputs.size(), 10);
  for (const QFileInfo& input : inputs) {
    QByteArray bytes = testing::ReadBytes(input.filePath());
    ASSERT_FALSE(bytes.isEmpty()) << input.fileName().toStdString();
    for (int map = 0; map < fuzzing::kDrawingMaps; ++map) {
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      bytes[0] = static_cast<char>('0' + map);
      EXPECT_EQ(fuzzing::CheckDrawing(std::string_view(bytes.constData(), bytes.size()),
                                      dir.path().toStdString()),
                "")
          << input.fileName().toStdString() << " under map " << map;
    }
  }
}

class DrawingFinding : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // The drawing `text` under the common form of `A` and `B`.
  Expected<DrawingWritten, DrawingFailure> Transform(const std::string& text,
                                                     const std::array<double, 4>& A,
                                                     const std::array<double, 4>& B) {
    std::ofstream(Path("in.dxf"), std::ios::binary) << text;
    pointfile::PlaneTransform t;
    t.A = A;
    t.B = B;
    const std::unique_ptr<curves::PlaneMap> map = curves::ForwardMap(t);
    DrawingRequest request;
    request.input = Path("in.dxf");
    request.output = Path("out.dxf");
    request.map = map.get();
    return TransformDrawing(request);
  }
  // The drawing under X = 2 x + 10, Y = 2 y + 20 (or the identity): the
  // output, or "failed".
  std::string Transformed(const std::string& text, bool identity) {
    const auto done = identity ? Transform(text, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0})
                               : Transform(text, {10.0, 2.0, 0.0, 0.0}, {20.0, 0.0, 2.0, 0.0});
    return done ? Read(Path("out.dxf")) : "failed";
  }

  QTemporaryDir dir_;
};

// Two header sections, as a drawing joined from two might have: the one
// pass held the first back to write it with the new extents, and the
// second took its place, so that the first was lost. Each is written now,
// the extents of both made those of the image.
TEST_F(DrawingFinding, ASecondHeaderSectionLosesNeitherHeader) {
  const std::string first =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  9\n$INSBASE\n 10\n1.0\n 20\n"
      "2.0\n  0\nENDSEC\n";
  const std::string second =
      "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n0.0\n 20\n0.0\n  9\n$EXTMAX\n 10\n5.0\n"
      " 20\n5.0\n  0\nENDSEC\n";
  const std::string entities =
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2F\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n"
      "5.0\n 21\n5.0\n  0\nENDSEC\n  0\nEOF\n";
  const std::string drawing = first + second + entities;
  EXPECT_EQ(Transformed(drawing, true), drawing);
  EXPECT_EQ(Transformed(drawing, false),
            "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  9\n$INSBASE\n 10\n12.0\n"
            " 20\n24.0\n  0\nENDSEC\n"
            "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n10.0\n 20\n20.0\n  9\n$EXTMAX\n"
            " 10\n20.0\n 20\n30.0\n  0\nENDSEC\n"
            "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2F\n  8\n0\n 10\n10.0\n 20\n20.0\n"
            " 11\n20.0\n 21\n30.0\n  0\nENDSEC\n  0\nEOF\n");
}

// A SPLINE whose degree (group 71) lies beyond an int's range: under a map
// that bends it the degree was converted to an int as it was, which is
// undefined (clang's UBSan in the fuzz build stops at it, and make fuzz
// replays the finding first; g++'s in make test-asan does not check
// conversions). Such a spline is refused by name, as one of a degree below
// 1 is.
TEST_F(DrawingFinding, ASplineOfADegreeNoIntHoldsIsRefused) {
  for (const char* degree : {"3.1e+21", "-3.1e+21", "1e308", "0.5"}) {
    const std::string drawing =
        std::string("  0\nSECTION\n  2\nENTITIES\n  0\nSPLINE\n  5\n4A\n  8\n0\n 71\n") + degree +
        "\n 72\n8\n 73\n4\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n"
        " 40\n1.0\n 40\n1.0\n 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n2.0\n 10\n3.0\n 20\n2.0\n"
        " 10\n4.0\n 20\n0.0\n  0\nENDSEC\n  0\nEOF\n";
    // X = x + 1e-6 x y: a bilinear, which bends the spline.
    const auto done = Transform(drawing, {0.0, 1.0, 0.0, 1e-6}, {0.0, 0.0, 1.0, 0.0});
    ASSERT_FALSE(done.has_value()) << degree;
    EXPECT_EQ(done.error().fault, DrawingFault::Refused) << degree;
    EXPECT_EQ(done.error().handles, std::vector<std::string>{"4A"}) << degree;
    EXPECT_EQ(done.error().types, std::vector<std::string>{"SPLINE"}) << degree;
  }
  // Of degree 3 the same spline is taken.
  const std::string three =
      "  0\nSECTION\n  2\nENTITIES\n  0\nSPLINE\n  5\n4A\n  8\n0\n 71\n3\n 72\n8\n 73\n4\n"
      " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n"
      " 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n2.0\n 10\n3.0\n 20\n2.0\n 10\n4.0\n 20\n0.0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  EXPECT_TRUE(Transform(three, {0.0, 1.0, 0.0, 1e-6}, {0.0, 0.0, 1.0, 0.0}).has_value());
}

// A coordinate, a length or an extrusion that does not read as a number:
// the entity took it as 0 (or its default) and wrote its image over it, so
// that the text was lost. The entity is refused by name now; the groups
// of other codes (a layer, a text) are not numbers to be read.
TEST_F(DrawingFinding, AnEntityWithANumberThatIsNoneIsRefused) {
  const std::string before = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2F\n  8\n0\n";
  const std::string after = "  0\nENDSEC\n  0\nEOF\n";
  for (const char* groups : {" 10\n1e+\xb1"
                             "0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n",
                             " 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n\n",
                             " 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n 39\n1,5\n",
                             " 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n220\nzero\n"}) {
    const auto done =
        Transform(before + groups + after, {10.0, 2.0, 0.0, 0.0}, {20.0, 0.0, 2.0, 0.0});
    ASSERT_FALSE(done.has_value()) << groups;
    EXPECT_EQ(done.error().fault, DrawingFault::Refused) << groups;
    EXPECT_EQ(done.error().handles, std::vector<std::string>{"2F"}) << groups;
  }
  // Extended data after the entity's own groups is not read.
  EXPECT_EQ(Transformed(before + " 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n1001\nAPP\n1040\nx\n" +
                            "  8\nLayer\n" + after,
                        false),
            before + " 10\n10.0\n 20\n20.0\n 11\n20.0\n 21\n30.0\n1001\nAPP\n1040\nx\n" +
                "  8\nLayer\n" + after);
}

// A drawing that ends without its EOF and without the last line's ending,
// in an entity that the map makes into another: the groups appended after
// that line ran into it, and the output did not read back. The last line
// is ended before anything follows it; when nothing does, it is left as
// it was.
TEST_F(DrawingFinding, GroupsAfterALastLineWithoutItsEndingGetALineOfTheirOwn) {
  const std::string drawing =
      "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n  5\n2F\n 10\n1.0\n 20\n2.0\n 40\n1.0\n"
      "  8\nlayer";
  EXPECT_EQ(Transformed(drawing, true), drawing);
  // X = 2 x, Y = y: the circle becomes an ellipse.
  ASSERT_TRUE(Transform(drawing, {0.0, 2.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}).has_value());
  const std::string out = Read(Path("out.dxf"));
  EXPECT_NE(out.find("  8\nlayer\n100\nAcDbEllipse\n"), std::string::npos) << out;
  EXPECT_TRUE(fuzzing::ReadRecords(Path("out.dxf")).has_value()) << out;
}

// Flags, counts and kinds read from numbers beyond the range of the whole
// number they were converted to (undefined, as above): a POLYLINE's and a
// VERTEX's flags, a HATCH path's flags. Such a value is read as 0 now,
// which makes an open polyline and a path of edges.
TEST_F(DrawingFinding, FlagsBeyondAWholeNumbersRangeReadAsZero) {
  const std::string polyline =
      "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  5\n2F\n  8\n0\n 66\n1\n 10\n0.0\n"
      " 20\n0.0\n 70\n1e+20\n  0\nVERTEX\n  5\n30\n  8\n0\n 10\n0.0\n 20\n0.0\n 70\n"
      "-1e+300\n  0\nVERTEX\n  5\n31\n  8\n0\n 10\n4.0\n 20\n3.0\n  0\nSEQEND\n  5\n32\n"
      "  8\n0\n  0\nENDSEC\n  0\nEOF\n";
  const std::string hatch =
      "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  5\n2F\n  8\n0\n 10\n0.0\n 20\n0.0\n"
      " 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n"
      " 92\n1e+30\n 93\n1\n 72\n2\n 10\n5.0\n 20\n5.0\n 40\n2\n 50\n0\n 51\n360\n 73\n1\n"
      " 97\n0\n 75\n0\n 76\n1\n 98\n0\n  0\nENDSEC\n  0\nEOF\n";
  // X = x + 1e-6 x y, a bilinear, under which the polyline is densified;
  // X = 2 x, an affine, under which the hatch's arc is an elliptic arc.
  const struct {
    const std::string& drawing;
    double xy;
  } cases[] = {{polyline, 1e-6}, {polyline, 0.0}, {hatch, 0.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Transform(c.drawing, {0.0, c.xy > 0.0 ? 1.0 : 2.0, 0.0, c.xy}, {0.0, 0.0, 1.0, 0.0})
                    .has_value())
        << c.xy << "\n"
        << c.drawing;
    EXPECT_TRUE(fuzzing::ReadRecords(Path("out.dxf")).has_value()) << c.drawing;
  }
}

}  // namespace
}  // namespace coordconv::drawing
