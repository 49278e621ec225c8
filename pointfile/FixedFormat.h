// Fixed-point numbers for point files: a value with a given number of
// decimals, rounded as printf("%.*f") rounds it in the default rounding mode.
#pragma once

#include <cstddef>

namespace coordconv::pointfile {

// The most characters WriteFixed writes for decimals <= kMaxDecimals: a sign,
// the 309 integer digits of the largest double, the point and the decimals.
inline constexpr int kMaxDecimals = 17;
inline constexpr std::size_t kMaxFixedChars = 1 + 309 + 1 + kMaxDecimals;

// Writes `value` with `decimals` digits after a "." (none and no point for
// 0) at `out`, and returns the end of what it wrote.
//
// Method: the double is m 2^e with an integer m < 2^53. For decimals <= 9
// the product m 10^decimals is formed exactly in 128-bit integer arithmetic
// and shifted right by -e; the bits shifted out decide the rounding: above
// one half up, below down, exactly one half to the even neighbour. That is
// the correctly rounded decimal of the binary value, which is what glibc's
// printf writes (and std::to_chars with a precision). Values whose scaled
// integer does not fit 64 bits, 10 or more decimals, infinities and NaN go to
// std::to_chars, which rounds the same way. A negative value that rounds to
// zero keeps its sign ("-0.000"), as printf writes it. Locale-independent.
// Domain: every double; decimals 0..kMaxDecimals. `out` must have room for
// kMaxFixedChars characters.
char* WriteFixed(char* out, double value, int decimals);

}  // namespace coordconv::pointfile
