// The models of the registry, each through the one interface: a fit of
// points made exactly from known coefficients, the Jacobian, the inverse,
// the properties that the drawings and exports read, and the lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adjust/AnalysisEngine.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Polynomial.h"
#include "adjust/TransformModel.h"

namespace coordconv {
namespace {

// Measured points in general position (no three collinear, no ten on one
// cubic), away from the origin so that the reduction to the centroid
// matters.
const std::vector<ControlPair>& Measured() {
  static const std::vector<ControlPair> points = [] {
    const double xy[][2] = {{1012.0, 1988.0}, {1530.5, 1041.0}, {1977.0, 1502.5}, {1204.0, 1317.0},
                            {1811.0, 1877.0}, {1395.0, 1650.0}, {1660.0, 1205.5}, {1098.5, 1500.0},
                            {1903.0, 1120.0}, {1250.0, 1902.0}, {1702.0, 1733.0}, {1450.0, 1399.0},
                            {1140.0, 1110.0}, {1588.0, 1960.0}};
    std::vector<ControlPair> out;
    for (const auto& p : xy)
      out.push_back({static_cast<std::int32_t>(out.size() + 1), 0, 0, p[0], p[1]});
    return out;
  }();
  return points;
}

// The centroid and scale of the measured points, as the fits reduce them.
struct Reduction {
  double x0 = 0.0, y0 = 0.0, s = 0.0;
};

Reduction ReductionOf(const std::vector<ControlPair>& pts) {
  Reduction r;
  for (const ControlPair& p : pts) {
    r.x0 += p.x;
    r.y0 += p.y;
  }
  r.x0 /= static_cast<double>(pts.size());
  r.y0 /= static_cast<double>(pts.size());
  for (const ControlPair& p : pts) r.s += (p.x - r.x0) * (p.x - r.x0) + (p.y - r.y0) * (p.y - r.y0);
  r.s = std::sqrt(r.s / static_cast<double>(pts.size()));
  return r;
}

struct Truth {
  std::vector<double> A, B;
  double C1 = 0.0, C2 = 0.0;
};

// One model's case: its known coefficients in its own layout, how they map
// a point, and what it is.
struct Case {
  Model model;
  MapClass mapClass;
  bool commonForm;
  std::function<Truth(const Reduction&)> truth;
  std::function<void(const Truth&, const Reduction&, double, double, double&, double&)> map;
};

void CommonFormMap(const Truth& t, const Reduction&, double x, double y, double& X, double& Y) {
  X = t.A[0] + t.A[1] * x + t.A[2] * y + t.A[3] * x * y;
  Y = t.B[0] + t.B[1] * x + t.B[2] * y + t.B[3] * x * y;
}

void PolynomialMap(const Truth& t, const Reduction& r, double x, double y, double& X, double& Y) {
  double terms[10];
  const int count = static_cast<int>(t.A.size());
  PolynomialTerms(count, (x - r.x0) / r.s, (y - r.y0) / r.s, terms);
  X = Y = 0.0;
  for (int j = 0; j < count; ++j) {
    X += t.A[static_cast<std::size_t>(j)] * terms[j];
    Y += t.B[static_cast<std::size_t>(j)] * terms[j];
  }
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {Model::Rigid, MapClass::Conformal, true,
       [](const Reduction&) {
         return Truth{{350.0, std::cos(0.6), -std::sin(0.6), 0.0},
                      {-120.0, std::sin(0.6), std::cos(0.6), 0.0}};
       },
       CommonFormMap},
      {Model::Similarity, MapClass::Conformal, true,
       [](const Reduction&) {
         return Truth{{500.0, 0.9, -0.4, 0.0}, {-300.0, 0.4, 0.9, 0.0}};
       },
       CommonFormMap},
      {Model::Affine, MapClass::Affine, true,
       [](const Reduction&) {
         return Truth{{10.0, 2.0, -3.0, 0.0}, {-4.0, 1.0, 1.25, 0.0}};
       },
       CommonFormMap},
      {Model::Bilinear, MapClass::General, true,
       [](const Reduction&) {
         return Truth{{10.0, 2.0, -3.0, 5e-4}, {-4.0, 1.0, 1.25, -2.5e-4}};
       },
       CommonFormMap},
      {Model::Projective, MapClass::General, false,
       [](const Reduction&) {
         return Truth{{25.0, 1.1, -0.2}, {-40.0, 0.3, 0.95}, 2e-5, -1.5e-5};
       },
       [](const Truth& t, const Reduction&, double x, double y, double& X, double& Y) {
         const double d = 1.0 + t.C1 * x + t.C2 * y;
         X = (t.A[0] + t.A[1] * x + t.A[2] * y) / d;
         Y = (t.B[0] + t.B[1] * x + t.B[2] * y) / d;
       }},
      {Model::Polynomial2, MapClass::General, false,
       [](const Reduction&) {
         return Truth{{2500.0, 480.0, -95.0, 3.5, -2.0, 1.25},
                      {4100.0, 102.0, 470.0, -1.5, 2.5, 0.75}};
       },
       PolynomialMap},
      {Model::Polynomial3, MapClass::General, false,
       [](const Reduction&) {
         return Truth{{2500.0, 480.0, -95.0, 3.5, -2.0, 1.25, 0.4, -0.3, 0.2, 0.1},
                      {4100.0, 102.0, 470.0, -1.5, 2.5, 0.75, -0.2, 0.35, 0.15, -0.25}};
       },
       PolynomialMap},
  };
  return cases;
}

std::vector<ControlPair> PointsOf(const Case& c, const Truth& t, const Reduction& r) {
  std::vector<ControlPair> pts = Measured();
  for (ControlPair& p : pts) c.map(t, r, p.x, p.y, p.X, p.Y);
  return pts;
}

std::string NameOf(Model m) { return std::string(ModelOf(m).BatchName()); }

// Every model of the registry has its case, in the registry's order.
TEST(ModelRegistryTest, ListsTheSevenInTheOrderOfTheComparison) {
  ASSERT_EQ(Models().size(), Cases().size());
  for (std::size_t k = 0; k < Cases().size(); ++k) {
    const TransformModel& m = *Models()[k];
    EXPECT_EQ(m.Id(), Cases()[k].model) << k;
    EXPECT_EQ(&ModelOf(m.Id()), &m) << k;
    EXPECT_EQ(ModelByName(m.BatchName()), &m) << k;
    EXPECT_EQ(ModelByKey(m.CatalogueKey()), &m) << k;
    // The registry's table of properties is the models' own.
    EXPECT_EQ(PropertiesOf(m.Id()).batchName, m.BatchName());
    EXPECT_EQ(PropertiesOf(m.Id()).unknowns, m.Unknowns());
    EXPECT_EQ(PropertiesOf(m.Id()).leastPoints, m.LeastPoints());
    EXPECT_EQ(OrderOf(m.Id()), k);
    // The unknowns: as many names; as many as the reduced form's rows hold.
    EXPECT_EQ(static_cast<int>(m.UnknownNames().size()), m.Unknowns()) << m.BatchName();
    EXPECT_EQ(m.ReducedUnknowns() * (m.Separable() ? 2 : 1), m.Unknowns()) << m.BatchName();
  }
  for (const char* name : {"", "Affine", "polynomial", "helmert"}) {
    EXPECT_EQ(ModelByName(name), nullptr) << name;
    EXPECT_EQ(ModelByKey(name), nullptr) << name;
  }
}

TEST(ModelRegistryTest, TransformKindIsTheSeedsNumbering) {
  EXPECT_EQ(ModelOfTransformKind(1)->Id(), Model::Similarity);
  EXPECT_EQ(ModelOfTransformKind(2)->Id(), Model::Affine);
  EXPECT_EQ(ModelOfTransformKind(3)->Id(), Model::Bilinear);
  for (const int kind : {0, 4, -1}) EXPECT_EQ(ModelOfTransformKind(kind), nullptr) << kind;
  for (const TransformModel* m : Models()) {
    if (m->TransformKind() != 0) {
      EXPECT_EQ(ModelOfTransformKind(m->TransformKind()), m);
    }
  }
}

TEST(ModelRegistryTest, ClassOfMapCommonFormAndExports) {
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    EXPECT_EQ(m.Class(), c.mapClass);
    EXPECT_EQ(m.HasCommonForm(), c.commonForm);
    EXPECT_EQ(m.Layout().a == 4 && m.Layout().b == 4 && !m.Layout().denominator, c.commonForm);
    // A linear map goes everywhere; the bilinear and the polynomials to
    // PROJ alone (its horner); the projective nowhere.
    const bool linear = c.mapClass != MapClass::General;
    EXPECT_EQ(m.CanExportAs(ExportTarget::ProjAffine), c.model != Model::Projective);
    for (const ExportTarget target : {ExportTarget::PdalMatrix, ExportTarget::WorldFile})
      EXPECT_EQ(m.CanExportAs(target), linear);
    // Only the projective is not linear in its unknowns.
    EXPECT_EQ(m.LinearInUnknowns(), c.model != Model::Projective);
  }
}

