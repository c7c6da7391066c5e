// The shader text as built in: its first line, and the resolution standing in one place only,
// so that an offline size changes that constant and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "visuals/shader.h"

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ShaderText, BeginsWithTheVersionLine) { EXPECT_EQ(std::string(shader).rfind("#version 430\n", 0), 0u); }

TEST(ShaderText, ResolutionStandsInOnePlace) {
  const std::string source = shader;
  EXPECT_EQ(count(source, "1920"), 1);
  EXPECT_EQ(count(source, "1080"), 1);
  EXPECT_EQ(shader_source_for(1920, 1080), source);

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

}  // namespace
