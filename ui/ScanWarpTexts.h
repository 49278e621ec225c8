// The texts of "Γεωαναφορά σάρωσης…" (ScanWarp.h), in one place.
#pragma once

#include <QString>
#include <QStringList>

namespace coordconv::scan_texts {

QString Caption();
QString Tip();
QString ScanTitle();
QStringList ScanFilters();
QString OutputTitle();
QString OutputFilter();
QString Progress();
QString NoSolution();
QString ScanRefused(const QString& scan, const QString& reason);
QString OutputIsScan();
QString OutputIsInput();
// `expanded` and `withoutCrs` each add a sentence: that the palette was expanded to RGB, and that
// the file carries no reference system. `resolution` is the ground size of one pixel.
QString Written(const QString& output, int width, int height, double resolution, bool expanded,
                bool withoutCrs);
QString NotWritten(const QString& output, const QString& reason);

}  // namespace coordconv::scan_texts
