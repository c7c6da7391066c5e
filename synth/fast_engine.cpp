// The fast engine. The patch is decoded once; each frame walks the decoded units with their
// constant parameters, reading only the ports that sends can reach, through the shared unit
// kernels. A voice whose envelopes rest follows the plan of its rest level, which leaves out
// every unit whose result can no longer change what is stored. The renderer chooses between
// this generic path, the code specialised for the built-in song (song_engine.h) and the
// interpreter (synth/README.md).
#include "synth/fast_engine.h"

#include <algorithm>
#include <iterator>

#include "synth/fast_state.h"
#include "synth/vm.h"

namespace vx {

fast_state fast;

namespace {

constexpr std::int64_t kLongAgo = -(std::int64_t(1) << 40);

bool delay_at_rest(const delay_track& dt, const decoded_unit& u, std::uint32_t n) {
  if (std::int64_t(n) - dt.last_nonzero <= std::int64_t(kRingSize)) return false;
  for (int c = 0; c < 2; ++c) {
    if (dt.dc[c][kLineDcIn] != 0.0f || dt.dc[c][kLineDcOut] != 0.0f) return false;
    for (int i = 0; i < u.lines; ++i)
      if (dt.record[c][i][kLineDamp] != 0.0f) return false;
  }
  return true;
}

bool unit_at_rest(int index, std::uint32_t n) {
  const decoded_unit& u = fast.patch.units[index];
  const float* const work = synth_object + u.work;
  switch (u.op) {
    case kEnvelope: return kernel::envelope_at_rest(work);
    case kFilter: return kernel::filter_at_rest(work, u.raw);
    case kDelay: return delay_at_rest(fast.delays[index], u, n);
    case kSend: case kOscillator: case kMulp: case kNoise: case kAddp: case kPan: case kOutaux:
    case kSync: case kPop: case kLoadnote: case kIn: case kOut:
      return false;  // never a rest unit (no rests_from in the opcode table)
  }
  return false;
}

// A voice's frame at one rest level as a list of steps, made when the song begins: the units
// that run, each with its stack depth before it, so that no step keeps a stack pointer; a +0
// stored into a stack slot where a unit left out pushes one that a running unit reads (a +0 that
// only units left out would read is not stored); the noise state advanced for a noise unit
// whose value is not needed. Units left out that push nothing, or pass their input, are no step.
enum step_kind : std::uint8_t { kStepRun, kStepZero, kStepNoise };

struct frame_step {
  step_kind kind;
  std::uint8_t depth;  // kStepRun: the stack depth before the unit; kStepZero: the slot stored into
  std::uint16_t unit;  // kStepRun: the unit's index in the patch
};

constexpr int kMaxSteps = 2 * kUnitsPerVoice;  // a unit left out stores at most two zeros

struct voice_steps {
  frame_step step[kRestLevels][kMaxSteps];
  std::uint8_t count[kRestLevels];
};

voice_steps steps[kVoiceSlots];

void make_steps(int v) {
  const int first = fast.patch.first[v], last = fast.patch.first[v + 1];
  for (int level = 0; level < kRestLevels; ++level) {
    if (level != kAwake && !fast.plans[v].sleeps) {
      steps[v].count[level] = 0;
      continue;
    }
    frame_step* const out = steps[v].step[level];
    int n = 0;
    int zero_at[kStackSize + 1];  // the step storing the +0 that a slot holds, or -1
    bool needed[kMaxSteps] = {};
    std::fill(std::begin(zero_at), std::end(zero_at), -1);
    for (int i = first; i < last; ++i) {
      const decoded_unit& u = fast.patch.units[i];
      const unit_mode mode = level == kAwake ? kRun : fast.plans[v].mode[level][i - first];
      const int d = u.depth;
      if (mode == kRun) {
        if (u.op != kPop)
          for (int slot = d - u.pops; slot < d; ++slot)
            if (zero_at[slot] >= 0) needed[zero_at[slot]] = true;
        for (int slot = d - u.pops; slot < d - u.pops + u.pushes; ++slot) zero_at[slot] = -1;
        out[n++] = {kStepRun, std::uint8_t(d), std::uint16_t(i)};
      } else if (mode == kNoiseStep) {
        out[n++] = {kStepNoise, 0, 0};
        zero_at[d] = n;
        out[n++] = {kStepZero, std::uint8_t(d), 0};
      } else if (kOpcodeTable[u.op].zeros != zeros::passed) {
        for (int k = 0; k < u.pushes; ++k) {
          zero_at[d - u.pops + k] = n;
          out[n++] = {kStepZero, std::uint8_t(d - u.pops + k), 0};
        }
      }
    }
    int kept = 0;
    for (int k = 0; k < n; ++k)
      if (out[k].kind != kStepZero || needed[k]) out[kept++] = out[k];
    steps[v].count[level] = std::uint8_t(kept);
  }
}

void run_unit(const decoded_unit& u, int index, float* voice, double* s) {
  float* const work = synth_object + u.work;
  float params[kMaxParams];
  const float* p = u.base;
  if (u.modulated != 0) {
    for (int i = 0; i < u.params; ++i) params[i] = (u.modulated >> i & 1) ? kernel::take_port(work, i, u.base[i]) : u.base[i];
    p = params;
  }
  const int d = u.depth;
  switch (u.op) {
    case kEnvelope:
      s[d] = kernel::envelope(work, load_int(voice + kSustainWord), p, fast.envelopes[index], std::uint8_t(~u.modulated));
      break;
    case kOscillator:
      s[d] = kernel::oscillator(work, load_int(voice + kNoteWord), u.raw, p, fast.oscillators[index], (u.modulated & 3) == 0);
      break;
    case kNoise: s[d] = kernel::noise(rendering.noise_state, p); break;
    case kLoadnote: s[d] = kernel::loadnote(load_int(voice + kNoteWord)); break;
    case kSend: kernel::send(synth_object[u.target], p[0], s[d - 1]); break;
    case kMulp: s[d - 2] = kernel::mulp(s[d - 2], s[d - 1]); break;
    case kAddp: s[d - 2] = kernel::addp(s[d - 2], s[d - 1]); break;
    case kPop: break;
    case kPan: kernel::pan(p[0], s[d - 1], s[d - 1], s[d]); break;
    case kOutaux: kernel::outaux(p[0], p[1], s[d - 1], s[d - 2]); break;
    case kOut: kernel::out(p[0], s[d - 1], s[d - 2]); break;
    case kIn: kernel::in(synth_object + kOutputsFloat + u.raw, s[d], s[d + 1]); break;
    case kSync: kernel::sync(s[d - 1]); break;
    case kFilter: s[d - 1] = kernel::filter(work, u.raw, p, s[d - 1]); break;
    case kDelay: delay_unit(fast.delays[index], u, p, s[d - 1], s[d - 2], rendering.sample_counter); break;
  }
}

void run_frame_generic(std::uint32_t n) {
  double s[kStackSize + 1];
  for (int v = 0; v < fast.patch.voices; ++v) {
    float* const voice = voice_base(v);
    if ((n & kRestCheckMask) == 0) update_level(v, n);
    const int level = fast.level[v];
    const frame_step* const list = steps[v].step[level];
    const int count = steps[v].count[level];
    for (int k = 0; k < count; ++k) {
      const frame_step& step = list[k];
      switch (step.kind) {
        case kStepRun: run_unit(fast.patch.units[step.unit], step.unit, voice, s); break;
        case kStepZero: s[step.depth] = 0.0; break;
        case kStepNoise: kernel::noise_step(rendering.noise_state); break;
      }
    }
  }
}

}  // namespace

void update_level(int v, std::uint32_t n) {
  const voice_plan& plan = fast.plans[v];
  if (!plan.sleeps) return;
  const int first = fast.patch.first[v];
  for (int level = fast.level[v] + 1; level < kRestLevels; ++level) {
    for (int i = 0; i < plan.rest_count[level]; ++i)
      if (!unit_at_rest(first + plan.rest_units[level][i], n)) return;
    fast.level[v] = std::uint8_t(level);
  }
}

bool fast_begin(const vx::song& song) {
  decode_patch(song, fast.patch);
  if (!fast.patch.well_formed) return false;
  for (int v = 0; v < fast.patch.voices; ++v) {
    plan_voice(fast.patch, v, fast.plans[v]);
    make_steps(v);
    fast.level[v] = kAwake;
  }
  const int units = fast.patch.first[fast.patch.voices];
  for (int i = 0; i < units; ++i) {
    fast.envelopes[i] = {};
    fast.oscillators[i] = {};
    const decoded_unit& u = fast.patch.units[i];
    if (u.op == kEnvelope)  // the steps of the parameters no send reaches, for good
      for (int stage : {0, 1, 3})
        if (!(u.modulated >> stage & 1)) kernel::envelope_step(fast.envelopes[i], stage, u.base[stage]);
    if (u.op == kOscillator && (u.modulated & 3) == 0)  // transpose and detune fixed: keyed on the note alone
      kernel::oscillator_increment(fast.oscillators[i], u.base[0], u.base[1], 0, u.raw & kLfo);
    delay_track& dt = fast.delays[i];
    dt.last_nonzero = kLongAgo;
    if (u.op != kDelay) continue;
    for (int c = 0; c < 2; ++c) {
      for (int l = 0; l < u.lines; ++l) dt.record[c][l] = line_record(u.first_record[c] + l);
      dt.dc[c] = line_record(u.first_record[c] + u.lines);
    }
  }
  return true;
}

void fast_voice_reset(int v) { fast.level[v] = kAwake; }

void fast_save(fast_carried& carried) {
  for (int v = 0; v < kVoiceSlots; ++v) carried.level[v] = fast.level[v];
  for (int i = 0; i < kMaxUnits; ++i) carried.last_nonzero[i] = fast.delays[i].last_nonzero;
}

void fast_restore(const fast_carried& carried) {
  for (int v = 0; v < kVoiceSlots; ++v) fast.level[v] = carried.level[v];
  for (int i = 0; i < kMaxUnits; ++i) fast.delays[i].last_nonzero = carried.last_nonzero[i];
}

int fast_rest_level(int v) { return fast.level[v]; }

void fast_run_frame(std::uint32_t n) { run_frame_generic(n); }

}  // namespace vx
