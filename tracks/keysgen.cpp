// Build-time generator: turns the keys file into the built-in keyframe block, a header that
// defines the block's bytes and its key count.
//   keysgen KEYS.txt OUT.h
#include <cstdio>
#include <string>
#include <vector>

#include "tracks/keys_text.h"

// Exit codes: 2 for wrong usage, 1 when reading, parsing or writing fails, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: keysgen KEYS.txt OUT.h\n");
    return 2;
  }
  tracks::key_table keys;
  std::string error;
  if (!tracks::read_keys_file(argv[1], keys, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> block = tracks::pack_keys(keys);
  std::string text =
      "// Generated from tracks/keys.txt at build time by keysgen; edit that file instead.\n"
      "#pragma once\n"
      "#include <cstdint>\n\n"
      "namespace tracks {\n\n"
      "inline constexpr int kBuiltinKeyCount = " +
      std::to_string(tracks::block_key_count(int(block.size()))) +
      ";\n"
      "inline constexpr std::uint8_t kBuiltinKeytracks[" +
      std::to_string(block.size()) + "] = {";
  for (std::size_t i = 0; i < block.size(); ++i)
    text += (i % 16 ? " " : "\n    ") + std::to_string(block[i]) + ",";
  text += "\n};\n\n}  // namespace tracks\n";

  const std::string temporary = std::string(argv[2]) + ".tmp";
  // The output goes to a temporary file and is renamed only once it is complete and closed. OUT.h
  // is never left half-written, and the temporary file is removed on any failure.
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (!out || std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "keysgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
