// Two exported integers that ask hybrid-graphics drivers for the high-performance GPU.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) std::int32_t NvOptimusEnablement = 1;
__attribute__((visibility("default"))) std::int32_t AmdPowerXpressRequestHighPerformance = 1;
}
