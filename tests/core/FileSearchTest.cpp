#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "Error.h"
#include "FileSearch.h"
#include "Paths.h"
#include "Platform.h"

namespace {

using FileSearch::Matcher;
using FileSearch::Options;
using Spans = std::vector<std::pair<size_t, size_t>>;

Spans matches(const std::string& text, Options options, std::string_view bytes,
              const CodePage& codePage = CodePage())
{
    const Matcher matcher(QString::fromUtf8(text.c_str()), options, codePage);
    Spans found;
    matcher.forEachMatch(bytes, [&](Matcher::Span s) { found.push_back({s.offset, s.length}); });
    return found;
}

constexpr Options kAnyCase{}, kCase{true, false, false}, kWord{false, true, false},
    kPattern{false, false, true}, kPatternCase{true, false, true}, kPatternWord{false, true, true};

}  // namespace

TEST(FileSearch, MatchesByTheOptions)
{
    struct Case {
        const char* name;
        std::string text;
        Options options;
        std::string bytes;
        Spans expected;
    };
    const Case cases[] = {
        {"any case by default", "wave", kAnyCase, "Wave c; WAVE d", {{0, 4}, {8, 4}}},
        {"the case as typed", "wave", kCase, "Wave wave", {{5, 4}}},
        {"matches do not overlap", "aa", kAnyCase, "aaaaa", {{0, 2}, {2, 2}}},
        {"a whole word stands between bytes that make none",
         "wave",
         kWord,
         "waves wave, _wave wave2 (wave)",
         {{6, 4}, {25, 4}}},
        {"a whole word after a word that failed", "ab", kWord, "aab ab", {{4, 2}}},
        {"a pattern with groups",
         "w(a)ve\\s+[cd]",
         kPattern,
         "wave  c\r\nWAVE d",
         {{0, 7}, {9, 6}}},
        {"a pattern in the case as typed", "W.ve", kPatternCase, "wave Wave", {{5, 4}}},
        {"a pattern keeps to its line", "c.W", kPattern, "wave c\r\nWAVE", {}},
        {"a pattern's line start on every line",
         "^w",
         kPattern,
         "wa\nwb\rwc\r\nxw",
         {{0, 1}, {3, 1}, {6, 1}}},
        {"a whole-word pattern", "\\w+ave", kPatternWord, "brave waver", {{0, 5}}},
        {"an empty match is no match", "x*", kPattern, "abc", {}},
        {"bytes of 128 and up are letters of words",
         "caf\xC3\xA9",
         kWord,
         "CAF\xC9 caf\xE9s",
         {{0, 4}}},
        {"a word does not end before a byte of 128 and up", "caf", kWord, "CAF\xC9 caf\xE9s", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches(c.text, c.options, c.bytes), c.expected);
    }
}

// The text typed is found in the documents' code page, its letters in
// either case as that code page has them.
TEST(FileSearch, MatchesInTheDocumentsCodePage)
{
    const CodePage cyrillic("windows-1251");
    // "ВОЛНА" typed; "волна" and "Волна" on the disk, in windows-1251.
    const std::string onDisk = "\xE2\xEE\xEB\xED\xE0 \xC2\xEE\xEB\xED\xE0";
    EXPECT_EQ(matches("\xD0\x92\xD0\x9E\xD0\x9B\xD0\x9D\xD0\x90", kAnyCase, onDisk, cyrillic),
              (Spans{{0, 5}, {6, 5}}));
    EXPECT_EQ(matches("\xD0\x92\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB0", kPatternCase, onDisk, cyrillic),
              (Spans{{6, 5}}));
}

TEST(FileSearch, RefusesWhatCannotBeSearchedFor)
{
    const CodePage latin;
    const std::pair<const char*, Options> refused[] = {
        {"", kAnyCase},
        {"(unclosed", kPattern},
        {"\xE4\xB8\xAD", kAnyCase},  // a character windows-1252 has not
    };
    for (const auto& [text, options] : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Matcher(QString::fromUtf8(text), options, latin), AppError);
    }
    try {
        Matcher(QString("a[b"), kPattern, latin);
        FAIL() << "a bad pattern was taken";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find("not valid"), std::string::npos) << e.what();
    }
}

