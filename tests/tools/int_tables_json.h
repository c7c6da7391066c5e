// Reads JSON text of the shape introtool data prints: one object whose values are arrays of
// integers. Strict: anything that is not valid JSON of that shape is rejected.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using int_tables = std::map<std::string, std::vector<long long>>;

// The tables, or nothing when the text is not such an object (or repeats a name).
std::optional<int_tables> parse_int_tables(std::string_view text);
