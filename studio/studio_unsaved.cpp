// The unsaved text of each file the studio edits, shared with the signal thread (and the X
// connection's error handler) under a lock.
#include "studio/studio_unsaved.h"

#include <mutex>
#include <utility>
#include <vector>

#include "cli/interruption.h"
#include "studio/file_save.h"

namespace {

struct {
  std::mutex lock;
  std::vector<std::pair<std::string, std::string>> texts;  // path, text; no entry: nothing unsaved
} unsaved;

}  // namespace

void studio_unsaved_install() { interruption_final_step(studio_unsaved_write); }

void studio_unsaved_keep(const std::string& path, std::string text) {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  std::erase_if(unsaved.texts, [&](const auto& entry) { return entry.first == path; });
  if (!text.empty()) unsaved.texts.emplace_back(path, std::move(text));
}

std::string studio_unsaved_write() {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  std::string written_to, lost;
  for (const auto& [path, text] : unsaved.texts) {
    std::string written, error;
    if (unsaved_copy_write(path, text, written, error))
      written_to += (written_to.empty() ? "" : ", ") + written;
    else
      lost += "; the unsaved edits of " + path + " are lost: " + error;
  }
  unsaved.texts.clear();
  return (written_to.empty() ? "" : "; unsaved edits written to " + written_to) + lost;
}
