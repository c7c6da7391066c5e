// Reading authors' keys, shader and song files for the offline commands.
#include "tools/authored_files.h"

#include "cli/cli_report.h"
#include "tracks/keys_text.h"
#include "visuals/shader_file.h"

// Reads keys, then shader, then song, each only when its path is given. The first failure returns
// its code and leaves the fields filled so far.
int authored_files_read(const char* keys_path, const char* shader_path, const char* song_path, authored_files& files) {
  std::string error;
  if (keys_path) {
    tracks::key_table keys;
    if (!tracks::read_keys_file(keys_path, keys, error)) return cli_input_error(error);
    files.keytracks = tracks::pack_keys(keys);
  }
  if (shader_path) {
    std::string text;
    if (!shader_file_read(shader_path, text, error)) return cli_input_error(error);
    // The path is kept so that a later build error can name the author's file.
    files.shader_text = std::move(text);
    files.shader_path = shader_path;
  }
  return authored_song_read(song_path, files.song);
}

int authored_files_open_frames(int width, int height, const authored_files& files) {
  std::string error;
  // A null pointer makes frame_render_open use the built-in shader.
  const std::string* shader_text = files.shader_text ? &*files.shader_text : nullptr;
  switch (frame_render_open(width, height, shader_text, error)) {
    case frame_render_open_result::opened: return 0;
    case frame_render_open_result::shader_fails:
      // An author's shader that fails is an input error naming their file; a built-in one that
      // fails is a plain failure.
      if (shader_text) return cli_input_error(shader_file_build_error(files.shader_path, error));
      return cli_failure(shader_file_build_error("the built-in shader.glsl", error));
    case frame_render_open_result::failed: return cli_failure(error);
  }
  // Reached only if the result is none of the three cases.
  return cli_failure(error);
}

frame_render_cursor authored_files_cursor(const authored_files& files) {
  frame_render_cursor cursor;
  // With no keys given, the cursor keeps its default tracks.
  if (files.keytracks) cursor.tracks = tracks::track_cursor(*files.keytracks);
  cursor.song = files.song.song();
  return cursor;
}
