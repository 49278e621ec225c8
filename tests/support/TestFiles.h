// Helpers for tests that read and write real files.
#pragma once

#include <QByteArray>
#include <QString>

namespace coordconv::testing {

// A path inside the source tree (fixtures, examples).
QString SourcePath(const QString& relative);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Writes bytes to a file, creating or emptying it; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace coordconv::testing
