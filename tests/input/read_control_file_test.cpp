#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include "files/Cp1253.h"
#include "input/ReadControlFile.h"
#include "state/ProgramState.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::FakeWindowing;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

struct Record {
  std::int32_t id;
  double x;
  double y;
};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The first field in which two states differ, or an empty text. Doubles are
// compared bit for bit.
std::string FirstDifference(const ProgramState& a, const ProgramState& b) {
  auto at = [](const char* name, int k) {
    return std::string(name) + "(" + std::to_string(k) + ")";
  };
  for (int k = 0; k <= kPointTableLast; ++k) {
    if (a.PointId[k] != b.PointId[k]) return at("PointId", k);
    if (!SameBits(a.PointX[k], b.PointX[k])) return at("PointX", k);
    if (!SameBits(a.PointY[k], b.PointY[k])) return at("PointY", k);
    for (int c = 0; c < 4; ++c)
      if (!SameBits(a.Residual[k][c], b.Residual[k][c])) return at("Residual", k);
  }
  if (a.Title != b.Title) return "Title";
  if (a.ControlCount != b.ControlCount) return "ControlCount";
  if (a.NewPointCount != b.NewPointCount) return "NewPointCount";
  if (a.TransformKind != b.TransformKind) return "TransformKind";
  for (int k = 0; k < 5; ++k) {
    if (!SameBits(a.CoefA[k], b.CoefA[k])) return at("CoefA", k);
    if (!SameBits(a.CoefB[k], b.CoefB[k])) return at("CoefB", k);
  }
  if (!SameBits(a.SumVx2, b.SumVx2)) return "SumVx2";
  if (!SameBits(a.SumVy2, b.SumVy2)) return "SumVy2";
  if (a.InputFileName != b.InputFileName) return "InputFileName";
  if (a.OutputFileName != b.OutputFileName) return "OutputFileName";
  if (a.FileChosen != b.FileChosen) return "FileChosen";
  if (a.OutputStarted != b.OutputStarted) return "OutputStarted";
  if (a.SolutionAccepted != b.SolutionAccepted) return "SolutionAccepted";
  if (a.SolutionCurrent != b.SolutionCurrent) return "SolutionCurrent";
  return {};
}

// A state that looks like the leftovers of an earlier file and computation,
// so that a write where none belongs shows even when it writes zeros.
ProgramState PatternState(const QString& inputPath) {
  ProgramState s;
  for (int k = 0; k <= kPointTableLast; ++k) {
    s.PointId[k] = 70000 + k;
    s.PointX[k] = k + 0.25;
    s.PointY[k] = -k - 0.5;
    s.Residual[k] = {0.0, k * 0.125, -k * 0.0625, 0.0};
  }
  s.Title = QStringLiteral("Προηγούμενο αρχείο").leftJustified(kTitleLength);
  s.ControlCount = 3;
  s.NewPointCount = 5;
  s.TransformKind = 2;
  s.CoefA = {0.0, 1.5, 2.5, 3.5, 4.5};
  s.CoefB = {0.0, -1.5, -2.5, -3.5, -4.5};
  s.SumVx2 = 1.25;
  s.SumVy2 = 2.5;
  s.InputFileName = inputPath;
  s.OutputFileName = QStringLiteral("report.txt");
  s.FileChosen = {false, true, true};
  s.OutputStarted = true;
  s.SolutionAccepted = true;
  s.SolutionCurrent = true;
  return s;
}

// Padded with spaces to 80 characters (code points, not UTF-16 units).
QString Padded(const QString& title) {
  return title + QString(kTitleLength - title.toUcs4().size(), u' ');
}

// What a successful read of `records` (the terminating record last) must make
// of `before`: nothing else changes.
ProgramState AfterRead(const ProgramState& before, const QString& title,
                       const std::vector<Record>& records, int controlCount, int newPointCount) {
  ProgramState s = before;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    s.PointId[k] = records[i].id;
    s.PointX[k] = records[i].x;
    s.PointY[k] = records[i].y;
  }
  s.Title = Padded(title);
  s.ControlCount = static_cast<std::int16_t>(controlCount);
  s.NewPointCount = newPointCount;
  s.SolutionCurrent = false;
  return s;
}

