// The shader text as built in: its first line, its slots read by name only, and the resolution
// standing in one place only, so that an offline size changes that constant and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "tracks/slot_names.h"
#include "visuals/shader.h"
#include "visuals/shader_file.h"

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ShaderText, BeginsWithTheVersionLine) { EXPECT_EQ(std::string(shader).rfind("#version 430\n", 0), 0u); }

// The text reads no slot by number: the one "slot[" is the block's declaration, sized by the
// block it is uploaded, and the names come in at the line that asks for them, one #define per
// uploaded slot.
TEST(ShaderText, SlotsAreReadByName) {
  const std::string text = shader;
  EXPECT_EQ(count(text, "slot["), 1);
  EXPECT_EQ(count(text, "uniform float slot[SLOT_COUNT];"), 1);
  EXPECT_EQ(count(text, "#pragma slot_names\n"), 1);
  const std::string source = shader_source_for(show::kWidth, show::kHeight);
  EXPECT_EQ(count(source, "#pragma slot_names\n"), 0);
  EXPECT_EQ(count(source, "#define "), 1 + show::kUniformSlots);
  EXPECT_EQ(count(source, "#define SLOT_COUNT " + std::to_string(show::kUniformSlots) + "\n"), 1);
  const struct {
    const char* line;
  } names[] = {{"#define ROW slot[0]\n"}, {"#define CAM_X slot[1]\n"}, {"#define HENGE_HEIGHT slot[12]\n"},
               {"#define CAM_XY slot[28]\n"}, {"#define SYNC_LIGHT slot[29]\n"}, {"#define SYNC_UNUSED slot[32]\n"}};
  for (const auto& n : names) EXPECT_EQ(count(source, n.line), 1) << n.line;
}

TEST(ShaderText, ResolutionStandsInOnePlace) {
  const std::string source = shader_source_for(1920, 1080);
  EXPECT_EQ(count(source, "1920"), 1);
  EXPECT_EQ(count(source, "1080"), 1);
  EXPECT_EQ(shader_source_from(shader, 1920, 1080), source);

  const std::string small = shader_source_for(64, 36);
  EXPECT_EQ(count(small, "1920"), 0);
  EXPECT_EQ(count(small, "1080"), 0);
  // Only the constant differs: the texts agree up to it and after it.
  const std::size_t at = source.find("1920");
  ASSERT_EQ(small.compare(0, at, source, 0, at), 0);
  const std::size_t tail = source.size() - source.find("1080") - 4;
  EXPECT_EQ(small.compare(small.size() - tail, tail, source, source.size() - tail, tail), 0);
  EXPECT_EQ(small.substr(at, small.size() - tail - at), "64, 36");
}

// The first error line of a driver's log, whatever comes before it.
TEST(ShaderText, FirstErrorLineOfALog) {
  const struct {
    const char* log;
    const char* line;
  } cases[] = {
      {"0:12(3): error: syntax error\n0:13(1): error: another\n", "0:12(3): error: syntax error"},
      {"0:1(1): warning: unused\n  0:7(2): error: `x' undeclared  \n", "0:7(2): error: `x' undeclared"},
      {"\n\nlinker says no\n", "linker says no"},
      {"ERROR: 0:3: 'x' : undeclared identifier\r\n", "ERROR: 0:3: 'x' : undeclared identifier"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shader_log_first_error(c.log), c.line) << c.log;
}

// The one line that says a shader does not build, from each common form of a driver's log.
TEST(ShaderText, BuildErrorNamesFileAndLine) {
  const struct {
    const char* log;
    const char* line;
  } cases[] = {
      {"0:12(3): error: syntax error\n", "s.glsl:12: the shader does not build: syntax error"},  // Mesa
      {"0(7) : error C1008: undefined variable \"x\"\n", "s.glsl:7: the shader does not build: error C1008: undefined variable \"x\""},
      {"ERROR: 0:3: 'x' : undeclared identifier\n", "s.glsl:3: the shader does not build: 'x' : undeclared identifier"},
      {"linker says no\n", "s.glsl: the shader does not build: linker says no"},
  };
  for (const auto& c : cases) EXPECT_EQ(shader_file_build_error("s.glsl", c.log), c.line) << c.log;
}

// The slots' names come in with a #line after them, so that the driver counts the lines as the
// author's file does.
TEST(ShaderText, LinesAfterTheNamesKeepTheirNumbers) {
  const std::string source = shader_source_from("#version 430\n// two\n#pragma slot_names\nfour\n", 8, 8);
  EXPECT_NE(source.find("#define ROW slot[0]\n"), std::string::npos);
  EXPECT_EQ(source.substr(source.size() - 13), "#line 4\nfour\n");
}

}  // namespace
