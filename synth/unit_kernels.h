// The unit arithmetic of the fast engines, step for step the interpreter's: each kernel takes
// its parameters and state directly instead of through the machine, and the envelope and
// oscillator keep their power of two cached on its exact inputs.
#pragma once
#include <emmintrin.h>

#include <atomic>
#include <bit>
#include <cstdint>

#include "synth/patch_decode.h"
#include "synth/render_state.h"
#include "synth/units.h"

namespace vx::kernel {

inline constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;  // a NaN pattern no parameter matches

struct envelope_cache {
  std::uint32_t key[4] = {kNoKey, kNoKey, kNoKey, kNoKey};
  double step[4] = {};
};

struct oscillator_cache {
  std::uint32_t transpose = kNoKey, detune = kNoKey;
  std::int32_t note = 0;
  double increment = 0.0;
};

// Port i of a unit: p_i := base + port, the port cleared.
[[gnu::always_inline]] inline float take_port(float* work, int i, float base) {
  float& port = work[kPortsFloat + i];
  const float p = float(double(base) + double(port));
  port = 0.0f;
  return p;
}

// fixed: the stage's parameter is the same at every frame and c already holds its step (filled
// when the song begins), so the key need not be compared.
[[gnu::always_inline]] inline double envelope_step(envelope_cache& c, int stage, float p, bool fixed = false) {
  if (fixed) return c.step[stage];
  const std::uint32_t key = std::bit_cast<std::uint32_t>(p);
  if (c.key[stage] != key) {
    c.key[stage] = key;
    c.step[stage] = nonlinear_map(-(double(p) * double(constant_int(kExpMultiplier))));
  }
  return c.step[stage];
}

// fixed: bit i set when parameter i is the same at every frame and its step is already cached.
[[gnu::always_inline]] inline double envelope(float* work, std::int32_t sustain_word, const float* p, envelope_cache& c,
                                              std::uint8_t fixed = 0) {
  std::int32_t stage = load_int(work);
  if (sustain_word == 0) stage = 3;
  double level = work[1];
  if (stage == 0) {
    level += envelope_step(c, 0, p[0], fixed >> 0 & 1);
    if (level >= 1.0) level = 1.0, stage = 1;
    work[1] = float(level);
  } else if (stage == 1) {
    level -= envelope_step(c, 1, p[1], fixed >> 1 & 1);
    if (level <= p[2]) level = p[2], stage = 2;
    work[1] = float(level);
  } else if (stage == 3) {
    level -= envelope_step(c, 3, p[3], fixed >> 3 & 1);
    if (level <= 0.0) level = 0.0, stage = 4;
    work[1] = float(level);
  }
  store_int(work, stage);
  return level * p[4];
}

[[gnu::always_inline]] inline bool envelope_at_rest(const float* work) {
  const std::int32_t stage = load_int(work);
  return stage >= 2 && stage <= 4 && work[1] == 0.0f;
}

// fixed: transpose and detune are the same at every frame and c already holds an increment
// computed with them (filled when the song begins), so only the note need be compared.
[[gnu::always_inline]] inline double oscillator_increment(oscillator_cache& c, float transpose, float detune, std::int32_t note,
                                   bool lfo, bool fixed = false) {
  const std::uint32_t t = std::bit_cast<std::uint32_t>(transpose), d = std::bit_cast<std::uint32_t>(detune);
  if ((!fixed && (c.transpose != t || c.detune != d)) || c.note != note) {
    const double half = constant_float(kHalf);
    double s = (double(transpose) - half) / double(constant_float(kParamScale)) + (double(detune) - half) * 2.0;
    if (!lfo) s += double(note);
    s *= double(constant_float(kTwelfth));
    c.increment = nonlinear_map(s) * double(constant_float(lfo ? kLfoRate : kNoteRate));
    c.transpose = t;
    c.detune = d;
    c.note = note;
  }
  return c.increment;
}

[[gnu::always_inline]] inline double oscillator(float* work, std::int32_t note, std::uint8_t flags, const float* p, oscillator_cache& c,
                                                bool fixed = false) {
  const bool lfo = flags & kLfo;
  const double r = oscillator_increment(c, p[0], p[1], lfo ? 0 : note, lfo, fixed);
  const double phase = remainder_one(double(work[0]) + r + 1.0);
  work[0] = float(phase);
  const double q = remainder_one(phase + p[2] + 1.0);
  double w;
  if (flags & kSine) w = oscillat_sine(q, p[3]);
  else if (flags & kTrisaw) w = oscillat_trisaw(q, p[3]);
  else w = oscillat_pulse(q, p[3]);
  return waveshaper(w, p[4]) * p[5];
}

[[gnu::always_inline]] inline void noise_step(std::uint32_t& state) { state *= 16007u; }

[[gnu::always_inline]] inline double noise(std::uint32_t& state, const float* p) {
  noise_step(state);
  const double v = double(std::int32_t(state)) / double(constant_int(kNoiseDivisor));
  return waveshaper(v, p[0]) * p[1];
}

[[gnu::always_inline]] inline double loadnote(std::int32_t note) {
  return (double(note) * double(constant_float(kParamScale)) - double(constant_float(kHalf))) * 2.0;
}

[[gnu::always_inline]] inline double mulp(double a, double b) { return a * b; }
[[gnu::always_inline]] inline double addp(double a, double b) { return a + b; }

// The input x split into p·x (first) and the rest (second).
[[gnu::always_inline]] inline void pan(float p, double x, double& first, double& second) {
  const double t = double(p) * x;
  first = t;
  second = x - t;
}

// The pair at `pair` taken (its second word first) and cleared.
[[gnu::always_inline]] inline void in(float* pair, double& first, double& second) {
  first = pair[1];
  second = pair[0];
  pair[0] = pair[1] = 0.0f;
}

[[gnu::always_inline]] inline void add_into(float& target, double v) { target = float(double(target) + v); }

[[gnu::always_inline]] inline void send(float& target, float amount, double x) {
  add_into(target, (double(amount) - double(constant_float(kHalf))) * 2.0 * x);
}

// Two adjacent floats as a pair of doubles, and back.
[[gnu::always_inline]] inline __m128d load_adjacent(const float* a) {
  return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a)));  // __m64 may alias
}
[[gnu::always_inline]] inline void store_adjacent(float* a, __m128d v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(a), _mm_cvtpd_ps(v));
}

