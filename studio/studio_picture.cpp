// The show's passes in the studio's window, one program for every scale.
#define GL_GLEXT_PROTOTYPES 1
#include "studio/studio_picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>

#include "driver/window_picture.h"
#include "studio/preview_scale.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"
#include "visuals/shader_file.h"

namespace {

struct {
  int width = 0, height = 0;  // the size set up
  GLint scale_location = -1;  // the program's kPreviewScaleUniform; -1 where it reads no gl_FragCoord
} set;

// What the last picture was drawn from; `valid` false after a set-up or a rebuild.
struct picture_inputs {
  uniform_block block{};
  int scale = 0;
  bool valid = false;
};
picture_inputs last;

}  // namespace

bool picture_rebuild(const std::string& shader_text, std::string_view shader_name, std::string& error) {
  const std::string source = preview_shader_source(shader_source_from(shader_text, set.width, set.height));
  std::string log;
  if (passes_replace_program(source.c_str(), log)) {
    set.scale_location = glGetUniformLocation(passes_program(), std::string(kPreviewScaleUniform).c_str());
    last.valid = false;
    return true;
  }
  error = shader_file_build_error(shader_name, log);
  return false;
}

bool picture_setup(int width, int height, const std::string& shader_text, const std::string& shader_path,
                   std::string& error) {
  last.valid = false;
  set.width = width;
  set.height = height;
  if (!passes_setup_source(width, height, nullptr, error)) return false;
  return picture_rebuild(shader_text, shader_path, error);
}

double picture_draw(const uniform_block& block, int scale, int window_height, int area_width, int area_height) {
  const int width = std::max(1, set.width / scale), height = std::max(1, set.height / scale);
  double ms = -1;
  if (!last.valid || last.scale != scale || last.block != block) {
    const auto start = std::chrono::steady_clock::now();
    passes_set_view(width, height);
    glProgramUniform1f(passes_program(), set.scale_location, float(scale));
    passes_draw_frame(block.data(), frame_pass::presented);
    glFinish();  // what the picture cost, not when the driver got round to it
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    last = {block, scale, true};
  }
  window_picture_blit_top(width, height, window_height, area_width, area_height, false);
  return ms;
}
