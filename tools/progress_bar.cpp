// Progress line: "[#####.....]  120/6574 frames  2.4 frames/s  44:51 left".
#include "tools/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

}  // namespace

// Drawing is on only when stderr is a terminal. last_draw_ starts at the clock's epoch, so the
// first update draws.
progress_bar::progress_bar(std::int64_t total, const char* unit)
    : total_(total), unit_(unit), enabled_(isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()), last_draw_() {}

void progress_bar::update(std::int64_t done) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // Updates are skipped within 200 ms of the last draw, except once `done` reaches the total, so
  // the final state is always shown.
  if (done < total_ && now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? double(done) / seconds : 0;
  // For example, done 120 of 6574 gives 30 × 120 / 6574 = 0 filled cells. A total of 0 shows a
  // full bar.
  const int filled = total_ > 0 ? int(kBarWidth * done / total_) : kBarWidth;
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %lld/%lld %s  %.2f %s/s", bar, static_cast<long long>(done),
               static_cast<long long>(total_), unit_, rate, unit_);
  if (rate > 0 && done < total_) {
    // The remaining items divided by the rate gives seconds. For example, 6454 left at 2.4/s is
    // 2689 s, printed as 44:49.
    const long long left = static_cast<long long>(double(total_ - done) / rate);
    std::fprintf(stderr, "  %lld:%02lld left  ", left / 60, left % 60);
  } else {
    // The spaces overwrite any "left" text from an earlier draw.
    std::fprintf(stderr, "              ");
  }
  std::fflush(stderr);
}

void progress_bar::finish() {
  if (enabled_) std::fprintf(stderr, "\n");
}
