// introtool video: a deterministic capture of the show, frame by frame, with the song as its
// sound track (through the ffmpeg command line), or as numbered PNG files.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "synth/soundbuf.h"
#include "tools/cli_values.h"
#include "tools/commands.h"
#include "tools/encoder_process.h"
#include "tools/frame_render.h"
#include "tools/frame_writer.h"
#include "tools/png_file.h"
#include "tools/progress_bar.h"
#include "tools/video_plan.h"

namespace {

constexpr int kDefaultFps = 60;
constexpr int kMaxFps = 240;
constexpr int kMaxParts = 1000000;
constexpr const char* kVideoQuality = "16";  // x264 constant rate factor: keeps the fractal detail

struct video_options {
  int fps = kDefaultFps;
  int width = show::kWidth;
  int height = show::kHeight;
  double from = 0;
  double to = 1e9;
  std::string out;
  std::string frames_dir;
  int part = 0;        // with --part K/N: K
  int parts = 0;       // N, or 0 for the whole plan
  int list_parts = 0;  // with --list-parts N: N
};

std::atomic<bool> interrupted{false};

void on_interrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

void print_help(std::FILE* to) {
  std::fprintf(to,
               "usage: introtool video [OPTIONS] OUT.mp4\n"
               "       introtool video [OPTIONS] --frames-dir DIR\n"
               "\n"
               "Captures the show offline as it would look at a perfect frame rate: frame i shows\n"
               "play position floor(i x 44100 / fps) x 8 bytes, drawn with the show's own passes.\n"
               "The video is H.264 (yuv420p) with the song as lossless FLAC audio (24-bit), encoded by\n"
               "ffmpeg.\n"
               "\n"
               "  --fps N            frames per second, 1 to %d (default %d)\n"
               "  --size WxH         resolution (default %dx%d; even sides for a video)\n"
               "  --from SECONDS     first frame at or after this time (default 0)\n"
               "  --to SECONDS       frames before this time only (default: the song's end)\n"
               "  --frames-dir DIR   write DIR/frame_NNNNNN.png (NNNNNN = frame index) instead of a video\n"
               "  --part K/N         capture only part K (0 to N-1) of N parts of about equal frame counts\n"
               "  --list-parts N     capture nothing; print the N parts, one line each: K, first frame,\n"
               "                     end frame (exclusive)\n"
               "  --help             show this help\n"
               "\n"
               "Parts captured with --part (or --from/--to) join into the whole capture with ffmpeg's\n"
               "concat (see the README).\n",
               kMaxFps, kDefaultFps, show::kWidth, show::kHeight);
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "introtool video: %s (see 'introtool video --help')\n", message.c_str());
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "introtool video: %s\n", message.c_str());
  return 1;
}

// Returns 0 when the options are complete, otherwise the exit code to leave with.
int parse_options(int argc, char** argv, video_options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return 0;
    }
    const bool takes_value =
        arg == "--fps" || arg == "--size" || arg == "--from" || arg == "--to" || arg == "--frames-dir" ||
        arg == "--part" || arg == "--list-parts";
    if (takes_value && i + 1 >= argc) return usage_error(arg + " needs a value");
    const std::string value = takes_value ? argv[++i] : "";
    if (arg == "--fps") {
      if (!parse_int(value, 1, kMaxFps, options.fps))
        return usage_error("--fps wants a whole number from 1 to " + std::to_string(kMaxFps) + ", not '" + value + "'");
    } else if (arg == "--size") {
      if (!parse_size(value, options.width, options.height))
        return usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not '" + value + "'");
    } else if (arg == "--from" || arg == "--to") {
      double seconds = 0;
      if (!parse_double(value, seconds) || seconds < 0)
        return usage_error(arg + " wants a number of seconds, 0 or more, not '" + value + "'");
      (arg == "--from" ? options.from : options.to) = seconds;
    } else if (arg == "--frames-dir") {
      if (value.empty()) return usage_error("--frames-dir wants a folder");
      options.frames_dir = value;
    } else if (arg == "--part") {
      const std::size_t slash = value.find('/');
      if (slash == std::string::npos || !parse_int(value.substr(slash + 1), 1, kMaxParts, options.parts) ||
          !parse_int(value.substr(0, slash), 0, options.parts - 1, options.part))
        return usage_error("--part wants K/N with N from 1 to " + std::to_string(kMaxParts) +
                           " and K from 0 to N-1, not '" + value + "'");
    } else if (arg == "--list-parts") {
      if (!parse_int(value, 1, kMaxParts, options.list_parts))
        return usage_error("--list-parts wants a whole number from 1 to " + std::to_string(kMaxParts) + ", not '" +
                           value + "'");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option '" + arg + "'");
    } else if (!options.out.empty()) {
      return usage_error("one output file only ('" + options.out + "' and '" + arg + "')");
    } else {
      options.out = arg;
    }
  }
  if (options.parts && options.list_parts) return usage_error("--part and --list-parts exclude each other");
  const bool output_given = !options.out.empty() || !options.frames_dir.empty();
  if ((!options.out.empty() && !options.frames_dir.empty()) || (!output_given && !options.list_parts))
    return usage_error("give either an output file or --frames-dir DIR");
  if (options.to <= options.from) return usage_error("--to must be later than --from");
  if (!options.out.empty() && (options.width % 2 || options.height % 2))
    return usage_error("a video needs an even width and height");
  return 0;
}

// A name in OUT's folder that ffmpeg still recognises by its extension.
std::string partial_name(const std::string& out) {
  const std::size_t slash = out.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? ".mp4" : base.substr(dot);
  return folder + "." + base + ".partial-" + std::to_string(getpid()) + extension;
}

