// The studio's song: the song file's saves handed to the re-renderer, and the song handed over
// read back for the level column, the sync values and the status line.
#include "studio/studio_song.h"

#include <algorithm>
#include <cmath>

#include "tracks/syncbuf.h"

namespace {

// When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is
// returned; "songs/intro.txt" gives "intro.txt".
std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Each row spans kFramesPerRow * kChannels floats. Only rows whose sound is already rendered are
// taken, capped at the levels' size, so later rows keep their old peaks. `whole` records whether
// the render had ended.
void take_levels(studio_song& song, const song_rerender::reading& played, bool whole) {
  constexpr std::size_t kRowFloats = std::size_t(show::kFramesPerRow) * show::kChannels;
  const std::size_t rows = std::min(song.levels.size(), played.sound_floats() / kRowFloats);
  for (std::size_t row = 0; row < rows; ++row) {
    float peak = 0;
    for (std::size_t i = row * kRowFloats; i < (row + 1) * kRowFloats; ++i) peak = std::max(peak, std::abs(played.sound_at(i)));
    song.levels[row] = peak;
  }
  song.levels_song = played.song();
  song.levels_whole = whole;
}

}  // namespace

bool studio_song_read(studio_song& song, const std::string& path, std::string& error) {
  song.file.path = path;
  watched_file_changed(song.file);
  return song.songs.load(path, error);
}

// A broken save keeps `saves` unchanged and leaves the song before it playing. The message numbers
// songs as the title does, with the opening song as 1, so the first good save makes saves 1 and
// says "song 2".
bool studio_song_check_file(studio_song& song, std::string& message) {
  if (!watched_file_changed(song.file)) return false;
  std::string error;
  if (!song.songs.load(song.file.path, error)) {
    song.error = error;
    message = error + " (the song before it plays on)";
    return true;
  }
  song.error.clear();
  ++song.saves;
  message = file_name(song.file.path) + " saved: song " + std::to_string(song.saves + 1);
  return true;
}

void studio_song_hear(studio_song& song, song_text::song_file edited) { song.songs.play(std::move(edited)); }

void studio_song_audition(studio_song& song, int track, int code) { song.songs.audition(track, code); }

// Levels are taken once when another song is handed over, even mid-render, and once more after its
// render ends; a song already taken whole, or still rendering, is skipped.
bool studio_song_follow(studio_song& song, int row) {
  song.songs.set_play_row(row);
  const bool rendering = song.songs.progress().rendering;
  const song_rerender::reading played(song.songs);
  if (!played.ready() || (played.song() == song.levels_song && (song.levels_whole || rendering))) return false;
  take_levels(song, played, !rendering);
  return true;
}

int studio_song_playing(studio_song& song) {
  const song_rerender::reading played(song.songs);
  return played.ready() ? played.given() : 0;
}

// `out` must hold kSyncUnits floats: the record's units are read from index record * kSyncUnits.
void studio_song_sync_record(studio_song& song, std::uint32_t position, float* out) {
  const song_rerender::reading played(song.songs);
  const std::size_t first = std::size_t(syncbuf_record_index(position)) * show::kSyncUnits;
  for (int u = 0; u < show::kSyncUnits; ++u) out[u] = played.ready() ? played.sync_at(first + std::size_t(u)) : 0.0f;
}

// An error outranks any progress report.
std::string studio_song_progress(const studio_song& song) {
  const song_rerender::status s = song.songs.progress();
  if (!s.error.empty()) return "song not played: " + s.error;
  if (!s.rendering) return {};
  return "song rendered to row " + std::to_string(s.rows_rendered) + " of " + std::to_string(s.rows) + " (from row " +
         std::to_string(s.from_row) + "), " + (s.preview ? "preview" : "exact") + " playing";
}
