// The sound buffer's writer's view: the synthesizer's own (render.cpp), or a test's that stands in
// for it. Everything else reads the buffer through soundbuf.h.
#pragma once
#include <span>

std::span<float> soundbuf_writer();
