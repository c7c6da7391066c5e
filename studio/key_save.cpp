// Saving the keys text through the safe writer, to a symbolic link's target.
#include "studio/key_save.h"

#include <filesystem>

#include "cli/output_file.h"

bool save_keys_text(const std::string& path, const std::string& text, std::string& error) {
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::canonical(path, ignored);
  output_file out;
  if (!output_open(out, target.empty() ? path : target.string(), error)) return false;
  if (!output_write(out, text.data(), text.size(), error)) {
    output_discard(out);
    return false;
  }
  return output_commit(out, error);
}

std::string unsaved_keys_path(const std::string& path) { return path + ".unsaved"; }
