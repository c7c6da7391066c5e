// introtool data, run as a program: its output is a JSON object holding the keyframe block as
// built; its help and argument errors; a song named through a link flipped to a FIFO; and the
// reader that checks the output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/flipping_link.h"
#include "tests/tools/int_tables_json.h"
#include "tests/tools/run_program.h"
#include "tracks/keytracks_data.h"

namespace {

namespace fs = std::filesystem;

run_result run_introtool(std::vector<std::string> args) {
  args.insert(args.begin(), INTROTOOL_PATH);
  return run_program(args);
}

TEST(IntrotoolData, PrintsTheKeyframeBlockAsBuilt) {
  const run_result r = run_introtool({"data"});
  ASSERT_EQ(r.exit_code, 0);
  const auto tables = parse_int_tables(r.out);
  ASSERT_TRUE(tables) << "not a JSON object of integer arrays:\n" << r.out.substr(0, 400);
  const auto kt = tables->find("keytracks");
  ASSERT_NE(kt, tables->end());
  ASSERT_EQ(kt->second.size(), tracks::keytracks_initial.size());
  for (std::size_t i = 0; i < tracks::keytracks_initial.size(); ++i)
    ASSERT_EQ(kt->second[i], tracks::keytracks_initial[i]) << "byte " << i;
}

// Help goes to standard output; a bad command line gives one line and exit code 2; output that
// cannot be written (a full device) is a failure, reported in one line.
TEST(IntrotoolData, HelpBadArgumentsAndUnwritableOutput) {
  const std::string dir = testing::TempDir() + "introtool_data_test_" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string full = dir + "/full";
  // A copy of /dev/full; making one needs root, as in CI. Without it those cases are left out.
  const bool have_full = mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
  const struct {
    std::vector<std::string> args;
    int exit_code;
    bool to_full;  // standard output on the full device
  } cases[] = {
      {{"data", "--help"}, 0, false},    {{"data", "-h"}, 0, false},
      {{"--help"}, 0, false},            {{"data", "extra"}, 2, false},
      {{"data", "--bogus"}, 2, false},   {{}, 2, false},
      {{"bogus\ncommand"}, 2, false},   {{"data"}, 1, true},
      {{"--help"}, 1, true},             {{"data", "--help"}, 1, true},
      {{"frame", "--help"}, 1, true},    {{"audio", "--help"}, 1, true},
      {{"video", "--help"}, 1, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown + (c.to_full ? " > full" : ""));
    if (c.to_full && !have_full) continue;
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), INTROTOOL_PATH);
    const run_result r = run_program(argv, {c.to_full ? full : ""});
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_NE(r.out.find("usage: introtool"), std::string::npos);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  fs::remove_all(dir);
}

// --song through a symbolic link flipped between a song and a FIFO that no program writes:
// each run prints the song's tables or refuses the FIFO in one line, and none waits on it.
TEST(IntrotoolData, SongFlippedToAFifoIsNeverWaitedOn) {
  const fs::path dir = testing::TempDir() + "introtool_data_flip_" + std::to_string(getpid());
  fs::create_directories(dir);
  std::ifstream song(FIXTURE_SONG, std::ios::binary);
  const std::string song_text{std::istreambuf_iterator<char>(song), std::istreambuf_iterator<char>()};
  {
    flipping_link link(dir, song_text);
    int printed = 0;
    EXPECT_TRUE(link.all_return(100, [&] {
      const run_result r = run_introtool({"data", "--song", link.path()});
      if (r.exit_code == 0) {
        ++printed;
        EXPECT_NE(r.out.find("\"vx_patterns\""), std::string::npos);
      } else {
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err, "introtool data: cannot read " + link.path() + ": not a regular file\n");
      }
    })) << "a run waited on the FIFO";
    EXPECT_GT(printed, 0);
  }
  fs::remove_all(dir);
}

TEST(IntTablesJson, AcceptsOnlyObjectsOfIntegerArrays) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"{}", true},
      {" {\n  \"a\": [1, -2, 0],\n  \"b\": []\n}\n", true},
      {"{\"a\": [1,]}", false},
      {"{\"a\": [01]}", false},
      {"{\"a\": [1.5]}", false},
      {"{\"a\": [1e3]}", false},
      {"{\"a\": [1], }", false},
      {"{\"a\": [1]} x", false},
      {"{\"a\": [1], \"a\": [2]}", false},
      {"{a: [1]}", false},
      {"{\"a\": [1]", false},
      {"{\"a\": [99999999999999999999]}", false},
      {"[1, 2]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_int_tables(c.text).has_value(), c.valid) << c.text;
  const auto t = parse_int_tables("{\"x\": [3, -4]}");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->at("x"), (std::vector<long long>{3, -4}));
}

}  // namespace
