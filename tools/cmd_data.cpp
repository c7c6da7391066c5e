// introtool data: prints the built-in tables (or a song file's) as one JSON object of integer
// arrays.
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/authored_song.h"
#include "cli/cli_command.h"
#include "cli/cli_report.h"
#include "tools/commands.h"
#include "tracks/keytracks_data.h"

namespace {

// A table seen as a sequence of integers, whatever its element type.
struct int_table {
  // The key in the JSON output and the first column of the help's table list.
  const char* name;
  std::string what;
  // Each element is widened to long long, so tables of signed or unsigned bytes and wider integers
  // all print with one %lld format.
  std::vector<long long> values;
};

// Copies the range element by element through std::begin and std::end, so a plain array and a
// container both work; each element converts to long long on the way.
template <class Range>
int_table table(const char* name, std::string what, const Range& r) {
  return {name, std::move(what), std::vector<long long>(std::begin(r), std::end(r))};
}

// The tables, in the order they are printed: the keyframe block and the song's.
std::vector<int_table> tables_of(const vx::song& song) {
  // Integer division: a trailing part shorter than a pattern is not counted, so the label rounds
  // down.
  const std::size_t patterns = song.patterns.size() / show::kRowsPerPattern;
  const std::string voices = std::to_string(song.voices), tracks = std::to_string(song.track_count);
  // The keytracks table always comes from tracks::keytracks_initial; only the five vx_ tables
  // follow the song passed in.
  return {
      table("keytracks", "the keyframe block as built, one integer per byte", tracks::keytracks_initial),
      table("vx_patch_opcodes", "opcode bytes of the " + voices + " voice programs", song.patch_opcodes),
      table("vx_patch_operands", "operand bytes of the units, in program order", song.patch_operands),
      table("vx_delay_times", "delay lengths in sample frames", song.delay_times),
      table("vx_tracks", tracks + " order lists of " + std::to_string(song.order_positions) + " pattern numbers",
            song.tracks),
      table("vx_patterns", std::to_string(patterns) + " patterns of 16 note codes", song.patterns),
  };
}

// Built from the built-in song, so the help shows the built-in tables' sizes whatever --song
// names.
std::string table_list() {
  std::string list = "Tables:\n";
  for (const int_table& t : tables_of(vx::builtin_song())) {
    // snprintf cuts a line longer than the buffer at 159 characters instead of writing past it.
    char line[160];
    std::snprintf(line, sizeof line, "  %-18s %zu entries: %s\n", t.name, t.values.size(), t.what.c_str());
    list += line;
  }
  return list;
}

struct data_fields {
  const char* song;
};

int run_data(const data_fields& fields, const std::vector<std::string>& operands) {
  if (!operands.empty()) return cli_usage_error("unexpected argument " + cli_quoted(operands[0]));
  authored_song song;
  // A nonzero code from reading the song is returned as it is, before anything is printed.
  if (const int code = authored_song_read(fields.song, song)) return code;
  std::printf("{");
  // The first key is preceded only by a newline and each later one by a comma and a newline, so no
  // trailing comma breaks the JSON.
  const char* separator = "\n";
  for (const int_table& t : tables_of(song.song())) {
    std::printf("%s  \"%s\": [", separator, t.name);
    for (std::size_t i = 0; i < t.values.size(); ++i) std::printf(i ? ", %lld" : "%lld", t.values[i]);
    std::printf("]");
    separator = ",\n";
  }
  std::printf("\n}\n");
  return cli_stdout_done();
}

const cli_description<data_fields>& data_description() {
  // Built once, on the first call; table_list runs then.
  static const cli_description<data_fields> d = {
      .usage = {"[--song FILE]"},
      .about = "Prints the built-in tables to standard output as one JSON object: each key is a table's name, each "
               "value the table's elements in order as an array of integers.",
      .options = {{&data_fields::song,
                   {"--song", "FILE", "the song's tables from FILE (as synth/song.txt) instead of the built-in ones"}}},
      .notes = table_list(),
      .run = run_data};
  return d;
}

}  // namespace

extern const cli_command kDataCommand =
    cli_command_of<data_fields, data_description>("data", "print the built-in tables as one JSON object");
