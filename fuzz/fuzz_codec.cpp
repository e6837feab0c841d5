// A mission file read and written unchanged must come back byte for byte. For
// any bytes: one break style (or none) round-trips exactly, through the line
// list and through the editor's text in each code page; mixed breaks come back
// as CR LF everywhere and nothing else changes.

#include <string>
#include <vector>

#include "Check.h"
#include "CodePage.h"
#include "DocumentCodec.h"
#include "EditorText.h"

namespace {

// The oracle for "one break style": how many of CR, LF and CR LF occur.
int breakKinds(std::string_view bytes)
{
    bool cr = false, lf = false, crLf = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            lf = true;
        } else if (bytes[i] == '\r') {
            const bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            (pair ? crLf : cr) = true;
            i += pair;
        }
    }
    return int(cr) + int(lf) + int(crLf);
}

const CodePage& codePage(int which)
{
    // Built once: the tables are the same for every input.
    static const CodePage western("windows-1252");
    static const CodePage cyrillic("windows-1251");
    return which ? cyrillic : western;
}

void checkLines(std::string_view bytes, BreakStyle style, bool oneStyle)
{
    const auto lines = DocumentCodec::splitLines(bytes);
    FUZZ_CHECK(DocumentCodec::countLines(bytes) == (long long)lines.size());
    FUZZ_CHECK(bytes.empty() == lines.empty());
    for (const auto& line : lines) FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);

    const std::string written = DocumentCodec::joinLines(lines, style);
    if (oneStyle) {
        FUZZ_CHECK(written == bytes);
    } else {
        FUZZ_CHECK(style == BreakStyle::CRLF);
        FUZZ_CHECK(written == DocumentCodec::joinLines(lines, BreakStyle::CRLF));
    }
    for (const BreakStyle any : {BreakStyle::CR, BreakStyle::LF, BreakStyle::CRLF})
        FUZZ_CHECK(DocumentCodec::rewriteBreaks(bytes, any) ==
                   DocumentCodec::joinLines(lines, any));
}

void checkEditorText(std::string_view bytes, BreakStyle style, bool oneStyle, const CodePage& page)
{
    const std::string text = EditorText::fromDocument(bytes, page);
    FUZZ_CHECK(text.find('\r') == std::string::npos);
    const auto document = EditorText::toDocument(text, page, style);
    FUZZ_CHECK(document.badLine == -1);
    if (oneStyle)
        FUZZ_CHECK(document.bytes == bytes);
    else
        FUZZ_CHECK(document.bytes == DocumentCodec::rewriteBreaks(bytes, BreakStyle::CRLF));

    FUZZ_CHECK(page.fromUnicode(page.toUnicode(bytes)).bytes == bytes);
    if (bytes.find_first_of("\r\n") == std::string_view::npos)
        FUZZ_CHECK(EditorText::lineToDocument(EditorText::lineFromDocument(bytes, page), page) ==
                   bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string_view bytes = asText(data, size);
    const BreakStyle style = DocumentCodec::detectBreakStyle(bytes);
    const bool oneStyle = breakKinds(bytes) <= 1;
    checkLines(bytes, style, oneStyle);
    for (const int which : {0, 1}) checkEditorText(bytes, style, oneStyle, codePage(which));
    return 0;
}