// Points made exactly from known coefficients: the fit gives them back and
// leaves no residuals. Tolerances: the constructed X, Y carry the rounding
// of doubles near 5e3 m (5e-13 m), which the fit passes on magnified by
// the condition of the design on these points: residuals within 1e-9 m,
// each coefficient within 1e-10 m in the measure of the largest value it
// multiplies over the points (1, x, y, x y; the terms in u, v; for the
// projective's C1, C2, X x and Y x); the largest seen is 3e-12 m.
TEST(ModelRegistryTest, FitRecoversExactCoefficients) {
  const Reduction r = ReductionOf(Measured());
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    const Truth truth = c.truth(r);
    const std::vector<ControlPair> pts = PointsOf(c, truth, r);
    const auto fit = m.Fit(pts);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->t.model, c.model);
    ASSERT_EQ(fit->vx.size(), pts.size());
    ASSERT_EQ(fit->vy.size(), pts.size());
    for (std::size_t k = 0; k < pts.size(); ++k) {
      EXPECT_LE(std::fabs(fit->vx[k]), 1e-9) << k;
      EXPECT_LE(std::fabs(fit->vy[k]), 1e-9) << k;
      const TransformedPoint p = m.Evaluate(fit->t, pts[k].x, pts[k].y);
      EXPECT_NEAR(p.X, pts[k].X, 1e-9) << k;
      EXPECT_NEAR(p.Y, pts[k].Y, 1e-9) << k;
    }
    ASSERT_EQ(fit->t.A.size(), truth.A.size());
    ASSERT_EQ(fit->t.B.size(), truth.B.size());
    // The largest value each coefficient multiplies.
    std::vector<double> multiplier(truth.A.size(), 1.0);
    for (const ControlPair& p : pts) {
      if (c.commonForm || c.model == Model::Projective) {
        multiplier[1] = std::max(multiplier[1], std::fabs(p.x));
        multiplier[2] = std::max(multiplier[2], std::fabs(p.y));
        if (c.commonForm) multiplier[3] = std::max(multiplier[3], std::fabs(p.x * p.y));
      } else {
        double terms[10];
        PolynomialTerms(static_cast<int>(truth.A.size()), (p.x - r.x0) / r.s, (p.y - r.y0) / r.s,
                        terms);
        for (std::size_t j = 0; j < truth.A.size(); ++j)
          multiplier[j] = std::max(multiplier[j], std::fabs(terms[j]));
      }
    }
    for (std::size_t j = 0; j < truth.A.size(); ++j) {
      EXPECT_LE(std::fabs(fit->t.A[j] - truth.A[j]) * multiplier[j], 1e-10) << "A" << j + 1;
      EXPECT_LE(std::fabs(fit->t.B[j] - truth.B[j]) * multiplier[j], 1e-10) << "B" << j + 1;
    }
    if (m.Layout().denominator) {
      double xX = 0.0, yY = 0.0;
      for (const ControlPair& p : pts) {
        xX = std::max({xX, std::fabs(p.x * p.X), std::fabs(p.x * p.Y)});
        yY = std::max({yY, std::fabs(p.y * p.X), std::fabs(p.y * p.Y)});
      }
      EXPECT_LE(std::fabs(fit->t.C1 - truth.C1) * xX, 1e-10);
      EXPECT_LE(std::fabs(fit->t.C2 - truth.C2) * yY, 1e-10);
    }
  }
}

