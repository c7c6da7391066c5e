// Parsing the song file into the synthesizer's tables, and reporting the song check's findings
// at the lines they come from.
#include "synth/song_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "common/printable_text.h"
#include "common/read_text_file.h"
#include "common/show_constants.h"
#include "synth/opcodes.h"
#include "synth/send_target.h"
#include "synth/song_check.h"
#include "synth/song_words.h"
#include "synth/synth_object.h"

namespace song_text {
namespace {

// A send's target as written: port `param` of the unit labelled `label` in instrument `voice`
// (-1: the sending one), or output word `output`.
struct written_target {
  // -1 means the sending instrument: target_of sets this only when the word starts with "N:".
  // write_streams then picks a local port word instead of a global one.
  int voice = -1;
  std::string label, param;
  // -1 means the target is a unit's port, not an output word. write_streams tests output >= 0
  // before it looks at voice, label or param.
  int output = -1;
  // Set by the bare word "consume", which may come before or after to=. read_unit keeps it when
  // to= replaces the rest of the target.
  bool consume = false;
};

// One unit line before encoding. bytes holds the named parameters first and then the raw operands.
// Only the first transformed + raw bytes of the opcode are written out.
struct written_unit {
  int op = 0;
  std::array<std::uint8_t, 8> bytes{};
  std::string label;
  written_target target;
  // The unit's line in the file, used for send errors, for song-check findings and for
  // song_file::unit_lines.
  int line = 0;
};

struct parse_failure {
  int line;
  std::string what;
};

// Words are split on space, tab and CR. '#' starts a comment only at the start of a word, so "a#b"
// stays one word. For example, "osc  a=1 # x" gives "osc" and "a=1".
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') break;  // a comment to the end of the line
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A decimal number of digits alone (no sign) from low to high.
std::optional<int> number(std::string_view word, int low, int high) {
  // The first-character test rejects a sign, which from_chars would accept as '-'. from_chars
  // rejects out-of-range values, and the end test rejects trailing text. So "-3" and "12x" both
  // give nullopt.
  if (word.empty() || word[0] < '0' || word[0] > '9') return std::nullopt;
  int v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc{} || end != word.data() + word.size() || v < low || v > high) return std::nullopt;
  return v;
}

// Wraps the quoted text for error messages. Any unprintable bytes are handled once, when
// parse_song builds the whole error line.
std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// The bits named in `word` ("a+b"), each from `names`; nullopt for an unknown or empty name.
template <std::size_t N>
std::optional<int> flag_bits(std::string_view word, const std::array<std::pair<std::string_view, int>, N>& names) {
  int bits = 0;
  for (std::size_t start = 0;;) {
    const std::size_t plus = word.find('+', start);
    // With no '+', npos takes the rest of the word. For "sine+lfo", the first name is "sine";
    // start then moves to 5 and gives "lfo". A trailing '+' leaves an empty name, which fails
    // unless names holds "".
    const std::string_view name = word.substr(start, plus == std::string_view::npos ? plus : plus - start);
    bool known = false;
    for (const auto& [n, bit] : names)
      if (n == name) bits |= bit, known = true;
    if (!known) return std::nullopt;
    if (plus == std::string_view::npos) return bits;
    start = plus + 1;
  }
}

// What a parameter may be, said alike by the parser and the song check.
std::string parameter_range() { return "a parameter is 0 to " + std::to_string(vx::kParamMax); }

// The voice number is only range-checked here. Whether that instrument exists, and whether it has
// the label and parameter, is settled in write_streams once every instrument has been read.
std::optional<written_target> target_of(std::string_view word) {
  written_target t;
  if (word.starts_with("output.")) {
    // Skips the 7 characters of "output.". Only a single output index from 0 to 3 is accepted.
    const auto i = number(word.substr(7), 0, 3);
    if (!i) return std::nullopt;
    t.output = *i;
    return t;
  }
  if (const std::size_t colon = word.find(':'); colon != std::string_view::npos) {
    const auto v = number(word.substr(0, colon), 0, vx::kVoiceSlots - 1);
    if (!v) return std::nullopt;
    t.voice = *v;
    word = word.substr(colon + 1);
  }
  const std::size_t dot = word.find('.');
  // The label ends at the first dot, and both sides must be non-empty. For example,
  // "2:lead.cutoff" gives voice 2, label "lead" and param "cutoff".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) return std::nullopt;
  t.label = word.substr(0, dot);
  t.param = word.substr(dot + 1);
  return t;
}

// Reads one unit line into u; an error names what is wrong, without the line's place.
std::optional<std::string> read_unit(const std::vector<std::string_view>& words, written_unit& u) {
  std::size_t w = 0;
  if (words[0].ends_with(':')) {
    u.label = words[0].substr(0, words[0].size() - 1);
    // Labels may not hold '.' or ':' because target_of splits a target on those characters.
    if (u.label.empty() || u.label.find_first_of(".:") != std::string::npos) return "bad label " + in_quotes(words[0]);
    if (++w == words.size()) return "label " + in_quotes(u.label) + " without a unit";
  }
  u.op = 0;
  // The search starts at 1, so 0 can stand for "not found". If two opcodes shared a name, the last
  // one would win.
  for (int op = 1; op <= vx::kOpcodes; ++op)
    if (vx::kOpcodeTable[op].name == words[w]) u.op = op;
  if (u.op == 0) return "unknown unit " + in_quotes(words[w]);
  const vx::opcode_info& info = vx::kOpcodeTable[u.op];
  const std::string unit_name(info.name);
  // Marks each byte slot once it is given. This rejects a value given twice, and lets the check
  // after the loop report the first slot that is missing.
  std::array<bool, 8> given{};
  const auto set = [&](int at, int value) -> std::optional<std::string> {
    if (given[at]) return "a value given twice";
    given[at] = true;
    u.bytes[at] = std::uint8_t(value);
    return std::nullopt;
  };
  for (++w; w < words.size(); ++w) {
    const std::string_view word = words[w];
    // Only a send takes a bare word. For any other unit, "consume" falls through to the '=' test
    // and is reported as not taken.
    if (u.op == vx::kSend && word == "consume") {
      if (u.target.consume) return "consume given twice";
      u.target.consume = true;
      continue;
    }
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos) return unit_name + " does not take " + in_quotes(word);
    const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    std::optional<std::string> fault;
    int param = -1;
    // A named parameter is one of the first info.transformed bytes, and it takes a value from 0 to
    // kParamMax.
    for (int i = 0; i < info.transformed; ++i)
      if (vx::param_name(u.op, i) == key) param = i;
    const int raw = info.transformed;  // the first raw byte
    const auto bad_value = [&] { return "bad " + std::string(key) + " " + in_quotes(value); };
    if (param >= 0) {
      const auto v = number(value, 0, vx::kParamMax);
      if (!v) return bad_value() + " (" + parameter_range() + ")";
      fault = set(param, *v);
    } else {
      bool known = true;
      switch (info.raw_kind) {
        case vx::raw_operands::none: known = false; break;
        case vx::raw_operands::send_target: {
          if (key != "to") { known = false; break; }
          const auto t = target_of(value);
          if (!t) return bad_value() + " (a target is [INSTRUMENT:]LABEL.PARAMETER or output.0 to 3)";
          // Keeps a consume that came earlier on the line, because assigning *t would reset it to
          // false.
          const bool consume = u.target.consume;
          u.target = *t;
          u.target.consume = consume;
          // Reserves the target's two raw slots with zeros and marks them given. write_streams
          // later stores the resolved port word in bytes 1 and 2.
          fault = set(raw, 0);
          if (!fault) fault = set(raw + 1, 0);
          break;
        }
        case vx::raw_operands::waveform: {
          if (key != "wave") { known = false; break; }
          const auto bits = flag_bits(value, kWaveNames);
          if (!bits) return bad_value() + " (sine, trisaw or pulse, +lfo)";
          fault = set(raw, *bits);
          break;
        }
        case vx::raw_operands::filter_outputs: {
          if (key != "outputs") { known = false; break; }
          const auto bits = flag_bits(value, kFilterNames);
          if (!bits) return bad_value() + " (low, band, high, joined by +)";
          fault = set(raw, *bits);
          break;
        }
        case vx::raw_operands::delay_lines: {
          if (key == "length") {
            const auto v = number(value, 0, 255);
            if (!v) return bad_value() + " (an index into the delay lengths)";
            fault = set(raw, *v);
          } else if (key == "lines") {
            const auto v = number(value, 1, vx::kDelayLinesMax);
            if (!v) return bad_value() + " (1 to " + std::to_string(vx::kDelayLinesMax) + " lines a channel)";
            // The line count is stored encoded by delay_count_byte, not as the count written in
            // the file.
            fault = set(raw + 1, vx::delay_count_byte(*v));
          } else {
            known = false;
          }
          break;
        }
        case vx::raw_operands::channel: {
          if (key != "channel") { known = false; break; }
          const auto bits = flag_bits(value, kChannelNames);
          // flag_bits would accept "main+aux", so the '+' test limits the value to exactly one
          // name.
          if (!bits || value.find('+') != std::string_view::npos) return bad_value() + " (main or aux)";
          fault = set(raw, *bits);
          break;
        }
      }
      if (!known) return unit_name + " has no " + in_quotes(key);
    }
    // The fault can only come from set, meaning a slot was given twice.
    if (fault) return std::string(key) + ": " + *fault;
  }
  // A send needs to=. A send with only consume still has an empty label and output -1, so it fails
  // here.
  if (u.op == vx::kSend && u.target.label.empty() && u.target.output < 0) return "send without to=";
  // Slots are checked in byte order, so the first missing one is named. For example, a delay given
  // length= but not lines= fails at slot transformed + 1.
  for (int i = 0; i < info.transformed + info.raw; ++i)
    if (!given[std::size_t(i)]) {
      if (i < info.transformed) return unit_name + " without " + std::string(vx::param_name(u.op, i)) + "=";
      switch (info.raw_kind) {
        case vx::raw_operands::none:
        // A send's slots are filled together by to=, and a missing to= was already caught at 206.
        case vx::raw_operands::send_target: break;
        case vx::raw_operands::waveform: return unit_name + " without wave=";
        case vx::raw_operands::filter_outputs: return unit_name + " without outputs=";
        case vx::raw_operands::delay_lines: return unit_name + (i == info.transformed ? " without length=" : " without lines=");
        case vx::raw_operands::channel: return unit_name + " without channel=";
      }
    }
  return std::nullopt;
}

