// Generator units: envelope, oscillator, noise and loadnote, and the power-of-two map.
#include <cmath>

#include "synth/dsp_math.h"
#include "synth/units.h"

using vx::machine;

namespace {
enum envelope_stage : std::int32_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kDone = 4 };
}  // namespace

double vx_nonlinear_map(double x) { return vx::exp2(x); }

double vx_nonlinear_map(const machine& m, int param_index) {
  return vx_nonlinear_map(-(vx::param(m, param_index) * double(vx::constant_int(vx::kExpMultiplier))));
}

void vx_op_envelope(machine& m) {
  float* stage_word = m.work + 0;
  float* level_word = m.work + 1;
  std::int32_t stage = vx::load_int(stage_word);
  if (vx::load_int(m.voice + vx::kSustainWord) == 0) stage = kRelease;
  double level = *level_word;
  switch (stage) {
    case kAttack:
      level += vx_nonlinear_map(m, kAttack);
      if (level >= 1.0) {
        level = 1.0;
        stage = kDecay;
      }
      *level_word = float(level);
      break;
    case kDecay:
      level -= vx_nonlinear_map(m, kDecay);
      if (level <= vx::param(m, 2)) {
        level = vx::param(m, 2);
        stage = kSustain;
      }
      *level_word = float(level);
      break;
    case kRelease:
      level -= vx_nonlinear_map(m, kRelease);
      if (level <= 0.0) {
        level = 0.0;
        stage = kDone;
      }
      *level_word = float(level);
      break;
    default:  // sustain (and a finished stage, which the next evaluation turns into release)
      break;
  }
  vx::store_int(stage_word, stage);
  vx::push(m, level * vx::param(m, 4));
}

void vx_op_oscillator(machine& m) {
  const std::uint8_t flags = vx::next_operand(m);
  const double half = vx::constant_float(vx::kHalf);
  double s = (vx::param(m, 0) - half) / double(vx::constant_float(vx::kParamScale)) + (vx::param(m, 1) - half) * 2.0;
  if (!(flags & vx::kLfo)) s += double(vx::load_int(m.voice + vx::kNoteWord));
  s *= double(vx::constant_float(vx::kTwelfth));
  const double r = vx_nonlinear_map(s) * double(vx::constant_float(flags & vx::kLfo ? vx::kLfoRate : vx::kNoteRate));
  const double phase = std::fmod(double(m.work[0]) + r + 1.0, 1.0);
  m.work[0] = float(phase);
  const double q = std::fmod(phase + vx::param(m, 2) + 1.0, 1.0);
  const double c = vx::param(m, 3);
  double w;
  switch (flags & vx::kWaveformBits) {
    case vx::kSine: w = vx_oscillat_sine(q, c); break;
    case vx::kTrisaw: w = vx_oscillat_trisaw(q, c); break;
    case vx::kPulse: w = vx_oscillat_pulse(q, c); break;
    default: w = 0.0; break;  // no waveform or several: silent
  }
  vx::push(m, vx_waveshaper(w, vx::param(m, 4)) * vx::param(m, 5));
}

void vx_op_noise(machine& m) {
  std::uint32_t& state = render_state.noise_state;
  state *= 16007u;
  const double v = double(std::int32_t(state)) / double(vx::constant_int(vx::kNoiseDivisor));
  vx::push(m, vx_waveshaper(v, vx::param(m, 0)) * vx::param(m, 1));
}

void vx_op_loadnote(machine& m) {
  const double note = vx::load_int(m.voice + vx::kNoteWord);
  vx::push(m, (note * double(vx::constant_float(vx::kParamScale)) - double(vx::constant_float(vx::kHalf))) * 2.0);
}
