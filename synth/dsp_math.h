// The numeric helpers of the synthesizer: 2^x and sine accurate to double precision (the sine
// our own, inline, for speed), and the flush that turns tiny feedback values into exact zeros.
#pragma once
#include <cmath>

namespace vx {

inline double exp2(double x) { return std::exp2(x); }

namespace sine_detail {

// sin and cos on [-π/4, π/4] of the reduced argument x + y (y the tail of the reduction):
// minimax polynomials with errors below one unit in the last place.
inline double kernel_sin(double x, double y) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x, v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

inline double kernel_cos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double hz = 0.5 * z, w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

}  // namespace sine_detail

// sin(x), within one unit in the last place: x is reduced by the nearest multiple n of π/2,
// with π/2 split into three parts so that the reduced argument keeps full precision for
// |x| < 2^19·π/2; larger arguments go to the C library.
inline double sine(double x) {
  constexpr double kInvPio2 = 6.36619772367581382433e-01;
  constexpr double kPio2_1 = 1.57079632673412561417e+00, kPio2_1t = 6.07710050650619224932e-11;
  constexpr double kPio2_2 = 6.07710050630396597660e-11, kPio2_2t = 2.02226624879595063154e-21;
  constexpr double kPio2_3 = 2.02226624871116645580e-21, kPio2_3t = 8.47842766036889956997e-32;
  if (x == 0.0) return x;  // keeps the sign of a zero
  if (!(std::fabs(x) < 823550.0)) return std::sin(x);
  const double t = x * kInvPio2;
  const int n = int(t < 0.0 ? t - 0.5 : t + 0.5);
  const double fn = n;
  // Three steps of the reduction, as many as the cancellation needs.
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_1t;
  double y0 = r - w;
  if (std::fabs(y0) < 1e-5) {
    double t = r;
    w = fn * kPio2_2;
    r = t - w;
    w = fn * kPio2_2t - ((t - r) - w);
    y0 = r - w;
    if (std::fabs(y0) < 1e-13) {
      t = r;
      w = fn * kPio2_3;
      r = t - w;
      w = fn * kPio2_3t - ((t - r) - w);
      y0 = r - w;
    }
  }
  const double y1 = (r - y0) - w;
  switch (n & 3) {
    case 0: return sine_detail::kernel_sin(y0, y1);
    case 1: return sine_detail::kernel_cos(y0, y1);
    case 2: return -sine_detail::kernel_sin(y0, y1);
    default: return -sine_detail::kernel_cos(y0, y1);
  }
}

// (v + 0.5) - 0.5 in double: every v from -2^-55 to 2^-54 becomes exactly +0.
inline double flush(double v) { return (v + 0.5) - 0.5; }

}  // namespace vx
