// Build-time generator: reads and checks the song file and writes the built-in song's tables
// as a header, so that the specialised code is compiled for them. A song the checker refuses
// stops the build with its one line, "FILE:LINE: what is wrong".
//   songgen SONG.txt OUT.h
#include <cstdio>
#include <string>

#include "synth/song_text.h"

namespace {

template <class Table>
void append_table(std::string& text, const char* type, const char* name, const Table& table) {
  text += "inline constexpr std::array<" + std::string(type) + ", " + std::to_string(table.size()) + "> " + name + " = {";
  for (std::size_t i = 0; i < table.size(); ++i) text += (i % 16 ? " " : "\n    ") + std::to_string(table[i]) + ",";
  text += "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: songgen SONG.txt OUT.h\n");
    return 2;
  }
  song_text::song_file song;
  std::string error;
  if (!song_text::read_song_file(argv[1], song, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string text =
      "// Generated from synth/song.txt at build time by songgen; edit that file instead.\n"
      "#pragma once\n"
      "#include <array>\n"
      "#include <cstdint>\n\n"
      "#include \"synth/song.h\"\n\n"
      "namespace vx {\n\n";
  append_table(text, "std::uint8_t", "kBuiltinPatchOpcodes", song.patch_opcodes);
  append_table(text, "std::uint8_t", "kBuiltinPatchOperands", song.patch_operands);
  append_table(text, "std::uint16_t", "kBuiltinDelayTimes", song.delay_times);
  append_table(text, "std::uint8_t", "kBuiltinTracks", song.tracks);
  append_table(text, "std::uint8_t", "kBuiltinPatterns", song.patterns);
  text +=
      "\n// The built-in song: the one place its tables are put together.\n"
      "inline constexpr song kBuiltinSong{kBuiltinPatchOpcodes, kBuiltinPatchOperands, kBuiltinDelayTimes, kBuiltinTracks, "
      "kBuiltinPatterns};\n\n"
      "}  // namespace vx\n";

  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (!out || std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "songgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