std::string instrument_text(const song_file& s, int v) {
  return "instrument " + std::to_string(v) + " (" + s.instrument_names[std::size_t(v)] + ")";
}

// Describes unit k of instrument v by index, opcode name and label, for errors that point at a
// unit.
std::string unit_text(const std::vector<std::vector<written_unit>>& programs, int v, int k) {
  const written_unit& u = programs[std::size_t(v)][std::size_t(k)];
  std::string text = "unit " + std::to_string(k) + " (" + std::string(vx::kOpcodeTable[u.op].name);
  if (!u.label.empty()) text += " " + u.label;
  return text + ")";
}

// What a fault of the song check means, for the musician.
std::string fault_text(song_check::fault_kind f) {
  using song_check::fault_kind;
  switch (f) {
    case fault_kind::none: return "no fault";
    case fault_kind::too_many_voices: return "more instruments than the synthesizer has voices";
    case fault_kind::missing_programs: return "an instrument is missing";
    case fault_kind::extra_opcode_bytes: return "units after the last instrument";
    case fault_kind::operands_short: return "the unit's operands are cut short";
    case fault_kind::extra_operand_bytes: return "operands after the last unit";
    case fault_kind::unknown_opcode: return "unknown unit";
    case fault_kind::stereo_flag: return "stereo flag on a unit that works on one value";
    case fault_kind::too_many_units: return "more units than an instrument may have";
    case fault_kind::stack_underflow: return "the unit takes more values than the signal stack holds";
    case fault_kind::stack_overflow: return "the signal stack would hold more than " + std::to_string(vx::kStackSize) + " values";
    case fault_kind::stack_not_empty: return "the instrument ends with values left on the signal stack";
    case fault_kind::parameter_above_one: return parameter_range();
    case fault_kind::send_not_to_a_port: return "the send reaches no unit's port";
    case fault_kind::send_port_not_consumed: return "the send reaches a port the unit does not read";
    case fault_kind::send_to_waveform: return "a send may not modulate that parameter";
    case fault_kind::oscillator_waveform: return "wave= names other than exactly one of sine, trisaw and pulse";
    case fault_kind::waveform_color: return "a sine or trisaw needs a color above 0";
    case fault_kind::waveshaper_shape: return "shape must be 1 to 127";
    case fault_kind::filter_output: return "the filter has no outputs";
    case fault_kind::delay_lengths: return "the delay's lines run past the delay lengths";
    case fault_kind::delay_line_records:
      return "the delays use other than the synthesizer's " + std::to_string(vx::kLineRecords) + " delay lines";
    case fault_kind::in_channel: return "in reads main or aux only";
    case fault_kind::sync_units: return "the song needs exactly " + std::to_string(show::kSyncUnits) + " sync units";
    case fault_kind::order_entry: return "the order names a pattern that does not exist";
  }
  return "unknown fault";
}

