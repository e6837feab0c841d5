/*
 * Finds, names and lists the kept versions of files straight from the disk, with no state in
 * memory. folderOf turns a path into a checksum-named folder and confirms the match by the "path"
 * file inside; of lists that folder and takes the times from the names, while files reads the
 * paths back from the folders. A folder that cannot be listed gives an empty result, but read lets
 * its error through.
 */
#include "Versions.h"

#include <algorithm>
#include <cstdio>

#include "DocumentCodec.h"
#include "Paths.h"
#include "Platform.h"
#include "Recovery.h"

namespace Versions {

namespace {

constexpr const char* kPathFile = "path";

std::string join(const std::string& folder, const std::string& name)
{
    return folder + kPathSeparator + name;
}

std::string keyOf(const std::string& absolute)
{
    // Sixteen digits and the terminating NUL; short values are padded, so 255 gives
    // 00000000000000ff.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", Recovery::checksum(absolute));
    return hex;
}

// The path a version folder holds, or nothing when its "path" file is
// missing or unreadable.
std::string pathIn(const std::string& folder)
{
    const std::string file = join(folder, kPathFile);
    if (!Platform::isFile(file)) return {};
    try {
        return DocumentCodec::readFileBytes(file);
    } catch (...) {
        return {};
    }
}

// A version's time from its name; -1 for a name that is not a version's.
long long timeOf(const std::string& name)
{
    // The length is tested first, so that name[19] exists; the folder's own "path" file, four
    // characters long, ends here.
    if (name.size() < 20 || name[19] != '-') return -1;
    long long ns = 0;
    for (size_t i = 0; i < 19; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        ns = ns * 10 + (name[i] - '0');
    }
    return ns;
}

}  // namespace

std::string versionsFolder()
{
    return join(Platform::stateFolder(), "versions");
}

std::string folderOf(const std::string& file, bool make)
{
    const std::string absolute = Platform::absolutePath(file);
    const std::string key = keyOf(absolute);
    // The numbers are tried in turn until a folder holds this very path. One that holds another
    // path, or whose "path" file cannot be read, is passed over: after KEY comes KEY-2. The first
    // missing folder ends the search, so the numbers must stay without gaps.
    for (int n = 1; n < 1000; ++n) {
        const std::string folder =
            join(versionsFolder(), n == 1 ? key : key + "-" + std::to_string(n));
        if (Platform::isFolder(folder)) {
            if (pathIn(folder) == absolute) return folder;
            continue;
        }
        if (!make) return {};
        if (!Platform::makeFolders(folder)) return {};
        try {
            Platform::writeFile(join(folder, kPathFile), absolute);
        } catch (...) {
            return {};
        }
        return folder;
    }
    return {};
}

std::string versionName(long long timeNs)
{
    char digits[20];
    // A long long has at most 19 digits, so they fit with the NUL; 5 becomes eighteen zeros and a
    // 5. Negative times become 0, since timeOf rejects a minus sign.
    std::snprintf(digits, sizeof digits, "%019lld", std::max(0LL, timeNs));
    return std::string(digits) + "-" + Platform::uniqueName();
}

std::vector<Version> of(const std::string& file)
{
    std::vector<Version> out;
    const std::string folder = folderOf(file, false);
    if (folder.empty()) return out;
    Platform::Listing listing;
    try {
        listing = Platform::listFolder(folder);
    } catch (...) {
        return out;
    }
    for (const std::string& name : listing.files) {
        const long long ns = timeOf(name);
        if (ns < 0) continue;
        const std::string path = join(folder, name);
        out.push_back({path, ns, Platform::identityOf(path).size});
    }
    std::sort(out.begin(), out.end(), [](const Version& a, const Version& b) {
        // Equal times fall back to the path, so that the order does not depend on the listing.
        return a.timeNs != b.timeNs ? a.timeNs > b.timeNs : a.path > b.path;
    });
    return out;
}

std::vector<std::string> files()
{
    std::vector<std::string> out;
    Platform::Listing listing;
    try {
        listing = Platform::listFolder(versionsFolder());
    } catch (...) {
        return out;
    }
    for (const std::string& name : listing.folders) {
        std::string path = pathIn(join(versionsFolder(), name));
        if (!path.empty()) out.push_back(std::move(path));
    }
    return out;
}

std::string read(const Version& version)
{
    return DocumentCodec::readFileBytes(version.path);
}

}  // namespace Versions
