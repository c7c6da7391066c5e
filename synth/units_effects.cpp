// Effect units: the state-variable filter and the bank of damped feedback delay lines with
// its DC blocker, which keeps its lines in the delay workspace.
#include "synth/dsp_math.h"
#include "synth/units.h"

using vx::machine;

void vx_op_filter(machine& m) {
  const std::uint8_t flags = vx::next_operand(m);
  float* const s = m.work;  // 0 low, 1 high, 2 band, 3 F
  const double x = vx::pop(m);
  const double f = vx::param(m, 0);
  const double r = vx::param(m, 1);
  const double F = f * f;
  s[3] = float(F);
  const double band0 = s[2];
  const double low = double(s[0]) + F * band0;
  s[0] = float(low);
  const double high = vx::flush(x - low - r * band0);
  s[1] = float(high);
  const double band = band0 + double(s[3]) * high;
  s[2] = float(band);
  double y = 0.0;
  if (flags & vx::kLowPass) y += s[0];
  if (flags & vx::kBandPass) y += s[2];
  if (flags & vx::kHighPass) y += s[1];
  vx::push(m, y);
}

double vx_op_delay_do(double x, const double params[4], int& first_time, int& first_record,
                      int lines, std::uint32_t sample_counter) {
  const double pregain = params[0], dry = params[1], feedback = params[2], damp = params[3];
  const std::uint32_t w = sample_counter & 0xFFFF;
  const auto& times = render_state.song->delay_times;
  double acc = dry * x;
  const double in = x * pregain * pregain;
  for (int i = 0; i < lines; ++i) {
    float* const record = vx::line_record(first_record + i);
    const std::uint16_t len = times[std::size_t(first_time + i)];
    float* const ring = record + vx::kLineRing;
    const double d = ring[(w - len) & 0xFFFF];
    acc += d;
    const double s = vx::flush((1.0 - damp) * d + damp * double(record[vx::kLineDamp]));
    record[vx::kLineDamp] = float(s);
    ring[w] = float(feedback * s + in);
  }
  first_time += lines;
  first_record += lines;
  float* const dc = vx::line_record(first_record);
  const double t = double(vx::constant_float(vx::kDcPole)) * double(dc[vx::kLineDcOut]) - double(dc[vx::kLineDcIn]);
  dc[vx::kLineDcIn] = float(acc);
  const double y = vx::flush(acc + t);
  dc[vx::kLineDcOut] = float(y);
  return y;
}

// A delay whose lengths run past the table or whose records run past the workspace is
// silent and touches nothing.
void vx_op_delay(machine& m) {
  vx_render_state& rs = render_state;
  const int first_time = vx::next_operand(m);
  const int lines = vx::delay_lines(vx::next_operand(m));
  const double params[4] = {vx::param(m, 0), vx::param(m, 1), vx::param(m, 2), vx::param(m, 3)};
  const bool fits = std::size_t(first_time + 2 * lines) <= rs.song->delay_times.size() &&
                    rs.delay_ptr + 2 * lines <= vx::kLineRecords;
  const double left = vx::pop(m);
  const double right = vx::pop(m);
  if (!fits) {
    vx::push(m, 0.0);
    vx::push(m, 0.0);
    return;
  }
  int time = first_time;
  const double right_out = vx_op_delay_do(right, params, time, rs.delay_ptr, lines, rs.sample_counter);
  const double left_out = vx_op_delay_do(left, params, time, rs.delay_ptr, lines, rs.sample_counter);
  vx::push(m, right_out);
  vx::push(m, left_out);
}
