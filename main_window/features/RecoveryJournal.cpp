#include "RecoveryJournal.h"

#include <QDateTime>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "AllEdit.h"
#include "Dialogs.h"
#include "Error.h"
#include "GameLaunch.h"
#include "Paths.h"
#include "Platform.h"
#include "RecentFiles.h"
#include "Window.h"

namespace {

long long nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000LL;
}

// The document a record is for, as the user knows it: its file where it has
// one, whatever folder the program was started from.
std::string documentName(const Recovery::Document& document)
{
    return document.diskPath.empty() ? document.shownPath : document.diskPath;
}

std::string changesText(long long count)
{
    return std::to_string(count) + (count == 1 ? " change" : " changes");
}

// The size of the text a record brings back, as a person reads it.
std::string sizeText(long long bytes)
{
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const bool mega = bytes >= 1024 * 1024;
    return QString::number(double(bytes) / (mega ? 1024.0 * 1024.0 : 1024.0), 'f', 1)
               .toStdString() +
           (mega ? " MB" : " KB");
}

// The name of a record's folder, which a window started for it is given.
std::string folderName(const std::string& folder)
{
    const size_t separator = folder.find_last_of("/\\");
    return separator == std::string::npos ? folder : folder.substr(separator + 1);
}

std::string timeText(long long ns)
{
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000LL)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

}  // namespace

RecoveryJournal::RecoveryJournal(AllEdit& all, ScintillaEditor& editor, QObject* parent)
    : QObject(parent), all_(all), editor_(editor), root_(root())
{
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    flush_.setSingleShot(true);
    flush_.setInterval(kFlushMs);
    // A coarse timer may come a twentieth late: past the promised two seconds.
    flush_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, &RecoveryJournal::pauseReached);
    connect(&flush_, &QTimer::timeout, this, [this] {
        if (record_) record_->sync();
    });
    probe_.setInterval(kProbeMs);
    // A coarse timer may come a twentieth late: past the promised two seconds.
    probe_.setTimerType(Qt::PreciseTimer);
    connect(&probe_, &QTimer::timeout, this, &RecoveryJournal::probe);
    // Saved, loaded or undone to where it was saved: once the change is done,
    // a document that is not modified keeps no record.
    connect(&editor_, &QsciScintilla::modificationChanged, this, [this](bool modified) {
        if (!modified) QTimer::singleShot(0, this, [this] { settle(); });
    });
    editor_.setChangeWatcher(this);
    startWindow_ = [this](const std::string& record, int step) {
        GameLaunch::start(GameLaunch::recoveryWindowCommand(all_, record, step));
    };
}

RecoveryJournal::~RecoveryJournal()
{
    editor_.setChangeWatcher(nullptr);
    if (record_) record_->writeOut();
    // The record is held until the workers are done with its files.
    copier_.drain();
    worker_.drain();
}

std::string RecoveryJournal::root()
{
    return joinPath(Platform::stateFolder(), "recovery");
}

Recovery::Document RecoveryJournal::currentDocument(bool withText) const
{
    Recovery::Document document;
    if (withText) document.text = editor_.componentText();
    document.savePath = all_.window().savePath();
    document.shownPath = all_.window().documentCaption();
    document.mapName = all_.MapName;
    document.breaks = editor_.breakStyle();
    document.caretLine = editor_.caretLine();
    document.caretColumn = editor_.caretColumn();
    document.diskPath = all_.seenFile.path();
    document.diskSeen = all_.seenFile.seen();
    return document;
}

void RecoveryJournal::pauseReached()
{
    if (!record_ || record_->broken() || !Platform::isFolder(record_->folder())) {
        if (mayTry())
            heal();
        else
            keepUp();
        return;
    }
    if (!record_->hasChanges()) return;
    // The file the text starts from changed under the record: the text
    // itself must go to the disk now.
    const bool baseGone = !basePath_.empty() && Platform::identityOf(basePath_) != baseSeen_;
    const long long share =
        std::max(kSnapshotFloorBytes, (long long)editor_.length() / kSnapshotShare);
    if (baseGone || record_->journalLength() > share ||
        (sinceSnapshot_.isValid() && sinceSnapshot_.hasExpired(kSnapshotAgeMs)))
        takeSnapshot();
}

std::string RecoveryJournal::noRoomForText(long long freed) const
{
    // What a snapshot needs: a folder of the program's own that it can write
    // in, with room for the text.
    std::string notOwn;
    if (!Platform::makeOwnFolder(root_, &notOwn)) return notOwn;
    if (!Platform::isWritableFolder(root_)) return "Cannot write in folder \"" + root_ + "\".";
    const QStorageInfo disk(Platform::pathToQt(root_));
    if (disk.isValid() &&
        disk.bytesAvailable() + freed < qint64(editor_.length()) + (qint64(1) << 20))
        return "There is no room for a copy of the text in \"" + root_ + "\".";
    return {};
}

