// The worker that renders saved or edited songs from checkpoints, with a preview first for an
// edit of values, and hands the buffers over to the player; and auditions between their rows.
// While a song_rerender lives, its worker is the synthesizer's only user.
#include "synth/song_rerender.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "synth/fast_engine.h"
#include "synth/render.h"
#include "synth/render_check.h"

namespace {

// Whether row `row` of `sound` holds a sample that is not finite.
bool nonfinite_row(const std::vector<float>& sound, int row) {
  constexpr std::size_t kRowFloats = std::size_t(show::kFramesPerRow) * show::kChannels;
  return vx::scan_sound(std::span(sound).subspan(std::size_t(row) * kRowFloats, kRowFloats), show::kFramesPerRow)
             .first_nonfinite_row >= 0;
}

}  // namespace

song_rerender::song_rerender(int rows)
    : rows_(std::clamp(rows, 1, show::kRows)),
      sound_floats_(std::size_t(rows_) * show::kFramesPerRow * show::kChannels) {
  for (buffers& b : buffers_) {
    b.sound.assign(sound_floats_, 0.0f);
    b.sync.assign(std::size_t(show::kSyncRecords) * show::kSyncUnits, 0.0f);
  }
  for (int row = 0; row < rows_; row += kCheckpointRows) checkpoints_.push_back(std::make_unique<vx::checkpoint>());
  for (std::unique_ptr<vx::checkpoint>& c : preview_states_) c = std::make_unique<vx::checkpoint>();
  exact_state_ = std::make_unique<vx::checkpoint>();
  follow_state_ = std::make_unique<vx::checkpoint>();
  for (audition_buffer& a : auditions_)
    a.sound.assign(std::size_t(song_audition::kRows) * show::kFramesPerRow * show::kChannels, 0.0f);
  audition_sync_.assign((std::size_t(song_audition::kRows) * show::kFramesPerRow + show::kFramesPerSyncRecord - 1) /
                            show::kFramesPerSyncRecord * show::kSyncUnits,
                        0.0f);
  aside_state_ = std::make_unique<vx::checkpoint>();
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

void song_rerender::audition(int track, int code) {
  {
    const std::lock_guard lock(mutex_);
    audition_track_ = track;
    audition_code_ = code;
    has_audition_.store(true);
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
  s.preview = playing_preview_.load();
  s.rendering = rendering_.load();
  s.from_row = from_row_.load();
  s.rows_rendered = rows_rendered_.load();
  s.rows = rows_;
  s.songs_played = songs_played_.load();
  s.auditions = auditions_rendered_.load();
  s.near_row = near_row_.load();
  return s;
}

void song_rerender::run() {
  for (;;) {
    std::optional<song_text::song_file> song;
    int given = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kFollowWait, [this] { return pending_.has_value() || has_audition_.load() || stopping_.load(); });
      if (stopping_.load()) return;
      if (!pending_) {
        lock.unlock();
        if (has_audition_.load()) {
          render_audition(nullptr);
          follow_row_ = -1;
        } else {
          follow();
        }
        continue;
      }
      song = std::move(pending_);
      given = songs_given_;
      pending_.reset();
      has_pending_.store(false);
    }
    follow_row_ = -1;
    render(std::move(*song), given);
    const std::lock_guard lock(mutex_);
    if (!pending_) rendering_.store(false);
  }
}

bool song_rerender::restart_wanted() const { return has_pending_.load() || stopping_.load(); }

// Waits while the worker is held before `row` of the render into `current`, rendering the
// auditions asked for meanwhile; false when a new song or the end came meanwhile.
bool song_rerender::wait_while_held(int row, buffers& current) {
  std::unique_lock lock(mutex_);
  if (hold_row_ != row) return true;
  held_at_.store(row);
  for (;;) {
    wake_.wait(lock, [&] { return hold_row_ != row || pending_.has_value() || has_audition_.load() || stopping_.load(); });
    if (hold_row_ != row || pending_.has_value() || stopping_.load()) break;
    lock.unlock();
    render_audition(&current);
    lock.lock();
  }
  held_at_.store(-1);
  return !pending_.has_value() && !stopping_.load();
}

