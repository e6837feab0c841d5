// The platform on POSIX hosts: paths go to the system as the bytes they are.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "Error.h"
#include "Platform.h"

namespace Platform {

namespace {

std::string reason(int error = errno)
{
    return std::strerror(error);
}

// A file descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and tells whether the close went well (NFS reports late
    // write errors here).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

int openFile(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens a file only if it is an ordinary one, and without waiting: opening a
// FIFO waits for its other end, and a terminal would become the process's own.
// The descriptor is what is checked, so that nothing put in the file's place
// after a look at its name gets through. False (and `into` closed) for
// anything else; otherwise `into` is the file, or closed with errno set.
bool openOrdinary(Fd& into, const std::string& path, int flags, mode_t mode = 0)
{
    into.reset(openFile(path, flags | O_NONBLOCK | O_NOCTTY, mode));
    if (!into) return true;
    struct stat st;
    if (::fstat(into.get(), &st) != 0) {
        const int error = errno;
        into.reset();
        errno = error;
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        into.reset();
        return false;
    }
    // Only what was opened waits as usual from here on.
    const int status = ::fcntl(into.get(), F_GETFL);
    if (status >= 0) ::fcntl(into.get(), F_SETFL, status & ~O_NONBLOCK);
    return true;
}

// Something is at `path` (links followed) that is no ordinary file.
bool otherThanOrdinary(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Writes every byte at `offset` on; false with errno set when the system
// refuses one (a full disk, a size limit).
bool writeAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(size_t(written));
        offset += written;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncFolder(const std::string& folder)
{
    const Fd fd(openFile(folder, O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

// A link is written where it points, so that it stays a link.
std::string followLinks(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::string link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t got = ::readlink(target.c_str(), link.data(), link.size());
        if (got < 0) return target;
        link.resize(size_t(got));
        target = link.front() == '/' ? link : folderOf(target) + "/" + link;
    }
    return target;
}

}  // namespace

std::string uniqueName()
{
    static std::atomic<unsigned> counter{0};
    // Saves run on the window's thread and recovery snapshots on a worker.
    thread_local std::mt19937_64 random(std::random_device{}());
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000000);
}

namespace {

[[noreturn]] void cannot(const char* what, const std::string& path, const std::string& why)
{
    throw AppError(std::string(what) + " \"" + path + "\". " + why);
}

// The old bytes of a file being written in place, and the note that names the
// file, in the state folder. The note is written once the backup is whole, so
// a note always points to a whole backup.
class Backup {
public:
    Backup(const std::string& file, std::string_view old)
    {
        const std::string folder = backupFolder();
        std::string why;
        if (!makeOwnFolder(folder, &why))
            cannot("Cannot write file", file,
                   "No backup of it could be made in \"" + folder + "\": " + why);
        const std::string stem = folder + "/" + uniqueName();
        backup_ = stem + "-" + nameOf(file);
        note_ = stem + std::string(kWriteNoteEnding);
        writeWhole(file, backup_, old);
        writeWhole(file, note_, writeNoteText(file, backup_));
        noteWriting(nameOf(note_));
        syncFolder(folder);
    }
    const std::string& path() const { return backup_; }
    // The write is done: the note goes first, so that no note ever names a
    // backup that is gone.
    void remove() const
    {
        ::unlink(note_.c_str());
        noteWritten(nameOf(note_));
        ::unlink(backup_.c_str());
    }
    // The write is done and the old bytes are wanted as a version: the
    // backup, whole and on the disk already, takes the version's name, so
    // that they are never written twice.
    KeptVersion keepAs(const std::string& versionPath) const
    {
        ::unlink(note_.c_str());
        noteWritten(nameOf(note_));
        if (::rename(backup_.c_str(), versionPath.c_str()) == 0) {
            syncFolder(folderOf(versionPath));
            return {true, {}};
        }
        const int error = errno;
        ::unlink(backup_.c_str());
        return {false,
                "The old version could not be kept in \"" + versionPath + "\". " + reason(error)};
    }

private:
    static void writeWhole(const std::string& file, const std::string& path, std::string_view bytes)
    {
        Fd fd(openFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600));
        if (!fd || !writeAll(fd.get(), bytes, 0) || ::fsync(fd.get()) != 0 || !fd.close()) {
            const int error = errno;
            ::unlink(path.c_str());
            cannot("Cannot write file", file,
                   "No backup of it could be made in \"" + path + "\". " + reason(error));
        }
    }

    std::string backup_, note_;
};

// The rest of an open file; nothing when a read fails, with errno saying why.
std::optional<std::string> readWhole(int fd)
{
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(buffer, size_t(got));
    }
}

// Writes the file over its own bytes: the file keeps its inode, and so its
// other names, its mode and its owner. The backup becomes the version at
// `versionPath`, when one is asked for.
KeptVersion writeInPlace(const std::string& path, std::string_view bytes,
                         const std::string& versionPath)
{
    Fd fd;
    if (!openOrdinary(fd, path, O_RDWR)) cannot("Cannot write file", path, kNotOrdinaryFile);
    if (!fd) cannot("Cannot write file", path, reason());
    const std::optional<std::string> read = readWhole(fd.get());
    if (!read) cannot("Cannot write file", path, "Its old text could not be read. " + reason());
    const std::string& old = *read;
    struct statvfs room;
    if (bytes.size() > old.size() && ::fstatvfs(fd.get(), &room) == 0 &&
        (unsigned long long)room.f_bavail * room.f_frsize < bytes.size() - old.size())
        cannot("Cannot write file", path, "There is not enough room on its disk.");

    const Backup backup(path, old);
    if (::ftruncate(fd.get(), 0) == 0 && writeAll(fd.get(), bytes, 0) && ::fsync(fd.get()) == 0) {
        if (!fd.close()) cannot("Cannot write file", path, reason());
        if (!versionPath.empty()) return backup.keepAs(versionPath);
        backup.remove();
        return {};
    }
    const int error = errno;
    // Back to what it was, from memory; the backup stays until that is done.
    if (::ftruncate(fd.get(), 0) == 0 && writeAll(fd.get(), old, 0) && ::fsync(fd.get()) == 0) {
        backup.remove();
        cannot("Cannot write file", path, reason(error) + ". The file keeps its old text.");
    }
    cannot("Cannot write file", path,
           reason(error) + ". Its old text is kept in \"" + backup.path() + "\".");
}

}  // namespace

const char* name()
{
    return "posix";
}

FileIdentity identityOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, (long long)st.st_size,
            (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            (unsigned long long)st.st_ino};
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void requireOrdinaryFile(const std::string& path)
{
    if (otherThanOrdinary(path)) cannot("Cannot open file", path, kNotOrdinaryFile);
}

bool setCurrentFolder(const std::string& path)
{
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string currentFolder()
{
    std::string path(PATH_MAX, '\0');
    while (!::getcwd(path.data(), path.size())) {
        if (errno != ERANGE) return "/";
        path.resize(path.size() * 2);
    }
    path.resize(std::strlen(path.c_str()));
    return path;
}

std::string absolutePath(const std::string& path)
{
    const std::string full =
        !path.empty() && path.front() == '/' ? path : currentFolder() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

Listing listFolder(const std::string& folder)
{
    Listing out;
    // Straight from the directory entries: their types come with the names,
    // and only links and file systems that give no type cost a stat.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) cannot("Cannot read folder", folder, reason());
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            const int error = errno;
            ::closedir(dir);
            if (error != 0) cannot("Cannot read folder", folder, reason(error));
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // ".", ".." and hidden entries
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat target;
            if (::fstatat(fd, name, &target, 0) != 0) continue;  // a broken link
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            out.folders.emplace_back(name);
        else if (type == DT_REG)
            out.files.emplace_back(name);
    }
    return out;
}

std::vector<std::string> drives()
{
    std::vector<std::string> out{"/"};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = QFile::encodeName(volume.rootPath()).toStdString();
        if (volume.isValid() && volume.isReady() &&
            std::find(out.begin(), out.end(), root) == out.end())
            out.push_back(root);
    }
    return out;
}

std::string executablePath()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got > 0 && size_t(got) < path.size()) {
        path.resize(size_t(got));
        return path;
    }
    return QCoreApplication::instance()
               ? QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()
               : std::string();
}

