// The song file's text kept line by line, and the studio's notes, order and parameter values
// written back into it.
#include "studio/song_document.h"

#include <algorithm>

#include "common/show_constants.h"
#include "synth/opcodes.h"
#include "synth/song.h"
#include "synth/song_words.h"
#include "studio/text_lines.h"

namespace {

// Patterns lie back to back in song_cells::patterns; the cells of pattern p start at p * kCells.
constexpr int kCells = show::kRowsPerPattern;

// Where a line's words stand, as the parser splits them, and where its comment starts.
struct line_words {
  std::vector<std::pair<std::size_t, std::size_t>> words;  // start, end
  std::size_t comment = std::string::npos;
  std::string_view word(std::string_view line, std::size_t i) const {
    return line.substr(words[i].first, words[i].second - words[i].first);
  }
};

// A '#' starts the comment only where a word would begin; a '#' inside a word stays part of that
// word.
line_words split(std::string_view line) {
  line_words w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && text_is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') {
      w.comment = i;
      break;
    }
    const std::size_t start = i;
    while (i < line.size() && !text_is_blank(line[i])) ++i;
    w.words.emplace_back(start, i);
  }
  return w;
}

// Also true for an empty gap, so words that touched each other are spaced out by gap_to.
bool all_spaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// What stands between `text` and a word that stood at column `at` after `gap`: spaces up to
// that column while there is room (at least one), else the gap as it was.
std::string gap_to(const std::string& text, std::string_view gap, std::size_t at) {
  // A gap holding any other blank, such as a tab, is kept as it was. Otherwise the word goes back
  // to its column: with 9 characters written and the word at column 12, the gap is 3 spaces, and
  // with 15 written it is one space.
  if (!all_spaces(gap)) return std::string(gap);
  return std::string(at > text.size() ? at - text.size() : 1, ' ');
}

// How the words of a rewritten line stand: in their columns (the cells of patterns and the
// order), or each gap as it was (a unit's parameters).
enum class layout { columns, gaps };

// `line` with its words replaced by `texts` in `how`; the comment keeps its column while there
// is room.
std::string relaid(std::string_view line, const line_words& w, const std::vector<std::string>& texts, layout how) {
  // The line's indentation before its first word is kept. `texts` holds one entry per word of `w`,
  // and the line must have at least one word.
  std::string out(line.substr(0, w.words.front().first));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      const std::string_view gap = line.substr(w.words[i - 1].second, w.words[i].first - w.words[i - 1].second);
      out += how == layout::columns ? gap_to(out, gap, w.words[i].first) : std::string(gap);
    }
    out += texts[i];
  }
  const std::size_t last = w.words.back().second;
  // With no comment, whatever followed the last word is kept as it was.
  if (w.comment == std::string::npos) return out + std::string(line.substr(last));
  out += gap_to(out, line.substr(last, w.comment - last), w.comment);
  return out + std::string(line.substr(w.comment));
}

// An empty order entry (pattern 0) is written as "-".
std::string order_entry_text(std::uint8_t pattern) { return pattern == 0 ? "-" : std::to_string(pattern); }

// The kind letter, the two numbers and the raw bytes together make a key that depends only on the
// content. seen_ maps such a key to the line as it was read, so content that is edited back to
// what was read gets its original text again.
std::string bytes_key(char kind, int a, int b, const std::uint8_t* bytes, std::size_t n) {
  std::string key = kind + std::to_string(a) + "," + std::to_string(b) + ":";
  key.append(reinterpret_cast<const char*>(bytes), n);
  return key;
}

std::string pattern_key(int pattern, const song_cells& c) {
  return bytes_key('p', pattern, 0, c.patterns.data() + std::size_t(pattern * kCells), kCells);
}

// The order is stored track by track: track t at position p is at t * kOrderPositions + p.
std::vector<std::uint8_t> order_row(int position, const song_cells& c) {
  std::vector<std::uint8_t> row;
  for (int t = 0; t < show::kMusicTracks; ++t) row.push_back(c.tracks[std::size_t(t * show::kOrderPositions + position)]);
  return row;
}

std::string order_key(int position, const song_cells& c) {
  const std::vector<std::uint8_t> row = order_row(position, c);
  return bytes_key('o', position, 0, row.data(), row.size());
}

// The line and the opcode are part of the key, so two units whose operand bytes are equal keep
// their own lines.
std::string unit_key(const unit_words& u, const song_cells& c) {
  return bytes_key('u', u.line, u.op, c.operands.data() + u.operands_at, std::size_t(vx::operand_bytes(u.op)));
}

// Raw operand byte i of a unit as written ("" for bits without a name; the send's target is
// not rewritten).
std::string raw_text(vx::raw_operands kind, int i, std::uint8_t byte) {
  // A delay unit's first byte is written as it stands; each later byte goes through
  // vx::delay_lines.
  switch (kind) {
    case vx::raw_operands::none:
    case vx::raw_operands::send_target: return {};
    case vx::raw_operands::waveform: return song_text::spelled_bits(byte, song_text::kWaveNames);
    case vx::raw_operands::filter_outputs: return song_text::spelled_bits(byte, song_text::kFilterNames);
    case vx::raw_operands::channel: return song_text::spelled_bits(byte, song_text::kChannelNames);
    case vx::raw_operands::delay_lines: return std::to_string(i == 0 ? byte : vx::delay_lines(byte));
  }
  return {};
}

}  // namespace

