#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ContentSum.h"
#include "Error.h"
#include "Paths.h"
#include "Platform.h"
#include "Recovery.h"

namespace {

using namespace Recovery;

Document sample()
{
    Document document;
    document.text = std::string("line one\nzwei \xc3\xa4\n\0nul\r\n", 20);
    document.savePath = "/maps/m\xe9.map";
    document.shownPath = "/maps/m\xe9.map";
    document.mapName = "m\xe9.map";
    document.breaks = BreakStyle::LF;
    document.caretLine = 2;
    document.caretColumn = 7;
    document.diskPath = "/maps/m\xe9.map";
    document.diskSeen = {true, 123, 1700000000123456789LL, 42};
    return document;
}

void expectSame(const Document& a, const Document& b)
{
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.savePath, b.savePath);
    EXPECT_EQ(a.shownPath, b.shownPath);
    EXPECT_EQ(a.mapName, b.mapName);
    EXPECT_EQ(a.breaks, b.breaks);
    EXPECT_EQ(a.caretLine, b.caretLine);
    EXPECT_EQ(a.caretColumn, b.caretColumn);
    EXPECT_EQ(a.diskPath, b.diskPath);
    EXPECT_TRUE(a.diskSeen == b.diskSeen);
}

TEST(RecoveryFormat, ASnapshotReadsBackWholeAndNothingElseDoes)
{
    const std::string bytes = encodeSnapshot(sample());
    const auto back = decodeSnapshot(bytes);
    ASSERT_TRUE(back);
    expectSame(*back, sample());

    // Every shorter piece (a write cut short) and every changed byte is
    // refused, never read as another document.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(decodeSnapshot(std::string_view(bytes).substr(0, size))) << "cut at " << size;
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x20);
        EXPECT_FALSE(decodeSnapshot(damaged)) << "byte " << at;
    }
    EXPECT_FALSE(decodeSnapshot(bytes + "x"));
}

struct Step {
    long long position, removed;
    std::string inserted;
};

std::string journalOf(const std::vector<Step>& steps, JournalHeader header = {1, {}, sample()})
{
    std::string journal = encodeJournalHeader(header);
    for (const Step& step : steps)
        appendChange(journal, step.position, step.removed, step.inserted);
    return journal;
}

// Replays a journal whose header reads back.
Replayed replayJournal(std::string& text, std::string_view journal)
{
    size_t headerSize = 0;
    if (!decodeJournalHeader(journal, &headerSize)) return {0, 0, 0, true};
    return replay(text, journal, headerSize);
}

TEST(RecoveryFormat, AJournalHeaderReadsBackWholeAndNothingElseDoes)
{
    JournalHeader header{7, {Base::Kind::File, 0, 0, 0, "windows-1251"}, sample()};
    const std::string bytes = encodeJournalHeader(header);
    size_t size = 0;
    const auto back = decodeJournalHeader(bytes + "more", &size);
    ASSERT_TRUE(back);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(back->generation, 7u);
    EXPECT_EQ(back->base.kind, Base::Kind::File);
    EXPECT_EQ(back->base.codePage, "windows-1251");
    Document expected = sample();
    expected.text.clear();
    expectSame(back->document, expected);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(decodeJournalHeader(std::string_view(bytes).substr(0, cut), &size)) << cut;
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x20);
        EXPECT_FALSE(decodeJournalHeader(damaged, &size)) << "byte " << at;
    }
}

TEST(RecoveryFormat, AJournalReplaysItsChangesInOrder)
{
    const std::vector<Step> steps = {
        {0, 0, "abc"}, {3, 0, "\n"},       {4, 0, std::string("d\0e", 3)},
        {1, 1, ""},    {0, 0, "\xc3\xa4"}, {7, 0, "tail"}};
    std::string expected = "start";
    for (const Step& step : steps)
        expected.replace(size_t(step.position), size_t(step.removed), step.inserted);

    std::string text = "start";
    const std::string journal = journalOf(steps);
    const Replayed replayed = replayJournal(text, journal);
    EXPECT_FALSE(replayed.stopped);
    EXPECT_EQ(replayed.changes, 6);
    EXPECT_EQ(replayed.length, journal.size());
    EXPECT_EQ(replayed.checksum, checksum(journal));
    EXPECT_EQ(text, expected);
}

