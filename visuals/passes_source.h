// passes_setup with a fragment shader source of the caller's choosing, for the tools that take
// an author's shader and the tests that drive the passes with small programs or broken ones;
// passes_setup uses it with the show's shader.
#pragma once
#include <string>

// As passes_setup, but compiles `source` (null-terminated GLSL) into the program; with a null source,
// sets up everything but the program, leaving passes_program() 0 (passes_replace_program gives it one).
bool passes_setup_source(int width, int height, const char* source, std::string& error);

// Builds `source` into a new program that becomes the passes' program, deleting the previous one. On failure
// the program stays as it was and `log` holds the driver's info log. Uses no program: the next draw
// does.
bool passes_replace_program(const char* source, std::string& log);
