// SDL's video on a visible display, or one line saying there is none.
#include "driver/video_start.h"

#include <SDL.h>

#include <cstring>

#include "driver/quiet_stderr.h"

namespace {

// Video drivers that open no visible display.
bool is_headless(const char* driver) {
  return !driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy");
}

}  // namespace

bool video_start(std::string& error) {
  int failed;
  {
    quiet_stderr quiet;
    failed = SDL_Init(SDL_INIT_VIDEO);
  }
  if (failed) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    return false;
  }
  if (is_headless(SDL_GetCurrentVideoDriver())) {
    error = "no display available";
    return false;
  }
  return true;
}
