// introtool audio: renders the built-in song offline and writes it as a WAV of 32-bit floats
// (the sound buffer's bytes unchanged) or as a 24-bit FLAC for sharing.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tools/cli_options.h"
#include "tools/cli_report.h"
#include "tools/commands.h"
#include "tools/output_file.h"
#include "tools/progress_bar.h"

namespace {

constexpr int kRowsPerStep = 16;

void print_help() {
  std::printf(
      "usage: introtool audio OUT.wav | OUT.flac\n"
      "\n"
      "Renders the built-in song (%d rows, %.2f s) and writes it to OUT:\n"
      "  .wav   IEEE float32, 2 channels, %d Hz: the sound buffer's bytes unchanged\n"
      "  .flac  24-bit FLAC, 2 channels, %d Hz, for sharing (samples beyond +-1 clipped)\n"
      "The file appears only when complete.\n",
      show::kRows, double(show::kSongFrames) / show::kSampleRate, show::kSampleRate, show::kSampleRate);
}

bool ends_with(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void render() {
  vx_begin_builtin_song();
  progress_bar progress(show::kRows, "rows");
  for (int done = 0; done < show::kRows;) {
    done += vx_render_rows(kRowsPerStep);
    progress.update(done);
  }
  progress.finish();
}

// libsndfile writes through these, so that a failed write keeps the system's reason.
struct sound_sink {
  output_file* out;
  int failed;  // the first write's error number, 0 while none failed
};

sf_count_t sink_length(void* user) {
  struct stat st {};
  return fstat(static_cast<sound_sink*>(user)->out->fd, &st) == 0 ? sf_count_t(st.st_size) : 0;
}
sf_count_t sink_seek(sf_count_t offset, int whence, void* user) {
  return lseek(static_cast<sound_sink*>(user)->out->fd, off_t(offset), whence);
}
sf_count_t sink_read(void* data, sf_count_t bytes, void* user) {
  return read(static_cast<sound_sink*>(user)->out->fd, data, std::size_t(bytes));
}
sf_count_t sink_write(const void* data, sf_count_t bytes, void* user) {
  auto* sink = static_cast<sound_sink*>(user);
  const int failed = write_all(sink->out->fd, data, std::size_t(bytes));
  if (failed && !sink->failed) sink->failed = failed;
  return failed ? 0 : bytes;
}
sf_count_t sink_tell(void* user) { return lseek(static_cast<sound_sink*>(user)->out->fd, 0, SEEK_CUR); }

// Encodes the rendered song into `out`; false with `error` set on failure.
bool encode(output_file& out, int format, std::string& error) {
  SF_VIRTUAL_IO io = {sink_length, sink_seek, sink_read, sink_write, sink_tell};
  sound_sink sink{&out, 0};
  SF_INFO info{};
  info.samplerate = show::kSampleRate;
  info.channels = show::kChannels;
  info.format = format;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  bool ok = file != nullptr;
  if (ok) {
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ok = sf_writef_float(file, soundbuf, show::kSongFrames) == sf_count_t(show::kSongFrames);
  }
  const std::string reason = sf_strerror(file);
  if (file && sf_close(file) != 0) ok = false;
  if (!ok) error = sink.failed ? output_error(out.path, sink.failed) : "cannot write " + cli_quoted(out.path) + ": " + reason;
  return ok && !sink.failed;
}

}  // namespace

int cmd_audio(int argc, char** argv) {
  cli_args args;
  if (const int code = cli_split_options(argc, argv, {}, args)) return code;
  if (args.help) {
    print_help();
    return cli_stdout_done();
  }
  if (args.operands.size() != 1) return cli_usage_error("expected one output file, OUT.wav or OUT.flac");
  const std::string& path = args.operands[0];
  int format;
  if (ends_with(path, ".wav"))
    format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  else if (ends_with(path, ".flac"))
    format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  else
    return cli_usage_error(cli_quoted(path) + ": the file name must end in .wav or .flac");
  std::string error;
  if (!output_check(path, output_kind::any, error)) return cli_usage_error(error);

  output_file out;
  if (!output_open(out, path, error)) return cli_failure(error);
  render();
  if (!encode(out, format, error)) {
    output_discard(out);
    return cli_failure(error);
  }
  return output_commit(out, error) ? 0 : cli_failure(error);
}