TEST(RecoveryFormat, AJournalThatDoesNotFitStopsWhereItStopsFitting)
{
    const std::vector<Step> steps = {{0, 0, "one "}, {4, 0, "two "}, {8, 0, "three"}};
    const std::string whole = journalOf(steps);
    const std::string twoSteps = journalOf({steps[0], steps[1]});

    // The last write torn at every byte: the first two changes are back, and
    // the replay says where they end.
    for (size_t size = twoSteps.size() + 1; size < whole.size(); ++size) {
        std::string text;
        const Replayed replayed = replayJournal(text, std::string_view(whole).substr(0, size));
        EXPECT_TRUE(replayed.stopped) << size;
        EXPECT_EQ(replayed.length, twoSteps.size()) << size;
        EXPECT_EQ(text, "one two ") << size;
    }
    EXPECT_EQ(countChanges(std::string_view(whole).substr(twoSteps.size())), 1);
    struct Case {
        const char* what;
        std::string journal;
        std::string expected;
    };
    std::string flipped = whole;
    flipped[whole.size() - 3] ^= 1;
    const Case cases[] = {
        {"a change past the end of the text", journalOf({{0, 0, "ab"}, {5, 0, "x"}}), "ab"},
        {"a removal past the end of the text", journalOf({{0, 0, "ab"}, {1, 2, ""}}), "ab"},
        {"a damaged checksum", flipped, "one two "},
        {"no header", whole.substr(16), ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(replayJournal(text, c.journal).stopped) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST(RecoveryFormat, AContentSumNamesTheBytesHoweverTheyArrive)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += char(i * 7 + i / 13);
    const unsigned long long whole = ContentSum::of(bytes);
    for (const size_t piece : {1, 3, 8, 31, 32, 33, 999}) {
        ContentSum sum;
        for (size_t at = 0; at < bytes.size(); at += piece)
            sum.add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(sum.value(), whole) << piece;
        EXPECT_EQ(sum.size(), bytes.size());
    }
    for (size_t at = 0; at < 64; ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string other = bytes;
            other[at] ^= char(1 << bit);
            EXPECT_NE(ContentSum::of(other), whole) << at << " " << bit;
        }
    EXPECT_NE(ContentSum::of(bytes + '\0'), whole);
    EXPECT_NE(ContentSum::of(""), ContentSum::of(std::string(1, '\0')));
}

class RecoveryFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string root = dir.filePath("recovery").toStdString();
    Worker worker;
    static constexpr long long kNow = 1800000000LL * 1000000000LL;

    QStringList filesOf(const std::string& folder)
    {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
    }
    // A record left by a window that ended without closing: its lock goes
    // with it, its files stay.
    std::string leftBehind(const Document& base, const std::vector<Step>& steps)
    {
        auto record = Record::create(root, worker, base, {});
        for (const Step& step : steps) record->change(step.position, step.removed, step.inserted);
        record->writeOut();
        worker.drain();
        return record->folder();
    }
};

TEST_F(RecoveryFolder, ARecordKeepsTheTextAcrossSnapshotsAndGoesWhenDiscarded)
{
    Document base = sample();
    base.text = "abc";
    int synced = 0;
    auto record = Record::create(root, worker, base, {}, nullptr, {[&] { ++synced; }, {}});
    record->change(3, 0, "d");
    record->writeOut();
    worker.drain();
    EXPECT_EQ(filesOf(record->folder()), QStringList({"journal-1", "lock", "snapshot-1"}));
    EXPECT_TRUE(record->hasChanges());

    // A new snapshot replaces the older files once it is written.
    base.text = "abcd";
    record->snapshot(base);
    EXPECT_FALSE(record->hasChanges());
    record->change(0, 1, "");
    record->writeOut();
    record->sync();
    worker.drain();
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(filesOf(record->folder()),
              QStringList({"extent", "journal-2", "lock", "snapshot-2"}));

    // A running window's record is not another window's to take.
    EXPECT_TRUE(scan(root, kNow).found.empty());

    const std::string folder = record->folder();
    record->discard();
    worker.drain();
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
}

#ifndef _WIN32
// A recovery folder that is a link to another folder: no record is made
// there, and a start neither locks nor moves what it finds there.
TEST_F(RecoveryFolder, NothingIsWrittenThroughARecoveryFolderThatIsALink)
{
    Document base = sample();
    const std::string left = leftBehind(base, {{0, 0, "x"}});
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().rename(QString::fromStdString(root), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, QString::fromStdString(root)));
    const QString record = elsewhere + "/" + QFileInfo(QString::fromStdString(left)).fileName();
    // Where the system's locks leave a file, a start would take it again.
    QFile::remove(record + "/lock");
    const QStringList before = filesOf(record.toStdString());

    std::string refusal;
    try {
        Record::create(root, worker, base, {});
    } catch (const AppError& error) {
        refusal = error.what();
    }
    EXPECT_EQ(refusal, "\"" + root + "\" is a link, not a folder of this program's own.");
    const Scan found = scan(root, kNow);
    EXPECT_TRUE(found.found.empty());
    EXPECT_TRUE(found.damaged.empty());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(filesOf(record.toStdString()), before);
}
#endif

