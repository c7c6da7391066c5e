// A symbolic link that a thread flips, as fast as it can, between a regular file and a FIFO (each
// flip a new link renamed over it, so the name is never missing), for the tests that whatever
// reads or writes through such a name never waits on the FIFO: a look at the name followed by an
// open would now and then open the FIFO and wait for ever for the other end.
//
//   flipping_link link(dir, text);                makes dir/file (holding text), dir/fifo,
//                                                 dir/link, and flips the link
//   EXPECT_TRUE(link.all_return(1000, [&] { ... read or write link.path() ... }));
#pragma once
#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class flipping_link {
 public:
  flipping_link(const std::filesystem::path& dir, const std::string& text) : dir_(dir) {
    std::ofstream(dir_ / "file", std::ios::binary) << text;
    mkfifo((dir_ / "fifo").c_str(), 0600);
    std::filesystem::create_symlink("file", dir_ / "link");
    flipper_ = std::thread([this] {
      for (bool to_fifo = true; !stop_.load(std::memory_order_relaxed); to_fifo = !to_fifo) {
        const std::filesystem::path next = dir_ / "link.next";
        symlink(to_fifo ? "fifo" : "file", next.c_str());
        std::rename(next.c_str(), (dir_ / "link").c_str());
        flips_.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  ~flipping_link() {
    stop_.store(true, std::memory_order_relaxed);
    flipper_.join();
  }
  flipping_link(const flipping_link&) = delete;
  flipping_link& operator=(const flipping_link&) = delete;

  std::string path() const { return (dir_ / "link").string(); }
  std::string fifo() const { return (dir_ / "fifo").string(); }
  long flips() const { return flips_.load(std::memory_order_relaxed); }

  // Calls `call` on a thread of its own while the link flips, at least `times` times and until
  // the link has flipped at least `times` times since; true when all of them returned within a
  // generous limit. When not, whatever waits on the FIFO is let go (the FIFO opened at both
  // ends, then closed) so that the test can end and say so.
  bool all_return(long times, const std::function<void()>& call) {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    const long flips_before = flips();
    std::thread caller([&] {
      for (long i = 0; i < times || flips() - flips_before < times; ++i) call();
      std::lock_guard<std::mutex> hold(lock);
      done = true;
      finished.notify_one();
    });
    bool returned;
    {
      std::unique_lock<std::mutex> hold(lock);
      returned = finished.wait_for(hold, kLimit, [&] { return done; });
    }
    if (!returned) {
      signal(SIGPIPE, SIG_IGN);  // a writer let go meets a closed FIFO
      for (bool waiting = true; waiting;) {
        const int both_ends = open(fifo().c_str(), O_RDWR | O_NONBLOCK);
        close(both_ends);
        std::unique_lock<std::mutex> hold(lock);
        waiting = !finished.wait_for(hold, std::chrono::milliseconds(100), [&] { return done; });
      }
    }
    caller.join();
    return returned;
  }

 private:
  static constexpr std::chrono::seconds kLimit{120};  // generous: the machine may be loaded
  std::filesystem::path dir_;
  std::atomic<bool> stop_{false};
  std::atomic<long> flips_{0};
  std::thread flipper_;
};