// The design rows are the derivatives of the fitted X and Y by the
// unknowns of the reduced form: at the least-squares solution of points
// with noise the residuals are orthogonal to them (J^T v = 0, the normal
// equations), for the linear models and the Gauss-Newton ones alike. Noise
// of some centimetres; each component of J^T v within 1e-9 of |J_j| |v|
// (the residuals hold the rounding of doubles near 5e3 m, 1e-12 m against
// |v| of 0.1 m).
TEST(ModelRegistryTest, DesignRowsAreOrthogonalToTheResiduals) {
  const Reduction r = ReductionOf(Measured());
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    std::vector<ControlPair> pts = PointsOf(c, c.truth(r), r);
    for (std::size_t k = 0; k < pts.size(); ++k) {
      pts[k].X += 0.01 * static_cast<double>((k * 7) % 5) - 0.02;
      pts[k].Y -= 0.015 * static_cast<double>((k * 3) % 4) - 0.02;
    }
    const auto fit = m.Fit(pts);
    ASSERT_TRUE(fit);
    const auto u = static_cast<std::size_t>(m.ReducedUnknowns());
    // Separable: the one row for X and for Y, over separate unknowns.
    std::vector<double> jx(u, 0.0), jy(u, 0.0), normX(u, 0.0), normY(u, 0.0);
    double vv = 0.0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      std::vector<double> rowX(u, 0.0), rowY(u, 0.0);
      m.DesignRows(fit->t, pts[k].x, pts[k].y, rowX, rowY);
      const double vx = fit->vx[k], vy = fit->vy[k];
      vv += vx * vx + vy * vy;
      for (std::size_t j = 0; j < u; ++j) {
        if (m.Separable()) {
          jx[j] += rowX[j] * vx;
          jy[j] += rowX[j] * vy;
          normX[j] += rowX[j] * rowX[j];
          normY[j] += rowX[j] * rowX[j];
        } else {
          jx[j] += rowX[j] * vx + rowY[j] * vy;
          normX[j] += rowX[j] * rowX[j] + rowY[j] * rowY[j];
        }
      }
    }
    ASSERT_GT(vv, 1e-4);  // the noise is there
    for (std::size_t j = 0; j < u; ++j) {
      ASSERT_GT(normX[j], 0.0) << j;
      EXPECT_LE(std::fabs(jx[j]), 1e-9 * std::sqrt(normX[j] * vv)) << "unknown " << j;
      if (m.Separable()) {
        EXPECT_LE(std::fabs(jy[j]), 1e-9 * std::sqrt(normY[j] * vv)) << "unknown " << j;
      }
    }
  }
}

