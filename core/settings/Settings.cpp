#include <QString>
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
#include "SettingRows.h"
#include "SystemCodePage.h"
#include "Window.h"

// The settings file is read and written afresh on every call, so that changes
// made to it by hand while the program runs are kept.

namespace {

// Each value's place in the file, the same for reading and for writing. The
// options beyond these are SettingRows'.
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
    all.RecentFiles = RecentFiles::read(file);
    SettingRows::read(file, all);
    // The saves from here on keep to them.
    Versions::setLimits(all.versionLimits);
    if (readError) throw *readError;

    all.settingsLoaded = true;
}

void Settings::readCodePage(AllEdit& all)
{
    const std::string path = all.settingsPath();
    std::string name = SystemCodePage::name();
    try {
        name = readString(ProfileFile(readSettingsBytes(path)), kCodePage, name);
    } catch (const AppError&) {
        // load reports a file that cannot be read, once.
    }
    // A bad name leaves the system's code page in use, and is said.
    all.codePage = CodePage(SystemCodePage::name());
    all.codePageAtStart = all.codePage.name();
    try {
        all.codePage = CodePage(name);
        all.codePageAtStart = name;
    } catch (const AppError& error) {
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
        if (all.codePage.name() != all.codePageAtStart) write(file, kCodePage, all.codePage.name());
        // The list before the rows: a file that has neither gets [Recent]
        // ahead of [Versions], and the rows' [Editor] keys go after the code
        // page where it was just written.
        RecentFiles::write(file, all.RecentFiles);
        SettingRows::write(file, all);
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
    // A file's name, typed as it is shown: its bytes are the system's.
    all.CoreName = Platform::pathFromQt(QString::fromStdString(
        all.dialogs().input("Core Name", "Full name with .exe", kDefaultCoreName, "")));
}
