// The numeric helpers of the synthesizer: 2^x and sine accurate to double precision, and the
// flush that turns tiny feedback values into exact zeros.
#pragma once
#include <cmath>

namespace vx {

inline double exp2(double x) { return std::exp2(x); }
inline double sine(double x) { return std::sin(x); }

// (v + 0.5) - 0.5 in double: every v from -2^-55 to 2^-54 becomes exactly +0.
inline double flush(double v) { return (v + 0.5) - 0.5; }

}  // namespace vx
