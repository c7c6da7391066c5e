// Tiny songs for the synthesizer's tests: unit builders that produce the patch bytes, an
// arrangement from per-track note codes, and renders with either engine.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "synth/render.h"
#include "synth/song.h"
#include "synth/synth_object.h"

namespace synth_test {

struct unit {
  std::uint8_t opcode_byte;
  std::vector<std::uint8_t> operands;
};

inline unit envelope(int a, int d, int s, int r, int g) { return {0x02, {std::uint8_t(a), std::uint8_t(d), std::uint8_t(s), std::uint8_t(r), std::uint8_t(g)}}; }
inline unit send(int amount, std::uint16_t word) { return {0x04, {std::uint8_t(amount), std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)}}; }
inline unit oscillator(int t, int d, int ph, int c, int sh, int g, int flags) {
  return {0x06, {std::uint8_t(t), std::uint8_t(d), std::uint8_t(ph), std::uint8_t(c), std::uint8_t(sh), std::uint8_t(g), std::uint8_t(flags)}};
}
inline unit mulp() { return {0x08, {}}; }
inline unit noise(int sh, int g) { return {0x0A, {std::uint8_t(sh), std::uint8_t(g)}}; }
inline unit filter(int f, int r, int flags) { return {0x0C, {std::uint8_t(f), std::uint8_t(r), std::uint8_t(flags)}}; }
inline unit addp() { return {0x0E, {}}; }
inline unit pan(int p) { return {0x10, {std::uint8_t(p)}}; }
inline unit outaux(int o, int a) { return {0x13, {std::uint8_t(o), std::uint8_t(a)}}; }
inline unit delay(int pg, int dry, int fb, int damp, int index, int count) {
  return {0x15, {std::uint8_t(pg), std::uint8_t(dry), std::uint8_t(fb), std::uint8_t(damp), std::uint8_t(index), std::uint8_t(count)}};
}
inline unit sync_unit() { return {0x16, {}}; }
inline unit pop() { return {0x18, {}}; }
inline unit loadnote() { return {0x1A, {}}; }
inline unit in(int channel) { return {0x1D, {std::uint8_t(channel)}}; }
inline unit out(int g) { return {0x1F, {std::uint8_t(g)}}; }

inline constexpr int kSine = 0x40, kTrisaw = 0x20, kPulse = 0x10, kLfo = 0x08;
inline constexpr int kLow = 0x40, kBand = 0x20, kHigh = 0x10;

// Target words: port of unit k in the sending voice, or of unit k of voice v.
inline std::uint16_t local_port(int k, int port) { return std::uint16_t(16 * (k + 1) + port); }
inline std::uint16_t global_port(int v, int k, int port) { return std::uint16_t(0x8000 + 1024 * v + 16 * (k + 2) + port); }
inline constexpr std::uint16_t kConsume = 8;

// A song of the given voice programs; track t plays codes[t], one code per row.
struct tiny_song {
  std::vector<std::uint8_t> opcodes, operands, tracks, patterns;
  std::vector<std::uint16_t> delay_times;
  vx_song song;

  tiny_song(std::initializer_list<std::vector<unit>> voices, std::vector<std::vector<std::uint8_t>> codes = {},
            int frames_per_row = 1, int rows = -1, std::vector<std::uint16_t> times = std::vector<std::uint16_t>(32, 100))
      : delay_times(std::move(times)) {
    for (const auto& v : voices) {
      for (const unit& u : v) {
        opcodes.push_back(u.opcode_byte);
        operands.insert(operands.end(), u.operands.begin(), u.operands.end());
      }
      opcodes.push_back(0);
    }
    std::size_t longest = 1;
    for (const auto& c : codes) longest = std::max(longest, c.size());
    const int positions = int((longest + 15) / 16);
    patterns.assign(16, 0);  // pattern 0: silence
    for (const auto& c : codes) {
      for (int p = 0; p < positions; ++p) {
        std::vector<std::uint8_t> rows16(16);
        for (int r = 0; r < 16; ++r) {
          const std::size_t at = std::size_t(p) * 16 + r;
          rows16[r] = at < c.size() ? c[at] : 1;
        }
        std::size_t k = 0;  // an equal pattern is shared
        while (k * 16 < patterns.size() && !std::equal(rows16.begin(), rows16.end(), patterns.begin() + k * 16)) ++k;
        if (k * 16 == patterns.size()) patterns.insert(patterns.end(), rows16.begin(), rows16.end());
        tracks.push_back(std::uint8_t(k));
      }
    }
    song.patch_opcodes = opcodes;
    song.patch_operands = operands;
    song.delay_times = delay_times;
    song.tracks = tracks;
    song.patterns = patterns;
    song.voices = int(voices.size());
    song.track_count = int(codes.size());
    song.order_positions = positions;
    song.frames_per_row = frames_per_row;
    song.rows = rows >= 0 ? rows : positions * 16;
  }
  tiny_song(const tiny_song&) = delete;
};

// The sound (two floats a frame) and sync values of a whole render.
struct rendering {
  std::vector<float> sound;
  std::vector<float> sync;
};

inline rendering render(const vx_song& song, vx_engine engine, std::size_t sync_floats = 64) {
  rendering r;
  r.sound.assign(std::size_t(song.rows) * song.frames_per_row * 2 + 16, -1.0f);  // past the end: -1
  r.sync.assign(sync_floats, 0.0f);
  vx_begin_song(song, r.sound.data(), r.sync.data(), r.sync.size(), engine);
  vx_render_rows(song.rows);
  return r;
}

// Renders the song with both engines; both must give the same frames and sync values, which are
// returned.
inline rendering render_both(const vx_song& song) {
  rendering a = render(song, vx_engine::reference);
  const rendering b = render(song, vx_engine::fast);
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_EQ(a.sync, b.sync);
  return a;
}

inline const vx_engine kEngines[] = {vx_engine::reference, vx_engine::fast};
inline const char* engine_name(vx_engine e) { return e == vx_engine::reference ? "reference" : "fast"; }

// The float at a voice's unit work area word (state slot 0-7, port 8-15).
inline float& work_word(int voice, int unit, int word) {
  return synth_object[vx::voice_offset(voice) + std::size_t(unit + 1) * vx::kBlockFloats + word];
}

}  // namespace synth_test
