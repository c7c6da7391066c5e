// The worker that renders saved songs from checkpoints and hands the buffers over to the player.
// While a song_rerender lives, its worker is the synthesizer's only user.
#include "synth/song_rerender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth/render.h"

song_rerender::song_rerender(int rows)
    : rows_(std::clamp(rows, 1, show::kRows)),
      sound_floats_(std::size_t(rows_) * show::kFramesPerRow * show::kChannels) {
  for (buffers& b : buffers_) {
    b.sound.assign(sound_floats_, 0.0f);
    b.sync.assign(std::size_t(show::kSyncRecords) * show::kSyncUnits, 0.0f);
  }
  for (int row = 0; row < rows_; row += kCheckpointRows) checkpoints_.push_back(std::make_unique<vx_checkpoint>());
  worker_ = std::thread([this] { run(); });
}

song_rerender::~song_rerender() {
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  wake_.notify_one();
  worker_.join();
}

void song_rerender::play(song_text::song_file song) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(song);
    ++songs_given_;
    has_pending_.store(true);
    rendering_.store(true);
  }
  wake_.notify_one();
}

bool song_rerender::load(const std::string& path, std::string& error) {
  song_text::song_file song;
  if (!song_text::read_song_file(path, song, error)) return false;
  play(std::move(song));
  return true;
}

void song_rerender::hold_before_row(int row) {
  {
    const std::lock_guard lock(mutex_);
    hold_row_ = row;
  }
  wake_.notify_one();
}

song_rerender::status song_rerender::progress() const {
  status s;
  {
    const std::lock_guard lock(mutex_);
    s.error = error_;
  }
  s.held_at = held_at_.load();
  s.rendering = rendering_.load();
  s.from_row = from_row_.load();
  s.rows_rendered = rows_rendered_.load();
  s.rows = rows_;
  s.songs_played = songs_played_.load();
  return s;
}

void song_rerender::run() {
  for (;;) {
    std::optional<song_text::song_file> song;
    int given = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return pending_.has_value() || stopping_.load(); });
      if (stopping_.load()) return;
      song = std::move(pending_);
      given = songs_given_;
      pending_.reset();
      has_pending_.store(false);
    }
    render(std::move(*song), given);
    const std::lock_guard lock(mutex_);
    if (!pending_) rendering_.store(false);
  }
}

bool song_rerender::restart_wanted() const { return has_pending_.load() || stopping_.load(); }

// Waits while the worker is held before `row`; false when a new song or the end came meanwhile.
bool song_rerender::wait_while_held(int row) {
  std::unique_lock lock(mutex_);
  if (hold_row_ != row) return true;
  held_at_.store(row);
  wake_.wait(lock, [&] { return hold_row_ != row || pending_.has_value() || stopping_.load(); });
  held_at_.store(-1);
  return !pending_.has_value() && !stopping_.load();
}

// The render's row `row` holds a sample that is not finite: the song is not heard, and if it
// was handed over already, the buffer played before it (untouched by this render) is handed back.
void song_rerender::refuse(int row, int previous) {
  if (playing_.load() == target_) playing_.store(previous);
  const std::lock_guard lock(mutex_);
  error_ = "row " + std::to_string(row) + ": a sample is not a finite number (the song before it plays on)";
}

// The last valid checkpoint at or before `row`, or -1.
int song_rerender::checkpoint_before(int row) const {
  int found = -1;
  for (int k = 0; k < int(checkpoints_.size()); ++k)
    if (checkpoints_[std::size_t(k)]->row >= 0 && checkpoints_[std::size_t(k)]->row <= row) found = k;
  return found;
}

void song_rerender::wait_unread(int buffer) const {
  while (buffers_[std::size_t(buffer)].readers.load() > 0) std::this_thread::yield();
}

// Makes `target` hold the rows before `from_row` of the song being rendered and zeros after them.
void song_rerender::prepare(buffers& target, int from_row, std::size_t sync_floats) {
  const std::size_t sound_floats = std::size_t(from_row) * show::kFramesPerRow * show::kChannels;
  const int source = playing_.load();
  if (target.rows_valid < from_row && source >= 0 && &buffers_[std::size_t(source)] != &target) {
    const buffers& from = buffers_[std::size_t(source)];
    std::memcpy(target.sound.data(), from.sound.data(), sound_floats * sizeof(float));
    std::memcpy(target.sync.data(), from.sync.data(), sync_floats * sizeof(float));
  }
  std::fill(target.sound.begin() + std::ptrdiff_t(sound_floats), target.sound.end(), 0.0f);
  std::fill(target.sync.begin() + std::ptrdiff_t(sync_floats), target.sync.end(), 0.0f);
  target.rows_valid = from_row;
}

