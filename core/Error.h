#pragma once

#include <stdexcept>
#include <string>

// Every failure the program reports to the user is one of these; the message
// is shown as it stands in the standard error box.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message) : std::runtime_error(message) {}
};
