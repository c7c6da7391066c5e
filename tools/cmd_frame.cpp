// introtool frame: renders the frame that the show presents at a song position to a PNG file.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tracks/slot_names.h"
#include "tools/authored_files.h"
#include "cli/cli_command.h"
#include "cli/cli_report.h"
#include "cli/cli_values.h"
#include "tools/commands.h"
#include "tools/frame_render.h"
#include "cli/output_file.h"
#include "tools/png_file.h"
#include "visuals/frame_steps.h"

namespace {

struct frame_fields {
  // Each member holds its option's text, or null when the option was not given; read_request tests
  // them against nullptr.
  const char *row, *position, *slots, *pass, *size, *keys, *shader, *song;
};
// "V0,...,V32" for the uniform block's slots.
const std::string kSlotList = "V0,...,V" + std::to_string(show::kUniformSlots - 1);

// "'presented' or 'scene'": the images --pass names.
const std::string kPassNames = [] {
  // Quotes each pass name and joins them, with ', ' between all but the last two and ' or ' before
  // the last; two passes give 'presented' or 'scene', and a single pass gives just its quoted
  // name.
  std::string names;
  for (std::size_t i = 0; i < kFramePasses.size(); ++i)
    names += (i == 0 ? "'" : i + 1 < kFramePasses.size() ? ", '" : " or '") + std::string(kFramePasses[i].name) + "'";
  return names;
}();

// A slot holds any finite float.
constexpr cli_number_rule kSlotRule = {-FLT_MAX, FLT_MAX, false};

struct frame_request {
  // Set by --row or --position; unused when --slots gives the block.
  frame_render_time time{};
  bool from_song = true;  // false: the block is given whole by --slots
  uniform_block block{};
  frame_pass pass = frame_pass::presented;
  // Replaced by --size; these also size the RGBA buffer in run_frame.
  int width = show::kWidth, height = show::kHeight;
  std::string out;
};

// Returns 0 when the request is complete, otherwise the exit code to leave with.
int read_request(const frame_fields& fields, const std::vector<std::string>& operands, frame_request& request) {
  const char* row = fields.row;
  const char* position = fields.position;
  const char* slots = fields.slots;
  // Counts the given time sources: none, two or three is an error, so the block always has exactly
  // one source.
  if (int(row != nullptr) + int(position != nullptr) + int(slots != nullptr) != 1)
    return cli_usage_error("give exactly one of --row, --position and --slots");
  if (row) {
    float value = 0;
    if (!cli_parse_number(row, {0, double(show::kRows), false}, value))
      return cli_usage_error("--row wants a number from 0 to " + std::to_string(show::kRows) + ", not " + cli_quoted(row));
    // Fractional rows are accepted; turning the row into a play position is left to
    // frame_render_time_at_row.
    request.time = frame_render_time_at_row(value);
  } else if (position) {
    double value = 0;
    if (!cli_parse_number(position, {0, double(show::kSongBytes), true}, value))
      return cli_usage_error("--position wants a whole number of bytes from 0 to " + std::to_string(show::kSongBytes) +
                             ", not " + cli_quoted(position));
    request.time = frame_render_time_at_position(std::uint32_t(value));
  } else {
    // The block comes whole from --slots, so tracks from --keys and music from --song would have
    // nothing to feed; both are refused.
    if (fields.keys) return cli_usage_error("--keys and --slots exclude each other");
    if (fields.song) return cli_usage_error("--song and --slots exclude each other");
    // Asks for show::kUniformSlots numbers, written straight into the request's block.
    if (!cli_parse_number_list(slots, kSlotRule, show::kUniformSlots, request.block.data()))
      return cli_usage_error("--slots wants " + std::to_string(show::kUniformSlots) +
                             " finite numbers separated by commas");
    request.from_song = false;
  }
  if (const char* pass = fields.pass) {
    // Searches kFramePasses by the name member through a projection; a name not in the table gives
    // the usage error below.
    const auto named = std::ranges::find(kFramePasses, std::string_view(pass), &frame_pass_name::name);
    if (named == kFramePasses.end()) return cli_usage_error("--pass wants " + kPassNames + ", not " + cli_quoted(pass));
    request.pass = named->pass;
  }
  if (const char* v = fields.size; v && !cli_parse_size(v, request.width, request.height))
    return cli_usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not " + cli_quoted(v));
  // Too many operands is checked before none, so the message can quote the first two.
  if (operands.size() > 1)
    return cli_usage_error("one output file only (" + cli_quoted(operands[0]) + " and " + cli_quoted(operands[1]) +
                           ")");
  if (operands.empty()) return cli_usage_error("no output file");
  request.out = operands[0];
  std::string error;
  // The output path is checked before any file is read or anything rendered, so a bad path fails
  // early as a usage error.
  return output_check(request.out, output_kind::any, error) ? 0 : cli_usage_error(error);
}

int run_frame(const frame_fields& fields, const std::vector<std::string>& operands) {
  frame_request request;
  if (const int code = read_request(fields, operands, request)) return code;
  authored_files files;
  // With --slots, only --shader can be non-null here, since read_request refused --keys and
  // --song.
  if (const int code = authored_files_read(fields.keys, fields.shader, fields.song, files)) return code;

  // Opened at the requested size before anything is rendered; frame_render_close below ends it.
  if (const int code = authored_files_open_frames(request.width, request.height, files)) return code;
  if (request.from_song) {
    frame_render_cursor cursor = authored_files_cursor(files);
    // The cursor is moved up to the requested position first; only then is the block read for that
    // time.
    frame_render_song_until(cursor, request.time.position);
    request.block = frame_render_block_at(cursor, request.time);
  }
  // Four bytes per pixel, multiplied in size_t rather than int; at 640x360 that is 640 x 360 x 4 =
  // 921600 bytes.
  std::vector<std::uint8_t> rgba(std::size_t(request.width) * std::size_t(request.height) * 4);
  frame_render(request.block.data(), request.pass, rgba.data());
  // Closed before the PNG is written; the pixels are already in rgba.
  frame_render_close();
  std::string error;
  // The scene pass keeps its alpha, which the help describes as the blur amount; the presented
  // picture is written opaque.
  const png_alpha alpha = request.pass == frame_pass::scene ? png_alpha::kept : png_alpha::opaque;
  // A write failure is a runtime failure, not a usage error, since the path already passed
  // output_check.
  return png_write(request.out, request.width, request.height, rgba.data(), alpha, error) ? 0 : cli_failure(error);
}

const cli_description<frame_fields>& frame_description() {
  // Built once, on the first call; the help strings take the show's constants as numbers.
  static const cli_description<frame_fields> d = {
      .usage = {"(--row R | --position BYTES | --slots " + kSlotList + ") [OPTIONS] OUT.png"},
      .about = "Renders the frame that the show presents at a song position, without a display.",
      .options =
          {{&frame_fields::row,
            {"--row", "R",
             "row position, 0 to " + std::to_string(show::kRows) + " (fractions allowed); the play position is R x " +
                 std::to_string(show::kRowBytes) + " bytes, down to a whole sample frame"}},
           {&frame_fields::position,
            {"--position", "BYTES",
             "play position in bytes, 0 to " + std::to_string(show::kSongBytes) +
                 "; the row position and the sync record follow from it as in the show"}},
           {&frame_fields::slots,
            {"--slots", kSlotList.c_str(),
             "the whole " + std::to_string(show::kUniformSlots) +
                 "-float uniform block instead of the tracks and the music (slot 0 as the scene pass sees it); the "
                 "song is not rendered"}},
           {&frame_fields::pass,
            {"--pass", "PASS",
             "'presented' (default): the depth-of-field picture, opaque RGB; 'scene': the scene pass, RGBA with the "
             "blur amount in alpha"}},
           {&frame_fields::size,
            {"--size", "WxH",
             "render at another resolution (default " + std::to_string(show::kWidth) + "x" +
                 std::to_string(show::kHeight) + ")"}},
           {&frame_fields::keys,
            {"--keys", "FILE", kKeysOptionHelp}},
           {&frame_fields::shader,
            {"--shader", "FILE", kShaderOptionHelp}},
           {&frame_fields::song,
            {"--song", "FILE", kSongOptionHelp}}},
      .run = run_frame};
  return d;
}

}  // namespace

// Registers the command as frame with its one-line summary.
extern const cli_command kFrameCommand =
    cli_command_of<frame_fields, frame_description>("frame", "render one frame of the show to a PNG file");
