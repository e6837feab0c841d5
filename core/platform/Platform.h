#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QString;

// Everything that differs between hosts: files, folders, the program's own
// place, the user's folders and starting programs. A path here is the bytes
// the system gave (a directory entry, an argument, a value of the settings
// file) and goes to the system as those same bytes; only what is shown is
// decoded (see shownPath in Paths.h).
//
// Two sources implement it: one for POSIX hosts, and a portable one written
// with Qt and the standard library only, which is what a Windows build uses.
// The build option JOV_PORTABLE_PLATFORM selects the portable one here too, so
// that the suite runs against both.
namespace Platform {

// "posix" or "portable".
const char* name();

// What tells one state of a file on disk from another: whether it is there,
// its size, its modification time and its file number (links followed).
struct FileIdentity {
    bool exists = false;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path);

// An existing file or folder (links followed).
bool exists(const std::string& path);
// An existing file that is no folder (links followed).
bool isFile(const std::string& path);
bool isFolder(const std::string& path);
// An ordinary file (links followed): what a document is, and what a folder,
// a FIFO, a device or a socket is not. A FIFO or a device opened as a
// document would block the window or be read without end, and a save would
// put a file in its place.
bool isRegularFile(const std::string& path);
// Throws AppError naming `path` when something is there that is no ordinary
// file, as a read of it would; a missing file passes.
void requireOrdinaryFile(const std::string& path);
// Why such a file is refused, after "Cannot open file" or "Cannot write file".
inline constexpr char kNotOrdinaryFile[] = "It is not an ordinary file.";

// The process's current folder; false when it cannot be entered.
bool setCurrentFolder(const std::string& path);
std::string currentFolder();
// The path made absolute against the current folder, without "." and ".."
// parts and doubled separators; the bytes of every name are kept.
std::string absolutePath(const std::string& path);

// The subfolders and the ordinary files of a folder (links followed, hidden
// entries left out), unsorted. Throws AppError naming the folder.
struct Listing {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};
Listing listFolder(const std::string& folder);

// A path's bytes as Qt's text, and back. On POSIX hosts the bytes are the
// names as the system has them. On Windows, whose names are UTF-16, the
// program keeps them in UTF-8, so that every name can be held; bytes that are
// not UTF-8 (a path a settings file holds in the ANSI code page) are read in
// that code page.
QString pathToQt(std::string_view path);
std::string pathFromQt(const QString& path);
// The program's arguments after its own name, as the system gave them (on
// Windows, from its UTF-16 command line).
std::vector<std::string> arguments(int argc, char** argv);

// The drives: on POSIX hosts "/" first, then the other mount points.
std::vector<std::string> drives();

// The running executable's full path.
std::string executablePath();
// A folder this process may create files in.
bool isWritableFolder(const std::string& path);
// Makes the folder and any missing parents (mode 0700 where new); false when
// it cannot.
bool makeFolders(const std::string& path);

// The program writes in the state folder only where that folder, and each of
// its own folders it writes in (recovery, backups, versions), is its own: a
// folder of its own name, never a link (or a junction, a shortcut) that would
// send the files somewhere else, never a file in the folder's place, and on
// POSIX hosts one this user owns and no other user may write in. Anything
// else is left untouched, lest the program write through it.
//
// Whether `path` itself is such a folder; otherwise `why` (when given) says
// what it is, for the user, e.g. "\"PATH\" is a link, not a folder of this
// program's own."
bool isOwnFolder(const std::string& path, std::string* why);
// Makes `folder` where it is missing and tells whether it may be written in:
// every folder from the state folder down to it (or `folder` alone, when it
// is not under the state folder) is made where missing (0700) and is the
// program's own (isOwnFolder). The parents of the state folder are made as
// makeFolders makes them, and may be what the user likes. Nothing is made
// beneath a folder that is not the program's own; `why` says which one.
bool makeOwnFolder(const std::string& folder, std::string* why);
// Removes a file; false when it is still there.
bool removeFile(const std::string& path);
// Removes a folder and everything in it, as far as it can.
void removeTree(const std::string& path);
// Removes a folder that is empty; false when it is still there.
bool removeFolder(const std::string& path);
// Gives a file or folder another name on the same disk; false when it cannot.
bool rename(const std::string& from, const std::string& to);

// The user's folders for settings and for data of their own:
// $XDG_CONFIG_HOME and $XDG_DATA_HOME, by default ~/.config and
// ~/.local/share (a relative value is ignored, as the base directory rules
// say); on Windows the roaming application-data folder (%APPDATA%), unless
// the variables are set there too.
std::string configHome();
std::string dataHome();
// The user's home folder.
std::string homeFolder();
// The code page the system itself keeps 8-bit text in, where it has one:
// Windows' ANSI code page. A POSIX system names none; the locale's language
// decides there (SystemCodePage).
std::optional<int> ansiCodePage();
// Where the program keeps files of its own for this user that are not
// settings (recovery and backup files): $XDG_STATE_HOME/jovedit, by default
// ~/.local/state/jovedit; the local application-data folder on Windows. Not
// created here.
std::string stateFolder();
// A name for a new file that no other call returns, in this process or in
// another one running now: the process id, a counter, and a random number
// or the time.
std::string uniqueName();

// Reads an ordinary file a piece at a time. Opening (of anything else too)
// and every read throw AppError naming the file.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size the file had when it was opened.
    long long size() const { return size_; }
    // Up to `room` bytes into `into`; 0 at the end of the file.
    size_t read(char* into, size_t room);

private:
    struct Handle;
    std::string path_;
    std::unique_ptr<Handle> handle_;
    long long size_ = 0;
};

