// The batch command's arguments and messages at their edges: an option that
// takes one value given twice is a usage error while the identifier lists
// add up; a long --crs is echoed cut short; the refusal of a file that is
// too large names the limit; the usage names every model.
#include <gtest/gtest.h>

#include <string>

#include <QFile>
#include <QString>

#include "adjust/ModelRegistry.h"
#include "adjust/TransformModel.h"
#include "batch/BatchTexts.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

class OptionMessagesTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("example.txt"),
                           ReadBytes(SourcePath(QStringLiteral("examples/example.txt")))));
    ASSERT_TRUE(WriteBytes(Path("far.txt"),
                           ReadBytes(SourcePath(QStringLiteral("examples/far-point.txt")))));
    ASSERT_TRUE(WriteBytes(Path("points.csv"), "id,x,y\r\n15,7650,420\r\n"));
  }

  static QString FirstLine(const ProgramRun& r) {
    return QString::fromUtf8(r.err).section(u'\n', 0, 0) + u'\n';
  }
};

TEST_F(OptionMessagesTest, AnOptionOfOneValueGivenTwiceIsAUsageError) {
  struct Case {
    QStringList args;
    const char* twice;
  };
  const QStringList report = {"@example.txt", "@report.txt"};
  const QStringList points = {"--transform", "@points.csv", "@example.txt"};
  const Case cases[] = {
      {QStringList{"--model", "affine", "--model", "similarity"} + report, "--model"},
      {QStringList{"--model=affine", "--model=affine"} + report, "--model"},
      {QStringList{"--model", "affine", "--answer", "y", "--answer", "n"} + report, "--answer"},
      {QStringList{"--model", "affine", "--plot", "@a.png", "--plot", "@b.png"} + report, "--plot"},
      {QStringList{"--model", "affine", "--pdf", "@a.pdf", "--pdf", "@b.pdf"} + report, "--pdf"},
      {QStringList{"--model", "affine", "--gcp-out", "@a.points", "--gcp-out=@b.points"} + report,
       "--gcp-out"},
      {QStringList{"--model", "affine", "--crs", "EPSG:2100", "--crs", "EPSG:2100", "--gcp-out",
                   "@a.points"} +
           report,
       "--crs"},
      {QStringList{"--model", "affine", "--sigma", "0.01", "--sigma", "0.02"} + report, "--sigma"},
      {QStringList{"--model", "affine", "--json", "--layers", "@a.gpkg", "--layers", "@b.gpkg",
                   "@example.txt"},
       "--layers"},
      {QStringList{"--model", "affine", "--decimals", "2", "--decimals", "4"} + points,
       "--decimals"},
      {QStringList{"--model", "affine", "--transform", "@points.csv"} + points, "--transform"},
      {QStringList{"--model", "affine", "--export", "proj", "--export", "pdal", "@example.txt"},
       "--export"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(FirstLine(r), MessageLine(RepeatedOptionText(QString::fromLatin1(c.twice))));
    EXPECT_TRUE(r.err.endsWith(QByteArrayView(kBatchUsage)));
    EXPECT_TRUE(r.out.isEmpty());
    for (const char* name : {"report.txt", "a.png", "a.pdf", "a.points", "a.gpkg", "b.png"})
      EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
  }
}

// --exclude and --check given more than once fit as one list of them all.
TEST_F(OptionMessagesTest, IdentifierListsAddUp) {
  struct Case {
    QStringList apart;
    QStringList together;
  };
  const Case cases[] = {
      {{"--exclude", "500", "--exclude", "113"}, {"--exclude", "500,113"}},
      {{"--check", "500", "--check=113,112"}, {"--check", "500,113,112"}},
      {{"--exclude", "500", "--check", "113", "--exclude", "112"},
       {"--exclude", "500,112", "--check", "113"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apart.join(u' ').toStdString());
    const ProgramRun apart =
        Batch(QStringList{"--model", "affine", "--json"} + c.apart + QStringList{"@far.txt"});
    const ProgramRun together =
        Batch(QStringList{"--model", "affine", "--json"} + c.together + QStringList{"@far.txt"});
    EXPECT_EQ(apart.exitCode, 0) << apart.err.toStdString();
    EXPECT_FALSE(apart.out.isEmpty());
    EXPECT_EQ(apart.out, together.out);
  }
}

// A CRS that PROJ refuses is echoed whole when short, and cut short with its
// length when long, in either form, whatever PROJ says of it.
TEST_F(OptionMessagesTest, ALongCrsIsEchoedCutShort) {
  const QString longCrs =
      QStringLiteral("PROJCS[\"") + QString(100000, u'x') + QStringLiteral("\"]");
  // Its first 60 characters and its length, 8 + 100000 + 2.
  const QString shown = longCrs.left(60) + QStringLiteral("… (100010 characters)");
  struct Case {
    const char* form;
    QStringList args;
  };
  const Case cases[] = {
      {"the report form",
       {"--model", "affine", "--crs", longCrs, "--gcp-out", "@a.points", "@example.txt",
        "@report.txt"}},
      {"the points form",
       {"--model", "affine", "--crs", longCrs, "--transform", "@points.csv", "@example.txt",
        "@out.gpkg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, 2);
    const QString line = FirstLine(r);
    EXPECT_TRUE(line.contains(shown)) << line.left(200).toStdString();
    EXPECT_LT(line.size(), 1000) << "not the whole CRS";
  }
  // A short one stays whole; a new line in it is shown as a blank.
  const ProgramRun shortCrs = Batch({"--model", "affine", "--crs", "EPSG:99999", "--gcp-out",
                                     "@a.points", "@example.txt", "@report.txt"});
  EXPECT_EQ(shortCrs.exitCode, 2);
  EXPECT_TRUE(
      FirstLine(shortCrs).startsWith(QStringLiteral("coordconv2d-batch: --crs EPSG:99999: ")))
      << shortCrs.err.toStdString();
  const ProgramRun twoLines = Batch({"--model", "affine", "--crs", "no\nsuch", "--gcp-out",
                                     "@a.points", "@example.txt", "@report.txt"});
  EXPECT_EQ(twoLines.exitCode, 2);
  EXPECT_TRUE(FirstLine(twoLines).startsWith(QStringLiteral("coordconv2d-batch: --crs no such: ")))
      << twoLines.err.toStdString();
  EXPECT_FALSE(FirstLine(twoLines).contains(QStringLiteral("no\nsuch")));
}

// Past 32 MiB a file is refused by its size, and the message says the
// limit: the input file and either list.
TEST_F(OptionMessagesTest, TheRefusalOfALargeFileNamesTheLimit) {
  {
    QFile f(Path("big.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64{32} * 1024 * 1024 + 1));  // sparse: costs no disk
  }
  ASSERT_TRUE(WriteBytes(Path("list.txt"), "1 100 200\n2 300 400\n3 500 100\n"));
  const QString limit = QStringLiteral("(πάνω από το όριο των 32 MiB)");
  const QStringList cases[] = {
      {"--model", "affine", "@big.csv", "@report.txt"},
      {"--model", "affine", "--reference", "@big.csv", "--measured", "@list.txt", "@report.txt"},
      {"--model", "affine", "--reference", "@list.txt", "--measured", "@big.csv", "--json"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const ProgramRun r = Batch(args);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("πολύ μεγάλο ") + limit))
        << r.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("report.txt")));
}

// Every model the command knows is named in the usage, and no line of it
// offers fewer for a form that takes them all.
TEST_F(OptionMessagesTest, TheUsageNamesEveryModel) {
  const QString usage = QString::fromUtf8(kBatchUsage);
  const ProgramRun help = Batch({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(QString::fromUtf8(help.out), usage);
  const QString option =
      usage.section(QStringLiteral("  --model M"), 1).section(QStringLiteral("\n  --"), 0, 0);
  for (const TransformModel* m : Models()) {
    const std::string_view name = m->BatchName();
    EXPECT_TRUE(
        option.contains(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))))
        << name;
  }
  EXPECT_FALSE(usage.contains(QStringLiteral("similarity|affine|bilinear")));
  // The export's line takes every model, and its option says which models
  // PROJ, a PDAL matrix and a world file can hold.
  EXPECT_TRUE(usage.contains(QStringLiteral("--model M --export proj|pdal|worldfile INPUT")));
  EXPECT_EQ(usage.count(QStringLiteral("--export proj|pdal|worldfile")), 1);
  EXPECT_TRUE(
      usage.contains(QStringLiteral("proj (every model but the projective), pdal or\n"
                                    "                      worldfile (rigid, similarity "
                                    "and affine)")));
}

}  // namespace
}  // namespace coordconv
