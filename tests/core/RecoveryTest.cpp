#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

std::string journalOf(const std::vector<Step>& steps, unsigned long long generation = 1)
{
    std::string journal = journalHeader(generation);
    for (const Step& step : steps)
        appendChange(journal, step.position, step.removed, step.inserted);
    return journal;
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
    EXPECT_TRUE(replay(text, journalOf(steps), 1));
    EXPECT_EQ(text, expected);
}

TEST(RecoveryFormat, AJournalThatDoesNotFitStopsWhereItStopsFitting)
{
    const std::vector<Step> steps = {{0, 0, "one "}, {4, 0, "two "}, {8, 0, "three"}};
    const std::string whole = journalOf(steps);
    const std::string twoSteps = journalOf({steps[0], steps[1]});

    // The last write torn at every byte: the first two changes are back.
    for (size_t size = twoSteps.size() + 1; size < whole.size(); ++size) {
        std::string text;
        EXPECT_FALSE(replay(text, std::string_view(whole).substr(0, size), 1)) << size;
        EXPECT_EQ(text, "one two ") << size;
    }
    struct Case {
        const char* what;
        std::string journal;
        unsigned long long generation;
        std::string expected;
    };
    std::string flipped = whole;
    flipped[whole.size() - 3] ^= 1;
    const Case cases[] = {
        {"a change past the end of the text", journalOf({{0, 0, "ab"}, {5, 0, "x"}}), 1, "ab"},
        {"a removal past the end of the text", journalOf({{0, 0, "ab"}, {1, 2, ""}}), 1, "ab"},
        {"a damaged checksum", flipped, 1, "one two "},
        {"another generation's journal", whole, 2, ""},
        {"no header", whole.substr(16), 1, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_FALSE(replay(text, c.journal, c.generation)) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
    }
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
        auto record = Record::create(root, worker, base);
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
    auto record = Record::create(root, worker, base);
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
    int synced = 0;
    record->synced = [&] { ++synced; };
    record->sync();
    worker.drain();
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(filesOf(record->folder()), QStringList({"journal-2", "lock", "snapshot-2"}));

    // A running window's record is not another window's to take.
    EXPECT_TRUE(scan(root, kNow).found.empty());

    const std::string folder = record->folder();
    record->discard();
    worker.drain();
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
}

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
    EXPECT_FALSE(record.lastChangeLost);
    EXPECT_GT(record.changedAtNs, 0);
    // Held while it is being offered: a second scan does not see it.
    EXPECT_TRUE(scan(root, kNow).found.empty());

    // Taken over: the record is this window's, from a new generation on.
    auto adopted = Record::adopt(std::move(record), worker, record.document);
    adopted->change(0, 0, ">");
    adopted->writeOut();
    worker.drain();
    EXPECT_EQ(filesOf(folder), QStringList({"journal-2", "lock", "snapshot-2"}));
    adopted.reset();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, ">Hello world");
}

TEST_F(RecoveryFolder, JournalsOfSnapshotsNotYetWrittenAreReplayedInTurn)
{
    Document base = sample();
    base.text = "1";
    const std::string folder = leftBehind(base, {{1, 0, "2"}});
    // A second generation whose snapshot never reached the disk.
    std::string journal = journalOf({{2, 0, "3"}}, 2);
    QFile file(QString::fromStdString(folder + "/journal-2"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(journal.data(), qint64(journal.size()));
    file.write("C\x01", 2);  // a torn last write
    file.close();

    Scan found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "123");
    EXPECT_TRUE(found.found.front().lastChangeLost);

    // A window that took the record over went on from the text brought
    // back, in a journal of its own: the loss was told then, not again.
    found.found.clear();
    journal = journalOf({{3, 0, "4"}}, 3);
    QFile next(QString::fromStdString(folder + "/journal-3"));
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    next.write(journal.data(), qint64(journal.size()));
    next.close();
    found = scan(root, kNow);
    ASSERT_EQ(found.found.size(), 1u);
    EXPECT_EQ(found.found.front().document.text, "1234");
    EXPECT_FALSE(found.found.front().lastChangeLost);
    EXPECT_EQ(found.found.front().caretPosition, 4);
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
    EXPECT_EQ(found.damaged.front().movedTo.rfind(discardedFolder(root) + "/", 0), 0u);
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
