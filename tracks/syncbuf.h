// The music sync buffer: four signals the synthesizer publishes every 256 sample frames,
// read by the frame loop at the play position. Shared between threads through relaxed
// 32-bit atomic stores and loads. It lives here, beside the keyframe tracks that the frame loop
// reads with it, although the synthesizer is its only writer: the `synth` library links
// `tracks` for this buffer, by design.
#pragma once
#include <cstdint>

#include "common/show_constants.h"

// Record r (four floats) holds the signals at sample frame 256 × r; zero until written.
// Read-only: for readers on the writer's thread or after it has ended.
extern const float (&syncbuf)[show::kSyncRecords * show::kSyncUnits];

// The record under the play position (bytes); a position past the last record gives the last.
std::uint32_t syncbuf_record_index(std::uint32_t play_position);

// Copies the record under the play position (bytes) into out[0..3].
void syncbuf_read_record(std::uint32_t play_position, float* out);

// How many song rows must be rendered for the record under the play position (bytes) to be
// written: the record is taken at the first frame of its 256-frame block, so the song is
// needed through the row that holds that frame.
int syncbuf_rows_needed(std::uint32_t play_position);
