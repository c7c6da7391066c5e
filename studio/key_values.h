// Key values as text: the studio's entries read into 1/256 steps, and steps written as the
// shortest decimal that reads back to them.
#pragma once
#include <string>
#include <string_view>

// A plain decimal (as in the keys file) to the nearest 1/256 step; false with `error` set to one
// line when it is not one or lies outside the stored range.
bool key_value_steps(std::string_view text, int& steps, std::string& error);

// The shortest plain decimal that the keys file reads as `steps`: 0.5, -0.004, 12, 0.15625.
std::string key_value_text(int steps);
