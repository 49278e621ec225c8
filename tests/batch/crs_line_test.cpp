// The #CRS: line of --gcp-out holds the CRS as WKT2 on one line, whatever
// the --crs given holds: a new line, a tab or another control character in
// a name becomes a blank, so that the file reads back, here and in a
// georeferencer.
#include <gtest/gtest.h>

#include <QString>

#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

// A transverse Mercator on GGRS87's ellipsoid as WKT1, named NAME.
QString Wkt(const QString& name) {
  return QStringLiteral(
             "PROJCS[\"%1\",GEOGCS[\"GGRS87\",DATUM[\"D\",SPHEROID[\"GRS 1980\",6378137,"
             "298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
             "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"central_meridian\",24],"
             "PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
             "UNIT[\"metre\",1]]")
      .arg(name);
}

class CrsLineTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("example.txt"),
                           ReadBytes(SourcePath(QStringLiteral("examples/example.txt")))));
  }

  // The control points of the example's fit with `crs`, as written.
  QByteArray GcpFile(const QString& crs) {
    const ProgramRun r = Batch({"--model", "affine", "--crs", crs, "--gcp-out", "@fit.points",
                                "@example.txt", "@report.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return ReadBytes(Path("fit.points"));
  }
};

TEST_F(CrsLineTest, ControlCharactersInANameBecomeBlanks) {
  struct Case {
    const char* label;
    QString name;
    QString written;  // the name as the #CRS: line holds it
  };
  const Case cases[] = {
      {"a new line", QStringLiteral("My\ngrid"), QStringLiteral("My grid")},
      {"CR LF", QStringLiteral("My\r\ngrid"), QStringLiteral("My  grid")},
      {"a tab", QStringLiteral("My\tgrid"), QStringLiteral("My grid")},
      {"a control character", QStringLiteral("My\x01grid"), QStringLiteral("My grid")},
      {"a line separator", QStringLiteral("My\u2028grid"), QStringLiteral("My grid")},
      {"a Greek name", QStringLiteral("Κάναβος\nΑθήνας"), QStringLiteral("Κάναβος Αθήνας")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QByteArray written = GcpFile(Wkt(c.name));
    // The same bytes as a CRS whose name has the blanks already: what PROJ
    // writes of it, on one line.
    const QByteArray clean = GcpFile(Wkt(c.written));
    EXPECT_EQ(written, clean);
    const QByteArray line = written.left(written.indexOf('\n'));
    EXPECT_TRUE(line.startsWith("#CRS: PROJCRS[\"" + c.written.toUtf8() + "\""))
        << line.constData();
    for (const char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line.constData();
    EXPECT_EQ(written.count('\n'), 2 + 4) << "the CRS, the header and the four points";
    // The file reads back as a control file.
    const ProgramRun back = Batch({"--model", "affine", "@fit.points", "@again.txt"});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
  }
}

}  // namespace
}  // namespace coordconv
