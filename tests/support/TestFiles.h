// Helpers for tests that read and write real files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace coordconv::testing {

// A path inside the source tree (fixtures, examples).
QString SourcePath(const QString& relative);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Writes bytes to a file, creating or emptying it; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);

// What a run of the built batch command gave.
struct CommandOutcome {
  int exitCode = -1;  // -1: it did not end normally
  QByteArray out, err;
};

// Runs the built coordconv2d-batch with the arguments under LC_ALL=C.UTF-8,
// with the environment changed by `environment`: "NAME=VALUE" sets a
// variable, "NAME" removes it.
CommandOutcome RunBatchCommand(const QStringList& args, const QStringList& environment = {});

}  // namespace coordconv::testing
