// Hearing a saved or edited song while the old one plays: checks a song file (or takes a song
// checked in memory), renders it on a worker thread into another pair of sound and sync buffers,
// going on from the last checkpoint before the first row the edit can change, and hands the new
// buffers over to the player once the render has passed the row being played. An edit of operand
// values alone (the same units; a slider drag) is heard at once as a preview: the edited song
// goes on from the latest state kept at or before the play row, rendered a few rows ahead of the
// player at a time between rows of the exact render, which takes over once it has passed the
// play row. While idle, the worker keeps the state of the song heard a few rows behind the play
// row (rendered into a buffer the player does not read), so that a preview has little to
// render. Giving a song while a render runs restarts it. A render that gives a sample that is
// not a finite number is never left playing (if it was handed over already, the song before it
// is handed back): the old song plays on and the status names the row, the instrument and the
// unit (synth/render_check.h). The player reads through a `song_rerender::reading`, which keeps
// the buffers it holds from being reused while it reads; so a read never sees a buffer that is
// half one song and half another.
// A note typed is auditioned: the worker renders that instrument's note alone (song_audition.h,
// with the latest song's instruments) between two rows of its work, its state set aside and put
// back, into a buffer of its own, which the player reads through a `song_rerender::listening`
// and mixes over the song; the song's buffers and renders are not touched by it.
// While a song_rerender lives, its worker is the synthesizer's only user, idle or not.
//
//   song_rerender songs;                        // starts the worker
//   songs.play(first_song);                     // the first song, rendered from row 0
//   songs.set_play_row(row);                    // as the player moves
//   if (!songs.load(path, error)) ...           // on a save: false, and the old song plays on
//   songs.play(edited_song);                    // or an edited song in memory, checked
//   song_rerender::status s = songs.progress(); // for the status line (preview or exact, error)
//   songs.audition(track, code);                // a note typed
//   { song_rerender::reading r(songs);          // in the audio callback
//     if (r.ready()) sample = r.sound_at(i);
//     song_rerender::listening a(songs);        // the latest audition, heard from its start
//     if (a.ready()) sample += a.sound_at(j); }
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/show_constants.h"
#include "synth/checkpoint.h"
#include "synth/song_audition.h"
#include "synth/song_text.h"

class song_rerender {
 public:
  // Rows between checkpoints: 64 rows keep 16 checkpoints of the whole song (about 153 MB) and
  // cost at most 64 rows of rendering (about 0.15 s of CPU time on the generic fast path).
  static constexpr int kCheckpointRows = 64;
  // A preview is rendered up to this many rows past the play row, again whenever the player has
  // come within kPreviewRefill rows of its end; the state before each of its last kPreviewStates
  // rows is kept (one for the row the player is in), so that the next edit's preview goes on
  // from the row being played.
  static constexpr int kPreviewAhead = 4;
  static constexpr int kPreviewRefill = 2;
  static constexpr int kPreviewStates = kPreviewAhead + 2;
  // While idle, the worker looks at the play row this often and keeps a state of the song heard
  // fewer than kFollowRows rows behind it.
  static constexpr int kFollowRows = 4;
  static constexpr std::chrono::milliseconds kFollowWait{20};

  // `rows`: how many rows of each song are rendered (the whole song unless a test asks less).
  explicit song_rerender(int rows = show::kRows);
  ~song_rerender();
  song_rerender(const song_rerender&) = delete;
  song_rerender& operator=(const song_rerender&) = delete;

  // Renders `song` (checked: song_text::parse_song or read_song_file made it) and hands it over
  // like a saved one: the entry point for a song edited in memory, given again on every edit.
  void play(song_text::song_file song);
  // Reads and checks the song file at `path`; a good song replaces the one being rendered, if
  // any. False with `error` set to one line ("FILE:LINE: what is wrong") leaves all as it was.
  bool load(const std::string& path, std::string& error);

  // The row the player is at; the new song takes over once its render has passed it.
  void set_play_row(int row) { play_row_.store(row, std::memory_order_relaxed); }

  // Makes the worker stop before it renders `row` in an exact render, until the hold is moved
  // (-1: none) or another song is given, which then restarts the render. Lets a test or a
  // benchmark give a song while a render is known to be under way, whatever the machine's load.
  void hold_before_row(int row);

  // Renders note `code` (2 to 255) of music track `track`'s instrument alone, as soon as the
  // worker is between two rows; an audition asked for before the last was rendered replaces it.
  // Nothing happens before a song was given.
  void audition(int track, int code);

  struct status {
    bool rendering = false;  // a render runs (or waits to start)
    int from_row = 0;        // the row the latest render went on from
    int rows_rendered = 0;   // its progress
    int rows = 0;            // of how many
    int songs_played = 0;    // songs handed over to the player so far, as soon as heard
    bool preview = false;    // the song heard is a preview, which its exact render will replace
    int held_at = -1;        // the row before which the worker stands held, or -1
    std::string error;       // why the latest song was not handed over (or was taken back), or empty
    int auditions = 0;       // auditions rendered so far
    int near_row = -1;       // the row of the state of the song heard kept near the play row, or -1
  };
  status progress() const;

