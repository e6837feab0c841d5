#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The last part of a path: a file's name. Windows takes "/" for a
// separator too.
inline std::string fileNameOf(const std::string& path, bool windows = kWindowsHost)
{
    const size_t slash = path.find_last_of(windows ? "\\/" : "/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder that holds a file: what comes before its name, the root kept
// whole ("/", "C:\\"); empty for a bare name.
inline std::string folderOf(const std::string& path, bool windows = kWindowsHost)
{
    const size_t slash = path.find_last_of(windows ? "\\/" : "/");
    if (slash == std::string::npos) return {};
    const bool root = slash == 0 || (windows && slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

// The drive a path is on, among the system's drives: on Windows its letter
// ("C:"), elsewhere the deepest mount point that holds it.
inline std::string driveOf(const std::string& path, const std::vector<std::string>& drives,
                           bool windows = kWindowsHost)
{
    if (windows) return path.substr(0, 2);
    std::string best = "/";
    for (const std::string& drive : drives) {
        const std::string prefix = drive.ends_with('/') ? drive : drive + '/';
        if ((path == drive || path.starts_with(prefix)) && drive.size() > best.size()) best = drive;
    }
    return best;
}

// The folders from the root down to `folder`, the folder last: "/", "/a",
// "/a/b"; on Windows "C:\\", "C:\\a", "C:\\a\\b" (either separator read).
inline std::vector<std::string> folderChain(const std::string& folder, bool windows = kWindowsHost)
{
    const char separator = windows ? '\\' : '/';
    std::vector<std::string> parts;
    for (size_t start = 0; start < folder.size();) {
        size_t end = folder.find_first_of(windows ? "/\\" : "/", start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) parts.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    std::string path = "/";
    size_t first = 0;
    if (windows) {
        path = parts.empty() ? folder : parts.front() + separator;
        first = parts.empty() ? 0 : 1;
    }
    std::vector<std::string> chain{path};
    for (size_t i = first; i < parts.size(); ++i) {
        if (!path.ends_with(separator)) path += separator;
        path += parts[i];
        chain.push_back(path);
    }
    return chain;
}

// A drive's top folder: "C:" is the current folder of drive C, "C:\\" its root.
inline std::string driveRoot(const std::string& drive, bool windows = kWindowsHost)
{
    return windows ? drive + "\\" : drive;
}

// The default document path: GamePath, then data/MISSIONS, then the map name.
inline std::string defaultDocumentPath(const std::string& gamePath, const std::string& mapName)
{
    const std::string sep(1, kPathSeparator);
    return gamePath + sep + "data" + sep + "MISSIONS" + sep + mapName;
}

// A path that names one of Windows' devices rather than a file: a reserved
// name in any folder (NUL, con.map, "COM1 ", LPT with a superscript digit),
// or a path into the device space (\\.\COM1, \\?\GLOBALROOT\Device\...).
// Windows opens such a name as the device, so it is never a document. Nothing
// is a device name elsewhere.
bool isDeviceName(std::string_view path, bool windows = kWindowsHost);

class CodePage;
class QString;

// A path as it is shown: its bytes read as UTF-8 where they are UTF-8, as
// the system names them. Bytes that are not UTF-8 are a name from elsewhere:
// on Windows a value of the settings file written in the ANSI code page,
// read in the system's code page (SystemCodePage) as Windows reads it; on a
// POSIX system a name made on another one, read through the documents' code
// page, so that it still shows whole. The one place where a path is decoded;
// the bytes themselves go to the system unchanged.
QString shownPath(std::string_view bytes, const CodePage& codePage, bool windows = kWindowsHost);
// The same as UTF-8, for a text of the boxes (Dialogs), whose texts are
// UTF-8 as they are shown.
std::string shownPathText(std::string_view bytes, const CodePage& codePage,
                          bool windows = kWindowsHost);
