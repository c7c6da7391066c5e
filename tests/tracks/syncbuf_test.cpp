// The sync record under a play position: index mapping at the edges, and reads concurrent with
// the synthesizer's writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "tracks/syncbuf.h"
#include "tracks/syncbuf_writer.h"

namespace {

constexpr int kRecords = 18873;

// Field f of record r, as a test pattern: distinct for every float of the buffer, never 0.
float pattern(int r, int f) { return float(4 * r + f + 1); }

void store(int r, int f, float v) {
  std::atomic_ref<float>(syncbuf_writer()[4 * r + f]).store(v, std::memory_order_relaxed);
}

class SyncBuffer : public ::testing::Test {
 protected:
  void SetUp() override { std::ranges::fill(syncbuf_writer(), 0.0f); }
  void TearDown() override { SetUp(); }
};

TEST_F(SyncBuffer, PlayPositionToRecord) {
  for (int r = 0; r < kRecords; ++r)
    for (int f = 0; f < 4; ++f) syncbuf_writer()[4 * r + f] = pattern(r, f);
  struct {
    std::uint32_t position;
    int record;
  } const cases[] = {
      {0, 0},
      {2047, 0},
      {2048, 1},
      {38650751, 18872},   // the song's last byte
      {38650752, 18872},   // the song's end, read by the last iteration
      {38651903, 18872},
      {38651904, 18872},   // past the last record: reads the last one
      {134217727, 18872},  // the sound buffer's last byte
      {0xffffffffu, 18872},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    float out[4] = {};
    syncbuf_read_record(c.position, out);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(out[f], pattern(c.record, f)) << "field " << f;
  }
}

// The synthesizer fills records front to back while the frame loop reads behind and ahead of
// it: every field reads either 0 (not yet written) or its value, never anything else.
TEST_F(SyncBuffer, ReadsWhileTheSynthesizerWrites) {
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int r = 0; r < kRecords; ++r)
      for (int f = 0; f < 4; ++f) store(r, f, pattern(r, f));
    done.store(true, std::memory_order_release);
  });
  std::uint32_t position = 0;
  bool finished = false;
  while (!finished) {
    finished = done.load(std::memory_order_acquire);
    float out[4];
    syncbuf_read_record(position, out);
    const int r = int(std::min<std::uint32_t>(position >> 11, kRecords - 1));
    for (int f = 0; f < 4; ++f) ASSERT_TRUE(out[f] == 0.0f || out[f] == pattern(r, f));
    position = (position + 2048 * 97 + 13) % 38651904u;
  }
  writer.join();
  for (std::uint32_t p : {0u, 2048u * 9000, 38650751u}) {
    float out[4];
    syncbuf_read_record(p, out);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(out[f], pattern(int(p >> 11), f));
  }
}

}  // namespace
