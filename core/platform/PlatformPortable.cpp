// The platform written with Qt and the standard library only: what a Windows
// build uses. Paths are the local 8-bit text of the host (on Windows the
// system converts it; on POSIX hosts this source is only a stand-in for the
// suite, and takes names to be UTF-8).

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#ifndef _WIN32
#include <QLockFile>
#endif
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#ifdef _WIN32
// windows.h first: shellapi.h builds on what it defines.
#include <windows.h>

#include <io.h>
#include <shellapi.h>
#endif

#include "Error.h"
#include "Paths.h"
#include "Platform.h"

namespace Platform {

namespace {

QString q(const std::string& path)
{
    return pathToQt(path);
}
std::string bytes(const QString& path)
{
    return pathFromQt(path);
}

std::string native(const QString& path)
{
    return bytes(QDir::toNativeSeparators(path));
}

[[noreturn]] void cannot(const char* what, const std::string& path, const std::string& why)
{
    throw AppError(std::string(what) + " \"" + path + "\". " + why);
}

std::string reasonOf(const QFileDevice& file)
{
    // A write cut short by a full disk or a size limit leaves Qt no reason.
    return file.error() == QFileDevice::NoError
               ? "Not every byte could be written; the disk may be full."
               : file.errorString().toStdString();
}

std::filesystem::path fsPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(pathFromQt(path));
#endif
}

// Asked of the name, without opening anything. Qt tells files from folders
// and from everything else (a FIFO, a device, a socket); the standard
// library's regular file is the system's own word for an ordinary one. A
// Windows device's name is refused first: the system answers for the device
// there, and not alike in every version.
bool ordinaryByName(const QString& path)
{
    if (isDeviceName(pathFromQt(path))) return false;
    std::error_code failed;
    return QFileInfo(path).isFile() && std::filesystem::is_regular_file(fsPath(path), failed);
}

// Something is at `path` that is no ordinary file; a device's name on
// Windows counts whether or not the system says it is there.
bool otherThanOrdinary(const QString& path)
{
    return (isDeviceName(pathFromQt(path)) || QFileInfo::exists(path)) && !ordinaryByName(path);
}

// After the open, what was opened: Qt checks the handle (fstat on POSIX, the
// handle's type on Windows), so that a FIFO or a device swapped in after the
// look at the name is still told apart; it says so by being sequential.
bool openedOrdinary(const QFile& file)
{
    return !file.isSequential();
}

bool writeAll(QFileDevice& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), qint64(bytes.size()));
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return file.flush();
}

}  // namespace

std::string uniqueName()
{
    static std::atomic<unsigned> counter{0};
    return std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(counter++) +
           "-" + std::to_string(QDateTime::currentMSecsSinceEpoch());
}

