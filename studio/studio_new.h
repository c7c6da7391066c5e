// introtool studio --new DIR: a folder of the show's editable sources (the keys file, the
// shader and the song) for an author to start from, copied from the folder that introtool's package (or
// build) keeps them in: SOURCES_FOLDER below, beside introtool's own folder.
#pragma once
#include <string>

// The editable sources' folder relative to the folder introtool runs from: /usr/games/introtool
// finds /usr/share/games/intro, build/tools/introtool the build's copy in build/share/games/intro.
inline constexpr const char* kStudioSourcesFromProgram = "../share/games/intro";
// The file names of the editable sources there and in DIR.
inline constexpr const char* kStudioKeysName = "keys.txt";
inline constexpr const char* kStudioShaderName = "shader.glsl";
inline constexpr const char* kStudioSongName = "song.txt";
inline constexpr const char* kStudioSourceNames[] = {kStudioKeysName, kStudioShaderName, kStudioSongName};

// The sources' folder of the running introtool (from /proc/self/exe).
std::string studio_sources_folder();

// Copies kStudioSourceNames from `sources` into `dir`, which is made if it does
// not exist (its parent must). Refuses, before writing anything, when `dir` already holds any of those names. Each
// copy is made whole under a temporary name, then all are put in place, none over a name taken
// meanwhile; on any failure (a full disk too) nothing made is left. Returns true, or false with
// `error` set to one line.
bool studio_new_folder(const std::string& sources, const std::string& dir, std::string& error);
