// Replays every input that the fuzzer ever found to break the road from input
// file to report (tests/fuzz/regressions), and its seed corpus, through the
// same invariant checks that the fuzz target asserts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/fuzz/Invariants.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using fuzzing::CheckRoad;

QFileInfoList InputsIn(const QString& folder) {
  return QDir(testing::SourcePath(folder)).entryInfoList(QDir::Files, QDir::Name);
}

// Every file of the folder but notes; `required` when the folder must hold
// at least one input (the replay must not pass by finding nothing).
void ReplayFolder(const QString& folder, bool required) {
  const QFileInfoList inputs = InputsIn(folder);
  if (required) {
    ASSERT_FALSE(inputs.isEmpty()) << "no inputs in " << folder.toStdString();
  }
  for (const QFileInfo& input : inputs) {
    if (input.fileName().startsWith(u'.') || input.suffix() == QStringLiteral("md")) continue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both roads the fuzzer takes: through the files and in memory.
    const QByteArray bytes = testing::ReadBytes(input.filePath());
    EXPECT_EQ(CheckRoad(bytes, dir.path(), fuzzing::ReportFile::Target::Disk), "")
        << folder.toStdString() << "/" << input.fileName().toStdString();
    EXPECT_EQ(CheckRoad(bytes, dir.path(), fuzzing::ReportFile::Target::Memory), "")
        << folder.toStdString() << "/" << input.fileName().toStdString() << " in memory";
  }
}

TEST(FuzzRegressions, SavedFindingsKeepTheInvariants) {
  ReplayFolder(QStringLiteral("tests/fuzz/regressions"), false);
}

TEST(FuzzRegressions, SeedCorpusKeepsTheInvariants) {
  ReplayFolder(QStringLiteral("tests/fuzz/corpus"), true);
}

// The fuzzer sends about one input in 64 through the real files: neither
// none nor many.
TEST(FuzzRegressions, OneInputIn64TakesTheFiles) {
  int onDisk = 0;
  for (int i = 0; i < 64 * 100; ++i) {
    const QByteArray input = "T\r\n" + QByteArray::number(i) + ",1,2\r\n0,0,0\r\n";
    if (fuzzing::OnDiskSample(input)) ++onDisk;
  }
  EXPECT_GT(onDisk, 60);
  EXPECT_LT(onDisk, 140);
}

// The checks themselves must notice a procedure that writes where it should
// not, even a zero over the pattern or a NaN over a NaN with other bits.
TEST(FuzzRegressions, StateComparisonNoticesEveryFieldGroup) {
  ProgramState base;
  fuzzing::FillWithPattern(base, QStringLiteral("folder"));
  struct Case {
    const char* field;
    void (*change)(ProgramState&);
  };
  const Case cases[] = {
      {"PointId(0)", [](ProgramState& s) { s.PointId[0] = 0; }},
      {"PointX(300)", [](ProgramState& s) { s.PointX[300] = 0.0; }},
      {"PointY(7)", [](ProgramState& s) { s.PointY[7] = -s.PointY[7]; }},
      {"Title", [](ProgramState& s) { s.Title[79] = u'x'; }},
      {"ControlCount", [](ProgramState& s) { s.ControlCount = 0; }},
      {"NewPointCount", [](ProgramState& s) { s.NewPointCount = 0; }},
      {"TransformKind", [](ProgramState& s) { s.TransformKind = 1; }},
      {"CoefA(0)", [](ProgramState& s) { s.CoefA[0] = 0.0; }},
      {"CoefB(4)", [](ProgramState& s) { s.CoefB[4] = 0.0; }},
      {"Residual(150)", [](ProgramState& s) { s.Residual[150][3] = 0.0; }},
      {"SumVx2", [](ProgramState& s) { s.SumVx2 = 0.0; }},
      {"SumVy2", [](ProgramState& s) { s.SumVy2 = 0.0; }},
      {"InputFileName", [](ProgramState& s) { s.InputFileName.clear(); }},
      {"OutputFileName", [](ProgramState& s) { s.OutputFileName.clear(); }},
      {"FileChosen", [](ProgramState& s) { s.FileChosen[0] = true; }},
      {"OutputStarted", [](ProgramState& s) { s.OutputStarted = true; }},
      {"SolutionAccepted", [](ProgramState& s) { s.SolutionAccepted = false; }},
      {"SolutionCurrent", [](ProgramState& s) { s.SolutionCurrent = false; }},
  };
  for (const Case& c : cases) {
    ProgramState changed = base;
    c.change(changed);
    EXPECT_EQ(fuzzing::FirstDifference(base, changed, fuzzing::kAll), c.field);
  }
  ProgramState zeroSign = base;
  zeroSign.CoefA[1] = 0.0;
  ProgramState negativeZero = base;
  negativeZero.CoefA[1] = -0.0;
  EXPECT_EQ(fuzzing::FirstDifference(zeroSign, negativeZero, fuzzing::kAll), "CoefA(1)");
  EXPECT_EQ(fuzzing::FirstDifference(base, base, fuzzing::kAll), "");
}

// The report check: a report that is sound passes; each kind of damage is
// named.
TEST(FuzzRegressions, ReportCheckNamesTheDamage) {
  const QByteArray title = QByteArray(80, 'T') + "\r\n";
  const QByteArray sound = title + " \r\n";
  EXPECT_EQ(fuzzing::CheckReport(sound, 2), "");
  struct Case {
    QByteArray report;
    const char* found;
  };
  const Case cases[] = {
      {"", "report is empty"},
      {title + " \r\n \r", "report has a CR without LF at byte 86"},
      {title + " \n", "report has an LF without CR at byte 83"},
      {title + " \xAA\r\n", "report byte 83 is not a Windows-1253 character"},
      {title + " ", "report does not end with CR LF"},
      {QByteArray(79, 'T') + "\r\n \r\n", "report title line has 79 characters"},
      {title, "report has 1 lines, expected at least 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzzing::CheckReport(c.report, 2), c.found);
}

}  // namespace
}  // namespace coordconv
