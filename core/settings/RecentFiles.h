#pragma once

#include <string>
#include <vector>

class ProfileFile;

// The File menu's "Recent files": the documents last loaded or saved, the
// newest first, kept in the settings file's [Recent] section as File1 to
// File10. A path is kept as the bytes the system gave.
namespace RecentFiles {

inline constexpr size_t kMax = 10;

// `path` to the front; a path already on the list moves there.
void add(std::vector<std::string>& list, const std::string& path);
void remove(std::vector<std::string>& list, const std::string& path);

std::vector<std::string> read(const ProfileFile& file);
// Writes the list; the keys past its end are emptied, the rest of the file
// is left as it is.
void write(ProfileFile& file, const std::vector<std::string>& list);

}  // namespace RecentFiles
