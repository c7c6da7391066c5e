// The files the studio plays from, watched for changes: a change of device, inode, size,
// modification time or status change time since the last look counts as a save (a renamed
// copy or a switched symbolic link too, and a change of permissions).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

struct watched_file {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = -1;
  std::timespec modified{}, changed{};
};

// Notes the file's present state; true when it differs from the last look (the first look
// included).
bool watched_file_changed(watched_file& file);
