// How the synthesizer's big state block lies in memory, the one part of the synthesizer that
// differs between platforms. On Linux it is aligned to 2 MiB and advised for huge pages, so
// that the delay rings always fall on the same cache sets whatever pages the kernel hands out.
// On Windows, whose executables align sections to at most 8 KiB and where large pages need a
// privilege, it is page-aligned only: the same bits, a render time that varies more.
#pragma once
#include <cstddef>
#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace vx {

#ifdef _WIN32
inline constexpr std::size_t kObjectAlignment = 4096;
inline void advise_object_pages(void*, std::size_t) {}
#else
inline constexpr std::size_t kObjectAlignment = std::size_t(2) << 20;
inline void advise_object_pages(void* object, std::size_t bytes) { madvise(object, bytes, MADV_HUGEPAGE); }
#endif

}  // namespace vx
