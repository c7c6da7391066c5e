// The fast engine. The patch is decoded once (decode_patch); each frame walks the decoded
// units with their constant parameters, reading only the ports that sends can reach. The
// power of two of envelopes and oscillators is cached on its exact inputs. A voice whose
// envelopes rest follows its rest plan (sleep_plan.h), which leaves out every unit whose result
// can no longer change what is stored. Arithmetic is the interpreter's, step for step, so the
// output is the same to the bit. A patch outside the checked limits runs on the interpreter.
#include "synth/fast_engine.h"

#include <atomic>
#include <bit>

#include "synth/render_state.h"
#include "synth/sleep_plan.h"
#include "synth/units.h"

namespace {

using namespace vx;

constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;  // a NaN pattern that no parameter matches
constexpr std::int64_t kLongAgo = -(std::int64_t(1) << 40);

struct envelope_cache {
  std::uint32_t key[4];
  double step[4];
};

struct oscillator_cache {
  std::uint32_t transpose, detune;
  std::int32_t note;
  double increment;
};

struct delay_lines {
  float* record[2][8];
  float* dc[2];
  std::int64_t last_nonzero;  // the last frame that wrote a non-zero sample into a ring
};

struct fast_state {
  decoded_patch patch;
  voice_plan plans[kVoiceSlots];
  std::uint8_t level[kVoiceSlots];
  envelope_cache envelopes[kMaxUnits];
  oscillator_cache oscillators[kMaxUnits];
  delay_lines delays[kMaxUnits];
};

fast_state engine;

double envelope_step(envelope_cache& c, int stage, float p) {
  const std::uint32_t key = std::bit_cast<std::uint32_t>(p);
  if (c.key[stage] != key) {
    c.key[stage] = key;
    c.step[stage] = vx_nonlinear_map(-(double(p) * double(constant_int(7))));
  }
  return c.step[stage];
}

double oscillator_increment(oscillator_cache& c, float transpose, float detune, std::int32_t note, bool lfo) {
  const std::uint32_t t = std::bit_cast<std::uint32_t>(transpose), d = std::bit_cast<std::uint32_t>(detune);
  if (c.transpose != t || c.detune != d || c.note != note) {
    const double half = constant_float(1);
    double s = (double(transpose) - half) / double(constant_float(0)) + (double(detune) - half) * 2.0;
    if (!lfo) s += double(note);
    s *= double(constant_float(6));
    c.increment = vx_nonlinear_map(s) * double(constant_float(lfo ? 3 : 4));
    c.transpose = t;
    c.detune = d;
    c.note = note;
  }
  return c.increment;
}

void add_into(float& target, double v) { target = float(double(target) + v); }

double delay_channel(delay_lines& dl, const decoded_unit& u, int c, double x, const float* p, std::uint32_t n) {
  const double pregain = p[0], dry = p[1], feedback = p[2], damp = p[3];
  const std::uint32_t w = n & 0xFFFF;
  double acc = dry * x;
  const double in = x * pregain * pregain;
  bool wrote_nonzero = false;
  for (int i = 0; i < u.lines; ++i) {
    float* const record = dl.record[c][i];
    float* const ring = record + kLineRing;
    const double d = ring[(w - u.lengths[c][i]) & 0xFFFF];
    acc += d;
    const double s = flush((1.0 - damp) * d + damp * double(record[kLineDamp]));
    record[kLineDamp] = float(s);
    const float written = float(feedback * s + in);
    ring[w] = written;
    wrote_nonzero |= written != 0.0f;
  }
  if (wrote_nonzero) dl.last_nonzero = n;
  float* const dc = dl.dc[c];
  const double t = double(constant_float(2)) * double(dc[kLineDcOut]) - double(dc[kLineDcIn]);
  dc[kLineDcIn] = float(acc);
  const double y = flush(acc + t);
  dc[kLineDcOut] = float(y);
  return y;
}

bool delay_at_rest(const delay_lines& dl, const decoded_unit& u, std::uint32_t n) {
  if (std::int64_t(n) - dl.last_nonzero <= std::int64_t(kRingSize)) return false;
  for (int c = 0; c < 2; ++c) {
    if (dl.dc[c][kLineDcIn] != 0.0f || dl.dc[c][kLineDcOut] != 0.0f) return false;
    for (int i = 0; i < u.lines; ++i)
      if (dl.record[c][i][kLineDamp] != 0.0f) return false;
  }
  return true;
}

bool unit_at_rest(int index, std::uint32_t n) {
  const decoded_unit& u = engine.patch.units[index];
  switch (u.op) {
    case kEnvelope: {
      const std::int32_t stage = load_int(u.work);
      return stage >= 2 && stage <= 4 && u.work[1] == 0.0f;
    }
    case kFilter: return u.work[0] == 0.0f && u.work[2] == 0.0f;
    case kDelay: return delay_at_rest(engine.delays[index], u, n);
    default: return false;
  }
}

// Raises the voice's rest level as far as its state allows; levels only fall with a reset.
void update_level(int v, std::uint32_t n) {
  const voice_plan& plan = engine.plans[v];
  if (!plan.sleeps) return;
  const int first = engine.patch.first[v];
  for (int level = engine.level[v] + 1; level < kRestLevels; ++level) {
    for (int i = 0; i < plan.rest_count[level]; ++i)
      if (!unit_at_rest(first + plan.rest_units[level][i], n)) return;
    engine.level[v] = std::uint8_t(level);
  }
}

struct frame_stack {
  double v[kStackSize];
  int n = 0;
};

inline void run_unit(int index, float* voice, frame_stack& st) {
  decoded_unit& u = engine.patch.units[index];
  float p[kMaxParams];
  for (int i = 0; i < u.params; ++i) {
    if (u.modulated >> i & 1) {
      float& port = u.work[kPortsFloat + i];
      p[i] = float(double(u.base[i]) + double(port));
      port = 0.0f;
    } else {
      p[i] = u.base[i];
    }
  }
  double* const s = st.v;
  int& sp = st.n;
  float* const work = u.work;
  vx_render_state& rs = render_state;
  switch (u.op) {
    case kEnvelope: {
      envelope_cache& c = engine.envelopes[index];
      std::int32_t stage = load_int(work);
      if (load_int(voice + kSustainWord) == 0) stage = 3;
      double level = work[1];
      if (stage == 0) {
        level += envelope_step(c, 0, p[0]);
        if (level >= 1.0) level = 1.0, stage = 1;
        work[1] = float(level);
      } else if (stage == 1) {
        level -= envelope_step(c, 1, p[1]);
        if (level <= p[2]) level = p[2], stage = 2;
        work[1] = float(level);
      } else if (stage == 3) {
        level -= envelope_step(c, 3, p[3]);
        if (level <= 0.0) level = 0.0, stage = 4;
        work[1] = float(level);
      }
      store_int(work, stage);
      s[sp++] = level * p[4];
      break;
    }
    case kOscillator: {
      const bool lfo = u.raw & 0x08;
      const double r = oscillator_increment(engine.oscillators[index], p[0], p[1],
                                            lfo ? 0 : load_int(voice + kNoteWord), lfo);
      const double phase = remainder_one(double(work[0]) + r + 1.0);
      work[0] = float(phase);
      const double q = remainder_one(phase + p[2] + 1.0);
      double w;
      if (u.raw & 0x40) w = vx_oscillat_sine(q, p[3]);
      else if (u.raw & 0x20) w = vx_oscillat_trisaw(q, p[3]);
      else w = vx_oscillat_pulse(q, p[3]);
      s[sp++] = vx_waveshaper(w, p[4]) * p[5];
      break;
    }
    case kNoise: {
      rs.noise_state *= 16007u;
      const double v = double(std::int32_t(rs.noise_state)) / double(constant_int(5));
      s[sp++] = vx_waveshaper(v, p[0]) * p[1];
      break;
    }
    case kLoadnote:
      s[sp++] = (double(load_int(voice + kNoteWord)) * double(constant_float(0)) - double(constant_float(1))) * 2.0;
      break;
    case kSend:
      add_into(*u.target, (double(p[0]) - double(constant_float(1))) * 2.0 * s[sp - 1]);
      if (u.word & 8) --sp;
      break;
    case kMulp: --sp; s[sp - 1] = s[sp - 1] * s[sp]; break;
    case kAddp: --sp; s[sp - 1] = s[sp - 1] + s[sp]; break;
    case kPop: --sp; break;
    case kPan: {
      const double x = s[sp - 1];
      const double t = double(p[0]) * x;
      s[sp - 1] = t;
      s[sp++] = x - t;
      break;
    }
    case kOutaux: {
      float* const outputs = synth_object + kOutputsFloat;
      const double left = s[--sp], right = s[--sp];
      add_into(outputs[0], double(p[0]) * left);
      add_into(outputs[2], double(p[1]) * left);
      add_into(outputs[1], double(p[0]) * right);
      add_into(outputs[3], double(p[1]) * right);
      break;
    }
    case kOut: {
      float* const outputs = synth_object + kOutputsFloat;
      const double left = s[--sp], right = s[--sp];
      add_into(outputs[0], double(p[0]) * left);
      add_into(outputs[1], double(p[0]) * right);
      break;
    }
    case kIn: {
      float* const pair = synth_object + kOutputsFloat + u.raw;
      s[sp++] = pair[1];
      s[sp++] = pair[0];
      pair[0] = pair[1] = 0.0f;
      break;
    }
    case kSync:
      if ((rs.sample_counter & 0xFF) == 0 && rs.sync_ptr != rs.sync_end) {
        std::atomic_ref<float>(*rs.sync_ptr).store(float(s[sp - 1]), std::memory_order_relaxed);
        ++rs.sync_ptr;
      }
      break;
    case kFilter: {
      const double x = s[sp - 1];
      const double f = p[0], r = p[1];
      const double F = f * f;
      work[3] = float(F);
      const double band0 = work[2];
      const double low = double(work[0]) + F * band0;
      work[0] = float(low);
      const double high = flush(x - low - r * band0);
      work[1] = float(high);
      work[2] = float(band0 + double(work[3]) * high);
      double y = 0.0;
      if (u.raw & 0x40) y += work[0];
      if (u.raw & 0x20) y += work[2];
      if (u.raw & 0x10) y += work[1];
      s[sp - 1] = y;
      break;
    }
    case kDelay: {
      delay_lines& dl = engine.delays[index];
      const double left = s[sp - 1], right = s[sp - 2];
      s[sp - 2] = delay_channel(dl, u, 0, right, p, rs.sample_counter);
      s[sp - 1] = delay_channel(dl, u, 1, left, p, rs.sample_counter);
      break;
    }
    default: break;
  }
}

// A unit left out of a rest plan: its inputs go, +0 stands for its outputs.
inline void skip_unit(const decoded_unit& u, frame_stack& st) {
  switch (u.op) {
    case kSend: if (u.word & 8) --st.n; break;
    default:
      st.n -= u.pops;
      for (int i = 0; i < u.pushes; ++i) st.v[st.n++] = 0.0;
      break;
  }
}

}  // namespace

