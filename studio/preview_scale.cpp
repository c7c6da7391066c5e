// Choosing the picture's scale from its measured cost, and the preview's shader source.
#include "studio/preview_scale.h"

#include <algorithm>
#include <string>

int preview_choose(preview_scale& p, bool moving) {
  if (p.fixed) return p.chosen = p.fixed;
  if (!moving) return p.chosen = 1;
  if (p.full_cost_ms > 0) {
    // The largest picture within the budget (the cost taken as the picture's area), else the smallest.
    int fits = kPreviewScales[std::size(kPreviewScales) - 1];
    for (const int scale : kPreviewScales) {
      const double cost = p.full_cost_ms / double(scale * scale);
      if (cost <= kPreviewBudgetMs * (scale < p.moving ? kPreviewGrowShare : 1.0)) {
        fits = scale;
        break;
      }
    }
    p.moving = fits;
  }
  return p.chosen = p.moving;
}

void preview_measured(preview_scale& p, int scale, double ms) { p.full_cost_ms = ms * double(scale * scale); }

std::string preview_words(const preview_scale& p) {
  const std::string fraction = "1/" + std::to_string(p.chosen);
  if (p.fixed) return "picture " + fraction + " fixed";
  return p.chosen > 1 ? "picture " + fraction + " within " + std::to_string(int(kPreviewBudgetMs)) + " ms" : "";
}

std::string preview_shader_source(std::string_view source) {
  // The inserted lines go after the #version line, which comes before all else but comments.
  const std::size_t version = source.rfind("#version", 0) == 0 ? 0 : source.find("\n#version");
  std::string out;
  std::size_t after = 0;  // the rest of the source, after the version line and its line break
  if (version != std::string_view::npos) {
    const std::size_t end = std::min(source.find('\n', version + 1), source.size());
    out = std::string(source.substr(0, end)) + '\n';
    after = std::min(end + 1, source.size());
  }
  // GLSL 4.30 numbers the line after "#line N" as N.
  const auto next_line = std::count(out.begin(), out.end(), '\n') + 1;
  const std::string uniform(kPreviewScaleUniform);
  out += "#define gl_FragCoord (gl_FragCoord * vec4(" + uniform + ", " + uniform + ", 1.0, 1.0))\nuniform float " +
         uniform + ";\n#line " + std::to_string(next_line) + "\n";
  return out + std::string(source.substr(after));
}
