// The studio's saves on their own: a save replaces the file only while it holds what the studio
// read or wrote there last (whatever an outside program did meanwhile, a broken save or a FIFO
// included), through the safe writer (the mode kept, a link written through); a failed rename
// leaves nothing behind; and the copy of unsaved edits goes into a new file of its own, never
// over anything, through a link or into a FIFO.
#include "studio/file_save.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLoaded = "zoom 0 1 linear\n";
constexpr const char* kStudio = "zoom 0 3 linear\n";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Each name in the folder with what it holds (not following links), and a regular file's bytes.
std::map<std::string, std::pair<fs::file_type, std::string>> contents_of(const fs::path& dir) {
  std::map<std::string, std::pair<fs::file_type, std::string>> contents;
  for (const std::string& name : names_in(dir)) {
    const fs::file_type type = fs::symlink_status(dir / name).type();
    contents[name] = {type, type == fs::file_type::regular ? file_text(dir / name) : ""};
  }
  return contents;
}

class FileSave : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("file_save_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    keys_ = dir_ / "keys.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The keys file as the studio has just loaded it.
  watched_file loaded(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    watched_file file;
    file.path = path.string();
    watched_file_changed(file);
    std::string bytes, read, error;
    EXPECT_TRUE(watched_file_read(file, bytes, read, error)) << error;
    file.known = bytes;
    return file;
  }
  fs::path dir_, keys_;
};

// Written through the safe writer: the mode kept, a symbolic link written through to its target.
TEST_F(FileSave, KeepsModeAndLink) {
  const fs::path link = dir_ / "link.txt";
  watched_file target = loaded(keys_, "old\n");
  fs::permissions(keys_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(keys_, link);
  watched_file through_link = target;
  through_link.path = link.string();
  std::string error;
  ASSERT_EQ(watched_file_save(through_link, "new\n", error), save_result::saved) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_text(keys_), "new\n");
  EXPECT_EQ(fs::status(keys_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  watched_file nowhere;
  nowhere.path = (dir_ / "no_folder" / "keys.txt").string();
  EXPECT_EQ(watched_file_save(nowhere, "x", error), save_result::failed);
  EXPECT_NE(error.find("no_folder"), std::string::npos) << error;
}

// What an outside program does between the studio's load and its save. A save over a change
// is refused, the file left as the outside program made it; a second save replaces just that
// change. What is not a change (the same bytes under a new inode, new times) is saved over.
TEST_F(FileSave, NeverReplacesAnOutsideChangeUnseen) {
  const auto append = [](const fs::path& p, const char* line) { std::ofstream(p, std::ios::app) << line; };
  const auto replace = [](const fs::path& p, const std::string& text) {
    std::ofstream(p.string() + ".new", std::ios::binary) << text;
    fs::rename(p.string() + ".new", p);
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> outside;
    save_result first;
  } cases[] = {
      {"nothing", [](const fs::path&) {}, save_result::saved},
      {"a line appended in place", [&](const fs::path& p) { append(p, "# outside save\n"); }, save_result::changed_on_disk},
      {"a broken line appended", [&](const fs::path& p) { append(p, "cam#x 300 oops linear\n"); },
       save_result::changed_on_disk},
      {"an editor's save, renamed over it", [&](const fs::path& p) { replace(p, "zoom 0 2 linear\n"); },
       save_result::changed_on_disk},
      {"the same bytes at once, in place", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << kLoaded; },
       save_result::saved},
      {"removed", [](const fs::path& p) { fs::remove(p); }, save_result::changed_on_disk},
      {"the same bytes renamed over it", [&](const fs::path& p) { replace(p, kLoaded); }, save_result::saved},
      {"new times only", [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1)); },
       save_result::saved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    watched_file file = loaded(keys_, kLoaded);
    c.outside(keys_);
    const bool had_file = fs::exists(keys_);
    const std::string outside = file_text(keys_);
    std::string error;
    ASSERT_EQ(watched_file_save(file, kStudio, error), c.first) << error;
    EXPECT_EQ(names_in(dir_), had_file || c.first == save_result::saved ? std::set<std::string>{"keys.txt"}
                                                                         : std::set<std::string>{})
        << "no temporary file left";
    if (c.first == save_result::changed_on_disk) {
      EXPECT_EQ(file_text(keys_), outside) << "the outside change is kept";
      // Changed once more: refused again.
      append(keys_, "# again\n");
      EXPECT_EQ(watched_file_save(file, kStudio, error), save_result::changed_on_disk);
      EXPECT_EQ(file_text(keys_), (had_file ? outside : "") + "# again\n");
      EXPECT_EQ(watched_file_save(file, kStudio, error), save_result::saved) << error;
    }
    EXPECT_EQ(file_text(keys_), kStudio);
    EXPECT_EQ(file.known, kStudio);
    EXPECT_FALSE(watched_file_changed(file)) << "the studio's own save is no outside change";
    fs::remove(keys_);
  }
}

