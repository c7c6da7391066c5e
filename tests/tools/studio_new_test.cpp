// studio --new's copying of the editable sources into an author's folder: every file, into a
// folder made if missing, never over an existing file, and nothing left behind on a refusal or
// on a full disk.
#include "studio/studio_new.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/tools/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class StudioNew : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("studio_new_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "sources");
    std::ofstream(dir_ / "sources" / kStudioKeysName) << "the keys\n";
    std::ofstream(dir_ / "sources" / kStudioShaderName) << "the shader\n";
    std::ofstream(dir_ / "sources" / kStudioSongName) << "the song\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(StudioNew, CopiesAllIntoAFolderMadeIfMissing) {
  fs::create_directory(dir_ / "existing");
  for (const fs::path& to : {dir_ / "made", dir_ / "existing"}) {
    SCOPED_TRACE(to.string());
    std::string error;
    ASSERT_TRUE(studio_new_folder((dir_ / "sources").string(), to.string(), error)) << error;
    EXPECT_EQ(file_text(to / kStudioKeysName), "the keys\n");
    EXPECT_EQ(file_text(to / kStudioShaderName), "the shader\n");
    EXPECT_EQ(file_text(to / kStudioSongName), "the song\n");
  }
}

// Each refusal is one line, and the folder is as it was (or not made).
TEST_F(StudioNew, RefusesToOverwriteOrToStartFromNothing) {
  fs::create_directory(dir_ / "has_shader");
  std::ofstream(dir_ / "has_shader" / kStudioShaderName) << "mine\n";
  fs::create_directory(dir_ / "has_link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "has_link" / kStudioKeysName);
  std::ofstream(dir_ / "a_file") << "a file\n";
  const struct {
    fs::path sources, to;
    std::string says;
  } cases[] = {
      {dir_ / "sources", dir_ / "has_shader", "/has_shader/shader.glsl' already exists"},
      {dir_ / "sources", dir_ / "has_link", "/has_link/keys.txt' already exists"},
      {dir_ / "sources", dir_ / "a_file", "cannot make the folder"},
      {dir_ / "sources", dir_ / "missing_parent" / "new", "cannot make the folder"},
      {dir_ / "no_sources", dir_ / "new", "no editable keys.txt in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.string());
    std::string error;
    EXPECT_FALSE(studio_new_folder(c.sources.string(), c.to.string(), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_EQ(file_text(dir_ / "has_shader" / kStudioShaderName), "mine\n");
  EXPECT_FALSE(fs::exists(dir_ / "has_shader" / kStudioKeysName));
  EXPECT_FALSE(fs::exists(dir_ / "has_link" / kStudioShaderName));
  EXPECT_FALSE(fs::exists(dir_ / "has_link" / kStudioSongName));
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  EXPECT_EQ(file_text(dir_ / "a_file"), "a file\n");
}

// A small tmpfs of the test's own, mounted on `at` (which needs root, as in CI) and unmounted
// when this goes away.
class small_disk {
 public:
  small_disk(const fs::path& at, const char* size) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~small_disk() {
    if (mounted_) umount(at_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  std::set<std::string> names(const fs::path& under) const {
    std::set<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(under))
      found.insert(fs::relative(e.path(), at_).string());
    return found;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

// On a full disk nothing made is left: not the folder made for the copies, and in a folder that
// was there, none of the copies, whole or not. The song is larger than the disk.
TEST_F(StudioNew, FullDiskLeavesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root (as in CI)";
  small_disk disk(dir_ / "disk", "64k");
  ASSERT_TRUE(disk.mounted()) << disk.why();
  std::ofstream(dir_ / "sources" / kStudioSongName) << std::string(256 << 10, 'x');
  fs::create_directory(dir_ / "disk" / "existing");
  for (const fs::path& to : {dir_ / "disk" / "made", dir_ / "disk" / "existing"}) {
    SCOPED_TRACE(to.string());
    std::string error;
    EXPECT_FALSE(studio_new_folder((dir_ / "sources").string(), to.string(), error));
    EXPECT_EQ(error, "cannot write '" + (to / kStudioSongName).string() + "': No space left on device");
  }
  EXPECT_EQ(disk.names(dir_ / "disk"), std::set<std::string>{"existing"});
}

// introtool studio --new on a full disk: one line, exit code 2, no folder left (the build's
// sources are larger than the disk).
TEST(StudioNewCommand, FullDiskLeavesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root (as in CI)";
  const fs::path dir = fs::temp_directory_path() / ("studio_new_command_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    small_disk disk(dir / "disk", "16k");
    ASSERT_TRUE(disk.mounted()) << disk.why();
    const fs::path to = dir / "disk" / "new";
    const run_result r = run_program({INTROTOOL_PATH, "studio", "--new", to.string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("introtool studio: cannot write '" + to.string() + "/", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("': No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(disk.names(dir / "disk"), std::set<std::string>{});
  }
  fs::remove_all(dir);
}

// The build keeps the sources where its introtool finds them, as the package does.
TEST(StudioSources, TheBuildKeepsThemBesideIntrotool) {
  const fs::path sources = fs::path(INTROTOOL_PATH).parent_path() / kStudioSourcesFromProgram;
  EXPECT_EQ(file_text(sources / kStudioKeysName), file_text(SOURCE_DIR "/tracks/keys.txt"));
  EXPECT_EQ(file_text(sources / kStudioShaderName), file_text(SOURCE_DIR "/visuals/shader.glsl"));
  EXPECT_EQ(file_text(sources / kStudioSongName), file_text(SOURCE_DIR "/synth/song.txt"));
}

}  // namespace