namespace {

// The standard library's name for a path: on Windows from its UTF-16.
std::filesystem::path fsPath(const std::string& path)
{
#ifdef _WIN32
    return std::filesystem::path(q(path).toStdWString());
#else
    return std::filesystem::path(path);
#endif
}

std::string versionProblem(const std::string& versionPath, const std::string& why)
{
    return "The old version could not be kept in \"" + versionPath + "\". " + why;
}

// Puts what was written to the file on the disk. Qt has no call for it; a
// Windows build asks the system, and the POSIX stand-in leaves it to the
// system's own time.
bool syncToDisk([[maybe_unused]] QFile& file)
{
#ifdef _WIN32
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return true;
#endif
}

// As the POSIX platform does it: the backup of the old bytes, then a note
// that names the file; the note goes first once the write is done, and the
// backup then becomes the version at `versionPath` when one is asked for.
KeptVersion writeInPlace(const std::string& path, std::string_view bytes,
                         const std::string& versionPath)
{
    QFile file(q(path));
    if (otherThanOrdinary(file.fileName())) cannot("Cannot write file", path, kNotOrdinaryFile);
    if (!file.open(QIODevice::ReadWrite)) cannot("Cannot write file", path, reasonOf(file));
    if (!openedOrdinary(file)) cannot("Cannot write file", path, kNotOrdinaryFile);
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        cannot("Cannot write file", path, "Its old text could not be read. " + reasonOf(file));
    const QStorageInfo volume(QFileInfo(file).absolutePath());
    if (bytes.size() > size_t(old.size()) && volume.isValid() &&
        volume.bytesAvailable() < qint64(bytes.size()) - old.size())
        cannot("Cannot write file", path, "There is not enough room on its disk.");

    const QString folder = q(backupFolder());
    const QString stem = folder + "/" + QString::fromStdString(uniqueName());
    const QString backup = stem + "-" + QFileInfo(file).fileName();
    const QString note = stem + QLatin1String(kWriteNoteEnding);
    std::string notOwn;
    if (!makeOwnFolder(native(folder), &notOwn))
        cannot("Cannot write file", path,
               "No backup of it could be made in \"" + native(folder) + "\": " + notOwn);
    const auto keep = [&](const QString& where, const QByteArray& content) {
        QFile out(where);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !writeAll(out, std::string_view(content.constData(), size_t(content.size())))) {
            out.remove();
            cannot("Cannot write file", path,
                   "No backup of it could be made in \"" + native(where) + "\". " + reasonOf(out));
        }
    };
    keep(backup, old);
    keep(note, QByteArray::fromStdString(writeNoteText(path, pathFromQt(backup))));
    const std::string noteName = QFileInfo(note).fileName().toStdString();  // digits and dashes
    noteWriting(noteName);

    if (file.resize(0) && file.seek(0) && writeAll(file, bytes)) {
        file.close();
        QFile::remove(note);
        noteWritten(noteName);
        if (versionPath.empty()) {
            QFile::remove(backup);
            return {};
        }
        QFile kept(backup);
        if (kept.rename(q(versionPath))) return {true, {}};
        const std::string why = kept.errorString().toStdString();
        QFile::remove(backup);
        return {false, versionProblem(versionPath, why)};
    }
    const std::string why = reasonOf(file);
    if (file.resize(0) && file.seek(0) &&
        writeAll(file, std::string_view(old.constData(), size_t(old.size())))) {
        QFile::remove(note);
        noteWritten(noteName);
        QFile::remove(backup);
        cannot("Cannot write file", path, why + " The file keeps its old text.");
    }
    cannot("Cannot write file", path, why + " Its old text is kept in \"" + native(backup) + "\".");
}

}  // namespace

const char* name()
{
    return "portable";
}

QString pathToQt(std::string_view path)
{
#ifdef _WIN32
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(path.data(), qsizetype(path.size())));
    if (!utf8.hasError()) return text;
#endif
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

std::string pathFromQt(const QString& path)
{
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return path.toLocal8Bit().toStdString();
#endif
}

std::vector<std::string> arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::vector<std::string> out;
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) out.push_back(pathFromQt(QString::fromWCharArray(wide[i])));
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
#endif
    return out;
}

FileIdentity identityOf(const std::string& path)
{
    const QFileInfo info(q(path));
    if (!info.exists()) return {};
    // Qt gives no file number; the time and size tell most changes apart.
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000LL, 0};
}

bool exists(const std::string& path)
{
    return isDeviceName(path) || QFileInfo::exists(q(path));
}
bool isFile(const std::string& path)
{
    const QFileInfo info(q(path));
    return info.exists() && !info.isDir();
}
bool isFolder(const std::string& path)
{
    return QFileInfo(q(path)).isDir();
}
bool isRegularFile(const std::string& path)
{
    return ordinaryByName(q(path));
}
void requireOrdinaryFile(const std::string& path)
{
    if (otherThanOrdinary(q(path))) cannot("Cannot open file", path, kNotOrdinaryFile);
}

bool setCurrentFolder(const std::string& path)
{
    return !path.empty() && QDir::setCurrent(q(path));
}
std::string currentFolder()
{
    return native(QDir::currentPath());
}

