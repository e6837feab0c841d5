#pragma once

#include <exception>
#include <functional>
#include <string>

#include "Dialogs.h"

// Runs one handler or start-up step; whatever it throws is shown in the
// standard error box and the program carries on. Returns false when it threw.
inline bool runGuarded(Dialogs& dialogs, const std::function<void()>& step)
{
    std::string message;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message.clear();
    }
    dialogs.error(message);
    return false;
}