// While idle: keeps follow_state_ a state of the song heard fewer than kFollowRows rows behind
// the play row, rendered on from the latest state at or before it into a buffer the player does
// not read; only while what is heard is the latest song's whole exact render. Gives way to a
// song or an audition given meanwhile.
void song_rerender::follow() {
  const int play = play_row_.load(std::memory_order_relaxed);
  const int heard = playing_.load();
  if (!reference_ || heard < 0 || heard != target_ || buffers_[std::size_t(heard)].rows_valid < rows_ || play >= rows_)
    return;
  const int kept = follow_state_->row;
  if (kept >= 0 && kept <= play && play - kept < kFollowRows) return;
  if (follow_row_ < 0 || follow_row_ > play) {
    const int k = checkpoint_before(play);
    if (k < 0) return;
    const vx::checkpoint* from = checkpoints_[std::size_t(k)].get();
    if (kept >= 0 && kept <= play && kept > from->row) from = follow_state_.get();
    const int unheard = heard == 0 ? 1 : 0;
    wait_unread(unheard);
    buffers& scratch = buffers_[std::size_t(unheard)];
    vx::begin_song(reference_view_, scratch.sound.data(), scratch.sync.data(), scratch.sync.size());
    vx::restore_checkpoint(*from);
    follow_row_ = from->row;
  }
  for (; follow_row_ < play; ++follow_row_) {
    if (restart_wanted() || has_audition_.load()) return;
    vx::render_rows(1);
  }
  vx::save_checkpoint(*follow_state_);
  near_row_.store(follow_state_->row);
}

void song_rerender::drop_near_state() {
  follow_state_->row = -1;
  near_row_.store(-1);
}

// Renders the audition asked for into the audition buffer not heard, between two rows of the
// work in hand: the state of the song begun into `resume` (null: none is begun) is set aside and
// put back. An audition whose samples are not all finite is not heard.
void song_rerender::render_audition(buffers* resume) {
  int track = 0, code = 0;
  {
    const std::lock_guard lock(mutex_);
    track = audition_track_;
    code = audition_code_;
    has_audition_.store(false);
  }
  if (!reference_ || track < 0 || track >= reference_view_.track_count || code <= vx::kNoteHold || code > 255) return;
  if (resume) vx::save_checkpoint(*aside_state_);
  const int next = listened_.load() == 0 ? 1 : 0;
  audition_buffer& a = auditions_[std::size_t(next)];
  while (a.readers.load() > 0) std::this_thread::yield();
  song_audition_make(reference_view_, track, code, audition_song_);
  vx::begin_song(audition_song_.song, a.sound.data(), audition_sync_.data(), audition_sync_.size());
  vx::render_rows(song_audition::kRows);
  if (vx::scan_sound(a.sound, show::kFramesPerRow).first_nonfinite_row < 0) {
    a.number = auditions_rendered_.load() + 1;
    listened_.store(next);
    auditions_rendered_.fetch_add(1);
  }
  if (resume) {
    vx::begin_song(reference_view_, resume->sound.data(), resume->sync.data(), resume->sync.size());
    vx::restore_checkpoint(*aside_state_);
  }
}

// The render's row `row` holds a sample that is not finite: the song is not heard, and if it
// was handed over already (its preview or its exact render), the buffer heard before it, which
// this render has not touched, is handed back. The unit is found by rendering the song again
// from row 0 on this thread's synthesizer: whatever renders after this begins its song again
// (vx::begin_song) before it restores a state, as every render here does.
void song_rerender::refuse(int row) {
  const int heard = playing_.load();
  if (heard == target_ || (heard >= 0 && heard == preview_buffer_)) {
    playing_preview_.store(before_preview_);
    playing_.store(before_buffer_);
  }
  preview_live_ = false;
  const vx::unit_place unit = vx::find_nonfinite_unit(reference_view_, row);
  std::string line = vx::nonfinite_error(reference_view_, row, unit, reference_->instrument_names);
  line += " (the song before it plays on)";
  const std::lock_guard lock(mutex_);
  error_ = std::move(line);
}

