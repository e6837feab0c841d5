/*
 * Checks how an open block comment is carried from line to line. A LineCarry maps the state a line
 * starts in to the state it ends in, and carries can be chained. The tokenizer's quick scan yields
 * one for a line and must agree with full styling; LineStates keeps one per line and combines them
 * to find the state any line starts in. The random tests use fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LineStates.h"
#include "Scheme.h"

namespace {

constexpr CarriedState N = CarriedState::Normal;
constexpr CarriedState C = CarriedState::InBlockComment;

Scheme schemeOf(const std::string& text)
{
    return parseScheme(text, "test.hgl");
}

// C-like rules, and rules whose openers a word or a number may hold, where the
// carry scan has to walk the tokens.
const std::vector<std::string> kSchemes = {
    "[Comments]\nLine = //\nBlockStart = /*\nBlockEnd = */\n"
    "[Strings]\nDelimiters = \" '\nEscape = \\\n[Symbols]\nCharacters = / * ( ) { } ;\n",
    "[Comments]\nLine = rem\nBlockStart = e-(\nBlockEnd = )-e\n"
    "[Strings]\nDelimiters = .\nEscape = x\n",
    "[Comments]\nBlockStart = {\nBlockEnd = }\n[Strings]\nDelimiters = \"\n",
    "[Comments]\nLine = --\nBlockStart = --[[\nBlockEnd = ]]\n",
    "[Strings]\nDelimiters = \"\n",
};

// Lines made of the pieces that decide the carry, in every order.
std::string randomLine(std::mt19937& random)
{
    // Pieces can join into an opener across their borders: "1e", "-" and "(" give "1e-(", where
    // "e-(" overlaps what began as a number. The NUL is built with a length because a plain
    // literal would end at it and be empty.
    static const std::vector<std::string> pieces = {
        "/*",   "*/", "//", "\"",  "'",   "\\",  " ", "a", "1e",
        "-",    "(",  ")",  "e-(", ")-e", "rem", ".", "x", "{",
        "}",    "--", "[[", "]]",  "0x",  "5",   "/", "*", std::string(1, '\0'),
        "\xE9", "\r"};
    std::string line;
    // From 0 to 11 pieces, so empty lines turn up as well.
    const int count = int(random() % 12);
    for (int k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
    return line;
}

}  // namespace

// Two start states with two possible ends each make four carries, so the loops cover every pair.
// Order matters: a carry that always ends in a comment, followed by one that always ends normal,
// gives normal; swapped, it gives a comment.
TEST(LineCarry, ComposesAsTheLinesRunInTurn)
{
    for (unsigned a = 0; a < 4; ++a)
        for (unsigned b = 0; b < 4; ++b)
            for (const CarriedState start : {N, C}) {
                const LineCarry first = LineCarry::fromBits(a), second = LineCarry::fromBits(b);
                EXPECT_EQ(first.then(second).after(start), second.after(first.after(start)));
            }
    // A default carry changes nothing, as an empty line would.
    EXPECT_EQ(LineCarry().after(N), N);
    EXPECT_EQ(LineCarry().after(C), C);
}

// The carry scan skips what the styling reads; it must end every line in the
// state the styling ends it in, from either start.
TEST(LineCarry, TheScanEndsEachLineAsTheStylingDoes)
{
    const std::vector<std::string> hostile = {
        "",
        "/*",
        "*/",
        "/*/",
        "a /* b */ c /* d",
        "\"/*\"",
        "\"\\\"/*",
        "// /*",
        "'*/' /*",
        "x\"/* open",
        "*/ /* */",
        "/**/",
        "1e-( x",
        "e-( )-e e-(",
        "rem e-(",
        "a.e-(.b",
        "x.e-(x.",
        ".5e-(",
        "--[[ ]] --[[",
        "-- --[[",
        "{ \" } {",
        std::string("/\0*", 3),
        "\"\\",
    };
    std::mt19937 random(7);
    for (const std::string& text : kSchemes) {
        const SchemeTokenizer tokenizer(schemeOf(text));
        std::vector<std::string> lines = hostile;
        // The generator runs on from scheme to scheme, so each gets 3000 different lines besides
        // the fixed ones.
        for (int k = 0; k < 3000; ++k) lines.push_back(randomLine(random));
        for (const std::string& line : lines)
            for (const CarriedState start : {N, C})
                ASSERT_EQ(tokenizer.lineCarry(line).after(start),
                          tokenizer.styleLine(line, start).endState)
                    << "scheme:\n"
                    << text << "line: [" << line << "] from "
                    << (start == C ? "comment" : "normal");
    }
}

