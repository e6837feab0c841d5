/*
 * Checks how the template library's text turns into lines, blocks, a free-structure count and
 * completion entries, and what AllEdit then does with them. The first tests call the parsing
 * functions directly on small line lists. Later ones put lines straight into AllEdit, apply a
 * block by id and look at the editor or the window's lists. Block 0 feeds the completion list,
 * while the other ids tried here insert text into the document. The last test runs the same
 * parsing over the real library file.
 */
#include <gtest/gtest.h>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "MemoryEditor.h"
#include "RecordingWindow.h"
#include "ScriptedDialogs.h"
#include "TemplateLibrary.h"

namespace {

// Collects the callbacks of the block walk as half-open index pairs: first is the line after the
// opening marker and end is the closing marker itself. For "x", "id_3", "body", "3_id" that is {2,
// 3}. An empty block gives first equal to end, whereas a missing block gives no pair.
std::vector<std::pair<int, int>> ranges(const std::vector<std::string>& lines, int id)
{
    std::vector<std::pair<int, int>> found;
    TemplateLibrary::forEachBlock(lines, id, [&](int first, int end) { found.emplace_back(first, end); });
    return found;
}

}  // namespace

// A marker must match its whole line exactly, so case, a trailing blank or a leading zero makes it
// ordinary text. An opening is not used up by its first closing: with a second "3_id" the walk
// reports {1, 2} and then {1, 4}, and the longer range contains the inner closing marker as
// content.
TEST(TemplateLibrary, BlockWalk)
{
    using R = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int id;
        R expected;
    };
    const Case cases[] = {
        {"one content line", {"x", "id_3", "body", "3_id"}, 3, {{2, 3}}},
        {"empty block", {"id_3", "3_id"}, 3, {{1, 1}}},
        {"missing block", {"id_4", "4_id"}, 3, {}},
        {"opening without closing", {"id_3", "body"}, 3, {}},
        {"closing before opening", {"3_id", "id_3"}, 3, {}},
        {"capitals are no marker", {"ID_3", "body", "3_ID"}, 3, {}},
        {"trailing blank is no marker", {"id_3 ", "body", "3_id"}, 3, {}},
        {"leading zero is another id", {"id_03", "body", "03_id"}, 3, {}},
        {"closing twice applies twice", {"id_3", "a", "3_id", "b", "3_id"}, 3, {{1, 2}, {1, 4}}},
        {"opened twice applies per pair", {"id_3", "a", "id_3", "b", "3_id"}, 3, {{1, 4}, {3, 4}}},
        {"content that looks like other markers", {"id_1", "id_2", "2_id", "1_id"}, 1, {{1, 3}}},
        {"id 0", {"id_0", "a", "b", "0_id"}, 0, {{1, 3}}},
        {"id 100", {"id_100", "s", "100_id", "id_10", "t", "10_id"}, 100, {{1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ranges(c.lines, c.id), c.expected);
    }
}

// Both LF and CRLF end a line, and a final break opens no further one. "a\n\n" still has two
// lines, since its first break ends "a" and its second ends an empty line.
TEST(TemplateLibrary, ReadsLinesWithoutTheFinalBreakAsAnExtraLine)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(TemplateLibrary::readLines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(TemplateLibrary::readLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(TemplateLibrary::readLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(TemplateLibrary::readLines("a\n\n"), (V{"a", ""}));
    // Empty text gives no lines, not one empty line.
    EXPECT_EQ(TemplateLibrary::readLines(""), V{});
    // The explicit length of 12 carries the text past its NUL byte, which must survive as part of
    // the second line.
    EXPECT_EQ(TemplateLibrary::readLines(std::string("id_0\n\0x\n0_id", 12)),
              (V{"id_0", std::string("\0x", 2), "0_id"}));
}

// The count stands on the line after the marker, may be written in hexadecimal with "$", and is
// taken from the last marker if there are several. A negative number counts as 0, but text that is
// missing, malformed or too large throws.
TEST(TemplateLibrary, FreeStructureCount)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int count;  // -1: an error naming the file
    };
    // Ids start at 100, so 2147483600 would push them past 2147483647 although the number itself
    // fits an int. 100001 fits as well and is refused for the length of the list.
    const Case cases[] = {
        {"none", {"x"}, 0},
        {"three", {"_nontemplates_", "3"}, 3},
        {"zero", {"_nontemplates_", "0"}, 0},
        {"negative lists nothing", {"_nontemplates_", "-4"}, 0},
        {"later marker wins", {"_nontemplates_", "3", "_nontemplates_", "5"}, 5},
        {"hexadecimal", {"_nontemplates_", "$A"}, 10},
        {"last line", {"_nontemplates_"}, -1},
        {"not a number", {"_nontemplates_", "three"}, -1},
        {"empty", {"_nontemplates_", ""}, -1},
        {"NUL byte keeps the file name in the message", {"_nontemplates_", {"1\0", 2}}, -1},
        {"beyond int", {"_nontemplates_", "99999999999"}, -1},
        {"ids past the largest int", {"_nontemplates_", "2147483600"}, -1},
        {"more than a list takes", {"_nontemplates_", "100001"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count >= 0) {
            EXPECT_EQ(TemplateLibrary::freeStructureCount(c.lines, "lib.txt"), c.count);
        } else {
            try {
                TemplateLibrary::freeStructureCount(c.lines, "lib.txt");
                ADD_FAILURE() << "no error";
            } catch (const AppError& e) {
                // what() is read as a C string and ends at its first NUL. With "1\0" as the count,
                // the file name is found only if no NUL comes before it in the message.
                EXPECT_NE(std::string(e.what()).find("lib.txt"), std::string::npos) << e.what();
            }
        }
    }
}

// Only the first "_@" divides the entry, so "a_@b_@c" inserts "a" and displays "b_@c". Either half
// may be empty, and without a separator the line fills both.
TEST(TemplateLibrary, CompletionEntriesSplitAtTheFirstSeparator)
{
    struct Case {
        const char* line;
        const char* insert;
        const char* display;
    };
    const Case cases[] = {
        {"abc_@xyz", "abc", "xyz"},
        {"abc", "abc", "abc"},
        {"_@xyz", "", "xyz"},
        {"a_@b_@c", "a", "b_@c"},
        {"abc_@", "abc", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = TemplateLibrary::splitCompletionEntry(c.line);
        EXPECT_EQ(entry.insert, c.insert);
        EXPECT_EQ(entry.display, c.display);
    }
}

namespace {

// Puts the lines directly into AllEdit, so these tests need neither a library file nor a start-up
// run.
struct Library {
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    explicit Library(std::vector<std::string> lines)
    {
        all.library = std::move(lines);
        all.attach(window, editor, dialogs);
    }
};

std::vector<std::string> numbered(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
    return lines;
}

}  // namespace

// The block goes below the caret's line, counted from 1. On the second-to-last line an empty line
// is first added at the end: with ten lines and the caret on 9, the block follows L9 and the text
// ends in L10 and "". On the last line the block is simply appended.
TEST(TemplateLibrary, InsertsTheBlockBelowTheCaretsLine)
{
    using V = std::vector<std::string>;
    const V library = {"id_5", "ship {", "}", "5_id", "id_6", "6_id"};
    struct Case {
        const char* name;
        V document;
        int caretLine;
        int id;
        V expected;
    };
    const Case cases[] = {
        {"empty document gets an empty first line", {}, 1, 5, {"", "ship {", "}"}},
        {"caret on the first of three", {"a", "b", "c"}, 1, 5, {"a", "ship {", "}", "b", "c"}},
        {"caret on the second-to-last line appends an empty line first",
         numbered(10), 9, 5,
         {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "ship {", "}", "L10", ""}},
        {"caret on the last line appends the block", {"a", "b"}, 2, 5, {"a", "b", "ship {", "}"}},
        {"empty block on the second-to-last line still adds the line", {"a", "b"}, 1, 6,
         {"a", "b", ""}},
        {"empty block elsewhere inserts nothing", {"a", "b", "c"}, 1, 6, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library lib(library);
        lib.editor.lines = c.document;
        lib.editor.caretLineNumber = c.caretLine;
        // Column 4 lies beyond the short lines used here, which shows that the caret is restored
        // as it was and not clipped to the text.
        lib.editor.caretColumnNumber = 4;
        lib.all.ApplyBlock(c.id);
        EXPECT_EQ(lib.editor.lines, c.expected);
        // This holds even for the empty block that inserts nothing: finding the block is enough to
        // mark the document as modified.
        EXPECT_TRUE(lib.editor.modified());
        EXPECT_TRUE(lib.editor.hasFocus);
        EXPECT_EQ(lib.editor.caretLine(), c.caretLine);
        EXPECT_EQ(lib.editor.caretColumn(), 4);
    }
}

// The caret is on the first of two lines, so this insertion also adds the empty last line. A
// single undo must take back both changes.
TEST(TemplateLibrary, AnInsertionIsOneUndoStep)
{
    Library lib({"id_1", "x", "y", "1_id"});
    lib.editor.lines = {"a", "b"};
    lib.all.ApplyBlock(1);
    EXPECT_EQ(lib.editor.lines, (std::vector<std::string>{"a", "x", "y", "b", ""}));
    lib.editor.undo();
    EXPECT_EQ(lib.editor.lines, (std::vector<std::string>{"a", "b"}));
}

// With no matching block there is nothing to apply, so the modified mark stays clear, unlike with
// a block that exists but is empty.
TEST(TemplateLibrary, AMissingBlockLeavesTheDocumentUnmodified)
{
    Library lib({"id_1", "x", "1_id"});
    lib.editor.lines = {"a"};
    lib.all.ApplyBlock(7);
    EXPECT_EQ(lib.editor.lines, std::vector<std::string>{"a"});
    EXPECT_FALSE(lib.editor.modified());
}

// Applying block 0 appends to the window's lists without emptying them, so a second call doubles
// the three entries to six. The document is left untouched.
TEST(TemplateLibrary, CompletionEntriesKeepOrderAndDuplicatesAndAreNeverCleared)
{
    Library lib({"id_0", "b_@B", "a", "b_@B", "0_id"});
    lib.all.ApplyBlock(0);
    lib.all.ApplyBlock(0);
    EXPECT_EQ(lib.window.completionInsert, (std::vector<std::string>{"b", "a", "b", "b", "a", "b"}));
    EXPECT_EQ(lib.window.completionDisplay, (std::vector<std::string>{"B", "a", "B", "B", "a", "B"}));
    EXPECT_TRUE(lib.editor.lines.empty());
}

TEST(TemplateLibrary, FreeStructuresListTheirIds)
{
    Library lib({"_nontemplates_", "3"});
    lib.all.FillFreeStructures();
    EXPECT_EQ(lib.window.freeStructures, (std::vector<std::string>{"100", "101", "102"}));
}

// The library shipped beside the program: every template and free structure
// it announces is there exactly once, and no completion entry inserts a
// trailing blank, which the space key that completes it would double.
TEST(TemplateLibrary, TheShippedLibraryIsComplete)
{
    const std::string path = std::string(JOV_DATA) + "/Allperemen.txt";
    const auto lines = TemplateLibrary::readLines(DocumentCodec::readFileBytes(path));
    const int count = TemplateLibrary::freeStructureCount(lines, "Allperemen.txt");
    EXPECT_GT(count, 0);
    std::vector<int> ids;
    // Blocks 0 to 26 are required whatever the count says. The free structures follow from 100 up
    // to 99 + count.
    for (int id = 0; id <= 26; ++id) ids.push_back(id);
    for (int id = 100; id < 100 + count; ++id) ids.push_back(id);
    // Exactly one, because a block found twice would also be applied twice.
    for (const int id : ids) EXPECT_EQ(ranges(lines, id).size(), 1u) << "block " << id;
    // The first id after the announced range must be absent, which catches a structure that was
    // added without raising the count.
    EXPECT_TRUE(ranges(lines, 100 + count).empty()) << "a free structure beyond the count";

    const auto completion = ranges(lines, 0);
    // Stops the test here if the block is missing, since the loop below reads completion[0].
    ASSERT_EQ(completion.size(), 1u);
    for (int i = completion[0].first; i < completion[0].second; ++i) {
        const std::string insert =
            TemplateLibrary::splitCompletionEntry(lines[size_t(i)]).insert;
        // The inserted half can be empty, and back() on an empty string is undefined, so emptiness
        // is tested first. The displayed half may end in a blank.
        const bool trailingBlank =
            !insert.empty() && (insert.back() == ' ' || insert.back() == '\t');
        EXPECT_FALSE(trailingBlank) << lines[size_t(i)];
    }
}