// Holds the state shared across lines: the units read so far, the track names from the order
// header and the current section. parse_song calls line for each non-empty line, then complete,
// write_streams and check, in that order.
struct parser {
  std::string_view file;
  song_file& out;
  std::vector<std::vector<written_unit>> programs;
  std::vector<std::string> track_names;
  // The section only moves forward. Each keyword line tests the section it may follow, and a line
  // with no keyword is read by the rules of the current section.
  enum class section { start, instrument, delays, patterns, order } at = section::start;

  std::optional<parse_failure> line(int n, const std::vector<std::string_view>& w) {
    const auto fail = [n](std::string what) { return parse_failure{n, std::move(what)}; };
    // Keywords are tested before the section switch, so in every section a line starting with
    // "instrument", "delays", "pattern" or "order" is taken as that keyword.
    if (w[0] == "instrument") {
      if (at != section::start && at != section::instrument) return fail("instrument after the delays, patterns or order");
      if (w.size() < 3) return fail("instrument without its number and name");
      const auto v = number(w[1], 0, 255);
      // Instruments must be numbered in sequence from 0, so the number always equals the count
      // read so far.
      if (!v || *v != int(programs.size())) return fail("expected instrument " + std::to_string(programs.size()));
      // This test comes after the number test, so the extra instrument has already been numbered
      // correctly before it is refused.
      if (programs.size() == std::size_t(show::kVoices)) return fail("more than " + std::to_string(show::kVoices) + " instruments");
      std::string name(w[2]);
      // The name's words are joined again with single spaces, so the original spacing is lost. A
      // '#' after white space has already ended the name.
      for (std::size_t i = 3; i < w.size(); ++i) name += " " + std::string(w[i]);
      out.instrument_names.push_back(name);
      out.instrument_lines.push_back(n);
      programs.emplace_back();
      at = section::instrument;
      return std::nullopt;
    }
    if (w[0] == "delays") {
      // Only allowed straight after an instrument section, so delays needs at least one instrument
      // and may appear only once.
      if (at != section::instrument) return fail("delays belong after the instruments");
      if (w.size() > 1) return fail("delays takes its lengths on the following lines");
      at = section::delays;
      return std::nullopt;
    }
    if (w[0] == "pattern") {
      if (at != section::delays && at != section::patterns) return fail("patterns belong after the delays");
      at = section::patterns;
      if (w.size() < 2) return fail("pattern without its number");
      const auto p = number(w[1], 0, 255);
      // Patterns are numbered by the cells stored so far. With kRowsPerPattern cells each, after
      // two patterns there are 2*kRowsPerPattern cells and pattern 2 is expected.
      if (!p || *p != int(out.patterns.size()) / show::kRowsPerPattern)
        return fail("expected pattern " + std::to_string(out.patterns.size() / show::kRowsPerPattern));
      if (w.size() != std::size_t(2 + show::kRowsPerPattern))
        return fail("pattern " + std::to_string(*p) + " has " + std::to_string(w.size() - 2) + " cells, not 16");
      for (std::size_t c = 2; c < w.size(); ++c) {
        const std::string_view cell = w[c];
        // '-' stores kNoteRelease and '|' stores kNoteHold. Any other cell must be a number from 2
        // to 255.
        if (cell == "-" || cell == "|") {
          out.patterns.push_back(cell == "-" ? vx::kNoteRelease : vx::kNoteHold);
          continue;
        }
        const auto code = number(cell, 2, 255);
        if (!code) return fail("pattern " + std::to_string(*p) + " row " + std::to_string(c - 2) + ": bad cell " + in_quotes(cell) + " (a note 2 to 255, | or -)");
        out.patterns.push_back(std::uint8_t(*code));
      }
      return std::nullopt;
    }
    if (w[0] == "order") {
      if (at != section::patterns) return fail("the order belongs after the patterns");
      if (w.size() != std::size_t(1 + show::kMusicTracks)) return fail("order names " + std::to_string(w.size() - 1) + " tracks, not " + std::to_string(show::kMusicTracks));
      for (std::size_t i = 1; i < w.size(); ++i) track_names.emplace_back(w[i]);
      // Tracks are laid out track-major: track t's entry for position p goes at t*kOrderPositions
      // + p. The table is zero-filled and then filled in by the position lines.
      out.tracks.assign(std::size_t(show::kMusicTracks * show::kOrderPositions), 0);
      at = section::order;
      return std::nullopt;
    }
    switch (at) {
      case section::start: return fail("expected instrument 0");
      case section::instrument: {
        written_unit u;
        u.line = n;
        // The unit's index is the count of units this instrument has so far, since the unit is
        // pushed only once read_unit succeeds.
        if (auto what = read_unit(w, u)) return fail(instrument_text(out, int(programs.size()) - 1) + ", unit " + std::to_string(programs.back().size()) + ": " + *what);
        programs.back().push_back(std::move(u));
        return std::nullopt;
      }
      case section::delays:
        // A line may hold any number of lengths, and no total is enforced here. Whether the delays
        // fit the lengths is left to the song check.
        for (const std::string_view word : w) {
          const auto frames = number(word, 1, 65535);
          if (!frames) return fail("bad delay length " + in_quotes(word) + " (1 to 65535 frames)");
          out.delay_times.push_back(std::uint16_t(*frames));
        }
        return std::nullopt;
      case section::patterns: return fail("expected a pattern or the order");
      case section::order: {
        // Positions must be numbered in sequence from 0, counted by the lines recorded so far.
        const int p = int(out.order_lines.size());
        if (p == show::kOrderPositions) return fail("more than " + std::to_string(show::kOrderPositions) + " order positions");
        const auto position = number(w[0], 0, 255);
        if (!position || *position != p) return fail("expected order position " + std::to_string(p));
        if (w.size() != std::size_t(1 + show::kMusicTracks))
          return fail("order position " + std::to_string(p) + " has " + std::to_string(w.size() - 1) + " entries, not " + std::to_string(show::kMusicTracks));
        for (int t = 0; t < show::kMusicTracks; ++t) {
          const std::string_view e = w[std::size_t(1 + t)];
          // "-" and "0" both store pattern 0.
          const auto pattern = e == "-" ? std::optional<int>(0) : number(e, 0, 255);
          // track_names has exactly kMusicTracks entries, because the order line was required to
          // name that many.
          if (!pattern) return fail("order position " + std::to_string(p) + ", track " + track_names[std::size_t(t)] + ": bad pattern " + in_quotes(e));
          out.tracks[std::size_t(t * show::kOrderPositions + p)] = std::uint8_t(*pattern);
        }
        out.order_lines.push_back(n);
        return std::nullopt;
      }
    }
    return fail("unexpected line");
  }

