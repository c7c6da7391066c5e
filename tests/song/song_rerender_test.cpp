// The song re-renderer: a saved song is rendered beside the playing one and handed over once
// its render has passed the play row; every read sees one song's samples whole, while a reader
// thread reads all along (run under ThreadSanitizer too); a second save restarts the render
// (the worker held at a row, so that the first render is known to be under way); a broken song
// changes nothing; after a restart only the checkpoints the restarted render made are used;
// an audition is the instrument's note alone and leaves the song's render as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "synth/render.h"
#include "synth/song_rerender.h"
#include "tests/song/song_edits.h"

namespace fs = std::filesystem;

namespace {

using song_test::edited;
using song_test::parsed;
using song_test::song_file_text;
using song_test::swept_hats;

constexpr int kRows = 96;  // rows of each song rendered here (checkpoints at rows 0 and 64)

// The first `rows` rows of a song, rendered from row 0.
std::vector<float> rendered(const song_text::song_file& s, int rows = kRows) {
  std::vector<float> sound(std::size_t(rows) * show::kFramesPerRow * show::kChannels);
  std::vector<float> sync(std::size_t(show::kSyncRecords) * show::kSyncUnits);
  const vx::song song = s.song();
  vx::begin_song(song, sound.data(), sync.data(), sync.size());
  vx::render_rows(rows);
  return sound;
}

// Sets `done` and joins the thread when it goes, so that a failed assertion cannot leave a
// joinable thread behind (which would end the program).
struct joined {
  std::atomic<bool>& done;
  std::thread& thread;
  ~joined() {
    done.store(true);
    if (thread.joinable()) thread.join();
  }
};

// Waits (with a generous deadline) until the worker stands held before `row`.
bool held_at(const song_rerender& r, int row) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline)
    if (r.progress().held_at == row) return true;
    else std::this_thread::yield();
  return false;
}

