// The song: the instrument patch (15 voice programs), the delay lengths, the patterns and the
// order lists. Key E minor (phrygian colour in the melody), 4 rows to a beat at 4793 frames a
// row (138 BPM, half-time backbeat on row 8). Note 40 is E1, 52 E2, 64 E3, 100 E6.
#pragma once
#include <array>
#include <cstdint>

#include "synth/song_build.h"

namespace song_build {

// ---- Instruments (voice i plays instrument i). Comments give each unit's index. ----
// Sends name the unit they reach, so that inserting a unit cannot retarget them.

// 0: kick. A sine one semitone below the note, its pitch swept down by a fast envelope, plus a
// low-passed noise click.
inline constexpr Unit instrument_0[] = {
    envelope(0, 69, 0, 94, 113).as("amplitude"),        // 0 amplitude
    send(95, port_of("amplitude", 4)),                  // 1 feeds its own gain: a sharper knock
    oscillator(63, 28, 32, 128, 64, 128, kSine).as("body"),  // 2 body
    mulp(),                                             // 3
    envelope(0, 63, 0, 64, 64),                         // 4 pitch sweep
    send(84, port_of("body", 0, kConsume)),             // 5 -> body transpose
    envelope(0, 56, 0, 64, 128),                        // 6 click amplitude
    noise(64, 36),                                      // 7
    filter(67, 44, kLowPass),                           // 8
    mulp(),                                             // 9
    addp(),                                             // 10
    pan(64),                                            // 11
    outaux(126, 0),                                     // 12
};

// 1: snare. High-passed noise and a pulse four octaves up, through a short stereo delay; a
// separate envelope publishes sync float 0. Voice 13 opens its aux send.
inline constexpr Unit instrument_1[] = {
    envelope(0, 62, 6, 4, 92),                          // 0 noise amplitude
    noise(64, 64),                                      // 1
    mulp(),                                             // 2
    filter(80, 24, kHighPass),                          // 3
    envelope(0, 40, 0, 64, 128),                        // 4 tone amplitude
    oscillator(112, 64, 0, 80, 64, 128, kPulse),        // 5 tone
    mulp(),                                             // 6
    addp(),                                             // 7
    pan(64),                                            // 8
    delay(91, 106, 57, 113, 0, 1),                      // 9 room: 353 / 337 frames
    outaux(77, 0).as("mix"),                            // 10 auxgain opened by voice 13
    envelope(32, 80, 0, 80, 128),                       // 11 sync signal
    sync(),                                             // 12
    pop(),                                              // 13
};

// 2: bass. A saturated sine through a resonant low-pass whose cutoff an envelope sweeps down
// from about 3 kHz; quiet.
inline constexpr Unit instrument_2[] = {
    envelope(0, 72, 40, 60, 100).as("amplitude"),       // 0 amplitude
    send(90, port_of("amplitude", 4)),                  // 1 feeds its own gain: a firmer attack
    oscillator(64, 64, 0, 128, 96, 128, kSine),         // 2 tone, shaped for overtones
    mulp(),                                             // 3
    envelope(0, 66, 0, 64, 100),                        // 4 cutoff sweep
    send(100, port_of("low-pass", 0, kConsume)),        // 5 -> cutoff
    filter(24, 40, kLowPass).as("low-pass"),            // 6
    pan(64),                                            // 7
    outaux(16, 0),                                      // 8
};

// 3: chord stab. Three sines forming a minor triad an octave above the note through a swept
// low-pass, with a long stereo delay; voice 11 opens its aux send.
inline constexpr Unit instrument_3[] = {
    envelope(0, 67, 0, 64, 87).as("amplitude"),         // 0 amplitude
    send(105, port_of("amplitude", 4)),                 // 1 feeds its own gain
    oscillator(76, 53, 32, 87, 64, 68, kSine),          // 2 root, +12
    oscillator(79, 43, 32, 33, 52, 64, kSine),          // 3 minor third, +15
    addp(),                                             // 4
    oscillator(83, 52, 32, 82, 115, 64, kSine),         // 5 fifth, +19
    addp(),                                             // 6
    mulp(),                                             // 7
    envelope(36, 65, 0, 64, 92),                        // 8 cutoff sweep
    send(96, port_of("low-pass", 0, kConsume)),         // 9 -> cutoff
    filter(11, 128, kLowPass).as("low-pass"),           // 10
    pan(64),                                            // 11
    delay(61, 122, 90, 123, 2, 1),                      // 12 echo: 31956 / 28760 frames
    outaux(23, 0).as("mix"),                            // 13 auxgain opened by voice 11
};

// 4: hats. Noise through a high-pass and a low-pass. The note shifts the attack and the
// low-pass cutoff: 64 (the off-beats) is a crisp, bright tick, 40 a softer, darker one.
inline constexpr Unit instrument_4[] = {
    loadnote(),                                         // 0 note 40 -> -0.375, 64 -> 0
    send(32, port_of("amplitude", 0)),                  // 1 -> attack
    send(80, port_of("low-pass", 0, kConsume)),         // 2 -> low-pass cutoff
    envelope(16, 52, 0, 48, 128).as("amplitude"),       // 3 amplitude
    noise(64, 100),                                     // 4
    mulp(),                                             // 5
    filter(104, 72, kHighPass),                         // 6
    filter(124, 100, kLowPass).as("low-pass"),          // 7
    pan(64),                                            // 8
    delay(70, 110, 40, 40, 5, 1),                       // 9 width: 365 / 405 frames
    outaux(16, 0),                                      // 10
};

// 5: sustained tone. A pulse at the note ring-modulated by a quiet sine 13 semitones up whose
// gain a slow sine (50 semitones below the note, about 2.4 Hz at note 40) swings.
inline constexpr Unit instrument_5[] = {
    envelope(72, 80, 96, 82, 128),                      // 0 amplitude
    oscillator(64, 66, 0, 48, 64, 96, kPulse),          // 1 carrier
    mulp(),                                             // 2
    oscillator(14, 64, 0, 128, 64, 128, kSine),         // 3 slow swing
    send(96, port_of("modulator", 5, kConsume)),        // 4 -> modulator gain
    oscillator(77, 64, 0, 128, 64, 20, kSine).as("modulator"), // 5 modulator, +13
    mulp(),                                             // 6
    pan(64),                                            // 7
    delay(80, 100, 64, 80, 7, 1),                       // 8 doubling: 1754 / 1395 frames
    outaux(60, 0),                                      // 9
};

// 6: chord. Two pulses and a sine on root, minor third and fifth through a resonant
// low-pass, echoed after 4 rows (right) and 6 rows (left); its amplitude envelope publishes
// sync float 1.
inline constexpr Unit instrument_6[] = {
    envelope(0, 68, 0, 81, 115),                        // 0 amplitude, also the sync signal
    sync(),                                             // 1
    oscillator(64, 62, 0, 64, 64, 60, kPulse),          // 2 root
    oscillator(67, 66, 0, 48, 64, 60, kPulse),          // 3 minor third
    addp(),                                             // 4
    oscillator(71, 64, 0, 128, 80, 60, kSine),          // 5 fifth
    addp(),                                             // 6
    mulp(),                                             // 7
    filter(58, 18, kLowPass),                           // 8
    pan(64),                                            // 9
    delay(64, 96, 72, 48, 10, 1),                       // 10 echo: 19173 / 28760 frames
    outaux(40, 7),                                      // 11
};

// 7: melody. A sine ring-modulated by a sine two octaves lower: odd partials of the lower
// tone, a hollow bell. Echoes after 6 rows (right) and 8 rows (left).
inline constexpr Unit instrument_7[] = {
    envelope(16, 68, 48, 76, 128),                      // 0 amplitude
    oscillator(64, 64, 0, 128, 72, 128, kSine),         // 1 upper
    mulp(),                                             // 2
    oscillator(40, 64, 0, 128, 80, 128, kSine),         // 3 lower, -24
    mulp(),                                             // 4
    pan(64),                                            // 5
    delay(60, 110, 70, 60, 3, 1),                       // 6 echo: 28760 / 38347 frames
    outaux(40, 13),                                     // 7
};

// 8: noise swell. High-passed noise under a slowly opening envelope that stops dead on release,
// echoed after about 3 and 4 rows.
inline constexpr Unit instrument_8[] = {
    envelope(60, 70, 48, 0, 100),                       // 0 amplitude
    noise(64, 80),                                      // 1
    mulp(),                                             // 2
    filter(80, 64, kHighPass),                          // 3
    pan(64),                                            // 4
    delay(56, 100, 64, 70, 9, 1),                       // 5 echo: 13980 / 19173 frames
    outaux(30, 0),                                      // 6
};

// 9: drone. Sines two octaves and one octave above the note, multiplied, through a high-pass
// and a low-pass; sustained. A separate envelope publishes sync float 2.
inline constexpr Unit instrument_9[] = {
    oscillator(88, 64, 0, 128, 64, 128, kSine),         // 0 +24
    oscillator(76, 64, 0, 128, 80, 128, kSine),         // 1 +12
    mulp(),                                             // 2
    envelope(66, 70, 100, 62, 120),                     // 3 amplitude
    mulp(),                                             // 4
    filter(14, 64, kHighPass),                          // 5
    filter(56, 48, kLowPass),                           // 6
    pan(64),                                            // 7
    delay(64, 110, 50, 70, 12, 1),                      // 8 width: 715 / 788 frames
    outaux(40, 0),                                      // 9
    envelope(64, 80, 95, 80, 128),                      // 10 sync signal
    sync(),                                             // 11
    pop(),                                              // 12
};

// 10: percussion. A noise hit through a band-pass and a high-pass; the note lengthens the decay
// and deepens the sweep of the band-pass.
inline constexpr Unit instrument_10[] = {
    envelope(0, 64, 0, 64, 108).as("amplitude"),        // 0 amplitude
    noise(64, 88),                                      // 1
    mulp(),                                             // 2
    loadnote(),                                         // 3
    send(69, port_of("amplitude", 1)),                  // 4 -> decay
    send(115, port_of("sweep", 4, kConsume)),           // 5 -> sweep depth
    envelope(0, 59, 0, 64, 23).as("sweep"),             // 6 sweep
    send(93, port_of("band-pass", 0, kConsume)),        // 7 -> band-pass centre
    filter(54, 96, kBandPass).as("band-pass"),          // 8
    filter(100, 64, kHighPass),                         // 9
    pan(64),                                            // 10
    delay(65, 69, 96, 120, 14, 1),                      // 11 room: 316 / 377 frames
    outaux(118, 0),                                     // 12
};

// 11: silent control voice: while its note sounds it opens voice 3's aux send.
inline constexpr Unit instrument_11[] = {
    envelope(74, 64, 124, 64, 107),                     // 0
    send(111, port_of(3, "mix", 1)),                    // 1 -> voice 3 auxgain
    oscillator(64, 64, 0, 64, 64, 64, kSine),           // 2
    mulp(),                                             // 3
    pan(64),                                            // 4
    outaux(0, 0),                                       // 5
};

// 12: rising sine two octaves above the note, its pitch raised by a slow envelope and wobbled
// by a triangle LFO whose rate the same envelope raises.
inline constexpr Unit instrument_12[] = {
    envelope(76, 64, 114, 64, 111),                     // 0 amplitude
    oscillator(88, 64, 0, 128, 64, 64, kSine).as("tone"), // 1 tone
    mulp(),                                             // 2
    envelope(93, 0, 128, 64, 97),                       // 3 rise
    send(82, port_of("wobble", 0)),                     // 4 -> LFO rate
    oscillator(69, 64, 0, 118, 7, 50, kTrisaw | kLfo).as("wobble"), // 5 wobble
    addp(),                                             // 6
    send(82, port_of("tone", 0, kConsume)),             // 7 -> tone transpose
    pan(64),                                            // 8
    delay(40, 26, 96, 15, 10, 1),                       // 9 echo: 19173 / 28760 frames
    outaux(77, 0),                                      // 10
};

// 13: silent control voice: while its note sounds it opens voice 1's aux send (a snare into
// the reverb); a separate envelope publishes sync float 3.
inline constexpr Unit instrument_13[] = {
    envelope(8, 84, 0, 84, 128),                        // 0
    send(120, port_of(1, "mix", 1)),                    // 1 -> voice 1 auxgain
    oscillator(64, 64, 0, 64, 64, 64, kSine),           // 2
    mulp(),                                             // 3
    pan(64),                                            // 4
    outaux(0, 0),                                       // 5
    envelope(64, 80, 0, 80, 128),                       // 6 sync signal
    sync(),                                             // 7
    pop(),                                              // 8
};

// 14: master reverb: the aux pair through 8 damped feedback lines per channel, wet only.
inline constexpr Unit instrument_14[] = {
    in(kAuxPair),                                       // 0 takes and clears the aux pair
    delay(40, 0, 125, 19, 16, 8),                       // 1 lines 16..23 right, 24..31 left
    out(128),                                           // 2
};

inline constexpr Program kInstruments[show::kVoices] = {
    instrument_0,  instrument_1,  instrument_2,  instrument_3,  instrument_4,
    instrument_5,  instrument_6,  instrument_7,  instrument_8,  instrument_9,
    instrument_10, instrument_11, instrument_12, instrument_13, instrument_14,
};

// The patch streams, as long as the instruments make them.
inline constexpr StreamSizes kPatchSizes = stream_sizes(kInstruments);
inline constexpr auto kPatchStreams = streams<kPatchSizes.opcodes, kPatchSizes.operands>(kInstruments);

// ---- Patterns. Pattern 0 is every track's silence; the others belong to one track each. ----

inline constexpr Pattern kPatterns[] = {
    // 0: silence
    pattern("-  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -"),
    // Track 0, kick. 1 and 2 alternate: a two-bar half-time figure, the push on row 14 of
    // the first bar carrying over the second bar's downbeat.
    pattern("40 -  -  -  -  -  -  -  -  -  -  -  -  -  40 |"),   // 1
    pattern("-  -  -  -  -  -  -  -  -  -  40 -  -  -  -  -"),   // 2
    pattern("40 -  -  40 -  -  -  -  -  -  -  -  -  -  -  -"),   // 3 lead-in, first bar
    pattern("-  -  -  -  -  -  -  -  -  -  40 -  -  40 -  -"),   // 4 lead-in, second bar
    pattern("40 -  -  40 -  -  -  -  -  -  -  40 -  -  40 -"),   // 5 driving bar
    // Track 1, snare on row 8; 7 lets the second bar's hit ring a row longer.
    pattern("-  -  -  -  -  -  -  -  40 -  -  -  -  -  -  -"),   // 6
    pattern("-  -  -  -  -  -  -  -  40 |  -  -  -  -  -  -"),   // 7
    pattern("-  -  -  -  -  -  -  -  40 -  -  -  -  -  40 -"),   // 8 pickup
    pattern("-  -  -  -  -  -  -  -  40 -  40 -  40 -  -  -"),   // 9 fill
    // Track 2, bass (second bar of each pair) in threes against the beat, ending on a pickup
    // into the next bar.
    pattern("40 -  -  52 -  -  40 -  -  40 -  52 -  40 -  52"),  // 10
    // Track 3, chord stabs: two off-beats, a push, beat four; clear of the kick's rows.
    pattern("-  -  52 -  -  -  52 -  -  52 -  -  52 -  -  -"),   // 11
    // Track 4, hats on every eighth.
    pattern("40 -  64 -  40 -  64 -  40 -  64 -  40 -  64 -"),   // 12
    // Track 5, one long tone.
    pattern("-  -  -  -  40 |  |  |  |  |  |  |  |  |  |  -"),   // 13
    // Track 6, chord on the downbeat and a sixteenth before beat three.
    pattern("52 -  -  -  -  -  -  52 -  -  -  -  -  -  -  -"),   // 14
    // Track 7, melody: 15 and 16 ask, a bar of echoes, 17 answers.
    pattern("-  -  107 -  -  105 -  -  103 -  100 -  103 -  -  -"),  // 15
    pattern("101 |  -  -  100 -  -  -  103 -  -  -  100 -  -  -"),   // 16
    pattern("108 -  107 -  -  -  105 -  107 -  -  -  100 |  -  -"),  // 17
    // Track 8, noise swells on beats 2 and 4 of the first bar.
    pattern("-  -  -  -  52 -  -  -  -  -  -  -  52 -  -  -"),   // 18
    // Track 9, drone riff over three bars.
    pattern("40 |  -  40 -  -  43 -  40 |  -  41 -  -  40 -"),   // 19
    pattern("38 |  -  38 -  -  41 -  40 -  -  43 -  -  41 -"),   // 20
    pattern("40 |  -  40 -  -  43 -  41 -  -  -  40 -  -  -"),   // 21
    // Track 10, percussion figure on every eighth.
    pattern("40 -  64 -  52 -  76 -  64 -  40 -  76 -  52 -"),   // 22
    // Track 11, opens the stabs' reverb for the stabs on rows 2 and 6.
    pattern("-  -  40 |  |  |  |  |  -  -  -  -  -  -  -  -"),   // 23
    // Track 12, rising sine: a short rise, a shorter one, and one held over two patterns.
    pattern("64 |  |  |  -  -  -  -  -  -  -  -  -  -  -  -"),   // 24
    pattern("64 |  |  -  -  -  -  -  -  -  -  -  -  -  -  -"),   // 25
    pattern("64 |  |  |  |  |  |  |  |  |  |  |  |  |  |  |"),   // 26
    pattern("|  |  |  |  |  |  |  |  |  |  |  |  |  |  |  -"),   // 27
    // Track 13, opens the snare's reverb for the snare on row 8.
    pattern("-  -  -  -  -  -  -  40 -  -  -  -  -  -  -  -"),   // 28
};

// ---- Order lists: the pattern each track plays at each order position (16 rows each). ----

constexpr OrderList track_kick() {
  OrderList o{};
  for (int p = 3; p <= 58; ++p) o[p] = p % 2 ? 1 : 2;
  for (int p : {17, 41, 49}) o[p] = 3, o[p + 1] = 4;
  o[31] = 5;
  return o;
}
constexpr OrderList track_snare() {
  OrderList o{};
  for (int p = 3; p <= 57; ++p) o[p] = p % 2 ? 6 : 7;
  for (int p : {10, 34}) o[p] = 8;
  for (int p : {23, 43}) o[p] = 9;
  return o;
}
constexpr OrderList track_bass() {
  OrderList o{};
  for (int p = 4; p <= 58; p += 2) o[p] = 10;
  return o;
}
constexpr OrderList track_stabs() {
  OrderList o{};
  for (int p = 2; p <= 58; ++p) o[p] = 11;
  return o;
}
constexpr OrderList track_hats() {
  OrderList o{};
  for (int p = 19; p <= 34; ++p) o[p] = 12;
  for (int p = 51; p <= 57; ++p) o[p] = 12;
  return o;
}
constexpr OrderList track_tone() {
  OrderList o{};
  for (int p : {11, 26, 35, 47, 52}) o[p] = 13;
  return o;
}
constexpr OrderList track_chord() {
  OrderList o{};
  for (int p = 6; p <= 58; p += 4) o[p] = 14;
  return o;
}
constexpr OrderList track_melody() {
  OrderList o{};
  for (int start : {19, 43}) {
    const int phrase[8] = {15, 16, 0, 17, 15, 16, 0, 17};
    for (int i = 0; i < 8; ++i) o[start + i] = static_cast<std::uint8_t>(phrase[i]);
  }
  return o;
}
constexpr OrderList track_swell() {
  OrderList o{};
  for (int p = 3; p <= 57; p += 2) o[p] = 18;
  return o;
}
constexpr OrderList track_drone() {
  OrderList o{};
  for (int start : {27, 31, 35, 39}) o[start] = 19, o[start + 1] = 20, o[start + 2] = 21;
  return o;
}
constexpr OrderList track_percussion() {
  OrderList o{};
  for (int p = 3; p <= 18; ++p) o[p] = 22;
  for (int p = 35; p <= 50; ++p) o[p] = 22;
  return o;
}
constexpr OrderList track_stab_reverb() {
  OrderList o{};
  for (int p : {9, 39}) o[p] = 23;
  return o;
}
constexpr OrderList track_rise() {
  OrderList o{};
  o[2] = o[42] = 24;
  o[13] = o[36] = 25;
  o[25] = 26;
  o[26] = 27;
  return o;
}
constexpr OrderList track_snare_reverb() {
  OrderList o{};
  for (int p : {17, 45}) o[p] = 28;
  return o;
}

inline constexpr OrderList kOrderLists[show::kTracks] = {
    track_kick(),       track_snare(),      track_bass(),        track_stabs(),
    track_hats(),       track_tone(),       track_chord(),       track_melody(),
    track_swell(),      track_drone(),      track_percussion(),  track_stab_reverb(),
    track_rise(),       track_snare_reverb(),
};

template <std::size_t N, std::size_t M>
constexpr std::array<std::uint8_t, N * M> flatten(const std::array<std::uint8_t, M> (&rows)[N]) {
  std::array<std::uint8_t, N * M> out{};
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < M; ++j) out[i * M + j] = rows[i][j];
  return out;
}

}  // namespace song_build

