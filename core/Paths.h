#pragma once

#include <string>

// Paths are built by joining with the host's separator.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::string joinPath(std::string folder, const std::string& name)
{
    return folder + kPathSeparator + name;
}

// The default document path: GamePath, then data/MISSIONS, then the map name.
inline std::string defaultDocumentPath(const std::string& gamePath, const std::string& mapName)
{
    const std::string sep(1, kPathSeparator);
    return gamePath + sep + "data" + sep + "MISSIONS" + sep + mapName;
}
