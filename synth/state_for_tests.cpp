// Test access to the synthesizer's state block, in a library only tests link, so that no shipped
// binary holds it.
#include "synth/render_state.h"
#include "synth/state_for_tests.h"

namespace vx {

std::span<float> state_words_for_tests() { return synth_object; }

}  // namespace vx
