// Quick exit that still gives the display back.
#include "driver/show_exit.h"

#include <cstdlib>

#include "driver/display.h"
#include "driver/failure_report.h"

void show_exit(int code) {
  display_restore();
  std::_Exit(code);
}

void show_exit_fail(const std::string& message) {
  display_restore();  // first, so that a message box is not hidden behind the fullscreen window
  failure_report(("intro: " + message).c_str());
  std::_Exit(1);
}
