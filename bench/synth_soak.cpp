// The randomised differential test at length: renders the random songs of many seeds on the
// interpreter and on the fast engine's generic path and compares them bit for bit, sound and
// sync. Not part of the test suite. Prints every seed whose song differs, with what differs
// first, and exits 1 if any does; songs whose values overflow are counted and set aside.
//
//   synth_soak [FIRST_SEED [COUNT]]     (defaults: 0 and 10000)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/synth/random_song.h"

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::printf("usage: synth_soak [FIRST_SEED [COUNT]]\n"
                "Compares the interpreter and the generic fast path on COUNT random songs (default 10000)\n"
                "from FIRST_SEED (default 0); prints each seed that differs and exits 1 if any does.\n");
    return argc > 3 ? 2 : 0;
  }
  char* end = nullptr;
  const unsigned long long first = argc > 1 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc > 1 && (*end != '\0' || argv[1][0] == '-')) {
    std::fprintf(stderr, "synth_soak: FIRST_SEED is not a number: %s\n", argv[1]);
    return 2;
  }
  const unsigned long long count = argc > 2 ? std::strtoull(argv[2], &end, 10) : 10000;
  if (argc > 2 && (*end != '\0' || argv[2][0] == '-')) {
    std::fprintf(stderr, "synth_soak: COUNT is not a number: %s\n", argv[2]);
    return 2;
  }
  unsigned long long failures = 0, overflows = 0;
  int deepest_rest = 0;
  for (unsigned long long i = 0; i < count; ++i) {
    const std::uint64_t seed = first + i;
    const synth_test::comparison c = synth_test::compare_paths(seed, &deepest_rest);
    overflows += c.outcome == synth_test::comparison::overflows;
    if (c.outcome == synth_test::comparison::differs) {
      ++failures;
      std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), c.what.c_str());
      std::fflush(stdout);
    }
    if ((i + 1) % 500 == 0 || i + 1 == count)
      std::fprintf(stderr, "synth_soak: %llu of %llu seeds, %llu differ\n", i + 1, count, failures);
  }
  std::printf("%llu seeds from %llu: %llu differ, %llu set aside (their values overflow); deepest rest level "
              "reached: %d\n",
              count, first, failures, overflows, deepest_rest);
  return failures == 0 ? 0 : 1;
}
