// The fragment shader's text as built into the executable, made ready to compile (the slots'
// names inserted, the resolution set), and the line of a driver's log that names the first error.
#include "visuals/shader.h"

#include <algorithm>

#include "tracks/slot_names.h"

// shader.glsl, embedded at build time (shader_text.cpp in the build tree).
extern const char shader_text[];

const char* const shader = shader_text;

namespace {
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
    const std::string numbered = "#line " + std::to_string(next_line) + "\n";
    source.replace(names, kSlotNamesLine.size(), tracks::glsl_slot_defines() + numbered);
  }
  const std::size_t at = source.find(kShaderResolution);
  if (at != std::string::npos)
    source.replace(at, kShaderResolution.size(), "vec2(" + std::to_string(width) + ", " + std::to_string(height) + ")");
  return source;
}

std::string shader_source_for(int width, int height) { return shader_source_from(shader_text, width, height); }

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
