// The subcommands of introtool; each lives in its own cmd_*.cpp.
#pragma once

// Each returns the process exit code: 0 on success, 1 on failure, 2 on bad arguments.
int cmd_data(int argc, char** argv);
int cmd_audio(int argc, char** argv);
int cmd_frame(int argc, char** argv);
int cmd_video(int argc, char** argv);
int cmd_studio(int argc, char** argv);
