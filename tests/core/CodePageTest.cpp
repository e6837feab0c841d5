#include <gtest/gtest.h>

#include <QStringDecoder>
#include <string>

#include "CodePage.h"
#include "CodePageTables.h"
#include "Error.h"

namespace {

std::string everyByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    return bytes;
}

}  // namespace

// The code pages the editor carries work the same whatever converters Qt was
// built with: every byte comes back, and where this Qt knows the code page
// (its ICU converters on Linux) the editor shows each byte as Qt does.
TEST(CodePage, EveryCarriedCodePageKeepsEveryByteAndAgreesWithQt)
{
    const std::string bytes = everyByte();
    for (const CodePageTables::Table& table : CodePageTables::all()) {
        SCOPED_TRACE(table.name);
        const CodePage page(table.name);
        const QString text = page.toUnicode(bytes);
        const CodePage::Encoded back = page.fromUnicode(text);
        ASSERT_FALSE(back.badCharacter.has_value());
        EXPECT_EQ(back.bytes, bytes);
        // A byte the code page leaves undefined (Greek's 0xAA, say) Qt shows
        // as nothing or a replacement; the editor keeps it as the character
        // of its own number, so that it comes back.
        for (int b = 0; b < 256; ++b) {
            QStringDecoder qt(table.name, QStringConverter::Flag::Stateless);
            if (!qt.isValid()) break;
            const QString shown = qt.decode(QByteArray(1, char(b)));
            if (shown.size() != 1 || shown[0] == QChar::ReplacementCharacter) {
                EXPECT_EQ(text[b].unicode(), char16_t(b)) << "byte " << b;
                continue;
            }
            EXPECT_EQ(text[b], shown[0]) << "byte " << b;
        }
    }
}

TEST(CodePage, NamesAndAliasesWithoutRegardToCase)
{
    const struct {
        const char* name;
        unsigned char byte;
        char16_t shown;
    } cases[] = {
        {"windows-1252", 0x80, u'\u20AC'}, {"Windows-1251", 0xC6, u'\u0416'},
        {"CP1251", 0xC6, u'\u0416'},       {"latin1", 0xE9, u'\u00E9'},
        {"iso-8859-15", 0xA4, u'\u20AC'},  {"koi8-r", 0xF6, u'\u0416'},
        {"cp866", 0x86, u'\u0416'},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePage(c.name).character(c.byte), c.shown) << c.name;
    EXPECT_THROW(CodePage("no-such-page"), AppError);
    EXPECT_THROW(CodePage("windows-125"), AppError);
}