// ---- The song's tables, as the synthesizer reads them. ----

inline constexpr auto vx_patch_opcodes = song_build::kPatchStreams.opcodes;

inline constexpr auto vx_patch_operands = song_build::kPatchStreams.operands;

// Delay lengths in frames. 0-15: the instruments' echoes (19173, 28760 and 38347 are 4, 6 and 8
// rows); 16-23 the reverb's right lines, 24-31 its left lines, 24 frames longer.
inline constexpr std::array<std::uint16_t, 32> vx_delay_times = {
    353,  337,  31956, 28760, 38347, 365,  405,  1754,  //
    1395, 13980, 19173, 28760, 715,  788,  316,  377,   //
    1116, 1188, 1276,  1356,  1422,  1492, 1556, 1618,  //
    1140, 1212, 1300,  1380,  1446,  1516, 1580, 1642,
};

inline constexpr std::array<std::uint8_t, 882> vx_tracks = song_build::flatten(song_build::kOrderLists);

inline constexpr std::array<std::uint8_t, 464> vx_patterns = song_build::flatten(song_build::kPatterns);

// The built-in song: the one place its tables are put together.
inline constexpr vx_song kBuiltinSong{vx_patch_opcodes, vx_patch_operands, vx_delay_times, vx_tracks, vx_patterns};
