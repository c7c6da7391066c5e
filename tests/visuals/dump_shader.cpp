// Writes the shader source as built into the executable (or at WIDTHxHEIGHT) to stdout, so
// that an external compiler can check it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "visuals/shader.h"

int main(int argc, char** argv) {
  if (argc == 3) {
    std::fputs(shader_source_for(std::atoi(argv[1]), std::atoi(argv[2])).c_str(), stdout);
  } else {
    std::fputs(shader, stdout);
  }
  return 0;
}
