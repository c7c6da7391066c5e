// introtool data: prints the built-in tables (or a song file's) as one JSON object of integer
// arrays.
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/authored_song.h"
#include "tools/cli_options.h"
#include "tools/cli_report.h"
#include "tools/commands.h"
#include "tracks/keytracks_data.h"

namespace {

// A table seen as a sequence of integers, whatever its element type.
struct int_table {
  const char* name;
  std::string what;
  std::vector<long long> values;
};

template <class Range>
int_table table(const char* name, std::string what, const Range& r) {
  return {name, std::move(what), std::vector<long long>(std::begin(r), std::end(r))};
}

// The tables, in the order they are printed: the keyframe block and the song's.
std::vector<int_table> tables_of(const vx_song& song) {
  const std::size_t patterns = song.patterns.size() / show::kRowsPerPattern;
  const std::string voices = std::to_string(song.voices), tracks = std::to_string(song.track_count);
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

void print_help() {
  std::printf(
      "usage: introtool data [--song FILE]\n"
      "\n"
      "Prints the built-in tables to standard output as one JSON object: each key is a\n"
      "table's name, each value the table's elements in order as an array of integers.\n"
      "\n"
      "  --song FILE   the song's tables from FILE (as synth/song.txt) instead of the\n"
      "                built-in ones\n"
      "  --help        show this help\n"
      "\n"
      "Tables:\n");
  for (const int_table& t : tables_of(vx_builtin_song()))
    std::printf("  %-18s %zu entries: %s\n", t.name, t.values.size(), t.what.c_str());
}

struct data_fields {
  const char* song;
};
constexpr cli_option<data_fields> kOptions[] = {{"--song", &data_fields::song}};

}  // namespace

int cmd_data(int argc, char** argv) {
  data_fields fields{};
  cli_args args;
  if (const int code = cli_split(argc, argv, kOptions, fields, args)) return code;
  if (args.help) {
    print_help();
    return cli_stdout_done();
  }
  if (!args.operands.empty()) return cli_usage_error("unexpected argument " + cli_quoted(args.operands[0]));
  authored_song song;
  if (const int code = read_authored_song(fields.song, song)) return code;
  std::printf("{");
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
