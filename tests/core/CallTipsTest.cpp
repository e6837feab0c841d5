/*
 * Tests how call tips are made: a library's completion list becomes a set of function signatures,
 * the code before the caret is searched for the call still open there, and the two together give a
 * tip with the current parameter highlighted. A small scheme and a small library held in memory
 * serve the tests, except one that reads the starter library from JOV_DATA. The tokenizer made
 * from the scheme decides what is code, so brackets and commas in strings and comments do not
 * count, and text that starts inside a block comment needs that state passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallTips.h"
#include "DocumentCodec.h"
#include "Scheme.h"
#include "TemplateLibrary.h"

using CallTips::Functions;

namespace {

const char* const kScheme =
    "[Comments]\n"
    "Line = //\n"
    "BlockStart = /*\n"
    "BlockEnd = */\n"
    "[Strings]\n"
    "Delimiters = \"\n"
    "Escape = \\\n"
    "[Keywords Language]\n"
    "Words = if else\n";

SchemeTokenizer tokenizer()
{
    return SchemeTokenizer(parseScheme(kScheme, "C.hgl"));
}

std::vector<std::string> library()
{
    return {"notes before the list",
            "id_0",
            "Mission_@\\STYLE{+B}Mission\\STYLE{-B} block",
            "Say(_@\\COLOR{clNavy}Say\\COLOR{clGray}(speaker, text, seconds)",
            "Win()_@Win()",
            "Log(_@Log(text, ...)",
            "Line(_@Line(from, to, text) \\COLOR{clGreen}in Subtitles",
            "Say(_@Say(who)",
            "0_id"};
}

}  // namespace

TEST(CallTips, TheCompletionListsSignaturesAreTheFunctionsWithTheirLines)
{
    const Functions functions(library(), true);
    // Six entries stand between the two id lines, but Mission has no parameter list and the second
    // Say repeats a name, which leaves Say, Win, Log and Line.
    ASSERT_EQ(functions.entries().size(), 4u);
    const CallTips::Entry* say = functions.find("Say");
    ASSERT_NE(say, nullptr);
    // The first of two entries of a name is its entry.
    EXPECT_EQ(say->line, 4);
    EXPECT_EQ(say->signature.parameters, (std::vector<std::string>{"speaker", "text", "seconds"}));
    EXPECT_EQ(say->shown, "Say(speaker, text, seconds)");
    // The shown text loses its markup but keeps the note after the closing bracket; the text of a
    // tip from tipFor() ends at the bracket.
    EXPECT_EQ(functions.find("Line")->shown, "Line(from, to, text) in Subtitles");
    ASSERT_NE(functions.find("Win"), nullptr);
    EXPECT_TRUE(functions.find("Win")->signature.parameters.empty());
    EXPECT_EQ(functions.find("Mission"), nullptr);
    EXPECT_EQ(functions.find("say"), nullptr);
    // A scheme that ignores case finds the name in any case.
    const Functions anyCase(library(), false);
    ASSERT_NE(anyCase.find("sAY"), nullptr);
    EXPECT_EQ(anyCase.find("sAY")->line, 4);
}

TEST(CallTips, TheStarterLibraryGivesSayItsParameters)
{
    const auto lines = TemplateLibrary::readLines(
        DocumentCodec::readFileBytes(std::string(JOV_DATA) + "/Allperemen.txt"));
    const Functions functions(lines, true);
    const CallTips::Entry* say = functions.find("Say");
    ASSERT_NE(say, nullptr);
    // Entry lines count from 1, the vector from 0. Given a start of 0, rfind() can match only at
    // the very beginning, so this asks whether the line starts with that text.
    EXPECT_EQ(lines[size_t(say->line - 1)].rfind("Say(_@", 0), 0u);
    EXPECT_EQ(CallTips::sourceOf(*say, "Allperemen.txt"),
              "Allperemen.txt, completion list, line " + std::to_string(say->line));
}

