// introtool audio: renders the built-in song (or a song file) offline and writes it as a WAV of
// 32-bit floats (the sound buffer's bytes unchanged) or as a 24-bit FLAC for sharing.
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tools/authored_song.h"
#include "cli/cli_command.h"
#include "cli/cli_report.h"
#include "tools/commands.h"
#include "cli/output_file.h"
#include "tools/progress_bar.h"

namespace {

constexpr int kRowsPerStep = 16;

enum class sound_format { wav, flac };

bool ends_with(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void render(const vx::song& song) {
  vx::begin_show_song(song);
  progress_bar progress(show::kRows, "rows");
  for (int done = 0; done < show::kRows;) {
    done += vx::render_rows(kRowsPerStep);
    progress.update(done);
  }
  progress.finish();
}

// A WAV of IEEE floats: RIFF, "fmt ", "fact" and "data" chunks, little-endian. Every size is
// known before the first sample, since the song's length is fixed, so the file is written
// straight through and never seeks back: a pipe gets the same bytes as a file.
static_assert(std::endian::native == std::endian::little, "the sound buffer's floats are written as they are");

void put_u16(std::string& out, std::uint16_t v) { out.append({char(v & 0xff), char(v >> 8)}); }
void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += char((v >> shift) & 0xff);
}

std::string wav_header() {
  constexpr std::uint16_t kIeeeFloat = 3, kBitsPerSample = 32;
  constexpr std::uint32_t kFrameBytes = show::kChannels * kBitsPerSample / 8;
  constexpr std::uint32_t kDataBytes = std::uint32_t(show::kSongFrames) * kFrameBytes;
  std::string h = "RIFF";
  put_u32(h, 0);  // set below, once the header's length is known
  h += "WAVEfmt ";
  put_u32(h, 18);
  put_u16(h, kIeeeFloat);
  put_u16(h, show::kChannels);
  put_u32(h, show::kSampleRate);
  put_u32(h, show::kSampleRate * kFrameBytes);
  put_u16(h, kFrameBytes);
  put_u16(h, kBitsPerSample);
  put_u16(h, 0);  // no format-specific bytes follow (a format other than PCM must say so)
  h += "fact";
  put_u32(h, 4);
  put_u32(h, std::uint32_t(show::kSongFrames));
  h += "data";
  put_u32(h, kDataBytes);
  std::string riff_size;
  put_u32(riff_size, std::uint32_t(h.size() - 8 + kDataBytes));
  h.replace(4, 4, riff_size);
  return h;
}

bool write_wav(output_file& out, std::string& error) {
  const std::string header = wav_header();
  return output_write(out, header.data(), header.size(), error) &&
         output_write(out, soundbuf, std::size_t(show::kSongFrames) * show::kChannels * sizeof(float), error);
}

// libsndfile encodes the FLAC into memory, where it can seek back to fill in the header's
// sample count and MD5 once the last frame is encoded; the finished bytes are then written
// straight through, so a pipe or a descriptor gets the same complete file as a regular file.
struct memory_file {
  std::string bytes;
  std::size_t at = 0;
};

sf_count_t memory_length(void* user) { return sf_count_t(static_cast<memory_file*>(user)->bytes.size()); }
sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<memory_file*>(user);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? sf_count_t(file->at)
                                               : sf_count_t(file->bytes.size());
  if (base + offset < 0) return -1;
  file->at = std::size_t(base + offset);
  return sf_count_t(file->at);
}
sf_count_t memory_read(void* data, sf_count_t bytes, void* user) {
  auto* file = static_cast<memory_file*>(user);
  const std::size_t left = file->at < file->bytes.size() ? file->bytes.size() - file->at : 0;
  const std::size_t got = std::min(std::size_t(bytes), left);
  std::memcpy(data, file->bytes.data() + file->at, got);
  file->at += got;
  return sf_count_t(got);
}
sf_count_t memory_write(const void* data, sf_count_t bytes, void* user) {
  auto* file = static_cast<memory_file*>(user);
  if (file->at + std::size_t(bytes) > file->bytes.size()) file->bytes.resize(file->at + std::size_t(bytes));
  std::memcpy(file->bytes.data() + file->at, data, std::size_t(bytes));
  file->at += std::size_t(bytes);
  return bytes;
}
sf_count_t memory_tell(void* user) { return sf_count_t(static_cast<memory_file*>(user)->at); }

