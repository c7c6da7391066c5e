// The song re-renderer: a saved song is rendered beside the playing one and handed over once
// its render has passed the play row; every read sees one song's samples whole, while a reader
// thread reads all along (run under ThreadSanitizer too); a second save restarts the render; a
// broken song changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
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

constexpr int kRows = 96;  // rows of each song rendered here (checkpoints at rows 0 and 64)

// The first kRows rows of a song, rendered from row 0.
std::vector<float> rendered(const song_text::song_file& s) {
  std::vector<float> sound(std::size_t(kRows) * show::kFramesPerRow * show::kChannels);
  std::vector<float> sync(std::size_t(show::kSyncRecords) * show::kSyncUnits);
  const vx_song song = s.song();
  vx_begin_song(song, sound.data(), sync.data(), sync.size());
  vx_render_rows(kRows);
  return sound;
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
    std::thread reader([&] {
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

    // Two saves at once: the second restarts the render of the first, and only it is handed over
    // (at the song's end: the play row lies past it).
    r.set_play_row(kRows);
    {
      const std::lock_guard lock(song_of_mutex);
      song_of[3] = 2;
    }
    EXPECT_TRUE(r.load(saved("a.txt", songs[0]), error));
    EXPECT_TRUE(r.load(saved("b.txt", lead_edit), error));
    ASSERT_TRUE(settled(r, 3));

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
