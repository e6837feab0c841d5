#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Paths.h"

class AllEdit;

// Starting other programs: the game on the current map, and a second copy of
// this editor. Both are started without a shell and not waited for.
namespace GameLaunch {

struct Command {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;
    // On Windows the game gets its parameters as one text, exactly as written.
    std::string nativeArguments;
    // Added to the started program's environment alone ("NAME=value" each).
    std::vector<std::string> environment;
};

// Where a window started from the browser learns where the window that
// started it stands: "left,top" of that window's frame. Only the browser sets
// it, for the one program it starts; a window started by the user has none
// and keeps the place the settings give.
inline constexpr const char* kCascadeVariable = "JOVEDIT_CASCADE_FROM";

// Where a window started for a record of unsaved text that another window's
// start chose learns which record: the name of its folder under the recovery
// folder. A variable, not an argument: the first argument is the document,
// whatever it looks like.
inline constexpr const char* kRecoverVariable = "JOVEDIT_RECOVER";

// The "left,top" of kCascadeVariable, or nothing when the text is not two
// integers in range.
std::optional<std::pair<int, int>> cascadeOrigin(const std::string& text);

// Where wine is on the PATH (nothing on Windows, or where it is not).
std::string findWine();

// One argument as a Windows program's start-up code (CommandLineToArgvW's
// rules) splits it back: as it stands when it holds no blank, tab or quote;
// otherwise in quotes, each quote escaped and the backslashes before a quote,
// or before the closing one, doubled.
std::string windowsArgument(const std::string& argument);

// GamePath/bin/CoreName with "+run" and the map name, in GamePath/bin. On
// Windows the map name goes on the command line as its bytes stand
// (nativeArguments), quoted by windowsArgument where a blank or a quote would
// split it; elsewhere it is one argument of the list, and a Windows
// executable is started through `wine` (its path, or nothing when it is not
// on the PATH), which quotes it in turn.
Command gameCommand(const std::string& gamePath, const std::string& coreName,
                    const std::string& mapName, bool windows = kWindowsHost,
                    const std::string& wine = findWine());

// Our own executable with the file as its only argument, in the program
// folder, told where this window stands so that it opens beside it.
Command secondWindowCommand(const AllEdit& all, const std::string& file);
// Another copy of this editor that brings back the record `record` (its
// folder's name) without asking, `step` cascade steps further down and right
// than a second window would stand.
Command recoveryWindowCommand(const AllEdit& all, const std::string& record, int step);

// Starts the program and returns at once; a failed start is not reported.
void start(const Command& command);

// "Run map!": asks about unsaved changes (Yes saves), then starts the game in
// every case.
void runMap(AllEdit& all);

}  // namespace GameLaunch
