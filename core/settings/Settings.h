#pragma once

#include <string>

class AllEdit;

// The settings file (where it is: ProgramFiles::settingsFile), with the
// sections [Form] (the window's bounds), [Path] (JOV, the game folder, and
// Core, the game's executable) and [Editor] (CodePage, the documents' code
// page), the list of recent files ([Recent]), and the options, which are
// SettingRows' rows. It is read and written afresh on every call, so that
// changes made to it by hand while the program runs are kept.
namespace Settings {

// The game's executable when the settings name none, and the name the
// "Core name" box offers.
inline constexpr char kDefaultCoreName[] = "corejov.exe";

// The settings file of the program at `programPath`; see ProgramFiles.
std::string path(const std::string& programPath);

// The documents' code page, read before any document is, so that the first
// one is already shown through it: the file's [Editor] CodePage, else the
// system's (SystemCodePage). A file that cannot be read is left for load to
// report.
void readCodePage(AllEdit& all);
// The window's bounds, applied as each is read, then the game's executable
// and folder and the options (AllEdit::LoadSettings then moves the browser
// to the game folder). A missing file or key
// gives the default; a file that cannot be read still gives the defaults and
// then throws, and save will not write the paths over it.
void load(AllEdit& all);
// Writes the window's bounds, and the paths, recent files and options once
// load has read them, and the code page when the program's is no longer the
// one the start took; every other line of the file stays as it is.
void save(const AllEdit& all);

// When the settings are written: once, as the window closes, after the
// question about unsaved text, whatever its answer and even when the save it
// asked for failed (Documents::closeQuery). A failure to write is shown and
// the window closes all the same. Until then every choice (the Option menu's
// below, the window's bounds, the options' checks) lives in memory only.
void saveAtClose(AllEdit& all);

// The Option menu's "path up to JOV": the folder picked, from the one kept
// (a folder no longer there starts the picker afresh).
void chooseGameFolder(AllEdit& all);
// The Option menu's "Core name": the game's executable, as typed; the box
// offers kDefaultCoreName.
void chooseCoreName(AllEdit& all);

}  // namespace Settings
