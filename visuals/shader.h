// The fragment shader of the show: one GLSL 4.30 text built into the executable, made ready to
// compile at a given resolution; the same for an author's copy of it.
#pragma once
#include <string>
#include <string_view>

// The source as built in, null-terminated, unchanged (not yet ready to compile).
extern const char* const shader;

// A shader text made ready to compile at width×height: the line "#pragma slot_names" replaced
// by the slots' #define lines (tracks/slot_names.h) and a #line that numbers the lines after them
// as in the text, and its one resolution constant set to that size.
std::string shader_source_from(std::string_view text, int width, int height);

// Reads an author's shader file (common/read_text_file.h's limits) and checks that it holds the
// resolution constant that offline sizes and the studio set. On failure returns false with
// `error` set to one line naming the file.
bool read_shader_file(const std::string& path, std::string& text, std::string& error);

// The built-in text made ready at width×height.
std::string shader_source_for(int width, int height);

// The first line of a driver's info log that reports an error (else its first line that is not
// blank), without surrounding blanks.
std::string shader_log_first_error(std::string_view log);

// The one line that says a shader does not build: "FILE:LINE: the shader does not build: MESSAGE"
// from the driver's first error line (Mesa's "0:LINE(COLUMN): error: MESSAGE" and the other
// common forms), or "FILE: the shader does not build: LOG LINE" when that names no line.
std::string shader_build_error(std::string_view file, std::string_view log);
