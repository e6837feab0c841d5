#pragma once

#include <string>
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
struct Limits {
    int count = 20;
    int days = 7;
    long long totalBytes = 1LL << 30;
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

}  // namespace Versions