// The whole handed-over song equals `expected`.
bool plays(song_rerender& r, const std::vector<float>& expected) {
  const song_rerender::reading read(r);
  if (!read.ready() || read.sound_floats() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (read.sound_at(i) != expected[i]) return false;
  return true;
}

// Waits (with a generous deadline) until the re-renderer has played `songs` and is idle.
bool settled(const song_rerender& r, int songs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline) {
    const song_rerender::status s = r.progress();
    if (!s.rendering && s.songs_played >= songs) return s.songs_played == songs;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

TEST(SongRerender, HandsOverWholeSongsFromCheckpointsWhileAReaderReads) {
  const std::string text = song_file_text(FIXTURE_SONG);
  // The first song (the tests' small song); an edit of the tones' pattern, first played at row
  // 64; an edit of the lead, which plays from row 32.
  const std::string note_edit = edited(text, "\npattern 6 ", "45", "46");
  const std::string lead_edit = edited(text, "instrument 0 lead", "decay=60", "decay=66");
  const std::vector<std::string> songs = {text, note_edit, lead_edit};
  std::vector<std::vector<float>> expected;
  for (const std::string& s : songs) expected.push_back(rendered(parsed(s)));
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[1], expected[2]);

  const fs::path dir = fs::temp_directory_path() / ("song_rerender_test." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto saved = [&](const std::string& name, const std::string& t) {
    std::ofstream((dir / name).string(), std::ios::binary) << t;
    return (dir / name).string();
  };

  // Which song each handed-over song number is: set before the song is given.
  std::map<int, int> song_of;
  std::mutex song_of_mutex;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, wrong{0};
  {
    song_rerender r(kRows);
    std::thread reader;
    const joined join{done, reader};
    reader = std::thread([&] {
      std::size_t at = 0;
      while (!done.load()) {
        song_rerender::reading read(r);
        if (!read.ready()) continue;
        int which;
        {
          const std::lock_guard lock(song_of_mutex);
          which = song_of.at(read.song());
        }
        // Each sample is its song's, or 0 where the render has not come yet: never another song's.
        at = (at + 7919 * 2 + 1) % read.sound_floats();
        const float v = read.sound_at(at);
        if (v != expected[std::size_t(which)][at] && v != 0.0f) wrong.fetch_add(1);
        reads.fetch_add(1);
      }
    });

    const auto give = [&](int number, int which, const std::string& name) {
      {
        const std::lock_guard lock(song_of_mutex);
        song_of[number] = which;
      }
      std::string error;
      EXPECT_TRUE(r.load(saved(name, songs[std::size_t(which)]), error)) << error;
    };
    give(1, 0, "first.txt");
    ASSERT_TRUE(settled(r, 1));
    EXPECT_EQ(r.progress().from_row, 0);

    // The note edit goes on from the last checkpoint at or before its row.
    r.set_play_row(kRows - 10);
    give(2, 1, "note.txt");
    ASSERT_TRUE(settled(r, 2));
    EXPECT_GT(r.progress().from_row, 0);

    // A broken save changes nothing.
    std::string error;
    EXPECT_FALSE(r.load(saved("broken.txt", edited(text, "instrument 0 lead", "decay=60", "decay=300")), error));
    EXPECT_NE(error.find("broken.txt:"), std::string::npos);
    EXPECT_EQ(r.progress().songs_played, 2);

    // Two saves in a row: the second restarts the render of the first, held at row 70, and only
    // it is handed over (at the song's end: the play row lies past it).
    r.set_play_row(kRows);
    {
      const std::lock_guard lock(song_of_mutex);
      song_of[3] = 2;
    }
    r.hold_before_row(70);
    EXPECT_TRUE(r.load(saved("a.txt", songs[0]), error));
    ASSERT_TRUE(held_at(r, 70));
    EXPECT_EQ(r.progress().songs_played, 2);
    EXPECT_TRUE(r.load(saved("b.txt", lead_edit), error));
    r.hold_before_row(-1);
    ASSERT_TRUE(settled(r, 3));
    EXPECT_EQ(r.progress().from_row, 0) << "the lead edit changes row 32 of the first song";

    done.store(true);
    reader.join();
    song_rerender::reading read(r);
    ASSERT_TRUE(read.ready());
    EXPECT_EQ(read.song(), 3);
    bool same = true;
    for (std::size_t i = 0; i < read.sound_floats() && same; ++i) same = read.sound_at(i) == expected[2][i];
    EXPECT_TRUE(same) << "the last song handed over is the lead edit, whole";
  }
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  fs::remove_all(dir);
}

// Songs given in memory, one after another, each edited from the one before; each goes on from
// the checkpoint before the first row it changes (the smaller of a note's and an instrument's
// first note, when both change) and ends as its render from row 0. The fourth is held at row 100
// and restarted by the fifth: its checkpoints at rows 0 and 64 are the fifth's to use, the third
// song's at 128 and 192 are stale.
TEST(SongRerender, GoesOnFromTheCheckpointBeforeTheFirstChangedRowAfterARestart) {
  constexpr int kLong = 200;  // checkpoints at rows 0, 64, 128 and 192
  const std::string text = song_file_text(FIXTURE_SONG);
  // The lead's pattern at order position 9: notes from row 144.
  const auto late_note = [](const std::string& t) { return edited(t, "\n9 ", "9     -", "9     1"); };
  // A hats note at row 34 (pattern 4 is first played at position 2).
  const auto early_note = [](const std::string& t) { return edited(t, "\npattern 4 ", "64", "65"); };
  // Instruments whose first notes are at row 32 (the lead) and row 64 (tone 5).
  const auto lead = [](const std::string& t) { return edited(t, "instrument 0 lead", "decay=60", "decay=66"); };
  const auto tone = [](const std::string& t) { return edited(t, "instrument 5 ", "transpose=64", "transpose=65"); };

  struct step {
    const char* what;
    std::string song;
    int from_row;  // the checkpoint the render goes on from
    bool held;     // restarted at row 100 by the next step
  };
  const std::vector<step> steps = {
      {"the first song", text, 0, false},
      {"a note at row 144 and tone 5 (row 64)", tone(late_note(text)), 64, false},
      {"a note at row 34 and tone 5 (row 64) as it was", early_note(late_note(text)), 0, false},
      {"the lead (row 32), held at row 100", lead(early_note(late_note(text))), 0, true},
      {"the note at row 144 removed after the restart", lead(early_note(text)), 64, false},
  };
  std::vector<std::vector<float>> expected;  // rendered before the worker starts, whose synthesizer it then is
  for (const step& s : steps) expected.push_back(rendered(parsed(s.song), kLong));
  song_rerender r(kLong);
  r.set_play_row(kLong);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const step& s = steps[i];
    SCOPED_TRACE(s.what);
    const int played = r.progress().songs_played;
    if (s.held) r.hold_before_row(100);
    r.play(parsed(s.song));
    if (s.held) {
      ASSERT_TRUE(held_at(r, 100));
      r.hold_before_row(-1);
      continue;
    }
    ASSERT_TRUE(settled(r, played + 1));
    EXPECT_EQ(r.progress().from_row, s.from_row);
    EXPECT_TRUE(plays(r, expected[i]));
  }
}

// Waits (with a generous deadline) until the re-renderer's status satisfies `wanted`.
template <class Wanted>
bool until(const song_rerender& r, Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline)
    if (wanted(r.progress())) return true;
    else std::this_thread::yield();
  return false;
}

