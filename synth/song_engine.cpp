// The built-in song's voices unrolled at compile time. The decoded patch and the rest plans are
// computed by the compiler from the song tables; each (voice, rest level) becomes one function
// whose units are inlined kernel calls with constant parameters, constant state addresses and a
// signal stack held in registers.
#include "synth/song_engine.h"

#include <algorithm>
#include <utility>

#include "synth/fast_state.h"
#include "synth/builtin_song_tables.h"

namespace vx {

namespace {

struct compiled_song {
  decoded_patch patch;
  voice_plan plans[show::kVoices];
};

constexpr compiled_song compile() {
  compiled_song c;
  decode_patch(kBuiltinSong, c.patch);
  for (int v = 0; v < c.patch.voices; ++v) plan_voice(c.patch, v, c.plans[v]);
  return c;
}

constexpr compiled_song kCompiled = compile();
static_assert(kCompiled.patch.well_formed, "the built-in song is outside the fast engine's limits");
static_assert(kCompiled.patch.voices == show::kVoices);

// The unit's transformed parameters: constants, except where a send can reach the port.
template <int Index, int... I>
inline __attribute__((always_inline)) void load_params([[maybe_unused]] float* work, float* p, std::integer_sequence<int, I...>) {
  constexpr const decoded_unit& u = kCompiled.patch.units[Index];
  ((p[I] = (u.modulated >> I & 1) ? kernel::take_port(work, I, u.base[I]) : u.base[I]), ...);
}

// Whether the rest check ever asks if unit K of voice V holds only zeros: only then must the
// frames that write a non-zero sample be tracked.
constexpr bool rest_checked(int v, int k) {
  const voice_plan& plan = kCompiled.plans[v];
  if (!plan.sleeps) return false;
  for (int level = kEnvelopesRest; level < kRestLevels; ++level)
    for (int i = 0; i < plan.rest_count[level]; ++i)
      if (plan.rest_units[level][i] == k) return true;
  return false;
}

// A delay unit with its line records at constant addresses.
template <int Index, bool Tracked>
inline __attribute__((always_inline)) void delay(const float* p, double& left, double& right, std::uint32_t n) {
  constexpr const decoded_unit& u = kCompiled.patch.units[Index];
  const auto line = [](int c, int i) { return synth_object + line_offset(kCompiled.patch.units[Index].first_record[c] + i); };
  float* const dc[2] = {synth_object + line_offset(u.first_record[0] + u.lines),
                        synth_object + line_offset(u.first_record[1] + u.lines)};
  std::uint32_t written = 0;
  kernel::delay_stereo(line, u.lengths, u.lines, dc, p, right, left, n, written);
  if (Tracked && written != 0) fast.delays[Index].last_nonzero = n;
}

template <int V, int L, int K>
inline __attribute__((always_inline)) void unit_step(double* s) {
  constexpr int index = kCompiled.patch.first[V] + K;
  constexpr const decoded_unit& u = kCompiled.patch.units[index];
  constexpr unit_mode mode = L == kAwake ? kRun : kCompiled.plans[V].mode[L][K];
  constexpr int d = u.depth;  // stack depth before the unit
  if constexpr (mode == kZero) {
    if constexpr (kOpcodeTable[u.op].zeros != zeros::passed)  // a send left out leaves the value it keeps as it is
      for (int i = 0; i < u.pushes; ++i) s[d - u.pops + i] = 0.0;
  } else if constexpr (mode == kNoiseStep) {
    kernel::noise_step(rendering.noise_state);
    s[d] = 0.0;
  } else {
    float* const voice = synth_object + voice_offset(V);
    float* const work = synth_object + u.work;
    float p[kMaxParams] = {};
    load_params<index>(work, p, std::make_integer_sequence<int, kCompiled.patch.units[index].params>{});
    if constexpr (u.op == kEnvelope) {
      s[d] = kernel::envelope(work, load_int(voice + kSustainWord), p, fast.envelopes[index], std::uint8_t(~u.modulated));
    } else if constexpr (u.op == kOscillator) {
      s[d] = kernel::oscillator(work, load_int(voice + kNoteWord), u.raw, p, fast.oscillators[index], (u.modulated & 3) == 0);
    } else if constexpr (u.op == kNoise) {
      s[d] = kernel::noise(rendering.noise_state, p);
    } else if constexpr (u.op == kLoadnote) {
      s[d] = kernel::loadnote(load_int(voice + kNoteWord));
    } else if constexpr (u.op == kSend) {
      kernel::send(synth_object[u.target], p[0], s[d - 1]);
    } else if constexpr (u.op == kMulp) {
      s[d - 2] = kernel::mulp(s[d - 2], s[d - 1]);
    } else if constexpr (u.op == kAddp) {
      s[d - 2] = kernel::addp(s[d - 2], s[d - 1]);
    } else if constexpr (u.op == kPan) {
      kernel::pan(p[0], s[d - 1], s[d - 1], s[d]);
    } else if constexpr (u.op == kOutaux) {
      kernel::outaux(p[0], p[1], s[d - 1], s[d - 2]);
    } else if constexpr (u.op == kOut) {
      kernel::out(p[0], s[d - 1], s[d - 2]);
    } else if constexpr (u.op == kIn) {
      kernel::in(synth_object + kOutputsFloat + u.raw, s[d], s[d + 1]);
    } else if constexpr (u.op == kSync) {
      kernel::sync(s[d - 1]);
    } else if constexpr (u.op == kFilter) {
      s[d - 1] = kernel::filter(work, u.raw, p, s[d - 1]);
    } else if constexpr (u.op == kDelay) {
      delay<index, rest_checked(V, K)>(p, s[d - 1], s[d - 2], rendering.sample_counter);
    } else if constexpr (u.op == kPop) {
      // nothing: the depth of every unit is known at compile time
    } else {
      static_assert(index < 0, "a unit of the song has no code here");
    }
  }
}

template <int V, int L, int... K>
inline void run_units(std::integer_sequence<int, K...>) {
  double s[kStackSize + 1];
  (unit_step<V, L, K>(s), ...);
}

template <int V, int L>
void run_voice() {
  run_units<V, L>(std::make_integer_sequence<int, kCompiled.patch.first[V + 1] - kCompiled.patch.first[V]>{});
}

template <int V>
inline void run_voice_at_level() {
  if constexpr (!kCompiled.plans[V].sleeps) {
    run_voice<V, kAwake>();
  } else {
    switch (fast.level[V]) {
      case kAwake: run_voice<V, kAwake>(); break;
      case kEnvelopesRest: run_voice<V, kEnvelopesRest>(); break;
      case kFiltersRest: run_voice<V, kFiltersRest>(); break;
      default: run_voice<V, kDelaysRest>(); break;
    }
  }
}

// The rest levels of the sleeping voices are raised together before the frame's first unit: what
// a voice's check looks at (its envelopes' stages and levels, its filters' and delays' states) is
// changed by that voice's own units alone, since sends reach only ports, so each voice is judged on
// the state it would have just before it runs.
template <int V>
inline void raise_level(std::uint32_t n) {
  if constexpr (kCompiled.plans[V].sleeps) update_level(V, n);
}

template <int... V>
inline void run_all(std::uint32_t n, std::integer_sequence<int, V...>) {
  if ((n & kRestCheckMask) == 0) (raise_level<V>(n), ...);
  (run_voice_at_level<V>(), ...);
}

}  // namespace

bool song_engine_plays(const vx::song& song) {
  return song.voices == kBuiltinSong.voices && std::equal(song.patch_opcodes.begin(), song.patch_opcodes.end(), kBuiltinSong.patch_opcodes.begin(), kBuiltinSong.patch_opcodes.end()) &&
         std::equal(song.patch_operands.begin(), song.patch_operands.end(), kBuiltinSong.patch_operands.begin(), kBuiltinSong.patch_operands.end()) &&
         std::equal(song.delay_times.begin(), song.delay_times.end(), kBuiltinSong.delay_times.begin(), kBuiltinSong.delay_times.end());
}

void song_engine_frame(std::uint32_t n) { run_all(n, std::make_integer_sequence<int, show::kVoices>{}); }

}  // namespace vx
