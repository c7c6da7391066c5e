// The unsaved texts of the keys file and the song file, shared with the signal thread under a lock.
#include "studio/studio_unsaved.h"

#include <map>
#include <mutex>

#include "studio/key_save.h"
#include "cli/interruption.h"

namespace {

struct {
  std::mutex lock;
  std::map<std::string, std::string> texts;  // by the file's path; none: nothing unsaved
} unsaved;

std::string write_unsaved() {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  std::string said;
  for (const auto& [file, text] : unsaved.texts) {
    const std::string path = unsaved_keys_path(file);
    std::string error;
    said += save_keys_text(path, text, error) ? "; unsaved edits written to " + path : "; the unsaved edits are lost: " + error;
  }
  return said;
}

}  // namespace

void studio_unsaved_install() { interruption_final_step(write_unsaved); }

void studio_unsaved_keep(const std::string& path, std::string text) {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  if (text.empty())
    unsaved.texts.erase(path);
  else
    unsaved.texts[path] = std::move(text);
}
