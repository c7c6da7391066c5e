// Quick exit that still gives the display back.
#include "driver/show_exit.h"

#include <unistd.h>

#include <cstdio>

#include "driver/display.h"

void show_exit(int code) {
  display_restore();
  _exit(code);
}

void show_fail(const std::string& message) {
  std::fprintf(stderr, "intro: %s\n", message.c_str());
  show_exit(1);
}
