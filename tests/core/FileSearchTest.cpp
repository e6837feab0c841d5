/*
 * Checks text search on single texts and across a folder of files. The matching cases run through
 * two helpers, one driving Search::Scanner over LF text, the other calling FileSearch::searchText
 * on the same lines with other breaks; both reduce matches to a line and a byte offset, so one
 * expected list serves both. Further tests cover refused phrases, line numbers and file masks. The
 * folder test writes files to a temporary directory, gathers what searchFolder hands its
 * callbacks, and compares counts, order and cancellation.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "Error.h"
#include "FileSearch.h"
#include "Paths.h"
#include "Platform.h"

namespace {

using Search::Options;
// A match as the author sees it: its 1-based line and where it stands on it.
using Places = std::vector<std::pair<int, size_t>>;

// Options is filled by position: match case, whole word, regular expression. Reordering its fields
// would change what these constants test without a compile error, as all three take a bool.
constexpr Options kAnyCase{}, kCase{true, false, false}, kWord{false, true, false},
    kPattern{false, false, true}, kPatternCase{true, false, true}, kPatternWord{false, true, true};

const CodePage kLatin("windows-1252");
const CodePage kCyrillic("windows-1251");

// What the search bar finds in the editor's text (lines parted by LF).
Places inTheBar(std::string_view text, const std::string& phrase, Options options,
                const CodePage& codePage)
{
    const Search::Pattern pattern(phrase, options, codePage);
    Places places;
    Search::Scanner scanner(pattern, text);
    // Each search resumes at the end of the last match, so "aa" in "aaaaa" is found at 0 and 2 and
    // the last byte is left over. An empty match would resume at the same place forever, so the
    // loop needs a scanner that returns none.
    for (auto found = scanner.next(0); found; found = scanner.next(found->end())) {
        const std::string_view before = text.substr(0, found->start);
        const size_t lineStart = before.rfind('\n');
        places.push_back(
            {int(std::count(before.begin(), before.end(), '\n')) + 1,
             lineStart == std::string_view::npos ? found->start : found->start - lineStart - 1});
    }
    return places;
}

// What Find in files finds in the same lines on the disk, parted by `breaks`.
Places inTheFiles(std::string text, const std::string& phrase, Options options,
                  const CodePage& codePage, const std::string& breaks)
{
    // Stepping past the inserted break matters for CR LF, which holds an LF itself: searching
    // again from the same place would find that LF and replace it endlessly.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, breaks), at += breaks.size();
    const Search::Pattern pattern =
        FileSearch::patternFor(codePage.toUnicode(phrase), options, codePage);
    Places places;
    for (const FileSearch::Hit& hit : FileSearch::searchText(text, pattern))
        places.push_back({hit.line, hit.offset});
    return places;
}

}  // namespace

// The search bar and Find in files share one pattern: each option means the
// same in both, and a file's CR LF or CR lines are the lines the editor shows.
TEST(FileSearch, FindsWhatTheSearchBarFinds)
{
    struct Case {
        const char* name;
        std::string text, phrase;
        Options options;
        Places expected;
        const CodePage& codePage = kLatin;
    };
    // In the first whole-word case the matches at 0, 13 and 18 are refused for the s after, the
    // underscore before and the digit after, which leaves 6 and 25. Offsets count code page bytes,
    // so five Cyrillic letters and a blank put the next word at 6.
    const Case cases[] = {
        {"any case by default", "Wave c; WAVE d", "wave", kAnyCase, {{1, 0}, {1, 8}}},
        {"the case as typed", "Wave wave", "wave", kCase, {{1, 5}}},
        {"matches do not overlap", "aaaaa", "aa", kAnyCase, {{1, 0}, {1, 2}}},
        {"a whole word stands between bytes that make none",
         "waves wave, _wave wave2 (wave)",
         "wave",
         kWord,
         {{1, 6}, {1, 25}}},
        {"a whole word after a word that failed", "aab ab", "ab", kWord, {{1, 4}}},
        {"bytes of 128 and up are letters of words",
         "CAF\xC9 caf\xE9s",
         "caf\xE9",
         kWord,
         {{1, 0}}},
        {"a word does not end before a byte of 128 and up", "CAF\xC9 caf\xE9s", "caf", kWord, {}},
        {"a pattern with groups on two lines",
         "wave  c\nWAVE d",
         "w(a)ve\\s+[cd]",
         kPattern,
         {{1, 0}, {2, 0}}},
        {"a pattern in the case as typed", "wave Wave", "W.ve", kPatternCase, {{1, 5}}},
        {"a pattern keeps to its line", "abc\nWave\nc", "c.W|wave\\sc", kPattern, {}},
        {"a line's start on every line", "wa\nwb\nxw", "^w", kPattern, {{1, 0}, {2, 0}}},
        {"a line's end on every line", "ab\ncab\nabc", "ab$", kPattern, {{1, 0}, {2, 1}}},
        {"a whole-word pattern", "brave waver", "\\w+ave", kPatternWord, {{1, 0}}},
        {"an empty match is no match", "abc\n\n", "x*|^$", kPattern, {}},
        {"letters in either case in the code page",
         "\xE2\xEE\xEB\xED\xE0 \xC2\xCE\xCB\xCD\xC0\n\xC2\xEE\xEB\xED\xE0",  // волна ВОЛНА\nВолна
         "\xC2\xEE\xEB\xED\xE0",
         kAnyCase,
         {{1, 0}, {1, 6}, {2, 0}},
         kCyrillic},
        {"\\w takes the code page's letters in",
         "\xE2\xEE\xEB\xED\xE0 \xC2\xCE\xCB\xCD\xC0",
         "^\\w+ \\w+$",
         kPatternWord,
         {{1, 0}},
         kCyrillic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inTheBar(c.text, c.phrase, c.options, c.codePage), c.expected);
        for (const char* breaks : {"\n", "\r\n", "\r"}) {
            SCOPED_TRACE(breaks[0] == '\r' ? (breaks[1] ? "CR LF" : "CR") : "LF");
            EXPECT_EQ(inTheFiles(c.text, c.phrase, c.options, c.codePage, breaks), c.expected);
        }
    }
}

TEST(FileSearch, RefusesWhatCannotBeSearchedFor)
{
    const std::pair<const char*, Options> refused[] = {
        {"", kAnyCase},
        {"(unclosed", kPattern},
        {"\xE4\xB8\xAD", kAnyCase},  // a character windows-1252 has not
    };
    for (const auto& [text, options] : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(FileSearch::patternFor(QString::fromUtf8(text), options, kLatin), AppError);
    }
    // The message matters here as well as the type, so the exception is caught by hand.
    try {
        FileSearch::patternFor(QString("a[b"), kPattern, kLatin);
        FAIL() << "a bad pattern was taken";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find("Not a regular expression"), std::string::npos)
            << e.what();
    }
}

TEST(FileSearch, GivesEachHitItsLineAsTheEditorCountsThem)
{
    const Search::Pattern matcher = FileSearch::patternFor("hit", kAnyCase, kLatin);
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
    // shownAt indexes the shortened text, while offset stays an index into the whole line; the two
    // agree when the line is shown from its start, as for hits[2].
    EXPECT_EQ(far[0].text.substr(far[0].shownAt, 3), "hit");
    EXPECT_EQ(hits[2].shownAt, 4u);
}

TEST(FileSearch, TheMaskTakesNamesInEitherCase)
{
    // A mask is a list parted by semicolons, with blanks around its parts ignored. A part must
    // cover the whole name, so a .bak tail fails. A ? stands for one character, and a * may stand
    // for none, as in m1.map against m*1*.map. A mask with no parts takes every name.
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

    const Search::Pattern matcher = FileSearch::patternFor("WAVE", kAnyCase, kLatin);
    const std::atomic<bool> cancel = false;
    // The callbacks append to plain vectors without a lock, so the search must not run two of them
    // at a time.
    std::vector<FileSearch::FileHits> found;
    std::vector<std::pair<size_t, size_t>> progress;
    const auto summary = FileSearch::searchFolder(
        root, FileSearch::kDefaultMask, matcher, cancel,
        [&](FileSearch::FileHits&& hits) { found.push_back(std::move(hits)); },
        [&](size_t searched, size_t total) {
            progress.push_back({searched, total});
        },
        100);

    // Seven files were written and old.bak falls outside the default mask, leaving six. The binary
    // file and large.map, 204 bytes against a limit of 100, still count as searched but give no
    // hits. M01.MAP has two hits, notes.txt and M03.map one each.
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

    // Many files, read side by side, still come in the walk's order.
    QDir(dir.path()).mkpath("many");
    std::vector<std::string> expected;
    // The filler grows from 0 to 30,000 bytes and starts again at every seventh file, so a short
    // file may be finished before a longer one ahead of it. Numbering from 100 keeps three digits,
    // so name order is also number order.
    for (int i = 0; i < 60; ++i) {
        const std::string name = joinPath("many", "F" + std::to_string(100 + i) + ".map");
        write(name, std::string(size_t(i % 7) * 5000, 'x') + "\nwave");
        expected.push_back(joinPath(root, name));
    }
    std::vector<std::string> order;
    size_t lastSearched = 0;
    FileSearch::searchFolder(
        joinPath(root, "many"), FileSearch::kDefaultMask, matcher, cancel,
        [&](FileSearch::FileHits&& hits) { order.push_back(hits.path); },
        [&](size_t searched, size_t) { EXPECT_EQ(searched, ++lastSearched); });
    EXPECT_EQ(order, expected);

    // The flag is set before the search begins, so no file may be read, yet a summary still comes
    // back.
    const std::atomic<bool> cancelled = true;
    const auto none = FileSearch::searchFolder(
        root, FileSearch::kDefaultMask, matcher, cancelled,
        [&](FileSearch::FileHits&&) { ADD_FAILURE() << "a cancelled search found something"; },
        [](size_t, size_t) {});
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.searched, 0u);
}
