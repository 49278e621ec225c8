// Analyses built by hand, for the tests of what draws and words them: the
// figures are plausible, not computed.
#pragma once

#include <cmath>

#include "adjust/Solution.h"

namespace coordconv::testing {

inline PointAnalysis SamplePoint(std::int32_t id, double x, double y, double vx, double vy,
                                 double redundancy) {
  PointAnalysis p;
  p.id = id;
  p.x = x;
  p.y = y;
  p.X = x;
  p.Y = y;
  p.vx = vx;
  p.vy = vy;
  p.redundancyX = p.redundancyY = redundancy;
  return p;
}

inline NewPointAnalysis SampleNewPoint(std::int32_t id, double x, double y, bool inside) {
  NewPointAnalysis p;
  p.id = id;
  p.x = x;
  p.y = y;
  p.X = x;
  p.Y = y;
  p.inside = inside;
  return p;
}

// vtv, sigma0 and the points' tau from their residuals and redundancies.
inline void ResidualFigures(Solution& a) {
  a.vtv = 0.0;
  for (const PointAnalysis& p : a.points) a.vtv += p.vx * p.vx + p.vy * p.vy;
  a.sigma0 = std::sqrt(a.vtv / a.redundancy);
  for (PointAnalysis& p : a.points) {
    p.tauX = p.vx / (*a.sigma0 * std::sqrt(p.redundancyX));
    p.tauY = p.vy / (*a.sigma0 * std::sqrt(p.redundancyY));
  }
}

// The help window's example under the similarity: four control points,
// seven new points, all outside the thin control area.
inline Solution ExampleSimilarity() {
  Solution a;
  a.model = Model::Similarity;
  a.n = 4;
  a.unknowns = 4;
  a.redundancy = 4;
  a.points = {SamplePoint(101, 885, 345, 4.549, 4.345, 0.3),
              SamplePoint(102, 2565, 360, -4.486, -4.345, 0.7),
              SamplePoint(103, 4260, 390, -4.517, -4.345, 0.7),
              SamplePoint(104, 5970, 435, 4.455, 4.345, 0.3)};
  ResidualFigures(a);
  a.sigmaX = 5.198;
  a.sigmaY = 5.017;
  a.similarity = SimilarityParameters{0.58986026, 0.00000305, 1.12653, 0.00033, 1.01388};
  a.criticalTau = 1.9;
  a.largestTau = 0;
  a.models = {{Model::Similarity, 4, 4, a.vtv, a.sigma0, false, std::nullopt},
              {Model::Affine, 6, 2, 0.0, 0.0, true, std::nullopt},
              {Model::Bilinear, 8, 0, 0.0, std::nullopt, true, std::nullopt}};
  a.tests = {{Model::Similarity, Model::Affine, 2, 2, std::nullopt, std::nullopt, true,
              std::nullopt, false},
             {Model::Affine, Model::Bilinear, 2, 0, std::nullopt, std::nullopt, true, std::nullopt,
              false}};
  a.newPoints = {SampleNewPoint(15, 7650, 420, false),  SampleNewPoint(16, 885, 2400, false),
                 SampleNewPoint(17, 2550, 2430, false), SampleNewPoint(18, 4245, 2445, false),
                 SampleNewPoint(19, 5955, 2460, false), SampleNewPoint(10, 7650, 2475, false),
                 SampleNewPoint(11, 870, 4470, false)};
  a.controlHull = {0, 1, 2, 3};
  a.newPointsOutside = 7;
  return a;
}

// An affine fit that passes through its points: r = 2, residuals of
// rounding size.
inline Solution ExactAffine() {
  Solution a;
  a.model = Model::Affine;
  a.n = 4;
  a.unknowns = 6;
  a.redundancy = 2;
  a.exact = true;
  a.points = {SamplePoint(1, 0, 0, 1e-13, -2e-13, 0.5), SamplePoint(2, 100, 0, 0, 1e-13, 0.5),
              SamplePoint(3, 100, 100, -1e-13, 0, 0.5), SamplePoint(4, 0, 100, 0, 0, 0.5)};
  a.vtv = 1e-25;
  a.sigma0 = 2e-13;
  a.models = {{Model::Similarity, 4, 4, 12.5, 1.77, false, std::nullopt},
              {Model::Affine, 6, 2, 1e-25, 2e-13, true, std::nullopt},
              {Model::Bilinear, 8, 0, 0.0, std::nullopt, true, std::nullopt}};
  a.tests = {{Model::Similarity, Model::Affine, 2, 2, std::nullopt, std::nullopt, true,
              std::nullopt, false}};
  a.controlHull = {0, 1, 2, 3};
  a.newPoints = {SampleNewPoint(9, 50, 50, true)};
  return a;
}

// Fourteen control points, the far one (id 14) weakly controlled and
// suspect, with one new point outside the control area.
inline Solution SuspectSimilarity() {
  Solution a;
  a.model = Model::Similarity;
  a.n = 14;
  a.unknowns = 4;
  a.redundancy = 24;
  for (int i = 1; i <= 13; ++i)
    a.points.push_back(SamplePoint(1000 + i, 5000.0 + 100.0 * (i % 4), 3000.0 + 90.0 * (i / 4),
                                   0.01 * ((i % 3) - 1), 0.012 * ((i % 5) - 2), 0.9));
  a.points.push_back(SamplePoint(1014, 9000.0, 7000.0, 0.02, -0.015, 0.02));
  ResidualFigures(a);
  a.criticalTau = 3.2;
  a.largestTau = 13;
  a.suspect = 13;
  a.points[13].suspect = true;
  a.similarity = SimilarityParameters{1.00001234, 0.00000120, 399.99876, 0.00011, 359.99889};
  a.models = {
      {Model::Similarity, 4, 24, a.vtv, a.sigma0, false, std::nullopt},
      {Model::Affine, 6, 22, 0.8 * a.vtv, std::sqrt(0.8 * a.vtv / 22), false, std::nullopt},
      {Model::Bilinear, 8, 20, 0.7 * a.vtv, std::sqrt(0.7 * a.vtv / 20), false, std::nullopt}};
  a.tests = {{Model::Similarity, Model::Affine, 2, 22, 2.75, 0.0859, false, 0.0859, false},
             {Model::Affine, Model::Bilinear, 2, 20, 1.43, 0.0004, false, 0.0008, true}};
  a.newPoints = {SampleNewPoint(77, 5150, 3100, true), SampleNewPoint(78, 12000, 3000, false)};
  a.controlHull = {0, 3, 13, 12, 8};  // the cluster's corners and the far point
  a.newPointsOutside = 1;
  return a;
}

}  // namespace coordconv::testing
