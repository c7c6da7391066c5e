// The show's passes in the studio's window.
#include "studio/studio_picture.h"

#include "driver/window_picture.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"
#include "visuals/shader_file.h"

namespace {

// What the last picture was drawn from; `valid` false after a set-up or a rebuild.
struct picture_inputs {
  uniform_block block{};
  int width = 0, height = 0;
  bool valid = false;
};
picture_inputs last;

}  // namespace

bool picture_rebuild(const std::string& shader_text, std::string_view shader_name, int width, int height,
                     std::string& error) {
  const std::string source = shader_source_from(shader_text, width, height);
  std::string log;
  if (passes_replace_program(source.c_str(), log)) {
    last.valid = false;
    return true;
  }
  error = shader_build_error(shader_name, log);
  return false;
}

bool picture_setup(int width, int height, const std::string& shader_text, const std::string& shader_path,
                   std::string& error) {
  last.valid = false;
  if (!passes_setup_source(width, height, nullptr, error)) return false;
  return picture_rebuild(shader_text, shader_path, width, height, error);
}

bool picture_draw(const uniform_block& block, int width, int height, int window_width, int window_height,
                  int area_height) {
  const bool changed = !last.valid || last.width != width || last.height != height || last.block != block;
  if (changed) {
    passes_draw_frame(block.data(), frame_pass::presented);
    last = {block, width, height, true};
  }
  window_picture_blit_top(width, height, window_width, window_height, area_height, false);
  return changed;
}