  // The line ending the file: every part present.
  std::optional<parse_failure> complete(int last_line) {
    const auto fail = [last_line](std::string what) { return parse_failure{last_line, std::move(what)}; };
    // line refuses more than kVoices instruments, so this catches too few.
    if (programs.size() != std::size_t(show::kVoices)) return fail("the song has " + std::to_string(programs.size()) + " instruments, not " + std::to_string(show::kVoices));
    // Reaching the order section means a delays line and at least one pattern line came before it.
    if (at != section::order) return fail("the song ends before its order");
    if (out.order_lines.size() != std::size_t(show::kOrderPositions))
      return fail("the order has " + std::to_string(out.order_lines.size()) + " positions, not " + std::to_string(show::kOrderPositions));
    return std::nullopt;
  }

  // Sends' targets as words, and the streams written.
  std::optional<parse_failure> write_streams() {
    // Runs only after complete, so a send can name an instrument that comes later in the file.
    for (int v = 0; v < int(programs.size()); ++v) {
      out.unit_lines.emplace_back();
      for (int k = 0; k < int(programs[std::size_t(v)].size()); ++k) {
        written_unit& u = programs[std::size_t(v)][std::size_t(k)];
        out.unit_lines.back().push_back(u.line);
        const vx::opcode_info& info = vx::kOpcodeTable[u.op];
        if (u.op == vx::kSend) {
          const written_target& t = u.target;
          int word = 0;
          if (t.output >= 0) {
            word = vx::output_port(t.output);
          } else {
            // tv is the instrument whose units are searched: the sending one unless the target
            // gave "N:".
            const int tv = t.voice < 0 ? v : t.voice;
            const auto where = instrument_text(out, v) + ", " + unit_text(programs, v, k) + ": ";
            // The voice number was checked only against kVoiceSlots, so it may still name an
            // instrument the song does not have.
            if (tv >= int(programs.size())) return parse_failure{u.line, where + "no instrument " + std::to_string(tv)};
            const auto& target_program = programs[std::size_t(tv)];
            int found = -1;
            // The whole target program is scanned. Duplicate labels are reported only when some
            // send names them.
            for (int i = 0; i < int(target_program.size()); ++i)
              if (target_program[std::size_t(i)].label == t.label) {
                if (found >= 0) return parse_failure{u.line, where + "two units of " + instrument_text(out, tv) + " are labelled " + in_quotes(t.label)};
                found = i;
              }
            if (found < 0) return parse_failure{u.line, where + instrument_text(out, tv) + " has no unit labelled " + in_quotes(t.label)};
            const int target_op = target_program[std::size_t(found)].op;
            int port = -1;
            // A send can reach only a named parameter, one of the first transformed bytes of the
            // target unit.
            for (int i = 0; i < vx::kOpcodeTable[target_op].transformed; ++i)
              if (vx::param_name(target_op, i) == t.param) port = i;
            if (port < 0) return parse_failure{u.line, where + std::string(vx::kOpcodeTable[target_op].name) + " has no parameter " + in_quotes(t.param)};
            // A target written with "N:" always gets a global port word, even when N is the
            // sending instrument.
            word = t.voice < 0 ? vx::local_port(found, port) : vx::global_port(tv, found, port);
          }
          if (t.consume) word |= vx::kSendConsume;
          u.bytes[1] = std::uint8_t(word);
          u.bytes[2] = std::uint8_t(word >> 8);
        }
        // One opcode byte per unit. The operand stream is the units' bytes concatenated with no
        // separators, so each unit's byte count comes from its opcode.
        out.patch_opcodes.push_back(vx::opcode_byte(vx::opcode(u.op)));
        for (int i = 0; i < info.transformed + info.raw; ++i) out.patch_operands.push_back(u.bytes[std::size_t(i)]);
      }
      // A 0 byte ends each instrument's opcode list, so there is one terminator for each of the
      // kVoices instruments.
      out.patch_opcodes.push_back(0);
    }
    return std::nullopt;
  }

