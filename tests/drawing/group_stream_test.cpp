// The group-code reader and writer: records read and written back are the
// same bytes, whatever the line endings, spacing and number formats, and a
// drawing under the identity map comes out byte for byte as it went in.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A small drawing with what a writer leaves in a file: comments, codes
// padded or not, numbers in several formats, spaces after values, Greek
// text in Windows-1253 and in UTF-8, and no ending on its last line.
std::string Fixture(const std::string& end) {
  const std::string lines[] = {"999",  "made by hand",
                               "  0",  "SECTION",
                               "  2",  "HEADER",
                               "  9",  "$ACADVER",
                               "  1",  "AC1015",
                               "  9",  "$DWGCODEPAGE",
                               "  3",  "ANSI_1253",
                               "  9",  "$EXTMIN",
                               " 10",  "1e+20",
                               " 20",  "1E+20",
                               " 30",  "0",
                               "  9",  "$HANDSEED",
                               "  5",  "FF",
                               "  0",  "ENDSEC",
                               "  0",  "SECTION",
                               "  2",  "ENTITIES",
                               "  0",  "LINE",
                               "  5",  "2A",
                               "100",  "AcDbEntity",
                               "  8",  "\xD3\xD7\xC5\xC4\xC9\xCF",
                               "100",  "AcDbLine",
                               " 10",  "1.500000",
                               " 20",  "-0.25",
                               " 30",  "0.0",
                               " 11",  "+3",
                               " 21",  "4.0E+02",
                               " 31",  "0.0",
                               "1001", "APP",
                               "1000", "keep me  ",
                               "0",    "TEXT",
                               "5",    "2B",
                               "100",  "AcDbEntity",
                               "8",    "0",
                               "100",  "AcDbText",
                               "10",   "0.1",
                               "20",   "0.2",
                               "30",   "0",
                               "40",   "2.50",
                               "1",    "Κείμενο",
                               "  0",  "ENDSEC",
                               "  0",  "EOF"};
  std::string s;
  for (const std::string& l : lines) s += l + end;
  s.resize(s.size() - end.size());  // the last line without its ending
  return s;
}

// The identity, as a fit that changes nothing would be.
class Identity : public curves::PlaneMap {
 public:
  std::optional<curves::Point2> Apply(curves::Point2 p) const override { return p; }
  std::optional<Jacobian> JacobianAt(curves::Point2) const override {
    return Jacobian{1.0, 0.0, 0.0, 1.0};
  }
  MapClass Class() const override { return MapClass::Conformal; }
  int Orientation() const override { return 1; }
};

TEST(GroupStream, RecordsWrittenBackAreTheSameBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const std::string end : {"\r\n", "\n"}) {
    const std::string in = dir.filePath("in.dxf").toStdString();
    const std::string out = dir.filePath("out.dxf").toStdString();
    Spit(in, Fixture(end));
    GroupReader reader;
    ASSERT_TRUE(reader.Open(in));
    ByteWriter writer;
    ASSERT_TRUE(writer.Open(out));
    Record r;
    std::size_t records = 0;
    while (reader.Next(r)) {
      writer.Write(r.AllBytes());
      ++records;
    }
    EXPECT_FALSE(reader.Failed());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Slurp(out), Fixture(end));
    // The comment, the two sections' headings and ends, LINE, TEXT, EOF.
    EXPECT_EQ(records, 8u);
  }
}

// Records lend the reader's bytes: records longer than the read buffer (a
// polyline of 3 MB) and records across its refills come back as they were,
// and a record kept by copy keeps its bytes while the reader goes on.
TEST(GroupStream, LongRecordsAndKeptCopies) {
  QTemporaryDir dir;
  const std::string in = dir.filePath("in.dxf").toStdString();
  const std::string out = dir.filePath("out.dxf").toStdString();
  std::string polyline = "  0\r\nLWPOLYLINE\r\n  5\r\n2C\r\n 90\r\n100000\r\n";
  for (int k = 0; k < 100000; ++k)
    polyline += " 10\r\n" + std::to_string(k) + ".125\r\n 20\r\n-" + std::to_string(k) + ".5\r\n";
  std::string lines;  // 40,000 short records: 12 refills of the buffer
  for (int k = 0; k < 40000; ++k) lines += "  0\r\nPOINT\r\n  5\r\n" + std::to_string(k) + "\r\n";
  const std::string drawing =
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + lines + polyline + lines + "  0\r\nEOF";
  Spit(in, drawing);
  GroupReader reader;
  ASSERT_TRUE(reader.Open(in));
  ByteWriter writer;
  ASSERT_TRUE(writer.Open(out));
  Record r, first, kept;
  std::size_t records = 0;
  while (reader.Next(r)) {
    if (records == 1) first = r;
    if (r.Type() == "LWPOLYLINE") {
      kept = r;
      EXPECT_EQ(r.Size(), 200003u);
      EXPECT_EQ(r.Number(200001), 99999.125);
      EXPECT_EQ(r.Number(200002), -99999.5);
    }
    writer.Write(r.AllBytes());
    ++records;
  }
  EXPECT_FALSE(reader.Failed());
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(Slurp(out), drawing);
  EXPECT_EQ(records, 80003u);
  EXPECT_EQ(first.AllBytes(), "  0\r\nPOINT\r\n  5\r\n0\r\n");
  EXPECT_EQ(first.Value(1), "0");
  EXPECT_EQ(kept.AllBytes(), polyline);
  EXPECT_EQ(kept.Value(2), "100000");
  // Appending to a copy leaves the reader's bytes and the first copy alone.
  Record grown = first;
  grown.Append(8, "0", "\r\n");
  EXPECT_EQ(grown.AllBytes(), "  0\r\nPOINT\r\n  5\r\n0\r\n  8\r\n0\r\n");
  EXPECT_EQ(first.Size(), 2u);
}

