#pragma once

#include <string>

// Where the program's own files are: its data files (the template library and
// the highlighting scheme) and its settings file. A portable copy keeps them
// all beside the executable; an installed program finds its data under the
// prefix it was installed to and keeps the user's settings in the user's own
// folders.
namespace ProgramFiles {

// A data file: the one beside the executable when it is there; otherwise the
// user's own copy in <data home>/jovedit when there is one; otherwise the
// installed one in <executable's folder>/../share/jovedit. When there is
// none at all, the place it was looked for first: beside the executable for
// a portable copy, the installed place where there is a share/jovedit folder.
// On Windows the data files are beside the executable only.
std::string dataFile(const std::string& exeDir, const std::string& name);

// The settings file: the executable's path with ".INI" in place of its
// extension when that file is there or its folder may be written to (a
// portable copy); otherwise <config home>/jovedit/jovedit.INI. On Windows it
// is beside the executable only.
std::string settingsFile(const std::string& programPath);

}  // namespace ProgramFiles
