// Copying the show's editable sources into an author's new folder, never over a file.
#include "studio/studio_new.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/cli_report.h"

namespace fs = std::filesystem;

std::string studio_sources_folder() {
  std::error_code failed;
  const fs::path program = fs::read_symlink("/proc/self/exe", failed);
  return failed ? std::string(kStudioSourcesFromProgram)
                : (program.parent_path() / kStudioSourcesFromProgram).lexically_normal().string();
}

bool studio_new_folder(const std::string& sources, const std::string& dir, std::string& error) {
  const auto& names = kStudioSourceNames;
  for (const char* name : names) {
    if (access((fs::path(sources) / name).c_str(), R_OK) != 0) {
      error = "no editable " + std::string(name) + " in " + cli_quoted(sources) + " to start from";
      return false;
    }
    std::error_code failed;
    if (fs::symlink_status(fs::path(dir) / name, failed).type() != fs::file_type::not_found) {
      error = cli_quoted((fs::path(dir) / name).string()) + " already exists; name a folder without " + kStudioKeysName +
              ", " + kStudioShaderName + " and " + kStudioSongName;
      return false;
    }
  }
  std::error_code failed;
  const bool made = fs::create_directory(dir, failed);
  if (failed) {
    error = "cannot make the folder " + cli_quoted(dir) + ": " + failed.message();
    return false;
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (fs::copy_file(fs::path(sources) / names[i], fs::path(dir) / names[i], fs::copy_options::none, failed)) continue;
    error = "cannot copy " + std::string(names[i]) + " into " + cli_quoted(dir) + ": " + failed.message();
    for (std::size_t j = 0; j < i; ++j) fs::remove(fs::path(dir) / names[j], failed);
    if (made) fs::remove(dir, failed);
    return false;
  }
  return true;
}
