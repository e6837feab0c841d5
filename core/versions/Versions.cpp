#include "Versions.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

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
    if (name.size() < 20 || name[19] != '-') return -1;
    long long ns = 0;
    for (size_t i = 0; i < 19; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        ns = ns * 10 + (name[i] - '0');
    }
    return ns;
}

// The versions in one file's folder, unsorted; none where it cannot be read.
std::vector<Version> listVersions(const std::string& folder)
{
    std::vector<Version> out;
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
    return out;
}

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Held by a keep from the moment its folder is found until its version is
// in it, and by the removal while it takes away a folder left empty, so that
// no version goes into a folder that is on its way out. (Another window does
// not share it: a folder whose removal finds a version come in meanwhile gets
// its "path" file back.)
std::mutex folderMutex;

// Takes away a folder that holds its "path" file and nothing else. A folder
// that cannot be read, or holds anything more, stays as it is.
void removeEmptyFolder(const std::string& folder)
{
    const std::lock_guard lock(folderMutex);
    Platform::Listing listing;
    try {
        listing = Platform::listFolder(folder);
    } catch (...) {
        return;
    }
    if (!listing.folders.empty() || listing.files != std::vector<std::string>{kPathFile}) return;
    const std::string path = pathIn(folder);
    if (path.empty() || !Platform::removeFile(join(folder, kPathFile))) return;
    if (Platform::removeFolder(folder)) return;
    try {
        Platform::writeFile(join(folder, kPathFile), path);
    } catch (...) {
    }
}

void removeBeyondLimitsIn(const std::string& root, const Limits& limits, long long now)
{
    Platform::Listing listing;
    try {
        listing = Platform::listFolder(root);
    } catch (...) {
        return;
    }
    std::vector<std::vector<Version>> perFile;
    for (const std::string& name : listing.folders)
        perFile.push_back(listVersions(join(root, name)));
    for (const Version& version : beyondLimits(perFile, limits, now))
        Platform::removeFile(version.path);
    for (const std::string& name : listing.folders) removeEmptyFolder(join(root, name));
}

// The thread the removal after a keep runs on: one removal at a time, and a
// keep during one asks for one more, with the limits of the latest ask.
class Remover {
public:
    ~Remover()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void ask(const std::string& root, const Limits& limits)
    {
        const std::lock_guard lock(mutex_);
        pending_ = Request{root, limits};
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        changed_.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_ && !busy_; });
    }

    Limits limits()
    {
        const std::lock_guard lock(mutex_);
        return limits_;
    }
    void setLimits(const Limits& limits)
    {
        const std::lock_guard lock(mutex_);
        limits_ = limits;
    }

private:
    // The folder is taken when the keep asks: the thread reads no
    // environment of its own.
    struct Request {
        std::string root;
        Limits limits;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_) return;
            const Request request = *pending_;
            pending_.reset();
            busy_ = true;
            lock.unlock();
            removeBeyondLimitsIn(request.root, request.limits, nowNs());
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Request> pending_;
    bool busy_ = false, stop_ = false;
    Limits limits_;
    std::thread thread_;
};

Remover& remover()
{
    static Remover instance;
    return instance;
}

// A save that died between its link and its rename left a version that is
// the file itself: a second name that would have the next save write the
// file in place, and change that version's bytes with it. The name goes (the
// bytes are the file's). Only where the system gives file numbers; the same
// number, size and time to the nanosecond is the same file.
void dropVersionsThatAreTheFile(const std::string& folder, const std::string& file)
{
    const Platform::FileIdentity identity = Platform::identityOf(file);
    if (!identity.exists || identity.inode == 0) return;
    for (const Version& version : listVersions(folder))
        if (Platform::identityOf(version.path) == identity) Platform::removeFile(version.path);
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
    for (int n = 1; n < 1000; ++n) {
        const std::string folder =
            join(versionsFolder(), n == 1 ? key : key + "-" + std::to_string(n));
        if (Platform::isFolder(folder)) {
            if (pathIn(folder) != absolute) continue;
            // Nothing is written through a link or into another's folder.
            if (make && !Platform::makeOwnFolder(folder, nullptr)) return {};
            return folder;
        }
        if (!make) return {};
        if (!Platform::makeOwnFolder(folder, nullptr)) return {};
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
    std::snprintf(digits, sizeof digits, "%019lld", std::max(0LL, timeNs));
    return std::string(digits) + "-" + Platform::uniqueName();
}

std::vector<Version> of(const std::string& file)
{
    const std::string folder = folderOf(file, false);
    if (folder.empty()) return {};
    std::vector<Version> out = listVersions(folder);
    std::sort(out.begin(), out.end(), [](const Version& a, const Version& b) {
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

namespace Versions {

Kept writeOver(const std::string& file, std::string_view bytes)
{
    // A new file has nothing to keep (and gets no folder).
    if (!Platform::isFile(file)) {
        Platform::writeFile(file, bytes);
        return {};
    }
    const long long replacedAt = nowNs();
    Platform::KeptVersion kept;
    {
        const std::lock_guard lock(folderMutex);
        const std::string folder = folderOf(file, true);
        if (folder.empty()) {
            Platform::writeFile(file, bytes);
            return {false,
                    "The old version could not be kept: no folder for it could be made in \"" +
                        versionsFolder() + "\"."};
        }
        dropVersionsThatAreTheFile(folder, file);
        kept = Platform::writeFile(file, bytes, join(folder, versionName(replacedAt)));
    }
    if (kept.kept) remover().ask(versionsFolder(), remover().limits());
    return {kept.kept, kept.problem};
}

void setLimits(const Limits& limits)
{
    remover().setLimits(limits);
}

std::vector<Version> beyondLimits(const std::vector<std::vector<Version>>& perFile,
                                  const Limits& limits, long long nowNs)
{
    constexpr long long kDayNs = 86400LL * 1000000000LL;
    const long long recent = nowNs - limits.days * kDayNs;
    const auto newestFirst = [](const Version& a, const Version& b) {
        return a.timeNs != b.timeNs ? a.timeNs > b.timeNs : a.path > b.path;
    };
    std::vector<Version> gone, staying;
    for (std::vector<Version> versions : perFile) {
        std::sort(versions.begin(), versions.end(), newestFirst);
        for (size_t i = 0; i < versions.size(); ++i)
            (i >= size_t(std::max(limits.count, 0)) && versions[i].timeNs < recent ? gone : staying)
                .push_back(versions[i]);
    }
    long long total = 0;
    for (const Version& version : staying) total += version.size;
    // The total is a hard cap: within it nothing more goes, beyond it the
    // oldest go first, whichever file they are of.
    std::sort(staying.begin(), staying.end(),
              [&](const Version& a, const Version& b) { return newestFirst(b, a); });
    for (const Version& version : staying) {
        if (total <= limits.totalBytes) break;
        gone.push_back(version);
        total -= version.size;
    }
    return gone;
}

void removeBeyondLimits(const Limits& limits, long long nowNs)
{
    removeBeyondLimitsIn(versionsFolder(), limits, nowNs);
}

void waitForRemoval()
{
    remover().wait();
}

}  // namespace Versions
