#include <algorithm>
#include <optional>

#include "Settings.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "Guard.h"
#include "Integer.h"
#include "Paths.h"
#include "Platform.h"
#include "ProfileFile.h"
#include "ProgramFiles.h"
#include "RecentFiles.h"
#include "Window.h"

// The settings file is read and written afresh on every call, so that changes
// made to it by hand while the program runs are kept.

namespace {

// Each value's place in the file, the same for reading and for writing.
struct Key {
    std::string_view section, name;
};
constexpr Key kTop{"Form", "Top"};
constexpr Key kLeft{"Form", "Left"};
constexpr Key kWidth{"Form", "Width"};
constexpr Key kHeight{"Form", "Height"};
constexpr Key kGameFolder{"Path", "JOV"};
constexpr Key kGameProgram{"Path", "Core"};
constexpr Key kCodePage{"Editor", "CodePage"};
constexpr Key kCheckAsYouType{"Editor", "CheckAsIType"};
constexpr Key kShowProblems{"Editor", "ShowProblems"};
constexpr Key kZoom{"Editor", "Zoom"};
constexpr Key kFolding{"Editor", "Folding"};
constexpr Key kShowBlocks{"Editor", "ShowBlocks"};
constexpr Key kVersionCount{"Versions", "Count"};
constexpr Key kVersionDays{"Versions", "Days"};
constexpr Key kVersionMegabytes{"Versions", "Megabytes"};

constexpr int kDefaultTop = 100;
constexpr int kDefaultLeft = 100;
constexpr int kDefaultWidth = 600;
constexpr int kDefaultHeight = 600;
// String values longer than this are cut when read.
constexpr size_t kMaxValueLength = 2047;

std::string defaultGamePath()
{
    return kWindowsHost ? std::string("C:") : Platform::homeFolder();
}

// A missing file reads as an empty one: every value takes its default, and the
// first save creates the file.
std::string readSettingsBytes(const std::string& path)
{
    if (!Platform::exists(path)) return {};
    return DocumentCodec::readFileBytes(path);
}

// Anything that is no integer in range reads as the default, like a missing key.
int readInteger(const ProfileFile& file, Key key, int fallback)
{
    const auto text = file.value(key.section, key.name);
    return text ? parseInteger(*text).value_or(fallback) : fallback;
}

// A value outside [low, high] reads as the default, as a missing key does.
int readInteger(const ProfileFile& file, Key key, int fallback, int low, int high)
{
    const int value = readInteger(file, key, fallback);
    return value < low || value > high ? fallback : value;
}

// The versions kept: at least the last one of each file, and at least a
// megabyte in all.
Versions::Limits readVersionLimits(const ProfileFile& file)
{
    const Versions::Limits defaults;
    const int megabytes = int(defaults.totalBytes >> 20);
    return {readInteger(file, kVersionCount, defaults.count, 1, 100000),
            readInteger(file, kVersionDays, defaults.days, 0, 36500),
            (long long)readInteger(file, kVersionMegabytes, megabytes, 1, 1 << 24) << 20};
}

// A key present with an empty value reads as empty: only a missing key gives
// the default.
std::string readString(const ProfileFile& file, Key key, const std::string& fallback)
{
    auto text = file.value(key.section, key.name);
    if (!text) return fallback;
    text->resize(std::min(text->size(), kMaxValueLength));
    return *text;
}

// Each bound goes to the window as soon as it is read.
void applyWindowBounds(Window& window, const ProfileFile& file)
{
    window.setTop(readInteger(file, kTop, kDefaultTop));
    window.setLeft(readInteger(file, kLeft, kDefaultLeft));
    window.setWidth(readInteger(file, kWidth, kDefaultWidth));
    window.setHeight(readInteger(file, kHeight, kDefaultHeight));
}

void write(ProfileFile& file, Key key, const std::string& value)
{
    file.setValue(key.section, key.name, value);
}

void writeUnlessDefault(ProfileFile& file, Key key, bool value, bool fallback)
{
    if (value != fallback || file.value(key.section, key.name)) write(file, key, value ? "1" : "0");
}

void writeNumberUnlessDefault(ProfileFile& file, Key key, long long value, long long fallback)
{
    if (value != fallback || file.value(key.section, key.name))
        write(file, key, std::to_string(value));
}

void writeVersionLimits(ProfileFile& file, const Versions::Limits& limits)
{
    const Versions::Limits defaults;
    writeNumberUnlessDefault(file, kVersionCount, limits.count, defaults.count);
    writeNumberUnlessDefault(file, kVersionDays, limits.days, defaults.days);
    writeNumberUnlessDefault(file, kVersionMegabytes, limits.totalBytes >> 20,
                             defaults.totalBytes >> 20);
}

void writeWindowBounds(const Window& window, ProfileFile& file)
{
    write(file, kTop, std::to_string(window.top()));
    write(file, kLeft, std::to_string(window.left()));
    write(file, kWidth, std::to_string(window.width()));
    write(file, kHeight, std::to_string(window.height()));
}

}  // namespace

