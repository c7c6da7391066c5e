// passes_setup with a fragment shader source of the caller's choosing, for tests that drive the
// passes with small programs or broken ones; passes_setup uses it with the show's shader.
#pragma once
#include <string>

// As passes_setup, but compiles `source` (null-terminated GLSL) into `pid`.
bool passes_setup_source(int width, int height, const char* source, std::string& error);