TEST_F(RecoveryFolder, AGoneWindowsRecordIsFoundWithEveryChange)
{
    Document base = sample();
    base.text = "hello";
    const std::string folder = leftBehind(base, {{5, 0, " world"}, {0, 1, "H"}});
    Scan found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_TRUE(found.damaged.empty());
    Found& record = found.found.front();
    EXPECT_EQ(record.folder, folder);
    EXPECT_EQ(record.document.text, "Hello world");
    EXPECT_EQ(record.document.savePath, base.savePath);
    EXPECT_EQ(record.lostChanges, 0);
    EXPECT_FALSE(record.lostMore);
    EXPECT_GT(record.changedAtNs, 0);
    // Held while it is being offered: a second scan does not see it.
    EXPECT_TRUE(scan(root, kNow).found.empty());

    // Taken over: the record is this window's, from a new generation on.
    auto adopted = Record::adopt(std::move(record), worker, record.document);
    adopted->change(0, 0, ">");
    adopted->writeOut();
    worker.drain();
    EXPECT_EQ(filesOf(folder), QStringList({"extent", "journal-2", "lock", "snapshot-2"}));
    adopted.reset();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, ">Hello world");
}

TEST_F(RecoveryFolder, AJournalAppliesOnlyWhereItsBaseLeavesTheText)
{
    // Generation 1 from a snapshot of "1"; generation 2 follows it, but the
    // program ends before its snapshot reaches the disk: the worker is held
    // while the files are as they would then be left.
    Document base = sample();
    base.text = "1";
    auto record = Record::create(root, worker, base, {});
    record->change(1, 0, "2");
    worker.drain();
    std::promise<void> gate;
    worker.post([opened = gate.get_future().share()] { opened.wait(); });
    base.text = "12";
    record->snapshot(base);
    record->change(2, 0, "3");
    record->writeOut();
    const std::string folder = record->folder();
    const QDir records(QString::fromStdString(folder));
    QTemporaryDir left;
    // The lock stays the record's own: a copy of a held lock file would be
    // held by this process where locks are files with an owner in them.
    for (const QString& name : records.entryList(QDir::Files)) {
        if (name != "lock") {
            ASSERT_TRUE(QFile::copy(records.filePath(name), left.filePath(name)));
        }
    }
    gate.set_value();
    worker.drain();
    record.reset();
    for (const QString& name : records.entryList(QDir::Files))
        if (name != "lock") QFile::remove(records.filePath(name));
    for (const QString& name : QDir(left.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(left.path()).filePath(name), records.filePath(name)));
    QStringList kept = filesOf(folder);
    kept.removeAll("lock");
    EXPECT_EQ(kept, QStringList({"journal-1", "journal-2", "snapshot-1"}));
    {
        QFile torn(QString::fromStdString(folder + "/journal-2"));
        ASSERT_TRUE(torn.open(QIODevice::Append));
        torn.write("C\x01", 2);  // a write cut short
    }
    Scan found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "123");
    EXPECT_TRUE(found.found.front().lostMore);
    EXPECT_EQ(found.found.front().caretPosition, 3);
    const unsigned long long cut = found.found.front().cutLength;

    // A journal written after changes that never reached the disk (a full
    // disk) says it follows journal 2 further than the disk holds it: it is
    // not applied to the text, and its changes are counted as lost.
    JournalHeader header{3, {Base::Kind::Follows, 2, cut + 40, 1, ""}, base};
    const std::string later = journalOf({{0, 0, "X"}, {1, 0, "Y"}}, header);
    {
        QFile file(QString::fromStdString(folder + "/journal-3"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(later.data(), qint64(later.size()));
    }
    found.found.clear();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "123");
    EXPECT_EQ(found.found.front().lostChanges, 2);
    EXPECT_TRUE(found.found.front().lostMore);

    // A window that took the record over goes on from exactly the text it
    // brought back; what lay past it is left behind, and nothing is lost
    // from then on.
    auto adopted =
        Record::adopt(std::move(found.found.front()), worker, found.found.front().document);
    adopted->change(3, 0, "4");
    adopted->writeOut();
    worker.drain();
    adopted.reset();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "1234");
    EXPECT_EQ(found.found.front().lostChanges, 0);
    EXPECT_FALSE(found.found.front().lostMore);
}