std::string absolutePath(const std::string& path)
{
    return native(QDir::cleanPath(QFileInfo(q(path)).absoluteFilePath()));
}

Listing listFolder(const std::string& folder)
{
    const QDir dir(q(folder));
    if (!dir.isReadable()) cannot("Cannot read folder", folder, "Permission denied");
    Listing out;
    const auto entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        (entry.isDir() ? out.folders : out.files).push_back(bytes(entry.fileName()));
    return out;
}

std::vector<std::string> drives()
{
    std::vector<std::string> out;
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives())
        out.push_back(bytes(QDir::toNativeSeparators(drive.absoluteFilePath()).left(2).toUpper()));
#else
    out.push_back("/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = bytes(volume.rootPath());
        if (volume.isValid() && volume.isReady() &&
            std::find(out.begin(), out.end(), root) == out.end())
            out.push_back(root);
    }
#endif
    return out;
}

std::string executablePath()
{
    return QCoreApplication::instance() ? native(QCoreApplication::applicationFilePath())
                                        : std::string();
}

std::string homeFolder()
{
    return native(QDir::homePath());
}

std::optional<int> ansiCodePage()
{
#ifdef _WIN32
    return int(GetACP());
#else
    return std::nullopt;
#endif
}

bool isWritableFolder(const std::string& path)
{
    const QFileInfo info(q(path));
    return info.isDir() && info.isWritable();
}

bool makeFolders(const std::string& path)
{
    return QDir().mkpath(q(path));
}

bool isOwnFolder(const std::string& path, std::string* why)
{
    const auto refuse = [&](const std::string& what) {
        if (why) *why = "\"" + path + "\" " + what;
        return false;
    };
    // The entry itself: a link, a junction or a shortcut at its place is
    // told before what it points to. Who owns a folder Qt tells only
    // through costly lookups on Windows, where the user's own profile holds
    // the state folder.
    const QFileInfo info(q(path));
    if (info.isSymLink() || info.isJunction())
        return refuse("is a link, not a folder of this program's own.");
    if (!info.exists()) return refuse("cannot be used: it is not there.");
    if (!info.isDir()) return refuse("is a file, not a folder of this program's own.");
    return true;
}