void song_rerender::render(song_text::song_file song, int given) {
  const vx_song edited = song.song();
  const int changed = reference_ ? std::min(vx_first_changed_row(reference_view_, edited), rows_) : 0;
  const int k = checkpoint_before(changed);
  for (std::size_t later = std::size_t(k + 1); later < checkpoints_.size(); ++later) checkpoints_[later]->row = -1;
  reference_ = std::move(song);
  reference_view_ = reference_->song();
  const int from = k >= 0 ? checkpoints_[std::size_t(k)]->row : 0;

  // The buffer the player does not hold: the one an interrupted render was writing, when it holds
  // the rows before `from`, or else the other one, with those rows copied from the player's.
  const int playing = playing_.load();
  int t = target_;
  if (t < 0 || t == playing || buffers_[std::size_t(t)].rows_valid < from) t = playing == 0 ? 1 : 0;
  wait_unread(t);
  buffers& target = buffers_[std::size_t(t)];
  const bool same_rows = t == target_;  // rows before `from` are already this song's
  if (!same_rows) target.rows_valid = 0;
  prepare(target, from, k >= 0 ? checkpoints_[std::size_t(k)]->sync_floats : 0);
  target_ = t;
  target.song = songs_played_.load() + 1;
  target.given = given;
  from_row_.store(from);
  rows_rendered_.store(from);
  {
    const std::lock_guard lock(mutex_);
    error_.clear();
  }

  vx_begin_song(reference_view_, target.sound.data(), target.sync.data(), target.sync.size());
  if (k >= 0) vx_restore_checkpoint(*checkpoints_[std::size_t(k)]);
  for (int row = from; row < rows_; ++row) {
    if (!wait_while_held(row)) return;
    if (row % kCheckpointRows == 0) vx_save_checkpoint(*checkpoints_[std::size_t(row / kCheckpointRows)]);
    vx_render_rows(1);
    if (vx_first_nonfinite_row(target.sound, row, row + 1) >= 0) {
      refuse(row, playing);
      return;
    }
    target.rows_valid = row + 1;
    rows_rendered_.store(row + 1);
    if (playing_.load() != t && row > play_row_.load(std::memory_order_relaxed)) {
      playing_.store(t);
      songs_played_.fetch_add(1);
    }
    if (restart_wanted()) return;
  }
  if (playing_.load() != t) {
    playing_.store(t);
    songs_played_.fetch_add(1);
  }
}

song_rerender::reading::reading(song_rerender& r) : r_(r) {
  for (;;) {
    const int i = r_.playing_.load();
    if (i < 0) return;
    r_.buffers_[std::size_t(i)].readers.fetch_add(1);
    if (r_.playing_.load() == i) {
      buffer_ = i;
      return;
    }
    r_.buffers_[std::size_t(i)].readers.fetch_sub(1);
  }
}

song_rerender::reading::~reading() {
  if (buffer_ >= 0) r_.buffers_[std::size_t(buffer_)].readers.fetch_sub(1);
}

float song_rerender::reading::sound_at(std::size_t i) const {
  return std::atomic_ref<float>(r_.buffers_[std::size_t(buffer_)].sound[i]).load(std::memory_order_relaxed);
}

float song_rerender::reading::sync_at(std::size_t i) const {
  return std::atomic_ref<float>(r_.buffers_[std::size_t(buffer_)].sync[i]).load(std::memory_order_relaxed);
}

std::size_t song_rerender::reading::sound_floats() const { return r_.sound_floats_; }
std::size_t song_rerender::reading::sync_floats() const { return r_.buffers_[std::size_t(buffer_)].sync.size(); }
int song_rerender::reading::song() const { return r_.buffers_[std::size_t(buffer_)].song; }
int song_rerender::reading::given() const { return r_.buffers_[std::size_t(buffer_)].given; }

int vx_first_nonfinite_row(const std::vector<float>& sound, int from_row, int to_row) {
  constexpr std::size_t kRowFloats = std::size_t(show::kFramesPerRow) * show::kChannels;
  for (int row = from_row; row < to_row; ++row)
    for (std::size_t i = std::size_t(row) * kRowFloats; i < std::size_t(row + 1) * kRowFloats && i < sound.size(); ++i)
      if (!std::isfinite(sound[i])) return row;
  return -1;
}
