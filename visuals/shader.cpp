// The fragment shader's text as built into the executable, made ready to compile (the slots'
// names inserted, the resolution set), an author's shader file read, and a driver's log turned
// into the one line that says where the shader does not build.
#include "visuals/shader.h"

#include <algorithm>
#include <regex>

#include "common/read_text_file.h"
#include "tracks/slot_names.h"

// shader.glsl, embedded at build time (shader_text.cpp in the build tree).
extern const char shader_text[];

const char* const shader = shader_text;

namespace {
// The resolution constant as shader.glsl writes it; it occurs there exactly once.
constexpr std::string_view kResolution = "vec2(1920, 1080)";
// The line that asks for the slots' names.
constexpr std::string_view kSlotNamesLine = "#pragma slot_names\n";

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}
}  // namespace

std::string shader_source_from(std::string_view text, int width, int height) {
  std::string source(text);
  if (const std::size_t names = source.find(kSlotNamesLine); names != std::string::npos) {
    // GLSL 4.30 numbers the line after "#line N" as N: the one after the pragma's.
    const auto next_line = std::count(source.begin(), source.begin() + std::ptrdiff_t(names), '\n') + 2;
    source.replace(names, kSlotNamesLine.size(), tracks::glsl_slot_defines() + "#line " + std::to_string(next_line) + "\n");
  }
  const std::size_t at = source.find(kResolution);
  if (at != std::string::npos)
    source.replace(at, kResolution.size(), "vec2(" + std::to_string(width) + ", " + std::to_string(height) + ")");
  return source;
}

std::string shader_source_for(int width, int height) { return shader_source_from(shader_text, width, height); }

bool read_shader_file(const std::string& path, std::string& text, std::string& error) {
  if (!read_text_file(path, text, error)) return false;
  if (text.find(kResolution) != std::string::npos) return true;
  error = path + ": no " + std::string(kResolution) + ", the resolution constant that offline sizes and the studio set";
  return false;
}

std::string shader_log_first_error(std::string_view log) {
  std::string_view first_text;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    const std::string_view line = trimmed(log.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (line.find("error") != std::string_view::npos || line.find("ERROR") != std::string_view::npos)
      return std::string(line);
    if (first_text.empty()) first_text = line;
  }
  return std::string(first_text);
}

std::string shader_build_error(std::string_view file, std::string_view log) {
  const std::string line = shader_log_first_error(log);
  // An optional "ERROR: ", the source string's number, the line as ":L", "(L)" or ":L(COLUMN)",
  // then ':' and the message, which may begin with "error: " (said once, by the wording here).
  static const std::regex kNumbered(R"(^(?:ERROR: )?\d+(?::(\d+)(?:\(\d+\))?|\((\d+)\))\s*:\s*(?:error:\s*)?(.*)$)");
  std::smatch match;
  if (std::regex_match(line, match, kNumbered))
    return std::string(file) + ":" + (match[1].matched ? match[1] : match[2]).str() + ": the shader does not build: " +
           match[3].str();
  return std::string(file) + ": the shader does not build: " + line;
}
