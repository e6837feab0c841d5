#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Dialogs.h"
#include "Recovery.h"
#include "ScintillaEditor.h"

class AllEdit;

// Keeps the window's unsaved text in a recovery record (see Recovery.h) for
// as long as the document is modified: every change goes to the journal
// before the next input event, and the journal reaches the disk within two
// seconds of a change. The first change to a document read from a file, or
// to an empty one, needs no copy of the text: the journal starts from the
// file (or from nothing). A snapshot starts a short journal again only once
// the journal has grown long against the text, or has gone on for long. The
// record goes when the document is no longer modified (saved, New, a file
// loaded) or the window closes normally. A record that cannot be kept (a
// full or read-only disk, its folder deleted, a state folder that is not the
// program's own) is made again as soon as it can be: a cheap probe of the
// disk every second, and the try that copies the text once the probe finds
// the disk taking files again; meanwhile the window is told that the text is
// not protected, and why.
class RecoveryJournal : public QObject, public ChangeWatcher {
    Q_OBJECT
public:
    // How long typing must pause before a snapshot, and the longest a change
    // waits before its sync starts: the sync itself and the extent after it
    // fit in what is left of the two seconds.
    static constexpr int kPauseMs = 1500;
    static constexpr int kFlushMs = 1500;
    // How often the disk is probed while the text is not protected. A try
    // that fails though the probe found the disk willing (a quota, a size
    // limit no probe sees) waits twice as long before the next, up to the
    // longest wait; a disk the probe saw refusing and now taking files is
    // tried at once.
    static constexpr int kProbeMs = 1000;
    static constexpr int kLongestWaitMs = 8000;
    // A snapshot is taken once the journal holds this share of the text's
    // size (and at least the floor), or has gone on for this long.
    static constexpr long long kSnapshotShare = 8;
    static constexpr long long kSnapshotFloorBytes = 256 * 1024;
    static constexpr int kSnapshotAgeMs = 10 * 60 * 1000;

    RecoveryJournal(AllEdit& all, ScintillaEditor& editor, QObject* parent = nullptr);
    // Lets the worker finish; the record stays for the next start unless
    // closed() removed it.
    ~RecoveryJournal() override;

    // Where the records of every window are kept.
    static std::string root();

    // At start-up: offers to bring back the text of windows that are gone,
    // and tells of damaged records. One record alone is a Yes/No question;
    // more, or damaged ones, are one box that lists them all. The first one
    // chosen becomes this window's document, with its record; the other ones
    // chosen come back each in a window of its own, started from this one
    // with the record's name (see GameLaunch::kRecoverVariable), and the rest
    // are set aside. A window started so brings back that record alone.
    void offerRecovery();
    // The window closes normally: nothing is left to recover.
    void closed();

    // Typing paused: a snapshot starts the journal again, when it has changes.
    void pauseReached();

    // ChangeWatcher
    void changeComing(long position, long removed, std::string_view inserted) override;
    void changesDone() override;
    void documentReplaced() override;
    void documentWritten() override;

    // For tests: the record's folder (empty when there is none), the journal
    // syncs done so far, and waiting for the worker.
    std::string recordFolder() const { return record_ ? record_->folder() : std::string(); }
    int syncCount() const { return syncs_->load(); }
    void drain()
    {
        copier_.drain();
        worker_.drain();
    }
    bool writing() { return !worker_.idle() || !copier_.idle(); }
    // The thread that copies base files, and the one that syncs journals.
    Recovery::Worker& copier() { return copier_; }
    Recovery::Worker& syncer() { return worker_; }
    // For tests: what starts a window for a record (its folder's name, the
    // how-manyeth started), in place of the program.
    void setWindowStarter(std::function<void(const std::string&, int)> start)
    {
        startWindow_ = std::move(start);
    }
    // Why the unsaved text is not protected now; empty when it is.
    const std::string& problem() const { return problem_; }

signals:
    // The text became unprotected (with the reason) or protected again
    // (empty).
    void protectionChanged(const QString& problem);

private:
    Recovery::Document currentDocument(bool withText = true) const;
    void startRecord(Recovery::Base base, bool withText);
    bool startFromBase(long removed, std::string_view inserted);
    void takeSnapshot();
    // Why a copy of the text cannot be written now, were `freed` bytes more
    // free; empty when it can.
    std::string noRoomForText(long long freed = 0) const;
    Recovery::Callbacks callbacks();
    void keepUp();
    void workerNews();
    void restartFromWrittenFile();
    void heal();
    void probe();
    bool diskTakesFiles() const;
    // A try is made at once only while nothing is known to be wrong; after
    // that, the probe decides.
    bool mayTry() const { return problem_.empty(); }
    void setProblem(const std::string& problem);
    void settle();
    void dropRecord();
    std::vector<size_t> chooseRecords(const Recovery::Scan& scan);
    void bringBack(Recovery::Found&& found);
    void bringBackHanded(const std::string& name);
    RecordsFound listOf(const Recovery::Scan& scan) const;
    // A path (or a text that holds one) as the boxes show it, and a
    // record's document by its path.
    std::string shown(const std::string& path) const;
    std::string shownName(const Recovery::Document& document) const;
    void restore(Recovery::Found&& found);

    AllEdit& all_;
    ScintillaEditor& editor_;
    std::string root_;
    Recovery::Worker worker_;
    // Copies of base files, apart from the journal's syncs.
    Recovery::Worker copier_;
    std::shared_ptr<Recovery::Record> record_;
    std::shared_ptr<std::atomic<int>> syncs_ = std::make_shared<std::atomic<int>>(0);
    QTimer pause_;
    QTimer flush_;
    QTimer probe_;
    bool restoring_ = false;
    // The document is unmodified, with no record yet: its first change can
    // start the journal from the file that holds the save point's text (or
    // from nothing).
    bool atBase_ = true;
    // The last try, the tries that failed since the text was last
    // protected, and whether the probe saw the disk refuse since the last
    // try.
    QElapsedTimer lastTry_;
    int failedTries_ = 0;
    bool refusedSinceTry_ = false;
    QElapsedTimer sinceSnapshot_;
    // The file the record's text starts from, while no snapshot replaces it.
    std::string basePath_;
    Platform::FileIdentity baseSeen_;
    std::string problem_;
    std::function<void(const std::string&, int)> startWindow_;
};
