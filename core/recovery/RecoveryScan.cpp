// The records that windows left behind, found at start: each one still
// locked is a running window's and is left alone; the rest are read back,
// removed when empty, or set aside when damaged.
#include <algorithm>

#include "Error.h"
#include "RecoveryFiles.h"

namespace Recovery {

using namespace files;

namespace {

// What was set aside stays this long.
constexpr long long kKeepDiscardedNs = 7LL * 24 * 3600 * kSecondNs;
// A record folder that holds nothing yet may be one a window has just made
// and not yet locked; it is removed only once older than this.
constexpr long long kNewRecordGraceNs = 60 * kSecondNs;

}  // namespace

std::string discardedFolder(const std::string& root)
{
    return joinPath(root, kDiscardedName);
}

namespace {

// Moves a record to the discarded folder and lets go of it. It moves while
// still held, so that no other window takes it meanwhile; where a folder with
// an open file cannot move, it is let go of first.
std::string moveAside(Found& found, const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    const size_t separator = found.folder.find_last_of(kPathSeparator);
    const std::string target = joinPath(
        aside, std::to_string(nowNs / kSecondNs) + "-" + found.folder.substr(separator + 1));
    const bool made = Platform::makeOwnFolder(aside, nullptr);
    bool moved = made && Platform::rename(found.folder, target);
    found.lock.reset();
    if (made && !moved) moved = Platform::rename(found.folder, target);
    return moved ? target : std::string();
}

// Removes what was set aside more than a week ago.
void pruneDiscarded(const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    // Through a link, the removal would reach what it points to.
    if (!Platform::isOwnFolder(aside, nullptr)) return;
    for (const std::string& name : Platform::listFolder(aside).folders) {
        const long long seconds = secondsOf(name);
        if (seconds != 0 && nowNs - seconds * kSecondNs > kKeepDiscardedNs)
            Platform::removeTree(joinPath(aside, name));
    }
}

// The document a record was for, as far as it can be told.
std::string documentOf(const Found& found)
{
    const Document& document = found.document;
    if (!document.savePath.empty()) return document.savePath;
    if (!document.diskPath.empty()) return document.diskPath;
    return document.shownPath;
}

// Reads back the record `name` under `root` into `out`, unless a running
// window holds it.
void look(const std::string& root, const std::string& name, long long nowNs, Scan& out)
{
    Found found;
    found.folder = joinPath(root, name);
    // A lock held is a window still running. (Where the system's locks
    // leave no file behind, a window that ended without closing leaves
    // none: the lock is made again.)
    found.lock = Platform::OwnerLock::take(joinPath(found.folder, kLockName), true);
    if (!found.lock) return;
    ReadBack result;
    std::string why;
    try {
        result = readBack(found, &why);
    } catch (const AppError& error) {
        why = error.what();
        result = ReadBack::Damaged;
    }
    switch (result) {
        case ReadBack::Whole: out.found.push_back(std::move(found)); break;
        case ReadBack::Empty:
            // A window that ended while it made or removed its record; a
            // record made in the last minute may be another window's that
            // has not locked it yet.
            found.lock.reset();
            if (nowNs - secondsOf(name) * kSecondNs > kNewRecordGraceNs)
                Platform::removeTree(found.folder);
            break;
        case ReadBack::Damaged: {
            std::string movedTo = moveAside(found, root, nowNs);
            out.damaged.push_back({found.folder, std::move(movedTo), documentOf(found), why});
            break;
        }
    }
}

}  // namespace

bool isRecordName(std::string_view name)
{
    // Digits and dashes alone: no separator, no "..", nothing a path is
    // made of, and not the discarded folder.
    return !name.empty() && name.front() >= '0' && name.front() <= '9' &&
           name.find_first_not_of("0123456789-") == std::string_view::npos;
}

Scan scan(const std::string& root, long long nowNs)
{
    Scan out;
    // A lock taken is a file made: records are looked for only in a folder
    // of the program's own.
    if (!Platform::isFolder(root) || !Platform::makeOwnFolder(root, nullptr)) return out;
    pruneDiscarded(root, nowNs);
    for (const std::string& name : Platform::listFolder(root).folders)
        if (name != kDiscardedName) look(root, name, nowNs, out);
    std::sort(out.found.begin(), out.found.end(),
              [](const Found& a, const Found& b) { return a.changedAtNs < b.changedAtNs; });
    return out;
}

Scan take(const std::string& root, const std::string& name, long long nowNs)
{
    Scan out;
    if (!isRecordName(name) || !Platform::isFolder(root) ||
        !Platform::makeOwnFolder(root, nullptr) ||
        !Platform::isOwnFolder(joinPath(root, name), nullptr))
        return out;
    look(root, name, nowNs, out);
    return out;
}

std::string setAside(Found& found, const std::string& root, long long nowNs)
{
    return moveAside(found, root, nowNs);
}

}  // namespace Recovery
