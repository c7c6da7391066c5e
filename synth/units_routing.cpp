// Stack, routing and output units: pop, addp, mulp, pan, send, out, outaux, in and sync.
#include <atomic>

#include "synth/send_target.h"
#include "synth/units.h"

namespace vx {

namespace {
void add_into(float& target, double v) { target = float(double(target) + v); }
}  // namespace

void op_pop(machine& m) { pop(m); }

void op_addp(machine& m) {
  const double a = pop(m);
  const double b = pop(m);
  push(m, b + a);
}

void op_mulp(machine& m) {
  const double a = pop(m);
  const double b = pop(m);
  push(m, b * a);
}

void op_pan(machine& m) {
  const double x = pop(m);
  const double t = param(m, 0) * x;
  push(m, t);      // right
  push(m, x - t);  // left, on top
}

void op_send(machine& m) {
  const std::uint8_t lo = next_operand(m);
  const std::uint8_t hi = next_operand(m);
  const std::uint16_t word = std::uint16_t(lo | hi << 8);
  const double x = top(m);
  const double amount = (param(m, 0) - double(constant_float(kHalf))) * 2.0;
  add_into(synth_object[send_target_offset(word, rendering.voice)], amount * x);
  if (word & kSendConsume) pop(m);
}

void op_out(machine& m) {
  float* const outputs = synth_object + kOutputsFloat;
  const double gain = param(m, 0);
  add_into(outputs[0], gain * pop(m));
  add_into(outputs[1], gain * pop(m));
}

void op_outaux(machine& m) {
  float* const outputs = synth_object + kOutputsFloat;
  const double out_gain = param(m, 0);
  const double aux_gain = param(m, 1);
  const double left = pop(m);
  add_into(outputs[0], out_gain * left);
  add_into(outputs[2], aux_gain * left);
  const double right = pop(m);
  add_into(outputs[1], out_gain * right);
  add_into(outputs[3], aux_gain * right);
}

// Channel 0 takes the output pair, 2 the aux pair; any other channel byte pushes silence.
void op_in(machine& m) {
  const std::uint8_t channel = next_operand(m);
  if (channel != 0 && channel != 2) {
    push(m, 0.0);
    push(m, 0.0);
    return;
  }
  float* const pair = synth_object + kOutputsFloat + channel;
  push(m, pair[1]);
  push(m, pair[0]);
  pair[0] = 0.0f;
  pair[1] = 0.0f;
}

// Every 256th frame, the top value goes to the sync buffer; nothing is written past its end.
void op_sync(machine& m) {
  render_state& rs = rendering;
  if ((rs.sample_counter & 0xFF) != 0 || rs.sync_ptr == rs.sync_end) return;
  std::atomic_ref<float>(*rs.sync_ptr).store(float(top(m)), std::memory_order_relaxed);
  ++rs.sync_ptr;
}

}  // namespace vx
