// Point files through the streaming transformation: what passes through byte
// for byte, which fields are replaced, refused lines that leave nothing
// behind, the inverse and its fold, outputs that are not plain files, and the
// same output on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "pointfile/PointFile.h"
#include "tests/fuzz/PointInvariants.h"

#if __has_include(<sched.h>)
#include <sched.h>
#endif

namespace coordconv::pointfile {
namespace {

namespace fs = std::filesystem;

// X = x + 1000, Y = y + 2000: the expected outputs can be written by hand.
PlaneTransform Shift() { return fuzzing::ShiftTransform(); }

class PointFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("coordconv-pointfile-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Transforms `bytes`; the output's content, or "<none>" when there is
  // no output file.
  std::string Run(const std::string& bytes, Options o = {}, const PlaneTransform& t = Shift(),
                  Result* result = nullptr) const {
    const fs::path in = Write("in.txt", bytes);
    const fs::path out = dir_ / "out.txt";
    fs::remove(out);
    const Result r = TransformFile(in, out, t, o);
    if (result != nullptr) *result = r;
    return fs::exists(out) ? Read(out) : "<none>";
  }

  fs::path dir_;
};

struct PassCase {
  const char* name;
  std::string in;
  std::string out;
  int xColumn = 0, yColumn = 0, decimals = 3;
};

TEST_F(PointFileTest, OnlyTheCoordinatesChange) {
  const PassCase cases[] = {
      {"header, comments, blank lines, identifiers, heights, codes, CR LF",
       "id,x,y,h,code\r\n# job 17\r\n\r\n101,1.5,2.25,12.30,tree\r\n  # indented\r\n"
       "P2,3,4,0,\r\n",
       "id,x,y,h,code\r\n# job 17\r\n\r\n101,1001.500,2002.250,12.30,tree\r\n  # indented\r\n"
       "P2,1003.000,2004.000,0,\r\n"},
      {"semicolons, blanks around fields kept", "1 ; 10 ;20 ; a b\n",
       "1 ; 1010.000 ;2020.000 ; a b\n"},
      {"tabs", "7\t-1\t-2\tx\n8\t1e2\t+5\n", "7\t999.000\t1998.000\tx\n8\t1100.000\t2005.000\n"},
      {"blanks, runs of them kept", "  5   1   2    h=3\n", "  5   1001.000   2002.000    h=3\n"},
      {"x y without identifier: first field not an integer", "1.5,2\n3,4\n",
       "1001.500,2002.000\n1003.000,2004.000\n"},
      {"two integer fields are x y", "10 20\n", "1010.000 2020.000\n"},
      {"Windows-1253 and UTF-8 bytes, a byte-order mark, no final line end",
       "\xEF\xBB\xBF"
       "1,1,1,\xC4\xE5\xED\xF4\xF1\xEF\r\n2,2,2,Δέντρο",
       "\xEF\xBB\xBF"
       "1,1001.000,2001.000,\xC4\xE5\xED\xF4\xF1\xEF\r\n2,1002.000,2002.000,Δέντρο"},
      {"columns chosen, in either order", "a,b,1,2,c\n", "a,b,2001.000,1002.000,c\n", 4, 3},
      {"columns chosen: the header is the first line that is not numeric there",
       "n;h;E;N\n1;5;10;20\n", "n;h;E;N\n1;5;1010.000;2020.000\n", 3, 4},
      {"no decimals", "1,0.5,1.5\n", "1,1000,2002\n", 0, 0, 0},
      {"six decimals", "1,0.1234567,0\n", "1,1000.123457,2000.000000\n", 0, 0, 6},
      {"only a header and comments", "x y\n# none\n", "x y\n# none\n"},
      {"an empty file", "", ""},
  };
  for (const PassCase& c : cases) {
    Options o;
    o.xColumn = c.xColumn;
    o.yColumn = c.yColumn;
    o.decimals = c.decimals;
    Result r;
    EXPECT_EQ(Run(c.in, o, Shift(), &r), c.out) << c.name;
    EXPECT_EQ(StopOf(r), std::nullopt) << c.name;
  }
}

struct BadCase {
  const char* name;
  std::string in;
  std::uint64_t line;
  std::string text;
};

TEST_F(PointFileTest, ARefusedLineLeavesNothingBehind) {
  const BadCase cases[] = {
      {"a letter in x", "id,x,y\n1,2,3\n2,2a,3\n", 3, "2,2a,3"},
      {"a missing y", "1 2 3\n\n4 5\r\n", 3, "4 5"},
      {"a decimal comma", "1;2;3\n2;2,5;3\r\n", 2, "2;2,5;3"},
      {"a second header", "E,N\n1.5,2\nE,N\n", 3, "E,N"},
      {"not a number", "0,0,0\n1,nan,2\n", 2, "1,nan,2"},
      {"too large a number", "0,0,0\n1,1e999,2\n", 2, "1,1e999,2"},
      {"a first line whose coordinates are not words is data, refused too", "1,nan,2\n1,nan,2\n", 1,
       "1,nan,2"},
  };
  for (const BadCase& c : cases) {
    const fs::path out = Write("existing.txt", "keep me\n");
    const Result r = TransformFile(Write("in.txt", c.in), out, Shift(), {});
    EXPECT_EQ(StopOf(r), Failure::Kind::BadLine) << c.name;
    EXPECT_EQ(r.error().line, c.line) << c.name;
    EXPECT_EQ(r.error().text, c.text) << c.name;
    EXPECT_EQ(Read(out), "keep me\n") << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
        << c.name << ": a temporary file was left";
  }

  // A refused line far into a file that several threads work on.
  std::string big;
  for (int i = 1; i <= 100000; ++i) big += std::to_string(i) + ",100.25,200.5,code\n";
  big += "100001,1O0.25,200.5,code\n";
  Options o;
  o.threads = 4;
  Result r;
  EXPECT_EQ(Run(big, o, Shift(), &r), "<none>");
  EXPECT_EQ(r.error().line, 100001u);
  EXPECT_EQ(r.error().fault, LineFault::NotNumbers);

  std::string longLine(kMaxLineBytes + 10, 'x');
  EXPECT_EQ(Run("1,2,3\n" + longLine + "\n", o, Shift(), &r), "<none>");
  EXPECT_EQ(r.error().fault, LineFault::TooLong);
  EXPECT_EQ(r.error().line, 2u);
}

TEST_F(PointFileTest, MissingFileCancelAndUnwritableOutput) {
  EXPECT_EQ(StopOf(TransformFile(dir_ / "none.txt", dir_ / "out.txt", Shift(), {})),
            Failure::Kind::CannotRead);
  std::string comments;
  for (int i = 0; i < 20000; ++i) comments += std::string(99, '#') + "\n";
  const fs::path in = Write("in.txt", comments + "1,2,3\n");
  EXPECT_EQ(StopOf(TransformFile(in, dir_ / "no" / "out.txt", Shift(), {})),
            Failure::Kind::CannotWrite);
  const Result r = TransformFile(in, dir_ / "out.txt", Shift(), {},
                                 [](std::uint64_t, std::uint64_t) { return false; });
  EXPECT_EQ(StopOf(r), Failure::Kind::Cancelled);
  EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

// Realistic national-grid fits: measured local coordinates to a grid of
// millions of metres.
PlaneTransform Model(int kind) {
  PlaneTransform t;
  const double a = 0.999912, b = 0.0123;
  t.A = {475123.456, a, -b, 0};
  t.B = {4201234.567, b, a, 0};
  if (kind >= 2) t.A[2] = -0.0131, t.B[1] = 0.0119;
  if (kind == 3) t.A[3] = 2.1e-7, t.B[3] = -1.7e-7;
  t.startX = 1500.0;
  t.startY = 1200.0;
  return t;
}

TEST_F(PointFileTest, ForwardThenInverseReturnsThePoints) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> coordinate(-500.0, 3500.0);
  std::string points;
  std::vector<std::pair<double, double>> xy;
  for (int i = 1; i <= 20000; ++i) {
    const double x = std::round(coordinate(random) * 1000.0) / 1000.0;
    const double y = std::round(coordinate(random) * 1000.0) / 1000.0;
    xy.emplace_back(x, y);
    char line[80];
    std::snprintf(line, sizeof line, "%d,%.3f,%.3f,h\r\n", i, x, y);
    points += line;
  }
  for (const int kind : {1, 2, 3}) {
    for (const unsigned threads : {1u, 3u}) {
      Options forward;
      forward.decimals = 9;
      forward.threads = threads;
      const std::string there = Run(points, forward, Model(kind));
      Options inverse = forward;
      inverse.inverse = true;
      Result r;
      const std::string back = Run(there, inverse, Model(kind), &r);
      ASSERT_EQ(StopOf(r), std::nullopt);
      ASSERT_EQ(SummaryOf(r).points, xy.size());
      std::istringstream lines(back);
      std::string line;
      double worst = 0.0;
      for (const auto& [x, y] : xy) {
        std::getline(lines, line);
        double bx = 0.0, by = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%*d,%lf,%lf,h", &bx, &by), 2) << line;
        worst = std::max({worst, std::fabs(bx - x), std::fabs(by - y)});
      }
      // 1e-6 m; the forward output's 9 decimals already stand for 5e-10.
      EXPECT_LT(worst, 1e-6) << "model " << kind << ", threads " << threads;
    }
  }
}

// A bilinear map folds over where its Jacobian vanishes; a point beyond
// the fold has no inverse near the start and is refused by number.
TEST_F(PointFileTest, AnInverseThatDoesNotConvergeIsRefused) {
  PlaneTransform t;
  t.A = {0, 1, 0, 1};
  t.B = {0, 0, 1, 1};
  Options o;
  o.inverse = true;
  Result r;
  // x + x y = y + x y = -1 has no real solution.
  EXPECT_EQ(Run("1,0.5,0.5\n2,-1,-1\n", o, t, &r), "<none>");
  EXPECT_EQ(r.error().fault, LineFault::NoInverse);
  EXPECT_EQ(r.error().line, 2u);
}

// X = x + x y, Y = y + x y, the bilinear fit of the unit square's corners
// (0,0) (1,0) (0,1) (1,1) onto (0,0) (1,0) (0,1) (2,2), started from their
// centroid. det J = 1 + x + y: the fold is the line x + y = -1, and every
// reference point with a preimage has two, one on either side (by hand:
// x = y + X - Y, y^2 + (1 + X - Y) y - Y = 0).
PlaneTransform Fold() {
  PlaneTransform t;
  t.A = {0, 1, 0, 1};
  t.B = {0, 0, 1, 1};
  t.startX = 0.5;
  t.startY = 0.5;
  return t;
}

// X = x + x y, Y = y, the fit of the same corners onto (0,0) (1,0) (0,1)
// (2,1): det J = 1 + y, the fold is y = -1, and each reference point off
// Y = -1 has one preimage, x = X / (1 + Y), y = Y; those with Y < -1 lie
// beyond the fold.
PlaneTransform HalfFold() {
  PlaneTransform t = Fold();
  t.B = {0, 0, 1, 0};
  return t;
}

// The inverse is the root on the centroid's side of the fold, however far
// out; a point whose only preimage lies beyond the fold is refused as such,
// one with none as having no inverse.
TEST_F(PointFileTest, TheBilinearInverseIsTheRootOnTheCentroidsSide) {
  struct Case {
    const char* name;
    PlaneTransform t;
    const char* in;
    const char* out;  // "<none>" when refused
    LineFault fault;  // of a refused line
  };
  const Case cases[] = {
      // (3, 1), det J = 5; the other root (-2, -4), det J = -5.
      {"near the control points", Fold(), "1,6,4\n", "1,3.000,1.000\n", LineFault::NoInverse},
      // (9, -1), det J = 9; the other root (0, -10), det J = -9, is where
      // Newton's method from the centroid goes.
      {"far out, across from the other root", Fold(), "1,0,-10\n", "1,9.000,-1.000\n",
       LineFault::NoInverse},
      // y^2 + (1 + 1e6) y = 0: (1e6, 0), det J = 1 + 1e6; the other root
      // (-1, -1000001).
      {"a million out", Fold(), "1,1000000,0\n", "1,1000000.000,0.000\n", LineFault::NoInverse},
      // X = Y = -1: y^2 + y + 1 = 0 has no real root.
      {"no preimage", Fold(), "1,-1,-1\n", "<none>", LineFault::NoInverse},
      {"on the centroid's side of a half fold", HalfFold(), "1,6,2\n", "1,2.000,2.000\n",
       LineFault::NoInverse},
      // (-3, -2), det J = -1: the only preimage.
      {"beyond a half fold", HalfFold(), "1,3,-2\n", "<none>", LineFault::BeyondFold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.inverse = true;
    Result r;
    EXPECT_EQ(Run(c.in, o, c.t, &r), c.out);
    if (std::string(c.out) == "<none>") {
      ASSERT_EQ(StopOf(r), Failure::Kind::BadLine);
      EXPECT_EQ(r.error().fault, c.fault);
      EXPECT_EQ(r.error().line, 1u);
    } else {
      EXPECT_EQ(StopOf(r), std::nullopt);
    }
  }
}

// The national-grid bilinear fit far outside its control area (up to
// 10,000 km, where its fold lies some 5,000 km out): every point on the
// centroid's side of the fold comes back within 1e-9 of the coordinates'
// size; a point beyond the fold comes back as the other root, on the
// centroid's side, that maps forward onto the same reference point.
TEST_F(PointFileTest, TheBilinearInverseNeverGivesTheRootBeyondTheFold) {
  const PlaneTransform t = Model(3);
  const InverseTransform inverse = MakeInverse(t);
  auto det = [&t](double x, double y) {
    return (t.A[1] + t.A[3] * y) * (t.B[2] + t.B[3] * x) -
           (t.A[2] + t.A[3] * x) * (t.B[1] + t.B[3] * y);
  };
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
  int mirrored = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = coordinate(random), y = coordinate(random);
    double X = 0.0, Y = 0.0, bx = 0.0, by = 0.0;
    ASSERT_TRUE(Forward(t, x, y, X, Y));
    const InverseStatus status = ApplyInverse(inverse, X, Y, bx, by);
    const double size = std::max({1.0, std::fabs(x), std::fabs(y)});
    if (det(x, y) <= 0.0) {
      // Beyond the fold itself (det J = 1 at the centroid).
      if (status != InverseStatus::Found) continue;
      EXPECT_GT(det(bx, by), 0.0) << x << " " << y;
      double FX = 0.0, FY = 0.0;
      ASSERT_TRUE(Forward(t, bx, by, FX, FY));
      const double reach = std::max({1.0, std::fabs(X), std::fabs(Y)});
      EXPECT_LE(std::max(std::fabs(FX - X), std::fabs(FY - Y)), 1e-9 * reach) << x << " " << y;
      ++mirrored;
      continue;
    }
    ASSERT_EQ(status, InverseStatus::Found) << x << " " << y;
    ASSERT_LE(std::max(std::fabs(bx - x), std::fabs(by - y)), 1e-9 * size) << x << " " << y;
  }
  EXPECT_GT(mirrored, 0) << "no point beyond the fold";
}

struct ColumnsCase {
  const char* name;
  std::string in;
  int xColumn, yColumn;
  std::uint64_t line;
  LineFault fault;
  int columns;
};

TEST_F(PointFileTest, ColumnsBeyondALineAreRefusedWithItsNumberOfColumns) {
  const ColumnsCase cases[] = {
      {"a data line short of the columns", "1,2,3,4,5\n6,7,8\n", 4, 5, 2, LineFault::TooFewColumns,
       3},
      {"no line has them: the first, no header, is refused", "1,2,3\n4,5,6\n", 4, 5, 1,
       LineFault::TooFewColumns, 3},
      {"one column, blanks", "a b c d\n1 2 3 4\n7\n", 3, 4, 3, LineFault::TooFewColumns, 1},
      {"columns there, not numbers", "1,2,3,4\n5,6,x,8\n", 3, 4, 2, LineFault::NotNumbers, 0},
  };
  for (const ColumnsCase& c : cases) {
    Options o;
    o.xColumn = c.xColumn;
    o.yColumn = c.yColumn;
    Result r;
    EXPECT_EQ(Run(c.in, o, Shift(), &r), "<none>") << c.name;
    EXPECT_EQ(r.error().line, c.line) << c.name;
    EXPECT_EQ(r.error().fault, c.fault) << c.name;
    if (c.fault == LineFault::TooFewColumns) {
      EXPECT_EQ(r.error().columns, c.columns) << c.name;
    }
  }
}

// A folder, or a chain of links that returns to itself, is no output; the
// chain's links are left as they were.
TEST_F(PointFileTest, AFolderOrALoopOfLinksIsNotWritten) {
  const fs::path in = Write("in.txt", "1,2,3\n");
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(StopOf(TransformFile(in, dir_ / "folder", Shift(), {})), Failure::Kind::CannotWrite);
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  EXPECT_EQ(StopOf(TransformFile(in, dir_ / "a", Shift(), {})), Failure::Kind::CannotWrite);
  EXPECT_EQ(fs::read_symlink(dir_ / "a"), "b");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

#ifdef CPU_COUNT
// The default thread count is the CPUs this thread may run on, not the
// machine's: here the test narrows its own affinity to one and to two CPUs.
TEST_F(PointFileTest, TheDefaultThreadsFollowTheAffinity) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  EXPECT_EQ(DefaultThreads(), std::min<unsigned>(static_cast<unsigned>(cpus.size()), 8u));
  for (const std::size_t n : {std::size_t{1}, std::size_t{2}}) {
    if (cpus.size() < n) break;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    EXPECT_EQ(DefaultThreads(), n);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}
#endif

TEST_F(PointFileTest, AnyNumberOfThreadsWritesTheSameFile) {
  std::string points = "id x y\n";
  std::mt19937 random(11);
  for (int i = 1; i <= 60000; ++i) {
    points += std::to_string(i) + " " + std::to_string(random() % 100000) + "." +
              std::to_string(random() % 1000) + " " + std::to_string(random() % 100000) + ".5";
    points += i % 7 == 0 ? " # note\n" : "\n";
    if (i % 5000 == 0) points += "# block\n\n";
  }
  Options one;
  one.threads = 1;
  const std::string expected = Run(points, one, Model(2));
  ASSERT_NE(expected, "<none>");
  for (const unsigned threads : {2u, 3u, 8u, 15u}) {
    Options o;
    o.threads = threads;
    EXPECT_EQ(Run(points, o, Model(2)), expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace coordconv::pointfile
