// Error-free transformations of doubles (Knuth, Dekker): a + b = s + e and
// a b = p + e exactly, in plain double arithmetic with round-to-nearest and
// no fused multiply-add. Valid while nothing overflows (|a|, |b| below about
// 1e300 for the product's splitting).
#pragma once

namespace coordconv {

inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

inline void TwoProduct(double a, double b, double& p, double& e) {
  p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
}

}  // namespace coordconv
