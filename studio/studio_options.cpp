// introtool studio's description: its options, their checks and its --help.
#include "studio/studio_options.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/show_constants.h"
#include "studio/key_bindings.h"
#include "studio/studio_new.h"
#include "cli/cli_command.h"
#include "cli/cli_report.h"
#include "cli/cli_values.h"

namespace {

// Each field is null when its option was not given; for --paused and --title-counts, being
// non-null is the whole value.
struct studio_fields {
  const char *keys, *shader, *song, *size, *row, *paused, *loop, *new_dir, *title_counts;
};

// Both ends must lie in 0 to kRows with the first below the second: "16:32" passes, while "32:16"
// and "16" (no colon) fail.
bool parse_rows(std::string_view text, float& first, float& second) {
  const std::size_t colon = text.find(':');
  const cli_number_rule rows = {0, double(show::kRows), false};
  return colon != std::string_view::npos && cli_parse_number(text.substr(0, colon), rows, first) &&
         cli_parse_number(text.substr(colon + 1), rows, second) && first < second;
}

// Whether `dir` holds a show: the keys file, the shader and the song under the names --new gives them.
bool is_show_folder(const std::string& dir) {
  // Only existence is tested, not readability, so an unreadable file still makes a show's folder
  // here.
  for (const char* name : kStudioSourceNames)
    if (access((dir + "/" + name).c_str(), F_OK) != 0) return false;
  return true;
}

// The way back into a folder of a show.
std::string reopen_words(const std::string& dir) { return "introtool studio " + cli_quoted(dir) + " opens it"; }

// Reads the split command line into `options`. Empty when the studio is to run; otherwise the exit
// code to leave with (2 after a one-line refusal).
std::optional<int> studio_options_read(const studio_fields& fields, const std::vector<std::string>& operands,
                                       studio_options& options) {
  // Refuses more than one operand, quoting the second.
  if (operands.size() > 1) return cli_usage_error("one folder at most, found " + cli_quoted(operands[1]) + " too");
  const bool named_files = fields.keys || fields.shader || fields.song;
  // A folder named, or the current one when it holds a show; otherwise the files that the build
  // embeds, from the source tree's root.
  std::string folder;
  // A folder operand excludes naming files and --new, and must hold all three files.
  if (!operands.empty()) {
    folder = operands[0];
    if (named_files || fields.new_dir) return cli_usage_error("a folder excludes --keys, --shader, --song and --new");
    if (!is_show_folder(folder))
      return cli_usage_error(cli_quoted(folder) + " is not a show's folder: it needs " + kStudioKeysName + ", " +
                             kStudioShaderName + " and " + kStudioSongName + " (--new makes one)");
  } else if (!fields.new_dir && is_show_folder(".")) {
    folder = ".";
  }
  // Each file's destination in `options` and its two defaults: its path in the source tree, and
  // its name inside a show's folder.
  const struct {
    const char* given;
    std::string& path;
    const char* in_source_tree;
    const char* in_folder;
  } files[] = {{fields.keys, options.keys_path, "tracks/keys.txt", kStudioKeysName},
               {fields.shader, options.shader_path, "visuals/shader.glsl", kStudioShaderName},
               {fields.song, options.song_path, "synth/song.txt", kStudioSongName}};
  // Order of choice: the named file, then the bare name in ".", then folder/name, then the
  // source-tree path.
  for (const auto& f : files) {
    if (f.given)
      f.path = f.given;
    else if (folder == ".")
      f.path = f.in_folder;
    else if (!folder.empty())
      f.path = folder + "/" + f.in_folder;
    else
      f.path = f.in_source_tree;
    // Checked only when the source tree is the fallback. Under --new those paths are replaced
    // anyway, so the check is skipped there.
    if (!f.given && folder.empty() && !fields.new_dir && access(f.in_source_tree, F_OK) != 0)
      return cli_usage_error(std::string("no ") + f.in_source_tree +
                             " here: run the studio in a show's folder or the source tree's root, name a show's "
                             "folder, or name the files with --keys, --shader and --song");
  }
  if (const char* v = fields.size; v && !cli_parse_size(v, options.width, options.height))
    return cli_usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not " + cli_quoted(v));
  if (const char* v = fields.loop) {
    if (!parse_rows(v, options.loop_start, options.loop_end))
      return cli_usage_error("--loop wants A:B, rows from 0 to " + std::to_string(show::kRows) + " with A below B, not " +
                             cli_quoted(v));
    options.has_loop = true;
    // The loop's start becomes the starting row. --row is read after this, so "--loop 8:16 --row
    // 12" starts at 12.
    options.row = options.loop_start;
  }
  if (const char* v = fields.row) {
    if (!cli_parse_number(v, {0, double(show::kRows), false}, options.row))
      return cli_usage_error("--row wants a number from 0 to " + std::to_string(show::kRows) + ", not " + cli_quoted(v));
  }
  options.paused = fields.paused != nullptr;
  options.title_counts = fields.title_counts != nullptr;
  // Refuses named files. It also refuses a folder that already holds a show, pointing the author
  // at reopening it instead. Only then does it copy, and the three paths it sets replace the
  // source-tree defaults chosen above.
  if (const char* dir = fields.new_dir) {
    if (named_files) return cli_usage_error("--new excludes --keys, --shader and --song");
    if (is_show_folder(dir)) return cli_input_error(cli_quoted(dir) + " already holds a show: " + reopen_words(dir));
    std::string error;
    if (!studio_new_folder(studio_sources_folder(), dir, error)) return cli_input_error(error);
    options.keys_path = std::string(dir) + "/" + kStudioKeysName;
    options.shader_path = std::string(dir) + "/" + kStudioShaderName;
    options.song_path = std::string(dir) + "/" + kStudioSongName;
  }
  return std::nullopt;
}

// The reminder of how to reopen the folder is printed after the studio ends, whatever its exit
// code.
int run_studio(const studio_fields& fields, const std::vector<std::string>& operands) {
  studio_options options;
  if (const std::optional<int> code = studio_options_read(fields, operands, options)) return *code;
  const int code = studio_run(options);
  if (fields.new_dir) std::printf("%s: the show is in %s: %s again\n", cli_report_prefix().c_str(),
                                  cli_quoted(fields.new_dir).c_str(), reopen_words(fields.new_dir).c_str());
  return code;
}

// Built once, on the first call; `defaults` supplies the default size shown in --help.
const cli_description<studio_fields>& studio_description() {
  const studio_options defaults;
  static const cli_description<studio_fields> d = {
      .usage = {"[DIR | --keys FILE --shader FILE --song FILE | --new DIR] [--size WxH] [--row R] [--paused] [--loop A:B] [--title-counts]"},
      .about = "The choreography's editor: plays the show in a window with its music beside a grid of the keyframe "
               "tracks by row, where keys are set, changed and removed while the music plays, and saved into the "
               "keys file with every other line kept. Reloads the keys file (unless it has unsaved edits) and the "
               "shader within a second of each outside save. A file with an error leaves the last good version in "
               "use and shows the error in the title and the status line. A saved song is rendered while the old one "
               "plays on (the status line shows how far), from the checkpoint before the first row the edit changes, "
               "and takes over at the row being played. A show's folder DIR (as --new makes it) holds keys.txt, "
               "shader.glsl and song.txt: naming it opens them, and so does running the studio inside it with no "
               "files named. This command needs a display.",
      .options =
          {{&studio_fields::keys,
            {"--keys", "FILE", "the keyframe tracks (default: tracks/keys.txt, from the source tree's root)"}},
           {&studio_fields::shader, {"--shader", "FILE", "the fragment shader (default: visuals/shader.glsl)"}},
           {&studio_fields::song, {"--song", "FILE", "the song (default: synth/song.txt)"}},
           {&studio_fields::new_dir,
            {"--new", "DIR",
             "copy the show's keys.txt, shader.glsl and song.txt into DIR (made if missing, never over a file) and open "
             "those copies, in place of --keys, --shader and --song; introtool keeps them in ../share/games/intro beside its own folder "
             "(/usr/share/games/intro when installed). Ends by saying how to open the folder again: introtool studio DIR"}},
           {&studio_fields::size,
            {"--size", "WxH",
             "the picture's size (default " + std::to_string(defaults.width) + "x" + std::to_string(defaults.height) +
                 "), scaled to the window"}},
           {&studio_fields::row,
            {"--row", "R",
             "start at row R, 0 to " + std::to_string(show::kRows) + " (default 0, or the loop's start)"}},
           {&studio_fields::paused, {"--paused", nullptr, "start paused"}},
           {&studio_fields::loop, {"--loop", "A:B", "loop from row A to row B while playing"}},
           {&studio_fields::title_counts,
            {"--title-counts", nullptr,
             "end the window title with \"pictures N first R heard S\": the pictures computed so far, the row of the "
             "first frame shown and the song heard, 0 before the first (for tests, which read the title)"}}},
      .notes = key_help_text(),
      .run = run_studio};
  return d;
}

}  // namespace

// Registers the command under the name "studio", with its one-line summary.
extern const cli_command kStudioCommand = cli_command_of<studio_fields, studio_description>(
    "studio", "edit the choreography in a track grid beside the playing show");
