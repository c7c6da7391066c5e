// The show end to end under a virtual X server, with SDL's silent audio driver or a private
// PulseAudio server: it presents frames, ends on Escape and at the song's end with exit code 0,
// says in one line what is missing when there is no display, no suitable GL context or no sound
// device, and ends in one line when another X client destroys its window.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/show_constants.h"
#include "tests/driver/pulse_server.h"
#include "tests/driver/show_process.h"

namespace {

constexpr double kSongSeconds = double(show::kSongBytes) / (show::kSampleRate * show::kBytesPerFrame);
// Every frame is computed at 1920×1080; on a software renderer one iteration of the frame loop
// takes tens of seconds, more when other work shares the processor. An exit that takes longer
// than this after its cause is a hang.
constexpr double kIterationLimit = 240.0;

enum class screen_state { unreadable, black, white, other };

// The whole screen is white inside rows [top, bottom) and black outside.
bool white_between(const std::vector<std::uint32_t>& pixels, int width, int top, int bottom) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const int y = int(i / width);
    if (pixels[i] != (y >= top && y < bottom ? 0xFFFFFFu : 0u)) return false;
  }
  return true;
}

screen_state look(const virtual_screen& screen, int bar) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = screen.grab(width, height);
  if (pixels.empty()) return screen_state::unreadable;
  if (white_between(pixels, width, bar, height - bar)) return screen_state::white;
  if (white_between(pixels, width, 0, 0)) return screen_state::black;
  return screen_state::other;
}

