// introtool data: prints the built-in tables as one JSON object of integer arrays.
#include <array>
#include <cstddef>
#include <cstdio>

#include "synth/builtin_song_tables.h"
#include "tools/cli_options.h"
#include "tools/cli_report.h"
#include "tools/commands.h"
#include "tracks/keytracks_data.h"

namespace {

// A built-in table seen as a sequence of integers, whatever its element type.
struct int_table {
  const char* name;
  const char* what;
  const void* data;
  std::size_t count;
  long long (*at)(const void* data, std::size_t i);
};

template <class T, std::size_t N>
int_table table(const char* name, const char* what, const std::array<T, N>& a) {
  return {name, what, a.data(), N,
          [](const void* d, std::size_t i) { return (long long)static_cast<const T*>(d)[i]; }};
}

template <class T, std::size_t N>
int_table table(const char* name, const char* what, const T (&a)[N]) {
  return {name, what, a, N,
          [](const void* d, std::size_t i) { return (long long)static_cast<const T*>(d)[i]; }};
}

// The tables, in the order they are printed.
const int_table kTables[] = {
    table("keytracks", "the keyframe block as built, one integer per byte",
          tracks::keytracks_initial),
    table("vx_patch_opcodes", "opcode bytes of the 15 voice programs", vx_patch_opcodes),
    table("vx_patch_operands", "operand bytes of the units, in program order", vx_patch_operands),
    table("vx_delay_times", "delay lengths in sample frames", vx_delay_times),
    table("vx_tracks", "14 order lists of 63 pattern numbers", vx_tracks),
    table("vx_patterns", "29 patterns of 16 note codes", vx_patterns),
};

void print_help() {
  std::printf(
      "usage: introtool data\n"
      "\n"
      "Prints the built-in tables to standard output as one JSON object: each key is a\n"
      "table's name, each value the table's elements in order as an array of integers.\n"
      "\n"
      "Tables:\n");
  for (const int_table& t : kTables)
    std::printf("  %-18s %zu entries: %s\n", t.name, t.count, t.what);
}

}  // namespace

int cmd_data(int argc, char** argv) {
  cli_args args;
  if (const int code = cli_split_options(argc, argv, {}, nullptr, args)) return code;
  if (args.help) {
    print_help();
    return cli_stdout_done();
  }
  if (!args.operands.empty()) return cli_usage_error("unexpected argument " + cli_quoted(args.operands[0]));
  std::printf("{");
  const char* separator = "\n";
  for (const int_table& t : kTables) {
    std::printf("%s  \"%s\": [", separator, t.name);
    for (std::size_t i = 0; i < t.count; ++i)
      std::printf(i ? ", %lld" : "%lld", t.at(t.data, i));
    std::printf("]");
    separator = ",\n";
  }
  std::printf("\n}\n");
  return cli_stdout_done();
}