// The handed-over song's sound, as the player reads it.
std::vector<float> heard(song_rerender& r) {
  const song_rerender::reading read(r);
  std::vector<float> sound(read.ready() ? read.sound_floats() : 0);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = read.sound_at(i);
  return sound;
}

bool same_rows(const std::vector<float>& a, const std::vector<float>& b, int from, int to) {
  constexpr std::size_t kRowFloats = std::size_t(show::kFramesPerRow) * show::kChannels;
  return std::equal(a.begin() + std::ptrdiff_t(from * kRowFloats), a.begin() + std::ptrdiff_t(to * kRowFloats),
                    b.begin() + std::ptrdiff_t(from * kRowFloats));
}

// Parameter edits (the lead's oscillator gain, twice, as a slider drags) while the player stands at row
// 100: each is heard at once as a preview, counted as a song, while its exact render (from row
// 0, before the lead's first note at row 32) stands held at row 50; the second goes on from the
// first preview's state near the play row, not from the checkpoint at row 64; once released, the
// exact render takes over and what is heard is the render from row 0, bit for bit. A reader
// reads all along (ThreadSanitizer).
TEST(SongRerender, APreviewIsHeardAtOnceAndTheExactRenderTakesOver) {
  constexpr int kLong = 128;  // checkpoints at rows 0 and 64
  const std::string text = song_file_text(FIXTURE_SONG);
  const std::string first = edited(text, "instrument 0 lead", "gain=120", "gain=110");
  const std::string second = edited(text, "instrument 0 lead", "gain=120", "gain=100");
  const std::vector<float> original = rendered(parsed(text), kLong), exact = rendered(parsed(second), kLong);
  song_rerender r(kLong);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader;
  const joined join{done, reader};
  reader = std::thread([&] {
    std::size_t at = 0;
    while (!done.load()) {
      const song_rerender::reading read(r);
      if (!read.ready()) continue;
      at = (at + 7919) % read.sound_floats();
      if (std::isfinite(read.sound_at(at))) reads.fetch_add(1);
    }
  });

  r.set_play_row(kLong);
  r.play(parsed(text));
  ASSERT_TRUE(settled(r, 1));
  r.set_play_row(100);
  r.hold_before_row(50);

  r.play(parsed(first));
  ASSERT_TRUE(until(r, [](const song_rerender::status& s) { return s.songs_played == 2 && s.held_at == 50; }));
  EXPECT_TRUE(r.progress().preview);
  const std::vector<float> preview = heard(r);
  EXPECT_TRUE(same_rows(preview, original, 0, 64)) << "rows before the preview's start are the song heard before";
  EXPECT_FALSE(same_rows(preview, original, 64, 101)) << "the new gain is heard up to the play row";

  r.play(parsed(second));
  ASSERT_TRUE(until(r, [](const song_rerender::status& s) { return s.songs_played == 3 && s.held_at == 50; }));
  EXPECT_TRUE(r.progress().preview);
  const std::vector<float> second_preview = heard(r);
  EXPECT_TRUE(same_rows(second_preview, preview, 0, 99)) << "the second preview goes on from near the play row";
  EXPECT_FALSE(same_rows(second_preview, preview, 99, 101));
  r.hold_before_row(-1);
  ASSERT_TRUE(settled(r, 3)) << "the exact render is the same song: not counted again";
  EXPECT_FALSE(r.progress().preview);
  EXPECT_TRUE(plays(r, exact));
  done.store(true);
  reader.join();
  EXPECT_GT(reads.load(), 0);
}