// Writes the capture's audio, float stereo samples of the sound buffer, to a temporary file.
bool write_audio(const std::string& path, const video_plan& plan, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write '" + path + "'";
    return false;
  }
  const std::size_t count = std::size_t(plan.end_sample - plan.first_sample) * show::kChannels;
  const bool written =
      std::fwrite(soundbuf + plan.first_sample * show::kChannels, sizeof(float), count, file) == count;
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write '" + path + "'";
    std::remove(path.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> encoder_arguments(const video_options& o, const std::string& audio, const std::string& out) {
  const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
  return {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
          "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", std::to_string(o.fps),
          "-i", "pipe:0",
          "-f", "f32le", "-ar", std::to_string(show::kSampleRate), "-ac", std::to_string(show::kChannels),
          "-i", audio,
          "-map", "0:v", "-map", "1:a",
          "-c:v", "libx264", "-preset", "medium", "-crf", kVideoQuality, "-pix_fmt", "yuv420p",
          "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24", "-strict", "-2",
          "-movflags", "+faststart", out};
}

std::string png_name(const std::string& folder, std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frame));
  return folder + name;
}

// Renders the planned frames in order and hands each to `writer`; false when interrupted or
// when a delivery failed.
bool render_frames(const video_plan& plan, frame_cursor& cursor, frame_writer& writer) {
  progress_bar progress(plan.end_frame - plan.first_frame, "frames");
  float block[show::kUniformSlots];
  for (std::int64_t frame = plan.first_frame; frame < plan.end_frame; ++frame) {
    if (interrupted.load(std::memory_order_relaxed)) break;
    const auto position = std::uint32_t(video_sample_of_frame(frame, plan.fps) * show::kBytesPerFrame);
    frame_block_at(cursor, frame_time_at_position(position), block);
    frame_render(block, frame_pass::presented, writer.buffer());
    if (!writer.submit(frame)) break;
    progress.update(frame + 1 - plan.first_frame);
  }
  progress.finish();
  return writer.finish() && !interrupted.load(std::memory_order_relaxed);
}

int capture_frames(const video_options& options, const video_plan& plan, frame_cursor& cursor) {
  if (mkdir(options.frames_dir.c_str(), 0777) != 0 && errno != EEXIST)
    return failure("cannot create the folder '" + options.frames_dir + "'");
  std::string error;
  frame_writer writer(std::size_t(options.width) * options.height * 4,
                      [&](std::int64_t frame, const std::uint8_t* rgba) {
                        return write_png(png_name(options.frames_dir, frame), options.width, options.height, rgba, error);
                      });
  if (!render_frames(plan, cursor, writer))
    return interrupted.load() ? failure("interrupted") : failure(error);
  return 0;
}

int capture_video(const video_options& options, const video_plan& plan, frame_cursor& cursor) {
  const std::string partial = partial_name(options.out);
  const std::string audio = partial + ".f32";
  std::string error;
  if (!write_audio(audio, plan, error)) return failure(error);
  encoder_process encoder;
  if (!encoder_start(encoder, encoder_arguments(options, audio, partial), error)) {
    std::remove(audio.c_str());
    return failure(error);
  }
  const std::size_t frame_bytes = std::size_t(options.width) * options.height * 4;
  bool rendered;
  {
    frame_writer writer(frame_bytes, [&](std::int64_t, const std::uint8_t* rgba) {
      return encoder_write(encoder, rgba, frame_bytes);
    });
    rendered = render_frames(plan, cursor, writer);
  }
  const bool encoded = rendered ? encoder_finish(encoder, error) : (encoder_abort(encoder), false);
  std::remove(audio.c_str());
  if (!encoded || std::rename(partial.c_str(), options.out.c_str()) != 0) {
    std::remove(partial.c_str());
    if (interrupted.load()) return failure("interrupted; nothing was written");
    return failure(rendered && encoded ? "cannot write '" + options.out + "'"
                                       : (error.empty() ? "the encoder stopped early" : error));
  }
  return 0;
}

}  // namespace

int cmd_video(int argc, char** argv) {
  video_options options;
  bool help = false;
  if (const int code = parse_options(argc, argv, options, help)) return code;
  if (help) {
    print_help(stdout);
    return 0;
  }
  video_plan plan = video_plan_for(options.fps, options.from, options.to);
  const std::int64_t frames = plan.end_frame - plan.first_frame;
  if (frames == 0) return usage_error("no frame of the show lies in that time range");
  const int parts = options.parts ? options.parts : options.list_parts;
  if (parts > frames)
    return usage_error("the capture holds " + std::to_string(frames) + " frames, too few for " +
                       std::to_string(parts) + " parts");
  if (options.list_parts) {
    for (int k = 0; k < parts; ++k) {
      const video_plan part = video_plan_part(plan, k, parts);
      std::printf("%d %lld %lld\n", k, static_cast<long long>(part.first_frame), static_cast<long long>(part.end_frame));
    }
    return std::fflush(stdout) == 0 ? 0 : failure("cannot write the list of parts");
  }
  if (options.parts) plan = video_plan_part(plan, options.part, options.parts);

  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  if (!frame_open(options.width, options.height, error)) return failure(error);
  std::fprintf(stderr, "introtool video: rendering the song...\n");
  frame_cursor cursor;
  frame_render_song_until(cursor, show::kSongBytes - 1);
  const int code = options.frames_dir.empty() ? capture_video(options, plan, cursor)
                                               : capture_frames(options, plan, cursor);
  frame_close();
  return code;
}
