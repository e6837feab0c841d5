/*
 * Tests the checker that reads a document's text and reports mistakes in brackets, strings,
 * comments, argument counts and names, with a fix where one is plain. A Knowledge built from a
 * scheme, a completion list and, if given, a library's lines says what is code and which names are
 * known. Checks::check() takes a whole text at once, while a Checker is fed pieces, finished for
 * its problems, and asked for the brace lines and outer blocks it gathered. The tables go through
 * described() and checked(), which turn problems into strings, so that a whole list is compared in
 * one step.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Checks.h"
#include "DocumentCodec.h"
#include "Scheme.h"
#include "TemplateLibrary.h"

namespace Checks {
// GoogleTest finds PrintTo through the namespace of the printed type, so these overloads have to
// stay in Checks; elsewhere a failed comparison would not use them.
void PrintTo(const Problem& p, std::ostream* out)
{
    *out << p.position << "+" << p.length << " line " << p.line << ": " << p.message;
}
void PrintTo(const BraceLine& b, std::ostream* out)
{
    *out << "line " << b.line << " " << b.start << "/" << b.least << "/" << b.end;
}
void PrintTo(const OuterBlock& b, std::ostream* out)
{
    *out << "block on " << b.line << " headed by " << b.heading;
}
}  // namespace Checks

using Checks::Knowledge;
using Checks::Problem;

namespace {

// Both quotes delimit strings here, so the brace in `t = '{'` is text. The keywords count as known
// names, and `whiel` can be a near miss of one.
const char* const kScheme =
    "[Default]\n"
    "CaseSensitive = yes\n"
    "[Comments]\n"
    "Line = //\n"
    "BlockStart = /*\n"
    "BlockEnd = */\n"
    "[Strings]\n"
    "Delimiters = \" '\n"
    "Escape = \\\n"
    "[Keywords Language]\n"
    "Words = if else while for return\n";

// The entries differ in what can be checked: Say, Spawn, Win and Fail have a fixed number of
// parameters, the quoted example of Include and the '...' of Log leave the number open, and
// Mission and OnStart give only a name.
const std::vector<std::string> kCompletion = {
    "Say(_@\\COLOR{clNavy}Say\\COLOR{clGray}(speaker, text, seconds)",
    "Spawn(_@\\COLOR{clNavy}Spawn\\COLOR{clGray}(ship)",
    "Win()_@\\COLOR{clMaroon}Win\\COLOR{clGray}()",
    "Fail(_@Fail(reason)",
    "Line(_@Line(fromSeconds, toSeconds, text) \\COLOR{clGreen}in Subtitles",
    "Include(\"_@\\COLOR{clNavy}Include\\COLUMN{}\\COLOR{clGray}(\"scripts\\\\common.msn\")",
    "Log(_@Log(text, ...)",
    "Mission_@\\STYLE{+B}Mission\\STYLE{-B} block",
    "OnStart",
};

std::shared_ptr<const Knowledge> knowledge(bool caseSensitive = true,
                                           const std::vector<std::string>& completion = kCompletion)
{
    Scheme scheme = parseScheme(kScheme, "test.hgl");
    // Set after parsing, so that it overrides the CaseSensitive line in the scheme's text.
    scheme.caseSensitive = caseSensitive;
    return std::make_shared<Knowledge>(&scheme, completion);
}

