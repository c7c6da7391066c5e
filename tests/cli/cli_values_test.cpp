// The command-line rules shared by introtool's commands: the strict decimal parser, sizes and
// number lists, the option splitter, and the escaping of outside texts in messages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_report.h"
#include "cli/cli_values.h"

namespace {

// A rule is {lowest, highest, whole only}; these bounds are so wide that the cases refused under
// it fail by their spelling or by overflowing a double, not by the range.
constexpr cli_number_rule kAnyDecimal = {-1e300, 1e300, false};
// Whole only refuses a point or an exponent even when the value is whole ("5.0", "1e2"), and the
// upper bound is inclusive: "1000" passes, "1001" fails.
constexpr cli_number_rule kWhole = {0, 1000, true};

// The cases fix a strict grammar: at most one leading minus and never a plus, digits (leading
// zeros allowed), an optional point with digits on both sides, and an optional exponent whose sign
// may be given but whose digits may not be left out. No spaces, no newline, no hex and no named
// infinities or NaN are accepted.
TEST(CliValues, OneStrictDecimalRule) {
  const struct {
    const char* text;
    cli_number_rule rule;
    bool accepted;
    double value;
  } cases[] = {
      {"0", kAnyDecimal, true, 0},
      {"12", kAnyDecimal, true, 12},
      {"007", kAnyDecimal, true, 7},
      {"-0.5", kAnyDecimal, true, -0.5},
      {"1e3", kAnyDecimal, true, 1000},
      {"1.5E-2", kAnyDecimal, true, 0.015},
      {"2e+2", kAnyDecimal, true, 200},
      {"1e-400", kAnyDecimal, true, 0},  // too small for a double: 0
      {"1e400", kAnyDecimal, false, 0},  // too large for a double
      {"", kAnyDecimal, false, 0},
      {" 5", kAnyDecimal, false, 0},
      {"5 ", kAnyDecimal, false, 0},
      {"+5", kAnyDecimal, false, 0},
      {"0x10", kAnyDecimal, false, 0},
      {"nan", kAnyDecimal, false, 0},
      {"inf", kAnyDecimal, false, 0},
      {"-infinity", kAnyDecimal, false, 0},
      {"5.", kAnyDecimal, false, 0},
      {".5", kAnyDecimal, false, 0},
      {"1e", kAnyDecimal, false, 0},
      {"1e+", kAnyDecimal, false, 0},
      {"--5", kAnyDecimal, false, 0},
      {"1,5", kAnyDecimal, false, 0},
      {"5\n", kAnyDecimal, false, 0},
      {"1000", kWhole, true, 1000},
      {"1001", kWhole, false, 0},
      {"-1", kWhole, false, 0},
      {"5.0", kWhole, false, 0},
      {"1e2", kWhole, false, 0},
      {"99999999999999999999", kWhole, false, 0},
  };
  // The trace names the text between quotes, so that an empty or space-padded case is visible in a
  // failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // The value -99 is never produced by an accepted case, so it shows whether a refused parse
    // wrote anything.
    double value = -99;
    EXPECT_EQ(cli_parse_number(c.text, c.rule, value), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : -99) << "a refused text leaves the value alone";
  }
}