std::string Settings::path(const std::string& programPath)
{
    return ProgramFiles::settingsFile(programPath);
}

void Settings::load(AllEdit& all)
{
    const std::string path = all.settingsPath();
    // A file that is there but cannot be read still leaves every value at its
    // default; settingsLoaded stays false, so no save puts those defaults over
    // what the file holds.
    ProfileFile file;
    std::optional<AppError> readError;
    try {
        file = ProfileFile(readSettingsBytes(path));
    } catch (const AppError& error) {
        readError = error;
    }

    applyWindowBounds(all.window(), file);
    all.CoreName = readString(file, kGameProgram, Settings::kDefaultCoreName);
    all.GamePath = readString(file, kGameFolder, defaultGamePath());
    all.CheckAsYouType = readInteger(file, kCheckAsYouType, 1) != 0;
    all.ShowProblems = readInteger(file, kShowProblems, 0) != 0;
    all.Folding = readInteger(file, kFolding, 1) != 0;
    all.ShowBlocks = readInteger(file, kShowBlocks, 0) != 0;
    all.Zoom = std::clamp(readInteger(file, kZoom, 0), -10, 20);
    all.RecentFiles = RecentFiles::read(file);
    all.versionLimits = readVersionLimits(file);
    // The saves from here on keep to them.
    Versions::setLimits(all.versionLimits);
    if (readError) throw *readError;

    all.settingsLoaded = true;
}

void Settings::readCodePage(AllEdit& all)
{
    const std::string path = all.settingsPath();
    ProfileFile file;
    try {
        file = ProfileFile(readSettingsBytes(path));
    } catch (const AppError&) {
        // load reports a file that cannot be read, once.
        return;
    }
    const std::string name = readString(file, kCodePage, CodePage::kDefaultName);
    try {
        all.codePage = CodePage(name);
    } catch (const AppError& error) {
        // A bad name keeps the code page in use.
        throw AppError("File \"" + path + "\", [" + std::string(kCodePage.section) + "] " +
                       std::string(kCodePage.name) + ": " + error.what());
    }
}

void Settings::save(const AllEdit& all)
{
    const std::string path = all.settingsPath();
    ProfileFile file(readSettingsBytes(path));
    writeWindowBounds(all.window(), file);
    if (all.settingsLoaded) {
        write(file, kGameFolder, all.GamePath);
        write(file, kGameProgram, all.CoreName);
        write(file, kCodePage, all.codePage.name());
        // A file that never had these keys gets them only once they differ
        // from what a missing key means.
        writeUnlessDefault(file, kCheckAsYouType, all.CheckAsYouType, true);
        writeUnlessDefault(file, kShowProblems, all.ShowProblems, false);
        writeUnlessDefault(file, kFolding, all.Folding, true);
        writeUnlessDefault(file, kShowBlocks, all.ShowBlocks, false);
        if (all.Zoom != 0 || file.value(kZoom.section, kZoom.name))
            write(file, kZoom, std::to_string(all.Zoom));
        RecentFiles::write(file, all.RecentFiles);
        writeVersionLimits(file, all.versionLimits);
    }
    // An installed program keeps the file in the user's own folder, made on
    // the first save.
    const auto slash = path.find_last_of(kPathSeparator);
    if (slash != std::string::npos) Platform::makeFolders(path.substr(0, slash));
    Platform::writeFile(path, file.bytes());
}

void Settings::saveAtClose(AllEdit& all)
{
    runGuarded(all.dialogs(), [&] { all.SaveSettings(); });
}

void Settings::chooseGameFolder(AllEdit& all)
{
    if (!Platform::isFolder(all.GamePath)) all.GamePath.clear();
    if (const auto folder =
            all.dialogs().pickFolder("Indicate a path up to a folder JOV", all.GamePath))
        all.GamePath = *folder;
}

void Settings::chooseCoreName(AllEdit& all)
{
    all.CoreName = all.dialogs().input("Core Name", "Full name with .exe", kDefaultCoreName);
}
