// The WebAssembly module's entry points: the song rendered in steps into the sound and sync
// buffers (in the page's worker), their digests, the uniform block at a play position and the
// credit image (on the page's main thread). Everything is computed by the show's own sources;
// the page only moves the results to Web Audio and WebGL2.
#include <algorithm>
#include <cstdint>
#include <span>

#include "common/fnv1a.h"
#include "common/show_constants.h"
#include "driver/letterbox.h"
#include "synth/render.h"
#include "synth/song.h"
#include "synth/soundbuf.h"
#include "tracks/uniform_block.h"
#include "tracks/syncbuf.h"
#include "tracks/syncbuf_writer.h"
#include "visuals/credit_bitmaps.h"

#define WEB_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

tracks::track_cursor tracks_cursor;
uniform_block block;
letterbox_rect picture_rect;
std::uint8_t credit_rgba[std::size_t(show::kWidth) * show::kHeight * 4];
char digest_text[2 * 16 + 2];

void write_hex(std::uint64_t value, char* out) {
  for (int i = 15; i >= 0; --i, value >>= 4) out[i] = "0123456789abcdef"[value & 15];
}

}  // namespace

// Sizes the page needs: the picture, the audio format, the song, the uniform block.
WEB_EXPORT int web_width() { return show::kWidth; }
WEB_EXPORT int web_height() { return show::kHeight; }
WEB_EXPORT int web_sample_rate() { return show::kSampleRate; }
WEB_EXPORT int web_bytes_per_frame() { return show::kBytesPerFrame; }
WEB_EXPORT std::uint32_t web_song_bytes() { return show::kSongBytes; }
WEB_EXPORT int web_rows() { return show::kRows; }
WEB_EXPORT int web_uniform_slots() { return show::kUniformSlots; }

// The sound buffer (the song's 44,100 Hz stereo float frames) and the sync buffer.
WEB_EXPORT const float* web_sound() { return soundbuf; }
WEB_EXPORT float* web_sync() { return syncbuf_writer().data(); }
WEB_EXPORT std::uint32_t web_sync_floats() { return std::size(syncbuf); }

// Rows to render so that the sync record under the play position (bytes) is written.
WEB_EXPORT int web_sync_rows_needed(std::uint32_t position) { return syncbuf_rows_needed(position); }

// How much of the sound buffer (floats) and of the sync buffer (floats, whole records) the first
// `rows` rows fill: a record is written at the first frame of its 256-frame block.
WEB_EXPORT std::uint32_t web_sound_floats_for_rows(int rows) {
  return std::uint32_t(rows) * show::kFramesPerRow * show::kChannels;
}
WEB_EXPORT std::uint32_t web_sync_floats_for_rows(int rows) {
  const std::uint32_t frames = std::uint32_t(rows) * show::kFramesPerRow;
  const std::uint32_t records = (frames + show::kFramesPerSyncRecord - 1) / show::kFramesPerSyncRecord;
  return std::min<std::uint32_t>(records, show::kSyncRecords) * show::kSyncUnits;
}

// Starts the song from its first row; web_render_rows then renders up to count further rows
// and returns how many it rendered (0 once the song is complete).
WEB_EXPORT void web_begin_song() { vx::begin_builtin_song(); }
WEB_EXPORT int web_render_rows(int count) { return vx::render_rows(count); }

// "SOUND SYNC": the digests of the rendered song's sound and sync buffer in hexadecimal.
WEB_EXPORT const char* web_digests() {
  const std::uint64_t sound = fnv1a(std::as_bytes(std::span(soundbuf, std::size_t(show::kSongFrames) * show::kChannels)));
  const std::uint64_t sync = fnv1a(std::as_bytes(std::span(syncbuf)));
  write_hex(sound, digest_text);
  digest_text[16] = ' ';
  write_hex(sync, digest_text + 17);
  digest_text[33] = '\0';
  return digest_text;
}

// The uniform block the frame loop draws the scene pass with at a play position (bytes): the
// row position, the keyframe tracks there and the sync record under the position. A show that
// starts again simply asks for earlier positions.
WEB_EXPORT const float* web_uniform_block(std::uint32_t position) {
  block = uniform_block_at(tracks_cursor, position);
  return block.data();
}

// The credit texture at width×height (at most the show's size), rows bottom-up; null when the
// size does not fit.
WEB_EXPORT const std::uint8_t* web_credit_image(int width, int height) {
  if (width < 1 || height < 1 || width > show::kWidth || height > show::kHeight) return nullptr;
  credit_bitmaps_image(width, height, credit_rgba);
  return credit_rgba;
}

// Where a picture_width×picture_height picture lands in a window of another size, aspect kept:
// x0, y0, x1, y1 (lower left inclusive, upper right exclusive, in pixels).
WEB_EXPORT const int* web_letterbox(int picture_width, int picture_height, int window_width, int window_height) {
  picture_rect = letterbox(picture_width, picture_height, window_width, window_height);
  return &picture_rect.x0;
}
