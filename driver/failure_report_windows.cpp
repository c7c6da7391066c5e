// The failure line on Windows: on stderr when the process has one (a console, a redirection,
// a script or a test), in a message box only when it has none (started from the desktop), so
// that no scripted run ever waits on a dialog.
#include "driver/failure_report.h"

#include <windows.h>

#include <cstdio>

void failure_report(const char* line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    return;
  }
  MessageBoxA(nullptr, line, "intro", MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}
