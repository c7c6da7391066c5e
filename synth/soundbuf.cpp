// The sound buffer the synthesizer renders into and the audio device plays.
#include "synth/soundbuf.h"
#include "synth/soundbuf_writer.h"

#include <atomic>

namespace {
float sound[show::kSoundBufferFloats];
}  // namespace

const float (&soundbuf)[show::kSoundBufferFloats] = sound;

float soundbuf_load(std::uint32_t index) {
  return std::atomic_ref<float>(sound[index]).load(std::memory_order_relaxed);
}

std::span<float> soundbuf_writer() { return sound; }
