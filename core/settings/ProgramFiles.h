#pragma once

#include <string>

#include "Paths.h"

// Where the program's own files are: its data files (the template library and
// the highlighting scheme) and its settings file.
//
// On a POSIX desktop a portable copy keeps them all beside the executable; an
// installed program finds its data under the prefix it was installed to and
// keeps the user's settings in the user's own folders.
//
// On Windows a copy with the marker file beside it (the installer puts it
// there) is installed: it keeps the settings in %APPDATA%\jovedit, and the
// user's own data files there go before the installed ones. Any other copy
// (the zip, a build) is portable: everything beside the executable. The
// folder's rights decide nothing: under Wine every folder can be written.
namespace ProgramFiles {

// The file that makes a Windows copy an installed one.
inline constexpr const char* kInstalledMarker = "installed.txt";

// A data file, `exeDir` ending in the separator.
// POSIX: the one beside the executable when it is there; otherwise the user's
// own copy in <data home>/jovedit when there is one; otherwise the installed
// one in <executable's folder>/../share/jovedit. When there is none at all,
// the place it was looked for first: beside the executable for a portable
// copy, the installed place where there is a share/jovedit folder.
// Windows: beside the executable for a portable copy; else the user's own
// copy in <data home>\jovedit when there is one, or the one beside it.
std::string dataFile(const std::string& exeDir, const std::string& name,
                     bool windows = kWindowsHost);

// The settings file.
// POSIX: the executable's path with ".INI" in place of its extension when that
// file is there or its folder may be written to (a portable copy); otherwise
// <config home>/jovedit/jovedit.INI.
// Windows: beside the executable (as on POSIX) for a portable copy; else
// <config home>\jovedit\jovedit.INI.
std::string settingsFile(const std::string& programPath, bool windows = kWindowsHost);

}  // namespace ProgramFiles