std::optional<int> ansiCodePage()
{
    return std::nullopt;
}

bool isWritableFolder(const std::string& path)
{
    return isFolder(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool makeFolders(const std::string& folder)
{
    if (folder.empty() || isFolder(folder)) return true;
    if (!makeFolders(folderOf(folder))) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool isOwnFolder(const std::string& path, std::string* why)
{
    const auto refuse = [&](const std::string& what) {
        if (why) *why = "\"" + path + "\" " + what;
        return false;
    };
    struct stat st;
    // The entry itself, not what a link at its place points to.
    if (::lstat(path.c_str(), &st) != 0) return refuse("cannot be used: " + reason() + ".");
    if (S_ISLNK(st.st_mode)) return refuse("is a link, not a folder of this program's own.");
    if (!S_ISDIR(st.st_mode)) return refuse("is a file, not a folder of this program's own.");
    if (st.st_uid != ::geteuid())
        return refuse("belongs to another user, not a folder of this program's own.");
    // A folder others may write in (without the sticky bit, which keeps
    // their hands off the owner's files) lets them put a link in a file's
    // place.
    if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        return refuse("may be written by other users, not a folder of this program's own.");
    return true;
}

bool makeOwnFolder(const std::string& folder, std::string* why)
{
    // The folders from the state folder down to `folder`, top first.
    const std::string state = stateFolder();
    std::vector<std::string> chain{folder};
    if (folder.size() > state.size() && folder.starts_with(state + "/"))
        while (chain.back() != state) chain.push_back(folderOf(chain.back()));
    std::reverse(chain.begin(), chain.end());
    if (!makeFolders(folderOf(chain.front()))) {
        if (why) *why = "\"" + folderOf(chain.front()) + "\" cannot be made: " + reason() + ".";
        return false;
    }
    // Each one is looked at before anything is made in it: a link at its
    // place is never followed.
    for (const std::string& step : chain) {
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
            if (why) *why = "\"" + step + "\" cannot be made: " + reason() + ".";
            return false;
        }
        if (!isOwnFolder(step, why)) return false;
    }
    return true;
}

QString pathToQt(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

std::string pathFromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::vector<std::string> arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

bool removeFolder(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

bool rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

std::string baseFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return homeFolder() + "/" + fallback;
}

}  // namespace

std::string configHome()
{
    return baseFolder("XDG_CONFIG_HOME", ".config");
}
std::string dataHome()
{
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : QFile::encodeName(QDir::homePath()).toStdString();
}

std::string backupFolder()
{
    return stateFolder() + "/backups";
}

std::string stateFolder()
{
    return baseFolder("XDG_STATE_HOME", ".local/state") + "/jovedit";
}

struct FileReader::Handle {
    Fd fd;
};

FileReader::FileReader(const std::string& path) : path_(path), handle_(std::make_unique<Handle>())
{
    // Something that is no ordinary file is not even opened (a device may act
    // on being opened); the descriptor is checked again all the same.
    requireOrdinaryFile(path);
    if (!openOrdinary(handle_->fd, path, O_RDONLY))
        cannot("Cannot open file", path, kNotOrdinaryFile);
    if (!handle_->fd) cannot("Cannot open file", path, reason());
    struct stat st;
    if (::fstat(handle_->fd.get(), &st) != 0) cannot("Cannot read file", path, reason());
    size_ = st.st_size;
}

FileReader::~FileReader() = default;

size_t FileReader::read(char* into, size_t room)
{
    for (;;) {
        const ssize_t got = ::read(handle_->fd.get(), into, room);
        if (got >= 0) return size_t(got);
        if (errno != EINTR) cannot("Cannot read file", path_, reason());
    }
}

struct OwnerLock::Handle {
    Fd fd;
};

OwnerLock::OwnerLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
OwnerLock::~OwnerLock() = default;

std::unique_ptr<OwnerLock> OwnerLock::take(const std::string& path, bool create)
{
    // A lock of the open file: the system drops it with the last descriptor,
    // and the descriptor is closed on exec, so no started program holds it.
    auto handle = std::make_unique<Handle>();
    // A FIFO in its place (a hand-made record) is no lock anyone holds.
    if (!openOrdinary(handle->fd, path, O_RDWR | (create ? O_CREAT : 0), 0600) || !handle->fd)
        return nullptr;
    int result;
    do result = ::flock(handle->fd.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) return nullptr;
    return std::unique_ptr<OwnerLock>(new OwnerLock(std::move(handle)));
}

struct AppendFile::Handle {
    Fd fd;
};

AppendFile::AppendFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>())
{
    // A FIFO in its place (a hand-made record) would wait for a reader.
    if (otherThanOrdinary(path)) cannot("Cannot create file", path, kNotOrdinaryFile);
    if (!openOrdinary(handle_->fd, path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600))
        cannot("Cannot create file", path, kNotOrdinaryFile);
    if (!handle_->fd) cannot("Cannot create file", path, reason());
}

AppendFile::~AppendFile() = default;

void AppendFile::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle_->fd.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            cannot("Cannot write file", path_, written == 0 ? reason(ENOSPC) : reason());
        bytes.remove_prefix(size_t(written));
    }
}