bool makeOwnFolder(const std::string& folder, std::string* why)
{
    // The folders from the state folder down to `folder`, top first.
    const QString state = QDir::cleanPath(q(stateFolder()));
    QStringList chain{QDir::cleanPath(q(folder))};
    if (chain.back().startsWith(state + "/"))
        while (chain.back() != state) chain.push_back(QFileInfo(chain.back()).path());
    std::reverse(chain.begin(), chain.end());
    const QString above = QFileInfo(chain.front()).path();
    if (!QDir().mkpath(above)) {
        if (why) *why = "\"" + native(above) + "\" cannot be made.";
        return false;
    }
    // Each one is looked at before anything is made in it: a link at its
    // place is never followed.
    for (const QString& step : chain) {
        const QFileInfo info(step);
        if (!info.exists() && !info.isSymLink() &&
            !QDir().mkdir(step, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(step).isDir()) {
            if (why) *why = "\"" + native(step) + "\" cannot be made.";
            return false;
        }
        if (!isOwnFolder(native(step), why)) return false;
    }
    return true;
}

bool removeFile(const std::string& path)
{
    return QFile::remove(q(path)) || !QFileInfo::exists(q(path));
}

void removeTree(const std::string& path)
{
    QDir(q(path)).removeRecursively();
}

bool removeFolder(const std::string& path)
{
    return QDir().rmdir(q(path)) || !QFileInfo::exists(q(path));
}

bool rename(const std::string& from, const std::string& to)
{
    return QDir().rename(q(from), q(to));
}

namespace {

// A user's folder: the base directory variable where it holds an absolute
// path (on Windows only someone who set it on purpose has it; the suite does),
// else the Windows folder `windows` names (APPDATA: the roaming one, which
// follows the user; LOCALAPPDATA: this machine's), or the default under the
// home folder.
std::string baseFolder([[maybe_unused]] const char* windows, const char* variable,
                       [[maybe_unused]] const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
#ifdef _WIN32
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return native(value);
    const QString folder = qEnvironmentVariable(windows);
    if (!folder.isEmpty()) return native(folder);
    return native(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#else
    if (value.startsWith('/')) return bytes(value);
    return bytes(QDir::homePath() + "/" + fallback);
#endif
}

}  // namespace

std::string configHome()
{
    return baseFolder("APPDATA", "XDG_CONFIG_HOME", ".config");
}

std::string dataHome()
{
    return baseFolder("APPDATA", "XDG_DATA_HOME", ".local/share");
}

std::string backupFolder()
{
    return native(q(stateFolder()) + "/backups");
}

std::string stateFolder()
{
#ifdef _WIN32
    return baseFolder("LOCALAPPDATA", "XDG_STATE_HOME", "") + "\\jovedit";
#else
    return baseFolder("LOCALAPPDATA", "XDG_STATE_HOME", ".local/state") + "/jovedit";
#endif
}

struct FileReader::Handle {
    QFile file;
};

FileReader::FileReader(const std::string& path) : path_(path), handle_(std::make_unique<Handle>())
{
    handle_->file.setFileName(q(path));
    // Qt opens without a way not to wait: a FIFO must be refused before.
    requireOrdinaryFile(path);
    if (!handle_->file.open(QIODevice::ReadOnly))
        cannot("Cannot open file", path, handle_->file.errorString().toStdString());
    if (!openedOrdinary(handle_->file)) cannot("Cannot open file", path, kNotOrdinaryFile);
    size_ = std::max<qint64>(handle_->file.size(), 0);
}

FileReader::~FileReader() = default;

size_t FileReader::read(char* into, size_t room)
{
    const qint64 got = handle_->file.read(into, qint64(room));
    if (got < 0) cannot("Cannot read file", path_, handle_->file.errorString().toStdString());
    return size_t(got);
}

#ifdef _WIN32
// A handle opened with no sharing: while this process holds it nobody (this
// process included) opens the file again, and the system closes it when the
// process ends, however it ends. A process id alone would take a new process
// that got the dead one's id for its owner.
struct OwnerLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

OwnerLock::OwnerLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
OwnerLock::~OwnerLock() = default;

std::unique_ptr<OwnerLock> OwnerLock::take(const std::string& path, bool create)
{
    auto handle = std::make_unique<Handle>();
    // Not inherited by programs started from this one: no security
    // attributes means an handle no child gets.
    handle->file = CreateFileW(
        reinterpret_cast<const wchar_t*>(q(path).utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->file == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<OwnerLock>(new OwnerLock(std::move(handle)));
}
#else
// A stand-in for the suite on POSIX hosts: the lock file names its process.
struct OwnerLock::Handle {
    explicit Handle(const QString& path) : file(path) {}
    QLockFile file;
};

OwnerLock::OwnerLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
OwnerLock::~OwnerLock() = default;

std::unique_ptr<OwnerLock> OwnerLock::take(const std::string& path, bool create)
{
    // One whose process is gone is stale and taken over. Age alone never
    // makes a lock stale here: a window may run for days.
    if (!create && !QFileInfo::exists(q(path))) return nullptr;
    // Qt reads a lock file that is there: a FIFO in its place would wait.
    if (otherThanOrdinary(q(path))) return nullptr;
    auto handle = std::make_unique<Handle>(q(path));
    handle->file.setStaleLockTime(0);
    if (!handle->file.tryLock(0)) {
        // A lock file that names no process (left empty by a power cut) is
        // nobody's.
        qint64 pid = 0;
        QString host, application;
        if (handle->file.error() != QLockFile::LockFailedError ||
            handle->file.getLockInfo(&pid, &host, &application) ||
            !handle->file.removeStaleLockFile() || !handle->file.tryLock(0))
            return nullptr;
    }
    return std::unique_ptr<OwnerLock>(new OwnerLock(std::move(handle)));
}
#endif

struct AppendFile::Handle {
    QFile file;
};

AppendFile::AppendFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>())
{
    handle_->file.setFileName(q(path));
    if (otherThanOrdinary(q(path))) cannot("Cannot create file", path, kNotOrdinaryFile);
    if (!handle_->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        cannot("Cannot create file", path, handle_->file.errorString().toStdString());
    handle_->file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

AppendFile::~AppendFile() = default;

void AppendFile::append(std::string_view bytes)
{
    if (!writeAll(handle_->file, bytes))
        cannot("Cannot write file", path_, reasonOf(handle_->file));
}

void AppendFile::sync()
{
    // Qt has no call that reaches the disk, and its file may not be used
    // from two threads: the file is unbuffered, so what was appended is with
    // the system already, which keeps it when the process dies.
}

namespace {

// Copies a file's bytes to a new file, on the disk before it returns; the
// reason when it cannot, and then no copy is left.
// The copy is made under a hidden name and takes the version's only once it
// is whole and on the disk: a process killed while copying leaves no part of
// a file where a version is looked for.
std::string copyWhole(const std::string& from, const std::string& to)
{
    const QFileInfo target(q(to));
    QFile in(q(from)), out(target.absolutePath() + "/." + target.fileName());
    if (!in.open(QIODevice::ReadOnly)) return in.errorString().toStdString();
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.errorString().toStdString();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got == 0 && syncToDisk(out)) {
            out.close();
            if (out.error() == QFileDevice::NoError && out.rename(q(to))) return {};
            const std::string why = reasonOf(out);
            out.remove();
            return why.empty() ? std::string("The copy could not be made.") : why;
        }
        if (got <= 0 || !writeAll(out, std::string_view(buffer.constData(), size_t(got)))) {
            const std::string why = got < 0 ? in.errorString().toStdString() : reasonOf(out);
            out.close();
            out.remove();
            return why.empty() ? std::string("The copy could not be made.") : why;
        }
    }
}

// Keeps the old file of a rename-over save as a version: by a hard link just
// before the rename where the version's folder is on the file's volume, else
// by a copy that a thread of its own makes while the new file is written.
// `file` is the file itself, links followed: a link to a link would keep
// nothing of the bytes replaced.
class VersionKeeper {
public:
    VersionKeeper(const std::string& file, const std::string& versionPath)
        : file_(file), version_(versionPath)
    {
        if (version_.empty()) return;
        const QStorageInfo fileVolume(QFileInfo(q(file_)).absolutePath());
        const QStorageInfo versionVolume(QFileInfo(q(version_)).absolutePath());
        link_ = fileVolume.isValid() && fileVolume.rootPath() == versionVolume.rootPath();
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
        if (!link_) return;
        std::error_code error;
        std::filesystem::create_hard_link(fsPath(file_), fsPath(version_), error);
        // Off this thread as every copy is, though this one has to be waited
        // for.
        if (error) std::thread([this] { problem_ = copyWhole(file_, version_); }).join();
    }
    // The old file keeps its name after all: a version of it would stand for
    // bytes that were never replaced, and a link would share the bytes an
    // in-place write then changes.
    void undo()
    {
        if (copier_.joinable()) copier_.join();
        if (!version_.empty()) QFile::remove(q(version_));
    }
    KeptVersion result() const
    {
        if (version_.empty()) return {};
        if (!problem_.empty()) return {false, versionProblem(version_, problem_)};
        return {true, {}};
    }

private:
    std::string file_, version_;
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
    const QFileInfo info(q(path));
    const bool existed = info.exists();
    // The owner's, group's and others' bits as the file has them: the "user"
    // bits say what this process may do, which is not the file's mode.
    const QFile::Permissions permissions =
        info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Before anything else: the in-place write would read it first.
    if (otherThanOrdinary(q(path))) cannot("Cannot write file", path, kNotOrdinaryFile);
    if (existed && !info.isWritable())
        cannot("Cannot write file", path, "The file is not writable.");
    // Only a regular file that is there has a version to keep.
    const std::string keepAs = existed && info.isFile() ? versionPath : std::string();
    QSaveFile file(q(path));
    if (!file.open(QIODevice::WriteOnly)) {
        // No new file can be made beside it: the file is written over itself.
        if (existed && info.isWritable()) return writeInPlace(path, bytes, keepAs);
        cannot(existed ? "Cannot write file" : "Cannot create file", path, reasonOf(file));
    }
    // QSaveFile writes the file a link points to; so is its version kept.
    const std::string replaced = info.isSymLink() ? pathFromQt(info.canonicalFilePath()) : path;
    VersionKeeper version(replaced, keepAs);
    if (!writeAll(file, bytes)) {
        const std::string why = reasonOf(file);
        file.cancelWriting();
        version.undo();
        cannot(existed ? "Cannot write file" : "Cannot create file", path, why);
    }
    // A FIFO or a device put in the file's place meanwhile stays where it is.
    if (otherThanOrdinary(q(path))) {
        file.cancelWriting();
        version.undo();
        cannot(existed ? "Cannot write file" : "Cannot create file", path, kNotOrdinaryFile);
    }
    version.beforeReplace();
    if (!file.commit()) {
        version.undo();
#ifdef _WIN32
        // Windows puts no new file in the place of one that is open, even
        // for reading (by the recovery copy, the game, a virus scanner);
        // the file is then written over itself, behind a backup.
        if (existed && file.error() == QFileDevice::RenameError && QFileInfo(q(path)).isWritable())
            return writeInPlace(path, bytes, keepAs);
#endif
        cannot(existed ? "Cannot write file" : "Cannot create file", path, reasonOf(file));
    }
    // The new file takes the old one's permissions; its owner Qt cannot give.
    if (existed) QFile::setPermissions(q(path), permissions);
    return version.result();
}

std::vector<InterruptedWrite> interruptedWrites()
{
    std::vector<InterruptedWrite> out;
    // Notes found through a link are not this program's to report or remove.
    if (!isOwnFolder(backupFolder(), nullptr)) return out;
    const QDir folder(q(backupFolder()));
    const QString pattern = "*" + QLatin1String(kWriteNoteEnding);
    for (const QFileInfo& entry : folder.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        if (writerStillRuns(bytes(entry.fileName()))) continue;
        QFile note(entry.absoluteFilePath());
        if (!note.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = note.readAll();
        if (auto write = readWriteNote(std::string_view(text.constData(), size_t(text.size())),
                                       bytes(entry.absoluteFilePath())))
            out.push_back(std::move(*write));
    }
    return out;
}

void forget(const InterruptedWrite& write)
{
    QFile::remove(q(write.note));
}

bool processRuns(long pid)
{
    if (pid <= 0) return false;
#ifdef _WIN32
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
#else
    // Qt alone cannot ask for another process here (the portable layer on a
    // POSIX host, for the suite): none is taken to run.
    return false;
#endif
}

void startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder, const std::string& nativeArguments,
                   const std::vector<std::string>& environment)
{
    QProcess process;
    if (!environment.empty()) {
        QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        for (const auto& entry : environment) {
            const auto equals = entry.find('=');
            inherited.insert(q(entry.substr(0, equals)),
                             equals == std::string::npos ? QString() : q(entry.substr(equals + 1)));
        }
        process.setProcessEnvironment(inherited);
    }
    process.setProgram(q(program));
    QStringList list;
    for (const auto& argument : arguments) list << q(argument);
    process.setArguments(list);
#ifdef _WIN32
    if (!nativeArguments.empty()) process.setNativeArguments(q(nativeArguments));
#else
    (void)nativeArguments;
#endif
    process.setWorkingDirectory(q(workingFolder));
    process.setStandardInputFile(QProcess::nullDevice());
    process.startDetached();
}

std::string findExecutable(const std::string& name)
{
    return native(QStandardPaths::findExecutable(q(name)));
}

}  // namespace Platform