TEST_F(RecoveryFolder, TheFirstChangesNeedNoCopyOfTheText)
{
    // A document read from a file: its journal starts from the file.
    const std::string file = dir.filePath("m.map").toStdString();
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("caf\xe9\r\nend");
    }
    Document document = sample();
    document.text.clear();
    document.diskPath = file;
    document.diskSeen = Platform::identityOf(file);
    auto record =
        Record::create(root, worker, document, {Base::Kind::File, 0, 0, 0, "windows-1252"});
    record->change(0, 0, ">");
    record->writeOut();
    worker.drain();
    EXPECT_EQ(filesOf(record->folder()), QStringList({"base-1", "journal-1", "lock"}));
    record.reset();
    Scan found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, ">caf\xc3\xa9\nend");
    found.found.front().lock.reset();
    found.found.clear();

    // The file changed since: the copy the record keeps of it brings the
    // text back all the same.
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("other text");
    }
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, ">caf\xc3\xa9\nend");
    const std::string folder = found.found.front().folder;
    found.found.front().lock.reset();
    found.found.clear();

    // Without the copy (the window died before it was made), a changed file
    // is no base: the record says so, with the file's name.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder + "/base-1")));
    found = scan(root, kNow);
    EXPECT_TRUE(found.found.empty());
    ASSERT_EQ(found.damaged.size(), 1u);
    EXPECT_NE(found.damaged.front().reason.find(file), std::string::npos);
    EXPECT_EQ(found.damaged.front().document, document.savePath);

    // A new document: its journal starts from nothing.
    document.diskPath.clear();
    auto empty = Record::create(root, worker, document, {Base::Kind::Empty, 0, 0, 0, ""});
    empty->change(0, 0, "new");
    empty->writeOut();
    worker.drain();
    empty.reset();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "new");
}

// The extent says how far the journal reached the disk: a journal cut short
// at any change's boundary, or gone while its snapshot stays, gives back the
// text it holds and counts exactly the changes that are missing.
TEST_F(RecoveryFolder, EveryChangeMissingFromWhatReachedTheDiskIsCounted)
{
    Document document = sample();
    document.text.clear();
    document.diskPath.clear();
    auto record = Record::create(root, worker, document, {Base::Kind::Empty, 0, 0, 0, ""});
    const std::string folder = record->folder();
    const QString journal = QString::fromStdString(folder + "/journal-1");
    std::vector<qint64> boundaries{QFileInfo(journal).size()};
    for (const char* word : {"a", "b", "c", "d", "e"}) {
        record->change(long(boundaries.size() - 1), 0, word);
        record->writeOut();
        boundaries.push_back(QFileInfo(journal).size());
    }
    record->sync();
    worker.drain();
    record.reset();
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    for (size_t kept = 0; kept < boundaries.size(); ++kept) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(boundaries[kept]));
        file.close();
        Scan found = scan(root, kNow);
        ASSERT_EQ(found.found.size(), 1u) << kept;
        EXPECT_EQ(found.found.front().document.text, std::string("abcde").substr(0, kept));
        EXPECT_EQ(found.found.front().lostChanges, (long long)(5 - kept)) << kept;
        EXPECT_FALSE(found.found.front().lostMore) << kept;
    }

    // A window that takes the record up goes on from the text brought back:
    // a later start does not count that loss again.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(boundaries[3]));
    file.close();
    {
        Scan found = scan(root, kNow);
        ASSERT_EQ(found.found.size(), 1u);
        EXPECT_EQ(found.found.front().lostChanges, 2);
        Document back = found.found.front().document;
        auto adopted = Record::adopt(std::move(found.found.front()), worker, back);
        worker.drain();
        // The extent counts the new journal at once, before any change.
        QFile extentFile(QString::fromStdString(folder + "/extent"));
        ASSERT_TRUE(extentFile.open(QIODevice::ReadOnly));
        const std::optional<Extent> extent = decodeExtent(extentFile.readAll().toStdString());
        ASSERT_TRUE(extent);
        EXPECT_EQ(extent->generation, 2u);
        EXPECT_EQ(extent->changes, 0u);
    }
    {
        Scan found = scan(root, kNow);
        ASSERT_EQ(found.found.size(), 1u);
        EXPECT_EQ(found.found.front().document.text, "abc");
        EXPECT_EQ(found.found.front().lostChanges, 0);
        found.found.front().lock.reset();
    }

    // A snapshot's journal taken away: the snapshot comes back, and the
    // changes after it are counted.
    document.text = "snap";
    auto snapshotted = Record::create(root, worker, document, {});
    snapshotted->change(4, 0, "!");
    snapshotted->change(5, 0, "?");
    snapshotted->sync();
    worker.drain();
    const std::string second = snapshotted->folder();
    snapshotted.reset();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(second + "/journal-1")));
    Scan found = scan(root, kNow);
    bool seen = false;
    for (const Found& f : found.found)
        if (f.folder == second) {
            seen = true;
            EXPECT_EQ(f.document.text, "snap");
            EXPECT_EQ(f.lostChanges, 2);
        }
    EXPECT_TRUE(seen);
}

