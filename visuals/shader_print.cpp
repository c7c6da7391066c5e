// Writes the shader source ready to compile, as the show builds it (or at WIDTHxHEIGHT), to
// stdout, so that an external compiler can check or translate it.
//   shader_print [WIDTH HEIGHT]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/show_constants.h"
#include "visuals/shader.h"

int main(int argc, char** argv) {
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr, "usage: shader_print [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 3 ? std::atoi(argv[1]) : show::kWidth;
  const int height = argc == 3 ? std::atoi(argv[2]) : show::kHeight;
  const std::string source = shader_source_for(width, height);
  return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