void AppendFile::sync()
{
    if (::fdatasync(handle_->fd.get()) != 0) cannot("Cannot write file", path_, reason());
}

namespace {

// The file the new text goes into before it takes the old one's place:
// without a name where the system has such files (a process killed before the
// text is whole leaves nothing behind), else the hidden name `temporary`. A
// new file gets 0666 less the umask, as any file the user creates.
int openReplacement(const std::string& target, const std::string& temporary, bool* unnamed)
{
    *unnamed = true;
    const int fd = openFile(folderOf(target), O_TMPFILE | O_WRONLY, 0666);
    if (fd >= 0 || !(errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT))
        return fd;
    *unnamed = false;
    return openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
}

// The old file's owner, group and mode on its replacement. Owner first: a
// change of owner clears the set-id bits that the mode then puts back. Only
// root may give a file away; a group the user is in is still kept.
bool takeOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The whole text in the replacement, on the disk before any name points at
// it (no crash leaves a name on an empty file), then under `temporary`.
bool fillReplacement(Fd& fd, bool unnamed, const std::string& temporary, std::string_view bytes)
{
    if (!writeAll(fd.get(), bytes, 0) || ::fdatasync(fd.get()) != 0) return false;
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return false;
    }
    return fd.close();
}

}  // namespace

namespace {

// Copies a file's bytes to a new file, on the disk before it returns; the
// reason when it cannot, and then no copy is left.
// The copy is made under a hidden name and takes the version's only once it
// is whole and on the disk: a process killed while copying leaves no part of
// a file where a version is looked for.
std::string copyWhole(const std::string& from, const std::string& to)
{
    const Fd in(openFile(from, O_RDONLY));
    if (!in) return reason();
    const std::string part = folderOf(to) + "/." + nameOf(to);
    Fd out(openFile(part, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!out) return reason();
    std::string buffer(size_t(1) << 20, '\0');
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 && ::fsync(out.get()) == 0 && out.close()) break;
        if (got <= 0 ||
            !writeAll(out.get(), std::string_view(buffer.data(), size_t(got)), offset)) {
            const int error = errno;
            out.reset();
            ::unlink(part.c_str());
            return reason(error);
        }
        offset += got;
    }
    if (::rename(part.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(part.c_str());
        return reason(error);
    }
    syncFolder(folderOf(to));
    return {};
}

// The disks on which a link from a file into the versions' folder failed
// though both were on it (a file system without links): the next saves there
// copy from the start.
std::mutex unlinkableMutex;
std::set<dev_t> unlinkableDisks;

bool linksFailedOn(dev_t disk)
{
    const std::lock_guard lock(unlinkableMutex);
    return unlinkableDisks.count(disk) != 0;
}

// Keeps the old file of a rename-over save as a version: by a hard link just
// before the rename where the version's folder is on the file's disk, else by
// a copy that a thread of its own makes while the new file is written.
class VersionKeeper {
public:
    VersionKeeper(const std::string& file, const struct stat& old, const std::string& versionPath)
        : file_(file), version_(versionPath), disk_(old.st_dev), owned_(old.st_uid == ::geteuid())
    {
        if (version_.empty()) return;
        struct stat folder;
        if (::stat(folderOf(version_).c_str(), &folder) != 0) {
            problem_ = reason();
            return;
        }
        link_ = folder.st_dev == disk_ && !linksFailedOn(disk_);
        if (!link_) copier_ = std::thread([this] { problem_ = copyWhole(file_, version_); });
    }
    ~VersionKeeper()
    {
        if (copier_.joinable()) copier_.join();
    }
    VersionKeeper(const VersionKeeper&) = delete;
    VersionKeeper& operator=(const VersionKeeper&) = delete;