// While idle, the worker keeps the state of the song heard near the play row, following it as
// it moves; a parameter edit's preview goes on from there (the song before heard up to the play
// row), and its exact render takes over bit for bit; then the state is kept again, the new song's.
TEST(SongRerender, APreviewGoesOnFromTheStateKeptAtThePlayRow) {
  constexpr int kLong = 128;  // checkpoints at rows 0 and 64
  const std::string text = song_file_text(FIXTURE_SONG);
  const std::string edit = edited(text, "instrument 0 lead", "gain=120", "gain=110");
  const std::vector<float> original = rendered(parsed(text), kLong), exact = rendered(parsed(edit), kLong);
  song_rerender r(kLong);
  r.set_play_row(kLong);
  r.play(parsed(text));
  ASSERT_TRUE(settled(r, 1));
  for (const int row : {100, 110, 99}) {
    r.set_play_row(row);
    ASSERT_TRUE(until(r, [&](const song_rerender::status& s) { return s.near_row == row; })) << row;
  }
  r.hold_before_row(50);
  r.play(parsed(edit));
  ASSERT_TRUE(until(r, [](const song_rerender::status& s) { return s.songs_played == 2 && s.held_at == 50; }));
  EXPECT_TRUE(r.progress().preview);
  const std::vector<float> preview = heard(r);
  EXPECT_TRUE(same_rows(preview, original, 0, 99)) << "the song before up to the play row";
  EXPECT_FALSE(same_rows(preview, original, 99, 100)) << "the new gain from the play row on (a lead note)";
  r.hold_before_row(-1);
  ASSERT_TRUE(settled(r, 2));
  EXPECT_TRUE(plays(r, exact));
  ASSERT_TRUE(until(r, [](const song_rerender::status& s) { return s.near_row == 99; }));
}

// A one-cell edit that overflows (a hats note at 255, row 34) is never handed over: a reader
// hears the song before it all along, the status names the row, the instrument and the unit,
// and the next good edit (the synthesizer's state used to find the unit meanwhile) is heard
// exactly as a render from row 0.
TEST(SongRerender, ASongThatIsNotFiniteIsNotHeardAndTheStatusNamesItsUnit) {
  const std::string good = swept_hats(song_file_text(FIXTURE_SONG));
  const std::string bad = edited(good, "\npattern 4 ", "64 ", "255");
  const std::string next = edited(good, "\npattern 4 ", "64 ", "65 ");
  const std::vector<float> first = rendered(parsed(good)), after = rendered(parsed(next));
  song_rerender r(kRows);
  r.set_play_row(kRows);
  r.play(parsed(good));
  ASSERT_TRUE(settled(r, 1));
  ASSERT_TRUE(plays(r, first));

  std::atomic<bool> done{false};
  std::atomic<long> reads{0}, wrong{0};
  std::thread reader([&] {
    while (!done.load()) {
      const song_rerender::reading read(r);
      if (read.given() != 1) {
        wrong.fetch_add(1);
        continue;
      }
      const std::size_t i = std::size_t(reads.fetch_add(1) * 7919) % first.size();
      if (read.sound_at(i) != first[i]) wrong.fetch_add(1);
    }
  });
  const joined join{done, reader};
  r.play(parsed(bad));
  ASSERT_TRUE(settled(r, 1)) << "the song that is not finite is not handed over";
  const long reads_before = reads.load() + wrong.load();
  while (reads.load() + wrong.load() < reads_before + 100) std::this_thread::yield();
  done.store(true);
  reader.join();
  EXPECT_EQ(wrong.load(), 0) << "every read hears the song before it";
  EXPECT_TRUE(plays(r, first));
  EXPECT_EQ(r.progress().error,
            "the song's sound is not finite (NaN or infinite) from row 34 (3.70 s) on; the first value that is not "
            "finite comes from instrument 2 (hats), unit 6 (filter) (the song before it plays on)");

  r.play(parsed(next));
  ASSERT_TRUE(settled(r, 2));
  EXPECT_EQ(r.progress().error, "");
  EXPECT_TRUE(plays(r, after));
}