TEST(FileSearch, GivesEachHitItsLineAsTheEditorCountsThem)
{
    const CodePage latin;
    const Matcher matcher(QString("hit"), kAnyCase, latin);
    const auto hits = FileSearch::searchText("hit\r\nno\nhit hit\rno\r\n\r\n\thit", matcher);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].line, 1);
    EXPECT_EQ(hits[1].line, 3);
    EXPECT_EQ(hits[1].text, "hit hit");
    EXPECT_EQ(hits[2].line, 3);
    EXPECT_EQ(hits[2].offset, 4u);
    EXPECT_EQ(hits[3].line, 6);
    EXPECT_EQ(hits[3].offset, 1u);
    EXPECT_EQ(hits[3].text, "\thit");

    // A long line is shown around its match, whose place stays the line's.
    const std::string longLine = std::string(1000, 'x') + "hit" + std::string(1000, 'y');
    const auto far = FileSearch::searchText(longLine, matcher);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].offset, 1000u);
    EXPECT_LE(far[0].text.size(), 240u);
    EXPECT_NE(far[0].text.find("hit"), std::string::npos);
}

TEST(FileSearch, TheMaskTakesNamesInEitherCase)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"M03_BELT.MAP", "*.map;*.txt", true},
        {"notes.txt", "*.map; *.txt ", true},
        {"M03_BELT.MAP.bak", "*.map;*.txt", false},
        {"a.map", "?.map", true},
        {"ab.map", "?.map", false},
        {"anything", "", true},
        {"anything", " ; ", true},
        {"m1.map", "m*1*.map", true},
    };
    for (const auto& [name, mask, taken] : cases)
        EXPECT_EQ(FileSearch::matchesMask(name, mask), taken) << name << " / " << mask;
}

TEST(FileSearch, SearchesAFolderAndCountsWhatItPassesOver)
{
    QTemporaryDir dir;
    const std::string root = Platform::absolutePath(dir.path().toStdString());
    QDir(dir.path()).mkpath("sub");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        Platform::writeFile(joinPath(root, name), bytes);
    };
    write("M01.MAP", "wave a\r\nnothing\r\nwave b\r\n");
    write("M02.MAP", "nothing here");
    write(joinPath("sub", "M03.map"), "x\nwave c");
    write("notes.txt", "wave");
    write("old.bak", "wave");
    write("binary.map", std::string("wave\0", 5));
    write("large.map", "wave" + std::string(200, ' '));

    const CodePage latin;
    const Matcher matcher(QString("WAVE"), kAnyCase, latin);
    const std::atomic<bool> cancel = false;
    std::vector<FileSearch::FileHits> found;
    std::vector<std::pair<size_t, size_t>> progress;
    const auto summary = FileSearch::searchFolder(
        root, FileSearch::kDefaultMask, matcher, cancel,
        [&](FileSearch::FileHits&& hits) { found.push_back(std::move(hits)); },
        [&](size_t searched, size_t total) {
            progress.push_back({searched, total});
        },
        100);

    EXPECT_EQ(summary.files, 6u);
    EXPECT_EQ(summary.searched, 6u);
    EXPECT_EQ(summary.binary, 1u);
    EXPECT_EQ(summary.tooLarge, 1u);
    EXPECT_EQ(summary.filesWithHits, 3u);
    EXPECT_EQ(summary.hits, 4u);
    EXPECT_FALSE(summary.cancelled);
    ASSERT_EQ(found.size(), 3u);
    // The folder's own files in name order, then its subfolders'.
    EXPECT_EQ(found[0].path, joinPath(root, "M01.MAP"));
    EXPECT_EQ(found[0].hits.size(), 2u);
    EXPECT_EQ(found[0].hits[1].line, 3);
    EXPECT_EQ(found[1].path, joinPath(root, "notes.txt"));
    EXPECT_EQ(found[2].path, joinPath(joinPath(root, "sub"), "M03.map"));
    EXPECT_EQ(found[2].hits[0].line, 2);
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), (std::pair<size_t, size_t>{6, 6}));

    const std::atomic<bool> cancelled = true;
    const auto none = FileSearch::searchFolder(
        root, FileSearch::kDefaultMask, matcher, cancelled,
        [&](FileSearch::FileHits&&) { ADD_FAILURE() << "a cancelled search found something"; },
        [](size_t, size_t) {});
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.searched, 0u);
}
