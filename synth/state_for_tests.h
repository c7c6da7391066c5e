// For tests only: the synthesizer's state block, writable, so that a test can put words into it
// that no song would leave there and see what the synthesizer makes of them.
#pragma once
#include <span>

namespace vx {

std::span<float> state_words_for_tests();

}  // namespace vx