// "line:column message" for each problem, the column counted in bytes from 1.
std::vector<std::string> described(std::string_view text, const std::vector<Problem>& problems)
{
    std::vector<std::string> result;
    for (const Problem& p : problems) {
        // The walk back stops at either break character, so CR-only text works too: in
        // `a\r(\rb\r}` the '}' is at 6, right after a '\r', which makes it column 1. On the first
        // line the walk ends at 0.
        size_t lineStart = p.position;
        while (lineStart > 0 && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
            --lineStart;
        result.push_back(std::to_string(p.line) + ":" + std::to_string(p.position - lineStart + 1) +
                         " " + p.message);
    }
    return result;
}

// The default argument is evaluated anew for each call that leaves it out, so such calls share no
// Knowledge.
std::vector<std::string> checked(std::string_view text,
                                 std::shared_ptr<const Knowledge> with = knowledge())
{
    return described(text, Checks::check(std::move(with), text));
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(Checks, FindsEachKindOfMistakeWhereItIs)
{
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
    };
    // When a closer does not fit the innermost opener but fits one further out, the inner opener
    // is the mistake: with '{', '(' and '}' the '(' is reported and the '}' still closes the '{'.
    // With no fitting opener the closer itself is reported. A wrong argument count is placed at
    // the call's name, not its bracket. The row with NUL bytes states its length, 19, because a
    // plain C string would end at the first NUL.
    const Case cases[] = {
        {"nested and mixed kinds that match", "a[(b)] = { f(x[1]) };", {}},
        {"a closer with nothing open", "x = 1);", {"1:6 ')' closes nothing"}},
        {"a closer of another kind", "{\n  (\n}",
         {"2:3 '(' is never closed; the '}' on line 3 ends its block"}},
        {"a closer of another kind that matches further out stops there",
         "if (a) { f(x; }\ny();",
         {"1:11 '(' is never closed; the '}' on line 1 ends its block"}},
        {"an opener never closed", "Mission {\n  x = (1 + 2);\n",
         {"1:9 '{' is never closed"}},
        {"brackets in strings, escapes and comments do not count",
         "s = \")]}\\\"(\"; t = '{'; // ) ]\n/* ( [\n } */ u = 1;", {}},
        {"a string left open by its line's end", "s = \"abc;\nt = 1;",
         {"1:5 The string is not closed by the end of its line"}},
        {"an escaped delimiter does not close", "s = \"a\\\"\n",
         {"1:5 The string is not closed by the end of its line"}},
        {"a block comment never closed", "a = 1;\n/* b\n( c\n",
         {"2:1 The block comment is never closed"}},
        {"the last of several comments is the one left open", "/* a */ /* b */ x; /* c\nd",
         {"1:20 The block comment is never closed"}},
        {"CR-only breaks count lines", "a\r(\rb\r}", {"4:1 '}' closes the '(' opened on line 2"}},
        {"mixed breaks count lines", "a\r\n(\nb\r}", {"4:1 '}' closes the '(' opened on line 2"}},
        {"NUL and high bytes are text",
         std::string("s = \"\0\xE9\xFF\"; x\xE9(\0);\n)", 19),
         {"2:1 ')' closes nothing"}},
        {"argument counts", "Say(a, b);\nSpawn();\nWin(1);\nFail(a, b);\nSay(a, b, c);",
         {"1:1 Say takes 3 arguments (speaker, text, seconds); 2 given",
          "2:1 Spawn takes 1 argument (ship); 0 given", "3:1 Win takes no arguments; 1 given",
          "4:1 Fail takes 1 argument (reason); 2 given"}},
        {"commas in nested calls, brackets, strings and comments do not count",
         "Say(f(a, b), x[1, 2] + \"p, q\" /* , */, {c, d});", {}},
        {"a call over several lines", "Say(a,\n    b,\n    c);\nSay(a,\n  b);",
         {"4:1 Say takes 3 arguments (speaker, text, seconds); 2 given"}},
        {"nested calls are each counted", "Say(Spawn(), b, c);",
         {"1:5 Spawn takes 1 argument (ship); 0 given"}},
        {"an entry with a trailing note, a quoted example or a '...' checks nothing extra",
         "Line(1, 2, \"a\");\nInclude(\"x\");\nInclude(\"x\", \"y\");\nLog(a);\nLog(a, b, c);", {}},
        {"a near-miss name", "Spwan(Alpha1);\nsay(a, b, c);\nWn();",
         {"1:1 Unknown function Spwan; did you mean Spawn?",
          "2:1 Unknown function say; did you mean Say?", "3:1 Unknown function Wn; did you mean Win?"}},
        {"names far from every known one, keywords and entries are the author's own",
         "Patrol(a);\nMySpawner(b);\nif (x) { }\nwhile (y) { }\nOnStart();\nMission();", {}},
        {"a name that is no call is never a near miss", "Spwan = 1; Spwan\n(2);", {}},
    };
    // No Knowledge is passed, so the rows run with kCompletion and a case-sensitive scheme; that
    // is why `say(a, b, c)` is a near miss here.
    for (const Case& c : cases) EXPECT_EQ(checked(c.text), c.expected) << c.name;
}

// Each mistake is reported once, where it was made, and what follows from it
// is not reported again.
TEST(Checks, ReportsEachBracketMistakeOnceWhereItWasMade)
{
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
    };
    const Case cases[] = {
        {"a call left open, its block's '}' lines later",
         "Mission \"A\" {\n"
         "\tOnStart {\n"
         "\t\tSpawn(\"Marlin\";\n"
         "\t\tWin();\n"
         "\t\tSay(\"a\", \"b\", 3);\n"
         "\t}\n"
         "}",
         {"3:8 '(' is never closed; the '}' on line 6 ends its block"}},
        {"a condition left open before its block's '{'",
         "Mission \"B\" {\n"
         "\tOnStart {\n"
         "\t\tif (!IsAlive(Player) {\n"
         "\t\t\tWin();\n"
         "\t\t}\n"
         "\t}\n"
         "}",
         {"3:6 '(' is never closed; the '}' on line 6 ends its block"}},
        {"a block's '}' missing: the block the indentation shows",
         "Mission \"A\" {\n"
         "\tOnStart {\n"
         "\t\tWin();\n"
         "}\n"
         "Mission \"B\" {\n"
         "\tOnStart {\n"
         "\t}\n"
         "}",
         {"2:10 '{' is never closed; the '}' on line 4 lines up with the '{' on line 1"}},
        {"a '}' missing two levels in",
         "Mission {\n"
         "  Trigger {\n"
         "    OnStart {\n"
         "      Win();\n"
         "  }\n"
         "  Trigger {\n"
         "  }\n"
         "}",
         {"3:13 '{' is never closed; the '}' on line 5 lines up with the '{' on line 2"}},
        {"a head without its '{'",
         "Mission \"A\" {\n"
         "\tOnStart\n"
         "\t\tWin();\n"
         "\t}\n"
         "}",
         {"2:2 OnStart has no '{' to open its block"}},
        {"an outer head without its '{'",
         "Mission \"Music\"\n"
         "\tOnStart {\n"
         "\t}\n"
         "}",
         {"1:1 Mission has no '{' to open its block"}},
        {"a string left open on a later line hides nothing before it",
         "Mission {\n"
         "\tSpawn(\"Marlin\";\n"
         "\tSay(\"Hi, 2, 3);\n"
         "}",
         {"2:7 '(' is never closed; the '}' on line 4 ends its block",
          "3:6 The string is not closed by the end of its line"}},
        {"a string left open takes its line's brackets and counts with it",
         "Say(\"Hello, 3);\nWin();", {"1:5 The string is not closed by the end of its line"}},
        {"a closer of another kind with none of its kind open is the mistake",
         "Mission {\n\tSay(a, b];\n}", {"2:10 ']' closes the '(' opened on line 2"}},
        {"an index left open in a call", "Say(x[1, b, c);",
         {"1:6 '[' is never closed; the ')' on line 1 closes the '(' around it"}},
        {"a document still being written: each open block where it opens",
         "Mission \"A\" {\n}\nMission \"B\" {\n\tOnStart {\n",
         {"3:13 '{' is never closed", "4:10 '{' is never closed"}},
        {"indentation out of step, brackets in step: nothing",
         "Mission {\n    OnStart {\n  Win();\n }\n      }\nif (a)\n    Win();\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(checked(c.text), c.expected) << c.name;
}

namespace {

// A library whose completion list knows settings and blocks, and whose one
// template writes names the list does not have.
std::shared_ptr<const Knowledge> libraryKnowledge()
{
    std::vector<TemplateLibrary::CompletionEntry> entries;
    // The list is extended, not replaced, so the call signatures and OnStart stay known next to
    // the settings and blocks added here.
    std::vector<std::string> completion = kCompletion;
    for (const char* line : {"Shield =_@Shield = points", "Team =_@Team = name",
                             "Trigger_@Trigger block", "else"})
        completion.push_back(line);
    for (const std::string& line : completion)
        entries.push_back(TemplateLibrary::splitCompletionEntry(line));
    // Objective, Text and OnComplete stand in this template and not in the completion list, so
    // only these lines can make them known. OnComplete has its '{' on the line below and is
    // expected to be known all the same.
    const std::vector<std::string> library = {
        "id_0", "0_id", "id_1",  "Objective \"A\" {", "\tText = \"Fly\";", "\tOnComplete",
        "\t{",  "\t}",  "}",     "1_id"};
    Scheme scheme = parseScheme(kScheme, "test.hgl");
    return std::make_shared<Knowledge>(&scheme, entries, library);
}

}  // namespace

TEST(Checks, FindsNearMissNamesBeyondCalls)
{
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
    };
    const Case cases[] = {
        {"a setting at a line's start", "Trigger {\n\tSheild = 100;\n}",
         {"2:2 Unknown setting Sheild; did you mean Shield?"}},
        {"a block's head", "Triger \"Messages\" {\n}\nOnStrat {\n}",
         {"1:1 Unknown name Triger; did you mean Trigger?",
          "3:1 Unknown name OnStrat; did you mean OnStart?"}},
        {"a block name a template writes", "OnComplte {\n}",
         {"1:1 Unknown name OnComplte; did you mean OnComplete?"}},
        {"a keyword", "if (a) {\n} esle {\n}\nretrun;",
         {"2:3 Unknown name esle; did you mean else?", "4:1 Unknown name retrun; did you mean return?"}},
        {"a keyword written as a call", "whiel (a) {\n}\nIf (b) {\n}",
         {"1:1 Unknown name whiel; did you mean while?", "3:1 Unknown name If; did you mean if?"}},
        {"names the templates write", "Objective \"B\" {\n\tText = \"Go\";\n\tOnComplete {\n\t}\n}", {}},
        {"the author's own names, near nothing known", "Convoy \"x\" {\n\tEscort = 3;\n\tambush;\n}",
         {}},
        {"a setting in a string", "Say(\"a\", \"Sheild = 3\", 1);", {}},
        {"a keyword in a comment", "// esle retrun\n/* Triger {\n*/ Win();", {}},
        {"names the document declares, before or after", "int Sheild = 3;\nSheild = 4;\nSpwan(1);\n"
                                                         "void Spwan(int n) {\n}",
         {}},
        {"capitalised or short names near a keyword", "Boom \"b\" {\n}\nf(x);\ngo;", {}},
        {"words of the author's own language", "Shi\xe9ld = 1;\nels\xe9 {\n}\nSp\xe4wn(x);", {}},
        {"neither a statement's first word nor a setting",
         "Say(esle, b, c);\nx = esle;\na.esle;\nx = 1; Sheild = 2;\nif (Sheild == 3) {}", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(checked(c.text, libraryKnowledge()), c.expected) << c.name;
}

// Each fix puts its mistake right: applied, the problem is gone.
TEST(Checks, OffersAFixWhereOneIsPlain)
{
    struct Case {
        std::string text;
        const char* title;
        std::string fixed;
    };
    // The closing quote goes before a final ';' or ');' and the spaces after it, so `"abc;  `
    // becomes `"abc";  `. The ')' goes before the ';' or the '{', or else at the end of the line's
    // code: put after `// the last line` it would be part of the comment.
    const Case cases[] = {
        {"Spwan(x);", "Replace with Spawn", "Spawn(x);"},
        {"Trigger {\n\tSheild = 1;\n}", "Replace with Shield", "Trigger {\n\tShield = 1;\n}"},
        {"if (a) {\n} esle {\n}", "Replace with else", "if (a) {\n} else {\n}"},
        {"s = \"abc", "Close the string", "s = \"abc\""},
        {"s = \"abc;  ", "Close the string", "s = \"abc\";  "},
        {"Spawn(\"Marlin);", "Close the string", "Spawn(\"Marlin\");"},
        {"Trigger {\n\tSpawn(\"Marlin\";\n}", "Insert ')' before the ';'",
         "Trigger {\n\tSpawn(\"Marlin\");\n}"},
        {"Trigger {\n\tif (!Win() {\n\t}\n}", "Insert ')' before the '{'",
         "Trigger {\n\tif (!Win()) {\n\t}\n}"},
        {"Spawn(x // the last line", "Insert ')' at the end of the line", "Spawn(x) // the last line"},
    };
    for (const Case& c : cases) {
        const std::vector<Problem> problems = Checks::check(libraryKnowledge(), c.text);
        // The lines below read problems[0], so the test must stop here if there is none. Exactly
        // one also means that nothing that follows from the mistake is reported with it.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        ASSERT_TRUE(problems[0].fix) << c.text;
        const Checks::Fix& fix = *problems[0].fix;
        EXPECT_EQ(fix.title, c.title) << c.text;
        // A fix replaces `length` bytes at `position`, and with a length of 0 it only inserts. At
        // position 0 with length 5, `Spawn` takes the place of `Spwan`, and `(x);` follows
        // unchanged.
        const std::string fixed = c.text.substr(0, fix.position) + fix.replacement +
                                  c.text.substr(fix.position + fix.length);
        EXPECT_EQ(fixed, c.fixed) << c.text;
        // The result is checked again with the same kind of Knowledge, so a fix that removes one
        // mistake but makes another fails.
        EXPECT_EQ(checked(fixed, libraryKnowledge()), Lines{}) << fixed;
    }
    // Where no one fix is plain, none is offered: a call whose line ends at
    // its bracket or after a comma, a string that ends in its escape.
    for (const std::string text : {"Trigger {\n\tSpawn(\n}", "Trigger {\n\tSay(a,\n}", "s = \"a\\"}) {
        const std::vector<Problem> problems = Checks::check(libraryKnowledge(), text);
        ASSERT_EQ(problems.size(), 1u) << text;
        // In `s = "a\` a quote added at the end would be escaped by the backslash, and the string
        // would stay open.
        EXPECT_FALSE(problems[0].fix) << text;
    }
}

TEST(Checks, CaseFollowsTheScheme)
{
    // With case ignored, `say` has its three arguments and passes, while `SAY` is counted against
    // the same entry. The message has the list's spelling, not the document's.
    EXPECT_EQ(checked("say(a, b, c); SAY(a);", knowledge(false)),
              Lines{"1:15 Say takes 3 arguments (speaker, text, seconds); 1 given"});
    // Here `IF` is the keyword itself, so it is neither an unknown name nor a near miss of `if`.
    EXPECT_EQ(checked("IF (x) {}", knowledge(false)), Lines{});
}

TEST(Checks, WithoutSchemeOrSignaturesOnlyWhatCanBeCheckedIsReported)
{
    const std::string text = "s = \")\"; Say(a); Spwan(b); (";
    // Without a scheme nothing tells strings and comments from code, so not even the open '(' at
    // the end is reported.
    EXPECT_EQ(checked(text, std::make_shared<Knowledge>(nullptr, kCompletion)), Lines{});
    Scheme scheme = parseScheme(kScheme, "test.hgl");
    // With a scheme the ')' in the string is known to be text, and the '(' at column 28 is
    // reported. Say(a) and Spwan(b) pass, as an empty list gives nothing to hold them against.
    EXPECT_EQ(checked(text, std::make_shared<Knowledge>(&scheme, std::vector<std::string>{})),
              Lines{"1:28 '(' is never closed"});
}

// The blocks' structure: code braces only, how deep each brace line starts,
// dips and ends, and the outer blocks with the lines that head them.
TEST(Checks, ReadsTheBlocksStructure)
{
    using Checks::BraceLine;
    using Checks::OuterBlock;
    const std::string text =
        "Mission Intro {\r\n"        // 1: opens the first outer block
        "  if (a) { Say(\"{\") }\r\n"  // 2: opens and closes; the string's brace is none
        "  // } not code\r\n"          // 3
        "  /* {\r\n"                    // 4: a comment's brace is none
        "  } */ } else {\r\n"           // 5: closes the outer block, opens another
        "}\r\n"                         // 6
        "}\r\n"                         // 7: closes nothing
        "Team Red\r\n"                  // 8
        "  { // alone\r\n"              // 9: alone on its line: headed by line 8
        "  {\r\n"                       // 10: nested: no outer block
        "}}\r\n"                        // 11
        "{";                              // 12: never closed, alone: headed by line 11
    Checks::Checker checker(knowledge());
    checker.feed(text);
    checker.finish();
    EXPECT_EQ(checker.takeBraceLines(), (std::vector<BraceLine>{{1, 0, 0, 1},
                                                                 {2, 1, 1, 1},
                                                                 {5, 1, 0, 1},
                                                                 {6, 1, 0, 0},
                                                                 {7, 0, 0, 0},
                                                                 {9, 0, 0, 1},
                                                                 {10, 1, 1, 2},
                                                                 {11, 2, 0, 0},
                                                                 {12, 0, 0, 1}}));
    EXPECT_EQ(checker.takeOuterBlocks(),
              (std::vector<OuterBlock>{{1, 1}, {5, 5}, {9, 8}, {12, 11}}));
    // Taking empties the checker's list, so a caller can collect brace lines between pieces
    // without getting one twice.
    EXPECT_TRUE(checker.takeBraceLines().empty()) << "taken once";
}

// The document may come in pieces cut anywhere: inside a line, a word, a
// string, a comment marker or a CR LF.
TEST(Checks, PiecesCutAnywhereGiveTheProblemsOfOneWhole)
{
    std::string text;
    // The seed is fixed and the standard lays down the numbers mt19937 gives, so a failing text
    // comes back on the next run.
    std::mt19937 random(7);
    const char* const parts[] = {"Say(a, b)", "Spwan(x)", "/* (", "*/", "\"s(", "\\\"", "\r\n",
                                 "\r", "\n", "{", "}", ")", "(", "[", "]", "// (", " ", ",", "Win(1)"};
    for (int i = 0; i < 4000; ++i) text += parts[random() % std::size(parts)];
    const std::vector<Problem> whole = Checks::check(knowledge(), text);
    // A text with few mistakes would make the comparisons below prove little, so the test stops if
    // the random text gives too few.
    ASSERT_GT(whole.size(), 100u);
    // check() returns the problems only, so a second run in one piece supplies the brace lines and
    // outer blocks to compare with.
    Checks::Checker one(knowledge());
    one.feed(text);
    one.finish();
    const std::vector<Checks::BraceLine> braces = one.takeBraceLines();
    const std::vector<Checks::OuterBlock> blocks = one.takeOuterBlocks();
    ASSERT_GT(blocks.size(), 0u);
    // A step of 1 cuts between all bytes, so inside each CR LF, comment marker and escape; 1000
    // gives long pieces with few cuts.
    for (const size_t step : {1u, 2u, 3u, 7u, 64u, 1000u}) {
        Checks::Checker checker(knowledge());
        std::vector<Checks::BraceLine> braceParts;
        for (size_t at = 0; at < text.size(); at += step) {
            // substr() shortens the last piece when fewer than `step` bytes are left.
            checker.feed(std::string_view(text).substr(at, step));
            // Brace lines are taken after each piece and joined in document order, while the outer
            // blocks are left in the checker until the end.
            for (const auto& b : checker.takeBraceLines()) braceParts.push_back(b);
        }
        // finish() gives the problems of all the pieces together, so one call is held against the
        // whole list.
        EXPECT_EQ(checker.finish(), whole) << step;
        // What the checker still holds after finish() has to be taken as well, or brace lines
        // completed only by the end of the text would be missing.
        for (const auto& b : checker.takeBraceLines()) braceParts.push_back(b);
        EXPECT_EQ(braceParts, braces) << step;
        EXPECT_EQ(checker.takeOuterBlocks(), blocks) << step;
    }
}

TEST(Checks, KeepsTheFirstProblemsAndCountsTheRest)
{
    // The round brackets matter: they make a string of that many ')' characters, each of which
    // closes nothing and so is one problem.
    const std::string text(Checks::Checker::kKeptProblems + 5, ')');
    Checks::Checker checker(knowledge());
    checker.feed(text);
    const std::vector<Problem> problems = checker.finish();
    EXPECT_EQ(problems.size(), Checks::Checker::kKeptProblems);
    // The returned list stops at kKeptProblems but the count goes on, so a caller can tell that
    // five more were found.
    EXPECT_EQ(checker.problemCount(), Checks::Checker::kKeptProblems + 5);
    // The problem at position 0 is still there, so it is the later ones that are dropped.
    EXPECT_EQ(problems.front().position, 0u);
}

TEST(Checks, SignaturesAreReadFromTheShownText)
{
    const auto say = Checks::signatureOf("Say(speaker, text, seconds)");
    ASSERT_TRUE(say);
    EXPECT_EQ(say->name, "Say");
    EXPECT_EQ(say->parameters, (std::vector<std::string>{"speaker", "text", "seconds"}));
    EXPECT_TRUE(say->countable);
    EXPECT_TRUE(Checks::signatureOf("Win()")->parameters.empty());
    // A signature can be read without its number of arguments being fixed: a '...', an optional
    // part in square brackets or a quoted example leaves the number open.
    EXPECT_FALSE(Checks::signatureOf("Log(text, ...)")->countable);
    EXPECT_FALSE(Checks::signatureOf("Find(name [, kind])")->countable);
    EXPECT_FALSE(Checks::signatureOf("Include(\"scripts\\common.msn\")")->countable);
    // There is no signature without a bracket, without a name before the bracket, or in `Say (a`,
    // which has a gap before its bracket and does not close it.
    for (const char* none : {"Mission block", "Model = name", "(x)", "Say (a", "Goal_Attack"})
        EXPECT_FALSE(Checks::signatureOf(none)) << none;
}

// Every template block and free structure of the starter library, inserted
// into an empty document, is a mission without a mistake.
TEST(Checks, TheStarterLibraryRaisesNoAlarm)
{
    const Scheme scheme = readSchemeFile(std::string(JOV_DATA) + "/C.hgl");
    const std::vector<std::string> lines = TemplateLibrary::readLines(
        DocumentCodec::readFileBytes(std::string(JOV_DATA) + "/Allperemen.txt"));
    std::vector<std::string> completion;
    // Block 0 is the completion list. The callback gets its first line and one past its last, and
    // appends, so several such ranges would be joined into one list.
    TemplateLibrary::forEachBlock(lines, 0, [&](int first, int end) {
        completion.insert(completion.end(), lines.begin() + first, lines.begin() + end);
    });
    std::vector<TemplateLibrary::CompletionEntry> entries;
    for (const std::string& line : completion) entries.push_back(TemplateLibrary::splitCompletionEntry(line));
    // The library's lines go in too, so names that the templates write but the completion list
    // lacks are known.
    const auto known = std::make_shared<Knowledge>(&scheme, entries, lines);
    // Had the completion list not been read, there would be no signatures to count arguments
    // against, and the templates' calls would pass unchecked.
    ASSERT_NE(known->signature("Say"), nullptr);
    std::vector<int> ids;
    // Template blocks have the ids 1 to 26, and the free structures follow from 100 on: three of
    // them would be 100, 101 and 102.
    for (int id = 1; id <= 26; ++id) ids.push_back(id);
    const int free = TemplateLibrary::freeStructureCount(lines, "Allperemen.txt");
    ASSERT_GT(free, 0);
    for (int k = 0; k < free; ++k) ids.push_back(100 + k);
    for (const int id : ids) {
        std::string text;
        TemplateLibrary::forEachBlock(lines, id, [&](int first, int end) {
            // The break after each line keeps a line comment from running on into the line after
            // it.
            for (int i = first; i < end; ++i) text += lines[size_t(i)] + "\r\n";
        });
        // An id without a block gives an empty text, which would pass the check below without
        // testing anything.
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_EQ(checked(text, known), Lines{}) << "block " << id;
    }
}