std::string song_code_text(std::uint8_t code) {
  return code == vx::kNoteRelease ? "-" : code == vx::kNoteHold ? "|" : std::to_string(code);
}

bool song_document::read(std::string_view text, std::string_view file, std::string& error) {
  song_text::song_file song;
  // The song is parsed before anything else, and the members are set only after all the steps
  // below have run, so a refused read leaves the document as it was.
  if (!song_text::parse_song(text, file, song, error)) return false;
  std::vector<std::string> lines = text_lines_of(text);
  std::vector<int> pattern_lines, order_lines;
  std::vector<std::string> track_names;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const line_words w = split(lines[i]);
    if (w.words.empty()) continue;
    const std::string_view first = w.word(lines[i], 0);
    // Pattern lines are found by their first word, in file order; the index into pattern_lines is
    // the pattern's number.
    if (first == "pattern") pattern_lines.push_back(int(i));
    if (first == "order")
      for (std::size_t k = 1; k < w.words.size(); ++k) track_names.emplace_back(w.word(lines[i], k));
  }
  order_lines = song.order_lines;
  for (int& line : order_lines) --line;  // the parser counts lines from 1

  std::vector<std::vector<unit_words>> units;
  std::size_t operands_at = 0, opcode_at = 0;
  for (const std::vector<int>& instrument : song.unit_lines) {
    units.emplace_back();
    for (const int line_number : instrument) {
      unit_words u;
      u.line = line_number - 1;
      // A patch_opcodes byte shifted right by one is the unit's opcode; opcode_at steps through
      // them in step with the unit lines, while operands_at adds up each opcode's operand bytes.
      u.op = song.patch_opcodes[opcode_at++] >> 1;
      u.operands_at = operands_at;
      operands_at += std::size_t(vx::operand_bytes(u.op));
      const std::string_view line = lines[std::size_t(u.line)];
      const line_words w = split(line);
      for (std::size_t k = 0; k < w.words.size(); ++k) {
        const std::string_view word = w.word(line, k);
        if (k == 0 && word.ends_with(':')) u.label = word.substr(0, word.size() - 1);
        if (word.starts_with("to=")) u.target = word.substr(3);
        if (word == "consume") u.consume = true;
      }
      units.back().push_back(std::move(u));
    }
    // Each instrument's program ends with one more opcode byte that has no unit line, so it is
    // skipped here.
    ++opcode_at;  // the program's end
  }

  file_ = file;
  lines_ = std::move(lines);
  pattern_lines_ = std::move(pattern_lines);
  order_lines_ = std::move(order_lines);
  units_ = std::move(units);
  track_names_ = std::move(track_names);
  cells_ = {song.patterns, song.tracks, song.patch_operands, song.patch_opcodes};
  song_ = std::move(song);
  // Each pattern, order position and unit is recorded in seen_ with its line as read, for the
  // lookups in pattern_text, order_text and unit_text.
  for (int p = 0; p < int(pattern_lines_.size()); ++p) seen_[pattern_key(p, cells_)] = lines_[std::size_t(pattern_lines_[std::size_t(p)])];
  for (int p = 0; p < int(order_lines_.size()); ++p) seen_[order_key(p, cells_)] = lines_[std::size_t(order_lines_[std::size_t(p)])];
  for (const auto& instrument : units_)
    for (const unit_words& u : instrument) seen_[unit_key(u, cells_)] = lines_[std::size_t(u.line)];
  return true;
}

std::string song_document::pattern_text(int pattern, const song_cells& cells) const {
  if (const auto seen = seen_.find(pattern_key(pattern, cells)); seen != seen_.end()) return seen->second;
  // A pattern beyond those read is laid out on the last read pattern line, which needs at least
  // one pattern in the file.
  const bool read = pattern < int(pattern_lines_.size());
  std::string_view line = lines_[std::size_t(read ? pattern_lines_[std::size_t(pattern)] : pattern_lines_.back())];
  line_words w = split(line);
  if (!read) {  // a new pattern in the columns of the last one, without its comment
    line = line.substr(0, w.words.back().second);
    w.comment = std::string::npos;
  }
  // A pattern that was read keeps its number word as written.
  std::vector<std::string> texts{"pattern", read ? std::string(w.word(line, 1)) : std::to_string(pattern)};
  for (int c = 0; c < kCells; ++c) {
    const std::size_t at = std::size_t(pattern * kCells + c);
    // Cells that did not change keep their word as written; only changed cells are spelled anew by
    // song_code_text, for example a release as "-" and a hold as "|".
    const bool same = read && cells.patterns[at] == cells_.patterns[at];
    texts.push_back(same ? std::string(w.word(line, std::size_t(2 + c))) : song_code_text(cells.patterns[at]));
  }
  return relaid(line, w, texts, layout::columns);
}

