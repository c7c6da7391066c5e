// The fast engine's generic path against the interpreter on songs it has never seen: a few
// hundred small random songs (random patches within the limits, sends between voices and into
// the outputs, delays, random arrangements), each rendered on both and compared bit for bit,
// sound and sync. A mismatch names the seed; bench/synth_soak runs the same comparison on many
// more seeds.
#include <gtest/gtest.h>

#include "tests/synth/random_song.h"

namespace {

constexpr std::uint64_t kSeeds = 256;

TEST(Differential, GenericPathRendersRandomSongsLikeTheInterpreter) {
  int deepest_rest = 0;
  std::uint64_t overflows = 0;
  for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
    const synth_test::comparison c = synth_test::compare_paths(seed, &deepest_rest);
    EXPECT_NE(c.outcome, synth_test::comparison::differs) << "seed " << seed << ": " << c.what;
    overflows += c.outcome == synth_test::comparison::overflows;
  }
  // The songs take the voices through every rest level, delays at rest included, and nearly all
  // of them stay finite, so that they count.
  EXPECT_EQ(deepest_rest, vx::kDelaysRest);
  EXPECT_LE(overflows, kSeeds / 32);
}

// The generator makes the same song from the same seed, and other songs from other seeds.
TEST(Differential, SeedsMakeRepeatableSongs) {
  const synth_test::random_song a(7), b(7), c(8);
  EXPECT_EQ(a.opcodes, b.opcodes);
  EXPECT_EQ(a.operands, b.operands);
  EXPECT_EQ(a.patterns, b.patterns);
  EXPECT_NE(a.operands, c.operands);
}

}  // namespace
