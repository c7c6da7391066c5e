// The files the studio plays from, watched for changes: a change of size or modification time
// since the last look counts as a save.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

struct watched_file {
  std::string path;
  std::int64_t size = -1;
  std::timespec modified{};
};

// Notes the file's present size and time; true when they differ from the last look (the first
// look included).
bool watched_file_changed(watched_file& file);
