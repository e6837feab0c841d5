/*
 * Checks the rules behind the completion list and the case keys by calling them directly with
 * strings, keys and a MemoryEditor. For the list these are the word left of the caret, the entries
 * that match it and the action for each key; for the case keys, the changed word, the caret and
 * the undo step.
 */
#include <gtest/gtest.h>

#include "CaseChange.h"
#include "CodePage.h"
#include "CompletionRules.h"
#include "MemoryEditor.h"

// The completion list's and the case keys' rules, without a window.

TEST(CompletionRules, TheWordRunsBackToTheNearestWordEndingCharacter)
{
    struct Case {
        std::string left, word;
    };
    // A blank, '(', '.', '[', a tab or a control character ends the word, and right after one of
    // them the word is empty. The last text is split into two literals because "b" is a hex digit
    // and would otherwise become part of the \x1F escape.
    const Case cases[] = {
        {"", ""},
        {"Ship", "Ship"},
        {"  SetGoal(Alp", "Alp"},
        {"a.b", "b"},
        {"x[Ne", "Ne"},
        {"tab\tWa", "Wa"},
        {"caf\xE9", "caf\xE9"},  // high bytes belong to the word
        {"end.", ""},
        {"a\x1F" "b", "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompletionRules::wordBefore(c.left), c.word) << c.left;
}

TEST(CompletionRules, EntriesMatchByTheirInsertTextWithoutRegardToCase)
{
    const CodePage codePage;
    // The results are indexes into this list, in its order. "sh" finds 0 and 2 but not SingleShip,
    // as only the beginning counts. The last entry starts with an upper-case accented letter and
    // is found by the lower-case one, so the code page decides what a letter's other case is.
    const std::vector<std::string> inserts = {"Ship", "SingleShip", "ship_b", "Wait(", "\xC9t\xE9"};
    using V = std::vector<int>;
    EXPECT_EQ(CompletionRules::matching(inserts, "", codePage), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(CompletionRules::matching(inserts, "sh", codePage), (V{0, 2}));
    EXPECT_EQ(CompletionRules::matching(inserts, "SI", codePage), (V{1}));
    EXPECT_EQ(CompletionRules::matching(inserts, "\xE9T", codePage), (V{4}));
    EXPECT_EQ(CompletionRules::matching(inserts, "x", codePage), V{});
}

TEST(CompletionRules, EachKeyHasItsAction)
{
    using K = CompletionRules::Key;
    using A = CompletionRules::Action;
    struct Case {
        K key;
        char16_t typed;
        A action;
    };
    // The character matters for Character keys: '!' and letters extend the word, '(' and ']' close
    // the list and are typed, and '.' also opens it again. The accented letter closes the list,
    // although wordBefore() counts such bytes as part of a word.
    const Case cases[] = {
        {K::Modifier, 0, A::None},          {K::Command, 0, A::Close},
        {K::Escape, 0, A::Dismiss},         {K::Accept, 0, A::Complete},
        {K::Blank, ' ', A::CompleteAndType}, {K::Shorten, 0, A::Shorten},
        {K::Right, 0, A::Take},             {K::ListMove, 0, A::MoveSelection},
        {K::Other, 0, A::Close},            {K::Character, 'a', A::TypeAndExtend},
        {K::Character, '!', A::TypeAndExtend}, {K::Character, 'z', A::TypeAndExtend},
        {K::Character, '_', A::TypeAndExtend}, {K::Character, '(', A::CloseAndType},
        {K::Character, ']', A::CloseAndType}, {K::Character, '.', A::CloseTypeAndReopen},
        {K::Character, '{', A::Close},      {K::Character, '~', A::Close},
        {K::Character, u'\u00E9', A::Close},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletionRules::actionFor(c.key, c.typed), c.action) << int(c.typed);
}

TEST(CaseChange, TheWordAtTheCaretChangesAndTheCaretStays)
{
    using C = CaseChange::Change;
    struct Case {
        std::string line;
        int column;  // 1-based caret column
        C change;
        std::string expected;
    };
    // In "one mIxEd two" the word fills columns 5 to 9, so carets at 5, 7 and 10 all touch it. In
    // "one  two" column 5 lies between the two blanks and touches no word. Column 40 is past the
    // end of "word", yet the word changes and the caret stays at 40.
    const Case cases[] = {
        {"one mIxEd two", 7, C::Upper, "one MIXED two"},
        {"one mIxEd two", 5, C::Lower, "one mixed two"},   // at the word's start
        {"one mIxEd two", 10, C::Title, "one Mixed two"},  // right after its end
        {"a_b9 x", 2, C::Upper, "A_B9 x"},                // "_" and digits are word
        {"x caf\xE9 y", 4, C::Upper, "x CAF\xC9 y"},       // the code page's letters
        {"one  two", 5, C::Upper, "one  two"},            // between words: nothing
        {"word", 40, C::Upper, "WORD"},                   // past the end of the line
        {"", 1, C::Upper, ""},
    };
    const CodePage codePage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MemoryEditor editor;
        // The line above shows that just the caret's line is changed.
        editor.lines = {"above", c.line};
        editor.caretLineNumber = 2;
        editor.caretColumnNumber = c.column;
        CaseChange::apply(editor, c.change, codePage);
        EXPECT_EQ(editor.lines, (std::vector<std::string>{"above", c.expected}));
        EXPECT_EQ(editor.caretLine(), 2);
        EXPECT_EQ(editor.caretColumn(), c.column);
        // One undo step, or none when nothing changed.
        EXPECT_EQ(editor.undoStack.size(), c.line == c.expected ? 0u : 1u);
    }
}
