// The fast engine. The patch is decoded once; each frame walks the decoded units with their
// constant parameters, reading only the ports that sends can reach, through the shared unit
// kernels. A voice whose envelopes rest follows the plan of its rest level, which leaves out
// every unit whose result can no longer change what is stored. The renderer chooses between
// this generic path, the code specialised for the built-in song (song_engine.h) and the
// interpreter (synth/README.md).
#include "synth/fast_engine.h"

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

struct frame_stack {
  double v[kStackSize];
  int n = 0;
};

void run_unit(int index, float* voice, frame_stack& st) {
  const decoded_unit& u = fast.patch.units[index];
  float* const work = synth_object + u.work;
  float p[kMaxParams];
  for (int i = 0; i < u.params; ++i) p[i] = (u.modulated >> i & 1) ? kernel::take_port(work, i, u.base[i]) : u.base[i];
  double* const s = st.v;
  int& sp = st.n;
  switch (u.op) {
    case kEnvelope:
      s[sp++] = kernel::envelope(work, load_int(voice + kSustainWord), p, fast.envelopes[index]);
      break;
    case kOscillator:
      s[sp++] = kernel::oscillator(work, load_int(voice + kNoteWord), u.raw, p, fast.oscillators[index]);
      break;
    case kNoise: s[sp++] = kernel::noise(render_state.noise_state, p); break;
    case kLoadnote: s[sp++] = kernel::loadnote(load_int(voice + kNoteWord)); break;
    case kSend:
      kernel::send(synth_object[u.target], p[0], s[sp - 1]);
      sp -= u.pops - u.pushes;  // a send that consumes its input pushes nothing
      break;
    case kMulp: --sp; s[sp - 1] = kernel::mulp(s[sp - 1], s[sp]); break;
    case kAddp: --sp; s[sp - 1] = kernel::addp(s[sp - 1], s[sp]); break;
    case kPop: --sp; break;
    case kPan: kernel::pan(p[0], s[sp - 1], s[sp - 1], s[sp]); ++sp; break;
    case kOutaux: sp -= 2; kernel::outaux(p[0], p[1], s[sp + 1], s[sp]); break;
    case kOut: sp -= 2; kernel::out(p[0], s[sp + 1], s[sp]); break;
    case kIn: kernel::in(synth_object + kOutputsFloat + u.raw, s[sp], s[sp + 1]); sp += 2; break;
    case kSync: kernel::sync(s[sp - 1]); break;
    case kFilter: s[sp - 1] = kernel::filter(work, u.raw, p, s[sp - 1]); break;
    case kDelay: delay_unit(fast.delays[index], u, p, s[sp - 1], s[sp - 2], render_state.sample_counter); break;
  }
}

// A unit left out of a rest plan: its inputs go, +0 stands for its outputs. A send that is
// left out does nothing, so a value it keeps stays as it is.
void skip_unit(const decoded_unit& u, frame_stack& st) {
  if (kOpcodeTable[u.op].zeros == zeros::passed) {
    st.n -= u.pops - u.pushes;
    return;
  }
  st.n -= u.pops;
  for (int i = 0; i < u.pushes; ++i) st.v[st.n++] = 0.0;
}

void run_frame_generic(std::uint32_t n) {
  frame_stack st;
  for (int v = 0; v < fast.patch.voices; ++v) {
    float* const voice = voice_base(v);
    if ((n & kRestCheckMask) == 0) update_level(v, n);
    const int first = fast.patch.first[v], last = fast.patch.first[v + 1];
    if (fast.level[v] == kAwake) {
      for (int i = first; i < last; ++i) run_unit(i, voice, st);
      continue;
    }
    const unit_mode* const mode = fast.plans[v].mode[fast.level[v]];
    for (int i = first; i < last; ++i) {
      switch (mode[i - first]) {
        case kRun: run_unit(i, voice, st); break;
        case kZero: skip_unit(fast.patch.units[i], st); break;
        case kNoiseStep:
          kernel::noise_step(render_state.noise_state);
          st.v[st.n++] = 0.0;
          break;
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

}  // namespace vx

bool vx_fast_begin(const vx_song& song) {
  using namespace vx;
  decode_patch(song, fast.patch);
  if (!fast.patch.well_formed) return false;
  for (int v = 0; v < fast.patch.voices; ++v) {
    plan_voice(fast.patch, v, fast.plans[v]);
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

void vx_fast_voice_reset(int v) { vx::fast.level[v] = vx::kAwake; }

void vx_fast_save(vx_fast_carried& carried) {
  for (int v = 0; v < vx::kVoiceSlots; ++v) carried.level[v] = vx::fast.level[v];
  for (int i = 0; i < vx::kMaxUnits; ++i) carried.last_nonzero[i] = vx::fast.delays[i].last_nonzero;
}

void vx_fast_restore(const vx_fast_carried& carried) {
  for (int v = 0; v < vx::kVoiceSlots; ++v) vx::fast.level[v] = carried.level[v];
  for (int i = 0; i < vx::kMaxUnits; ++i) vx::fast.delays[i].last_nonzero = carried.last_nonzero[i];
}

int vx_fast_rest_level(int v) { return vx::fast.level[v]; }

void vx_fast_run_frame(std::uint32_t n) { vx::run_frame_generic(n); }
