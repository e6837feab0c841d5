#pragma once

#include <string>
#include <string_view>

// The host the program runs on: Windows or a POSIX system. The rules that
// differ between them take it as a value, so that the suite runs each
// host's rules on the other too.
#ifdef _WIN32
inline constexpr bool kWindowsHost = true;
#else
inline constexpr bool kWindowsHost = false;
#endif

// Paths are built by joining with the host's separator.
inline constexpr char kPathSeparator = kWindowsHost ? '\\' : '/';

// A folder that already ends in the separator (a root: "/", "C:\\") takes the
// name directly.
inline std::string joinPath(std::string folder, const std::string& name)
{
    if (!folder.ends_with(kPathSeparator)) folder += kPathSeparator;
    return folder + name;
}

// The default document path: GamePath, then data/MISSIONS, then the map name.
// The last part of a path: a file's name.
inline std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of(kPathSeparator);
#ifdef _WIN32
    const size_t other = path.find_last_of('/');
    if (other != std::string::npos && (slash == std::string::npos || other > slash)) slash = other;
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline std::string defaultDocumentPath(const std::string& gamePath, const std::string& mapName)
{
    const std::string sep(1, kPathSeparator);
    return gamePath + sep + "data" + sep + "MISSIONS" + sep + mapName;
}

class CodePage;
class QString;

// A path as it is shown: its bytes read as UTF-8 where they are UTF-8, and
// through the documents' code page where they are not, so that a name made
// on another system still shows whole. The one place where a path is decoded;
// the bytes themselves go to the system unchanged.
QString shownPath(std::string_view bytes, const CodePage& codePage);
