// The unsaved keys text, shared with the signal thread under a lock.
#include "studio/studio_unsaved.h"

#include <mutex>

#include "studio/key_save.h"
#include "cli/interruption.h"

namespace {

struct {
  std::mutex lock;
  std::string keys_path;
  std::string text;  // empty: nothing unsaved
} unsaved;

std::string write_unsaved() {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  if (unsaved.text.empty()) return "";
  const std::string path = unsaved_keys_path(unsaved.keys_path);
  std::string error;
  if (!save_keys_text(path, unsaved.text, error)) return "; the unsaved edits are lost: " + error;
  return "; unsaved edits written to " + path;
}

}  // namespace

void studio_unsaved_install() { interruption_final_step(write_unsaved); }

void studio_unsaved_keep(const std::string& keys_path, std::string text) {
  std::lock_guard<std::mutex> hold(unsaved.lock);
  unsaved.keys_path = keys_path;
  unsaved.text = std::move(text);
}