// What the analysis takes from a fit besides its coefficients, on the noisy
// points above. The fit's QR factor, when it made one, is that of the
// design of its DesignRows at the solution: R^T R = sum a_i^T a_i within
// 1e-12 of the diagonal's size, and Qxx R^T R = I alike. The cofactors of
// the coefficients (CofactorsOf) follow the layout, name the unknowns of
// the correlations, give a rotation to the conformal maps alone and a scale
// to the one with a free scale; each coefficient named among the unknowns
// has the same cofactor in both (two computations in each model), within
// 1e-12 relative, and the matrix is symmetric within 1e-12 of
// sqrt(q_jj q_kk).
TEST(ModelRegistryTest, FactorAndCofactorsAreTheDesigns) {
  const Reduction r = ReductionOf(Measured());
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    std::vector<ControlPair> pts = PointsOf(c, c.truth(r), r);
    for (std::size_t k = 0; k < pts.size(); ++k) {
      pts[k].X += 0.01 * static_cast<double>((k * 7) % 5) - 0.02;
      pts[k].Y -= 0.015 * static_cast<double>((k * 3) % 4) - 0.02;
    }
    const auto fit = m.Fit(pts);
    ASSERT_TRUE(fit);
    // The analysis holds a point's rows in arrays of kMostUnknowns.
    ASSERT_LE(m.ReducedUnknowns(), kMostUnknowns);
    const auto u = static_cast<std::size_t>(m.ReducedUnknowns());
    // The normal matrix of the rows (for a separable model that of X alone).
    std::vector<double> normal(u * u, 0.0);
    for (const ControlPair& p : pts) {
      std::vector<double> rowX(u, 0.0), rowY(u, 0.0);
      m.DesignRows(fit->t, p.x, p.y, rowX, rowY);
      for (std::size_t i = 0; i < u; ++i)
        for (std::size_t j = 0; j < u; ++j)
          normal[i * u + j] += rowX[i] * rowX[j] + (m.Separable() ? 0.0 : rowY[i] * rowY[j]);
    }
    const auto size = [&](std::size_t i, std::size_t j) {
      return std::sqrt(normal[i * u + i] * normal[j * u + j]);
    };
    // Qxx: the fit's, else the inverse of the normal matrix (Gauss-Jordan).
    std::vector<double> q = fit->q;
    if (fit->r.empty()) {
      std::vector<double> a = normal;
      q.assign(u * u, 0.0);
      for (std::size_t i = 0; i < u; ++i) q[i * u + i] = 1.0;
      for (std::size_t k = 0; k < u; ++k) {
        const double pivot = a[k * u + k];
        for (std::size_t j = 0; j < u; ++j) {
          a[k * u + j] /= pivot;
          q[k * u + j] /= pivot;
        }
        for (std::size_t i = 0; i < u; ++i) {
          if (i == k) continue;
          const double f = a[i * u + k];
          for (std::size_t j = 0; j < u; ++j) {
            a[i * u + j] -= f * a[k * u + j];
            q[i * u + j] -= f * q[k * u + j];
          }
        }
      }
    } else {
      ASSERT_EQ(fit->r.size(), u * u);
      ASSERT_EQ(fit->q.size(), u * u);
      for (std::size_t i = 0; i < u; ++i)
        for (std::size_t j = 0; j < u; ++j) {
          double rtr = 0.0;  // column i of R . column j of R
          for (std::size_t k = 0; k < u; ++k) rtr += fit->r[i * u + k] * fit->r[j * u + k];
          EXPECT_NEAR(rtr, normal[i * u + j], 1e-12 * size(i, j)) << i << ", " << j;
          double qn = 0.0;
          for (std::size_t k = 0; k < u; ++k) qn += fit->q[i * u + k] * normal[k * u + j];
          EXPECT_NEAR(qn, i == j ? 1.0 : 0.0, 1e-9) << i << ", " << j;
        }
    }

    const CoefficientCofactors cc = m.CofactorsOf(*fit, q);
    const CoefficientLayout layout = m.Layout();
    ASSERT_EQ(cc.a.size(), layout.a);
    ASSERT_EQ(cc.b.size(), layout.b);
    EXPECT_EQ(cc.c1.has_value(), layout.denominator);
    EXPECT_EQ(cc.c2.has_value(), layout.denominator);
    const std::vector<std::string> names = m.UnknownNames();
    ASSERT_EQ(static_cast<int>(names.size()), m.Unknowns());
    ASSERT_EQ(cc.unknowns.size(), names.size() * names.size());
    EXPECT_EQ(cc.rotation.has_value(), m.Class() == MapClass::Conformal);
    EXPECT_EQ(cc.rotationCofactor.has_value(), cc.rotation.has_value());
    EXPECT_EQ(cc.scale.has_value(), c.model == Model::Similarity);
    EXPECT_EQ(cc.scaleCofactor.has_value(), cc.scale.has_value());
    const auto sameCofactor = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * b; };
    for (std::size_t k = 0; k < names.size(); ++k) {
      const double diagonal = cc.unknowns[k * names.size() + k];
      EXPECT_GT(diagonal, 0.0) << names[k];
      const std::string& name = names[k];
      const bool numbered = name.size() > 1 && name[1] >= '1' && name[1] <= '9';
      const std::size_t index = numbered ? std::stoul(name.substr(1)) - 1 : 0;
      std::optional<double> published;
      if (name == "rotation") published = cc.rotationCofactor;
      if (numbered && name[0] == 'A' && index < cc.a.size()) published = cc.a[index];
      if (numbered && name[0] == 'B' && index < cc.b.size()) published = cc.b[index];
      if (name == "C1") published = cc.c1;
      if (name == "C2") published = cc.c2;
      ASSERT_TRUE(published) << name;
      EXPECT_PRED2(sameCofactor, diagonal, *published) << name;
      for (std::size_t j = 0; j < names.size(); ++j) {
        const double scale = std::sqrt(diagonal * cc.unknowns[j * names.size() + j]);
        EXPECT_NEAR(cc.unknowns[k * names.size() + j], cc.unknowns[j * names.size() + k],
                    1e-12 * scale)
            << name << ", " << names[j];
      }
    }
  }
}