  // The player's view of the buffers handed over last, held while it lives.
  class reading {
   public:
    explicit reading(song_rerender& r);
    ~reading();
    reading(const reading&) = delete;
    reading& operator=(const reading&) = delete;
    bool ready() const { return buffer_ >= 0; }  // false until the first song is handed over
    float sound_at(std::size_t i) const;         // relaxed: the render may still write further on
    float sync_at(std::size_t i) const;
    std::size_t sound_floats() const;
    std::size_t sync_floats() const;
    int song() const;    // which song: 1 for the first handed over, and so on
    int given() const;   // which of the songs given to play() or load(): 1 for the first

   private:
    song_rerender& r_;
    int buffer_ = -1;
  };

  // The player's view of the audition rendered last, held while it lives.
  class listening {
   public:
    explicit listening(song_rerender& r);
    ~listening();
    listening(const listening&) = delete;
    listening& operator=(const listening&) = delete;
    bool ready() const { return buffer_ >= 0; }  // false until the first audition is rendered
    int number() const;                          // which: 1 for the first rendered, and so on
    std::size_t sound_floats() const;
    float sound_at(std::size_t i) const;

   private:
    song_rerender& r_;
    int buffer_ = -1;
  };

 private:
  struct buffers {
    std::vector<float> sound, sync;
    std::atomic<int> readers{0};
    int song = 0;          // the song its rows hold
    int given = 0;         // and which of the songs given it is
    int rows_valid = 0;    // rows rendered or copied from the song's render
  };

  void run();
  void render(song_text::song_file song, int given);
  bool restart_wanted() const;
  bool wait_while_held(int row, buffers& current);
  void refuse(int row);
  int checkpoint_before(int row) const;
  const vx::checkpoint* preview_start(const vx::song& edited, int from, int play) const;
  bool extend_preview();
  bool refill_preview();
  void hand_over(int buffer, bool preview, bool counted);
  void prepare(buffers& target, int from_row, std::size_t sync_floats, int source);
  void wait_unread(int buffer) const;
  void follow();
  void drop_near_state();
  void render_audition(buffers* resume);

  const int rows_;
  const std::size_t sound_floats_;
  std::array<buffers, 3> buffers_;  // the song heard, an exact render and a preview
  std::vector<std::unique_ptr<vx::checkpoint>> checkpoints_;  // checkpoint k at row k × kCheckpointRows
  // The preview's states before its last rows (row r in r % kPreviewStates) and the exact
  // render's state while the preview renders.
  std::array<std::unique_ptr<vx::checkpoint>, kPreviewStates> preview_states_;
  std::unique_ptr<vx::checkpoint> exact_state_;
  // The state of the song heard kept near the play row while idle (row -1: none for this song),
  // and the row the synthesizer stands at in the render that keeps it (-1: it holds another).
  std::unique_ptr<vx::checkpoint> follow_state_;
  int follow_row_ = -1;
  bool preview_live_ = false;  // the song heard is the preview of reference_, its states kept
  int preview_end_ = 0;        // the row the preview goes on from
  int preview_buffer_ = -1;    // the buffer the latest render's preview writes into, or -1
  int before_buffer_ = -1;     // the buffer heard when the latest render began
  bool before_preview_ = false;  // and whether it was a preview
  std::atomic<int> playing_{-1};                             // the buffer handed over last
  std::atomic<int> play_row_{0};

  std::optional<song_text::song_file> reference_;  // the song the valid checkpoints belong to
  vx::song reference_view_{};
  int songs_rendered_ = 0;
  int target_ = -1;  // the buffer the latest render wrote into

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<song_text::song_file> pending_;  // under mutex_
  int songs_given_ = 0;                          // under mutex_: pending_'s number
  std::atomic<bool> has_pending_{false};
  int hold_row_ = -1;                            // under mutex_
  std::string error_;                            // under mutex_
  std::atomic<bool> stopping_{false};

  std::atomic<bool> rendering_{false}, playing_preview_{false};
  std::atomic<int> from_row_{0}, rows_rendered_{0}, songs_played_{0}, held_at_{-1}, near_row_{-1};

  // Auditions: two buffers, the one heard and the next; a scratch sync buffer; the state of the
  // song being rendered while an audition is.
  struct audition_buffer {
    std::vector<float> sound;
    std::atomic<int> readers{0};
    int number = 0;
  };
  std::array<audition_buffer, 2> auditions_;
  std::vector<float> audition_sync_;
  std::unique_ptr<vx::checkpoint> aside_state_;
  song_audition audition_song_;
  std::atomic<int> listened_{-1};  // the audition buffer rendered last
  std::atomic<int> auditions_rendered_{0};
  int audition_track_ = 0, audition_code_ = 0;  // under mutex_: the audition asked for
  std::atomic<bool> has_audition_{false};

  std::thread worker_;
};
