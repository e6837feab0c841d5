/*
 * Translates between document bytes and UTF-16 through lookup tables that the constructor fills
 * once. It takes the characters from a carried table or, failing that, from Qt's decoder, then
 * derives the reverse map, and from both the case tables. The remaining methods only read these
 * tables, so conversions and comparisons need no further decoder.
 */
#include "CodePage.h"

#include <QStringDecoder>
#include <algorithm>
#include <cctype>

#include "CodePageTables.h"

#include "Error.h"

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// Tries each table's own name, then its blank-separated aliases. The result points into the
// carried tables; null sends the constructor to Qt.
const CodePageTables::Table* carriedTable(const std::string& name)
{
    for (const CodePageTables::Table& table : CodePageTables::all()) {
        if (sameName(name, table.name)) return &table;
        std::string_view aliases = table.aliases;
        while (!aliases.empty()) {
            // After the last alias find gives npos; both min calls cap it at the text's length, so
            // the loop ends with an empty view.
            const size_t blank = std::min(aliases.find(' '), aliases.size());
            if (sameName(name, aliases.substr(0, blank))) return &table;
            aliases.remove_prefix(std::min(blank + 1, aliases.size()));
        }
    }
    return nullptr;
}

}  // namespace

CodePage::CodePage(const std::string& name) : name_(name)
{
    if (const CodePageTables::Table* table = carriedTable(name)) {
        for (int b = 0; b < 128; ++b) toUnicode_[size_t(b)] = char16_t(b);
        // The three bytes trade characters in a ring, so each character still belongs to one byte
        // and the check for duplicates below passes over them.
        if (table->pcControls) {
            toUnicode_[0x1A] = 0x1C;
            toUnicode_[0x1C] = 0x7F;
            toUnicode_[0x7F] = 0x1A;
        }
        for (int b = 0; b < 128; ++b) toUnicode_[size_t(b + 128)] = table->upperHalf[b];
    } else {
        // Other names are whatever Qt's converters know, which depends on
        // how Qt was built (the ICU converters on Linux).
        QStringDecoder decoder(name.c_str(), QStringConverter::Flag::Stateless);
        if (!decoder.isValid()) throw AppError("Unknown code page \"" + name + "\".");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString one = decoder.decode(QByteArrayView(&byte, 1));
            // Each byte is decoded alone: a lead byte of a multi-byte encoding fails here, as does
            // a byte without a character.
            if (one.size() != 1 || decoder.hasError())
                throw AppError("Code page \"" + name + "\" is not a single-byte code page.");
            toUnicode_[size_t(b)] = one.at(0).unicode();
        }
    }
    // One slot for each char16_t value, so lookups need no range check; -1 marks a character
    // without a byte.
    fromUnicode_.assign(65536, -1);
    for (int b = 0; b < 256; ++b) {
        short& slot = fromUnicode_[toUnicode_[size_t(b)]];
        // Two bytes with the same character could not be told apart when text is turned back into
        // bytes.
        if (slot >= 0) throw AppError("Code page \"" + name + "\" does not keep every byte apart.");
        slot = short(b);
    }
    // Keeps the byte itself when its other case is not in the code page. In windows-1252, byte
    // 0xFF (ÿ) has the upper case 0x9F (Ÿ), but 0xB5 (µ) stays, as its capital is missing there.
    auto back = [this](char16_t c, int fallback) {
        return (unsigned char)(fromUnicode_[c] < 0 ? fallback : fromUnicode_[c]);
    };
    for (int b = 0; b < 256; ++b) {
        const QChar c(toUnicode_[size_t(b)]);
        const char16_t up = c.toUpper().unicode();
        const char16_t low = c.toLower().unicode();
        upper_[size_t(b)] = back(up, b);
        lower_[size_t(b)] = back(low, b);
    }
}

QString CodePage::toUnicode(std::string_view bytes) const
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // The cast matters where char is signed: bytes from 0x80 up would otherwise give negative
    // indexes.
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = QChar(toUnicode_[(unsigned char)bytes[i]]);
    return text;
}

// Stops at the first character without a byte and gives its index in UTF-16 units; the bytes are
// then empty, never a partial text.
CodePage::Encoded CodePage::fromUnicode(const QString& text) const
{
    Encoded result;
    result.bytes.resize(size_t(text.size()));
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const short byte = fromUnicode_[in[i].unicode()];
        if (byte < 0) {
            result.bytes.clear();
            result.badCharacter = i;
            return result;
        }
        result.bytes[size_t(i)] = char(byte);
    }
    return result;
}

std::string CodePage::upper(std::string_view bytes) const
{
    std::string out(bytes);
    for (auto& c : out) c = char(upper_[(unsigned char)c]);
    return out;
}

// Compares byte by byte through the upper-case table, which works because changing case never
// changes the length.
bool CodePage::startsWithIgnoringCase(std::string_view text, std::string_view prefix) const
{
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper_[(unsigned char)text[i]] != upper_[(unsigned char)prefix[i]]) return false;
    return true;
}

size_t CodePage::findIgnoringCase(std::string_view haystack, std::string_view needle) const
{
    // An empty needle is found at 0, even in an empty haystack.
    if (needle.empty()) return 0;
    auto same = [this](char a, char b) {
        return upper_[(unsigned char)a] == upper_[(unsigned char)b];
    };
    const auto it =
        std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same);
    return it == haystack.end() ? std::string_view::npos : size_t(it - haystack.begin());
}