void vx_fast_begin(const vx_song& song) {
  decode_patch(song, engine.patch);
  for (int v = 0; v < engine.patch.voices; ++v) {
    plan_voice(engine.patch, v, engine.plans[v]);
    engine.level[v] = kAwake;
  }
  const int units = engine.patch.first[engine.patch.voices];
  for (int i = 0; i < units; ++i) {
    engine.envelopes[i] = {{kNoKey, kNoKey, kNoKey, kNoKey}, {}};
    engine.oscillators[i] = {kNoKey, kNoKey, 0, 0.0};
    const decoded_unit& u = engine.patch.units[i];
    delay_lines& dl = engine.delays[i];
    dl.last_nonzero = kLongAgo;
    if (u.op != kDelay) continue;
    for (int c = 0; c < 2; ++c) {
      for (int l = 0; l < u.lines; ++l) dl.record[c][l] = line_record(u.first_record[c] + l);
      dl.dc[c] = line_record(u.first_record[c] + u.lines);
    }
  }
}

void vx_fast_voice_reset(int v) { engine.level[v] = kAwake; }

void vx_fast_run_frame() {
  if (!engine.patch.well_formed) {
    vx_run_vm();
    return;
  }
  const std::uint32_t n = render_state.sample_counter;
  frame_stack st;
  for (int v = 0; v < engine.patch.voices; ++v) {
    float* const voice = voice_base(v);
    update_level(v, n);
    const int first = engine.patch.first[v], last = engine.patch.first[v + 1];
    if (engine.level[v] == kAwake) {
      for (int i = first; i < last; ++i) run_unit(i, voice, st);
      continue;
    }
    const unit_mode* const mode = engine.plans[v].mode[engine.level[v]];
    for (int i = first; i < last; ++i) {
      switch (mode[i - first]) {
        case kRun: run_unit(i, voice, st); break;
        case kZero: skip_unit(engine.patch.units[i], st); break;
        case kNoiseStep:
          render_state.noise_state *= 16007u;
          st.v[st.n++] = 0.0;
          break;
      }
    }
  }
}