// Gives the player `buffer`; `counted`: a new song is heard (not the exact render of a preview).
void song_rerender::hand_over(int buffer, bool preview, bool counted) {
  playing_preview_.store(preview);
  playing_.store(buffer);
  if (counted) songs_played_.fetch_add(1);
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

// Makes `target` hold the rows before `from_row` copied from buffer `source` (unless it is the
// target, or -1) and zeros after them.
void song_rerender::prepare(buffers& target, int from_row, std::size_t sync_floats, int source) {
  const std::size_t sound_floats = std::size_t(from_row) * show::kFramesPerRow * show::kChannels;
  if (source >= 0 && &buffers_[std::size_t(source)] != &target) {
    const buffers& from = buffers_[std::size_t(source)];
    std::memcpy(target.sound.data(), from.sound.data(), sound_floats * sizeof(float));
    std::memcpy(target.sync.data(), from.sync.data(), sync_floats * sizeof(float));
  }
  std::fill(target.sound.begin() + std::ptrdiff_t(sound_floats), target.sound.end(), 0.0f);
  std::fill(target.sync.begin() + std::ptrdiff_t(sync_floats), target.sync.end(), 0.0f);
  target.rows_valid = from_row;
}

// The state a preview of `edited` goes on from: the latest kept state of the preview heard, or
// checkpoint, at or before the play row. None when the edit changes units, or only notes (unless
// a preview is heard, which would otherwise not be rendered further), or when the exact render
// goes on from there or later anyway.
const vx::checkpoint* song_rerender::preview_start(const vx::song& edited, int from, int play) const {
  if (!reference_ || play >= rows_ || !vx::same_units(reference_view_, edited) ||
      (!preview_live_ &&
       std::equal(edited.patch_operands.begin(), edited.patch_operands.end(), reference_view_.patch_operands.begin())))
    return nullptr;
  const vx::checkpoint* best = nullptr;
  const auto consider = [&](const vx::checkpoint& c) {
    if (c.row >= 0 && c.row <= play && (!best || c.row > best->row)) best = &c;
  };
  if (preview_live_)
    for (const std::unique_ptr<vx::checkpoint>& c : preview_states_) consider(*c);
  consider(*follow_state_);
  if (const int k = checkpoint_before(play); k >= 0) consider(*checkpoints_[std::size_t(k)]);
  return best && best->row > from ? best : nullptr;
}

// Renders the preview, begun into its buffer at row preview_end_, on to kPreviewAhead rows past
// the play row, keeping the state before each row and at its end, and hands it over once it has
// passed the play row. False when another song is wanted or a sample is not finite.
bool song_rerender::extend_preview() {
  buffers& b = buffers_[std::size_t(preview_buffer_)];
  const int end = std::min(play_row_.load(std::memory_order_relaxed) + kPreviewAhead, rows_);
  for (int row = preview_end_; row < end; ++row) {
    if (has_audition_.load()) render_audition(&b);
    vx::save_checkpoint(*preview_states_[std::size_t(row % kPreviewStates)]);
    vx::render_rows(1);
    preview_end_ = row + 1;
    b.rows_valid = row + 1;
    if (nonfinite_row(b.sound, row)) {
      refuse(row);
      return false;
    }
    if (playing_.load() != preview_buffer_ && row > play_row_.load(std::memory_order_relaxed)) {
      hand_over(preview_buffer_, true, true);
      preview_live_ = true;
    }
    if (restart_wanted()) return false;
  }
  vx::save_checkpoint(*preview_states_[std::size_t(preview_end_ % kPreviewStates)]);
  return true;
}

// Between two rows of the exact render: its state set aside, the preview rendered further on.
bool song_rerender::refill_preview() {
  vx::save_checkpoint(*exact_state_);
  buffers& p = buffers_[std::size_t(preview_buffer_)];
  vx::begin_song(reference_view_, p.sound.data(), p.sync.data(), p.sync.size());
  vx::restore_checkpoint(*preview_states_[std::size_t(preview_end_ % kPreviewStates)]);
  const bool going_on = extend_preview();
  buffers& e = buffers_[std::size_t(target_)];
  vx::begin_song(reference_view_, e.sound.data(), e.sync.data(), e.sync.size());
  vx::restore_checkpoint(*exact_state_);
  return going_on;
}

void song_rerender::render(song_text::song_file song, int given) {
  const vx::song edited = song.song();
  const int changed = reference_ ? std::min(vx::first_changed_row(reference_view_, edited), rows_) : 0;
  const int k = checkpoint_before(changed);
  const int from = k >= 0 ? checkpoints_[std::size_t(k)]->row : 0;
  const vx::checkpoint* const start = preview_start(edited, from, play_row_.load(std::memory_order_relaxed));
  reference_ = std::move(song);
  reference_view_ = reference_->song();

  // The buffers the player does not hold: for the exact render, the one the last exact render
  // wrote into (its rows before `from` are this song's), or another with those rows copied from
  // it; for a preview, the third.
  const int playing = playing_.load();
  const auto other = [](int a, int b) {
    int i = 0;
    while (i == a || i == b) ++i;
    return i;
  };
  const int last = target_;
  const int e = last >= 0 && last != playing && buffers_[std::size_t(last)].rows_valid >= from ? last : other(playing, last);
  const int source = last >= 0 && buffers_[std::size_t(last)].rows_valid >= from ? last : playing;
  preview_buffer_ = start ? other(playing, e) : -1;
  before_buffer_ = playing;
  before_preview_ = playing_preview_.load();
  preview_live_ = false;
  const int number = songs_played_.load() + 1;
  from_row_.store(from);
  rows_rendered_.store(from);
  {
    const std::lock_guard lock(mutex_);
    error_.clear();
  }

  if (start) {
    buffers& p = buffers_[std::size_t(preview_buffer_)];
    wait_unread(preview_buffer_);
    prepare(p, start->row, start->sync_floats, playing);
    p.song = number;
    p.given = given;
    vx::begin_song(reference_view_, p.sound.data(), p.sync.data(), p.sync.size());
    vx::restore_checkpoint(*start);
    preview_end_ = start->row;
    drop_near_state();  // the song before's, maybe `start`
    for (int v = 0; v < vx::kVoiceSlots; ++v) vx::fast_voice_reset(v);  // rest levels found under the old values
    if (!extend_preview()) return;
  }

  drop_near_state();
  for (std::size_t later = std::size_t(k + 1); later < checkpoints_.size(); ++later) checkpoints_[later]->row = -1;
  wait_unread(e);
  buffers& target = buffers_[std::size_t(e)];
  prepare(target, from, k >= 0 ? checkpoints_[std::size_t(k)]->sync_floats : 0, e == last ? -1 : source);
  target_ = e;
  target.song = number;
  target.given = given;
  vx::begin_song(reference_view_, target.sound.data(), target.sync.data(), target.sync.size());
  if (k >= 0) vx::restore_checkpoint(*checkpoints_[std::size_t(k)]);
  for (int row = from; row < rows_; ++row) {
    if (!wait_while_held(row, target)) return;
    if (has_audition_.load()) render_audition(&target);
    if (row % kCheckpointRows == 0) vx::save_checkpoint(*checkpoints_[std::size_t(row / kCheckpointRows)]);
    vx::render_rows(1);
    if (nonfinite_row(target.sound, row)) {
      refuse(row);
      return;
    }
    target.rows_valid = row + 1;
    rows_rendered_.store(row + 1);
    const int play = play_row_.load(std::memory_order_relaxed);
    if (playing_.load() != e && row > play) {
      hand_over(e, false, !preview_live_);
      preview_live_ = false;
    } else if (preview_live_ && preview_end_ < rows_ && preview_end_ <= play + kPreviewRefill && !refill_preview()) {
      return;
    }
    if (restart_wanted()) return;
  }
  if (playing_.load() != e) {
    hand_over(e, false, !preview_live_);
    preview_live_ = false;
  }
}

namespace {

// A reader's hold on the buffer that `latest` names (its `readers` counted up while it is read),
// or -1 while none is named; taken again when `latest` moved on meanwhile, so that the worker,
// which writes only into a buffer `latest` does not name once no reader holds it, never writes
// into the one held.
template <typename buffer_array>
int hold_latest(const std::atomic<int>& latest, buffer_array& buffers) {
  for (;;) {
    const int i = latest.load();
    if (i < 0) return -1;
    buffers[std::size_t(i)].readers.fetch_add(1);
    if (latest.load() == i) return i;
    buffers[std::size_t(i)].readers.fetch_sub(1);
  }
}

}  // namespace

song_rerender::reading::reading(song_rerender& r) : r_(r), buffer_(hold_latest(r.playing_, r.buffers_)) {}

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

song_rerender::listening::listening(song_rerender& r) : r_(r), buffer_(hold_latest(r.listened_, r.auditions_)) {}

song_rerender::listening::~listening() {
  if (buffer_ >= 0) r_.auditions_[std::size_t(buffer_)].readers.fetch_sub(1);
}

int song_rerender::listening::number() const { return r_.auditions_[std::size_t(buffer_)].number; }
std::size_t song_rerender::listening::sound_floats() const { return r_.auditions_[std::size_t(buffer_)].sound.size(); }
float song_rerender::listening::sound_at(std::size_t i) const { return r_.auditions_[std::size_t(buffer_)].sound[i]; }
