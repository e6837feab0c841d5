#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>

#include "Recovery.h"
#include "ScintillaEditor.h"

class AllEdit;

// Keeps the window's unsaved text in a recovery record (see Recovery.h) for
// as long as the document is modified: every change goes to the journal
// before the next input event, the journal reaches the disk within two
// seconds of a change, and after a pause in typing a fresh snapshot starts a
// short journal again. The record goes when the document is no longer
// modified (saved, New, a file loaded) or the window closes normally.
class RecoveryJournal : public QObject, public ChangeWatcher {
    Q_OBJECT
public:
    // How long typing must pause before a snapshot, and the longest a change
    // waits for the disk.
    static constexpr int kPauseMs = 1500;
    static constexpr int kFlushMs = 2000;
    // How long a record that could not be made waits before the next try.
    static constexpr int kRetryMs = 10000;

    RecoveryJournal(AllEdit& all, ScintillaEditor& editor, QObject* parent = nullptr);
    // Lets the worker finish; the record stays for the next start unless
    // closed() removed it.
    ~RecoveryJournal() override;

    // Where the records of every window are kept.
    static std::string root();

    // At start-up: reports damaged records and offers, one after another, to
    // bring back the text of a window that is gone. Yes makes that text this
    // window's document and its record this window's; No sets it aside.
    void offerRecovery();
    // The window closes normally: nothing is left to recover.
    void closed();

    // Typing paused: a snapshot starts the journal again, when it has changes.
    void pauseReached();

    // ChangeWatcher
    void changeComing(long position, long removed, std::string_view inserted) override;
    void changesDone() override;

    // For tests: the record's folder (empty when there is none), the journal
    // syncs done so far, and waiting for the worker.
    std::string recordFolder() const { return record_ ? record_->folder() : std::string(); }
    int syncCount() const { return syncs_->load(); }
    void drain() { worker_.drain(); }
    bool writing() { return !worker_.idle(); }

private:
    Recovery::Document currentDocument() const;
    void startRecord();
    void takeSnapshot();
    void settle();
    void dropRecord();
    void restore(Recovery::Found&& found);

    AllEdit& all_;
    ScintillaEditor& editor_;
    std::string root_;
    Recovery::Worker worker_;
    std::shared_ptr<Recovery::Record> record_;
    std::shared_ptr<std::atomic<int>> syncs_ = std::make_shared<std::atomic<int>>(0);
    QTimer pause_;
    QTimer flush_;
    bool restoring_ = false;
    bool failed_ = false;
    QElapsedTimer lastFailure_;
};