// Adds gain × (left, right) into the output pair and, for outaux, into the aux pair: each of the
// four words its own float sum, two at a time.
[[gnu::always_inline]] inline void outaux(float out_gain, float aux_gain, double left, double right) {
  float* const outputs = synth_object + kOutputsFloat;
  const __m128d pair = _mm_set_pd(right, left);
  store_adjacent(outputs, _mm_add_pd(load_adjacent(outputs), _mm_mul_pd(_mm_set1_pd(out_gain), pair)));
  store_adjacent(outputs + 2, _mm_add_pd(load_adjacent(outputs + 2), _mm_mul_pd(_mm_set1_pd(aux_gain), pair)));
}

[[gnu::always_inline]] inline void out(float gain, double left, double right) {
  float* const outputs = synth_object + kOutputsFloat;
  const __m128d pair = _mm_set_pd(right, left);
  store_adjacent(outputs, _mm_add_pd(load_adjacent(outputs), _mm_mul_pd(_mm_set1_pd(gain), pair)));
}

[[gnu::always_inline]] inline void sync(double x) {
  render_state& rs = rendering;
  if ((rs.sample_counter & 0xFF) == 0 && rs.sync_ptr != rs.sync_end) {
    std::atomic_ref<float>(*rs.sync_ptr).store(float(x), std::memory_order_relaxed);
    ++rs.sync_ptr;
  }
}

[[gnu::always_inline]] inline double filter(float* work, std::uint8_t flags, const float* p, double x) {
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
  if (flags & kLowPass) y += work[0];
  if (flags & kBandPass) y += work[2];
  if (flags & kHighPass) y += work[1];
  return y;
}

// A filter at rest keeps its state and gives +0 for every zero input: band is 0, low is too
// small to pass the flush into high (so band stays 0 and low stays as it is), and low is either
// 0 or not part of the output.
[[gnu::always_inline]] inline bool filter_at_rest(const float* work, std::uint8_t flags) {
  const double low = work[0];
  return work[2] == 0.0f && flush(-low) == 0.0 && (low == 0.0 || !(flags & kLowPass));
}