// Against a plain vector of carries: every edit a document sees, in blocks
// that split and join, gives the start states a walk from the top gives.
TEST(LineStates, StartStatesFollowInsertionsRemovalsAndChanges)
{
    std::mt19937 random(11);
    std::vector<LineCarry> model;
    LineStates states;
    const auto carryOf = [&] { return LineCarry::fromBits(unsigned(random() % 4)); };
    for (int k = 0; k < 5000; ++k) {
        const LineCarry carry = carryOf();
        model.push_back(carry);
        states.appendKnown(carry);
    }
    for (int step = 0; step < 400; ++step) {
        const long size = long(model.size());
        switch (random() % 4) {
            case 0: {  // lines come in, and are scanned
                // The position may equal the size, which inserts at the end.
                const long at = long(random() % size_t(size + 1));
                // Usually 1 to 20 lines; when the step is a multiple of 50, up to 5000, to force
                // large changes in the blocks.
                const long count = long(random() % (step % 50 == 0 ? 5000 : 20)) + 1;
                // Inserted lines begin as unknown and stay so until their carry is set.
                states.insert(at, count);
                for (long k = 0; k < count; ++k) {
                    ASSERT_FALSE(states.known(at + k));
                    const LineCarry carry = carryOf();
                    model.insert(model.begin() + at + k, carry);
                    states.setCarry(at + k, carry);
                }
                break;
            }
            case 1: {  // lines go
                if (size < 2) break;
                const long at = long(random() % size_t(size));
                // Capped at the lines left after the position, so the removal never runs past the
                // end.
                const long count =
                    std::min(size - at, long(random() % (step % 40 == 0 ? 3000 : 30)) + 1);
                states.remove(at, count);
                model.erase(model.begin() + at, model.begin() + at + count);
                break;
            }
            // Takes two of the four draws, so changes come about twice as often as insertions or
            // removals.
            default: {  // a line changes
                const long at = long(random() % size_t(size));
                states.forget(at);
                // All other lines are known at this point, so the search must stop at exactly this
                // one.
                ASSERT_EQ(states.nextUnknown(0), at);
                model[size_t(at)] = carryOf();
                states.setCarry(at, model[size_t(at)]);
            }
        }
        ASSERT_EQ(states.size(), long(model.size()));
        // With nothing left to scan, the search returns the size.
        ASSERT_EQ(states.nextUnknown(0), states.size());
        CarriedState walked = N;
        // Walking from the top for each line is slow, so lines are sampled in strides of 1 to 97.
        for (long line = 0; line < long(model.size()); line += 1 + long(random() % 97)) {
            walked = N;
            for (long k = 0; k < line; ++k) walked = model[size_t(k)].after(walked);
            ASSERT_EQ(states.startOf(line), walked) << "line " << line << " step " << step;
            ASSERT_EQ(states.carry(line), model[size_t(line)]);
        }
    }
}

TEST(LineStates, AStyledLineIsRightOnlyFromItsOwnStartAndUntilItChanges)
{
    LineStates states(3);
    for (long line = 0; line < 3; ++line) states.setCarry(line, LineCarry());
    states.setStyled(1, C);
    EXPECT_TRUE(states.styledFrom(1, C));
    EXPECT_FALSE(states.styledFrom(1, N));
    EXPECT_FALSE(states.styledFrom(0, N));
    states.setCarry(1, LineCarry(C, C));  // scanned again: the styles stay
    EXPECT_TRUE(states.styledFrom(1, C));
    states.insert(0, 2);  // the lines move with their flags
    EXPECT_TRUE(states.styledFrom(3, C));
    EXPECT_EQ(states.nextUnknown(0), 0);
    EXPECT_EQ(states.nextUnknown(2), 5);
    // Forgetting a line drops its styles along with its carry, unlike scanning it again.
    states.forget(3);
    EXPECT_FALSE(states.styledFrom(3, C));
    states.remove(0, 5);
    EXPECT_EQ(states.size(), 0);
    // With no lines left, the start state is still defined: normal.
    EXPECT_EQ(states.startOf(0), N);
}
