// The fragment shader's text as built into the executable, and the same text at another
// resolution for offline renders.
#include "visuals/shader.h"

#include <string>

// shader.glsl, embedded at build time (shader_text.cpp in the build tree).
extern const char shader_text[];

const char* const shader = shader_text;

namespace {
// The resolution constant as shader.glsl writes it; it occurs there exactly once.
constexpr const char kResolution[] = "vec2(1920, 1080)";
}  // namespace

std::string shader_source_for(int width, int height) {
  std::string source = shader_text;
  const std::size_t at = source.find(kResolution);
  if (at != std::string::npos)
    source.replace(at, sizeof kResolution - 1,
                   "vec2(" + std::to_string(width) + ", " + std::to_string(height) + ")");
  return source;
}
