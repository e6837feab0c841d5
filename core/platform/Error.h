#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

// Every failure the program reports to the user is one of these; the message
// is shown as it stands in the standard error box.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

// A problem that no box shows (a background thread's, or one the window says
// in its own way) goes to the standard error stream as one line.
inline void logProblem(std::string_view topic, std::string_view detail)
{
    std::fprintf(stderr, "jovedit: %.*s: %.*s\n", int(topic.size()), topic.data(),
                 int(detail.size()), detail.data());
}
