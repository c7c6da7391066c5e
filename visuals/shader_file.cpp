// Reading an author's shader file and naming the file and line where it does not build.
#include "visuals/shader_file.h"

#include <regex>

#include "common/read_text_file.h"
#include "visuals/shader.h"

bool shader_file_read(const std::string& path, std::string& text, std::string& error) {
  if (!read_text_file(path, text, error)) return false;
  if (text.find(kShaderResolution) != std::string::npos) return true;
  error = path + ": no " + std::string(kShaderResolution) +
          ", the resolution constant that offline sizes and the studio set";
  return false;
}

std::string shader_file_build_error(std::string_view file, std::string_view log) {
  const std::string line = shader_log_first_error(log);
  // An optional "ERROR: ", the source string's number, the line as ":L", "(L)" or ":L(COLUMN)",
  // then ':' and the message, which may begin with "error: " (said once, by the wording here).
  static const std::regex kNumbered(R"(^(?:ERROR: )?\d+(?::(\d+)(?:\(\d+\))?|\((\d+)\))\s*:\s*(?:error:\s*)?(.*)$)");
  std::smatch match;
  if (std::regex_match(line, match, kNumbered))
    return std::string(file) + ":" + (match[1].matched ? match[1] : match[2]).str() + ": the shader does not build: " +
           match[3].str();
  return std::string(file) + ": the shader does not build: " + line;
}
