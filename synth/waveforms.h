// The oscillator's three waveforms and the waveshaper, shared by the interpreter and the fast
// engine, and the truncating remainder by 1 that both use for phases.
#pragma once
#include <cmath>
#include <cstdint>

#include "synth/dsp_math.h"

namespace vx {

// Colour 0 at phase 0 is degenerate (0/0) and yields 0.
inline double oscillat_sine(double q, double c) {
  if (!(q <= c)) return 0.0;
  return c == 0.0 ? 0.0 : sine(kTwoPi * q / c);
}

inline double oscillat_trisaw(double q, double c) {
  if (q <= c) return c == 0.0 ? 0.0 : 2.0 * q / c - 1.0;
  return 2.0 * (1.0 - q) / (1.0 - c) - 1.0;
}

inline double oscillat_pulse(double q, double c) { return q <= c ? 1.0 : -1.0; }

// x·a / (1 − a + (2a − 1)|x|); a degenerate shape that zeroes the denominator yields 0.
inline double waveshaper(double x, double a) {
  const double den = (1.0 - a) + (2.0 * a - 1.0) * std::fabs(x);
  return den == 0.0 ? 0.0 : x * a / den;
}

// fmod(x, 1.0), exactly: x minus its integer part, a zero result keeping the sign of x.
inline double remainder_one(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::isfinite(x) ? std::copysign(0.0, x) : NAN;
  const double r = x - double(std::int64_t(x));
  return r == 0.0 ? std::copysign(0.0, x) : r;
}

}  // namespace vx