// Save As over the document's file starts a journal from that file: a start
// that finds it before its copy was made takes the file, not the older
// snapshot, and loses nothing.
TEST_F(RecoveryFolder, AJournalFromAFileWrittenSinceWinsOverAnOlderSnapshot)
{
    const std::string file = dir.filePath("saved.map").toStdString();
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("saved\r\n");
    }
    Document document = sample();
    document.text = "old";
    Worker copier;
    auto record = Record::create(root, worker, document, {}, &copier);
    worker.drain();
    std::atomic<bool> hold{true};
    copier.post([&] {
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    document.diskPath = file;
    document.diskSeen = Platform::identityOf(file);
    Base base{Base::Kind::File, 0, 0, 0, "windows-1252"};
    base.knowsFile = true;
    base.fileSize = 7;
    base.fileSum = ContentSum::of("saved\r\n");
    record->restart(document, base);
    record->change(0, 0, ">");
    record->sync();
    worker.drain();
    record.reset();
    Scan found = scan(root, kNow);
    hold = false;
    copier.drain();
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, ">saved\n");
    EXPECT_EQ(found.found.front().lostChanges, 0);
    EXPECT_FALSE(found.found.front().lostMore);

    // Taken up and then discarded: once the copies are done, so is the
    // removal of its files.
    const std::string folder = found.found.front().folder;
    auto adopted = Record::adopt(std::move(found.found.front()), worker, document, &copier);
    adopted->discard();
    copier.drain();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
}

// A file whose state looks unchanged but whose bytes differ from those the
// window read is not taken for the text: its copy is not made, and without
// a copy the record is damaged, never wrong.
TEST_F(RecoveryFolder, AFileWithOtherBytesUnderTheSameStateIsNoBase)
{
    const std::string file = dir.filePath("same.map").toStdString();
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("THEIRS");
    }
    Document document = sample();
    document.text.clear();
    document.diskPath = file;
    document.diskSeen = Platform::identityOf(file);
    Base base{Base::Kind::File, 0, 0, 0, "windows-1252"};
    base.knowsFile = true;
    base.fileSize = 6;
    base.fileSum = ContentSum::of("ours!!");
    auto record = Record::create(root, worker, document, base);
    record->change(0, 0, ">");
    record->writeOut();
    worker.drain();
    EXPECT_TRUE(record->broken());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(record->folder() + "/base-1")));
    record.reset();
    const Scan found = scan(root, kNow);
    EXPECT_TRUE(found.found.empty());
    EXPECT_EQ(found.damaged.size(), 1u);
}

TEST_F(RecoveryFolder, DamagedRecordsAreMovedAsideAndNoLongerFound)
{
    const std::string folder = leftBehind(sample(), {});
    QFile snapshot(QString::fromStdString(folder + "/snapshot-1"));
    ASSERT_TRUE(snapshot.open(QIODevice::ReadWrite));
    snapshot.resize(snapshot.size() - 1);
    snapshot.close();

    Scan found = scan(root, kNow);
    EXPECT_TRUE(found.found.empty());
    ASSERT_EQ(found.damaged.size(), 1u);
    EXPECT_EQ(found.damaged.front().folder, folder);
    EXPECT_EQ(found.damaged.front().movedTo.rfind(joinPath(discardedFolder(root), ""), 0), 0u);
    EXPECT_TRUE(
        QFile::exists(QString::fromStdString(found.damaged.front().movedTo + "/snapshot-1")));
    // Said once: the next start finds nothing.
    found = scan(root, kNow);
    EXPECT_TRUE(found.found.empty());
    EXPECT_TRUE(found.damaged.empty());
}

TEST_F(RecoveryFolder, RecordsSetAsideStayAWeek)
{
    leftBehind(sample(), {});
    Scan found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    const std::string aside = setAside(found.found.front(), root, kNow);
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(aside + "/snapshot-1")));
    EXPECT_TRUE(scan(root, kNow).found.empty());

    const long long day = 24LL * 3600 * 1000000000LL;
    scan(root, kNow + 6 * day);
    EXPECT_TRUE(QDir(QString::fromStdString(aside)).exists());
    scan(root, kNow + 8 * day);
    EXPECT_FALSE(QDir(QString::fromStdString(aside)).exists());
}

}  // namespace
