// An author's shader file, for the tools that take one (introtool frame, video and studio):
// reading it, and the one line that says where it does not build.
#pragma once
#include <string>
#include <string_view>

// Reads an author's shader file (common/read_text_file.h's limits) and checks that it holds the
// resolution constant that offline sizes and the studio set. On failure returns false with
// `error` set to one line naming the file.
bool shader_file_read(const std::string& path, std::string& text, std::string& error);

// The one line that says a shader does not build: "FILE:LINE: the shader does not build: MESSAGE"
// from the driver's first error line (Mesa's "0:LINE(COLUMN): error: MESSAGE" and the other
// common forms), or "FILE: the shader does not build: LOG LINE" when that names no line. LINE
// is the file's own, as shader_source_from keeps the numbering.
std::string shader_file_build_error(std::string_view file, std::string_view log);
