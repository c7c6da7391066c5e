// The unit routines, one per opcode, and their shared helpers.
#pragma once
#include "synth/vm.h"
#include "synth/waveforms.h"

namespace vx {

// Generators
void op_envelope(machine& m);
void op_oscillator(machine& m);
void op_noise(machine& m);
void op_loadnote(machine& m);
double nonlinear_map(const machine& m, int param_index);  // 2^(-24 p_i)
double nonlinear_map(double x);                           // 2^x

// Stack, routing and output
void op_pop(machine& m);
void op_addp(machine& m);
void op_mulp(machine& m);
void op_pan(machine& m);
void op_send(machine& m);
void op_out(machine& m);
void op_outaux(machine& m);
void op_in(machine& m);
void op_sync(machine& m);

// Filter and delay
void op_filter(machine& m);
void op_delay(machine& m);

// One channel of a delay: returns the output and advances first_time and first_record past
// the channel's L lengths and records.
double op_delay_do(double x, const double params[4], int& first_time, int& first_record,
                   int lines, std::uint32_t sample_counter);

}  // namespace vx
