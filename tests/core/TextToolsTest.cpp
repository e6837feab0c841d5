/*
 * Exercises the find, replace, bracket and line-copy commands of TextTools on an in-memory
 * document. For a command with dialogs, a test queues the inputs, questions and messages it should
 * show, runs it, and then checks what it left behind: the lines, the caret, the red line or the
 * modified flag. Find and Replace share the phrase box, the message for a word not found and the
 * error for an empty phrase. FindLineFrom counts lines from 0, the caret from 1.
 */
#include <gtest/gtest.h>

#include "AllEdit.h"
#include "MemoryEditor.h"
#include "RecordingWindow.h"
#include "ScriptedDialogs.h"
#include "TextTools.h"

namespace {

using Lines = std::vector<std::string>;
using SD = ScriptedDialogs;

struct Document {
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    explicit Document(Lines lines, const char* codePage = "windows-1252")
    {
        // The code page decides which bytes are the two cases of one letter, so each document can
        // choose its own.
        all.codePage = CodePage(codePage);
        // Put in directly and not through an edit, so the document starts unmodified.
        editor.lines = std::move(lines);
        all.attach(window, editor, dialogs);
    }
};

// The two boxes ask in the same words; a screen reader tells the second
// field by its own name.
SD::Input typed(const std::string& title, const char* text)
{
    return SD::Input{title, "Enter a word or phrase", "", std::string(text),
                     title == "Replace" ? "Replace with" : ""};
}
// The More and Stop constants of a pair ask the same question and differ only in the scripted
// answer: Yes goes on to the next hit, No ends the command.
const SD::Question kFindMore{" Want to find a following word ", " To prolong looking up ",
                             QuestionButtons::YesNo, Answer::Yes};
const SD::Question kFindStop{" Want to find a following word ", " To prolong looking up ",
                             QuestionButtons::YesNo, Answer::No};
const SD::Question kReplaceMore{" Want to find and to exchange a following word ",
                                " To prolong replacement ", QuestionButtons::YesNo, Answer::Yes};
const SD::Question kReplaceStop{" Want to find and to exchange a following word ",
                                " To prolong replacement ", QuestionButtons::YesNo, Answer::No};

}  // namespace

