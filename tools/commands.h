// The commands of introtool, each described in its own cmd_*.cpp (studio's in
// studio/studio_options.cpp), in the order `introtool --help` and the man page list them.
#pragma once

#include "cli/cli_command.h"

extern const cli_command kDataCommand, kAudioCommand, kFrameCommand, kVideoCommand, kStudioCommand;

inline constexpr const cli_command* kCommands[] = {&kDataCommand, &kAudioCommand, &kFrameCommand, &kVideoCommand,
                                                   &kStudioCommand};
