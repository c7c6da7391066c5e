// Stack, routing and output units: pop, addp, mulp, pan, send, out, outaux, in and sync.
#include <atomic>

#include "synth/send_target.h"
#include "synth/units.h"

using vx::machine;

namespace {
void add_into(float& target, double v) { target = float(double(target) + v); }
}  // namespace

void vx_op_pop(machine& m) { vx::pop(m); }

void vx_op_addp(machine& m) {
  const double a = vx::pop(m);
  const double b = vx::pop(m);
  vx::push(m, b + a);
}

void vx_op_mulp(machine& m) {
  const double a = vx::pop(m);
  const double b = vx::pop(m);
  vx::push(m, b * a);
}

void vx_op_pan(machine& m) {
  const double x = vx::pop(m);
  const double t = vx::param(m, 0) * x;
  vx::push(m, t);      // right
  vx::push(m, x - t);  // left, on top
}

void vx_op_send(machine& m) {
  const std::uint8_t lo = vx::next_operand(m);
  const std::uint8_t hi = vx::next_operand(m);
  const std::uint16_t word = std::uint16_t(lo | hi << 8);
  const double x = vx::top(m);
  const double amount = (vx::param(m, 0) - double(vx::constant_float(vx::kHalf))) * 2.0;
  add_into(synth_object[vx::send_target_offset(word, render_state.voice)], amount * x);
  if (word & vx::kSendConsume) vx::pop(m);
}

void vx_op_out(machine& m) {
  float* const outputs = synth_object + vx::kOutputsFloat;
  const double gain = vx::param(m, 0);
  add_into(outputs[0], gain * vx::pop(m));
  add_into(outputs[1], gain * vx::pop(m));
}

void vx_op_outaux(machine& m) {
  float* const outputs = synth_object + vx::kOutputsFloat;
  const double out_gain = vx::param(m, 0);
  const double aux_gain = vx::param(m, 1);
  const double left = vx::pop(m);
  add_into(outputs[0], out_gain * left);
  add_into(outputs[2], aux_gain * left);
  const double right = vx::pop(m);
  add_into(outputs[1], out_gain * right);
  add_into(outputs[3], aux_gain * right);
}

// Channel 0 takes the output pair, 2 the aux pair; any other channel byte pushes silence.
void vx_op_in(machine& m) {
  const std::uint8_t channel = vx::next_operand(m);
  if (channel != 0 && channel != 2) {
    vx::push(m, 0.0);
    vx::push(m, 0.0);
    return;
  }
  float* const pair = synth_object + vx::kOutputsFloat + channel;
  vx::push(m, pair[1]);
  vx::push(m, pair[0]);
  pair[0] = 0.0f;
  pair[1] = 0.0f;
}

// Every 256th frame, the top value goes to the sync buffer; nothing is written past its end.
void vx_op_sync(machine& m) {
  vx_render_state& rs = render_state;
  if ((rs.sample_counter & 0xFF) != 0 || rs.sync_ptr == rs.sync_end) return;
  std::atomic_ref<float>(*rs.sync_ptr).store(float(vx::top(m)), std::memory_order_relaxed);
  ++rs.sync_ptr;
}