void RecoveryJournal::takeSnapshot()
{
    // Without room, the text is not copied only to fail: the record goes on
    // as it is, and the next try comes later. A broken record whose own
    // files take the room the text needs (a small disk that filled up) gives
    // way to a new one: it no longer protects the text, and would keep the
    // text unprotected for good.
    if (!noRoomForText().empty()) {
        if (record_->broken() && noRoomForText(record_->diskBytes()).empty()) {
            record_->discard();
            record_.reset();
            drain();
            startRecord({}, true);
            return;
        }
        keepUp();
        return;
    }
    // A journal that cannot be made leaves the record as it was: its journal
    // still takes the changes, and the window hears that the text is not
    // protected until a later try succeeds.
    try {
        record_->snapshot(currentDocument());
        basePath_.clear();
        sinceSnapshot_.start();
    } catch (const AppError& error) {
        setProblem(error.what());
    }
    keepUp();
}

void RecoveryJournal::changeComing(long position, long removed, std::string_view inserted)
{
    if (restoring_) return;
    if (!record_ && atBase_ && !startFromBase(removed, inserted)) return;
    if (record_) record_->change(position, removed, inserted);
}

bool RecoveryJournal::startFromBase(long removed, std::string_view inserted)
{
    // The first change since the document was read or saved: the record
    // starts from the file as it is on the disk, or from an empty text.
    atBase_ = false;
    Recovery::Base base;
    // Only a file known to hold exactly the text as it is (the save point's),
    // and still as it was then, is a base.
    const ScintillaEditor::FileBytes* file = editor_.savePointFile();
    const bool fromFile =
        file && !all_.seenFile.path().empty() && file->path == all_.seenFile.path() && !all_.seenFile.changed();
    // An insertion is told once it is in the text, a deletion before.
    const bool wasEmpty =
        removed == 0 && editor_.length() == (long)inserted.size() && all_.seenFile.path().empty();
    if (fromFile) {
        base.kind = Recovery::Base::Kind::File;
        base.codePage = all_.codePage.name();
        base.knowsFile = true;
        base.fileSize = file->size;
        base.fileSum = file->sum;
    } else if (wasEmpty) {
        base.kind = Recovery::Base::Kind::Empty;
    } else {
        // Any other text needs a snapshot, taken once the change is done.
        return false;
    }
    startRecord(base, false);
    if (record_ && fromFile) {
        basePath_ = all_.seenFile.path();
        baseSeen_ = all_.seenFile.seen();
    }
    return record_ != nullptr;
}

void RecoveryJournal::changesDone()
{
    if (restoring_) return;
    if (!record_) {
        // While no record can be made, the probe tries again: a change
        // does not copy the whole text only to fail once more.
        if (editor_.modified() && mayTry())
            startRecord({}, true);
        else
            keepUp();
        return;
    }
    record_->writeOut();
    // A folder taken away while typing is noticed at the next change (a file
    // written there would go nowhere), and made again at once.
    if ((record_->broken() || !Platform::isFolder(record_->folder())) && mayTry()) heal();
    pause_.start();
    if (!flush_.isActive()) flush_.start();
    keepUp();
}

void RecoveryJournal::startRecord(Recovery::Base base, bool withText)
{
    // A state folder that cannot be written leaves the program without
    // recovery: the window says so, and the probe tries again. The text is
    // copied only where it has somewhere to go.
    if (withText) {
        const std::string noRoom = noRoomForText();
        if (!noRoom.empty()) {
            setProblem(noRoom);
            keepUp();
            return;
        }
    }
    try {
        record_ = Recovery::Record::create(root_, worker_, currentDocument(withText), base,
                                           &copier_, callbacks());
        sinceSnapshot_.start();
        basePath_.clear();
    } catch (const AppError& error) {
        setProblem(error.what());
    }
    keepUp();
}

Recovery::Callbacks RecoveryJournal::callbacks()
{
    Recovery::Callbacks callbacks;
    callbacks.synced = [syncs = syncs_] { ++*syncs; };
    // The worker's news reaches the window's thread as a queued call.
    callbacks.settled = [this] {
        QMetaObject::invokeMethod(this, &RecoveryJournal::workerNews, Qt::QueuedConnection);
    };
    return callbacks;
}

// A record the worker found broken (its files taken away, a copy of its
// base that failed) is mended at once, not only at the next change.
void RecoveryJournal::workerNews()
{
    if (record_ && record_->broken() && mayTry())
        heal();
    else
        keepUp();
}

void RecoveryJournal::documentReplaced()
{
    // A file read is the document now, unmodified: no record is left.
    settle();
}