// A FIFO or a folder put in the keys file's place is neither waited on nor replaced: a save
// fails in one line, however often it is tried.
TEST_F(FileSave, RefusesWhatIsNotARegularFile) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
    std::string says;
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo,
       "' is not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    watched_file file = loaded(keys_, kLoaded);
    fs::remove(keys_);
    c.make(keys_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string error;
      EXPECT_EQ(watched_file_save(file, kStudio, error), save_result::failed);
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(fs::symlink_status(keys_).type(), c.type);
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"keys.txt"});
    fs::remove(keys_);
  }
}

// A rename that fails (the keys file is a mount point: EBUSY) is reported in one line, and
// leaves the file as it was and no temporary file beside it.
TEST_F(FileSave, FailedRenameLeavesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root (as in CI)";
  watched_file file = loaded(keys_, kLoaded);
  const fs::path same = dir_ / "same.txt";
  std::ofstream(same, std::ios::binary) << kLoaded;
  ASSERT_EQ(mount(same.c_str(), keys_.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  std::string error;
  EXPECT_EQ(watched_file_save(file, kStudio, error), save_result::failed);
  EXPECT_EQ(error, "cannot write '" + keys_.string() + "': Device or resource busy");
  EXPECT_EQ(file_text(keys_), kLoaded);
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"keys.txt", "same.txt"}));
  EXPECT_EQ(file.known, kLoaded);
  ASSERT_EQ(umount(keys_.c_str()), 0);
}

// The copy of unsaved edits: PATH.unsaved, or the first free PATH.unsaved.N where something is
// there already, which is left as it was (a planted link's target unwritten, a FIFO not waited on).
TEST_F(FileSave, UnsavedCopyGoesIntoANewFileOfItsOwn) {
  const fs::path unsaved = keys_.string() + ".unsaved", target = dir_ / "target";
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string written;
  } cases[] = {
      {"nothing there", [] {}, unsaved.string()},
      {"an earlier copy", [&] { std::ofstream(unsaved) << "earlier"; }, unsaved.string() + ".1"},
      {"two earlier copies",
       [&] {
         std::ofstream(unsaved) << "earlier";
         std::ofstream(unsaved.string() + ".1") << "earlier";
       },
       unsaved.string() + ".2"},
      {"a link to a file", [&] { fs::create_symlink(target, unsaved); }, unsaved.string() + ".1"},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "nowhere", unsaved); }, unsaved.string() + ".1"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(unsaved.c_str(), 0600), 0); }, unsaved.string() + ".1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(target) << "target";
    c.plant();
    const auto before = contents_of(dir_);
    std::string written, error;
    ASSERT_TRUE(unsaved_copy_write(keys_.string(), kStudio, written, error)) << error;
    EXPECT_EQ(written, c.written);
    auto after = contents_of(dir_);
    EXPECT_EQ(after[fs::path(written).filename().string()], std::pair(fs::file_type::regular, std::string(kStudio)));
    after.erase(fs::path(written).filename().string());
    EXPECT_EQ(after, before) << "nothing else made, changed or removed";
    for (const std::string& name : names_in(dir_)) fs::remove(dir_ / name);
  }
  std::string written, error;
  EXPECT_FALSE(unsaved_copy_write((dir_ / "no_folder" / "keys.txt").string(), kStudio, written, error));
  EXPECT_EQ(error, "cannot write '" + (dir_ / "no_folder" / "keys.txt.unsaved").string() + "': No such file or directory");
}

}  // namespace