// The fixture song with only music track `track` playing: note `code` at row 0, held through
// row song_audition::kHeldRows - 1, then released; its first song_audition::kRows rows.
namespace {
std::vector<float> note_alone(const std::string& text, int track, int code) {
  song_text::song_file s = parsed(text);
  const std::size_t pattern = s.patterns.size() / show::kRowsPerPattern;
  s.patterns.resize(s.patterns.size() + show::kRowsPerPattern, vx::kNoteRelease);
  std::fill_n(s.patterns.end() - show::kRowsPerPattern, song_audition::kHeldRows, vx::kNoteHold);
  s.patterns[pattern * show::kRowsPerPattern] = std::uint8_t(code);
  std::fill(s.tracks.begin(), s.tracks.end(), 0);
  s.tracks[std::size_t(track) * show::kOrderPositions] = std::uint8_t(pattern);
  return rendered(s, song_audition::kRows);
}
}  // namespace

// Auditions asked for while the worker stands held in the middle of a render (the lead, the
// hats' noise, a tone through the reverb), and one while it is idle (the pad): each is that note rendered
// alone, bit for bit, and not silent; the song's render, resumed after them, ends as the render
// from row 0. A reader reads the auditions all along (ThreadSanitizer).
TEST(SongRerender, AnAuditionIsTheNoteAloneAndLeavesTheSongAsItWas) {
  const std::string text = song_file_text(FIXTURE_SONG);
  struct note {
    const char* what;
    int track, code;
  };
  const std::vector<note> notes = {{"the lead", 0, 52}, {"the hats", 2, 64}, {"tone 13", 13, 45}, {"the pad", 1, 60}};
  // Rendered before the worker starts: the synthesizer is then the worker's alone.
  std::vector<std::vector<float>> alone;
  for (const note& n : notes) alone.push_back(note_alone(text, n.track, n.code));
  const std::vector<float> song = rendered(parsed(text));
  song_rerender r(kRows);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, wrong{0};
  std::thread reader;
  const joined join{done, reader};
  reader = std::thread([&] {
    std::size_t at = 0;
    while (!done.load()) {
      const song_rerender::listening a(r);
      if (!a.ready()) continue;
      at = (at + 7919) % a.sound_floats();
      if (!std::isfinite(a.sound_at(at))) wrong.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  const auto hears = [&](std::size_t which) {
    const note& n = notes[which];
    SCOPED_TRACE(n.what);
    const int before = r.progress().auditions;
    r.audition(n.track, n.code);
    ASSERT_TRUE(until(r, [&](const song_rerender::status& s) { return s.auditions == before + 1; }));
    const std::vector<float>& expected = alone[which];
    const song_rerender::listening a(r);
    ASSERT_TRUE(a.ready());
    EXPECT_EQ(a.number(), before + 1);
    ASSERT_EQ(a.sound_floats(), expected.size());
    bool same = true;
    for (std::size_t i = 0; i < expected.size() && same; ++i) same = a.sound_at(i) == expected[i];
    EXPECT_TRUE(same);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](float v) { return v != 0.0f; }));
  };

  r.set_play_row(kRows);
  r.hold_before_row(70);
  r.play(parsed(text));
  ASSERT_TRUE(held_at(r, 70));
  for (std::size_t which = 0; which + 1 < notes.size(); ++which) hears(which);
  r.hold_before_row(-1);
  ASSERT_TRUE(settled(r, 1));
  EXPECT_TRUE(plays(r, song)) << "the song's render is the render from row 0";
  hears(notes.size() - 1);  // the worker idle
  done.store(true);
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}