  // The song check's first finding, at its line.
  std::optional<parse_failure> check() {
    // song() gives a view of out's vectors, which are not changed while the check runs.
    const song_check::finding f = song_check::check_song(out.song());
    if (f.fault == song_check::fault_kind::none) return std::nullopt;
    const std::string what(fault_text(f.fault));
    // For an order_entry, the finding's unit is the order position and its instrument is the track
    // index.
    if (f.fault == song_check::fault_kind::order_entry)
      return parse_failure{out.order_lines[std::size_t(f.unit)], "order position " + std::to_string(f.unit) + ", track " +
                                                                      track_names[std::size_t(f.instrument)] + ": " + what};
    // A negative instrument is reported at the last instrument.
    const int v = f.instrument < 0 ? int(programs.size()) - 1 : f.instrument;
    // A unit index out of range falls back to the instrument's own line.
    if (f.unit >= 0 && f.unit < int(programs[std::size_t(v)].size()))
      return parse_failure{programs[std::size_t(v)][std::size_t(f.unit)].line,
                           instrument_text(out, v) + ", " + unit_text(programs, v, f.unit) + ": " + what};
    return parse_failure{out.instrument_lines[std::size_t(v)], instrument_text(out, v) + ": " + what};
  }
};

}  // namespace

// The returned song refers to this object's vectors, so it is valid only while they are left
// unchanged.
vx::song song_file::song() const { return {patch_opcodes, patch_operands, delay_times, tracks, patterns}; }

