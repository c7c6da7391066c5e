// The studio's song: the song file read, then saved with a note changed, is rendered and heard
// while an audio thread reads it as the studio's feed does (run under ThreadSanitizer too); the
// level column and the sync values follow the song handed over, at the row played; a broken
// save shows its error and the song heard stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "studio/studio_song.h"
#include "synth/render.h"
#include "tests/song/song_edits.h"
#include "tracks/eval_tracks.h"
#include "tracks/syncbuf.h"

namespace fs = std::filesystem;

namespace {

using song_test::edited;
using song_test::parsed;
using song_test::song_file_text;

constexpr int kRows = 96;      // rows of each song rendered here (checkpoints at rows 0 and 64)
constexpr int kPlayRow = 80;   // the row played when the note edit is saved
constexpr std::size_t kRowFloats = std::size_t(show::kFramesPerRow) * show::kChannels;

struct rendering {
  std::vector<float> peaks, sync;
};

// The first kRows rows of a song rendered from row 0: each row's peak and the sync records.
rendering rendered(const std::string& text) {
  const song_text::song_file file = parsed(text);
  std::vector<float> sound(kRows * kRowFloats);
  rendering r;
  r.sync.assign(std::size_t(show::kSyncRecords) * show::kSyncUnits, 0.0f);
  const vx::song song = file.song();  // read by the synthesizer while it renders
  vx::begin_song(song, sound.data(), r.sync.data(), r.sync.size());
  vx::render_rows(kRows);
  r.peaks.assign(show::kRows, 0.0f);
  for (std::size_t i = 0; i < sound.size(); ++i) r.peaks[i / kRowFloats] = std::max(r.peaks[i / kRowFloats], std::abs(sound[i]));
  return r;
}

// Writes a file as an editor saves it: a new file renamed over the old one.
void save(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".new";
  std::ofstream(temporary, std::ios::binary) << text;
  fs::rename(temporary, path);
}

// The studio's loop at `row` (the song followed, the sync values read as the grid does) until
// `done` holds, with a generous deadline.
bool follow_until(studio_song& song, int row, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    studio_song_follow(song, row);
    float sync[show::kSyncUnits];
    studio_song_sync_record(song, tracks::row_play_position(float(row)), sync);
    std::this_thread::yield();
  }
  return done();
}

// What the studio shows of the song played equals `expected`: every row's level, and the sync
// record of each row's first frame.
void shows(studio_song& song, const rendering& expected) {
  EXPECT_EQ(song.levels, expected.peaks);
  for (int row = 0; row < kRows; ++row) {
    float sync[show::kSyncUnits];
    const std::uint32_t position = tracks::row_play_position(float(row));
    studio_song_sync_record(song, position, sync);
    for (int u = 0; u < show::kSyncUnits; ++u)
      ASSERT_EQ(sync[u], expected.sync[syncbuf_record_index(position) * show::kSyncUnits + std::size_t(u)]) << "row " << row;
  }
}

}  // namespace

TEST(StudioSong, ASavedSongIsHeardAtTheRowPlayedAndABrokenOneIsNot) {
  std::string error;
  const std::string text = song_file_text(FIXTURE_SONG);
  const std::string note_edit = edited(text, "\npattern 6 ", "45", "46");  // first played at row 64
  const rendering first = rendered(text), second = rendered(note_edit);
  ASSERT_NE(first.peaks, second.peaks);
  ASSERT_TRUE(std::any_of(first.sync.begin(), first.sync.end(), [](float v) { return v != 0; })) << "sync values to compare";

  const fs::path dir = fs::temp_directory_path() / ("studio_song_test." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "song.txt";
  save(path, text);
  {
    studio_song song(kRows);
    ASSERT_TRUE(studio_song_read(song, path.string(), error)) << error;
    // The audio thread: one reading a buffer, as the feed takes them.
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::thread feed([&] {
      std::size_t at = 0;
      while (!done.load()) {
        const song_rerender::reading read(song.songs);
        if (!read.ready()) continue;
        float buffer[1024];
        for (std::size_t i = 0; i < std::size(buffer); ++i) buffer[i] = read.sound_at((at + i) % read.sound_floats());
        at = (at + std::size(buffer)) % read.sound_floats();
        buffers.fetch_add(1);
      }
    });

    const auto heard = [&](int given) {
      return [&song, given] { return studio_song_playing(song) == given && !song.songs.progress().rendering; };
    };
    ASSERT_TRUE(follow_until(song, 0, heard(1)));
    follow_until(song, 0, [&] { return song.levels_whole; });
    shows(song, first);

    std::string message;
    EXPECT_FALSE(studio_song_check_file(song, message)) << "no save yet";
    save(path, note_edit);
    ASSERT_TRUE(studio_song_check_file(song, message));
    EXPECT_EQ(message, "song.txt saved: song 2");
    ASSERT_TRUE(follow_until(song, kPlayRow, heard(2)));
    follow_until(song, kPlayRow, [&] { return song.levels_whole; });
    EXPECT_EQ(song.songs.progress().from_row, 64) << "from the checkpoint before the note's first row";
    shows(song, second);

    save(path, edited(text, "instrument 0 lead", "decay=60", "decay=666"));
    ASSERT_TRUE(studio_song_check_file(song, message));
    EXPECT_EQ(song.error.rfind(path.string() + ":", 0), 0u) << song.error;
    EXPECT_NE(message.find(song.error), std::string::npos) << message;
    EXPECT_FALSE(song.songs.progress().rendering);
    follow_until(song, kPlayRow, [] { return true; });
    EXPECT_EQ(studio_song_playing(song), 2);
    shows(song, second);

    done.store(true);
    feed.join();
    EXPECT_GT(buffers.load(), 0);
  }
  fs::remove_all(dir);
}