std::string song_document::order_text(int position, const song_cells& cells) const {
  if (const auto seen = seen_.find(order_key(position, cells)); seen != seen_.end()) return seen->second;
  const std::string_view line = lines_[std::size_t(order_lines_[std::size_t(position)])];
  const line_words w = split(line);
  // The line's first word is kept; then one word per music track follows, each kept unless that
  // track's entry changed.
  std::vector<std::string> texts{std::string(w.word(line, 0))};
  for (int t = 0; t < show::kMusicTracks; ++t) {
    const std::size_t at = std::size_t(t * show::kOrderPositions + position);
    texts.push_back(cells.tracks[at] == cells_.tracks[at] ? std::string(w.word(line, std::size_t(1 + t)))
                                                          : order_entry_text(cells.tracks[at]));
  }
  return relaid(line, w, texts, layout::columns);
}

std::string song_document::unit_text(const unit_words& u, const song_cells& cells) const {
  if (const auto seen = seen_.find(unit_key(u, cells)); seen != seen_.end()) return seen->second;
  const std::string_view line = lines_[std::size_t(u.line)];
  // Only words of the form key=value whose key names an operand with a changed byte are rewritten;
  // labels, targets and other words stay as written.
  const line_words w = split(line);
  const std::uint8_t* now = cells.operands.data() + u.operands_at;
  const std::uint8_t* was = cells_.operands.data() + u.operands_at;
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < w.words.size(); ++k) {
    const std::string_view word = w.word(line, k);
    texts.emplace_back(word);
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = word.substr(0, eq);
    const vx::opcode_info& info = vx::kOpcodeTable[u.op];
    // The transformed parameters take operand indexes 0 to info.transformed - 1, and the raw
    // operands follow them; a changed parameter is written as its byte value.
    for (int i = 0; i < info.transformed + info.raw; ++i) {
      const bool param = i < info.transformed;
      if (key != (param ? vx::param_name(u.op, i) : song_text::raw_key(info.raw_kind, i - info.transformed)) || now[i] == was[i]) continue;
      // A send target is never rewritten, even when its byte changed.
      if (param || info.raw_kind != vx::raw_operands::send_target)
        texts.back() = std::string(key) + "=" + (param ? std::to_string(now[i]) : raw_text(info.raw_kind, i - info.transformed, now[i]));
    }
  }
  // Gaps are kept as they were, because parameter words change length and have no columns to go
  // back to.
  return relaid(line, w, texts, layout::gaps);
}

std::string song_document::text_with(const song_cells& cells) const {
  std::vector<std::string> lines = lines_;
  std::vector<bool> gone(lines.size(), false);
  // Read patterns whose cells changed are rewritten in place. Patterns past the new count lose
  // their lines, and new patterns are added as extra lines.
  const int patterns = int(cells.patterns.size()) / kCells, read_patterns = int(pattern_lines_.size());
  for (int p = 0; p < std::min(patterns, read_patterns); ++p)
    if (!std::equal(cells.patterns.begin() + p * kCells, cells.patterns.begin() + (p + 1) * kCells, cells_.patterns.begin() + p * kCells))
      lines[std::size_t(pattern_lines_[std::size_t(p)])] = pattern_text(p, cells);
  for (int p = patterns; p < read_patterns; ++p) gone[std::size_t(pattern_lines_[std::size_t(p)])] = true;
  std::vector<std::string> added;  // after the last pattern read
  for (int p = read_patterns; p < patterns; ++p) added.push_back(pattern_text(p, cells));
  for (int p = 0; p < int(order_lines_.size()); ++p)
    if (order_row(p, cells) != order_row(p, cells_)) lines[std::size_t(order_lines_[std::size_t(p)])] = order_text(p, cells);
  for (const auto& instrument : units_)
    for (const unit_words& u : instrument)
      if (!std::equal(cells.operands.begin() + std::ptrdiff_t(u.operands_at),
                      cells.operands.begin() + std::ptrdiff_t(u.operands_at) + vx::operand_bytes(u.op),
                      cells_.operands.begin() + std::ptrdiff_t(u.operands_at)))
        lines[std::size_t(u.line)] = unit_text(u, cells);

  // Added patterns go right after the last pattern line that was read.
  const std::size_t after = std::size_t(pattern_lines_.back());
  std::string text;
  bool first = true;
  // Lines are joined by '\n' with none after the last, and removed lines leave no blank line
  // behind.
  const auto put = [&](const std::string& line) {
    if (!first) text += '\n';
    text += line;
    first = false;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!gone[i]) put(lines[i]);
    if (i == after)
      for (const std::string& line : added) put(line);
  }
  return text;
}

bool song_document::song_with(const song_cells& cells, song_text::song_file& song, std::string& error) const {
  // The text is parsed again, so `song` is what the written text says; a parse failure gives false
  // with `error`.
  return song_text::parse_song(text_with(cells), file_, song, error);
}