    // The old file is about to lose its name: from here the version is
    // whole, or there is none.
    void beforeReplace()
    {
        if (version_.empty()) return;
        if (copier_.joinable()) copier_.join();
        if (!link_ || ::link(file_.c_str(), version_.c_str()) == 0) return;
        if (errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
            // A file of another owner may be refused its link where the
            // system protects links (fs.protected_hardlinks); that says
            // nothing about the disk.
            if (errno == EXDEV || errno == EOPNOTSUPP || (errno == EPERM && owned_)) {
                const std::lock_guard lock(unlinkableMutex);
                unlinkableDisks.insert(disk_);
            }
            // Off this thread as every copy is, though this one has to be
            // waited for.
            std::thread([this] { problem_ = copyWhole(file_, version_); }).join();
            return;
        }
        problem_ = reason();
    }
    // The old file keeps its name after all: a version of it would stand for
    // bytes that were never replaced.
    void undo()
    {
        if (copier_.joinable()) copier_.join();
        if (!version_.empty()) ::unlink(version_.c_str());
    }
    KeptVersion result() const
    {
        if (version_.empty()) return {};
        if (!problem_.empty())
            return {false,
                    "The old version could not be kept in \"" + version_ + "\". " + problem_};
        return {true, {}};
    }

private:
    std::string file_, version_;
    dev_t disk_;
    bool owned_;
    bool link_ = false;
    std::string problem_;
    std::thread copier_;
};

}  // namespace

