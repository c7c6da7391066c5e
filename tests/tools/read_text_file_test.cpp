// The limits of every author's text file (keys, shader, song): only a regular file, at most
// kMaxTextFileBytes, no NUL byte; a UTF-8 byte order mark and CRLF line ends are read as plain
// text. Each refusal is one line naming the file. A name switched to a FIFO is never waited on.
#include "common/read_text_file.h"

#include <gtest/gtest.h>

#include "tests/tools/flipping_link.h"
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ReadTextFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("read_text_file_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(ReadTextFile, ReadsTextAsWrittenOnAnySystem) {
  const struct {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"plain", "a\nb\n", "a\nb\n"},
      {"CRLF line ends", "a\r\nb\r\n", "a\nb\n"},
      {"a byte order mark", "\xEF\xBB\xBF" "a\n", "a\n"},
      {"both, and a lone CR kept", "\xEF\xBB\xBF" "a\r\nb\rc\r", "a\nb\rc\r"},
      {"empty", "", ""},
      {"at the limit", std::string(kMaxTextFileBytes, 'x'), std::string(kMaxTextFileBytes, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text, error;
    ASSERT_TRUE(read_text_file(write("good.txt", c.bytes), text, error)) << error;
    EXPECT_TRUE(text == c.text);
  }
}

TEST_F(ReadTextFile, RefusesWhatIsNotABoundedTextFile) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = write("big.txt", std::string(kMaxTextFileBytes + 1, 'x'));
  const std::string nul = write("nul.glsl", std::string("line 1\nline 2 \0 here\n", 21));
  const struct {
    std::string path, error;
  } cases[] = {
      {fifo, "cannot read " + fifo + ": not a regular file"},  // would block until a writer came
      {"/dev/zero", "cannot read /dev/zero: not a regular file"},  // would never end
      {dir_.string(), "cannot read " + dir_.string() + ": not a regular file"},
      {(dir_ / "missing").string(), "cannot read " + (dir_ / "missing").string() + ": No such file or directory"},
      {big, "cannot read " + big + ": larger than 4 MiB, the limit for a text file"},
      {nul, nul + ":2: a NUL byte, which a text file may not hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text, error;
    EXPECT_FALSE(read_text_file(c.path, text, error));
    EXPECT_EQ(error, c.error);
  }
}

// A symbolic link flipped between a regular file and a FIFO: each read gets the file or refuses
// the FIFO, and none waits on it (a look at the name, then an open, would now and then).
TEST_F(ReadTextFile, NeverWaitsOnANameFlippedToAFifo) {
  const std::string text = "zoom 0 1 linear\n";
  flipping_link link(dir_, text);
  long read = 0, refused = 0;
  EXPECT_TRUE(link.all_return(5000, [&] {
    std::string got, error;
    if (read_text_file(link.path(), got, error)) {
      EXPECT_EQ(got, text);
      ++read;
    } else {
      EXPECT_EQ(error, "cannot read " + link.path() + ": not a regular file");
      ++refused;
    }
  })) << "a read waited on the FIFO";
  EXPECT_GT(read, 0);
}

}  // namespace