QString AtLine(int line, const QString& what) {
  return QStringLiteral(" Σφάλμα στο αρχείο εισόδου, γραμμή %1: ").arg(line) + what;
}

QByteArray Cp(const QString& text) { return EncodeCp1253(text); }

class ReadControlFileTest : public testing::FolderTest {
 protected:
  // Writes the bytes as the input file and returns a patterned state that
  // has it chosen.
  ProgramState WithInput(const QByteArray& bytes) {
    const QString path = Path(QStringLiteral("input.txt"));
    EXPECT_TRUE(WriteBytes(path, bytes));
    return PatternState(path);
  }
};

// The help window's worked example, as shipped.
const std::vector<Record> kExampleRecords = {
    {101, 1000, 4000}, {102, 2000, 4000}, {103, 3000, 4000}, {104, 4000, 4000},
    {101, 885, 345},   {102, 2565, 360},  {103, 4260, 390},  {104, 5970, 435},
    {15, 7650, 420},   {16, 885, 2400},   {17, 2550, 2430},  {18, 4245, 2445},
    {19, 5955, 2460},  {10, 7650, 2475},  {11, 870, 4470},   {0, 0, 0},
};
const QString kExampleTitle = QStringLiteral("Μετατροπή συντεταγμένων από το τσικάρι");

TEST_F(ReadControlFileTest, ReadsTheExampleInEveryLineEnding) {
  const QByteArray crlf = ReadBytes(SourcePath(QStringLiteral("examples/example.txt")));
  ASSERT_FALSE(crlf.isEmpty());
  // The example is a Windows-1253 file with CR LF line ends.
  EXPECT_TRUE(crlf.startsWith(Cp(kExampleTitle) + "\r\n"));
  EXPECT_TRUE(crlf.endsWith("0,0,0\r\n"));
  EXPECT_EQ(crlf.count("\r\n"), 17);
  EXPECT_EQ(crlf.count('\r'), 17);
  EXPECT_EQ(crlf.count('\n'), 17);

  QByteArray lf = crlf;
  lf.replace("\r\n", "\n");
  QByteArray cr = crlf;
  cr.replace("\r\n", "\r");
  for (const QByteArray& bytes : {crlf, lf, cr}) {
    ProgramState s = WithInput(bytes);
    const ProgramState before = s;
    FakeWindowing w;
    ASSERT_TRUE(ReadControlFile(s, w)) << w.messages.join(u'|').toStdString();
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_EQ(RecordCountOf(s), 15);
    EXPECT_EQ(s.ControlCount, 4);
    EXPECT_EQ(s.NewPointCount, 7);
    EXPECT_EQ(FirstDifference(AfterRead(before, kExampleTitle, kExampleRecords, 4, 7), s), "");
  }
}

