#pragma once

#include <string>

class AllEdit;

// The settings file (where it is: ProgramFiles::settingsFile), with the
// sections [Form] (the window's bounds), [Path] (JOV, the game folder, and
// Core, the game's executable) and [Editor] (CodePage, the documents' code
// page). It is read and written afresh on every call, so that changes made to
// it by hand while the program runs are kept.
namespace Settings {

// The game's executable when the settings name none, and the name the
// "Core name" box offers.
inline constexpr char kDefaultCoreName[] = "corejov.exe";

// The settings file of the program at `programPath`; see ProgramFiles.
std::string path(const std::string& programPath);

// The documents' code page, read before any document is, so that the first
// one is already shown through it. A file that cannot be read is left for
// load to report.
void readCodePage(AllEdit& all);
// The window's bounds, applied as each is read, then the game's executable
// and folder; the browser moves to the game folder. A missing file or key
// gives the default; a file that cannot be read still gives the defaults and
// then throws, and save will not write the paths over it.
void load(AllEdit& all);
// Writes the window's bounds, and the paths and code page once load has read
// them; every other line of the file stays as it is.
void save(const AllEdit& all);

}  // namespace Settings