bool write_flac(output_file& out, std::string& error) {
  SF_VIRTUAL_IO io = {memory_length, memory_seek, memory_read, memory_write, memory_tell};
  memory_file encoded;
  SF_INFO info{};
  info.samplerate = show::kSampleRate;
  info.channels = show::kChannels;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &encoded);
  bool ok = file != nullptr;
  sf_count_t written = 0;
  if (ok) {
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    written = sf_writef_float(file, soundbuf, show::kSongFrames);
    ok = written == sf_count_t(show::kSongFrames);
  }
  // libsndfile sets no error of its own when the encoder refuses frames: say how far it got.
  const std::string reason = !file || sf_error(file) != SF_ERR_NO_ERROR
                                 ? sf_strerror(file)
                                 : "the encoder took " + std::to_string(written) + " of " +
                                       std::to_string(show::kSongFrames) + " frames";
  if (file && sf_close(file) != 0) ok = false;
  if (!ok) {
    error = "cannot encode " + cli_quoted(out.path) + " as FLAC: " + reason;
    return false;
  }
  return output_write(out, encoded.bytes.data(), encoded.bytes.size(), error);
}

struct audio_fields {
  const char* song;
};

int run_audio(const audio_fields& fields, const std::vector<std::string>& operands) {
  if (operands.size() != 1) return cli_usage_error("expected one output file, OUT.wav or OUT.flac");
  const std::string& path = operands[0];
  sound_format format;
  if (ends_with(path, ".wav"))
    format = sound_format::wav;
  else if (ends_with(path, ".flac"))
    format = sound_format::flac;
  else
    return cli_usage_error(cli_quoted(path) + ": the file name must end in .wav or .flac");
  std::string error;
  if (!output_check(path, output_kind::any, error)) return cli_usage_error(error);
  authored_song song;
  if (const int code = authored_song_read(fields.song, song)) return code;

  output_file out;
  if (!output_open(out, path, error)) return cli_failure(error);
  render(song.song());
  if (const int code = authored_song_check_render(song, format == sound_format::wav ? "written as it is" : "clipped in the FLAC")) {
    output_discard(out);
    return code;
  }
  if (!(format == sound_format::wav ? write_wav(out, error) : write_flac(out, error))) {
    output_discard(out);
    return cli_failure(error);
  }
  return output_commit(out, error) ? 0 : cli_failure(error);
}

const cli_description<audio_fields>& audio_description() {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", double(show::kSongFrames) / show::kSampleRate);
  const std::string rate = std::to_string(show::kSampleRate);
  static const cli_description<audio_fields> d = {
      .usage = {"[--song FILE] OUT.wav | OUT.flac"},
      .about = "Renders the built-in song (" + std::to_string(show::kRows) + " rows, " + seconds +
               " s) and writes it to OUT, which appears only when complete: a .wav name gives IEEE float32, 2 "
               "channels, " + rate + " Hz, the sound buffer's bytes unchanged; a .flac name gives 24-bit FLAC, 2 "
               "channels, " + rate + " Hz, for sharing (samples beyond +-1 clipped)." + kRenderCheckHelp,
      .options = {{&audio_fields::song,
                   {"--song", "FILE", kSongOptionHelp}}},
      .run = run_audio};
  return d;
}

}  // namespace

extern const cli_command kAudioCommand =
    cli_command_of<audio_fields, audio_description>("audio", "render the soundtrack to a WAV or FLAC file");