void RecoveryJournal::documentWritten()
{
    // Save As to the document's own file: the window's text is that file
    // now. Once the command is done (the file remembered, the save point set
    // or not), the record starts again from it.
    QTimer::singleShot(0, this, &RecoveryJournal::restartFromWrittenFile);
}

void RecoveryJournal::restartFromWrittenFile()
{
    if (!record_ || !editor_.modified() || !editor_.textIsOnFile() || record_->broken()) return;
    const ScintillaEditor::FileBytes& file = editor_.lastFileBytes();
    if (!all_.seenFile.watches(file.path) || all_.seenFile.changed()) return;
    Recovery::Base base;
    base.kind = Recovery::Base::Kind::File;
    base.codePage = all_.codePage.name();
    base.knowsFile = true;
    base.fileSize = file.size;
    base.fileSum = file.sum;
    try {
        record_->restart(currentDocument(false), base);
        basePath_ = all_.seenFile.path();
        baseSeen_ = all_.seenFile.seen();
        sinceSnapshot_.start();
    } catch (const AppError& error) {
        setProblem(error.what());
    }
    keepUp();
}

// The probe's tick while the text is not protected: a file made and removed
// in the recovery folder, and room for the text, tell whether a try has a
// chance; only then is the text copied.
void RecoveryJournal::probe()
{
    // A snapshot on its way says itself whether it landed.
    if (!editor_.modified() || restoring_ || writing()) return;
    if (!diskTakesFiles()) {
        refusedSinceTry_ = true;
        return;
    }
    // The wait ends a little before the tick that is due with it, lest a
    // tick on time find it a hair short and the try come a second late.
    const int wait =
        std::min(kProbeMs << std::min(std::max(failedTries_ - 1, 0), 4), kLongestWaitMs);
    if (refusedSinceTry_ || !lastTry_.isValid() || lastTry_.hasExpired(wait - kProbeMs / 4))
        heal();
}

bool RecoveryJournal::diskTakesFiles() const
{
    // A broken record gives way to a new one where its files take the room
    // (see takeSnapshot).
    if (!noRoomForText(record_ && record_->broken() ? record_->diskBytes() : 0).empty())
        return false;
    // Hidden, so that no start takes it for a record.
    const std::string probe = joinPath(root_, ".probe-" + Platform::uniqueName());
    bool written = true;
    try {
        Platform::AppendFile file(probe);
        file.append(std::string(4096, '\0'));
    } catch (const AppError&) {
        written = false;
    }
    return Platform::removeFile(probe) && written;
}

void RecoveryJournal::heal()
{
    if (!editor_.modified() || restoring_) {
        keepUp();
        return;
    }
    lastTry_.start();
    refusedSinceTry_ = false;
    if (record_ && !record_->intact()) {
        // Its folder or its lock was taken away: a record of its own again,
        // which no other window's start can take for a dead one's.
        setProblem("The recovery folder \"" + record_->folder() + "\" is gone.");
        record_->discard();
        record_.reset();
    }
    if (!record_)
        startRecord({}, true);
    else if (record_->broken())
        takeSnapshot();
    keepUp();
    if (!problem_.empty()) ++failedTries_;
}

// Says whether the text is protected, when that changed, and keeps trying
// while it is not.
void RecoveryJournal::keepUp()
{
    std::string problem;
    if (editor_.modified() && !restoring_) {
        if (!record_)
            problem =
                problem_.empty() ? std::string("No recovery record could be made.") : problem_;
        else if (record_->broken())
            problem = record_->brokenReason();
    }
    setProblem(problem);
    if (problem.empty()) {
        probe_.stop();
        failedTries_ = 0;
    } else if (!probe_.isActive()) {
        probe_.start();
    }
}

void RecoveryJournal::setProblem(const std::string& problem)
{
    if (problem == problem_) return;
    problem_ = problem;
    if (!problem.empty()) logProblem("recovery", problem);
    emit protectionChanged(QString::fromStdString(problem));
}

void RecoveryJournal::settle()
{
    // A text that no file holds (a recovered one, one whose file was written
    // over since) stays modified whatever is undone, and keeps its record.
    if (editor_.modified()) return;
    dropRecord();
    atBase_ = true;
    keepUp();
}

void RecoveryJournal::dropRecord()
{
    pause_.stop();
    flush_.stop();
    basePath_.clear();
    if (record_) record_->discard();
    record_.reset();
}

void RecoveryJournal::closed()
{
    dropRecord();
}

