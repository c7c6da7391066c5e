// introtool data, run as a program: its output is a JSON object holding the keyframe block as
// built; its help and argument errors; and the reader that checks the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/int_tables_json.h"
#include "tests/tools/run_program.h"
#include "tracks/keytracks_data.h"

namespace {

run_result run_introtool(const std::string& args) { return run_program(std::string(INTROTOOL_PATH) + " " + args); }

TEST(IntrotoolData, PrintsTheKeyframeBlockAsBuilt) {
  const run_result r = run_introtool("data");
  ASSERT_EQ(r.exit_code, 0);
  const auto tables = parse_int_tables(r.out);
  ASSERT_TRUE(tables) << "not a JSON object of integer arrays:\n" << r.out.substr(0, 400);
  const auto kt = tables->find("keytracks");
  ASSERT_NE(kt, tables->end());
  ASSERT_EQ(kt->second.size(), 993u);
  for (std::size_t i = 0; i < 993; ++i)
    ASSERT_EQ(kt->second[i], tracks::keytracks_initial[i]) << "byte " << i;
}

TEST(IntrotoolData, HelpAndBadArguments) {
  const struct {
    const char* args;
    int exit_code;
  } cases[] = {{"data --help", 0}, {"data -h", 0}, {"data extra", 2}, {"--help", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const run_result r = run_introtool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_NE(r.out.find("data"), std::string::npos);
    }
  }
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