// Both channels of a delay at once, lane 0 the right and lane 1 the left: each lane computes
// exactly what one channel computes alone (the channels share no state), two at a time.
// record(c, i) is line i of channel c; dc[c] holds that channel's DC blocker; lengths[c][i].
// ORs the bits of every sample written into written_bits, which stay 0 only while every
// sample written is +0. The rings are read and written as streams that run far apart, so the
// cache lines ahead of the write and of a distant read are prefetched.
// Two floats into the low lanes, and the low lanes back out.
[[gnu::always_inline]] inline __m128d load_pair(const float* a, const float* b) {
  return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(a), _mm_load_ss(b)));
}
[[gnu::always_inline]] inline void store_pair(float* a, float* b, __m128d v) {
  const __m128 f = _mm_cvtpd_ps(v);
  _mm_store_ss(a, f);
  _mm_store_ss(b, _mm_shuffle_ps(f, f, 1));
}

template <class Records>
[[gnu::always_inline]] inline void delay_stereo(Records record, const std::uint16_t (*lengths)[kMaxDelayLines], int lines,
                                                float* const* dc, const float* p, double& right, double& left,
                                                std::uint32_t n, std::uint32_t& written_bits) {
  constexpr std::uint32_t kAhead = 32;         // floats: two cache lines
  constexpr std::uint16_t kNearBehind = 2048;  // a read this close behind the write is still cached
  const bool new_line = (n & 15) == 0;         // the write position enters a new cache line
  const std::uint32_t w = n & 0xFFFF;
  const __m128d pregain = _mm_set1_pd(p[0]), dry = _mm_set1_pd(p[1]), feedback = _mm_set1_pd(p[2]);
  const __m128d damp = _mm_set1_pd(p[3]), undamped = _mm_set1_pd(1.0 - double(p[3]));
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d x = _mm_set_pd(left, right);
  __m128d acc = _mm_mul_pd(dry, x);
  const __m128d in = _mm_mul_pd(_mm_mul_pd(x, pregain), pregain);
  __m128i bits = _mm_setzero_si128();
  // Unrolled: with a delay's line count and lengths known at compile time each line becomes
  // straight code on constant offsets; the lines are computed as before, one after another.
#pragma GCC unroll 8
  for (int i = 0; i < lines; ++i) {
    float* const rec[2] = {record(0, i), record(1, i)};
    const std::uint32_t r0 = (w - lengths[0][i]) & 0xFFFF, r1 = (w - lengths[1][i]) & 0xFFFF;
    if (new_line) {
      for (int c = 0; c < 2; ++c) {
        if (lengths[c][i] > kNearBehind) __builtin_prefetch(rec[c] + kLineRing + (((c ? r1 : r0) + kAhead) & 0xFFFF), 0);
        __builtin_prefetch(rec[c] + kLineRing + ((w + kAhead) & 0xFFFF), 1);
      }
    }
    const __m128d d = load_pair(rec[0] + kLineRing + r0, rec[1] + kLineRing + r1);
    acc = _mm_add_pd(acc, d);
    const __m128d state = load_pair(rec[0] + kLineDamp, rec[1] + kLineDamp);
    const __m128d v = _mm_add_pd(_mm_mul_pd(undamped, d), _mm_mul_pd(damp, state));
    const __m128d s = _mm_sub_pd(_mm_add_pd(v, half), half);  // flush
    store_pair(rec[0] + kLineDamp, rec[1] + kLineDamp, s);
    const __m128 written = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(feedback, s), in));
    _mm_store_ss(rec[0] + kLineRing + w, written);
    _mm_store_ss(rec[1] + kLineRing + w, _mm_shuffle_ps(written, written, 1));
    bits = _mm_or_si128(bits, _mm_castps_si128(written));
  }
  written_bits |= std::uint32_t(_mm_cvtsi128_si32(bits)) | std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bits, 4)));
  const __m128d dc_out = load_pair(dc[0] + kLineDcOut, dc[1] + kLineDcOut);
  const __m128d dc_in = load_pair(dc[0] + kLineDcIn, dc[1] + kLineDcIn);
  const __m128d t = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(double(constant_float(kDcPole))), dc_out), dc_in);
  store_pair(dc[0] + kLineDcIn, dc[1] + kLineDcIn, acc);
  const __m128d y = _mm_sub_pd(_mm_add_pd(_mm_add_pd(acc, t), half), half);  // flush
  store_pair(dc[0] + kLineDcOut, dc[1] + kLineDcOut, y);
  right = _mm_cvtsd_f64(y);
  left = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
}

}  // namespace vx::kernel
