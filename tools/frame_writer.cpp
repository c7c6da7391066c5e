// Frame delivery on a second thread, one frame in flight.
#include "tools/frame_writer.h"

// thread_ is declared last, so the buffers, mutex and flags are built before run() starts.
frame_writer::frame_writer(std::size_t frame_bytes, deliver_fn deliver)
    : buffers_{std::vector<std::uint8_t>(frame_bytes), std::vector<std::uint8_t>(frame_bytes)},
      deliver_(std::move(deliver)), thread_([this] { run(); }) {}

frame_writer::~frame_writer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool frame_writer::submit(std::int64_t index) {
  std::unique_lock lock(mutex_);
  // This waits until the previous delivery has ended, so at most one frame is in flight. Flipping
  // current_ hands the caller the other buffer.
  changed_.wait(lock, [this] { return !pending_; });
  if (failed_) return false;
  pending_ = true;
  pending_index_ = index;
  pending_buffer_ = current_;
  current_ ^= 1;
  changed_.notify_all();
  return true;
}

bool frame_writer::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  return !failed_;
}

void frame_writer::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    // On stopping, a frame still pending is delivered first; the thread returns only when none is
    // pending.
    if (!pending_) return;
    const std::int64_t index = pending_index_;
    const std::uint8_t* rgba = buffers_[pending_buffer_].data();
    // The lock is released during delivery so that the caller can render into the other buffer
    // meanwhile.
    lock.unlock();
    const bool delivered = deliver_(index, rgba);
    lock.lock();
    if (!delivered) failed_ = true;
    pending_ = false;
    changed_.notify_all();
  }
}
