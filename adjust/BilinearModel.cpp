// The bilinear: the affine + A4 x y, B4 x y. Reduced form
//   X - Xc = c1 + c2 xr + c3 yr + c4 xr yr (Y likewise over its own),
// one row (1, xr, yr, xr yr) for X and Y. It folds over along a straight
// line, and its inverse is the root on the control points' side
// (CommonFormModel.cpp).
#include "adjust/SeedModel.h"

namespace coordconv {
namespace {

class BilinearModel final : public SeedModel {
 public:
  Model Id() const override { return Model::Bilinear; }
  std::string_view BatchName() const override { return "bilinear"; }
  std::string_view CatalogueKey() const override { return "bilinear"; }
  int TransformKind() const override { return 3; }
  int Unknowns() const override { return 8; }
  std::vector<std::string> UnknownNames() const override {
    return {"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4"};
  }
  int LeastPoints() const override { return 4; }
  MapClass Class() const override { return MapClass::General; }
  // A polynomial of the second degree without the squares.
  bool CanExportAs(ExportTarget target) const override {
    return target == ExportTarget::ProjAffine;
  }
  int ReducedUnknowns() const override { return 4; }
  bool Separable() const override { return true; }
  void ReducedRows(double xr, double yr, double* rowX, double*) const override {
    rowX[0] = 1.0;
    rowX[1] = xr;
    rowX[2] = yr;
    rowX[3] = xr * yr;
  }
  void ToCommonForm(const Rhs& u, const Rhs& v, Rhs& a, Rhs& b) const override {
    for (std::size_t i = 1; i <= 4; ++i) {
      a[i] = u[i];
      b[i] = v[i];
    }
  }

 protected:
  // (A1, A2, A3, A4) by (c1, c2, c3, c4): A1 = Xc + c1 - c2 xc - c3 yc +
  // c4 xc yc, A2 = c2 - c4 yc, A3 = c3 - c4 xc, A4 = c4.
  Square4 ReductionJacobian(double xc, double yc) const override {
    return {{{1.0, -xc, -yc, xc * yc},
             {0.0, 1.0, 0.0, -yc},
             {0.0, 0.0, 1.0, -xc},
             {0.0, 0.0, 0.0, 1.0}}};
  }
};

}  // namespace

const TransformModel& TheBilinearModel() {
  static const BilinearModel model;
  return model;
}

}  // namespace coordconv