// Polls the screen until `seen` holds for what it shows (true), or the show has ended (false),
// however long the show takes to get there.
template <typename Predicate>
bool wait_until(const virtual_screen& screen, show_process& show, int bar, Predicate seen) {
  while (show.running()) {
    if (seen(look(screen, bar))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

int intro_lines(const std::string& errors) {
  std::istringstream in(errors);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.rfind("intro: ", 0) == 0;
  return count;
}

TEST(Show, WithoutADisplaySaysSoInOneLineAndExits1) {
  show_process show({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"});
  const exit_status status = show.wait(30.0);
  ASSERT_TRUE(status.exited) << status.how;
  EXPECT_EQ(status.code, 1);
  EXPECT_EQ(intro_lines(status.errors), 1) << status.errors;
  EXPECT_NE(status.errors.find("intro: no display available"), std::string::npos) << status.errors;
}

TEST(Show, WithoutAnOpenGL43CompatibilityContextSaysSoInOneLineAndExits1) {
  virtual_screen screen("640x480x24");
  ASSERT_TRUE(screen.ok());
  // Mesa then offers no context above 3.3.
  show_process show({"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=dummy",
                     "MESA_GL_VERSION_OVERRIDE=3.3COMPAT"});
  const exit_status status = show.wait(60.0);
  ASSERT_TRUE(status.exited) << status.how;
  EXPECT_EQ(status.code, 1);
  EXPECT_EQ(intro_lines(status.errors), 1) << status.errors;
  EXPECT_NE(status.errors.find("intro: no OpenGL 4.3 compatibility context"), std::string::npos)
      << status.errors;
}

TEST(Show, WithoutASoundDevicePresentsFramesFittedToTheScreenAndEndsOnEscape) {
  // A 16:10 screen: the 16:9 picture sits between 60-row black bars. The audio driver asked for
  // does not exist, so the show falls back to a silent device.
  virtual_screen screen("1920x1200x24");
  ASSERT_TRUE(screen.ok());
  show_process show({"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=no-such-driver"});
  // The first presented frame is plain white.
  ASSERT_TRUE(wait_until(screen, show, 60, [](screen_state s) { return s == screen_state::white; }));
  ASSERT_TRUE(show.running());
  ASSERT_TRUE(screen.press_key("Escape"));
  const double pressed = show.seconds_since_start();
  const exit_status status = show.wait(pressed + kIterationLimit);
  ASSERT_TRUE(status.exited) << status.how << " (Escape " << pressed << " s after it)";
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(intro_lines(status.errors), 1) << status.errors;
  EXPECT_NE(status.errors.find("intro: no sound device"), std::string::npos) << status.errors;
  EXPECT_NE(status.errors.find("the show plays silently."), std::string::npos) << status.errors;
  std::printf("Escape to exit: %.1f s\n", status.seconds - pressed);
}

// A closed terminal (SIGHUP) ends the show as SIGTERM does: by its own way out, with the display
// mode given back and exit code 0, not killed by the signal. The signal comes as soon as the
// window is up, long before the first frame is drawn.
TEST(Show, EndsOnSighupWithExitCode0) {
  virtual_screen screen("640x480x24");
  ASSERT_TRUE(screen.ok());
  show_process show({"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(screen.on_show_window(""));
  ASSERT_TRUE(show.send(SIGHUP));
  const double sent = show.seconds_since_start();
  const exit_status status = show.wait(sent + kIterationLimit);
  ASSERT_TRUE(status.exited) << status.how;
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.errors, "");
  std::printf("SIGHUP to exit: %.1f s\n", status.seconds - sent);
}

// Another X client destroys the show's window, or cuts its connection, at different moments of
// the show: before the first frame, around it, while a scene pass is drawn. The show ends every time
// with exit code 1 and its own one line, never hanging in Xlib (which it did in about one run in
// four, when SDL's X error handler called back into Xlib) and never crashing (which it did when
// the window vanished right before the GL context was made; window_race_test.sh holds the show
// at that point).
TEST(Show, EndsInOneLineWhenAnotherClientDestroysItsWindow) {
  virtual_screen screen("640x480x24");
  ASSERT_TRUE(screen.ok());
  struct {
    const char* command;
    double delay;  // seconds after the window appears
    const char* line;
  } const cases[] = {
      {"windowclose", 0.0, "intro: the window was closed by another program\n"},
      {"windowclose", 0.7, "intro: the window was closed by another program\n"},
      {"windowclose", 4.0, "intro: the window was closed by another program\n"},
      {"windowkill", 0.5, "intro: the connection to the X server was lost\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.delay << " s after the window appears");
    show_process show({"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=dummy"});
    const std::string sleep = "sleep " + std::to_string(c.delay) + " " + c.command;
    ASSERT_TRUE(screen.on_show_window(sleep.c_str()));
    const double done = show.seconds_since_start();
    const exit_status status = show.wait(done + kIterationLimit);
    ASSERT_TRUE(status.exited) << status.how;
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.errors, c.line);
    std::printf("%s after %.1f s: exit %.1f s later\n", c.command, c.delay, status.seconds - done);
  }
}

// On a real sound server, SDL's PulseAudio driver playing to a private null sink, the show plays
// the song to its end and exits 0. (The silent device's pace is tested in audio_cap_test, the
// clock on the sound server in sound_server_test.)
TEST(Show, PlaysToTheSongsEndOnASoundServerAndExits0) {
  virtual_screen screen("1920x1080x24");
  ASSERT_TRUE(screen.ok());
  pulse_server sound;
  ASSERT_TRUE(sound.ok());
  show_process show({"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + sound.address()});
  ASSERT_TRUE(wait_until(screen, show, 0, [](screen_state s) { return s == screen_state::white; }));
  // Then, while the song plays, the depth-of-field image of the first scene replaces it.
  EXPECT_TRUE(wait_until(screen, show, 0, [](screen_state s) {
    return s == screen_state::black || s == screen_state::other;
  }));
  const exit_status status = show.wait(kSongSeconds + kIterationLimit);
  ASSERT_TRUE(status.exited) << status.how;
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.errors, "");
  EXPECT_GE(status.seconds, kSongSeconds) << "ended before the song did";
  std::printf("song end to exit: %.1f s\n", status.seconds - kSongSeconds);
}

}  // namespace
