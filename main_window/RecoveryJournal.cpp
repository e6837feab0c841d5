/*
 * Links the editor's change notices to a recovery record on disk. A change is passed to the record
 * before it is made and written out once it is done; one timer then syncs the journal and another
 * replaces it with a fresh snapshot. The record starts with the first change that leaves the
 * document modified and is dropped when the document is unmodified again or the window closes. At
 * start-up, records left behind are offered, and an accepted one becomes this window's own.
 */
#include "RecoveryJournal.h"

#include <QDateTime>
#include <cstdio>

#include "AllEdit.h"
#include "Dialogs.h"
#include "Error.h"
#include "Platform.h"
#include "Window.h"

namespace {

long long nowNs()
{
    // The clock counts milliseconds, so the last six digits are zeros; timeText() divides by the
    // same factor.
    return QDateTime::currentMSecsSinceEpoch() * 1000000LL;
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
    connect(&pause_, &QTimer::timeout, this, &RecoveryJournal::pauseReached);
    connect(&flush_, &QTimer::timeout, this, [this] {
        if (record_) record_->sync();
    });
    // Saved, loaded or undone to where it was saved: once the change is done,
    // a document that is not modified keeps no record.
    connect(&editor_, &QsciScintilla::modificationChanged, this, [this](bool modified) {
        // The call waits for the event loop, by which time the document may be modified again, so
        // settle() asks once more. With `this` as context, it is dropped if the journal is
        // destroyed first.
        if (!modified) QTimer::singleShot(0, this, [this] { settle(); });
    });
    editor_.setChangeWatcher(this);
}

RecoveryJournal::~RecoveryJournal()
{
    // The editor must let go of the watcher first, or a later change would call into a destroyed
    // object.
    editor_.setChangeWatcher(nullptr);
    if (record_) record_->writeOut();
    // The record is held until the worker is done with its files.
    worker_.drain();
}

std::string RecoveryJournal::root()
{
    return Platform::stateFolder() + "/recovery";
}

// Gathers what restore() puts back. A new field has to be handled in both places, or it is lost on
// recovery.
Recovery::Document RecoveryJournal::currentDocument() const
{
    Recovery::Document document;
    document.text = editor_.componentText();
    document.savePath = all_.window().savePath();
    document.shownPath = all_.window().documentCaption();
    document.mapName = all_.MapName;
    document.breaks = editor_.breakStyle();
    document.caretLine = editor_.caretLine();
    document.caretColumn = editor_.caretColumn();
    document.diskPath = all_.disk.path();
    document.diskSeen = all_.disk.seen();
    return document;
}

void RecoveryJournal::pauseReached()
{
    if (record_ && (record_->hasChanges() || record_->broken())) takeSnapshot();
}

// Needs a record: both callers check record_ first.
void RecoveryJournal::takeSnapshot()
{
    // A journal that cannot be made leaves the record as it was: its journal
    // still takes the changes.
    try {
        record_->snapshot(currentDocument());
    } catch (const AppError& error) {
        std::fprintf(stderr, "jovedit: recovery file: %s\n", error.what());
    }
}

void RecoveryJournal::changeComing(long position, long removed, std::string_view inserted)
{
    // The first change to an unmodified document finds no record and is not journalled.
    // changesDone() then creates one from the whole text, which already contains that change.
    if (record_ && !restoring_) record_->change(position, removed, inserted);
}

void RecoveryJournal::changesDone()
{
    if (restoring_) return;
    if (!record_) {
        if (editor_.modified()) startRecord();
        return;
    }
    record_->writeOut();
    if (record_->broken()) takeSnapshot();
    // The pause timer starts over with each change, the flush timer does not, or steady typing
    // would put off the sync for ever. With changes at 0, 1 and 1.9 s, the sync comes at 2 s and
    // the snapshot check at 3.4 s.
    pause_.start();
    if (!flush_.isActive()) flush_.start();
}

void RecoveryJournal::startRecord()
{
    // A state folder that cannot be written leaves the program as it was
    // without recovery; it says so once, and tries again now and then.
    if (lastFailure_.isValid() && !lastFailure_.hasExpired(kRetryMs)) return;
    try {
        record_ = Recovery::Record::create(root_, worker_, currentDocument());
        // The callback holds its own share of the counter instead of `this`, so it stays valid
        // even if it outlives the journal.
        record_->synced = [syncs = syncs_] { ++*syncs; };
        lastFailure_.invalidate();
    } catch (const AppError& error) {
        if (!failed_) std::fprintf(stderr, "jovedit: no recovery file: %s\n", error.what());
        failed_ = true;
        lastFailure_.start();
    }
}

void RecoveryJournal::settle()
{
    if (record_ && !editor_.modified()) dropRecord();
}

void RecoveryJournal::dropRecord()
{
    // Both timers stop before the record goes, so neither is left running for a later one. Without
    // a record this does no harm.
    pause_.stop();
    flush_.stop();
    if (record_) record_->discard();
    record_.reset();
}

void RecoveryJournal::closed()
{
    dropRecord();
}

void RecoveryJournal::offerRecovery()
{
    Dialogs& dialogs = all_.dialogs();
    Recovery::Scan scan = Recovery::scan(root_, nowNs());
    for (const Recovery::Damaged& damaged : scan.damaged)
        dialogs.message("The recovery file \"" + damaged.folder +
                        "\" is damaged and cannot be read. " +
                        (damaged.movedTo.empty() ? std::string("It was left where it is.")
                                                 : "It was moved to \"" + damaged.movedTo + "\"."));
    bool taken = false;
    for (Recovery::Found& found : scan.found) {
        // The window holds one document: once one is back, the others wait
        // for the next start.
        if (taken) {
            // The lock is given up at once, and the record is neither discarded nor set aside.
            found.lock.reset();
            continue;
        }
        const std::string question = "Recover \"" + found.document.shownPath + "\" as it was at " +
                                     timeText(found.changedAtNs) + "?";
        if (dialogs.question(question, "Recovery", QuestionButtons::YesNo) == Answer::Yes) {
            // Both values are copied out because restore() takes `found` over.
            const std::string shown = found.document.shownPath;
            const bool lost = found.lastChangeLost;
            restore(std::move(found));
            taken = true;
            if (lost)
                dialogs.message("The last change to \"" + shown + "\" could not be recovered.");
        } else {
            Recovery::setAside(found, root_, nowNs());
        }
    }
}

void RecoveryJournal::restore(Recovery::Found&& found)
{
    // The record of the text about to be replaced is discarded first; record_ is then free for the
    // recovered one.
    dropRecord();
    // This refers into `found`, so it must not be used after the move into adopt() below.
    const Recovery::Document& document = found.document;
    // While this is set, both watcher methods return at once. Otherwise putting the text back
    // would be taken for typing and could start a second record.
    restoring_ = true;
    editor_.restoreText(document.text, document.breaks, document.caretLine, document.caretColumn,
                        found.caretPosition);
    restoring_ = false;
    Window& window = all_.window();
    window.setSavePath(document.savePath);
    window.setDocumentCaption(document.shownPath);
    all_.MapName = document.mapName;
    if (document.diskPath.empty())
        all_.disk.forget();
    else
        all_.disk.resume(document.diskPath, document.diskSeen);
    window.updateStatus();
    // This comes last because currentDocument() reads the editor, window, map name and disk state
    // set above; taken earlier, it would describe the previous document.
    record_ = Recovery::Record::adopt(std::move(found), worker_, currentDocument());
    record_->synced = [syncs = syncs_] { ++*syncs; };
}
