// The show's choreography: the keys of the 28 keyframe tracks, each track's keys in time order.
// A key is {rows to the next key, how it moves there, value in 1/256 steps}; the comment gives
// the key's start row and its value. The song's landmarks it follows:
//   0 silence, 32 first notes, 48 the beat starts and the dive begins, 176/416/560/752/832 the
//   long tone swells, 304 the melody enters, 432 the low line (height pulse) enters,
//   688 the melody returns, 816 the last hats, 928 the deepest layer is reached, 944 the tail,
//   1008 the end.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "common/show_constants.h"
#include "tracks/keytracks_format.h"

namespace tracks {

struct key {
  std::int16_t delta;  // rows from this key to the next one of the same track
  key_type type;       // curve from this key's value to the next key's value
  std::int16_t value;  // value × 256
};

// Camera offset in the pattern: the point of the fractal that the dive heads for.
inline constexpr key kCamX[] = {
    {48, kStep, -133},           //    0  -0.52
    {400, kLinear, -133},        //   48  -0.52  drifts right during the first half
    {480, kLinear, 40},          //  448   0.16
    {80, kStep, 305},            //  928   1.19  settled on the final point
    {kHoldRows, kStep, 305},     // 1008   1.19
};
inline constexpr key kCamY[] = {
    {48, kStep, 282},            //    0   1.10
    {512, kLinear, 282},         //   48   1.10  slides down through the song
    {368, kLinear, -202},        //  560  -0.79
    {kHoldRows, kStep, 64},      //  928   0.25
};

// Camera turns: tilt toward the horizon, side-to-side sway, roll.
inline constexpr key kCamYZ[] = {
    {48, kStep, 0},              //    0   0     looking straight down the zoom
    {128, kSmooth, 0},           //   48   0     tilts up with the beat
    {240, kStep, 230},           //  176   0.90
    {144, kSmooth, 230},         //  416   0.90
    {368, kSmooth, 96},          //  560   0.38
    {kHoldRows, kStep, 0},       //  928   0     straight down again for the end
};
inline constexpr key kCamXZ[] = {
    {48, kStep, 0},              //    0   0
    {64, kSmooth, 0},            //   48   0     sway, one swing per four patterns
    {64, kSmooth, 128},          //  112   0.5
    {64, kSmooth, -64},          //  176  -0.25
    {64, kSmooth, 64},           //  240   0.25
    {64, kStep, -128},           //  304  -0.5   cut on the melody, held
    {64, kSmooth, -128},         //  368  -0.5
    {64, kSmooth, 96},           //  432   0.38
    {64, kSmooth, -96},          //  496  -0.38
    {64, kStep, 0},              //  560   0
    {64, kSmooth, 0},            //  624   0
    {32, kSmooth, 128},          //  688   0.5   the melody returns: faster swings
    {40, kSmooth, -64},          //  720  -0.25
    {kHoldRows, kStep, 0},       //  760   0
};

// Pattern blend: 0 Julia, 1 henge, 2 kaleidoscope.
inline constexpr key kFracselect[] = {
    {240, kStep, 0},             //    0   0     Julia
    {64, kSmooth, 0},            //  240   0     melts into the henge for the melody
    {128, kStep, 256},           //  304   1
    {128, kLinear, 256},         //  432   1     into the kaleidoscope with the low line
    {192, kStep, 512},           //  560   2
    {64, kSmooth, 512},          //  752   2     back through the henge
    {96, kLinear, 256},          //  816   1
    {kHoldRows, kStep, 384},     //  912   1.5   henge and kaleidoscope under the credit text
};

// Height of the landscape: flat, rising, inverted during the melody's second half.
inline constexpr key kHeight[] = {
    {48, kStep, 0},              //    0   0     flat plane
    {80, kSmooth, 0},            //   48   0
    {48, kSmooth, 384},          //  128   1.5
    {128, kStep, 640},           //  176   2.5
    {64, kSmooth, 640},          //  304   2.5
    {64, kStep, -614},           //  368  -2.40  turned inside out
    {128, kSmooth, -614},        //  432  -2.40
    {128, kStep, 256},           //  560   1
    {64, kSmooth, 256},          //  688   1
    {80, kStep, 512},            //  752   2
    {96, kSmooth, 512},          //  832   2
    {kHoldRows, kStep, 0},       //  928   0     flat again at the bottom
};

// Depth of the zoom: holds, then dives through all layers at one layer per 8 rows.
inline constexpr key kZoom[] = {
    {32, kStep, -512},           //    0  -2
    {16, kStep, -512},           //   32  -2
    {880, kLinear, -512},        //   48  -2
    {kHoldRows, kStep, 27648},   //  928 108     the deepest layer
};

// Julia constant.
inline constexpr key kJuliaCx[] = {
    {48, kStep, -8},             //    0  -0.03
    {128, kLinear, -8},          //   48  -0.03
    {128, kSmooth, 32},          //  176   0.13
    {448, kStep, 69},            //  304   0.27  held while the other patterns show
    {64, kSmooth, 69},           //  752   0.27
    {112, kLinear, 20},          //  816   0.08
    {kHoldRows, kStep, 0},       //  928   0
};
inline constexpr key kJuliaCy[] = {
    {48, kStep, -169},           //    0  -0.66  just outside the connected sets: dust, no interior
    {256, kSmooth, -169},        //   48  -0.66
    {624, kSmooth, -200},        //  304  -0.78
    {kHoldRows, kStep, -154},    //  928  -0.60
};

// Henge pattern: phase, turn, height and colour factors.
inline constexpr key kHengeShift[] = {
    {304, kStep, 0},             //    0   0
    {128, kLinear, 0},           //  304   0     rolls while the melody plays
    {128, kStep, 512},           //  432   2
    {192, kSmooth, 512},         //  560   2
    {64, kLinear, 0},            //  752   0
    {32, kSmooth, 256},          //  816   1
    {kHoldRows, kStep, 128},     //  848   0.5
};
inline constexpr key kHengeRot[] = {
    {304, kStep, 179},           //    0   0.70
    {128, kSmooth, 179},         //  304   0.70
    {320, kStep, 51},            //  432   0.20
    {64, kSmooth, 51},           //  752   0.20
    {32, kSmooth, 128},          //  816   0.5
    {kHoldRows, kStep, 179},     //  848   0.70
};
inline constexpr key kHengeHeight[] = {
    {368, kStep, -10},           //    0  -0.04
    {kHoldRows, kStep, -10},     //  368  -0.04
};
inline constexpr key kHengeColor[] = {
    {304, kStep, 4923},          //    0  19.23
    {128, kSmooth, 4923},        //  304  19.23
    {212, kSmooth, 7089},        //  432  27.69
    {kHoldRows, kStep, 5600},    //  644  21.88
};

// Focus distance: far and blurred at the start, sharp on the surface (2), with a quick dip to
// -2 (everything blurred) and a slower return on each long tone.
inline constexpr key kDofDepth[] = {
    {48, kStep, 2048},           //    0   8
    {80, kSmooth, 2048},         //   48   8
    {48, kStep, 512},            //  128   2
    {2, kSmooth, 512},           //  176   2     dip
    {14, kSmooth, -512},         //  178  -2
    {224, kStep, 512},           //  192   2
    {2, kSmooth, 512},           //  416   2     dip
    {14, kSmooth, -512},         //  418  -2
    {128, kStep, 512},           //  432   2
    {2, kSmooth, 512},           //  560   2     dip
    {14, kSmooth, -512},         //  562  -2
    {176, kStep, 512},           //  576   2
    {2, kSmooth, 512},           //  752   2     dip
    {14, kSmooth, -512},         //  754  -2
    {64, kStep, 512},            //  768   2
    {2, kSmooth, 512},           //  832   2     dip
    {14, kSmooth, -512},         //  834  -2
    {80, kStep, 512},            //  848   2
    {80, kLinear, 512},          //  928   2     focus drifts away in the tail
    {kHoldRows, kStep, 2048},    // 1008   8
};
// Blur radius factor.
inline constexpr key kDofBlur[] = {
    {32, kStep, 1024},           //    0   4
    {96, kLinear, 1024},         //   32   4     comes into focus with the fade-in
    {800, kStep, 256},           //  128   1
    {80, kLinear, 256},          //  928   1     blurs out in the tail
    {kHoldRows, kStep, 1024},    // 1008   4
};

// Light direction: swings from below to head-on during the opening.
inline constexpr key kLightX[] = {
    {48, kStep, 0},              //    0   0
    {96, kLinear, 0},            //   48   0
    {kHoldRows, kStep, 0},       //  144   0
};
inline constexpr key kLightY[] = {
    {48, kStep, -174},           //    0  -0.68
    {96, kLinear, -174},         //   48  -0.68
    {kHoldRows, kStep, 0},       //  144   0
};

// Palette phases, keyed together: warm opening, a hard cut to red on the melody, cooling
// toward blue for the hats, a last cut when the deepest layer is reached.
inline constexpr key kColorR[] = {
    {48, kStep, 0},              //    0   0
    {64, kLinear, 0},            //   48   0
    {64, kLinear, 200},          //  112   0.78
    {128, kStep, 717},           //  176   2.80  lavender over the Julia dust
    {64, kLinear, 717},          //  304   2.80  cut
    {64, kStep, 500},            //  368   1.95
    {128, kLinear, 500},         //  432   1.95
    {128, kStep, 300},           //  560   1.17
    {128, kLinear, 300},         //  688   1.17
    {112, kStep, 100},           //  816   0.39
    {kHoldRows, kStep, 0},       //  928   0     cut
};
inline constexpr key kColorG[] = {
    {48, kStep, 26},             //    0   0.10
    {64, kLinear, 26},           //   48   0.10
    {64, kLinear, 128},          //  112   0.5
    {128, kStep, 26},            //  176   0.10
    {64, kLinear, 461},          //  304   1.80  cut
    {64, kStep, 300},            //  368   1.17
    {128, kLinear, 300},         //  432   1.17
    {128, kStep, 200},           //  560   0.78
    {128, kLinear, 200},         //  688   0.78
    {112, kStep, 100},           //  816   0.39
    {kHoldRows, kStep, 128},     //  928   0.5   cut
};
inline constexpr key kColorB[] = {
    {48, kStep, 384},            //    0   1.5
    {64, kLinear, 384},          //   48   1.5
    {64, kLinear, 300},          //  112   1.17
    {128, kStep, 384},           //  176   1.5
    {64, kLinear, 154},          //  304   0.60  cut
    {64, kStep, 200},            //  368   0.78
    {128, kLinear, 200},         //  432   0.78
    {128, kStep, 300},           //  560   1.17
    {128, kLinear, 300},         //  688   1.17
    {112, kStep, 384},           //  816   1.5
    {kHoldRows, kStep, 300},     //  928   1.17  cut
};
// Palette frequency: the Julia set's escape bands from the beat on, flicking on every pattern
// of the melody, wide enough at the end for the credit text to stand out.
inline constexpr key kColorMult[] = {
    {48, kStep, 0},              //    0   0
    {64, kLinear, 44},           //   48   0.17  the Julia set's escape bands
    {64, kSmooth, 30},           //  112   0.12
    {128, kStep, 24},            //  176   0.09
    {16, kStep, 44},             //  304   0.17  melody: one flick per pattern
    {16, kStep, 30},             //  320   0.12
    {16, kStep, 44},             //  336   0.17
    {16, kStep, 30},             //  352   0.12
    {64, kLinear, 30},           //  368   0.12
    {128, kStep, 20},            //  432   0.08
    {128, kSmooth, 20},          //  560   0.08
    {32, kStep, 44},             //  688   0.17  the melody returns
    {32, kStep, 32},             //  720   0.13
    {64, kLinear, 32},           //  752   0.13
    {112, kLinear, 16},          //  816   0.06
    {kHoldRows, kStep, 30},      //  928   0.12  the credit text stands out of the bands
};
// Exposure: fades in from black with the first notes and out to black at the end.
inline constexpr key kColorFade[] = {
    {32, kStep, 0},              //    0   0
    {96, kSmooth, 0},            //   32   0
    {816, kSmooth, 993},         //  128   3.88
    {64, kSmooth, 768},          //  944   3
    {kHoldRows, kStep, 0},       // 1008   0
};

// Kaleidoscope pattern.
inline constexpr key kKaleScale[] = {
    {752, kStep, 276},           //    0   1.08
    {kHoldRows, kStep, 276},     //  752   1.08
};
inline constexpr key kKaleRot[] = {
    {432, kStep, 102},           //    0   0.40
    {320, kSmooth, 102},         //  432   0.40  turns slowly while it shows
    {208, kSmooth, -36},         //  752  -0.14
    {kHoldRows, kStep, 40},      //  960   0.16
};
inline constexpr key kKaleHeight[] = {
    {752, kStep, 77},            //    0   0.30
    {kHoldRows, kStep, 77},      //  752   0.30
};
inline constexpr key kKaleColor[] = {
    {752, kStep, 16384},         //    0  64
    {kHoldRows, kStep, 16384},   //  752  64
};

// Fog distance.
inline constexpr key kFog[] = {
    {kHoldRows, kStep, 484},     //    0   1.89
};

// Camera roll: almost one full turn over the dive.
inline constexpr key kCamXY[] = {
    {48, kStep, -266},           //    0  -1.04
    {128, kSmooth, -266},        //   48  -1.04
    {128, kStep, 0},             //  176   0
    {256, kSmooth, 0},           //  304   0
    {128, kStep, 804},           //  560   3.14
    {128, kSmooth, 804},         //  688   3.14
    {112, kSmooth, 1400},        //  816   5.47
    {kHoldRows, kStep, 1587},    //  928   6.20
};

struct track {
  std::string_view name;
  std::span<const key> keys;
};

// The tracks in slot order: track i lands in uniform slot i + 1.
inline constexpr std::array<track, show::kTrackCount> kTracks = {{
    {"cam#x", kCamX},
    {"cam#y", kCamY},
    {"cam#yz", kCamYZ},
    {"cam#xz", kCamXZ},
    {"fracselect", kFracselect},
    {"height", kHeight},
    {"zoom", kZoom},
    {"julia#cx", kJuliaCx},
    {"julia#cy", kJuliaCy},
    {"henge#shift", kHengeShift},
    {"henge#rot", kHengeRot},
    {"henge#height", kHengeHeight},
    {"henge#color", kHengeColor},
    {"dof#depth", kDofDepth},
    {"dof#blur", kDofBlur},
    {"light#x", kLightX},
    {"light#y", kLightY},
    {"color#r", kColorR},
    {"color#g", kColorG},
    {"color#b", kColorB},
    {"color#mult", kColorMult},
    {"color#fade", kColorFade},
    {"kale#scale", kKaleScale},
    {"kale#rot", kKaleRot},
    {"kale#height", kKaleHeight},
    {"kale#color", kKaleColor},
    {"fog", kFog},
    {"cam#xy", kCamXY},
}};

// Index of the track with this name, or -1.
constexpr int track_index(std::string_view name) {
  for (int i = 0; i < show::kTrackCount; ++i)
    if (kTracks[i].name == name) return i;
  return -1;
}

}  // namespace tracks
