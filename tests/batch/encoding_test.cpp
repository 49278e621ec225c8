// The encoding of the batch command's input: a file without a byte-order
// mark that is valid UTF-8 is read as UTF-8, even when it holds characters
// that Windows-1253 lacks; the rest is read as Windows-1253.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "files/Cp1253.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::WriteBytes;

class EncodingTest : public testing::FolderTest {};

// Five control points, one of them and a check point given by their Greek
// roles, with a note column the reader passes over.
QString CsvWithNote(const QString& note) {
  return QStringLiteral(
             "id,X,Y,x,y,role,note\n"
             "1,1000,2000,0,0,,\n"
             "2,1100,2000,100,0,,\n"
             "3,1000,2100,0,100,,\n"
             "4,1100,2100,100,100,,\n"
             "5,1050,2050.01,50,50,ελέγχου,\n"
             "6,1020,2080,20,80,έλεγχος ακρίβειας,") +
         note + u'\n';
}

TEST_F(EncodingTest, AFileOfValidUtf8IsUtf8) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      // An arrow and an emoji, which the code page lacks, beside Greek.
      {"UTF-8 with characters beyond the code page",
       CsvWithNote(QStringLiteral("από Α → Β 😀")).toUtf8()},
      {"UTF-8 within the code page", CsvWithNote(QStringLiteral("από Α προς Β")).toUtf8()},
      {"Windows-1253", EncodeCp1253(CsvWithNote(QStringLiteral("από Α προς Β")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(Path("points.csv"), c.bytes));
    const ProgramRun run = Batch({"--model", "affine", "--json", "@points.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(o[u"control_points"].toInt(), 5);
    const QJsonArray checks = o[u"check_points"].toArray();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].toObject()[u"id"].toInt(), 6);
  }
}

// The title of a file of the program's own format, as the JSON gives it.
TEST_F(EncodingTest, TheTitleOfAUtf8FileKeepsItsCharacters) {
  const QString title = QStringLiteral("Δίκτυο Α → Β 😀");
  const QByteArray records =
      "\r\n1,1000,2000\r\n2,1100,2000\r\n3,1000,2100\r\n4,1100,2100.01\r\n"
      "1,0,0\r\n2,100,0\r\n3,0,100\r\n4,100,100\r\n0,0,0\r\n";
  ASSERT_TRUE(WriteBytes(Path("title.txt"), title.toUtf8() + records));
  const ProgramRun run = Batch({"--model", "affine", "--json", "@title.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(run.out).object()[u"title"].toString().trimmed(), title);
}

}  // namespace
}  // namespace coordconv
