#pragma once

#include <optional>
#include <string_view>

// Reads an integer the way the settings file and the template library write
// it: decimal with an optional sign, or hexadecimal after "$" or "0x".
// Surrounding blanks are allowed. Anything else, or a value outside int, gives
// nothing.
std::optional<int> parseInteger(std::string_view text);
