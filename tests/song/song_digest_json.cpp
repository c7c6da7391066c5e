// Writes the song's golden digests (song_digest.h) as JSON for the web build's song test, so
// that the values have one source: {"sound": "HEX", "sync": "HEX"}, 16 lower-case hexadecimal
// digits each, as the web page reports them.
#include <cinttypes>
#include <cstdio>

#include "tests/song/song_digest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: song_digest_json OUT.json\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  const bool written = out && std::fprintf(out, "{\"sound\": \"%016" PRIx64 "\", \"sync\": \"%016" PRIx64 "\"}\n",
                                           song_test::kSoundDigest, song_test::kSyncDigest) > 0;
  if (!out || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "song_digest_json: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
