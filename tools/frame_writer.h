// Hands rendered frames to a second thread that delivers them (into the encoder's pipe, or as
// PNG files), so that delivering one frame overlaps rendering the next. Two frame buffers:
// the caller renders into one while the other is being delivered.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class frame_writer {
 public:
  // Delivers frame `index`; returns false on failure, which stops further deliveries.
  using deliver_fn = std::function<bool(std::int64_t index, const std::uint8_t* rgba)>;

  frame_writer(std::size_t frame_bytes, deliver_fn deliver);
  ~frame_writer();
  frame_writer(const frame_writer&) = delete;
  frame_writer& operator=(const frame_writer&) = delete;

  // The buffer to render the next frame into; free until the next submit.
  std::uint8_t* buffer() { return buffers_[current_].data(); }
  // Hands the buffer over as frame `index`; false once any delivery has failed.
  bool submit(std::int64_t index);
  // Waits until every submitted frame is delivered; false if any delivery failed.
  bool finish();

 private:
  void run();

  std::vector<std::uint8_t> buffers_[2];
  int current_ = 0;
  deliver_fn deliver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // a frame is waiting or being delivered
  std::int64_t pending_index_ = 0;
  int pending_buffer_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
