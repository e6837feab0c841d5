/*
 * Checks how many lines differ between two texts, whether both are document bytes or one is the
 * editor's UTF-8 text. Each text becomes a LineSet, and linesChanged compares the two without
 * regard to where a line stands. The last test ties LineSet's line count to
 * DocumentCodec::splitLines, so that both agree on what a line is.
 */
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "DocumentCodec.h"
#include "LineDifference.h"

namespace {

long long changed(std::string_view a, std::string_view b)
{
    return linesChanged(LineSet::ofDocument(a), LineSet::ofDocument(b));
}

}  // namespace

TEST(LinesChanged, CountsWhatWasWrittenDifferentlyNotWhatMoved)
{
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        long long changed;
    };
    // The expected values equal the larger of the two counts of lines left without a partner: one
    // edited line leaves one on each side and counts 1, and two lines against three new ones count
    // 3.
    const Case cases[] = {
        {"the same text", "a\nb\nc", "a\nb\nc", 0},
        {"two empty texts", "", "", 0},
        {"one line edited counts once", "a\nb\nc", "a\nB\nc", 1},
        {"a line added", "a\nb", "a\nx\nb", 1},
        {"three lines removed", "a\nb\nc\nd", "d", 3},
        {"lines swapped are not changed", "a\nb\nc", "c\nb\na", 0},
        {"a repeated line pairs once", "x\nx\nx", "x", 2},
        {"another break style is the same lines", "a\r\nb\r\n", "a\nb\n", 0},
        {"a final break is one more, empty, line", "a\nb", "a\nb\n", 1},
        {"everything new", "a\nb", "c\nd\ne", 3},
        {"from nothing", "", "a\nb", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed(c.a, c.b), c.changed);
        EXPECT_EQ(changed(c.b, c.a), c.changed);
    }
    // A NUL byte is part of its line.
    EXPECT_EQ(changed(std::string_view("a\0b\nc", 5), std::string_view("a\0c\nc", 5)), 1);
}

TEST(LinesChanged, TheEditorsTextComparesAsTheDocumentsBytes)
{
    const CodePage cp1251("windows-1251");
    // "Привет" in windows-1251, and the same line as the editor holds it.
    const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2\r\nplain";
    const std::string shown = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\nplain";
    EXPECT_EQ(linesChanged(LineSet::ofDocument(bytes), LineSet::ofEditorText(shown, cp1251)), 0);
    // The line "plain" pairs with itself, so the shortened first line is the one difference.
    EXPECT_EQ(
        linesChanged(LineSet::ofDocument(bytes), LineSet::ofEditorText("\xD0\x9F\nplain", cp1251)),
        1);
    EXPECT_EQ(LineSet::ofEditorText(shown, cp1251).lineCount(), 2u);
}

TEST(LinesChanged, SplitsLinesAsTheDocumentCodecDoes)
{
    for (const char* text : {"", "a", "a\n", "\n\n", "a\rb\r\nc\n\rd", "\r\n\r"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LineSet::ofDocument(text).lineCount(), DocumentCodec::splitLines(text).size());
    }
}
