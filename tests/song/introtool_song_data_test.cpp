// introtool data prints the song's five tables under their names, element for element.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <span>
#include <string>

#include "synth/song_tables.h"
#include "tests/tools/int_tables_json.h"

namespace {

std::string introtool_data() {
  std::FILE* p = popen(INTROTOOL_PATH " data 2>/dev/null", "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

template <class T>
std::vector<long long> as_ints(std::span<const T> table) {
  return {table.begin(), table.end()};
}

TEST(IntrotoolSongData, PrintsTheSongTables) {
  const auto tables = parse_int_tables(introtool_data());
  ASSERT_TRUE(tables);
  const std::pair<const char*, std::vector<long long>> kExpected[] = {
      {"vx_patch_opcodes", as_ints<std::uint8_t>(vx_patch_opcodes)},
      {"vx_patch_operands", as_ints<std::uint8_t>(vx_patch_operands)},
      {"vx_delay_times", as_ints<std::uint16_t>(vx_delay_times)},
      {"vx_tracks", as_ints<std::uint8_t>(vx_tracks)},
      {"vx_patterns", as_ints<std::uint8_t>(vx_patterns)},
  };
  for (const auto& [name, values] : kExpected) {
    const auto t = tables->find(name);
    ASSERT_NE(t, tables->end()) << name;
    EXPECT_EQ(t->second, values) << name;
  }
  EXPECT_EQ(tables->at("vx_delay_times").size(), 32u);
}

}  // namespace