// No group is longer than the read buffer (1 MB), however long its record
// may be and however large the buffer has grown for one before it: a value
// line of 2 MB is refused, at the last line read whole before it.
TEST(GroupStream, OverlongLineIsRefused) {
  QTemporaryDir dir;
  const std::string in = dir.filePath("in.dxf").toStdString();
  std::string polyline = "  0\nLWPOLYLINE\n";  // 3.6 MB: the buffer grows to 4 MB
  for (int k = 0; k < 200000; ++k) polyline += " 10\n1.0\n 20\n2.0\n";
  const std::string text = "  0\nTEXT\n  1\n" + std::string(2 << 20, 'x') + "\n  0\nENDSEC\n";
  struct Case {
    std::string before;
    std::uint64_t line;
  } const cases[] = {{"", 6}, {polyline, 6 + 800002}};
  for (const Case& c : cases) {
    Spit(in, "  0\nSECTION\n  2\nENTITIES\n" + c.before + text);
    GroupReader reader;
    ASSERT_TRUE(reader.Open(in));
    Record r;
    std::size_t records = 0;
    while (reader.Next(r)) ++records;
    ASSERT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Failed()->fault, ReadFault::TooLong);
    EXPECT_EQ(reader.Failed()->line, c.line);
    EXPECT_EQ(records, c.before.empty() ? 1u : 2u);
  }
  // A group of 1 MB less a byte, the longest, is read.
  Spit(in, "  0\nTEXT\n  1\n" + std::string((1 << 20) - 6, 'x') + "\n  0\nEOF\n");
  GroupReader reader;
  ASSERT_TRUE(reader.Open(in));
  Record r;
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.Value(1).size(), (1u << 20) - 6);
  EXPECT_TRUE(reader.Next(r));
  EXPECT_FALSE(reader.Failed());
}

TEST(GroupStream, ValuesAndNumbers) {
  QTemporaryDir dir;
  const std::string in = dir.filePath("in.dxf").toStdString();
  Spit(in, Fixture("\r\n"));
  GroupReader reader;
  ASSERT_TRUE(reader.Open(in));
  Record r;
  while (reader.Next(r) && r.Type() != "LINE") {
  }
  ASSERT_EQ(r.Type(), "LINE");
  EXPECT_EQ(r.Value(r.Find(5)), "2A");
  EXPECT_EQ(r.Number(r.Find(10)), 1.5);
  EXPECT_EQ(r.Number(r.Find(20)), -0.25);
  EXPECT_EQ(r.Number(r.Find(11)), 3.0);
  EXPECT_EQ(r.Number(r.Find(21)), 400.0);
  EXPECT_EQ(r.RawValue(r.Find(1000)), "keep me  ");
  EXPECT_EQ(r.Value(r.Find(1000)), "keep me");
  // A value replaced keeps its code line and ending; one that reads as the
  // same number keeps its text.
  Record out;
  out.AppendReplaced(r, r.Find(10), "7.25");
  out.AppendNumber(r, r.Find(20), -0.25);
  out.AppendNumber(r, r.Find(21), 0.1);
  EXPECT_EQ(out.AllBytes(), " 10\r\n7.25\r\n 20\r\n-0.25\r\n 21\r\n0.1\r\n");
}