// Fewer points than the least number are refused by every model.
TEST(ModelRegistryTest, FitRefusesTooFewPoints) {
  const Reduction r = ReductionOf(Measured());
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    std::vector<ControlPair> pts = PointsOf(c, c.truth(r), r);
    pts.resize(static_cast<std::size_t>(m.LeastPoints() - 1));
    const auto fit = m.Fit(pts);
    ASSERT_FALSE(fit) << NameOf(c.model);
    EXPECT_EQ(fit.error(), FitFailure::Singular) << NameOf(c.model);
  }
}

// The Jacobian against central differences of Evaluate, step h = 0.01 m:
// the truncation error, h^2 / 6 times the third derivatives, is below 1e-12
// on these maps, and the rounding of the difference some 1e-12 m / 2h =
// 5e-11: within 1e-9 of each derivative's size (the largest seen 4e-11). The common form's closed
// form, and for the conformal models the Cauchy-Riemann equations and the local scale and rotation,
// exactly.
TEST(ModelRegistryTest, JacobianIsTheDerivativeOfEvaluate) {
  const Reduction r = ReductionOf(Measured());
  const double h = 0.01;
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    const auto fit = m.Fit(PointsOf(c, c.truth(r), r));
    ASSERT_TRUE(fit);
    const Transformation& t = fit->t;
    for (const ControlPair& p : Measured()) {
      const Jacobian j = m.JacobianAt(t, p.x, p.y);
      const TransformedPoint xp = m.Evaluate(t, p.x + h, p.y), xm = m.Evaluate(t, p.x - h, p.y);
      const TransformedPoint yp = m.Evaluate(t, p.x, p.y + h), ym = m.Evaluate(t, p.x, p.y - h);
      const double size = std::max(
          {1.0, std::fabs(j.dXdx), std::fabs(j.dXdy), std::fabs(j.dYdx), std::fabs(j.dYdy)});
      EXPECT_NEAR(j.dXdx, (xp.X - xm.X) / (2 * h), 1e-9 * size);
      EXPECT_NEAR(j.dYdx, (xp.Y - xm.Y) / (2 * h), 1e-9 * size);
      EXPECT_NEAR(j.dXdy, (yp.X - ym.X) / (2 * h), 1e-9 * size);
      EXPECT_NEAR(j.dYdy, (yp.Y - ym.Y) / (2 * h), 1e-9 * size);
      if (c.commonForm) {
        EXPECT_EQ(j.dXdx, t.A[1] + t.A[3] * p.y);
        EXPECT_EQ(j.dXdy, t.A[2] + t.A[3] * p.x);
        EXPECT_EQ(j.dYdx, t.B[1] + t.B[3] * p.y);
        EXPECT_EQ(j.dYdy, t.B[2] + t.B[3] * p.x);
      }
      const LocalDistortion local = m.DistortionAt(t, p.x, p.y);
      EXPECT_DOUBLE_EQ(local.scaleX, std::hypot(j.dXdx, j.dYdx));
      EXPECT_DOUBLE_EQ(local.scaleY, std::hypot(j.dXdy, j.dYdy));
      EXPECT_DOUBLE_EQ(local.rotation, std::atan2(j.dYdx, j.dXdx));
      if (c.mapClass == MapClass::Conformal) {
        EXPECT_DOUBLE_EQ(j.dXdx, j.dYdy);
        EXPECT_DOUBLE_EQ(j.dXdy, -j.dYdx);
      }
    }
  }
  // The rigid turns by its angle and keeps lengths; the similarity scales
  // them by sqrt(0.9^2 + 0.4^2) and turns by atan2(0.4, 0.9).
  const auto local = [&](Model model) {
    const Case& c = Cases()[OrderOf(model)];
    const auto fit = ModelOf(model).Fit(PointsOf(c, c.truth(r), r));
    return ModelOf(model).DistortionAt(fit->t, 1500.0, 1500.0);
  };
  EXPECT_NEAR(local(Model::Rigid).rotation, 0.6, 1e-12);
  EXPECT_NEAR(local(Model::Rigid).scaleX, 1.0, 1e-12);
  EXPECT_NEAR(local(Model::Similarity).rotation, std::atan2(0.4, 0.9), 1e-12);
  EXPECT_NEAR(local(Model::Similarity).scaleY, std::hypot(0.9, 0.4), 1e-12);
}