bool parse_song(std::string_view text, std::string_view file, song_file& song, std::string& error) {
  // Starting from an empty song_file means earlier contents never mix with this parse.
  song = {};
  parser p{file, song, {}, {}};
  std::optional<parse_failure> failure;
  int n = 0;
  std::size_t start = 0;
  while (!failure && start < text.size()) {
    // The last line may lack a '\n'. A trailing '\n' adds no extra line, because the loop stops
    // once start reaches the end of the text.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    ++n;
    const std::vector<std::string_view> words = words_of(text.substr(start, end - start));
    // Blank and comment-only lines are still counted in n, so reported line numbers match the
    // file.
    if (!words.empty()) failure = p.line(n, words);
    start = end + 1;
  }
  if (!failure) failure = p.complete(std::max(n, 1));
  // write_streams needs every instrument, which complete has ensured, and check reads the streams
  // that write_streams built.
  if (!failure) failure = p.write_streams();
  if (!failure) failure = p.check();
  if (failure) {
    // The line may quote the file's bytes: shown printable, whatever they are.
    error.clear();
    // Replaces any earlier error text; printable_text_append shows every byte of the line in
    // printable form.
    printable_text_append(error, std::string(file) + ":" + std::to_string(failure->line) + ": " + failure->what);
    // Clears the partly filled tables, so a failed parse leaves song empty.
    song = {};
    return false;
  }
  return true;
}

bool read_song_file(const std::string& path, song_file& song, std::string& error) {
  std::string text;
  // Parses only if the read succeeded; otherwise error holds what read_text_file reported.
  return read_text_file(path, text, error) && parse_song(text, path, song, error);
}

}  // namespace song_text
