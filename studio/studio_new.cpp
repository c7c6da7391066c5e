// Copying the show's editable sources into an author's new folder, never over a file, and
// all of them or nothing.
#include "studio/studio_new.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli_report.h"
#include "cli/output_file.h"
#include "common/read_text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSources = std::size(kStudioSourceNames);

// Writes a copy of the source file `from` into `out` (opened on the copy's name).
bool copy_into(const std::string& from, output_file& out, std::string& error) {
  const int in = read_text_file_open(from, error);
  if (in < 0) return false;
  const int failed = output_copy_all(in, out.fd);
  close(in);
  if (failed) error = output_error(out.path, failed);
  return !failed;
}

}  // namespace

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
  // Each copy is made whole under a temporary name first; only then are they put in place, each
  // where nothing is by then. On a failure what was made goes again.
  output_file copies[kSources];
  std::size_t made_whole = 0, placed = 0;
  while (made_whole < kSources &&
         output_open(copies[made_whole], (fs::path(dir) / names[made_whole]).string(), error, output_kind::regular_file) &&
         copy_into((fs::path(sources) / names[made_whole]).string(), copies[made_whole], error))
    ++made_whole;
  while (made_whole == kSources && placed < kSources && output_commit(copies[placed], error, output_existing::kept))
    ++placed;
  if (placed == kSources) return true;
  for (output_file& copy : copies) output_discard(copy);
  for (std::size_t i = 0; i < placed; ++i) unlink((fs::path(dir) / names[i]).c_str());
  if (made) fs::remove(dir, failed);
  return false;
}
