// A private PulseAudio server with a null sink for the duration of a test, started and stopped
// by scripts/pulse_null_sink.sh in a folder of its own.
#pragma once
#include <string>

class pulse_server {
 public:
  pulse_server();
  ~pulse_server();  // stops the server by its PID and removes its folder
  pulse_server(const pulse_server&) = delete;
  pulse_server& operator=(const pulse_server&) = delete;
  bool ok() const { return !address_.empty(); }
  // The value of PULSE_SERVER for clients of this server.
  const std::string& address() const { return address_; }

 private:
  std::string folder_;
  std::string address_;
};
