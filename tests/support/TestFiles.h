// Helpers for tests that read and write real files and run programs.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace coordconv::testing {

// A path inside the source tree (fixtures, examples).
QString SourcePath(const QString& relative);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Writes bytes to a file, creating or emptying it; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);

// What a run of a program gave.
struct ProgramRun {
  int exitCode = -1;  // -1 when it did not start, crashed or timed out
  QByteArray out, err;
};

// Runs a program of the build or of the system and collects what it says;
// waits `msecs` at the most (-1: as long as it takes).
ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      int msecs = 120000);

// Runs the built coordconv2d-batch with the arguments under LC_ALL=C.UTF-8,
// with the environment changed by `environment`: "NAME=VALUE" sets a
// variable, "NAME" removes it.
ProgramRun RunBatchCommand(const QStringList& args, const QStringList& environment = {});

// The arguments with each "@name" replaced by the path of `name` in `dir`.
QStringList InFolder(const QTemporaryDir& dir, QStringList args);

}  // namespace coordconv::testing
