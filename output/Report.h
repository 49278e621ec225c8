// The report file's content, and the safe store of a report into its file.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include "adjust/Solution.h"

namespace coordconv {

// The heading of the new points in the report.
inline constexpr char16_t kNewPointsHeading[] = u"Μετατροπή συνετταγμένων νέων σημείων ";

// One report of the solution as the file holds it: the title (fitted to 80
// characters), the model, the residuals, sigma x and y, the RMS, the
// coefficients and, for an accepted solution, the transformed new points;
// Windows-1253 bytes, lines ended by CR LF, numbers written with the given
// separator. With any point out of the fit the residual rows are labelled
// by their points' identifiers, and the check points and the points left
// out follow the coefficients with their discrepancies. A new point without
// an image is written with its mark in place of its coordinates. Beyond 299
// records every field keeps a blank after it, whatever its width.
QByteArray ComposeReport(const QString& title, const Solution& solution, bool accepted,
                         QChar decimalSeparator);

// Stores a report in the file at `path`, after what the file holds
// (`append`) or in place of it. A regular file (or a new one) is replaced in
// one step by its complete new content, so that a failed write leaves it as
// it was. In a folder where no temporary file can be made (no write
// permission) an existing file is written in place, and a failed write puts
// its old content back: only a process stopped during the write, or a
// restoration that fails too, leaves it changed. A path that is not a
// regular file (a device, a pipe) is written directly; a folder is refused.
// True when all of it is stored.
bool StoreReport(const QString& path, const QByteArray& report, bool append);

}  // namespace coordconv
