// Two exported integers that ask hybrid-graphics drivers for the high-performance GPU: on
// Windows they go into the executable's export table.
#include <cstdint>

extern "C" {
__declspec(dllexport) std::int32_t NvOptimusEnablement = 1;
__declspec(dllexport) std::int32_t AmdPowerXpressRequestHighPerformance = 1;
}
