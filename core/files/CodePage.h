#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The single-byte code page through which the document's bytes are shown and
// compared. Every byte maps to one character and back, so a text read and
// written unchanged keeps all its bytes.
class CodePage {
public:
    static constexpr const char* kDefaultName = "windows-1252";

    // Throws AppError when the name is not a known single-byte code page.
    explicit CodePage(const std::string& name = kDefaultName);

    const std::string& name() const { return name_; }

    QString toUnicode(std::string_view bytes) const;

    char16_t character(unsigned char byte) const { return toUnicode_[byte]; }
    // The byte that shows the character, or -1 when the code page has none.
    int byteOf(char32_t character) const
    {
        return character < 0x10000 ? fromUnicode_[character] : -1;
    }

    // The bytes of the text, or the index of the first character the code page
    // cannot store.
    struct Encoded {
        std::string bytes;
        std::optional<qsizetype> badCharacter;
    };
    Encoded fromUnicode(const QString& text) const;

    // Upper and lower case of one byte as the code page's letters have them;
    // a byte that is no letter stays itself.
    unsigned char upper(unsigned char byte) const { return upper_[byte]; }
    unsigned char lower(unsigned char byte) const { return lower_[byte]; }
    std::string upper(std::string_view bytes) const;

    // True when text starts with prefix, letters compared without regard to case.
    bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) const;
    // Index of the first occurrence of needle in haystack without regard to
    // case, or npos.
    size_t findIgnoringCase(std::string_view haystack, std::string_view needle) const;

private:
    std::string name_;
    std::array<char16_t, 256> toUnicode_{};
    std::array<unsigned char, 256> upper_{};
    std::array<unsigned char, 256> lower_{};
    std::vector<short> fromUnicode_;
};
