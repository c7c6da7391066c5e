// A command's help and man page entry, printed from its description.
#include "cli/cli_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::size_t kHelpWidth = 80;

// `text` filled into lines of at most kHelpWidth columns, the first after `first` (padded to
// `indent` columns, or followed by a space), the others indented by `indent` spaces; a word longer
// than a line stands alone.
void print_filled(std::string first, std::size_t indent, std::string_view text) {
  std::string line = std::move(first);
  if (line.size() < indent)
    line.resize(indent, ' ');
  else if (!line.empty() && line.back() != ' ')
    line += ' ';
  std::size_t words = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (words && line.size() + 1 + word.size() > kHelpWidth) {
      std::printf("%s\n", line.c_str());
      line.assign(indent, ' ');
      words = 0;
    }
    line += (words ? " " : "") + std::string(word);
    ++words;
  }
  std::printf("%s\n", line.c_str());
}

// The paragraphs of `text`, separated by blank lines.
std::vector<std::string_view> paragraphs(std::string_view text) {
  std::vector<std::string_view> found;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("\n\n", at), text.size());
    found.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return found;
}

std::string option_label(const cli_option_text& o) { return std::string(o.name) + (o.value ? std::string(" ") + o.value : ""); }

// `text` for a roff line: backslashes and hyphens escaped, a leading control character guarded.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

// Lines of `text` in roff, each guarded against starting a request.
void print_roff_lines(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = roff(text.substr(at, end - at));
    std::printf("%s%s\n", !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" : "", line.c_str());
    at = end + 1;
  }
}

}  // namespace

void cli_print_help(const char* name, const cli_help& help) {
  const std::string head = std::string("introtool ") + name + " ";
  for (std::size_t i = 0; i < help.usage.size(); ++i)
    print_filled((i ? "       " : "usage: ") + head, 7 + head.size(), help.usage[i]);
  for (const std::string_view p : paragraphs(help.about)) {
    std::printf("\n");
    print_filled("", 0, p);
  }
  std::printf("\n");
  std::vector<cli_option_text> options = help.options;
  options.push_back({"--help", nullptr, "show this help"});
  std::size_t column = 0;
  for (const cli_option_text& o : options) column = std::max(column, option_label(o).size());
  for (const cli_option_text& o : options) print_filled("  " + option_label(o), column + 5, o.help);
  if (!help.notes.empty()) std::printf("\n%s", help.notes.c_str());
}

void cli_print_man_entry(const cli_command& command) {
  const cli_help help = command.help();
  std::string summary = roff(command.summary);
  summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
  std::printf(".TP\n.B %s\n%s.\n.RS\n", command.name, summary.c_str());
  for (const std::string& usage : help.usage)
    std::printf(".PP\n.B introtool %s\n%s\n", command.name, roff(usage).c_str());
  for (const std::string_view p : paragraphs(help.about)) {
    std::printf(".PP\n");
    print_roff_lines(p);
  }
  for (const cli_option_text& o : help.options) {
    if (o.value)
      std::printf(".TP\n.BI \"%s \" \"%s\"\n", roff(o.name).c_str(), roff(o.value).c_str());
    else
      std::printf(".TP\n.B %s\n", roff(o.name).c_str());
    print_roff_lines(o.help);
  }
  if (!help.notes.empty()) {
    std::printf(".PP\n.nf\n");
    print_roff_lines(help.notes);
    std::printf(".fi\n");
  }
  std::printf(".RE\n");
}
