// The unit routines, one per opcode, and their shared helpers.
#pragma once
#include "synth/vm.h"
#include "synth/waveforms.h"

// Generators
void vx_op_envelope(vx::machine& m);
void vx_op_oscillator(vx::machine& m);
void vx_op_noise(vx::machine& m);
void vx_op_loadnote(vx::machine& m);
double vx_nonlinear_map(const vx::machine& m, int param_index);  // 2^(-24 p_i)
double vx_nonlinear_map(double x);                               // 2^x

// Stack, routing and output
void vx_op_pop(vx::machine& m);
void vx_op_addp(vx::machine& m);
void vx_op_mulp(vx::machine& m);
void vx_op_pan(vx::machine& m);
void vx_op_send(vx::machine& m);
void vx_op_out(vx::machine& m);
void vx_op_outaux(vx::machine& m);
void vx_op_in(vx::machine& m);
void vx_op_sync(vx::machine& m);

// Filter and delay
void vx_op_filter(vx::machine& m);
void vx_op_delay(vx::machine& m);

// One channel of a delay: returns the output and advances first_time and first_record past
// the channel's L lengths and records.
double vx_op_delay_do(double x, const double params[4], int& first_time, int& first_record,
                      int lines, std::uint32_t sample_counter);
