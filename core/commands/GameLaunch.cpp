/*
 * Builds descriptions of programs to start and hands them to the platform layer. The command
 * builders start nothing themselves: gameCommand describes the game, the two window builders
 * describe further copies of the editor, and start() passes such a description on. runMap joins
 * the steps: the question about unsaved text, then the command, then the launch. cascadeOrigin
 * reads back the position text that the window builders put in the environment.
 */
#include "GameLaunch.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Editor.h"
#include "Integer.h"
#include "Paths.h"
#include "Platform.h"
#include "Settings.h"
#include "Window.h"

namespace GameLaunch {

namespace {

bool endsWithExe(const std::string& name)
{
    // The subtraction below is unsigned: a shorter name would wrap it and make substr throw.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".exe";
}

}  // namespace

std::string windowsArgument(const std::string& argument)
{
    if (argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands for two.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // A run at the very end is still held back here; doubled, it cannot escape the closing quote.
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

std::string findWine()
{
    return kWindowsHost ? std::string() : Platform::findExecutable("wine");
}

Command gameCommand(const std::string& gamePath, const std::string& coreName,
                    const std::string& mapName, bool windows, const std::string& wine)
{
    Command command;
    const std::string bin = joinPath(gamePath, "bin");
    command.program = joinPath(bin, coreName);
    command.workingFolder = bin;
    if (windows) {
        // Returns before the wine step, so `wine` plays no part on Windows.
        command.nativeArguments = "+run " + windowsArgument(mapName);
        return command;
    }
    command.arguments.push_back("+run");
    if (!mapName.empty()) command.arguments.push_back(mapName);
    if (endsWithExe(coreName) && !wine.empty()) {
        // The program's path must go into the list before it is overwritten: wine, then
        // bin/CoreName, +run and the map name.
        command.arguments.insert(command.arguments.begin(), command.program);
        command.program = wine;
    }
    return command;
}

Command secondWindowCommand(const AllEdit& all, const std::string& file)
{
    // Refused here, not by a window that would start only to say so.
    Platform::requireOrdinaryFile(file);
    Command command;
    command.program = all.programPath();
    command.arguments = {file};
    command.workingFolder = all.ExeDir;
    command.environment = {std::string(kCascadeVariable) + "=" +
                           std::to_string(all.window().left()) + "," +
                           std::to_string(all.window().top())};
    return command;
}

Command recoveryWindowCommand(const AllEdit& all, const std::string& record, int step)
{
    // Each window one step further, so that none stands on another.
    constexpr int kCascadeStep = 30;
    Command command;
    command.program = all.programPath();
    command.workingFolder = all.ExeDir;
    // With this window at 100,50, step 2 gives "160,110".
    command.environment = {std::string(kCascadeVariable) + "=" +
                               std::to_string(all.window().left() + step * kCascadeStep) + "," +
                               std::to_string(all.window().top() + step * kCascadeStep),
                           std::string(kRecoverVariable) + "=" + record};
    return command;
}

std::optional<std::pair<int, int>> cascadeOrigin(const std::string& text)
{
    // Splits at the first comma: "100,50" gives left 100 and top 50.
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto left = parseInteger(text.substr(0, comma));
    const auto top = parseInteger(text.substr(comma + 1));
    if (!left || !top) return std::nullopt;
    return std::pair{*left, *top};
}

void start(const Command& command)
{
    Platform::startDetached(command.program, command.arguments, command.workingFolder,
                            command.nativeArguments, command.environment);
}

void runMap(AllEdit& all)
{
    // The game starts whatever the answer: Cancel only skips the save.
    Documents::confirmDiscard(all, QuestionButtons::YesNoCancel, Documents::SaveWith::Save);
    // Built after the question, so it takes the paths and names as they stand once that is
    // answered.
    start(gameCommand(all.GamePath, all.CoreName, all.MapName));
}

}  // namespace GameLaunch
