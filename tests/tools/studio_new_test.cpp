// studio --new's copying of the editable sources into an author's folder: both files, into a
// folder made if missing, never over an existing file, and nothing left behind on a refusal.
#include "studio/studio_new.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// The build keeps the sources where its introtool finds them, as the package does.
TEST(StudioSources, TheBuildKeepsThemBesideIntrotool) {
  const fs::path sources = fs::path(INTROTOOL_PATH).parent_path() / kStudioSourcesFromProgram;
  EXPECT_EQ(file_text(sources / kStudioKeysName), file_text(SOURCE_DIR "/tracks/keys.txt"));
  EXPECT_EQ(file_text(sources / kStudioShaderName), file_text(SOURCE_DIR "/visuals/shader.glsl"));
  EXPECT_EQ(file_text(sources / kStudioSongName), file_text(SOURCE_DIR "/synth/song.txt"));
}

}  // namespace