TEST(GroupStream, ShortestNumbersReadBack) {
  struct Case {
    double v;
    const char* text;
  } const cases[] = {
      {0.1, "0.1"}, {4203318.902, "4203318.902"},      {-0.0, "0.0"},      {1e20, "1e+20"},
      {2.0, "2.0"}, {1.0 / 3.0, "0.3333333333333333"}, {5e-324, "5e-324"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.v), c.text);
    EXPECT_EQ(ParseNumber(FormatNumber(c.v)), c.v == 0.0 ? 0.0 : c.v);
  }
  for (const char* bad : {"", "1,5", "1.5x", "--1", "0x10"}) EXPECT_FALSE(ParseNumber(bad)) << bad;
}

TEST(GroupStream, IdentityMapWritesTheDrawingBackByteForByte) {
  QTemporaryDir dir;
  const Identity identity;
  for (const std::string end : {"\r\n", "\n"}) {
    const std::string in = dir.filePath("in.dxf").toStdString();
    const std::string out = dir.filePath("out.dxf").toStdString();
    Spit(in, Fixture(end) + end);
    DrawingRequest request;
    request.input = in;
    request.output = out;
    request.map = &identity;
    const auto written = TransformDrawing(request);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->entities, 2u);
    EXPECT_EQ(Slurp(out), Fixture(end) + end);
  }
}

// A map that bends lines: X = x + 0.01 x y, Y = y.
class Bending : public curves::PlaneMap {
 public:
  std::optional<curves::Point2> Apply(curves::Point2 p) const override {
    return curves::Point2{p.x + 0.01 * p.x * p.y, p.y};
  }
  std::optional<Jacobian> JacobianAt(curves::Point2 p) const override {
    return Jacobian{1.0 + 0.01 * p.y, 0.01 * p.x, 0.0, 1.0};
  }
  MapClass Class() const override { return MapClass::General; }
  int Orientation() const override { return 1; }
};

// Into a file the drawing is written in one pass; into a FIFO, which is
// written from start to end, in two. Both give the same bytes, the header's
// extents and seed among them, also when the image makes new entities (the
// line rises: a 3-D polyline, its vertices with new handles).
TEST(GroupStream, OnePassAndTwoPassesWriteTheSameBytes) {
  QTemporaryDir dir;
  const Identity identity;
  const Bending bending;
  std::string rising = Fixture("\n");
  const std::string flat = " 31\n0.0\n1001";
  ASSERT_NE(rising.find(flat), std::string::npos);
  rising.replace(rising.find(flat), flat.size(), " 31\n5.0\n1001");
  const std::string in = dir.filePath("in.dxf").toStdString();
  const std::string file = dir.filePath("out.dxf").toStdString();
  const std::string fifo = dir.filePath("out.fifo").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const curves::PlaneMap* map;
    std::string drawing;
    bool madeEntities;
  } const cases[] = {{&identity, Fixture("\n"), false}, {&bending, rising, true}};
  for (const Case& c : cases) {
    Spit(in, c.drawing);
    DrawingRequest request;
    request.input = in;
    request.map = c.map;
    request.output = file;
    const auto one = TransformDrawing(request);
    ASSERT_TRUE(one);
    std::string streamed;
    std::thread reader([&] { streamed = Slurp(fifo); });
    request.output = fifo;
    const auto two = TransformDrawing(request);
    reader.join();
    ASSERT_TRUE(two);
    EXPECT_EQ(one->made, two->made);
    EXPECT_EQ(one->made > 0, c.madeEntities);
    EXPECT_EQ(Slurp(file), streamed);
    EXPECT_EQ(Slurp(file).find("$HANDSEED\n  5\nFF\n") == std::string::npos, c.madeEntities);
  }
}

TEST(GroupStream, RefusedFiles) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("bad.dxf").toStdString();
  struct Case {
    std::string bytes;
    ReadFault fault;
  } const cases[] = {
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest", ReadFault::Binary},
      {"  0\nSECTION\nten\nvalue\n", ReadFault::BadCode},
      {"  0\nSECTION\n  2\n", ReadFault::Truncated},
      {"  0\nSECTION\n 1 0\nvalue\n", ReadFault::BadCode},
      {"  0\nSECTION\n+2\nvalue\n", ReadFault::BadCode},
      {"  0\nSECTION\n 12345678901\nvalue\n", ReadFault::BadCode},
  };
  for (const Case& c : cases) {
    Spit(path, c.bytes);
    GroupReader reader;
    Record r;
    if (reader.Open(path))
      while (reader.Next(r)) {
      }
    ASSERT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Failed()->fault, c.fault);
  }
  Spit(path, "id,x,y\n1,2,3\n");
  EXPECT_FALSE(LooksLikeDxf(path));
  Spit(path, Fixture("\n"));
  EXPECT_TRUE(LooksLikeDxf(path));
}

}  // namespace
}  // namespace coordconv::drawing