TEST(FindLineFrom, FindsTheFirstLineHoldingThePhraseWithoutRegardToCase)
{
    // Both start and hit are indexes from 0, and a hit of -1 means that nothing was found.
    struct Case {
        const char* name;
        Lines lines;
        int start;
        std::string phrase;
        int hit;
    };
    // The phrase is plain text: T(5 finds wait(5) but not wait (5), because the blank counts and
    // the bracket has no special meaning. A start equal to the number of lines is allowed and
    // finds nothing.
    const Case cases[] = {
        {"inside a longer word in capitals", {"a", "b", "c", "d", "the SHIPS fly"}, 0, "ship", 4},
        {"from the start index on", {"ship", "x", "Ship"}, 1, "ship", 2},
        {"start is inclusive", {"ship", "ship"}, 1, "SHIP", 1},
        {"no hit", {"boat", "raft"}, 0, "ship", -1},
        {"start past the end", {"ship"}, 1, "ship", -1},
        {"phrase with blanks", {"wait (5)", "wait(5)"}, 0, "T(5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.lines);
        doc.editor.caretLineNumber = 1;
        doc.editor.caretColumnNumber = 3;
        doc.editor.selection = true;
        EXPECT_EQ(TextTools::FindLineFrom(doc.all.editor(), doc.all.codePage, c.start, c.phrase), c.hit);
        if (c.hit >= 0) {
            EXPECT_TRUE(doc.editor.activeLineRed);
            EXPECT_EQ(doc.editor.caretLine(), c.hit + 1);
            EXPECT_EQ(doc.editor.caretColumn(), 3);
            EXPECT_FALSE(doc.editor.selection);
        } else {  // nothing changes
            EXPECT_FALSE(doc.editor.activeLineRed);
            EXPECT_EQ(doc.editor.caretLine(), 1);
            EXPECT_TRUE(doc.editor.selection);
        }
        EXPECT_EQ(doc.editor.lines, c.lines);
    }
}

TEST(FindLineFrom, CyrillicLettersMatchInEitherCaseUnderTheirCodePage)
{
    // The phrase has the opposite case in each letter, EA CE D0 against CA EE F0, so folding only
    // ASCII letters would miss it. These bytes are case pairs in both code pages, hence a hit
    // under each.
    Document doc({"x", "\xCA\xEE\xF0\xE0\xE1\xEB\xFC"}, "windows-1251");  // Корабль
    EXPECT_EQ(TextTools::FindLineFrom(doc.all.editor(), doc.all.codePage, 0, "\xEA\xCE\xD0"), 1);  // кОР
    Document western({"x", "\xCA\xEE\xF0"}, "windows-1252");
    EXPECT_EQ(TextTools::FindLineFrom(western.all.editor(), western.all.codePage, 0, "\xEA\xCE\xD0"), 1);  // Ê/ê Î/î Ð/ð
}

TEST(ReplaceFirst, ReplacesTheFirstOccurrenceWithoutRegardToCase)
{
    Document doc({});
    struct Case {
        const char* line;
        const char* phrase;
        const char* replacement;
        const char* result;
    };
    // One call replaces one occurrence, so abab becomes xab. The inserted text is not searched
    // again: ship turns into shipship and no further. A line without the phrase comes back
    // unchanged.
    const Case cases[] = {
        {"cabd", "ab", "x", "cxd"},     {"cabd", "AB", "x", "cxd"},
        {"abab", "ab", "x", "xab"},     {"abc", "ab", "Z", "Zc"},
        {"cab", "ab", "Z", "cZ"},       {"ship", "ship", "shipship", "shipship"},
        {"none", "ab", "x", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTools::replaceFirst(doc.all.codePage, c.line, c.phrase, c.replacement), c.result) << c.line;
}

TEST(Find, OffersEachHitLineOnceAndEndsWithTheMessage)
{
    // After Yes the search goes on with the next line, so the two words in the first line make one
    // offer. The hits are indexes 0 and 2; the search from index 3 finds nothing and ends in the
    // message, with the caret left on the last hit.
    Document doc({"ship ship", "none", "SHIP"});
    doc.dialogs.expect(typed("Find", "ship"))
        .expect(kFindMore)
        .expect(kFindMore)
        .expect(SD::Message{"The word is not retrieved"});
    TextTools::find(doc.all);
    EXPECT_EQ(doc.dialogs.problems(), "");
    EXPECT_FALSE(doc.editor.activeLineRed);
    EXPECT_EQ(doc.editor.caretLine(), 3);
}

TEST(Find, NoSwitchesTheRedLineOff)
{
    Document doc({"a", "ship"});
    doc.dialogs.expect(typed("Find", "ship")).expect(kFindStop);
    TextTools::find(doc.all);
    EXPECT_EQ(doc.dialogs.problems(), "");
    EXPECT_FALSE(doc.editor.activeLineRed);
    // Only the red mark goes away; the caret stays on the line that was found.
    EXPECT_EQ(doc.editor.caretLine(), 2);
}

TEST(Find, AnEmptyOrCancelledPhraseIsAnError)
{
    // The optional without a value is a cancelled box, which is answered like an empty text.
    for (const std::optional<std::string>& phrase : {std::optional<std::string>(""), std::optional<std::string>()}) {
        Document doc({"ship"});
        doc.dialogs.expect(SD::Input{"Find", "Enter a word or phrase", "", phrase})
            .expect(SD::Message{"Error, there is no phrase for looking up"});
        TextTools::find(doc.all);
        EXPECT_EQ(doc.dialogs.problems(), "");
        EXPECT_FALSE(doc.editor.activeLineRed);
    }
}

TEST(Replace, ReplacesOneOccurrencePerYesFromTheSameStart)
{
    // Each Yes searches again from the same line, not the next one. The first line goes from "cabd
    // abx" to "cxd abx" and then "cxd xx"; the third replacement turns AB into x, and the search
    // after the third Yes finds nothing.
    Document doc({"cabd abx", "AB"});
    doc.dialogs.expect(typed("Find", "ab"))
        .expect(typed("Replace", "x"))
        .expect(kReplaceMore)
        .expect(kReplaceMore)
        .expect(kReplaceMore)
        .expect(SD::Message{"The word is not retrieved"});
    TextTools::replace(doc.all);
    EXPECT_EQ(doc.dialogs.problems(), "");
    EXPECT_EQ(doc.editor.lines, (Lines{"cxd xx", "x"}));
    EXPECT_TRUE(doc.editor.modified());
    EXPECT_FALSE(doc.editor.activeLineRed);
}

TEST(Replace, NoStopsAfterTheFirstReplacement)
{
    // The question comes after the replacement, so No does not take back the first one; it only
    // spares the second line.
    Document doc({"ab", "ab"});
    doc.dialogs.expect(typed("Find", "ab")).expect(typed("Replace", "x")).expect(kReplaceStop);
    TextTools::replace(doc.all);
    EXPECT_EQ(doc.dialogs.problems(), "");
    EXPECT_EQ(doc.editor.lines, (Lines{"x", "ab"}));
    EXPECT_FALSE(doc.editor.activeLineRed);
}

TEST(Replace, EmptyPhraseOrReplacementChangesNothing)
{
    // The second box appears even when the phrase is empty, as the check follows both. An empty
    // replacement is refused as well, so Replace cannot be used to delete a word.
    for (const auto& [phrase, replacement] : {std::pair{"ab", ""}, std::pair{"", "x"}}) {
        Document doc({"ab"});
        doc.dialogs.expect(typed("Find", phrase))
            .expect(typed("Replace", replacement))
            .expect(SD::Message{"Error, there is no phrase for looking up"});
        TextTools::replace(doc.all);
        EXPECT_EQ(doc.dialogs.problems(), "");
        EXPECT_EQ(doc.editor.lines, Lines{"ab"});
        EXPECT_FALSE(doc.editor.modified());
    }
}

TEST(Replace, EachReplacementIsOneUndoStep)
{
    Document doc({"ab ab"});
    doc.dialogs.expect(typed("Find", "ab")).expect(typed("Replace", "x")).expect(kReplaceMore).expect(kReplaceStop);
    TextTools::replace(doc.all);
    EXPECT_EQ(doc.editor.lines, Lines{"x x"});
    // The later replacement is undone first, although both were made on one line by one command.
    doc.editor.undo();
    EXPECT_EQ(doc.editor.lines, Lines{"x ab"});
    doc.editor.undo();
    EXPECT_EQ(doc.editor.lines, Lines{"ab ab"});
}

TEST(BracketTest, SumsEachBracketOncePerLine)
{
    struct Case {
        const char* name;
        Lines lines;
        const char* verdict;
    };
    const char* ok = "no errors";
    const char* bad = "There are errors, check up text.";
    // A line counts each bracket character at most once, +1 for an opening and -1 for a closing
    // one, and a total of 0 is no error. So "((" adds 1 and the ")" below it brings the sum back
    // to 0. The balanced block runs 1 - 1 + 1 = 1 on its first line, stays at 1 after b(); and
    // ends at 0. A lone closing brace gives -1, which is an error too.
    const Case cases[] = {
        {"nested round brackets on one line", {"f(a(b))"}, ok},
        {"two openings on a line, one closing later", {"((", ")"}, ok},
        {"the kinds share one sum", {"{", ")"}, ok},
        {"a lone opening bracket", {"x", "(", "y"}, bad},
        {"empty document", {}, ok},
        {"a lone closing brace", {"}"}, bad},
        {"balanced block", {"if (a) {", "  b();", "}"}, ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.lines);
        doc.editor.caretLineNumber = 1;
        doc.dialogs.expect(SD::Message{c.verdict});
        TextTools::bracketTest(doc.all);
        EXPECT_EQ(doc.dialogs.problems(), "");
        EXPECT_EQ(doc.editor.lines, c.lines);
        EXPECT_FALSE(doc.editor.modified());
    }
}

TEST(DuplicateLine, CopiesTheLineAboveIntoTheCaretsPlace)
{
    struct Case {
        const char* name;
        Lines lines;
        int caret;
        Lines expected;
    };
    const Case cases[] = {
        {"caret on line 3", {"A", "B", "C"}, 3, {"A", "B", "B", "C"}},
        {"caret on line 1 inserts an empty line", {"A", "B"}, 1, {"", "A", "B"}},
        {"empty document", {}, 1, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.lines);
        doc.editor.caretLineNumber = c.caret;
        TextTools::duplicateLine(doc.all.editor());
        EXPECT_EQ(doc.editor.lines, c.expected);
        // The caret keeps its line number and therefore stands on the inserted line.
        EXPECT_EQ(doc.editor.caretLine(), c.caret);
        EXPECT_TRUE(doc.editor.modified());
        // One undo must take the whole insertion back.
        doc.editor.undo();
        EXPECT_EQ(doc.editor.lines, c.lines);
    }
}