// A lock on a file that a process holds while it runs: the system lets go of
// it when the process ends, however it ends, so that another process can tell
// a live owner from one that is gone. Another process (or another lock of
// this one) cannot take it meanwhile. A program started from this one does
// not inherit it.
class OwnerLock {
public:
    // The lock on `path`, or null when someone holds it or the file cannot be
    // opened; `create` makes the file where it is missing.
    static std::unique_ptr<OwnerLock> take(const std::string& path, bool create);
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

private:
    struct Handle;
    explicit OwnerLock(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// A new file written at its end a piece at a time. Each append is one plain
// write, which the system keeps when the process dies; sync puts what was
// appended on the disk. append and sync may run on different threads. Every
// failure throws AppError naming the file.
class AppendFile {
public:
    // Makes the file (empty, readable by its owner only), or empties it.
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    void append(std::string_view bytes);
    void sync();

private:
    struct Handle;
    std::string path_;
    std::unique_ptr<Handle> handle_;
};

// Replaces the file's contents with `bytes`, whole or not at all, and throws
// AppError naming the file when it cannot. Only an ordinary file is written:
// anything else at the path (a folder, a FIFO, a device) is refused before it
// is opened, and never replaced.
//
// A new file is written beside the old one and renamed over it, with the old
// file's mode, owner and group; a symbolic link stays a link and its target
// is written. Where no new file can be made beside it (a folder the user may
// not write to) or the file has more than one name (hard links), it is
// written in place instead, behind a backup of the old bytes in the state
// folder: if the write fails, the old bytes are put back; if the process
// dies part-way, the backup and a note naming the file stay there for the next
// start to report (see interruptedWrites). Where the backup folder is not the
// program's own (makeOwnFolder), no backup is made and the write fails.
void writeFile(const std::string& path, std::string_view bytes);

// What a write did with the version of the file it replaced.
struct KeptVersion {
    // The old bytes are at the path asked for.
    bool kept = false;
    // Why they are not, in a sentence or two; empty when there was nothing to
    // keep (a new file, or one that is not a regular file).
    std::string problem;
};

// writeFile, keeping the bytes it replaces as `versionPath`: a name no file
// has yet, in a folder that exists (see Versions). For a symbolic link the
// version is of the file it points to, whose bytes are replaced.
//
// Where a new file is renamed over the old one, the old file takes the
// version's name by a hard link made just before the rename, so that no byte
// is copied; where it cannot be linked (another disk, a file system without
// links) it is copied on a thread of its own while the new file is written,
// and the copy is whole and on the disk before the old name is replaced.
// Where the file is written in place, the backup of its old bytes becomes the
// version once the write is done.
//
// A version that cannot be kept never stops the write: the reason comes
// back instead. A write that fails throws as writeFile does and leaves no
// version behind.
KeptVersion writeFile(const std::string& path, std::string_view bytes,
                      const std::string& versionPath);

// In-place writes that a process did not finish: which file it was writing
// and where the file's old bytes are. `forget` removes the note (the backup
// stays where it is, for the user).
struct InterruptedWrite {
    std::string file;
    std::string backup;
    std::string note;
};
std::vector<InterruptedWrite> interruptedWrites();
// Where in-place writes keep their backups and notes: "backups" in the state
// folder. A note's name ends in kWriteNoteEnding and starts with the number
// of the process that wrote it.
std::string backupFolder();
inline constexpr std::string_view kWriteNoteEnding = ".writing";
// A note holds the path being written, a NUL, and its backup's path.
inline std::string writeNoteText(const std::string& file, const std::string& backup)
{
    return file + '\0' + backup;
}
// What the note at `note` names, from its text; nothing when it names nothing.
inline std::optional<InterruptedWrite> readWriteNote(std::string_view text, std::string note)
{
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    return InterruptedWrite{std::string(text.substr(0, nul)), std::string(text.substr(nul + 1)),
                            std::move(note)};
}
void forget(const InterruptedWrite& write);
// Whether a process with this number runs now (on this machine, under any
// user).
bool processRuns(long pid);
// The notes of this process's in-place writes under way, by their names:
// told when a note is made and when it goes.
void noteWriting(std::string_view noteName);
void noteWritten(std::string_view noteName);
// The one rule every host judges a note by: its writer still runs, so its
// write may be under way and the note is not reported. The number a note's
// name starts with is its writer's; a note with this process's own number
// that this process is not writing was left by an earlier process the
// number was given to before (Wine gives the first program of a session the
// same number each time).
bool writerStillRuns(std::string_view noteName);

// Starts a program without a shell and without waiting, each argument passed
// as it is; `nativeArguments` (Windows only) is the parameter text as one
// string. `environment` ("NAME=value" each) is added to what the program
// inherits, for it alone. A failed start is not reported.
void startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, const std::string& nativeArguments = {},
                   const std::vector<std::string>& environment = {});

// The full path of a program on the PATH, or empty.
std::string findExecutable(const std::string& name);

}  // namespace Platform
