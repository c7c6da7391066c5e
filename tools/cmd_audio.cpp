// introtool audio: renders the built-in song offline and writes it as a WAV of 32-bit floats
// (the sound buffer's bytes unchanged) or as a 24-bit FLAC for sharing.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tools/commands.h"
#include "tools/progress_bar.h"
#include "tracks/syncbuf.h"

namespace {

void print_help(std::FILE* to) {
  std::fprintf(to,
               "usage: introtool audio OUT.wav | OUT.flac\n"
               "\n"
               "Renders the built-in song (%d rows, %.2f s) and writes it to OUT:\n"
               "  .wav   IEEE float32, 2 channels, %d Hz: the sound buffer's bytes unchanged\n"
               "  .flac  24-bit FLAC, 2 channels, %d Hz, for sharing (samples beyond +-1 clipped)\n"
               "The file appears only when complete.\n",
               show::kRows, double(show::kSongFrames) / show::kSampleRate, show::kSampleRate,
               show::kSampleRate);
}

bool ends_with(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void render() {
  vx_begin_song(vx_builtin_song(), soundbuf, syncbuf, std::size(syncbuf));
  constexpr int kRowsPerStep = 16;
  progress_bar progress(show::kRows, "rows");
  for (int done = 0; done < show::kRows;) {
    done += vx_render_rows(kRowsPerStep);
    progress.update(done);
  }
  progress.finish();
}

// Writes the rendered frames to a fresh file next to out and renames it to out when complete.
bool write_file(const std::string& out, int format) {
  std::string temp = out + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "introtool audio: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  SF_INFO info{};
  info.samplerate = show::kSampleRate;
  info.channels = show::kChannels;
  info.format = format;
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  bool ok = file != nullptr;
  if (ok) {
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ok = sf_writef_float(file, soundbuf, show::kSongFrames) == sf_count_t(show::kSongFrames);
    if (!ok) std::fprintf(stderr, "introtool audio: cannot write %s: %s\n", out.c_str(), sf_strerror(file));
    ok = sf_close(file) == 0 && ok;
  } else {
    std::fprintf(stderr, "introtool audio: cannot write %s: %s\n", out.c_str(), sf_strerror(nullptr));
    close(fd);
  }
  if (ok && std::rename(temp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "introtool audio: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace

int cmd_audio(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    print_help(stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "introtool audio: expected one output file, OUT.wav or OUT.flac (see --help)\n");
    return 2;
  }
  const std::string out = argv[1];
  int format;
  if (ends_with(out, ".wav"))
    format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  else if (ends_with(out, ".flac"))
    format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  else {
    std::fprintf(stderr, "introtool audio: %s: the file name must end in .wav or .flac\n", out.c_str());
    return 2;
  }
  // Fail on an unwritable folder before spending the render.
  const std::string folder = out.find('/') == std::string::npos ? "." : out.substr(0, out.rfind('/') + 1);
  if (access(folder.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "introtool audio: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
    return 1;
  }
  render();
  return write_file(out, format) ? 0 : 1;
}
