#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every version of a document's file that a save replaced, kept in the state
// folder ("versions" beside recovery), so that no save ever loses one.
//
// Each file whose versions are kept has a folder of its own under
// versionsFolder(), named by 16 hexadecimal digits of a checksum of its
// absolute path (with "-2", "-3" ... after it where two paths share one),
// holding a file "path" with that path's bytes and one file per version,
// named by versionName: the time it was replaced, so that the names sort by
// time. A version is the old file itself where the system can link it (a
// rename-over save then costs no copy), else a copy of it.
namespace Versions {

// How much is kept: the last `count` versions of each file and every version
// of the last `days` days, within `totalBytes` in all (the oldest go first).
// The settings' [Versions] Count, Days and Megabytes.
struct Limits {
    int count = 20;
    int days = 7;
    long long totalBytes = 1LL << 30;
    bool operator==(const Limits&) const = default;
};

struct Version {
    // The kept bytes' own file, to read or restore from.
    std::string path;
    // When the save replaced it, in nanoseconds since 1970 (UTC).
    long long timeNs = 0;
    long long size = 0;
};

// "versions" in the state folder.
std::string versionsFolder();

// The folder that holds the versions of `file` (made absolute); when it is
// missing and `make` is set, it is made with its "path" file. Empty when
// there is none, or it cannot be made.
std::string folderOf(const std::string& file, bool make);

// The name of a version replaced at `timeNs`: the time in 19 digits, then a
// name no other call returns.
std::string versionName(long long timeNs);

// The versions kept of `file` (any path to it; made absolute), newest first.
std::vector<Version> of(const std::string& file);

// Every file that has versions kept, deleted files too, as absolute paths,
// in no particular order.
std::vector<std::string> files();

// The bytes of a kept version. Throws AppError naming it when it cannot be
// read.
std::string read(const Version& version);

// What a write over a document's file did with the version it replaced.
struct Kept {
    // A version of the old bytes is kept.
    bool kept = false;
    // Why none is, in a sentence or two for the user; empty when there was
    // nothing to keep (the file was new).
    std::string problem;
};

// Writes a document's bytes over `file` as Platform::writeFile does, keeping
// the version it replaces among the file's versions, by the path given (a
// link's versions are those of the link's path, though their bytes are the
// bytes of the file it points to). A version that cannot be kept never stops
// the write. After a keep, the versions beyond the limits (setLimits) go, on
// a thread of their own.
Kept writeOver(const std::string& file, std::string_view bytes);

// The limits the removal after each keep keeps to; the defaults until set.
void setLimits(const Limits& limits);

// Of the versions kept (`perFile`: each file's own, in any order), those that
// go under `limits` at `nowNs`. A version goes when it is beyond the last
// `count` of its file and older than `days`; then, while the rest are more
// than `totalBytes` in all, the oldest of any file goes. Whether the file is
// still there plays no part: a deleted file's versions are kept the same way.
std::vector<Version> beyondLimits(const std::vector<std::vector<Version>>& perFile,
                                  const Limits& limits, long long nowNs);

// Removes the versions beyond `limits` at `nowNs` from every file, and the
// folders of files that have none left.
void removeBeyondLimits(const Limits& limits, long long nowNs);

// Waits until the removal that keeps have started is done (it runs on a
// thread of its own).
void waitForRemoval();

}  // namespace Versions
