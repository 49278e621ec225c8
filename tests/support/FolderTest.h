// A test with a temporary folder of its own, removed after it, and the
// built batch command run on the folder's files.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/TestFiles.h"

namespace coordconv::testing {

class FolderTest : public ::testing::Test {
 protected:
  // A fixture of its own that sets up more calls this first.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Runs coordconv2d-batch (as RunBatchCommand does); "@name" in an
  // argument stands for a file of the test's folder.
  ProgramRun Batch(const QStringList& args, const QStringList& environment = {}) const {
    return RunBatchCommand(InFolder(dir_, args), environment);
  }

  QTemporaryDir dir_;
};

}  // namespace coordconv::testing
