#include "Platform.h"

#include <QCoreApplication>

#include <mutex>
#include <set>
#include <string>

// The part of the in-place writes' notes that is the same on every host:
// which notes this process is writing, and whether a note's writer runs.

namespace Platform {

namespace {

std::mutex notesMutex;
std::set<std::string, std::less<>>& notesWriting()
{
    static std::set<std::string, std::less<>> notes;
    return notes;
}

// The number a note's name starts with; 0 when it starts with none.
long writerOf(std::string_view noteName)
{
    long pid = 0;
    for (const char c : noteName) {
        if (c < '0' || c > '9' || pid > 100000000000L) break;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

void noteWriting(std::string_view noteName)
{
    const std::lock_guard lock(notesMutex);
    notesWriting().emplace(noteName);
}

void noteWritten(std::string_view noteName)
{
    const std::lock_guard lock(notesMutex);
    if (const auto at = notesWriting().find(noteName); at != notesWriting().end())
        notesWriting().erase(at);
}

bool writerStillRuns(std::string_view noteName)
{
    const long pid = writerOf(noteName);
    if (pid <= 0) return false;
    if (pid == long(QCoreApplication::applicationPid())) {
        const std::lock_guard lock(notesMutex);
        return notesWriting().find(noteName) != notesWriting().end();
    }
    return processRuns(pid);
}

}  // namespace Platform
