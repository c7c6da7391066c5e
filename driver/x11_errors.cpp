// The X error and I/O error handlers of the show and the studio: they note, or end the
// process, and never call Xlib.
#include "driver/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

struct {
  Display* display;
  Window window;
  std::atomic<bool> lost;
  char lost_line[96];  // "PROGRAM: the connection to the X server was lost"
} x11;

std::atomic<std::string (*)()> final_step;

// An error about the show's window, whichever request or extension (GLX) reported it, or any
// BadWindow or BadDrawable, means the window is gone. Other errors are left alone, as they do not
// stop the show.
int on_error(Display*, XErrorEvent* error) {
  if (error->resourceid == x11.window || error->error_code == BadWindow || error->error_code == BadDrawable)
    x11.lost.store(true, std::memory_order_relaxed);
  return 0;
}

// The connection is gone: nothing can be restored on that display. The program's final step,
// one line, then exit; no Xlib call, since Xlib is in an unknown state.
int on_io_error(Display*) {
  const auto step = final_step.load(std::memory_order_relaxed);
  const std::string line = x11.lost_line + (step ? step() : std::string()) + "\n";
  [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size());
  _exit(1);
}

}  // namespace

void x11_errors_install(SDL_Window* window, const char* program) {
  std::snprintf(x11.lost_line, sizeof x11.lost_line, "%s: the connection to the X server was lost", program);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  x11.display = info.info.x11.display;
  x11.window = info.info.x11.window;
  XSetErrorHandler(on_error);
  XSetIOErrorHandler(on_io_error);
}

void x11_errors_final_step(std::string (*step)()) { final_step.store(step, std::memory_order_relaxed); }

bool x11_errors_window_lost() {
  if (!x11.display) return false;
  // A round trip about the window itself: the reply, or the error, comes after every earlier
  // request has been processed. (A mere sync would not notice a window that no request in
  // flight refers to.)
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  if (!XGetGeometry(x11.display, x11.window, &root, &x, &y, &width, &height, &border, &depth))
    x11.lost.store(true, std::memory_order_relaxed);
  return x11.lost.load(std::memory_order_relaxed);
}

void x11_errors_hold_others() {
  if (x11.display) XGrabServer(x11.display);
}

void x11_errors_release_others() {
  if (!x11.display) return;
  XUngrabServer(x11.display);
  XFlush(x11.display);
}

#else

void x11_errors_install(SDL_Window*, const char*) {}
void x11_errors_final_step(std::string (*)()) {}
bool x11_errors_window_lost() { return false; }
void x11_errors_hold_others() {}
void x11_errors_release_others() {}

#endif
