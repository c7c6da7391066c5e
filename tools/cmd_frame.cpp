// introtool frame: renders the frame that the show presents at a song position to a PNG file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tools/cli_values.h"
#include "tools/commands.h"
#include "tools/frame_render.h"
#include "tools/png_file.h"

namespace {

void print_help(std::FILE* to) {
  std::fprintf(to,
               "usage: introtool frame (--row R | --position BYTES | --slots V0,...,V32) [OPTIONS] OUT.png\n"
               "\n"
               "Renders the frame that the show presents at a song position, without a display.\n"
               "\n"
               "  --row R             row position, 0 to %d (fractions allowed); the play position\n"
               "                      is R x %u bytes\n"
               "  --position BYTES    play position in bytes, 0 to %u; the row position and the\n"
               "                      sync record follow from it as in the show\n"
               "  --slots V0,...,V32  the whole 33-float uniform block instead of the tracks and the\n"
               "                      music (slot 0 as the scene pass sees it); the song is not rendered\n"
               "  --pass PASS         'presented' (default): the depth-of-field picture;\n"
               "                      'scene': the scene pass, with the blur amount in alpha\n"
               "  --size WxH          render at another resolution (default %dx%d)\n"
               "  --help              show this help\n",
               show::kRows, unsigned(show::kRowBytes), unsigned(show::kSongBytes), show::kWidth, show::kHeight);
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "introtool frame: %s (see 'introtool frame --help')\n", message.c_str());
  return 2;
}

// Whole text as a float; false on anything left over or nothing read.
bool parse_float(const char* text, float& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtof(text, &end);
  return end != text && *end == '\0' && errno != ERANGE;
}

bool parse_position(const char* text, std::uint32_t& out) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || value > show::kSongBytes) return false;
  out = std::uint32_t(value);
  return true;
}

bool parse_slots(const char* text, float* block) {
  std::string list = text;
  int count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (count == show::kUniformSlots || !parse_float(item.c_str(), block[count])) return false;
    ++count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return count == show::kUniformSlots;
}

}  // namespace

int cmd_frame(int argc, char** argv) {
  bool have_row = false, have_position = false, have_slots = false;
  float row = 0;
  std::uint32_t position = 0;
  float block[show::kUniformSlots] = {};
  frame_pass pass = frame_pass::presented;
  int width = show::kWidth, height = show::kHeight;
  const char* out = nullptr;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      print_help(stdout);
      return 0;
    }
    const bool takes_value = arg == "--row" || arg == "--position" || arg == "--slots" || arg == "--pass" ||
                             arg == "--size";
    if (takes_value && i + 1 >= argc) return usage_error(arg + " needs a value");
    if (arg == "--row") {
      const char* value = argv[++i];
      if (!parse_float(value, row) || !(row >= 0 && row <= float(show::kRows)))
        return usage_error("--row wants a number from 0 to " + std::to_string(show::kRows) + ", not '" + value + "'");
      have_row = true;
    } else if (arg == "--position") {
      const char* value = argv[++i];
      if (!parse_position(value, position))
        return usage_error("--position wants a whole number of bytes from 0 to " + std::to_string(show::kSongBytes) +
                           ", not '" + value + "'");
      have_position = true;
    } else if (arg == "--slots") {
      if (!parse_slots(argv[++i], block))
        return usage_error("--slots wants " + std::to_string(show::kUniformSlots) + " numbers separated by commas");
      have_slots = true;
    } else if (arg == "--pass") {
      const std::string value = argv[++i];
      if (value == "scene") {
        pass = frame_pass::scene;
      } else if (value == "presented") {
        pass = frame_pass::presented;
      } else {
        return usage_error("--pass wants 'presented' or 'scene', not '" + value + "'");
      }
    } else if (arg == "--size") {
      const char* value = argv[++i];
      if (!parse_size(value, width, height))
        return usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not '" + value + "'");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option '" + arg + "'");
    } else if (out) {
      return usage_error("one output file only ('" + std::string(out) + "' and '" + arg + "')");
    } else {
      out = argv[i];
    }
  }
  if (int(have_row) + int(have_position) + int(have_slots) != 1)
    return usage_error("give exactly one of --row, --position and --slots");
  if (!out) return usage_error("no output file");

  std::string error;
  if (!frame_open(width, height, error)) {
    std::fprintf(stderr, "introtool frame: %s\n", error.c_str());
    return 1;
  }
  if (!have_slots) {
    const frame_time time = have_row ? frame_time_at_row(row) : frame_time_at_position(position);
    frame_cursor cursor;
    frame_render_song_until(cursor, time.position);
    frame_block_at(cursor, time, block);
  }
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  frame_render(block, pass, rgba.data());
  frame_close();
  if (!write_png(out, width, height, rgba.data(), error)) {
    std::fprintf(stderr, "introtool frame: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
