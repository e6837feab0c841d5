/*
 * Turns text into an int by stripping blanks, sign and base prefix in that order, then requiring
 * digits up to the end.
 */
#include "Integer.h"

#include <charconv>
#include <climits>

std::optional<int> parseInteger(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes a minus sign itself, so without this check "--5" or "$-5" would pass.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;

    // The wider type holds 2147483648, so "-2147483648" can be negated before the range check;
    // without the minus it is refused.
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return int(value);
}
