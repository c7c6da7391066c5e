// The fragment shader of the show: one GLSL 4.30 text built into the executable.
#pragma once
#include <string>

// The source, null-terminated, with the resolution constant at 1920×1080.
extern const char* const shader;

// The same source with its one resolution constant set to width×height.
std::string shader_source_for(int width, int height);
