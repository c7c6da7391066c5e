// Generator units: envelope, oscillator, noise and loadnote, and the power-of-two map.
#include <cmath>

#include "synth/dsp_math.h"
#include "synth/units.h"

namespace vx {

namespace {
// The stage is stored as an integer in the unit's first work word; kDone takes the default branch
// and stays put.
enum envelope_stage : std::int32_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kDone = 4 };
}  // namespace

double nonlinear_map(double x) { return exp2(x); }

// This computes 2^(-24 p); p = 0.25 gives a per-frame step of 2^-6 = 1/64.
double nonlinear_map(const machine& m, int param_index) {
  return nonlinear_map(-(param(m, param_index) * double(constant_int(kExpMultiplier))));
}

void op_envelope(machine& m) {
  float* stage_word = m.work + 0;
  float* level_word = m.work + 1;
  std::int32_t stage = load_int(stage_word);
  // A zero sustain word turns any stage into release, kDone included; at level 0 that clamps
  // straight back to 0 and kDone.
  if (load_int(m.voice + kSustainWord) == 0) stage = kRelease;
  double level = *level_word;
  switch (stage) {
    case kAttack:
      level += nonlinear_map(m, kAttack);
      if (level >= 1.0) {
        level = 1.0;
        stage = kDecay;
      }
      *level_word = float(level);
      break;
    case kDecay:
      level -= nonlinear_map(m, kDecay);
      // Parameter 2 is the sustain level that decay stops at and then holds.
      if (level <= param(m, 2)) {
        level = param(m, 2);
        stage = kSustain;
      }
      *level_word = float(level);
      break;
    case kRelease:
      level -= nonlinear_map(m, kRelease);
      if (level <= 0.0) {
        level = 0.0;
        stage = kDone;
      }
      *level_word = float(level);
      break;
    default:  // sustain (and a finished stage, which the next evaluation turns into release)
      break;
  }
  store_int(stage_word, stage);
  push(m, level * param(m, 4));
}

void op_oscillator(machine& m) {
  const std::uint8_t flags = next_operand(m);
  const double half = constant_float(kHalf);
  // The pitch is in semitones: (p0 - 0.5)·128 plus (p1 - 0.5)·2, plus the note unless lfo. With p0
  // = p1 = 0.5 and note 12, s becomes about 1, so the increment is about twice kNoteRate.
  double s = (param(m, 0) - half) / double(constant_float(kParamScale)) + (param(m, 1) - half) * 2.0;
  if (!(flags & kLfo)) s += double(load_int(m.voice + kNoteWord));
  s *= double(constant_float(kTwelfth));
  const double r = nonlinear_map(s) * double(constant_float(flags & kLfo ? kLfoRate : kNoteRate));
  // Adding 1.0 keeps the fmod argument non-negative whenever the rest sums above -1, so the phase
  // stays in [0, 1).
  const double phase = std::fmod(double(m.work[0]) + r + 1.0, 1.0);
  m.work[0] = float(phase);
  const double q = std::fmod(phase + param(m, 2) + 1.0, 1.0);
  const double c = param(m, 3);
  double w;
  switch (flags & kWaveformBits) {
    case kSine: w = oscillat_sine(q, c); break;
    case kTrisaw: w = oscillat_trisaw(q, c); break;
    case kPulse: w = oscillat_pulse(q, c); break;
    default: w = 0.0; break;  // no waveform or several: silent
  }
  push(m, waveshaper(w, param(m, 4)) * param(m, 5));
}

void op_noise(machine& m) {
  std::uint32_t& state = rendering.noise_state;
  // The state is shared through rendering by every noise unit and is multiplied by 16007 modulo
  // 2^32 each call.
  state *= 16007u;
  const double v = double(std::int32_t(state)) / double(constant_int(kNoiseDivisor));
  push(m, waveshaper(v, param(m, 0)) * param(m, 1));
}

void op_loadnote(machine& m) {
  const double note = load_int(m.voice + kNoteWord);
  // This maps the note to a bipolar value: note 64 gives 0 and note 0 gives -1.
  push(m, (note * double(constant_float(kParamScale)) - double(constant_float(kHalf))) * 2.0);
}

}  // namespace vx