TEST(CallTips, TheCallAtTheCaretIsTheInnermostOpenOne)
{
    struct Case {
        const char* code;  // up to the caret
        const char* name;  // nullptr: no call
        size_t argument;
        CarriedState state = CarriedState::Normal;
    };
    // The argument counts from 0 and grows with the commas directly inside the call's own
    // brackets: in `Say(Health(x, y), ` the closed Health is passed over with its comma, so Say is
    // at 1. A bracket with no name before it is no call, so `Say(a, (b, c` is still at argument 1
    // of Say. A brace after the open bracket, as in `Say(a, {`, leaves no call.
    const Case cases[] = {
        {"Say(", "Say", 0},
        {"x = 1; Say(a, ", "Say", 1},
        {"Say(a, b, ", "Say", 2},
        {"Say (a, ", "Say", 1},
        {"Say(Health(", "Health", 0},
        {"Say(Health(x, y), ", "Say", 1},
        {"Say(\"a, b\", ", "Say", 1},
        {"Say(\"a, ", "Say", 0},
        {"Say(\"a\\\", b\", ", "Say", 1},
        {"Say(\")\", ", "Say", 1},
        {"Say(a,\n    b,\n    ", "Say", 2},
        {"Say(a,\r\n    b,\r    ", "Say", 2},
        {"Say(a, /* x, y) */ b, ", "Say", 2},
        {"Say(a, // x, y)\n    ", "Say", 1},
        {"Say(a, /* x,\n y) */ ", "Say", 1},
        {"x, y */ Say(a, ", "Say", 1, CarriedState::InBlockComment},
        {"Say(a, b /* still", "Say", 1},
        {"Say((a, b), ", "Say", 1},
        {"Say(a, (b, c", "Say", 1},
        {"Say(list[1, 2], ", "Say", 1},
        {"Execute(x) {\n    Wait(", "Wait", 0},
        {"if (x, ", "if", 1},
        {"Say(a, b)", nullptr, 0},
        {"Say(a, b) ", nullptr, 0},
        {"Say(a, b}", nullptr, 0},
        {"OnStart(x) {", nullptr, 0},
        {"Say(a, {", nullptr, 0},
        {"(a, ", nullptr, 0},
        {"// Say(", nullptr, 0},
        {"\"Say(", nullptr, 0},
        {"", nullptr, 0},
    };
    const SchemeTokenizer scheme = tokenizer();
    for (const Case& c : cases) {
        const std::string code = c.code;
        const auto call = CallTips::openCall(scheme, code, c.state);
        if (!c.name) {
            EXPECT_FALSE(call.has_value()) << code;
            continue;
        }
        ASSERT_TRUE(call.has_value()) << code;
        // nameEnd is one past the name and need not be the bracket: in `Say (a, ` the name runs
        // from 0 to 3 and the bracket is at 4.
        EXPECT_EQ(code.substr(call->nameStart, call->nameEnd - call->nameStart), c.name) << code;
        EXPECT_EQ(code[call->open], '(') << code;
        EXPECT_EQ(call->argument, c.argument) << code;
    }
}

