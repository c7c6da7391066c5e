// introtool data prints the song's five tables under their names, element for element: the
// built-in song's, or with --song those of the given file (here the tests' small song).
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "synth/builtin_song_tables.h"
#include "synth/song_text.h"
#include "tests/tools/int_tables_json.h"
#include "tests/tools/run_program.h"

namespace {

// Returns stdout only when introtool exits with 0, and an empty string otherwise; the exit code
// and stderr are dropped.
std::string introtool_data() {
  const run_result r = run_program({INTROTOOL_PATH, "data"});
  return r.exit_code == 0 ? r.out : "";
}

// Widens each element to long long, the type of the parsed tables' values, so uint8 and uint16
// tables compare element by element. T is given at each call because a span's element type is not
// deduced from the array or vector passed in.
template <class T>
std::vector<long long> as_ints(std::span<const T> table) {
  return {table.begin(), table.end()};
}

TEST(IntrotoolSongData, PrintsTheSongTables) {
  const auto tables = parse_int_tables(introtool_data());
  ASSERT_TRUE(tables);
  // Each table is found by its name, so the order of printing does not matter and any further
  // printed table is not checked.
  const std::pair<const char*, std::vector<long long>> kExpected[] = {
      {"vx_patch_opcodes", as_ints<std::uint8_t>(vx::kBuiltinPatchOpcodes)},
      {"vx_patch_operands", as_ints<std::uint8_t>(vx::kBuiltinPatchOperands)},
      {"vx_delay_times", as_ints<std::uint16_t>(vx::kBuiltinDelayTimes)},
      {"vx_tracks", as_ints<std::uint8_t>(vx::kBuiltinTracks)},
      {"vx_patterns", as_ints<std::uint8_t>(vx::kBuiltinPatterns)},
  };
  for (const auto& [name, values] : kExpected) {
    const auto t = tables->find(name);
    ASSERT_NE(t, tables->end()) << name;
    EXPECT_EQ(t->second, values) << name;
  }
}

// With --song, the tables of that file as its parser reads them.
TEST(IntrotoolSongData, PrintsTheTablesOfAGivenSong) {
  song_text::song_file song;
  std::string error;
  // The expected tables come from the same parser introtool uses on this file, not from fixed
  // values.
  ASSERT_TRUE(song_text::read_song_file(FIXTURE_SONG, song, error)) << error;
  const run_result r = run_program({INTROTOOL_PATH, "data", "--song", FIXTURE_SONG});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto tables = parse_int_tables(r.out);
  ASSERT_TRUE(tables);
  const std::pair<const char*, std::vector<long long>> kExpected[] = {
      {"vx_patch_opcodes", as_ints<std::uint8_t>(song.patch_opcodes)},
      {"vx_patch_operands", as_ints<std::uint8_t>(song.patch_operands)},
      {"vx_delay_times", as_ints<std::uint16_t>(song.delay_times)},
      {"vx_tracks", as_ints<std::uint8_t>(song.tracks)},
      {"vx_patterns", as_ints<std::uint8_t>(song.patterns)},
  };
  for (const auto& [name, values] : kExpected) {
    const auto t = tables->find(name);
    ASSERT_NE(t, tables->end()) << name;
    EXPECT_EQ(t->second, values) << name;
  }
}

}  // namespace
