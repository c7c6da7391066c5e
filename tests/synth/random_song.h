// Small well-formed songs made from a seed, for comparing the interpreter with the fast engine's
// generic path: random voice programs within the song check's limits (one waveform per
// oscillator, colors and shapes inside their ranges, no sends into waveform operands), sends
// between any units and into the output words, delays with random lengths, an optional master
// voice on the aux pair, and a random arrangement of notes, holds and releases. Envelopes are
// fast, so that voices come to rest and wake again within a song; every 32nd seed makes a
// song long enough for delays to come to rest too. The same seed gives the same song on every
// platform (the generator is a 64-bit xorshift, no library distribution).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "synth/opcodes.h"
#include "synth/render.h"
#include "synth/send_target.h"
#include "synth/song.h"
#include "tests/synth/song_build.h"

namespace synth_test {

class random_song {
 public:
  std::vector<std::uint8_t> opcodes, operands, tracks, patterns;
  std::vector<std::uint16_t> delay_times;
  vx::song song;

  explicit random_song(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {
    const bool long_song = seed % 32 == 31;
    const int voices = long_song ? 1 + int(below(2)) : 1 + int(below(4));
    const bool master = chance(2);
    for (int i = 0; i < 16; ++i) delay_times.push_back(std::uint16_t(1 + below(long_song ? 4000 : 600)));
    for (int v = 0; v < voices; ++v) programs_.push_back(voice_program());
    if (master) programs_.push_back({song_build::in(song_build::kAuxPair), delay_unit(), song_build::out(int(below(129)))});
    aim_sends();
    song_build::patch_streams streams = song_build::stream_vectors(programs_);
    opcodes = std::move(streams.opcodes);
    operands = std::move(streams.operands);
    const int positions = long_song ? 2 : 1 + int(below(3));
    arrangement(voices, positions);
    song.patch_opcodes = opcodes;
    song.patch_operands = operands;
    song.delay_times = delay_times;
    song.tracks = tracks;
    song.patterns = patterns;
    song.voices = int(programs_.size());
    song.track_count = voices;
    song.order_positions = positions;
    song.frames_per_row = long_song ? 6000 : 40 + int(below(200));
    song.rows = positions * 16;
  }
  random_song(const random_song&) = delete;

  int sync_units() const { return int(std::count(opcodes.begin(), opcodes.end(), vx::opcode_byte(vx::kSync))); }
  std::size_t frames() const { return std::size_t(song.rows) * std::size_t(song.frames_per_row); }

 private:
  struct send_slot {
    int voice, unit;
  };
  std::uint64_t state_;
  std::vector<std::vector<song_build::patch_unit>> programs_;
  std::vector<send_slot> sends_;
  int line_records_ = 0;

  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::uint32_t below(std::uint32_t n) { return std::uint32_t(next() >> 32) % n; }
  bool chance(std::uint32_t one_in) { return below(one_in) == 0; }
  int param() { return int(below(129)); }
  int fast_rate() { return int(below(56)); }  // envelope stages of at most a few thousand frames

  song_build::patch_unit generator() {
    switch (below(5)) {
      case 0: case 1:
        return song_build::envelope(fast_rate(), fast_rate(), chance(2) ? 0 : param(), fast_rate(), param());
      case 2: {
        const int waveforms[3] = {vx::kSine, vx::kTrisaw, vx::kPulse};
        const int flags = waveforms[below(3)] | (chance(4) ? vx::kLfo : 0);
        return song_build::oscillator(param(), param(), param(), 1 + int(below(128)), 1 + int(below(127)), param(), flags);
      }
      case 3: return song_build::noise(1 + int(below(127)), param());
      default: return song_build::loadnote();
    }
  }

  // At most 3 lines per channel; voice programs leave 6 line records for the master voice.
  static constexpr int kVoiceLineRecords = vx::kLineRecords - 6;
  song_build::patch_unit delay_unit() {
    const int lines = 1 + int(below(3));
    line_records_ += 2 * lines;
    return song_build::delay(param(), param(), int(below(121)), param(), int(below(16 - 2 * lines + 1)), lines);
  }

  // Appends u to p and follows its effect on the stack depth, as the opcode table gives it.
  static void append(std::vector<song_build::patch_unit>& p, int& depth, const song_build::patch_unit& u) {
    const int op = u.opcode >> 1;
    const vx::opcode_info& info = vx::kOpcodeTable[op];
    const bool consumes = op == vx::kSend && (u.operands[1] & vx::kSendConsume);
    depth += info.pushes - int(consumes) - info.pops;
    p.push_back(u);
  }

  // A program that leaves the stack as it found it, with at most 24 units.
  std::vector<song_build::patch_unit> voice_program() {
    std::vector<song_build::patch_unit> p;
    int depth = 0;
    const int length = 4 + int(below(20));
    while (int(p.size()) < length || depth > 0) {
      const bool closing = int(p.size()) >= length;
      const std::uint32_t pick = below(12);
      if (!closing && depth < vx::kStackSize - 1 && (depth == 0 || pick < 4)) {
        append(p, depth, depth < vx::kStackSize - 2 && chance(8) ? song_build::in(chance(2) ? song_build::kMainPair : song_build::kAuxPair)
                                                                  : generator());
      } else if (depth >= 2 && pick < 6) {
        const int which = int(below(4));
        append(p, depth, which == 0 ? song_build::mulp() : which == 1 ? song_build::addp()
                         : which == 2 ? song_build::outaux(param(), param()) : song_build::out(param()));
      } else if (depth >= 2 && pick < 7 && !closing && line_records_ + 6 <= kVoiceLineRecords) {
        append(p, depth, delay_unit());
      } else if (depth >= 1 && pick < 8 && !closing) {
        append(p, depth, song_build::filter(param(), param(), 0x10 * (1 + int(below(7)))));
      } else if (depth >= 1 && depth < vx::kStackSize - 1 && pick < 9 && !closing) {
        append(p, depth, song_build::pan(param()));
      } else if (depth >= 1 && pick < 11) {
        const bool consume = closing || chance(2);
        sends_.push_back({int(programs_.size()), int(p.size())});
        append(p, depth, song_build::send(param(), consume ? vx::kSendConsume : 0));  // aimed later
      } else if (depth >= 1 && pick < 12 && !closing) {
        append(p, depth, song_build::sync());
      } else {
        append(p, depth, song_build::pop());
      }
    }
    return p;
  }

  // Aims every send at a port of some unit that a send may reach, or at an output word.
  void aim_sends() {
    struct port {
      int voice, unit, index;
    };
    std::vector<port> ports;
    for (int v = 0; v < int(programs_.size()); ++v)
      for (int k = 0; k < int(programs_[v].size()); ++k) {
        const int op = programs_[v][k].opcode >> 1;
        for (int i = 0; i < vx::kOpcodeTable[op].transformed; ++i)
          if (vx::send_may_reach(op, i)) ports.push_back({v, k, i});
      }
    for (const send_slot& s : sends_) {
      song_build::patch_unit& u = programs_[s.voice][s.unit];
      const int consume = u.operands[1] & vx::kSendConsume;
      std::uint16_t word;
      if (chance(8)) {
        word = vx::output_port(int(below(4)));
      } else {
        const port& t = ports[below(std::uint32_t(ports.size()))];
        word = t.voice == s.voice && chance(2) ? vx::local_port(t.unit, t.index) : vx::global_port(t.voice, t.unit, t.index);
      }
      word |= std::uint16_t(consume);
      u.operands[0] = std::uint8_t(44 + below(41));  // amounts within ±0.3
      u.operands[1] = std::uint8_t(word & 0xFF);
      u.operands[2] = std::uint8_t(word >> 8);
    }
  }

  void arrangement(int track_count, int positions) {
    for (int t = 0; t < track_count; ++t)
      for (int p = 0; p < positions; ++p) {
        tracks.push_back(std::uint8_t(patterns.size() / 16));
        for (int r = 0; r < 16; ++r) {
          const std::uint32_t pick = below(8);
          patterns.push_back(pick < 3 ? 0 : pick < 5 ? 1 : std::uint8_t(20 + below(90)));
        }
      }
  }
};

// A song rendered on one engine, with the highest rest level each voice reached (the fast
// engine's, read after every row).
struct path_rendering {
  vx::frame_path path;
  std::vector<float> sound, sync;
  int deepest_rest[vx::kVoiceSlots] = {};
};

inline path_rendering render_on(const random_song& s, vx::engine engine) {
  path_rendering r;
  r.sound.assign(s.frames() * 2, 0.0f);
  r.sync.assign((s.frames() / 256 + 1) * std::size_t(s.sync_units()) + 1, 0.0f);
  vx::begin_song(s.song, r.sound.data(), r.sync.data(), r.sync.size(), engine);
  r.path = vx::song_frame_path();
  while (vx::render_rows(1) == 1)
    if (r.path != vx::frame_path::interpreter)
      for (int v = 0; v < s.song.voices; ++v) r.deepest_rest[v] = std::max(r.deepest_rest[v], vx::voice_rest_level(v));
  return r;
}

struct comparison {
  enum outcome_t { same, differs, overflows } outcome = same;
  std::string what;  // for differs: what differs first
};

inline bool all_finite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Renders the seed's song on the interpreter and on the generic fast path and compares the bits
// of the sound and the sync values. A song whose values overflow on the interpreter (an infinity
// or NaN reaches the sound or the sync values) is outside the fast engine's promise, since its
// rest plans take a product with a zero to be zero; it is set aside as overflows. deepest_rest
// receives the highest rest level any voice reached on the fast path.
inline comparison compare_paths(std::uint64_t seed, int* deepest_rest = nullptr) {
  const random_song s(seed);
  const path_rendering a = render_on(s, vx::engine::reference);
  if (!all_finite(a.sound) || !all_finite(a.sync)) return {comparison::overflows, ""};
  const path_rendering b = render_on(s, vx::engine::generic);
  if (deepest_rest)
    for (int v = 0; v < s.song.voices; ++v) *deepest_rest = std::max(*deepest_rest, b.deepest_rest[v]);
  if (b.path != vx::frame_path::generic) return {comparison::differs, "the fast engine left the song to the interpreter"};
  for (std::size_t i = 0; i < a.sound.size(); ++i)
    if (std::memcmp(&a.sound[i], &b.sound[i], 4) != 0)
      return {comparison::differs, "frame " + std::to_string(i / 2) + (i % 2 ? " right: " : " left: ") +
                                       std::to_string(a.sound[i]) + " on the interpreter, " +
                                       std::to_string(b.sound[i]) + " on the generic path"};
  for (std::size_t i = 0; i < a.sync.size(); ++i)
    if (std::memcmp(&a.sync[i], &b.sync[i], 4) != 0) return {comparison::differs, "sync value " + std::to_string(i)};
  return {};
}

}  // namespace synth_test
