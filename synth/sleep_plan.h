// What a resting voice still has to compute. Once a voice's envelopes rest at level 0 (and,
// one step further, its filters and delays fed by them come to rest), most of its units
// can only produce zeros whose sign reaches nothing that is stored; such a unit only pushes
// +0. The plan of each rest level lists which units still run, found by following the zeros
// forward through the program and the demands of the stored results backward. Usable at
// compile time. The facts the plans rest on:
// - A resting envelope stays at level 0 until the voice's next note, which resets the voice,
//   and pushes level × gain, an exact ±0. Its stage and its parameters no longer matter, so it
//   runs only where the sign of its zero is stored.
// - A product with a ±0 is a ±0 (the other factor is finite), as are a sum of two and a pan
//   of one.
// - Accumulators that units add into (outputs, the aux pair, modulation ports) start at +0
//   and can never become −0, so adding a ±0 changes nothing; sends and outputs of zeros can be
//   left out, and a value that only reaches them may be +0 instead of −0.
// - A filter's result does not depend on the sign of a zero input (its high state goes
//   through the flush); at rest (band 0, low too small to pass the flush and not an output
//   unless 0) a zero input keeps it at rest, +0 out.
// - A delay with a positive, unmodulated feedback never stores −0 in its rings, so its result
//   does not depend on the sign of a zero input either; with only zeros in its rings and
//   states, a +0 input keeps it so and gives +0.
// - Only sync units store a value whose sign always matters.
#pragma once
#include <algorithm>
#include <cstdint>

#include "synth/patch_decode.h"

namespace vx {

enum unit_mode : std::uint8_t {
  kRun,        // computed as usual
  kZero,       // its inputs popped, +0 pushed for each output; state and ports untouched
  kNoiseStep,  // a noise unit whose value is not needed: only the shared noise state advances
};

// The rest levels are in the opcode table (opcodes.h), with each unit's part in the plans.

struct voice_plan {
  bool sleeps = false;  // the voice has envelopes whose rest silences something
  unit_mode mode[kRestLevels][kUnitsPerVoice] = {};
  // Units (indices within the voice) that must rest for each level to hold.
  std::uint8_t rest_units[kRestLevels][kUnitsPerVoice] = {};
  std::uint8_t rest_count[kRestLevels] = {};
};

namespace plan_detail {

enum kind : std::uint8_t { kSome, kZeroAnySign, kPlusZero };
enum demand : std::uint8_t { kNone, kUpToZeroSign, kExact };

constexpr bool is_zero(kind k) { return k != kSome; }

struct value_info {
  kind k = kSome;
  demand d = kNone;
};

struct unit_info {
  int in[2] = {-1, -1};   // value ids taken (in[0] the top)
  int out[2] = {-1, -1};  // value ids pushed (out[0] the first pushed)
};

constexpr bool delay_ignores_zero_sign(const decoded_unit& u) {
  return !(u.modulated & 0b0100) && u.base[2] > 0.0f;
}

// Whether a value of kind k with demand d needs its producer to run.
constexpr bool needs_run(kind k, demand d) {
  if (d == kNone) return false;
  if (k == kSome) return true;
  if (k == kPlusZero) return false;
  return d == kExact;
}

// Whether a unit ignores the sign of zero inputs when it runs.
constexpr bool ignores_zero_sign(const decoded_unit& u) {
  switch (kOpcodeTable[u.op].input_need) {
    case input_need::none: case input_need::zero_sign_free: return true;
    case input_need::feedback_signed: return delay_ignores_zero_sign(u);
    case input_need::as_results: case input_need::exact: return false;
  }
  return false;
}

// The kinds of a unit's results when the voice is at `level`, given the kinds a and b of its
// inputs; whether the unit itself rests.
constexpr bool result_kinds(const decoded_unit& u, int level, kind a, kind b, kind (&result)[2]) {
  const opcode_info& info = kOpcodeTable[u.op];
  switch (info.zeros) {
    case zeros::unknown: case zeros::passed: return false;
    case zeros::product:
      if (a == kPlusZero && b == kPlusZero) result[0] = kPlusZero;
      else if (is_zero(a) || is_zero(b)) result[0] = kZeroAnySign;
      return false;
    case zeros::sum:
      if (a == kPlusZero && b == kPlusZero) result[0] = kPlusZero;
      else if (is_zero(a) && is_zero(b)) result[0] = kZeroAnySign;
      return false;
    case zeros::each:
      if (is_zero(a)) result[0] = result[1] = kZeroAnySign;
      return false;
    case zeros::rest_any: case zeros::rest_plus: {
      const bool inputs_zero = (info.pops < 1 || is_zero(a)) && (info.pops < 2 || is_zero(b));
      if (level < info.rests_from || !inputs_zero || !ignores_zero_sign(u)) return false;
      result[0] = result[1] = info.zeros == zeros::rest_any ? kZeroAnySign : kPlusZero;
      return true;
    }
  }
  return false;
}

// The values and the units of one voice's program, as a rest level sees them.
struct voice_values {
  value_info values[kUnitsPerVoice * 2];
  unit_info info[kUnitsPerVoice];
  int count = 0;  // units in the voice

