// introtool video: a deterministic capture of the show, frame by frame, with the song as its
// sound track (through the ffmpeg command line), or as numbered PNG files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "common/show_constants.h"
#include "synth/soundbuf.h"
#include "tools/authored_files.h"
#include "cli/cli_command.h"
#include "cli/cli_report.h"
#include "cli/cli_values.h"
#include "tools/commands.h"
#include "tools/encoder_process.h"
#include "tools/frame_render.h"
#include "tools/frame_writer.h"
#include "cli/output_file.h"
#include "tools/png_file.h"
#include "tools/progress_bar.h"
#include "tools/video_plan.h"

namespace {

constexpr int kDefaultFps = 60;
constexpr int kMaxFps = 240;
constexpr const char* kVideoQuality = "16";  // x264 constant rate factor: keeps the fractal detail
constexpr int kMaxParts = 1000000;
constexpr int kSongRowsPerStep = 16;

// The containers a video can be written in, by the output's extension. Both take H.264 with
// FLAC sound.
struct container {
  const char* extension;
  const char* ffmpeg_format;
  bool movie_timescale;  // takes ffmpeg's -movie_timescale
};
constexpr container kContainers[] = {{".mp4", "mp4", true}, {".mkv", "matroska", false}};

struct video_fields {
  const char *fps, *size, *from, *to, *frames_dir, *part, *list_parts, *keys, *shader, *song;
};
struct video_options {
  int fps = kDefaultFps;
  int width = show::kWidth;
  int height = show::kHeight;
  exact_decimal from;                     // 0
  exact_decimal to = {"1", 9};            // past the song's end
  std::string out;
  const container* format = nullptr;
  std::string frames_dir;
  int part = 0;        // with --part K/N: K
  int parts = 0;       // N, or 0 for the whole plan
  int list_parts = 0;  // with --list-parts N: N
};

bool ends_with(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Returns 0 when the options are complete, otherwise the exit code to leave with.
int read_options(const video_fields& fields, const std::vector<std::string>& operands, video_options& options) {
  if (const char* v = fields.fps; v && !cli_parse_int(v, 1, kMaxFps, options.fps))
    return cli_usage_error("--fps wants a whole number from 1 to " + std::to_string(kMaxFps) + ", not " + cli_quoted(v));
  if (const char* v = fields.size; v && !cli_parse_size(v, options.width, options.height))
    return cli_usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not " + cli_quoted(v));
  const struct {
    const char* name;
    const char* value;
    exact_decimal& seconds;
  } times[] = {{"--from", fields.from, options.from}, {"--to", fields.to, options.to}};
  for (const auto& t : times) {
    double seconds = 0;
    if (t.value && !(cli_parse_number(t.value, {0, 1e9, false}, seconds) && exact_decimal_read(t.value, t.seconds)))
      return cli_usage_error(std::string(t.name) + " wants a number of seconds, 0 or more, not " + cli_quoted(t.value));
  }
  if (const char* v = fields.frames_dir) {
    if (!*v) return cli_usage_error("--frames-dir wants a folder");
    options.frames_dir = v;
  }
  if (const char* v = fields.part) {
    const std::string_view value = v;
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos || !cli_parse_int(value.substr(slash + 1), 1, kMaxParts, options.parts) ||
        !cli_parse_int(value.substr(0, slash), 0, options.parts - 1, options.part))
      return cli_usage_error("--part wants K/N with N from 1 to " + std::to_string(kMaxParts) +
                             " and K from 0 to N-1, not " + cli_quoted(v));
  }
  if (const char* v = fields.list_parts; v && !cli_parse_int(v, 1, kMaxParts, options.list_parts))
    return cli_usage_error("--list-parts wants a whole number from 1 to " + std::to_string(kMaxParts) + ", not " +
                           cli_quoted(v));
  if (options.parts && options.list_parts) return cli_usage_error("--part and --list-parts exclude each other");
  if (operands.size() > 1)
    return cli_usage_error("one output file only (" + cli_quoted(operands[0]) + " and " + cli_quoted(operands[1]) +
                           ")");
  if (!operands.empty()) options.out = operands[0];
  // --list-parts writes nothing, but takes the output of the capture it splits, to check its name.
  const bool output_given = !options.out.empty() || !options.frames_dir.empty();
  if ((!options.out.empty() && !options.frames_dir.empty()) || (!output_given && !options.list_parts))
    return cli_usage_error("give either an output file or --frames-dir DIR");
  if (exact_decimal_compare(options.to, options.from) <= 0) return cli_usage_error("--to must be later than --from");
  if (options.out.empty()) return 0;
  if (options.width % 2 || options.height % 2) return cli_usage_error("a video needs an even width and height");
  for (const container& c : kContainers)
    if (ends_with(options.out, c.extension)) options.format = &c;
  if (!options.format) return cli_usage_error(cli_quoted(options.out) + ": the file name must end in .mp4 or .mkv");
  return 0;
}

// The output's name or folder, checked before any work.
int check_output(const video_options& options) {
  std::string error;
  if (!options.out.empty()) {
    if (!output_check(options.out, output_kind::regular_file, error)) return cli_usage_error(error);
    return encoder_installed("ffmpeg", error) ? 0 : cli_failure(error);
  }
  struct stat st {};
  if (stat(options.frames_dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return cli_usage_error(cli_quoted(options.frames_dir) + " is not a folder");
    if (access(options.frames_dir.c_str(), W_OK | X_OK) != 0)
      return cli_usage_error("cannot write into the folder " + cli_quoted(options.frames_dir) + ": " +
                             std::strerror(errno));
    return 0;
  }
  // A folder still to be made: its parent must take it.
  return output_check(options.frames_dir, output_kind::any, error) ? 0 : cli_usage_error(error);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The capture's sound, float stereo samples of the sound buffer, in a file without a name in
// `folder`; a failure names the output `out` that it is for.
int write_audio(const std::string& folder, const std::string& out, const video_plan& plan, std::string& error) {
  const int fd = output_scratch_open(folder, error);
  if (fd < 0) return -1;
  const std::size_t count = std::size_t(plan.end_sample - plan.first_sample) * show::kChannels;
  if (const int failed = output_write_all(fd, soundbuf + plan.first_sample * show::kChannels, count * sizeof(float))) {
    error = output_error(out, failed);
    close(fd);
    return -1;
  }
  return fd;
}

// What makes parts join into exactly the one-piece capture: ffmpeg's concat places each part
// after the previous one by the container's length of it, so an MP4's movie time scale must
// hold every part's length exactly (its default, 1000, rounds a part of 7 frames at 60 fps up
// by 0.33 ms), and the sound's packets must begin where parts may begin, at every frame, so
// that the joined file holds the same packets at the same times. The latter is possible where
// a frame lasts a whole number of samples (44100 / fps), as at 10, 25, 30, 50 and 60 fps.
std::vector<std::string> join_arguments(const video_options& o) {
  std::vector<std::string> args;
  if (show::kSampleRate % o.fps == 0) args = {"-frame_size", std::to_string(show::kSampleRate / o.fps)};
  if (o.format->movie_timescale)
    args.insert(args.end(), {"-movie_timescale", std::to_string(std::lcm(show::kSampleRate, o.fps))});
  return args;
}

// The encoder reads the sound as /dev/fd/3 and writes the video into /dev/fd/4, which is the
// output's temporary file (or the file made aside for a descriptor).
std::vector<std::string> encoder_arguments(const video_options& o) {
  const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", std::to_string(o.fps),
      "-i", "pipe:0",
      "-f", "f32le", "-ar", std::to_string(show::kSampleRate), "-ac", std::to_string(show::kChannels),
      "-i", "/dev/fd/3",
      "-map", "0:v", "-map", "1:a",
      "-c:v", "libx264", "-preset", "medium", "-crf", kVideoQuality, "-pix_fmt", "yuv420p",
      "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24", "-strict", "-2"};
  const std::vector<std::string> join = join_arguments(o);
  args.insert(args.end(), join.begin(), join.end());
  args.insert(args.end(), {"-movflags", "+faststart", "-f", o.format->ffmpeg_format, "/dev/fd/4"});
  return args;
}

// The last line that is not empty of the log behind `fd`.
std::string last_line(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, std::size_t(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t newline = text.find_last_of('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

std::string png_name(const std::string& folder, std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frame));
  return folder + name;
}

void render_song(frame_render_cursor& cursor) {
  progress_bar progress(show::kRows, "song rows");
  for (int rows = 0; rows < show::kRows;) {
    rows = std::min(rows + kSongRowsPerStep, show::kRows);
    frame_render_song_until(cursor, std::uint32_t(rows) * show::kRowBytes - 1);
    progress.update(rows);
  }
  progress.finish();
}

// Renders the planned frames in order and hands each to `writer`; false when a delivery failed.
bool render_frames(const video_plan& plan, frame_render_cursor& cursor, frame_writer& writer) {
  progress_bar progress(plan.end_frame - plan.first_frame, "frames");
  for (std::int64_t frame = plan.first_frame; frame < plan.end_frame; ++frame) {
    const auto position = std::uint32_t(video_sample_of_frame(frame, plan.fps) * show::kBytesPerFrame);
    frame_render(frame_render_block_at(cursor, frame_render_time_at_position(position)).data(), frame_pass::presented,
                 writer.buffer());
    if (!writer.submit(frame)) break;
    progress.update(frame + 1 - plan.first_frame);
  }
  progress.finish();
  return writer.finish();
}

int capture_frames(const video_options& options, const video_plan& plan, frame_render_cursor& cursor) {
  if (mkdir(options.frames_dir.c_str(), 0777) != 0 && errno != EEXIST)
    return cli_failure("cannot create the folder " + cli_quoted(options.frames_dir) + ": " + std::strerror(errno));
  std::string error;
  frame_writer writer(std::size_t(options.width) * options.height * 4,
                      [&](std::int64_t frame, const std::uint8_t* rgba) {
                        return png_write(png_name(options.frames_dir, frame), options.width, options.height, rgba,
                                         png_alpha::opaque, error);
                      });
  return render_frames(plan, cursor, writer) ? 0 : cli_failure(error);
}

int capture_video(const video_options& options, const video_plan& plan, frame_render_cursor& cursor) {
  std::string error;
  output_file out;
  if (!output_open(out, options.out, error)) return cli_failure(error);
  // The encoder seeks back to put the index first, so an output written in place (a descriptor)
  // gets the finished video copied in from a file without a name.
  const bool in_place = out.temp.empty();
  const std::string scratch_folder = in_place ? output_temporary_folder() : folder_of(options.out);
  const int encoded = in_place ? output_scratch_open(scratch_folder, error) : out.fd;
  const int audio = encoded < 0 ? -1 : write_audio(scratch_folder, options.out, plan, error);
  std::string log_name;
  const int log = audio < 0 ? -1 : output_log_open("ffmpeg", log_name, error);
  encoder_process encoder;
  if (log < 0 || !encoder_start(encoder, encoder_arguments(options), log, {audio, encoded}, error)) {
    if (audio >= 0) close(audio);
    if (log >= 0) output_log_close(log, log_name, false);
    if (in_place && encoded >= 0) close(encoded);
    output_discard(out);
    return cli_failure(error);
  }
  close(audio);
  const std::size_t frame_bytes = std::size_t(options.width) * options.height * 4;
  bool rendered;
  {
    frame_writer writer(frame_bytes, [&](std::int64_t, const std::uint8_t* rgba) {
      return encoder_write(encoder, rgba, frame_bytes);
    });
    rendered = render_frames(plan, cursor, writer);
  }
  const bool encoded_well = encoder_finish(encoder, error);
  const int copy_failed = encoded_well && rendered && in_place ? output_copy_all(encoded, out.fd) : 0;
  if (in_place) close(encoded);
  if (!encoded_well) {
    const std::string said = last_line(log);
    output_log_close(log, log_name, true);
    output_discard(out);
    return cli_failure(error + (said.empty() ? "" : ": " + cli_quoted(said)) + " (its messages: " + cli_quoted(log_name) +
                       ")");
  }
  output_log_close(log, log_name, false);
  if (!rendered) {
    output_discard(out);
    return cli_failure("the encoder stopped reading frames");
  }
  if (copy_failed) {
    output_discard(out);
    return cli_failure(output_error(options.out, copy_failed));
  }
  return output_commit(out, error) ? 0 : cli_failure(error);
}

int run_video(const video_fields& fields, const std::vector<std::string>& operands) {
  video_options options;
  if (const int code = read_options(fields, operands, options)) return code;
  video_plan plan = video_plan_for(options.fps, options.from, options.to);
  const std::int64_t frames = plan.end_frame - plan.first_frame;
  if (frames == 0) return cli_usage_error("no frame of the show lies in that time range");
  const int parts = options.parts ? options.parts : options.list_parts;
  if (parts > frames)
    return cli_usage_error("the capture holds " + std::to_string(frames) + " frames, too few for " +
                           std::to_string(parts) + " parts");
  if (options.list_parts) {
    for (int k = 0; k < parts; ++k) {
      const video_plan part = video_plan_part(plan, k, parts);
      std::printf("%d %lld %lld\n", k, static_cast<long long>(part.first_frame), static_cast<long long>(part.end_frame));
    }
    return cli_stdout_done();
  }
  if (options.parts) plan = video_plan_part(plan, options.part, options.parts);
  if (const int code = check_output(options)) return code;
  authored_files files;
  if (const int code = authored_files_read(fields.keys, fields.shader, fields.song, files)) return code;

  if (const int code = authored_files_open_frames(options.width, options.height, files)) return code;
  frame_render_cursor cursor = authored_files_cursor(files);
  render_song(cursor);
  if (const int code = authored_song_check_render(files.song, "clipped in the video's FLAC sound")) {
    frame_render_close();
    return code;
  }
  const int code =
      options.frames_dir.empty() ? capture_video(options, plan, cursor) : capture_frames(options, plan, cursor);
  frame_render_close();
  return code;
}

const cli_description<video_fields>& video_description() {
  static const cli_description<video_fields> d = {
      .usage = {"[OPTIONS] OUT.mp4 | OUT.mkv", "[OPTIONS] --frames-dir DIR"},
      .about = "Captures the show offline as it would look at a perfect frame rate: frame i shows play position "
               "floor(i x " + std::to_string(show::kSampleRate) + " / fps) x " + std::to_string(show::kChannels * sizeof(float)) +
               " bytes, drawn with the show's own passes. The video is H.264 (yuv420p) with the song as lossless "
               "FLAC audio (24-bit), encoded by ffmpeg." + std::string(kRenderCheckHelp),
      .options =
          {{&video_fields::fps,
            {"--fps", "N",
             "frames per second, 1 to " + std::to_string(kMaxFps) + " (default " + std::to_string(kDefaultFps) + ")"}},
           {&video_fields::size,
            {"--size", "WxH",
             "resolution (default " + std::to_string(show::kWidth) + "x" + std::to_string(show::kHeight) +
                 "; even sides for a video)"}},
           {&video_fields::from, {"--from", "SECONDS", "first frame at or after this time (default 0)"}},
           {&video_fields::to, {"--to", "SECONDS", "frames before this time only (default: the song's end)"}},
           {&video_fields::frames_dir,
            {"--frames-dir", "DIR", "write DIR/frame_NNNNNN.png (NNNNNN = frame index) instead of a video"}},
           {&video_fields::part,
            {"--part", "K/N", "capture only part K (0 to N-1) of N parts of about equal frame counts"}},
           {&video_fields::list_parts,
            {"--list-parts", "N",
             "capture nothing; print the N parts, one line each: K, first frame, end frame (exclusive)"}},
           {&video_fields::keys,
            {"--keys", "FILE", kKeysOptionHelp}},
           {&video_fields::shader,
            {"--shader", "FILE", kShaderOptionHelp}},
           {&video_fields::song,
            {"--song", "FILE", kSongOptionHelp}}},
      .notes = "Parts captured with --part (or --from/--to) join into the whole capture with\n"
               "ffmpeg's concat (see docs/tools.md in the sources).\n",
      .run = run_video};
  return d;
}

}  // namespace

extern const cli_command kVideoCommand =
    cli_command_of<video_fields, video_description>("video", "capture the whole show (or part of it) as a video");
