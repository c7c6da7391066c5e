// Window, display mode and GL context on SDL2; presenting by a blit from the picture's
// framebuffer to the window.
#define GL_GLEXT_PROTOTYPES 1
#include "driver/display.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>


#include "common/show_constants.h"
#include "driver/gl_context.h"
#include "driver/window_picture.h"
#include "driver/video_start.h"
#include "driver/x11_errors.h"

namespace {

struct {
  SDL_Window* window;
  SDL_GLContext context;
} display;

constexpr int kDepthSizes[] = {32, 24, 16, 0};

void set_pixel_format(int depth) {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  gl_context_request();
}

}  // namespace

bool display_open(std::string& error) {
  // On Windows: sizes in physical pixels, so that 1920×1080 stays 1920×1080 on a desktop
  // scaled to 125 % or 150 %.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (!video_start(error)) return false;
  // The window starts borderless over the whole desktop, then turns fullscreen with the
  // 1920×1080 mode; where the display has no such mode it keeps the desktop's own and the
  // picture is scaled into it. Starting at the desktop's size keeps the window right where no
  // window manager carries out the fullscreen request.
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
  for (int depth : kDepthSizes) {
    set_pixel_format(depth);
    display.window = SDL_CreateWindow("", 0, 0, desktop.w, desktop.h, flags);
    if (display.window) break;
  }
  if (!display.window) {
    error = std::string("cannot open an OpenGL window: ") + SDL_GetError();
    return false;
  }
  x11_errors_install(display.window, "intro");
  // Should the switch fail, the window still covers the desktop.
  SDL_DisplayMode mode{};
  mode.w = show::kWidth;
  mode.h = show::kHeight;
  SDL_SetWindowDisplayMode(display.window, &mode);
  SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN);
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool display_create_context(std::string& error) {
  // SDL would crash on a window that vanished after the check (see x11_errors.h).
  x11_errors_hold_others();
  if (x11_errors_window_lost()) {
    x11_errors_release_others();
    error = kDisplayWindowClosed;
    return false;
  }
  display.context = gl_context_create(display.window, error);
  x11_errors_release_others();
  return display.context != nullptr;
}

void display_restore() {
  if (!display.window) return;
  SDL_SetWindowFullscreen(display.window, 0);
  SDL_ShowCursor(SDL_ENABLE);
}

bool display_present(unsigned framebuffer) {
  if (x11_errors_window_lost()) return false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(display.window, &width, &height);
  window_picture_blit(show::kWidth, show::kHeight, width, height, true);
  window_picture_opaque();
  SDL_GL_SwapWindow(display.window);
  if (x11_errors_window_lost()) return false;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  return true;
}
