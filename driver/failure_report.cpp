// The failure line on stderr.
#include "driver/failure_report.h"

#include <cstdio>

void failure_report(const char* line) { std::fprintf(stderr, "%s\n", line); }
