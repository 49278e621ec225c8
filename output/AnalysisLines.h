// The analysis of a fit in a few Greek lines, as the panel beside the
// results shows them: each figure with a sentence that explains it.
#pragma once

#include <vector>

#include <QChar>
#include <QString>
#include <QStringList>

#include "adjust/ControlBlock.h"
#include "adjust/Snooping.h"
#include "adjust/Solution.h"

namespace coordconv {

// A piece of a line: words and figures, and the sentence that explains
// them (empty for the words that join the figures).
struct AnalysisSegment {
  QString text;
  QString tip;
};

struct AnalysisLine {
  std::vector<AnalysisSegment> segments;
  QString Text() const;
};

// What the lines show beyond a plain fit's panel.
struct AnalysisLineOptions {
  // The largest minimal detectable bias, also without a-priori precision
  // (with it, it is always shown): the control-points window's lines.
  bool mdb = false;
};

// The lines for the analysis: r and s0; with a-priori precision the global
// test; for the similarity the scale and the
// rotation; the outlier test (Pope's τ, or Baarda's w with
// a-priori precision) and its verdict; weakly controlled points; the
// largest minimal detectable bias (see AnalysisLineOptions); when
// there are check points, their number, the RMS and the largest of their
// discrepancies, and the RMS of the leave-one-out residuals; the model
// comparison; the new points outside the control area. Numbers are
// written with the given decimal separator, whatever the locale.
std::vector<AnalysisLine> AnalysisLines(const Solution& a, QChar decimalSeparator,
                                        AnalysisLineOptions options = {});

// The lines as plain text, one entry per line.
QStringList AnalysisText(const std::vector<AnalysisLine>& lines);

// A number with d decimals (0 <= d <= 12), rounded as the results window
// rounds, with the given decimal separator; one of kLargestFixed or more
// in four significant digits and a power of ten ("1,235e+28").
inline constexpr double kLargestFixed = 1e12;
QString FixedNumber(double value, int decimals, QChar decimalSeparator);

// A control point's role as the control-points window, its input files and
// the PDF report name it: "ελέγχου", "έλεγχος ακρίβειας", "εκτός".
QString RoleName(Role role);

// The data snooping's steps in words, one line each: the points left out
// with the test statistic (|τ|, or |w| with a-priori precision) and its
// critical value, the points put back, and where it ended.
QStringList SnoopingStepLines(const Snooping& snooping, QChar decimalSeparator);

}  // namespace coordconv
