// The batch command's --json, byte for byte: every model, the exact fit of
// four points, the data snooping, check points, points left out, an
// a-priori sigma, a CSV with roles and sigmas of its own, and a title with
// characters that JSON escapes. The files in tests/fixtures/json hold the
// output the command gave when it still composed the whole document in
// memory (the bilinear's since it is evaluated on its reduced form, which
// moved some of its figures in their last digit); the figures in them are
// checked elsewhere (batch_json_test.cpp), this test holds the bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::RunBatchCommand;
using testing::SourcePath;

struct GoldenCase {
  const char* name;  // tests/fixtures/json/NAME.json
  QStringList args;  // before --json and the input
  const char* input;
};

TEST(JsonGoldenTest, EveryByteAsBefore) {
  const char* const far = "examples/far-point.txt";
  const GoldenCase cases[] = {
      {"far-similarity", {"--model", "similarity"}, far},
      {"far-affine", {"--model", "affine"}, far},
      {"far-bilinear", {"--model", "bilinear"}, far},
      {"far-rigid", {"--model", "rigid"}, far},
      {"far-projective", {"--model", "projective"}, far},
      {"far-polynomial2", {"--model", "polynomial2"}, far},
      {"far-polynomial3", {"--model", "polynomial3"}, far},
      {"example-similarity", {"--model", "similarity"}, "examples/example.txt"},
      {"example-bilinear", {"--model", "bilinear"}, "examples/example.txt"},
      {"far-bilinear-snoop", {"--model", "bilinear", "--snoop"}, far},
      {"far-similarity-snoop", {"--model", "similarity", "--snoop"}, far},
      {"far-affine-check", {"--model", "affine", "--check", "103,500"}, far},
      {"far-projective-exclude", {"--model", "projective", "--exclude", "500"}, far},
      {"far-affine-sigma", {"--model", "affine", "--sigma", "0.02"}, far},
      {"far-similarity-sigma-snoop-check",
       {"--model", "similarity", "--sigma", "0.02", "--snoop", "--check", "104"},
       far},
      {"roles-sigma-affine", {"--model", "affine"}, "tests/fixtures/json/roles-sigma.csv"},
      {"quoted-title-rigid", {"--model", "rigid"}, "tests/fixtures/json/quoted-title.txt"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        RunBatchCommand(c.args + QStringList{"--json", SourcePath(QString::fromLatin1(c.input))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray expected =
        ReadBytes(SourcePath(QStringLiteral("tests/fixtures/json/%1.json").arg(c.name)));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(run.out.toStdString(), expected.toStdString());
  }
}

}  // namespace
}  // namespace coordconv
