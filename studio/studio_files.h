// The files the studio reads and saves. Each is watched for outside saves: a change of device,
// inode, size, modification time or status change time since the last look counts as a save
// (a renamed copy or a switched symbolic link too, and a change of permissions). Each also keeps
// what the studio knows it holds, which a save expects to find there still (file_save.h).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

struct watched_file {
  std::string path;
  // At the last look.
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = -1;
  std::timespec modified{}, changed{};
  // Its bytes when the studio last read or wrote them, or last told the author that they had
  // changed on disk; nothing when there was no regular file to read then.
  std::optional<std::string> known;
};

// Notes the file's present state; true when it differs from the last look (the first look
// included).
bool watched_file_changed(watched_file& file);

// Reads the file whole, without waiting on anything that is not a regular file: `bytes` as on
// disk (what `known` takes once the studio holds them) and `text` as read_text_file gives it.
// False with one line naming the file.
bool watched_file_read(const watched_file& file, std::string& bytes, std::string& text, std::string& error);

// What the file holds on disk now, in the terms of `known`.
std::optional<std::string> watched_file_on_disk(const watched_file& file);
