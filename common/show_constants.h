// Fixed sizes of the show, in one place: screen, audio format, song dimensions, buffers. The
// keyframe tracks' count and the uniform block's layout follow from the tracks' names, in
// tracks/slot_names.h.
#pragma once
#include <cstdint>

namespace show {

// Picture
inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;
inline constexpr int kCreditLength = 18;     // bytes of the credit text
inline constexpr int kCreditCell = 155;      // character cell height of the credit text at 1080 rows

// Audio format
inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBytesPerFrame = 8;     // two float32 samples
inline constexpr std::uint32_t kSoundBufferBytes = 134217728;
inline constexpr std::uint32_t kSoundBufferFloats = kSoundBufferBytes / 4;
inline constexpr int kAudioDeviceFrames = 512;  // sample frames the audio device asks for at a time

// Song dimensions
inline constexpr int kRowsPerPattern = 16;
inline constexpr int kOrderPositions = 63;
inline constexpr int kRows = 1008;
inline constexpr int kFramesPerRow = 4793;
inline constexpr std::uint32_t kRowBytes = kFramesPerRow * kBytesPerFrame;   // 38344
inline constexpr std::uint32_t kSongFrames = std::uint32_t(kRows) * kFramesPerRow;  // 4,831,344
inline constexpr std::uint32_t kSongBytes = kSongFrames * kBytesPerFrame;    // 38,650,752
inline constexpr int kMusicTracks = 14;     // the order lists' tracks, one a voice from voice 0
inline constexpr int kVoices = 15;

// Music sync buffer
inline constexpr int kSyncUnits = 4;
inline constexpr int kFramesPerSyncRecord = 256;
inline constexpr int kSyncShift = 11;        // play position >> 11 = record index
inline constexpr int kSyncRecords = 18873;   // one per 256 frames of the song

static_assert(kRowBytes == 38344);
static_assert(kSongBytes == 38650752u);
static_assert((kSongFrames + kFramesPerSyncRecord - 1) / kFramesPerSyncRecord == kSyncRecords);

}  // namespace show
