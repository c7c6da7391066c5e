// Key values between text and 1/256 steps, with the keys file's own rules.
#include "studio/key_values.h"

#include <cmath>
#include <cstdio>

#include "tracks/keys_text.h"

bool key_value_steps(std::string_view text, int& steps, std::string& error) {
  error = tracks::key_value_steps(text, steps);
  return error.empty();
}

std::string key_value_text(int steps) {
  // The nearest decimal of d digits to a step reads back to it whenever any decimal of d digits
  // does, so the first d that reads back gives the shortest; 8 digits always do.
  char text[32] = "";
  for (int digits = 0; digits <= 8; ++digits) {
    std::snprintf(text, sizeof text, "%.*f", digits, steps / tracks::kValueScale);
    int back = 0;
    std::string ignored;
    if (key_value_steps(text, back, ignored) && back == steps) break;
  }
  return text;
}