  constexpr kind input_kind(int unit, int i) const {
    const int id = info[unit].in[i];
    return id >= 0 ? values[id].k : kSome;
  }
  constexpr demand output_demand(int unit) const {
    demand d = kNone;
    for (int i = 0; i < 2; ++i)
      if (info[unit].out[i] >= 0) d = std::max(d, values[info[unit].out[i]].d);
    return d;
  }
  constexpr bool outputs_needed(int unit) const {
    for (int i = 0; i < 2; ++i) {
      const int id = info[unit].out[i];
      if (id >= 0 && needs_run(values[id].k, values[id].d)) return true;
    }
    return false;
  }
};

// Forward through voice v's program: which values are zeros at this rest level, and which
// units rest (listed in out.rest_units).
constexpr void find_zeros(const decoded_patch& p, int v, int level, voice_values& vv, voice_plan& out) {
  const int first = p.first[v];
  vv.count = p.first[v + 1] - first;
  int stack[kStackSize];
  int depth = 0, next_value = 0;
  std::uint8_t& rests = out.rest_count[level];
  rests = 0;
  for (int k = 0; k < vv.count; ++k) {
    const decoded_unit& u = p.units[first + k];
    unit_info& ui = vv.info[k];
    for (int i = 0; i < u.pops; ++i) ui.in[i] = stack[--depth];
    if (kOpcodeTable[u.op].zeros == zeros::passed && u.pushes == 1) {
      stack[depth++] = ui.in[0];
      continue;
    }
    kind result[2] = {kSome, kSome};
    if (result_kinds(u, level, vv.input_kind(k, 0), vv.input_kind(k, 1), result))
      out.rest_units[level][rests++] = std::uint8_t(k);
    for (int i = 0; i < u.pushes; ++i) {
      vv.values[next_value] = {result[i], kNone};
      ui.out[i] = next_value;
      stack[depth++] = next_value++;
    }
  }
}

// Each unit's mode before any demand is known.
constexpr void first_modes(const decoded_patch& p, int v, int level, const voice_values& vv, voice_plan& out) {
  const std::uint8_t* const rest_units = out.rest_units[level];
  const int rests = out.rest_count[level];
  for (int k = 0; k < vv.count; ++k) {
    const bool resting = std::find(rest_units, rest_units + rests, k) != rest_units + rests;
    unit_mode& mode = out.mode[level][k];
    switch (kOpcodeTable[p.units[p.first[v] + k].op].runs) {
      case runs::always: mode = kRun; break;
      case runs::unless_resting: mode = resting ? kZero : kRun; break;
      case runs::noise_step: mode = kNoiseStep; break;
      case runs::for_results: case runs::accumulates: case runs::never: mode = kZero; break;
    }
  }
}

// Whether unit k, not yet running, must run for what is demanded of it.
constexpr bool must_run(const decoded_unit& u, int v, int k, const voice_values& vv, const unit_mode* mode) {
  switch (kOpcodeTable[u.op].runs) {
    case runs::accumulates: {  // a send into a port of its own voice only where that unit runs
      const bool carries = vv.input_kind(k, 0) == kSome || (u.pops > 1 && vv.input_kind(k, 1) == kSome);
      return carries && (u.target_voice != v || mode[u.target_unit] == kRun);
    }
    case runs::never: case runs::unless_resting: case runs::always: return false;
    case runs::for_results: case runs::noise_step: return vv.outputs_needed(k);
  }
  return false;
}

// What a running unit demands of its inputs, given what is demanded of its results.
constexpr demand input_demand(const decoded_unit& u, demand out_demand) {
  switch (kOpcodeTable[u.op].input_need) {
    case input_need::none: return kNone;
    case input_need::as_results: return out_demand;
    case input_need::zero_sign_free: return kUpToZeroSign;
    case input_need::exact: return kExact;
    case input_need::feedback_signed: return delay_ignores_zero_sign(u) ? kUpToZeroSign : kExact;
  }
  return kNone;
}

// One sweep backward through the program: units that must run start running, and running
// units pass their demands on to their inputs. Whether anything changed.
constexpr bool spread_demands(const decoded_patch& p, int v, voice_values& vv, unit_mode* mode) {
  bool changed = false;
  for (int k = vv.count - 1; k >= 0; --k) {
    const decoded_unit& u = p.units[p.first[v] + k];
    if (mode[k] != kRun && must_run(u, v, k, vv, mode)) {
      mode[k] = kRun;
      changed = true;
    }
    if (mode[k] != kRun) continue;
    const demand in_demand = input_demand(u, vv.output_demand(k));
    for (int i = 0; i < u.pops; ++i) {
      value_info& in = vv.values[vv.info[k].in[i]];
      if (in_demand > in.d) {
        in.d = in_demand;
        changed = true;
      }
    }
  }
  return changed;
}

// The plan of voice v at one rest level: zeros forward, then demands backward until nothing
// changes.
constexpr void plan_level(const decoded_patch& p, int v, int level, voice_plan& out) {
  voice_values vv;
  find_zeros(p, v, level, vv, out);
  first_modes(p, v, level, vv, out);
  while (spread_demands(p, v, vv, out.mode[level])) {
  }
}

}  // namespace plan_detail

constexpr void plan_voice(const decoded_patch& p, int v, voice_plan& out) {
  out = voice_plan{};
  bool has_envelope = false;  // a unit whose rest begins the first level
  for (int i = p.first[v]; i < p.first[v + 1]; ++i)
    has_envelope |= kOpcodeTable[p.units[i].op].rests_from == kEnvelopesRest;
  for (int level = kEnvelopesRest; level < kRestLevels; ++level) plan_detail::plan_level(p, v, level, out);
  out.sleeps = has_envelope;
}

}  // namespace vx
