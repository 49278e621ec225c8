// The seed inputs of the table-reader fuzzer (tests/fuzz/tables_corpus),
// and the findings saved among them, through the checks that the fuzz
// target asserts.
#include <gtest/gtest.h>

#include <string_view>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/fuzz/TableInvariants.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

TEST(FuzzTables, TheFuzzersSeedsKeepItsInvariants) {
  const QFileInfoList inputs = QDir(testing::SourcePath(QStringLiteral("tests/fuzz/tables_corpus")))
                                   .entryInfoList(QDir::Files, QDir::Name);
  ASSERT_FALSE(inputs.isEmpty());
  for (const QFileInfo& input : inputs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = testing::ReadBytes(input.filePath());
    EXPECT_EQ(fuzzing::CheckTables(std::string_view(bytes.constData(), bytes.size()), dir.path()),
              "")
        << input.fileName().toStdString();
  }
}

}  // namespace
}  // namespace coordconv
