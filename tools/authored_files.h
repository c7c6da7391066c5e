// The files an author gives `introtool frame` and `introtool video` in place of the built-in
// ones: --keys FILE (the choreography), --shader FILE (the fragment shader) and --song FILE.
//
//   authored_files files;
//   if (const int code = authored_files_read(keys_path, shader_path, song_path, files)) return code;
//   if (const int code = authored_files_open_frames(width, height, files)) return code;
//   frame_render_cursor cursor = authored_files_cursor(files);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/authored_song.h"
#include "tools/frame_render.h"

struct authored_files {
  std::optional<std::vector<std::uint8_t>> keytracks;  // the keys packed into a keyframe block
  std::optional<std::string> shader_text;
  std::string shader_path;
  authored_song song;
};

// What --keys and --shader do, for the help of each command that takes them.
inline constexpr const char* kKeysOptionHelp =
    "the keyframe tracks from FILE (as tracks/keys.txt) instead of the built-in ones";
inline constexpr const char* kShaderOptionHelp =
    "the fragment shader from FILE (as visuals/shader.glsl) instead of the built-in one; one that does not build "
    "is refused in one line, FILE:LINE: the shader does not build: and the driver's message";

// Reads and checks the files named (a null path keeps the built-in one). Returns 0, or prints
// one line naming the file ("FILE:LINE: what is wrong" for keys and song) and returns 2.
int authored_files_read(const char* keys_path, const char* shader_path, const char* song_path, authored_files& files);

// frame_render_open with the author's shader, if any. Returns 0; 2 with one line, "FILE:LINE: the
// shader does not build: MESSAGE", when it does not build; 1 on any other failure.
int authored_files_open_frames(int width, int height, const authored_files& files);

// A fresh frame cursor on the author's keys and song, if any; valid while `files` lives unmoved.
frame_render_cursor authored_files_cursor(const authored_files& files);
