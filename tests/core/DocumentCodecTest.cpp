/*
 * Tests the way of a document between its bytes on disk and the editor's text, from the bottom up.
 * First come splitting, joining and rewriting of line breaks, then reading in pieces and the scans
 * that must give one answer however the bytes are cut, then the conversion between a code page and
 * the editor's UTF-8 with LF breaks. DocumentFile is tested on top of these, and CodePage's letter
 * case and MemoryEditor close the file. Many checks are round trips: bytes go in, and the same
 * bytes have to come out.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CodePage.h"
#include "ContentSum.h"
#include "DocumentCodec.h"
#include "DocumentFile.h"
#include "EditorText.h"
#include "Error.h"
#include "MemoryEditor.h"
#include "Platform.h"

using namespace DocumentCodec;

namespace {

// Gives 254 bytes, 0 to 255 without 13 and 10, so a test can place its own breaks around them and
// know that no others occur.
std::string allBytesExceptBreaks()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += char(b);
    return bytes;
}

}  // namespace

// style is the answer for the bytes as a whole: CRLF when there is no break or more than one kind.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    BreakStyle style;
};

TEST(DocumentCodec, SplitsLinesAndRemembersTheBreakStyle)
{
    const SplitCase cases[] = {
        {"empty file has no lines", "", {}, BreakStyle::CRLF},
        {"no break", "abc", {"abc"}, BreakStyle::CRLF},
        {"lf only", "a\nb", {"a", "b"}, BreakStyle::LF},
        {"cr only", "a\rb", {"a", "b"}, BreakStyle::CR},
        {"crlf only", "a\r\nb", {"a", "b"}, BreakStyle::CRLF},
        {"final lf adds an empty line", "a\n", {"a", ""}, BreakStyle::LF},
        {"final cr adds an empty line", "a\r", {"a", ""}, BreakStyle::CR},
        {"final crlf adds an empty line", "a\r\n", {"a", ""}, BreakStyle::CRLF},
        {"a lone break is two empty lines", "\n", {"", ""}, BreakStyle::LF},
        {"lf then cr ends two lines", "a\n\rb", {"a", "", "b"}, BreakStyle::CRLF},
        {"mixed lf and crlf", "a\nb\r\nc", {"a", "b", "c"}, BreakStyle::CRLF},
        {"mixed cr and lf", "a\rb\nc", {"a", "b", "c"}, BreakStyle::CRLF},
        {"blanks and tabs kept", " a \t\n\t", {" a \t", "\t"}, BreakStyle::LF},
        {"nul kept", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, BreakStyle::LF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitLines(c.bytes), c.lines);
        EXPECT_EQ(detectBreakStyle(c.bytes), c.style);
        // countLines has to agree with splitLines on the edges too: 0 for an empty file, but 2 for
        // a single "\n".
        EXPECT_EQ(countLines(c.bytes), (long long)c.lines.size());
    }
}

TEST(DocumentCodec, OneBreakStyleComesBackByteForByteForEveryByteValue)
{
    const std::string body = allBytesExceptBreaks();
    for (const std::string brk : {"\r", "\n", "\r\n"}) {
        for (const bool finalBreak : {false, true}) {
            // The body stands on both sides of the breaks, so a 0xFF comes right before one and a
            // NUL right after one. With LF and no final break that makes 254 + 1 + 6 + 1 + 254 =
            // 516 bytes.
            std::string bytes = body + brk + "second" + brk + body;
            if (finalBreak) bytes += brk;
            SCOPED_TRACE(testing::Message()
                         << "break " << brk.size() << (brk[0] == '\r' ? "cr" : "lf") << " final "
                         << finalBreak);
            const auto style = detectBreakStyle(bytes);
            EXPECT_EQ(joinLines(splitLines(bytes), style), bytes);
            EXPECT_EQ(rewriteBreaks(bytes, style), bytes);
        }
    }
}

TEST(DocumentCodec, MixedBreaksComeBackAsCrLf)
{
    // CR, LF and CR LF in one text, then LF followed by CR. That last pair is two breaks, so an
    // empty line appears between d and e.
    const std::string mixed = "a\rb\nc\r\nd\n\re";
    const auto style = detectBreakStyle(mixed);
    EXPECT_EQ(style, BreakStyle::CRLF);
    EXPECT_EQ(joinLines(splitLines(mixed), style), "a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_EQ(rewriteBreaks(mixed, style), "a\r\nb\r\nc\r\nd\r\n\r\ne");
}

TEST(DocumentCodec, AFileWrittenIsReadBackAndAFailedWriteNamesTheFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("mission.map").toStdString();
    Platform::writeFile(path, std::string("old\0bytes", 9));
    EXPECT_EQ(readFileBytes(path), std::string("old\0bytes", 9));

    const std::string inMissingFolder = dir.filePath("no/such/folder/x.map").toStdString();
    // Caught by hand instead of with EXPECT_THROW, since the message has to be looked at: it must
    // hold the path that failed.
    try {
        Platform::writeFile(inMissingFolder, "new");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find(inMissingFolder), std::string::npos) << e.what();
    }
    EXPECT_THROW(readFileBytes(dir.filePath("missing.map").toStdString()), AppError);
}

TEST(DocumentCodec, APieceReaderReadsTheWholeFileWhateverItsSizeSays)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("m.map").toStdString();
    // Reads until next returns false and joins the pieces. The check inside is an EXPECT because a
    // fatal ASSERT needs a function that returns void, and this one returns the text.
    const auto readAll = [](PieceReader& reader, size_t pieceSize) {
        std::string all, piece;
        while (reader.next(piece, pieceSize)) {
            EXPECT_LE(piece.size(), pieceSize);
            all += piece;
        }
        return all;
    };
    struct Case {
        const char* name;
        std::string bytes;
        size_t pieceSize;
    };
    // The last case is 254 + 4 = 258 bytes in pieces of at most 7, so at least 37 of them, and its
    // mixed breaks must come through untouched.
    for (const Case& c : {Case{"empty", "", 4}, Case{"one piece", "abc\r\n", 64},
                          Case{"many pieces", allBytesExceptBreaks() + "\r\n\n\r", 7}}) {
        Platform::writeFile(path, c.bytes);
        PieceReader reader(path);
        EXPECT_EQ(reader.size(), (long long)c.bytes.size()) << c.name;
        EXPECT_EQ(readAll(reader, c.pieceSize), c.bytes) << c.name;
    }

    // Grown after it was opened: read on to its new end.
    Platform::writeFile(path, "first\n");
    PieceReader grown(path);
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("second\n");
    }
    EXPECT_EQ(readAll(grown, 4), "first\nsecond\n");

    // A file that says it is empty and is not.
    PieceReader status("/proc/self/status");
    // Linux reports size 0 for this file and makes its content when it is read, so a reader that
    // stopped at the size would return nothing.
    EXPECT_EQ(status.size(), 0);
    EXPECT_NE(readAll(status, 1 << 20).find("Name:"), std::string::npos);

    EXPECT_THROW(PieceReader(dir.filePath("missing.map").toStdString()), AppError);
    // Opens, then the read fails.
    PieceReader failing("/proc/self/mem");
    std::string piece;
    try {
        // The start of this file stands for address 0 of the process, which is not mapped, so the
        // very first read is refused. That must not look like the end of a file: next throws and
        // names the path.
        failing.next(piece, 16);
        ADD_FAILURE() << "the read should fail";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos);
    }
}

TEST(DocumentCodec, TheBreakStyleScanSeesBreaksSplitBetweenPieces)
{
    struct Case {
        std::vector<std::string> pieces;
        BreakStyle style;
    };
    for (const Case& c :
         {Case{{"a\r", "\nb"}, BreakStyle::CRLF}, Case{{"a\r", "b\r"}, BreakStyle::CR},
          Case{{"a", "\nb\n"}, BreakStyle::LF}, Case{{"", "ab"}, BreakStyle::CRLF}}) {
        // A CR at the end of a piece cannot be judged until more bytes come. "a\r" then "\nb" is
        // one CR LF, while in "a\r" then "b\r" both are lone, the last one being settled when
        // style is asked.
        BreakStyleScan scan;
        std::string whole;
        for (const std::string& piece : c.pieces) {
            scan.add(piece);
            whole += piece;
        }
        EXPECT_EQ(scan.style(), c.style) << whole;
        EXPECT_EQ(scan.style(), detectBreakStyle(whole)) << whole;
    }
}

TEST(DocumentCodec, OdditiesSayWhatASaveWouldNotGiveBack)
{
    struct Case {
        std::string bytes;
        bool mixed, nul, utf16;
    };
    // One kind of break throughout is no oddity, whichever kind it is. A lone 0xFF is half a byte
    // order mark and does not count as one.
    const Case cases[] = {
        {"", false, false, false},
        {"a\r\nb\r\n", false, false, false},
        {"a\nb\n", false, false, false},
        {"a\rb\r", false, false, false},
        {"a\r\nb\nc", true, false, false},
        {"a\nb\r\n", true, false, false},
        {"a\r\nb\r", true, false, false},
        {"a\rb\n", true, false, false},
        {"a\n\rb", true, false, false},
        {std::string("a\0b\n", 4), false, true, false},
        // UTF-16: every break is CR NUL LF NUL, which is a lone CR and a lone LF.
        {std::string("\xFF\xFE"
                     "a\0\r\0\n\0",
                     8),
         true, true, true},
        {std::string("\xFE\xFF\0a", 4), false, true, true},
        {"\xFF", false, false, false},
    };
    for (const Case& c : cases) {
        const Oddities whole = odditiesOf(c.bytes);
        EXPECT_EQ(whole.mixedBreaks, c.mixed) << testing::PrintToString(c.bytes);
        EXPECT_EQ(whole.nul, c.nul) << testing::PrintToString(c.bytes);
        EXPECT_EQ(whole.utf16Mark, c.utf16) << testing::PrintToString(c.bytes);
        // The same however the bytes are cut into pieces.
        for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
            OdditiesScan scan;
            scan.add(std::string_view(c.bytes).substr(0, cut));
            scan.add(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(scan.oddities(), whole)
                << testing::PrintToString(c.bytes) << " cut at " << cut;
        }
    }
}

TEST(EditorText, EveryByteSurvivesTheTripThroughTheEditorInBothCodePages)
{
    for (const char* name : {"windows-1252", "windows-1251"}) {
        SCOPED_TRACE(name);
        const CodePage codePage(name);
        const std::string body = allBytesExceptBreaks();
        for (const BreakStyle style : {BreakStyle::CR, BreakStyle::LF, BreakStyle::CRLF}) {
            const std::string bytes =
                body + std::string(breakText(style)) + body + std::string(breakText(style));
            const std::string inEditor = EditorText::fromDocument(bytes, codePage);
            EXPECT_EQ(inEditor.find('\r'), std::string::npos);
            const auto back = EditorText::toDocument(inEditor, codePage, style);
            EXPECT_EQ(back.badLine, -1);
            EXPECT_EQ(back.bytes, bytes);
        }
        EXPECT_EQ(
            EditorText::lineToDocument(EditorText::lineFromDocument(body, codePage), codePage),
            body);
    }
}

TEST(EditorText, ACharacterTheCodePageCannotStoreIsRefusedWithItsLine)
{
    const CodePage codePage("windows-1252");
    // U+0416 (Cyrillic Zhe) has no byte in windows-1252.
    const auto result =
        EditorText::toDocument("ok\nok\nbad \xD0\x96 here", codePage, BreakStyle::LF);
    // Lines are counted from 0 here, so the third is 2; the message of DocumentFile::write counts
    // from 1.
    EXPECT_EQ(result.badLine, 2);
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_EQ(EditorText::lineToDocument("\xD0\x96", codePage), "?");
}

// The search bar's way between the code page's characters and the editor's
// bytes: a character is one sequence of one to four bytes.
TEST(EditorText, CharactersAreCountedAndFoundInTheEditorsBytes)
{
    const std::string text = "a\xD0\x96\n\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a Ж LF € 😀 z
    EXPECT_EQ(EditorText::characterCount(text), 6u);
    EXPECT_EQ(EditorText::characterCount(""), 0u);
    // The widths are 1, 2, 1, 3, 4 and 1 bytes, which add up to 12. Character 6 is therefore the
    // end of the text, and 7, beyond it, stays at the end instead of running past.
    const size_t offsets[] = {0, 1, 3, 4, 7, 11, 12, 12};
    for (size_t n = 0; n < std::size(offsets); ++n)
        EXPECT_EQ(EditorText::offsetOfCharacter(text, n), offsets[n]) << n;
}

TEST(DocumentFile, ReadsAndWritesInTheCodePageAndBreaksAndRefusesACharacterItCannotStore)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("m.map").toStdString();
    const CodePage codePage("windows-1252");
    Platform::writeFile(path, "caf\xe9\r\nold\r\n");

    unsigned long long toldSize = 0;
    std::string text;
    const DocumentFile::Read read = DocumentFile::read(
        path, codePage, 2, [&](unsigned long long size) { toldSize = size; },
        [&](std::string_view piece) { text += piece; });
    // Size and sum are those of the bytes on disk, not of the editor's text: the 11 bytes become
    // 10 there, as é grows by one and two CRs fall away.
    EXPECT_EQ(toldSize, 11u);
    EXPECT_EQ(text, "caf\xc3\xa9\nold\n");
    EXPECT_EQ(read.breaks, BreakStyle::CRLF);
    EXPECT_FALSE(read.empty);
    EXPECT_EQ(read.size, 11u);
    EXPECT_EQ(read.sum, ContentSum::of("caf\xe9\r\nold\r\n"));

    // U+0416 has no byte in windows-1252: nothing is written, and the line is told.
    try {
        DocumentFile::write(path, "ok\nbad \xD0\x96", codePage, BreakStyle::CRLF);
        FAIL() << "a character the code page cannot store was written";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Line 2 holds a character that the code page windows-1252 cannot "
                  "store. Nothing was written to \"" +
                      path + "\".");
    }
    // The refusal has to come before the file is touched, or the old content would be lost with
    // nothing complete in its place.
    EXPECT_EQ(readFileBytes(path), "caf\xe9\r\nold\r\n");

    const DocumentFile::Written written =
        DocumentFile::write(path, "a\n\xc3\xa9", codePage, BreakStyle::CR);
    EXPECT_EQ(readFileBytes(path), "a\r\xe9");
    EXPECT_EQ(written.size, 3u);
    EXPECT_EQ(written.sum, ContentSum::of("a\r\xe9"));

    Platform::writeFile(path, "");
    EXPECT_TRUE(DocumentFile::read(
                    path, codePage, 2, [](unsigned long long) {}, [](std::string_view) {})
                    .empty);
}

TEST(CodePage, CaseFollowsTheCodePagesLetters)
{
    const CodePage cyrillic("windows-1251");
    EXPECT_EQ(cyrillic.upper("\xE0\xE1\xE2 abc 1"), "\xC0\xC1\xC2 ABC 1");  // а б в
    // The prefix is in small letters and the text in capitals; these bytes lie above 0x7F, so
    // folding ASCII letters alone would not match them.
    EXPECT_TRUE(cyrillic.startsWithIgnoringCase("\xC0\xC1\xC2xyz", "\xE0\xE1"));
    EXPECT_EQ(cyrillic.findIgnoringCase("xx\xC0\xC1", "\xE0\xE1"), 2u);
    const CodePage western("windows-1252");
    EXPECT_EQ(western.upper("\xE9\xFF"), "\xC9\x9F");  // é ÿ -> É Ÿ
    // Bytes without a capital stay as they are, including NUL and 0x81, which windows-1252 leaves
    // undefined.
    EXPECT_EQ(western.upper(std::string("\0\x81", 2)), std::string("\0\x81", 2));
    EXPECT_THROW(CodePage("no-such-code-page"), AppError);
    // Refused like an unknown name: a UTF-8 character can take several bytes, while a CodePage
    // maps one byte to one character.
    EXPECT_THROW(CodePage("UTF-8"), AppError);
}

TEST(MemoryEditor, ReadsAndWritesThroughTheCodec)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("lf.map").toStdString();
    Platform::writeFile(path, "a\nb\n");
    MemoryEditor editor;
    editor.readFile(path);
    EXPECT_EQ(editor.lineCount(), 3);
    EXPECT_EQ(editor.breakStyle(), BreakStyle::LF);
    editor.clear();
    EXPECT_EQ(editor.breakStyle(), BreakStyle::LF);  // clearing keeps the style
    editor.appendLine("new");
    editor.appendLine("text");
    editor.writeFile(path);
    // The kept LF joins the two lines, and none follows the last one, because breaks stand between
    // lines.
    EXPECT_EQ(readFileBytes(path), "new\ntext");
}
