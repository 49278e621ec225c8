#include "curves/PlaneMap.h"

#include <cmath>

#include "adjust/ModelRegistry.h"

namespace coordconv::curves {
namespace {

double Determinant(const Jacobian& j) { return j.dXdx * j.dYdy - j.dXdy * j.dYdx; }

int SignOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// The transformation that `t` evaluates: its general fit, or its common
// form as a bilinear of its own.
Transformation MapOf(const pointfile::PlaneTransform& t) {
  if (t.general) return *t.general;
  Transformation out;
  out.model = kCommonFormModel;
  out.A.assign(t.A.begin(), t.A.end());
  out.B.assign(t.B.begin(), t.B.end());
  return out;
}

// What a bare common form preserves: with an x y term nothing in general,
// otherwise straight lines, and angles too when it is a similarity.
MapClass ClassOf(const pointfile::PlaneTransform& t) {
  if (t.general) return ModelOf(t.general->model).Class();
  if (t.A[3] != 0.0 || t.B[3] != 0.0) return MapClass::General;
  if (t.A[1] == t.B[2] && t.A[2] == -t.B[1]) return MapClass::Conformal;
  return MapClass::Affine;
}

// The measured point the fit was made around: the centroid of a general
// fit's points, or where the common form's inverse starts.
Point2 CentreOf(const pointfile::PlaneTransform& t) {
  if (t.general) return {t.general->x0, t.general->y0};
  return {t.startX, t.startY};
}

class Forward final : public PlaneMap {
 public:
  explicit Forward(const pointfile::PlaneTransform& t)
      : t_(t), map_(MapOf(t)), model_(ModelOf(map_.model)), class_(ClassOf(t)) {
    const Point2 c = CentreOf(t);
    orientation_ = SignOf(Determinant(model_.JacobianAt(map_, c.x, c.y)));
  }

  std::optional<Point2> Apply(Point2 p) const override {
    Point2 out;
    if (pointfile::ForwardPoint(t_, p.x, p.y, out.x, out.y) != pointfile::ForwardStatus::Found)
      return std::nullopt;
    return out;
  }

  std::optional<Jacobian> JacobianAt(Point2 p) const override {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || model_.BeyondHorizon(map_, p.x, p.y))
      return std::nullopt;
    return model_.JacobianAt(map_, p.x, p.y);
  }

  MapClass Class() const override { return class_; }
  int Orientation() const override { return orientation_; }

 private:
  pointfile::PlaneTransform t_;
  Transformation map_;
  const TransformModel& model_;
  MapClass class_;
  int orientation_ = 0;
};

class Inverse final : public PlaneMap {
 public:
  explicit Inverse(const pointfile::PlaneTransform& t)
      : inverse_(pointfile::MakeInverse(t)),
        model_(ModelOf(inverse_.map.model)),
        class_(ClassOf(t)) {
    if (inverse_.valid) {
      const Point2 c = CentreOf(t);
      orientation_ = SignOf(Determinant(model_.JacobianAt(inverse_.map, c.x, c.y)));
    }
  }

  std::optional<Point2> Apply(Point2 p) const override {
    if (!inverse_.valid) return std::nullopt;
    Point2 out;
    if (pointfile::ApplyInverse(inverse_, p.x, p.y, out.x, out.y) !=
        pointfile::InverseStatus::Found)
      return std::nullopt;
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
    return out;
  }

  // The inverse of the forward Jacobian at the measured point of p.
  std::optional<Jacobian> JacobianAt(Point2 p) const override {
    const std::optional<Point2> measured = Apply(p);
    if (!measured) return std::nullopt;
    const Jacobian f = model_.JacobianAt(inverse_.map, measured->x, measured->y);
    const double det = Determinant(f);
    if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
    Jacobian out;
    out.dXdx = f.dYdy / det;
    out.dXdy = -f.dXdy / det;
    out.dYdx = -f.dYdx / det;
    out.dYdy = f.dXdx / det;
    return out;
  }

  MapClass Class() const override { return class_; }
  // det of the inverse's Jacobian is 1 / det of the forward one: the same sign.
  int Orientation() const override { return orientation_; }

 private:
  pointfile::InverseTransform inverse_;
  const TransformModel& model_;
  MapClass class_;
  int orientation_ = 0;
};

}  // namespace

std::unique_ptr<PlaneMap> ForwardMap(const pointfile::PlaneTransform& t) {
  return std::make_unique<Forward>(t);
}

std::unique_ptr<PlaneMap> InverseMap(const pointfile::PlaneTransform& t) {
  return std::make_unique<Inverse>(t);
}

}  // namespace coordconv::curves