// Parsing into a float is expected to give the float nearest the text. Underflow becomes 0, and
// any value above FLT_MAX (about 3.4e38) is refused, even though "3.5e38" is finite as a double.
TEST(CliValues, FloatsRoundOnceAndStayFinite) {
  const cli_number_rule rule = {-FLT_MAX, FLT_MAX, false};
  float value = 0;
  ASSERT_TRUE(cli_parse_number("0.1", rule, value));
  EXPECT_EQ(value, 0.1f);
  ASSERT_TRUE(cli_parse_number("1e-50", rule, value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(cli_parse_number("1e39", rule, value)) << "beyond the largest float";
  EXPECT_FALSE(cli_parse_number("3.5e38", rule, value));
}

// Sizes are WIDTHxHEIGHT with a lowercase x and plain digits on both sides. By these cases each
// side runs from 1 to 8192: "0x36" and "8193x2" are refused.
TEST(CliValues, SizesAndLists) {
  const struct {
    const char* text;
    bool accepted;
    int width, height;
  } sizes[] = {
      {"64x36", true, 64, 36},   {"8192x1", true, 8192, 1}, {"0x36", false, 0, 0},  {"8193x2", false, 0, 0},
      {"64x", false, 0, 0},      {"x36", false, 0, 0},      {"64X36", false, 0, 0}, {"64x36x2", false, 0, 0},
      {" 64x36", false, 0, 0},   {"64.0x36", false, 0, 0},  {"-64x36", false, 0, 0},
  };
  for (const auto& c : sizes) {
    int width = 0, height = 0;
    EXPECT_EQ(cli_parse_size(c.text, width, height), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    }
  }
  // A list must have exactly the count asked for, with no empty item and no space, and each item
  // follows the strict decimal rule.
  float three[3];
  EXPECT_TRUE(cli_parse_number_list("1,-2.5,3e1", kAnyDecimal, 3, three));
  EXPECT_EQ(std::vector<float>(three, three + 3), (std::vector<float>{1, -2.5f, 30}));
  for (const char* bad : {"1,2", "1,2,3,4", "1,,3", "1,2,", ",1,2", "1, 2,3", "1,nan,3"})
    EXPECT_FALSE(cli_parse_number_list(bad, kAnyDecimal, 3, three)) << bad;
}

// The splitter on "cmd" + `words`; returns the exit code and fills `args`.
struct split_fields {
  // The value given to --row, or null when --row is absent.
  const char* row = nullptr;
  // --fast takes no value; only whether this is non-null is checked.
  const char* fast = nullptr;
};
int split(const std::vector<std::string>& words, cli_args& args, split_fields& fields) {
  static constexpr cli_option_name kOptions[] = {{"--row", true}, {"--fast", false}};
  // The texts are static so they outlive the call. Each call reassigns them, so the pointers from
  // an earlier split must not be used after the next one.
  static std::vector<std::string> kept;  // the values in `args` point into these texts
  kept = words;
  kept.insert(kept.begin(), "cmd");
  std::vector<char*> argv;
  for (std::string& w : kept) argv.push_back(w.data());
  // Resetting args keeps operands or help from a previous case out of this one.
  args = cli_args{};
  // This array runs parallel to kOptions: slot i receives option i's value.
  const char* values[std::size(kOptions)] = {};
  const int code = cli_split_options(int(argv.size()), argv.data(), kOptions, values, args);
  fields = {values[0], values[1]};
  return code;
}

// Code 2 marks a usage fault: a repeated option, a missing value, an unknown option, an "=" form
// or a short flag. A value may start with '-', and "--" turns every later word into an operand.
TEST(CliOptions, EachOptionOnceWithItsValue) {
  const struct {
    std::vector<std::string> words;
    int code;
    const char* row;  // the value of --row when split, nullptr for none
    bool fast;        // --fast given
    std::vector<std::string> operands;
  } cases[] = {
      {{"--row", "5", "out"}, 0, "5", false, {"out"}},
      {{"out", "--row", "-5"}, 0, "-5", false, {"out"}},  // a value may start with '-'
      {{"--fast", "a", "b"}, 0, nullptr, true, {"a", "b"}},
      {{"--", "--row", "-x"}, 0, nullptr, false, {"--row", "-x"}},
      {{"-"}, 0, nullptr, false, {"-"}},
      {{"--row", "1", "--row", "2"}, 2, nullptr, false, {}},
      {{"--fast", "--fast"}, 2, nullptr, false, {}},
      {{"--row"}, 2, nullptr, false, {}},
      {{"--bogus"}, 2, nullptr, false, {}},
      {{"--row=5"}, 2, nullptr, false, {}},
      {{"-x"}, 2, nullptr, false, {}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += " " + w;
    cli_args args;
    split_fields fields;
    ASSERT_EQ(split(c.words, args, fields), c.code) << shown;
    // After a fault the fields and operands have no meaning, so they are not compared.
    if (c.code != 0) continue;
    // Both sides are compared as strings, with "(none)" standing for null, so the check compares
    // texts rather than pointers.
    EXPECT_EQ(std::string(fields.row ? fields.row : "(none)"), std::string(c.row ? c.row : "(none)")) << shown;
    EXPECT_EQ(fields.fast != nullptr, c.fast) << shown;
    EXPECT_EQ(args.operands, c.operands) << shown;
  }
  cli_args args;
  split_fields fields;
  // Here --help stands where the second --row's value would go, yet it still counts as help and
  // outranks the duplicate --row.
  EXPECT_EQ(split({"--row", "1", "--row", "--help"}, args, fields), 0) << "help wins over every other fault";
  EXPECT_TRUE(args.help);
  EXPECT_EQ(split({"--", "--help"}, args, fields), 0);
  EXPECT_FALSE(args.help) << "after --, --help is a file name";
}

// Quoting wraps the text in single quotes. It escapes quote, backslash, newline and tab by letter,
// escapes other control bytes and bytes that are not valid UTF-8 as \xHH (\r becomes \x0d), and
// keeps valid UTF-8 as it is.
TEST(CliReport, OutsideTextsAreQuotedOnOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"out.png", "'out.png'"},
      {"a\nb", "'a\\nb'"},
      {"tab\there", "'tab\\there'"},
      {"it's", "'it\\'s'"},
      {"back\\slash", "'back\\\\slash'"},
      {std::string("\x1b[2J\r\x7f", 6), "'\\x1b[2J\\x0d\\x7f'"},
      {"größe", "'größe'"},
      {"\xff a\xc3 \xed\xa0\x80 \xf0\x9f\x8e\xb5", "'\\xff a\\xc3 \\xed\\xa0\\x80 \xf0\x9f\x8e\xb5'"},  // not UTF-8, and UTF-8
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(cli_quoted(text), shown);
  // A whole message (a library's text in it, say) keeps its quotes but loses its line breaks.
  EXPECT_EQ(cli_one_line("shader: 0:1(2): error\n0:3(4): error 'x'\n"), "shader: 0:1(2): error\\n0:3(4): error 'x'\\n");
}

}  // namespace