// inverse(evaluate(p)) = p over the control area and somewhat beyond it.
// Tolerance 1e-9 m: the linear and projective inverses are exact to some
// units of the last place (2e-13 m here); Newton's methods stop at a step
// of 1e-9 of the coordinates (bilinear) or 1e-12 of the scale (polynomials),
// where the error left is quadratic in the step (the largest seen 9e-13 m).
TEST(ModelRegistryTest, InverseUndoesEvaluate) {
  const Reduction r = ReductionOf(Measured());
  for (const Case& c : Cases()) {
    const TransformModel& m = ModelOf(c.model);
    SCOPED_TRACE(NameOf(c.model));
    const auto fit = m.Fit(PointsOf(c, c.truth(r), r));
    ASSERT_TRUE(fit);
    const PreparedInverse inv = m.PrepareInverse(fit->t, r.x0, r.y0);
    ASSERT_TRUE(inv.valid);
    for (double x = 900.0; x <= 2100.0; x += 150.0)
      for (double y = 900.0; y <= 2100.0; y += 150.0) {
        const TransformedPoint p = m.Evaluate(fit->t, x, y);
        double bx = 0.0, by = 0.0;
        ASSERT_EQ(m.Invert(fit->t, inv, p.X, p.Y, bx, by), InverseOutcome::Found) << x << " " << y;
        EXPECT_NEAR(bx, x, 1e-9) << y;
        EXPECT_NEAR(by, y, 1e-9) << x;
      }
  }
}

}  // namespace
}  // namespace coordconv