// A key in a call reads from a later line on; whatever that text decides is
// what the whole look back finds.
TEST(CallTips, TheTextFromALaterLineDecidesAsTheWholeDoes)
{
    struct NoVisit final : SchemeTokenizer::CodeVisitor {
        void token(SchemeTokenizer::Token, size_t, size_t) override {}
        void commentRunsOn(size_t) override {}
    };
    const char* const texts[] = {
        "Say(a,\n  Log(b,\n  c), ",
        "Say(a, Log(b)\n  ), Win(\n  x",
        "Log\n(a, Say(b)\n, ",
        "Say(a, [b,\n  c]\n  , Log(\"x\n",
        "Say(a, /* Log(\n b */ c,\n  ",
        "Execute {\n  Say(a)\n  } Log(b,\n  (c,\n  d",
        "Say((a,\n b]\n  , ",
        "Say(a, {\n  Log(b\n  }\n  , ",
    };
    const SchemeTokenizer scheme = tokenizer();
    for (const std::string text : texts) {
        bool decided = false;
        const auto whole = CallTips::openCall(scheme, text, CarriedState::Normal, decided);
        CarriedState state = CarriedState::Normal;
        for (size_t start = 0; start < text.size();) {
            // After the last '\n' find() gives npos, which min() turns into the text's end, and
            // the loop stops there.
            const size_t end = std::min(text.find('\n', start), text.size());
            NoVisit none;
            state = scheme.scanCode(std::string_view(text).substr(start, end - start), state, none);
            if (end == text.size()) break;
            start = end + 1;
            const auto part = CallTips::openCall(scheme, text.substr(start), state, decided);
            // A part that cannot settle the answer by itself is not compared. start has already
            // moved on, so no line is scanned twice.
            if (!decided) continue;
            ASSERT_EQ(part.has_value(), whole.has_value()) << text << " from " << start;
            if (!whole) continue;
            // Offsets in a part count from its own start: in the second text the part from 14 has
            // Win at 5, which is 19 in the whole.
            EXPECT_EQ(start + part->nameStart, whole->nameStart) << text << " from " << start;
            EXPECT_EQ(start + part->open, whole->open) << text << " from " << start;
            EXPECT_EQ(part->argument, whole->argument) << text << " from " << start;
        }
    }
}

TEST(CallTips, TheTipNamesTheParametersAndHighlightsTheCurrentOne)
{
    const Functions functions(library(), true);
    struct Case {
        const char* name;
        size_t argument;
        const char* text;
        const char* highlighted;
    };
    // An argument past the last parameter highlights nothing, as Say at 3, unless the last
    // parameter is '...', which also stands for those after it, as Log at 4.
    const Case cases[] = {
        {"Say", 0, "Say(speaker, text, seconds)", "speaker"},
        {"Say", 1, "Say(speaker, text, seconds)", "text"},
        {"Say", 2, "Say(speaker, text, seconds)", "seconds"},
        {"Say", 3, "Say(speaker, text, seconds)", ""},
        {"Win", 0, "Win()", ""},
        {"Log", 0, "Log(text, ...)", "text"},
        {"Log", 4, "Log(text, ...)", "..."},
        {"Line", 1, "Line(from, to, text)", "to"},
    };
    for (const Case& c : cases) {
        const CallTips::Tip tip = CallTips::tipFor(*functions.find(c.name), c.argument);
        EXPECT_EQ(tip.text, c.text) << c.name << " " << c.argument;
        EXPECT_EQ(tip.highlighted(), c.highlighted) << c.name << " " << c.argument;
    }
}

TEST(CallTips, AWordIsFoundInCodeOnly)
{
    const SchemeTokenizer scheme = tokenizer();
    const std::string line = "Say(a) // Win \"Log\" b";
    struct Case {
        size_t at;
        const char* word;  // nullptr: none
    };
    // A word is also found from the position just after it, so 3, the bracket, still gives Say.
    // Positions 10 and 16 lie in the comment, and 21 is the end of the line, after the comment's
    // last word.
    const Case cases[] = {{0, "Say"},    {2, "Say"},    {3, "Say"},   {4, "a"},
                          {10, nullptr}, {16, nullptr}, {21, nullptr}};
    for (const Case& c : cases) {
        const auto found = CallTips::wordAt(scheme, line, CarriedState::Normal, c.at);
        if (!c.word) {
            EXPECT_FALSE(found.has_value()) << c.at;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.at;
        EXPECT_EQ(line.substr(found->first, found->second - found->first), c.word) << c.at;
    }
    EXPECT_FALSE(CallTips::wordAt(scheme, "Say */ x", CarriedState::InBlockComment, 1).has_value());
}
