// Effect units: the state-variable filter and the bank of damped feedback delay lines with
// its DC blocker, which keeps its lines in the delay workspace.
#include "synth/dsp_math.h"
#include "synth/units.h"

namespace vx {

// One step of a state-variable filter: low integrates band, high is the input less low and r times
// band, and band integrates high; the flags byte picks which of the three stored outputs are
// summed, so a byte with none of the filter bits pushes 0.
void op_filter(machine& m) {
  const std::uint8_t flags = next_operand(m);
  float* const s = m.work;  // 0 low, 1 high, 2 band, 3 F
  const double x = pop(m);
  const double f = param(m, 0);
  const double r = param(m, 1);
  const double F = f * f;
  s[3] = float(F);
  const double band0 = s[2];
  const double low = double(s[0]) + F * band0;
  s[0] = float(low);
  const double high = flush(x - low - r * band0);
  s[1] = float(high);
  // The band update uses s[3], F already rounded to float, rather than the double F.
  const double band = band0 + double(s[3]) * high;
  s[2] = float(band);
  double y = 0.0;
  if (flags & kLowPass) y += s[0];
  if (flags & kBandPass) y += s[2];
  if (flags & kHighPass) y += s[1];
  push(m, y);
}

// Each line reads the sample written len frames ago, at (w - len) & 0xFFFF in its 65,536-sample
// ring; for example, w = 10 and len = 20 read index 65,526. It then writes the damped, fed-back
// value at w.
double op_delay_do(double x, const double params[4], int& first_time, int& first_record,
                   int lines, std::uint32_t sample_counter) {
  const double pregain = params[0], dry = params[1], feedback = params[2], damp = params[3];
  const std::uint32_t w = sample_counter & 0xFFFF;
  const auto& times = rendering.song->delay_times;
  double acc = dry * x;
  const double in = x * pregain * pregain;
  for (int i = 0; i < lines; ++i) {
    float* const record = line_record(first_record + i);
    const std::uint16_t len = times[std::size_t(first_time + i)];
    float* const ring = record + kLineRing;
    const double d = ring[(w - len) & 0xFFFF];
    acc += d;
    const double s = flush((1.0 - damp) * d + damp * double(record[kLineDamp]));
    record[kLineDamp] = float(s);
    ring[w] = float(feedback * s + in);
  }
  // Advancing both indices here lets the next call, for the other channel, take the next `lines`
  // lengths and records.
  first_time += lines;
  first_record += lines;
  // The DC blocker keeps its state in the head words 0 and 1 of the record after this channel's
  // lines, words the line loop never touches.
  float* const dc = line_record(first_record);
  // Together with the next two lines this gives y[n] = x[n] - x[n-1] + 255/256·y[n-1].
  const double t = double(constant_float(kDcPole)) * double(dc[kLineDcOut]) - double(dc[kLineDcIn]);
  dc[kLineDcIn] = float(acc);
  const double y = flush(acc + t);
  dc[kLineDcOut] = float(y);
  return y;
}

// A delay whose lengths run past the table or whose records run past the workspace is
// silent and touches nothing.
void op_delay(machine& m) {
  render_state& rs = rendering;
  const int first_time = next_operand(m);
  const int lines = delay_lines(next_operand(m));
  // The check counts both channels: first_time 4 with 3 lines needs at least 10 delay times and 6
  // free records.
  const double params[4] = {param(m, 0), param(m, 1), param(m, 2), param(m, 3)};
  const bool fits = std::size_t(first_time + 2 * lines) <= rs.song->delay_times.size() &&
                    rs.delay_ptr + 2 * lines <= kLineRecords;
  // Both inputs are popped before the fit check, so the unit takes two values and leaves two
  // either way.
  const double left = pop(m);
  const double right = pop(m);
  if (!fits) {
    push(m, 0.0);
    push(m, 0.0);
    return;
  }
  int time = first_time;
  // The right channel runs first and uses the first `lines` lengths and records. rs.delay_ptr
  // stays advanced past both channels for the next delay unit.
  const double right_out = op_delay_do(right, params, time, rs.delay_ptr, lines, rs.sample_counter);
  const double left_out = op_delay_do(left, params, time, rs.delay_ptr, lines, rs.sample_counter);
  push(m, right_out);
  push(m, left_out);
}

}  // namespace vx