void writeFile(const std::string& path, std::string_view bytes)
{
    writeFile(path, bytes, std::string());
}

KeptVersion writeFile(const std::string& path, std::string_view bytes,
                      const std::string& versionPath)
{
    const std::string target = followLinks(path);
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // Before anything else: the in-place write below would read it first.
    if (existed && !S_ISREG(old.st_mode)) cannot("Cannot write file", path, kNotOrdinaryFile);
    // A file the user may not write stays as it is, though a new file could
    // take its place.
    if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        cannot("Cannot write file", path, "The file is not writable.");
    // Only a regular file that is there has a version to keep.
    const std::string keepAs = existed && S_ISREG(old.st_mode) ? versionPath : std::string();
    // Several names share the file: a new file would leave the others behind.
    if (existed && old.st_nlink > 1) return writeInPlace(target, bytes, keepAs);

    const char* failed = existed ? "Cannot write file" : "Cannot create file";
    const std::string temporary = folderOf(target) + "/." + nameOf(target) + "." + uniqueName();
    bool unnamed = true;
    Fd fd(openReplacement(target, temporary, &unnamed));
    if (!fd) {
        const int error = errno;
        // A folder that refuses new files: the file is written over itself.
        if (existed && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target, bytes, keepAs);
        cannot(failed, path, reason(error));
    }
    VersionKeeper version(target, old, keepAs);
    const auto giveUp = [&](const std::string& why) {
        version.undo();
        fd.reset();
        ::unlink(temporary.c_str());
        cannot(failed, path, why);
    };
    if ((existed && !takeOwnerAndMode(fd.get(), old)) ||
        !fillReplacement(fd, unnamed, temporary, bytes))
        giveUp(reason());
    // A FIFO or a device put in the file's place meanwhile stays where it is.
    if (otherThanOrdinary(target)) giveUp(kNotOrdinaryFile);
    version.beforeReplace();
    if (::rename(temporary.c_str(), target.c_str()) != 0) giveUp(reason());
    return version.result();
}

std::vector<InterruptedWrite> interruptedWrites()
{
    std::vector<InterruptedWrite> out;
    const std::string folder = backupFolder();
    // Notes found through a link are not this program's to report or remove.
    if (!isOwnFolder(folder, nullptr)) return out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!std::string_view(name).ends_with(kWriteNoteEnding) || name == kWriteNoteEnding)
            continue;
        if (writerStillRuns(name)) continue;
        const std::string note = folder + "/" + name;
        Fd fd;
        if (!openOrdinary(fd, note, O_RDONLY) || !fd) continue;
        const std::optional<std::string> read = readWhole(fd.get());
        if (!read) continue;
        if (auto write = readWriteNote(*read, note)) out.push_back(std::move(*write));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.note < b.note; });
    return out;
}

void forget(const InterruptedWrite& write)
{
    ::unlink(write.note.c_str());
}

bool processRuns(long pid)
{
    return pid > 0 && pid_t(pid) == pid && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, const std::string&,
                   const std::vector<std::string>& environment)
{
    // Everything the child needs is made before the fork: between fork and
    // exec a threaded program may only make system calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The inherited environment, less the names given, then the given ones.
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view inherited(*entry);
        const bool replaced =
            std::any_of(environment.begin(), environment.end(), [&](const std::string& added) {
                const auto name = added.substr(0, added.find('=') + 1);
                return inherited.substr(0, name.size()) == name;
            });
        if (!replaced) envp.push_back(*entry);
    }
    for (const std::string& added : environment) envp.push_back(const_cast<char*>(added.c_str()));
    envp.push_back(nullptr);
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        // The grandchild runs the program; the child ends at once, so that
        // the program is nobody's child here and never waited for.
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        if (folder && ::chdir(folder) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string findExecutable(const std::string& name)
{
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0 && isFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace Platform