TEST_F(ReadControlFileTest, ReadsWellFormedFiles) {
  const QString longTitle = QStringLiteral("Τριγωνομετρικό δίκτυο Αττικής ").repeated(4);
  ASSERT_GT(longTitle.size(), kTitleLength);
  struct Case {
    const char* name;
    QByteArray bytes;
    QString title;  // before padding
    std::vector<Record> records;
    int controlCount;
    int newPointCount;
  };
  const std::vector<Case> cases = {
      {"first record terminates", "T\r\n0,0,0\r\n", "T", {{0, 0, 0}}, 0, 0},
      {"record split over three lines",
       "T\r\n5\r\n1.5\r\n-2.25\r\n0,0,0\r\n",
       "T",
       {{5, 1.5, -2.25}, {0, 0, 0}},
       0,
       1},
      {"two records on one line",
       "T\r\n5,1,2,6,3,4\r\n0,0,0",
       "T",
       {{5, 1, 2}, {6, 3, 4}, {0, 0, 0}},
       0,
       2},
      {"blanks around fields, at line ends and on lines of their own",
       "  T \t\r\n \r\n  7 ,\t1.5 , 2 \t\r\n\t\r\n\r\n 8\t,3,4\r\n0 , 0 , 0  \r\n\r\n",
       "T",
       {{7, 1.5, 2}, {8, 3, 4}, {0, 0, 0}},
       0,
       2},
      {"empty fields read as 0; a comma at a line end opens no field",
       "T\r\n1,,3\r\n2,4,\r\n5\r\n,6,7",
       "T",
       {{1, 0, 3}, {2, 4, 5}, {0, 6, 7}},
       0,
       2},
      {"the terminating record keeps its X and Y; nothing after it is read",
       "T\r\n9,1,1\r\n0,7.5,-8\r\n\"unclosed, 1e999, nan\r\n",
       "T",
       {{9, 1, 1}, {0, 7.5, -8}},
       0,
       1},
      {"signs, exponents, points without digits on one side, int32 limits",
       "T\r\n+5,-1.5e3,.25\r\n-7,5.,+2E-1\r\n2147483647,-0.5,1e2\r\n-2147483648,007,-0\r\n0,0,0",
       "T",
       {{5, -1500, 0.25}, {-7, 5, 0.2}, {2147483647, -0.5, 100}, {-2147483648, 7, -0.0}, {0, 0, 0}},
       0,
       4},
      {"title cut to 80 characters",
       Cp(longTitle) + "\r\n0,0,0",
       longTitle.left(80),
       {{0, 0, 0}},
       0,
       0},
      {"empty title line", "\r\n1,2,3\r\n0,0,0", "", {{1, 2, 3}, {0, 0, 0}}, 0, 1},
      {"quoted title with commas",
       Cp(QStringLiteral(" \"Αθήνα, 3 Μαΐου, ΕΓΣΑ87\" \r\n0,0,0")),
       QStringLiteral("Αθήνα, 3 Μαΐου, ΕΓΣΑ87"),
       {{0, 0, 0}},
       0,
       0},
      {"quoted title followed by records on its line",
       "\"A,B\", 1,2,3, 0,0,0",
       "A,B",
       {{1, 2, 3}, {0, 0, 0}},
       0,
       1},
      {"unquoted title cut at its first comma",
       Cp(QStringLiteral("Αθήνα, 12, 5\r\n6\r\n0,0,0")),
       QStringLiteral("Αθήνα"),
       {{12, 5, 6}, {0, 0, 0}},
       0,
       1},
      {"an identifier three times counts three pairs",
       "T\r\n7,1,1\r\n7,2,2\r\n7,3,3\r\n8,4,4\r\n0,0,0",
       "T",
       {{7, 1, 1}, {7, 2, 2}, {7, 3, 3}, {8, 4, 4}, {0, 0, 0}},
       3,
       -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState s = WithInput(c.bytes);
    const ProgramState before = s;
    FakeWindowing w;
    ASSERT_TRUE(ReadControlFile(s, w)) << w.messages.join(u'|').toStdString();
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_EQ(
        FirstDifference(AfterRead(before, c.title, c.records, c.controlCount, c.newPointCount), s),
        "");
  }
}

// UTF-8 with a byte-order mark, or without one when the bytes are valid
// UTF-8 and hold something beyond ASCII; otherwise Windows-1253.
TEST_F(ReadControlFileTest, TitleEncodings) {
  const QString greek = QStringLiteral("Τοπογραφικό δίκτυο «Ύδρα»");
  struct Case {
    const char* name;
    QByteArray bytes;
    QString title;
  };
  const std::vector<Case> cases = {
      {"Windows-1253", Cp(greek) + "\r\n0,0,0\r\n", greek},
      {"UTF-8", greek.toUtf8() + "\r\n0,0,0\r\n", greek},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + greek.toUtf8() + "\r\n0,0,0\r\n", greek},
      {"ASCII with a byte-order mark", "\xEF\xBB\xBFPlain\r\n0,0,0\r\n", "Plain"},
      // Not valid UTF-8, so every byte is a Windows-1253 character.
      {"Windows-1253 bytes that begin like UTF-8", "\xC3\xE1\xE9\xE1\r\n0,0,0", "Γαια"},
      // Valid UTF-8 is UTF-8 even where its characters are ones that
      // Windows-1253 lacks: "Ͱ 5" (the code page's bytes of "Ν° 5"), "ő".
      {"UTF-8 of a letter outside the code page", "\xCD\xB0 5\r\n0,0,0", QStringLiteral("Ͱ 5")},
      {"UTF-8 outside the code page without a byte-order mark", "\xC5\x91\r\n0,0,0",
       QStringLiteral("ő")},
      // One arrow or emoji among Greek words leaves the Greek as it is.
      {"UTF-8 Greek with an arrow and an emoji",
       QStringLiteral("Δίκτυο Α → Β 😀").toUtf8() + "\r\n0,0,0", QStringLiteral("Δίκτυο Α → Β 😀")},
      // The other way: UTF-8 whose every character the code page has.
      {"UTF-8 within the code page", QStringLiteral("Ν° 5 € «Ύδρα»").toUtf8() + "\r\n0,0,0",
       QStringLiteral("Ν° 5 € «Ύδρα»")},
      {"UTF-8 outside the code page with a byte-order mark", "\xEF\xBB\xBF\xC5\x91\r\n0,0,0",
       QStringLiteral("ő")},
      // Counted in characters, not in UTF-16 units: the emoji is one of 80.
      {"UTF-8 beyond the Basic Multilingual Plane",
       "\xEF\xBB\xBF" + (QStringLiteral("😀").repeated(81)).toUtf8() + "\r\n0,0,0",
       QStringLiteral("😀").repeated(80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState s = WithInput(c.bytes);
    FakeWindowing w;
    ASSERT_TRUE(ReadControlFile(s, w)) << w.messages.join(u'|').toStdString();
    EXPECT_EQ(s.Title, Padded(c.title));
  }
}

// Records 1..299 plus the terminator in entry 300, the whole table; one
// record more is refused.
TEST_F(ReadControlFileTest, FullTableAndOneRecordTooMany) {
  QByteArray bytes = "Full\r\n";
  std::vector<Record> records;
  for (int k = 1; k <= kMaxRecords; ++k) {
    records.push_back({k * 10, k + 0.5, -k * 2.0});
    bytes += QByteArray::number(k * 10) + "," + QByteArray::number(k + 0.5) + "," +
             QByteArray::number(-k * 2) + "\r\n";
  }
  records.push_back({0, 3, 4});
  {
    ProgramState s = WithInput(bytes + "0,3,4\r\n");
    const ProgramState before = s;
    FakeWindowing w;
    ASSERT_TRUE(ReadControlFile(s, w)) << w.messages.join(u'|').toStdString();
    EXPECT_EQ(FirstDifference(AfterRead(before, "Full", records, 0, kMaxRecords), s), "");
  }
  {
    ProgramState s = WithInput(bytes + "5,1,1\r\n0,0,0\r\n");
    const ProgramState before = s;
    FakeWindowing w;
    EXPECT_FALSE(ReadControlFile(s, w));
    EXPECT_EQ(w.messages,
              QStringList{AtLine(301, QStringLiteral("περισσότερες από 299 εγγραφές πριν από την "
                                                     "εγγραφή τέλους 0,0,0"))});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

// 256 records of one identifier make 32640 pairs, 16 of another 120, and
// pairs of single repeats fill up to the largest count ControlCount holds.
TEST_F(ReadControlFileTest, PairCountUpToTheLimitOfControlCount) {
  auto file = [](int twinPairs) {
    QByteArray bytes = "Many\r\n";
    for (int i = 0; i < 256; ++i) bytes += "5,1,1\r\n";
    for (int i = 0; i < 16; ++i) bytes += "6,1,1\r\n";
    for (int p = 0; p < twinPairs; ++p) {
      bytes += QByteArray::number(100 + p) + ",1,1," + QByteArray::number(100 + p) + ",2,2\r\n";
    }
    return bytes + "0,0,0\r\n";
  };
  {
    ProgramState s = WithInput(file(7));
    FakeWindowing w;
    ASSERT_TRUE(ReadControlFile(s, w)) << w.messages.join(u'|').toStdString();
    EXPECT_EQ(s.ControlCount, 32767);
    EXPECT_EQ(s.NewPointCount, 286 - 2 * 32767);
  }
  {
    ProgramState s = WithInput(file(8));
    const ProgramState before = s;
    FakeWindowing w;
    EXPECT_FALSE(ReadControlFile(s, w));
    EXPECT_EQ(w.messages, QStringList{QStringLiteral(" Σφάλμα στο αρχείο εισόδου: το σημείο 5 "
                                                     "εμφανίζεται περισσότερες από δύο φορές")});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

TEST_F(ReadControlFileTest, NoInputFileChosenOpensNothing) {
  ProgramState s = WithInput("T\r\n1,2,3\r\n0,0,0\r\n");
  s.FileChosen[1] = false;
  const ProgramState before = s;
  FakeWindowing w;
  EXPECT_FALSE(ReadControlFile(s, w));
  EXPECT_EQ(w.calls, QStringList{QStringLiteral("MessageBox: Βάλε πρώτα το αρχείο εισόδου")});
  EXPECT_EQ(FirstDifference(before, s), "");
}

TEST_F(ReadControlFileTest, PathsThatCannotBeRead) {
  const QString big = Path(QStringLiteral("big.txt"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64{32} * 1024 * 1024 + 1));  // sparse: costs no disk
  }
  const QString cannotOpen = QStringLiteral(" Δεν είναι δυνατό να ανοιχτεί το αρχείο εισόδου: ");
  struct Case {
    QString path;
    QString message;
  };
  const std::vector<Case> cases = {
      {QString(), cannotOpen},
      {Path(QStringLiteral("missing.txt")), cannotOpen + Path(QStringLiteral("missing.txt"))},
      {dir_.path(), cannotOpen + dir_.path()},
      {big, QStringLiteral(" Σφάλμα στο αρχείο εισόδου: το αρχείο είναι πολύ μεγάλο (πάνω από "
                           "το όριο των 32 MiB)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    ProgramState s = PatternState(c.path);
    s.FileChosen[1] = true;
    const ProgramState before = s;
    FakeWindowing w;
    EXPECT_FALSE(ReadControlFile(s, w));
    EXPECT_EQ(w.messages, QStringList{c.message});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

// The file is read afresh at every call; entries past the new terminator keep
// what the longer file left there.
TEST_F(ReadControlFileTest, SecondReadSeesTheEditedFile) {
  ProgramState s = WithInput("First\r\n1,1,1\r\n2,2,2\r\n3,3,3\r\n0,9,9\r\n");
  FakeWindowing w;
  ASSERT_TRUE(ReadControlFile(s, w));
  s.SolutionCurrent = true;  // as a computation on it would leave it
  const ProgramState first = s;
  ASSERT_TRUE(WriteBytes(s.InputFileName, "Second\r\n4,5,6\r\n4,7,8\r\n0,1,2\r\n"));
  ASSERT_TRUE(ReadControlFile(s, w));
  EXPECT_TRUE(w.calls.isEmpty());
  EXPECT_EQ(FirstDifference(AfterRead(first, "Second", {{4, 5, 6}, {4, 7, 8}, {0, 1, 2}}, 1, 0), s),
            "");
  EXPECT_EQ(s.PointId[4], 0);  // the first file's terminator, never read again
  EXPECT_EQ(s.PointX[4], 9);
}

TEST_F(ReadControlFileTest, RefusesMalformedFilesWithOneMessage) {
  const QString ends = QStringLiteral("το αρχείο τελειώνει πριν από την εγγραφή τέλους 0,0,0");
  const QString unclosed = QStringLiteral("τα εισαγωγικά δεν κλείνουν");
  auto number = [](const QString& found) {
    return QStringLiteral("αναμένεται αριθμός, βρέθηκε «") + found + QStringLiteral("»");
  };
  auto range = [](const QString& found) {
    return QStringLiteral("ο αριθμός «") + found + QStringLiteral("» είναι εκτός ορίων");
  };
  auto identifier = [](const QString& found) {
    return QStringLiteral("αναμένεται ακέραιος αριθμός σημείου, βρέθηκε «") + found +
           QStringLiteral("»");
  };
  auto idRange = [](const QString& found) {
    return QStringLiteral("ο αριθμός σημείου «") + found + QStringLiteral("» είναι εκτός ορίων");
  };
  struct Case {
    QByteArray bytes;
    int line;
    QString what;
  };
  const std::vector<Case> cases = {
      {"", 1, ends},
      {"T\r\n", 1, ends},
      {"T\r\n1,2,3\r\n\r\n", 3, ends},
      {"T\r\n1,2", 2, ends},
      {"T\r\n1,2,3\r\n0", 3, QStringLiteral("λείπει το X της εγγραφής τέλους")},
      {"T\r\n0,5,\r\n", 2, QStringLiteral("λείπει το Y της εγγραφής τέλους")},
      {"T\r\n1,2,3\r\n4,5,6\r\n7,12,5a\r\n0,0,0", 4, number("5a")},
      {"T\r\n1,2 5,3\r\n0,0,0", 2, number("2 5")},
      {"T\r\n1,12.5.1,3\r\n0,0,0", 2, number("12.5.1")},
      {"T\r\n1,2,nan\r\n0,0,0", 2, number("nan")},
      {"T\r\n1,2,NaN\r\n0,0,0", 2, number("NaN")},
      {"T\r\n1,inf,2\r\n0,0,0", 2, number("inf")},
      {"T\r\n1,-Infinity,2\r\n0,0,0", 2, number("-Infinity")},
      {"T\r\n1,0x10,2\r\n0,0,0", 2, number("0x10")},
      {"T\r\n1,1e,2\r\n0,0,0", 2, number("1e")},
      {"T\r\n1,.,2\r\n0,0,0", 2, number(".")},
      {"T\r\n1,--1,2\r\n0,0,0", 2, number("--1")},
      {"T\r\n1,\xCE\xB1,2\r\n0,0,0", 2, number(QStringLiteral("α"))},  // UTF-8 file
      {"T\r\n1,\xE1,2\r\n0,0,0", 2, number(QStringLiteral("α"))},      // Windows-1253 file
      {"T\r\n1,2,1e999\r\n0,0,0", 2, range("1e999")},
      {"T\r\n1,-1e400,2\r\n0,0,0", 2, range("-1e400")},
      {"T\r\n1.5,1,2\r\n0,0,0", 2, identifier("1.5")},
      {"T\r\n1e3,1,2\r\n0,0,0", 2, identifier("1e3")},
      {"T\r\n-,1,2\r\n0,0,0", 2, identifier("-")},
      {"T\r\n2147483648,1,2\r\n0,0,0", 2, idRange("2147483648")},
      {"T\r\n-2147483649,1,2\r\n0,0,0", 2, idRange("-2147483649")},
      {"\"Title, open\r\n0,0,0\r\n", 1, unclosed},
      {"T\r\n1,\"2,3\r\n0,0,0", 2, unclosed},
      {"T\r\n1,\"2\",3\r\n0,0,0", 2, number("\"2\"")},
      {"T\r\n\"1\",2,3\r\n0,0,0", 2, identifier("\"1\"")},
      {"\"T\" x ,1,2,3\r\n0,0,0", 1,
       QStringLiteral("περιττό κείμενο μετά τα εισαγωγικά, βρέθηκε «x»")},
      // Line numbers follow LF alone and CR alone.
      {"T\n1,2,3\n\nx,1,1\n0,0,0", 4, identifier("x")},
      {"T\r1,2,3\r\rx,1,1\r0,0,0", 4, identifier("x")},
      {"T\r\n1,2,3\r\n\r\n\r\n", 4, ends},
      // A long field is cut; control characters show as "?".
      {"T\r\n1,2," + QByteArray(100, 'a') + "\r\n0,0,0", 2,
       number(QString(24, u'a') + QStringLiteral("…"))},
      {QByteArray("T\r\n1,2,3") + '\x01' + "4\r\n0,0,0", 2, number("3?4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toStdString());
    ProgramState s = WithInput(c.bytes);
    const ProgramState before = s;
    FakeWindowing w;
    EXPECT_FALSE(ReadControlFile(s, w));
    EXPECT_EQ(w.calls, QStringList{QStringLiteral("MessageBox:") + AtLine(c.line, c.what)});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

// Fields run across lines, so a record short of a field borrows the next
// line's first field and the reader stumbles lines later. When the records
// otherwise stand one per line, the message names the first line whose
// number of fields is not 3; a title with an unquoted comma is told to be
// quoted; otherwise the reader's own message stands.
TEST_F(ReadControlFileTest, NamesTheLineWhereTheRecordsGoWrong) {
  const QString titleComma = QStringLiteral(
      "ο τίτλος περιέχει κόμμα, οπότε ό,τι ακολουθεί διαβάστηκε ως εγγραφές· "
      "βάλε τον τίτλο μέσα σε διπλά εισαγωγικά (\")");
  struct Case {
    const char* why;
    QByteArray bytes;
    int line;
    QString what;
  };
  const std::vector<Case> cases = {
      {"a line of four fields", "T\r\n1,2,3\r\n4,5,6,7\r\n8,9,10\r\n0,0,0\r\n", 3,
       QStringLiteral("4 πεδία αντί για 3")},
      {"a line of one field", "T\r\n1,2,3\r\n4\r\n5,6,7\r\n8,9,10\r\n0,0,0\r\n", 3,
       QStringLiteral("1 πεδίο αντί για 3")},
      {"blank lines and a comma at a line's end open no field",
       "T\r\n1,2,3,\r\n\r\n4,5\r\n6,7,8\r\n9,10,11\r\n0,0,0\r\n", 4,
       QStringLiteral("2 πεδία αντί για 3")},
      {"a title with an unquoted comma", Cp(QStringLiteral("Αθήνα, 1998\r\n1,2,3\r\n0,0,0\r\n")), 1,
       titleComma},
      // The reader's own message where it already names the right line.
      {"fields one per line", "T\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n0\r\n", 8,
       QStringLiteral("λείπει το X της εγγραφής τέλους")},
      {"the short line is the one refused", "T\r\n1,2,3\r\n4,x\r\n0,0,0\r\n", 3,
       QStringLiteral("αναμένεται αριθμός, βρέθηκε «x»")},
      {"a short line after the one refused", "T\r\n1,2,abc\r\n4,5\r\n0,0,0\r\n", 2,
       QStringLiteral("αναμένεται αριθμός, βρέθηκε «abc»")},
      {"a quoted title with a comma", "\"A, B\"\r\n1,2,3\r\n0,0\r\n", 3,
       QStringLiteral("λείπει το Y της εγγραφής τέλους")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProgramState s = WithInput(c.bytes);
    const ProgramState before = s;
    FakeWindowing w;
    EXPECT_EQ(ReadControlFile(s, w).kind, ReadOutcome::Refused);
    EXPECT_EQ(w.calls, QStringList{QStringLiteral("MessageBox:") + AtLine(c.line, c.what)});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

// Record n + i is the measurement of known record i, n the number of pairs
// of equal identifiers. Were they paired by position alone, a point missing
// from one group, or the groups in different orders, would fit one point's
// known coordinates to another's measurement without a word; such a file is
// refused at the line of the first measured record that is not its known
// record's point. An identifier that occurs more than twice is left to the
// computation, which refuses it.
TEST_F(ReadControlFileTest, PairsControlPointsByIdentifier) {
  auto mismatch = [](std::int32_t found, std::int32_t expected) {
    return QStringLiteral(
               "εδώ βρέθηκε το σημείο %1 ενώ αναμενόταν το σημείο %2· τα σημεία "
               "ελέγχου πρέπει να δίνονται με την ίδια σειρά στις γνωστές και στις "
               "μετρημένες συντεταγμένες")
        .arg(found)
        .arg(expected);
  };
  struct Case {
    const char* why;
    QByteArray bytes;
    // A refusal: the line named, the identifier found there and the one
    // expected. Line 0: the file is read, with these records and counts.
    int line;
    std::int32_t found;
    std::int32_t expected;
    std::vector<Record> records = {};
    int controlCount = 0;
    int newPointCount = 0;
  };
  const std::vector<Case> cases = {
      {"two points swapped in the measured group",
       "T\r\n101,1000,4000\r\n102,2000,4000\r\n103,3000,4000\r\n"
       "101,885,345\r\n103,4260,390\r\n102,2565,360\r\n0,0,0\r\n",
       6, 103, 102},
      // 104 has no twin, so n is 3: record n + 0 is the known 104 itself.
      {"a known point that was not measured",
       "T\r\n101,1000,4000\r\n102,2000,4000\r\n103,3000,4000\r\n104,4000,4000\r\n"
       "101,885,345\r\n102,2565,360\r\n103,4260,390\r\n15,7650,420\r\n16,885,2400\r\n0,0,0\r\n",
       5, 104, 101},
      {"a measured point that was not known",
       "T\r\n101,1000,4000\r\n102,2000,4000\r\n103,3000,4000\r\n"
       "101,885,345\r\n102,2565,360\r\n105,5970,435\r\n103,4260,390\r\n16,885,2400\r\n0,0,0\r\n",
       7, 105, 103},
      // The line of the identifier's field, not of the rest of its record.
      {"the identifier at the end of a line, its X and Y on the next",
       "T\r\n101,1,1\r\n102,2,2,103\r\n5,5\r\n101,4,4\r\n102,5,5\r\n0,0,0\r\n", 3, 103, 101},
      {"records two to a line, after blank lines",
       "T\r\n\r\n-7,1,1, 8,2,2\r\n\r\n8,3,3, -7,4,4\r\n0,0,0\r\n", 5, 8, -7},
      {"the same points in the same order, records two to a line",
       "T\r\n-7,1,1, 8,2,2\r\n-7,3,3, 8,4,4\r\n9,5,5\r\n0,0,0\r\n",
       0,
       0,
       0,
       {{-7, 1, 1}, {8, 2, 2}, {-7, 3, 3}, {8, 4, 4}, {9, 5, 5}, {0, 0, 0}},
       2,
       1},
      {"an identifier three times, out of order, is not paired here",
       "T\r\n7,1,1\r\n1,2,2\r\n7,3,3\r\n2,4,4\r\n7,5,5\r\n3,6,6\r\n0,0,0\r\n",
       0,
       0,
       0,
       {{7, 1, 1}, {1, 2, 2}, {7, 3, 3}, {2, 4, 4}, {7, 5, 5}, {3, 6, 6}, {0, 0, 0}},
       3,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProgramState s = WithInput(c.bytes);
    const ProgramState before = s;
    FakeWindowing w;
    const ReadOutcome outcome = ReadControlFile(s, w);
    if (c.line == 0) {
      ASSERT_TRUE(outcome) << w.messages.join(u'|').toStdString();
      EXPECT_TRUE(w.calls.isEmpty());
      EXPECT_EQ(
          FirstDifference(AfterRead(before, "T", c.records, c.controlCount, c.newPointCount), s),
          "");
      continue;
    }
    EXPECT_EQ(outcome.kind, ReadOutcome::Refused);
    EXPECT_EQ(w.calls, QStringList{QStringLiteral("MessageBox:") +
                                   AtLine(c.line, mismatch(c.found, c.expected))});
    EXPECT_EQ(FirstDifference(before, s), "");
  }
}

// The worked example with the Y of line 8 left out: the reader, which takes
// line 9's identifier for that Y and goes on shifted, used to refuse the
// file at line 17 ("λείπει το Y της εγγραφής τέλους").
TEST_F(ReadControlFileTest, AMissingFieldIsNamedOnItsOwnLine) {
  ProgramState s =
      WithInput(ReadBytes(SourcePath(QStringLiteral("tests/fixtures/input/missing_field.txt"))));
  FakeWindowing w;
  EXPECT_FALSE(ReadControlFile(s, w));
  EXPECT_EQ(w.messages, QStringList{AtLine(8, QStringLiteral("2 πεδία αντί για 3"))});
}

}  // namespace
}  // namespace coordconv