void RecoveryJournal::offerRecovery()
{
    // A window started for a record that another window's start chose: that
    // record alone, without asking again. The others are other windows'.
    const QByteArray handed = qgetenv(GameLaunch::kRecoverVariable);
    qunsetenv(GameLaunch::kRecoverVariable);
    if (!handed.isEmpty()) {
        bringBackHanded(handed.toStdString());
        return;
    }
    Recovery::Scan scan = Recovery::scan(root_, nowNs());
    if (scan.found.empty() && scan.damaged.empty()) return;
    const std::vector<size_t> chosen = chooseRecords(scan);
    // The window holds one document: the first one chosen comes back here,
    // each other one chosen in a window of its own, and the rest are set
    // aside.
    std::vector<bool> isChosen(scan.found.size(), false);
    for (size_t index : chosen) isChosen[index] = true;
    std::optional<size_t> first;
    int started = 0;
    for (size_t i = 0; i < scan.found.size(); ++i) {
        if (!isChosen[i]) {
            Recovery::setAside(scan.found[i], root_, nowNs());
        } else if (!first) {
            first = i;
        } else {
            // Let go of, for the new window to take.
            scan.found[i].lock.reset();
            startWindow_(folderName(scan.found[i].folder), ++started);
        }
    }
    if (first) bringBack(std::move(scan.found[*first]));
}

void RecoveryJournal::bringBackHanded(const std::string& name)
{
    // Recovery::take reads nothing but a record's own folder under the
    // recovery folder, whatever the variable says.
    Recovery::Scan scan = Recovery::take(root_, name, nowNs());
    if (!scan.found.empty())
        bringBack(std::move(scan.found.front()));
    else if (!scan.damaged.empty())
        all_.dialogs().chooseRecords(listOf(scan));
}

std::string RecoveryJournal::shown(const std::string& path) const
{
    return shownPathText(path, all_.codePage);
}

std::string RecoveryJournal::shownName(const Recovery::Document& document) const
{
    return shown(documentName(document));
}

RecordsFound RecoveryJournal::listOf(const Recovery::Scan& scan) const
{
    RecordsFound list;
    for (const Recovery::Found& found : scan.found)
        list.records.push_back({shownName(found.document), timeText(found.changedAtNs),
                                sizeText((long long)found.document.text.size())});
    for (const Recovery::Damaged& damaged : scan.damaged)
        list.damaged.push_back({shown(damaged.document.empty() ? damaged.folder : damaged.document),
                                shown(damaged.reason),
                                damaged.movedTo.empty()
                                    ? std::string("It was left where it is.")
                                    : "It was moved to \"" + shown(damaged.movedTo) + "\"."});
    return list;
}

std::vector<size_t> RecoveryJournal::chooseRecords(const Recovery::Scan& scan)
{
    Dialogs& dialogs = all_.dialogs();
    // One record alone is the question it always was.
    if (scan.found.size() == 1 && scan.damaged.empty()) {
        const Recovery::Found& found = scan.found.front();
        const std::string question = "Recover \"" + shownName(found.document) + "\" as it was at " +
                                     timeText(found.changedAtNs) + "?";
        if (dialogs.question(question, "Recovery", QuestionButtons::YesNo) == Answer::Yes)
            return {0};
        return {};
    }
    std::vector<size_t> chosen = dialogs.chooseRecords(listOf(scan));
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::erase_if(chosen, [&](size_t index) { return index >= scan.found.size(); });
    return chosen;
}

void RecoveryJournal::bringBack(Recovery::Found&& found)
{
    const std::string name = shownName(found.document);
    // A torn entry hides how many more changes it held: at least one.
    const long long lost = found.lostChanges + (found.lostMore ? 1 : 0);
    const bool atLeast = found.lostMore;
    restore(std::move(found));
    if (lost > 0)
        all_.dialogs().message(std::string(atLeast ? "At least " : "") +
                               (atLeast && lost == 1 ? "one change" : changesText(lost)) +
                               " to \"" + name + "\" could not be recovered.");
}

void RecoveryJournal::restore(Recovery::Found&& found)
{
    dropRecord();
    const Recovery::Document& document = found.document;
    restoring_ = true;
    editor_.restoreText(document.text, document.breaks, document.caretLine, document.caretColumn,
                        found.caretPosition);
    restoring_ = false;
    Window& window = all_.window();
    window.setSavePath(document.savePath);
    window.setDocumentCaption(document.shownPath);
    RecentFiles::add(all_.RecentFiles, document.savePath);
    all_.MapName = document.mapName;
    if (document.diskPath.empty())
        all_.seenFile.forget();
    else
        all_.seenFile.resume(document.diskPath, document.diskSeen);
    window.refreshStatus();
    atBase_ = false;
    try {
        record_ = Recovery::Record::adopt(std::move(found), worker_, currentDocument(), &copier_,
                                          callbacks());
        sinceSnapshot_.start();
    } catch (const AppError& error) {
        setProblem(error.what());
    }
    keepUp();
}
