// The texts of the analysis lines and of the data snooping's steps, in one
// place; AnalysisLines composes the lines from them, with the figures
// formatted there, and tests/output/analysis_texts_test.cpp spells each out
// once. Every text lies in Windows-1253, as the report's.
#pragma once

#include <cstdint>

#include <QString>

namespace coordconv::analysis_texts {

// The degrees of freedom and σ0.
QString Redundancy(int r);
QString RedundancyTip(int n, int unknowns);
QString Sigma0Undefined();
QString Sigma0UndefinedTip();
QString Sigma0(const QString& value);
QString Sigma0Tip();
QString ExactFit();
QString ExactFitTip();

// The global test of Σpv² against χ²(r).
QString GlobalTest(const QString& vtpv, int df);
QString GlobalTestTip(int df);
QString ChiSquareBounds(const QString& lowerLevel, const QString& upperLevel, const QString& lower,
                        const QString& upper);
QString WithinBounds();
QString OutsideBounds();
QString GlobalPassedTip();
QString GlobalFailedTip();

// The similarity's scale, the similarity's and the rigid's rotation.
QString Scale(const QString& value);
QString ScaleTip();
QString Rotation(const QString& gon);
QString PlusMinus();
QString InDegrees(const QString& degrees);
QString SimilarityRotationTip();
QString RigidRotationTip();

// The outlier tests: Pope's τ, Baarda's w, the MDB.
QString AxisX();
QString AxisY();
QString LargestW(const QString& w, const QString& id, const QString& axis);
QString LargestWTip();
QString CriticalW(const QString& value);
QString CriticalWTip(const QString& percent);
QString WTestNotDone();
QString WTestNotDoneTip();
QString SuspectPoint(const QString& id);
QString SuspectWTip();
QString SuspectTauTip();
QString NoSuspect();
QString NoSuspectWTip();
QString NoSuspectTauTip(const QString& percent);
QString LargestMdb(const QString& mdb, const QString& id, const QString& axis);
QString LargestMdbTip();
QString OutlierTestExact();
QString OutlierTestExactTip();
QString LargestTau(const QString& tau, const QString& id, const QString& axis);
QString LargestTauTip();
QString CriticalTau(const QString& value);
QString CriticalTauTip(const QString& percent);
QString OutlierTestTooFew();
QString OutlierTestTooFewTip();
// The points whose MDB is unbounded: too small a redundancy number.
QString UnboundedMdb(const QString& list, qsizetype count);
QString UnboundedMdbTip(const QString& limit);

// The points of weak control, the first of them and how many more.
QString AndMore(qsizetype count);
QString WeakPoints(const QString& list);
QString WeakPointsTip(const QString& limit);

// The check points and the leave-one-out residuals.
QString CheckPoints(int count);
QString CheckPointsTip();
QString CheckRms(const QString& value);
QString CheckRmsTip();
QString LargestDeviation(const QString& value, const QString& id);
QString LargestDeviationTip();
QString LeaveOneOutRms(const QString& value);
QString LeaveOneOutRmsTip();

// The model comparison: a pair's F and p, or why it has none.
QString ComparisonTip();
QString ComparisonTooFew();
QString ComparisonHead();
QString Pair(const QString& larger, const QString& smallerGenitive);
QString FitsExactly(const QString& article, const QString& name);
QString FitsExactlyTip(const QString& article, const QString& name);
QString FValue(const QString& f);
QString FTip(int df1, int df2);
QString Separator();
QString PBelow(const QString& bound);
QString PValue(const QString& p);
QString PTip(const QString& alpha);
QString Unreliable(const QString& id);
QString UnreliableTip(const QString& id);
QString Improvement();
QString NoImprovement();
// Several tests at one family-wise level, by Holm's step-down.
QString FamilyLevel(int tests, const QString& percent);
QString FamilyLevelTip(const QString& percent);

// The new points outside the control points' hull.
QString NewPointsTip();
QString NoNewPoints();
QString NoneOutside(int total);
QString SomeOutside(int outside, int total);
QString NewPointsOutside(const QString& count);
// The new points that have no image.
QString NewPointsOutOfRange(const QString& list);
QString NewPointsOutOfRangeTip();
QString NewPointsBeyondHorizon(const QString& list);
QString NewPointsBeyondHorizonTip();

// The report's headings of the points out of the fit, and the marks of
// the new points that have no image.
QString ReportCheckPointsHeading();
QString ReportExcludedHeading();
QString ReportOutOfRange();
QString ReportBeyondHorizon();

// A point's role.
QString RoleControl();
QString RoleCheck();
QString RoleExcluded();

// The steps of the data snooping.
QString WStatistic();
QString TauStatistic();
QString SnoopRemoved(std::int32_t id, const QString& statistic, const QString& value,
                     const QString& critical);
QString SnoopReinserted(std::int32_t id);
QString SnoopSuspectStays(std::int32_t id);
QString SnoopNoSuspect();
QString SnoopNoneExcluded();
QString SnoopExcludedNow(const QString& ids);

}  // namespace coordconv::analysis_texts
