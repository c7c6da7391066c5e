// Starts and stops the test's PulseAudio server through the project's script.
#include "tests/driver/pulse_server.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

pulse_server::pulse_server() {
  // mkdtemp fills in the XXXXXX in place; if it fails, folder_ stays empty and the destructor does
  // nothing.
  char folder[] = "/tmp/intro_pulse_XXXXXX";
  if (!mkdtemp(folder)) return;
  folder_ = folder;
  const std::string command = std::string(PULSE_SCRIPT) + " start " + folder_;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return;
  char line[256] = {};
  // The first line the script prints, up to 255 characters, becomes the address; a nonzero exit or
  // no output leaves address_ empty, so ok() is false.
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  if (pclose(out) != 0 || !read) return;
  address_ = line;
  while (!address_.empty() && address_.back() == '\n') address_.pop_back();
}

pulse_server::~pulse_server() {
  if (folder_.empty()) return;
  const std::string command = std::string(PULSE_SCRIPT) + " stop " + folder_;
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not stop the PulseAudio server in %s\n", folder_.c_str());
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}
