// The sync buffer's writer's view: the synthesizer's (render.cpp), the web page's that copies
// records in from its worker, or a test's. Everything else reads the buffer through syncbuf.h.
#pragma once
#include <span>

std::span<float> syncbuf_writer();
