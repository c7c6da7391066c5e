// introtool frame: renders the frame that the show presents at a song position to a PNG file.
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tools/cli_options.h"
#include "tools/cli_report.h"
#include "tools/cli_values.h"
#include "tools/commands.h"
#include "tools/frame_render.h"
#include "tools/output_file.h"
#include "tools/png_file.h"

namespace {

enum { kRow, kPosition, kSlots, kPass, kSize };
constexpr cli_option kOptions[] = {
    {"--row", true}, {"--position", true}, {"--slots", true}, {"--pass", true}, {"--size", true}};

// A slot holds any finite float.
constexpr number_rule kSlotRule = {-FLT_MAX, FLT_MAX, false};

void print_help() {
  std::printf(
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

struct frame_request {
  frame_time time{};
  bool from_song = true;  // false: the block is given whole by --slots
  float block[show::kUniformSlots] = {};
  frame_pass pass = frame_pass::presented;
  int width = show::kWidth, height = show::kHeight;
  std::string out;
};

// Returns 0 when the request is complete, otherwise the exit code to leave with.
int read_request(const cli_args& args, frame_request& request) {
  const char* row = args.value[kRow];
  const char* position = args.value[kPosition];
  const char* slots = args.value[kSlots];
  if (int(row != nullptr) + int(position != nullptr) + int(slots != nullptr) != 1)
    return cli_usage_error("give exactly one of --row, --position and --slots");
  if (row) {
    float value = 0;
    if (!parse_number(row, {0, double(show::kRows), false}, value))
      return cli_usage_error("--row wants a number from 0 to " + std::to_string(show::kRows) + ", not " + cli_quoted(row));
    request.time = frame_time_at_row(value);
  } else if (position) {
    double value = 0;
    if (!parse_number(position, {0, double(show::kSongBytes), true}, value))
      return cli_usage_error("--position wants a whole number of bytes from 0 to " + std::to_string(show::kSongBytes) +
                             ", not " + cli_quoted(position));
    request.time = frame_time_at_position(std::uint32_t(value));
  } else {
    if (!parse_number_list(slots, kSlotRule, show::kUniformSlots, request.block))
      return cli_usage_error("--slots wants " + std::to_string(show::kUniformSlots) +
                             " finite numbers separated by commas");
    request.from_song = false;
  }
  if (const char* pass = args.value[kPass]) {
    const std::string name = pass;
    if (name == "scene")
      request.pass = frame_pass::scene;
    else if (name != "presented")
      return cli_usage_error("--pass wants 'presented' or 'scene', not " + cli_quoted(name));
  }
  if (const char* v = args.value[kSize]; v && !parse_size(v, request.width, request.height))
    return cli_usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not " + cli_quoted(v));
  if (args.operands.size() > 1)
    return cli_usage_error("one output file only (" + cli_quoted(args.operands[0]) + " and " + cli_quoted(args.operands[1]) +
                           ")");
  if (args.operands.empty()) return cli_usage_error("no output file");
  request.out = args.operands[0];
  std::string error;
  return output_check(request.out, output_kind::any, error) ? 0 : cli_usage_error(error);
}

}  // namespace

int cmd_frame(int argc, char** argv) {
  cli_args args;
  if (const int code = cli_split(argc, argv, kOptions, args)) return code;
  if (args.help) {
    print_help();
    return cli_stdout_done();
  }
  frame_request request;
  if (const int code = read_request(args, request)) return code;

  std::string error;
  if (!frame_open(request.width, request.height, error)) return cli_failure(error);
  if (request.from_song) {
    frame_cursor cursor;
    frame_render_song_until(cursor, request.time.position);
    frame_block_at(cursor, request.time, request.block);
  }
  std::vector<std::uint8_t> rgba(std::size_t(request.width) * std::size_t(request.height) * 4);
  frame_render(request.block, request.pass, rgba.data());
  frame_close();
  return write_png(request.out, request.width, request.height, rgba.data(), error) ? 0 : cli_failure(error);
}
