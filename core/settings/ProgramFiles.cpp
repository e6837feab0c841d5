/*
 * Decides where the data files and the settings file are by asking the file system on each call;
 * nothing is remembered or created here. The windows argument picks the rules: there the marker
 * file decides, elsewhere it is which files and folders exist or can be written.
 */
#include "ProgramFiles.h"

#include "Paths.h"
#include "Platform.h"

namespace ProgramFiles {

namespace {

// Trailing separators go first, so "/opt/app/bin/" gives "/opt/app" and not "/opt/app/bin". A bare
// name gives ".", the current folder.
std::string withoutLastPart(std::string path)
{
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    const auto cut = path.find_last_of(kPathSeparator);
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string besideExecutable(const std::string& programPath)
{
    std::string path = programPath;
    const auto slash = path.find_last_of(std::string("/") + kPathSeparator);
    const auto dot = path.find_last_of('.');
    // Only a dot after the last separator starts an extension. In "/opt/app.d/edit" the dot
    // belongs to the folder, and erasing from it would lose the file name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ".INI";
}

// The marker's name is appended as it is, so exeDir must end in a separator.
bool installed(const std::string& exeDir)
{
    return Platform::isFile(exeDir + kInstalledMarker);
}

}  // namespace

std::string dataFile(const std::string& exeDir, const std::string& name, bool windows)
{
    const std::string beside = exeDir + name;
    const std::string own = joinPath(joinPath(Platform::dataHome(), "jovedit"), name);
    if (windows) {
        if (!installed(exeDir)) return beside;
        return Platform::isFile(own) ? own : beside;
    }
    if (Platform::isFile(beside)) return beside;
    if (Platform::isFile(own)) return own;
    const std::string shared = joinPath(joinPath(withoutLastPart(exeDir), "share"), "jovedit");
    const std::string installed = joinPath(shared, name);
    // The shared folder alone is enough: the path returned may name a file that is not there.
    if (Platform::isFile(installed) || Platform::isFolder(shared)) return installed;
    return beside;
}

std::string settingsFile(const std::string& programPath, bool windows)
{
    const std::string beside = besideExecutable(programPath);
    const std::string folder = withoutLastPart(programPath);
    const std::string own = joinPath(joinPath(Platform::configHome(), "jovedit"), "jovedit.INI");
    if (windows) return installed(joinPath(folder, "")) ? own : beside;
    if (Platform::exists(beside) || Platform::isWritableFolder(folder)) return beside;
    return own;
}

}  // namespace ProgramFiles
