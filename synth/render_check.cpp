// Checking a rendered song: the scan of its samples, and the search for the unit that made a
// sample that is not finite.
#include "synth/render_check.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "synth/opcodes.h"
#include "synth/song_check.h"

namespace vx {

// Each float's row is its index divided by frames_per_row × kChannels, so one pass yields the peak
// and the first row of each kind of fault.
sound_scan scan_sound(std::span<const float> sound, int frames_per_row) {
  sound_scan scan;
  const std::size_t row_floats = std::size_t(frames_per_row) * show::kChannels;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const float magnitude = std::fabs(sound[i]);
    if (magnitude <= scan.peak) continue;  // most samples: one comparison (false for a NaN)
    const int row = int(i / row_floats);
    // A NaN and an infinity both get here. Each only marks its row and never becomes the peak, so
    // the peak stays finite.
    if (!std::isfinite(magnitude)) {
      if (scan.first_nonfinite_row < 0) scan.first_nonfinite_row = row;
      continue;
    }
    scan.peak = magnitude;
    // The peak only grows and stays at or below 1 until a sample passes 1, so the first sample
    // beyond full scale is always a new peak and is caught here.
    if (magnitude > 1.0f && scan.first_clipped_row < 0) scan.first_clipped_row = row;
  }
  return scan;
}

unit_place find_nonfinite_unit(const vx::song& song, int row) {
  // The buffer holds rows 0 through `row`. No sync buffer is given, so only sound is written. This
  // replaces the render state of any song begun before.
  std::vector<float> sound(std::size_t(row + 1) * std::size_t(song.frames_per_row) * show::kChannels);
  begin_song(song, sound.data(), nullptr, 0, vx::engine::reference);
  return render_rows_watched(row + 1);
}

namespace {

std::string row_text(const vx::song& song, int row) {
  char seconds[32];
  // Seconds are row × frames_per_row divided by the sample rate.
  std::snprintf(seconds, sizeof seconds, "%.2f", double(row) * song.frames_per_row / show::kSampleRate);
  return "row " + std::to_string(row) + " (" + seconds + " s)";
}

std::string unit_text(const vx::song& song, unit_place at, std::span<const std::string> names) {
  std::string text = "instrument " + std::to_string(at.voice);
  if (std::size_t(at.voice) < names.size()) text += " (" + names[std::size_t(at.voice)] + ")";
  const song_check::unit_map map = song_check::map_units(song);
  // The unit and its opcode name are added only when both indices fall within the table. Otherwise
  // the text names the instrument alone.
  if (at.unit < kUnitsPerVoice && map.opcode[std::size_t(at.voice)][std::size_t(at.unit)] <= kOpcodes)
    text += ", unit " + std::to_string(at.unit) + " (" +
            std::string(kOpcodeTable[map.opcode[std::size_t(at.voice)][std::size_t(at.unit)]].name) + ")";
  return text;
}

}  // namespace

std::string nonfinite_error(const vx::song& song, int row, unit_place unit,
                            std::span<const std::string> instrument_names) {
  // A negative voice means the watched render found no unit.
  return "the song's sound is not finite (NaN or infinite) from " + row_text(song, row) + " on; " +
         (unit.voice >= 0 ? "the first value that is not finite comes from " + unit_text(song, unit, instrument_names)
                          : std::string("the unit that makes it was not found"));
}

render_verdict check_render(const vx::song& song, std::span<const float> sound,
                            std::span<const std::string> instrument_names) {
  render_verdict v;
  v.scan = scan_sound(sound, song.frames_per_row);
  // A non-finite sample outranks clipping, so a verdict carries either the error or the warning,
  // never both.
  if (v.scan.first_nonfinite_row >= 0) {
    v.unit = find_nonfinite_unit(song, v.scan.first_nonfinite_row);
    v.error = nonfinite_error(song, v.scan.first_nonfinite_row, v.unit, instrument_names);
  } else if (v.scan.first_clipped_row >= 0) {
    char peak[64];
    // A peak of 2 gives 20·log10(2) = +6.0 dBFS.
    std::snprintf(peak, sizeof peak, "%.4g (%+.1f dBFS)", double(v.scan.peak), 20.0 * std::log10(double(v.scan.peak)));
    v.warning = std::string("the song's sound goes beyond full scale: its peak is ") + peak + ", first beyond at " +
                row_text(song, v.scan.first_clipped_row);
  }
  return v;
}

}  // namespace vx
